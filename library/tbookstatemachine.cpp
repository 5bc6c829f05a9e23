// The book check and the MD5 verdict of TBookStateMachine.
#include "library/tbookstatemachine.h"

#include "library/tbookmodelpublisher.h"
#include "library/tlibraryconstants.h"

#include <QDir>
#include <algorithm>

using namespace TLibraryConstants;

TBookStateMachine::TBookStateMachine(const Environment &environment, quint64 &generation, int id,
                                     const QString &areaCode, TBook &book)
    : mEnvironment(environment), mGeneration(generation), mBook(book),
      mOrders(mEnvironment, generation, id, areaCode, book, mEffects), mEdition(generation, book, mEffects, mOrders)
{
}

TBookEffects TBookStateMachine::take()
{
    return std::exchange(mEffects, TBookEffects());
}

TBookEffects TBookStateMachine::checkBook()
{
    check();
    return take();
}

// ---- book check ---------------------------------------------------------------------------

bool TBookStateMachine::isComplete()
{
    const TBookState script = mBook.files[TBookFileType::Script].state;
    return mBook.files[TBookFileType::Description].state == TBookState::Ready &&
           mBook.files[TBookFileType::Thumbnail].state == TBookState::Ready &&
           mBook.files[TBookFileType::Container].state == TBookState::Ready &&
           (script == TBookState::Ready || script == TBookState::Unneeded);
}

void TBookStateMachine::check()
{
    // A verdict that abandons a new edition puts back the edition on the pen, whose waiting
    // files must be looked at again, also those this pass has already passed.
    do {
        mRecheck = false;
        checkDescription();
        checkFile(TBookFileType::Thumbnail);
        checkFile(TBookFileType::Container);
        checkFile(TBookFileType::Script);
    } while (mRecheck);

    if (mBook.keptEdition)
        mEdition.advance();
    if (isComplete())
        completeBook();
    bookUpdated();
}

void TBookStateMachine::checkDescription()
{
    TBookFile &description = mBook.files[TBookFileType::Description];
    if (description.state == TBookState::New) {
        description.state = TBookState::Ready;
        mEffects.setTitle(mBook.name);
        log(QStringLiteral("Description ready, version check requested"));
        mOrders.request(TBookFileType::Description, TRequestType::BookVersion, 1);
    } else if (description.state == TBookState::Unknown || description.state == TBookState::Abscent) {
        mOrders.request(TBookFileType::Description, TRequestType::BookDescription, 2);
        description.state = TBookState::Requested;
        log(QStringLiteral("Description absent, requested"));
    }
}

void TBookStateMachine::checkFile(TBookFileType type)
{
    const FileConstants c = constantsFor(type);
    TBookFile *file = &mBook.files[type];

    if (type == TBookFileType::Script) {
        // Whether a book has a script is known only once its description has been read (from
        // the pen or the server); until then the script waits as it is.
        const TBookState d = mBook.files[TBookFileType::Description].state;
        const bool descriptionRead = d == TBookState::Ready || d == TBookState::CopyingToPen ||
                                     d == TBookState::CopyFailed ||
                                     mBook.files[TBookFileType::Description].held;
        if (!descriptionRead)
            return;
        if (mBook.scriptMD5.isEmpty()) {
            // A script the description dropped (a new edition's, whose removal a kill
            // interrupted) must not stay on the pen for ever.
            if (isOrphanScript(*file))
                mOrders.fileRemoval(TBookFileType::Script);
            file->state = TBookState::Unneeded;
        }
    }

    if (file->state == TBookState::New) {
        if (file->cachedMD5.isEmpty()) {
            file->state = TBookState::CheckingExistingMD5;
            file->generation = ++mGeneration;
            file->calculatedMD5.clear();
            mOrders.md5(file->fileInfo.absoluteFilePath(), type, c.md5Priority, file->generation);
        } else if (file->cachedMD5 == expectedMD5(mBook, type)) {
            file->state = TBookState::Ready;
            log(QString::fromLatin1(c.readyMessage));
            if (type == TBookFileType::Thumbnail)
                mEffects.setCover(TBookCover::thumbnail(file->fileInfo.absoluteFilePath()));
        } else {
            file->cachedMD5 = QString();
            file->state = TBookState::CachedMD5Wrong;
            log(QString::fromLatin1(c.mismatchMessage));
        }
    } else if (file->state == TBookState::WaitingServerMD5) {
        if (!file->serverMD5.isEmpty())
            verifyMD5(type, file->calculatedMD5);
    } else if (file->state == TBookState::CheckingExistingMD5 ||
               (file->state == TBookState::CheckingDownloadedMD5 && !file->held)) {
        if (!file->calculatedMD5.isEmpty())
            verifyMD5(type, file->calculatedMD5);
    }
    // A verdict that abandons a new edition puts the kept record back, files and all.
    file = &mBook.files[type];

    // A book given up on keeps its broken cover.
    const bool givenUp =
        std::any_of(mBook.files.cbegin(), mBook.files.cend(), [](const TBookFile &f) { return f.givenUp; });
    // While a new edition is fetched, the edition on the pen keeps its cover.
    if (type == TBookFileType::Thumbnail && file->state != TBookState::Ready && !givenUp &&
        !mBook.keptEdition)
        mEffects.setCover(TBookCover::pending());

    if (file->state == TBookState::Unknown || file->state == TBookState::Abscent ||
        file->state == TBookState::CachedMD5Wrong) {
        mOrders.fileRequest(type);
        file->state = TBookState::Requested;
    }
}

void TBookStateMachine::completeBook()
{
    for (TBookFileType type : {TBookFileType::Container, TBookFileType::Thumbnail, TBookFileType::Script}) {
        TBookFile &file = mBook.files[type];
        if (!file.calculatedMD5.isEmpty())
            file.cachedMD5 = file.calculatedMD5;
    }
    // The files are renamed into place and their folder synced; the id leaves the wanted list
    // only once the cache file is durable too (see cacheWritten).
    const bool written = mOrders.cacheWrite() != nullptr;
    if (mBook.keptEdition)
        mEdition.finish();

    mBook.ready = true;
    log(QStringLiteral("Book ready!"));
    // A cache file already on the pen as it stands is durable: the id can go now.
    if (!written && mBook.wanted)
        mEffects.strikeWanted();
    finishBookProgress();
}

// ---- MD5 verdict --------------------------------------------------------------------------

void TBookStateMachine::verifyMD5(TBookFileType type, const QString &md5)
{
    TBookFile &file = mBook.files[type];
    file.calculatedMD5 = md5;

    if (md5 == file.serverMD5) {
        // A file hashed where it lies on the pen is accepted in place, also when its expected
        // MD5 arrived only later; everything else was downloaded and still has to be copied.
        const bool onPen = file.state == TBookState::CheckingExistingMD5 ||
                           (file.state == TBookState::WaitingServerMD5 && mOrders.isOnPen(file));
        if (onPen) {
            file.state = TBookState::Ready;
            log(QStringLiteral("MD5 verified and marked ready for ") + bookFileTypeName(type));
            if (type == TBookFileType::Thumbnail)
                mEffects.setCover(TBookCover::thumbnail(mOrders.bookFolderFile(TBookFileType::Thumbnail)));
        } else if (mBook.keptEdition && (file.state == TBookState::CheckingDownloadedMD5 ||
                                         file.state == TBookState::WaitingServerMD5)) {
            file.state = TBookState::CheckingDownloadedMD5;
            file.held = true;
            log(QStringLiteral("MD5 verified, held until the new edition is complete ") +
                bookFileTypeName(type));
        } else if (file.state == TBookState::CheckingDownloadedMD5 ||
                   file.state == TBookState::WaitingServerMD5) {
            file.state = TBookState::CopyingToPen;
            log(QStringLiteral("MD5 verified, copying to pen ") + bookFileTypeName(type));
            mOrders.copy(type);
        }
    } else if (file.serverMD5.isEmpty()) {
        file.state = TBookState::WaitingServerMD5;
    } else {
        const QString name = bookFileTypeName(type);
        fetchAgain(type, QStringLiteral("MD5 verification failed, requesting ") + name,
                   QStringLiteral("MD5 verification failed, giving up on ") + name,
                   name + QStringLiteral(" does not match its MD5"));
    }
    bookUpdated();
}

void TBookStateMachine::fetchAgain(TBookFileType type, const QString &retrying, const QString &givingUp,
                                   const QString &reason)
{
    TBookFile &file = mBook.files[type];
    if (file.requestCount < mEnvironment.maxRequests) {
        log(retrying);
        mOrders.fileRequest(type);
        file.state = TBookState::Requested;
        return;
    }
    // The server keeps sending a file that fails its check: stop asking.
    file.state = TBookState::Requested;
    file.givenUp = true;
    mEffects.discardDownload(file.downloadPath);
    file.downloadPath.clear();
    log(givingUp);
    mEffects.setCover(TBookCover::broken());
    finishBookProgress();
    if (mBook.keptEdition)
        abandonEdition(reason);
}

bool TBookStateMachine::isOrphanScript(const TBookFile &script) const
{
    if (script.state != TBookState::New || !mOrders.isOnPen(script))
        return false;
    // Only a whole description says that there is no script: one that could not be read says
    // nothing, and the script stays.
    const TBookFile &description = mBook.files[TBookFileType::Description];
    if (mOrders.isOnPen(description))
        return mBook.descriptionWhole;
    // A downloaded description was checked as it arrived.
    return !description.downloadPath.isEmpty();
}

void TBookStateMachine::bookUpdated()
{
    // The views get the record as it stands now; the machine goes on writing its own.
    mEffects.bookUpdated(TBookModelPublisher::snapshot(mBook));
}
