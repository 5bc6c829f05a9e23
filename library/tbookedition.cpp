#include "library/tbookedition.h"

#include "library/tbookorders.h"
#include "library/tlibraryconstants.h"

#include <algorithm>
#include <iterator>

using namespace TLibraryConstants;

TBookEdition::TBookEdition(quint64 &generation, TBook &book, TBookEffects &effects, TBookOrders &orders)
    : mGeneration(generation), mBook(book), mEffects(effects), mOrders(orders)
{
}

void TBookEdition::start(const TBook &edition, const QString &downloaded)
{
    mBook.keptEdition = std::make_shared<const TBook>(mBook);
    // A new edition's description stands on its own: a key it leaves out (a script that was
    // dropped, say) must not keep the old edition's value.
    mBook.name = edition.name;
    mBook.publisher = edition.publisher;
    mBook.author = edition.author;
    mBook.bookVersion = edition.bookVersion;
    mBook.url = edition.url;
    mBook.areaCode = edition.areaCode;
    mBook.thumbMD5 = edition.thumbMD5;
    mBook.fileMD5 = edition.fileMD5;
    mBook.scriptMD5 = edition.scriptMD5;
    mBook.descriptionWhole = edition.descriptionWhole;
    for (TBookFileType type : {TBookFileType::Thumbnail, TBookFileType::Container, TBookFileType::Script}) {
        TBookFile &file = mBook.files[type];
        file.serverMD5 = edition.files.value(type).serverMD5;
        // A file the new edition shares with the old one stays as it is.
        const QString have = !file.calculatedMD5.isEmpty() ? file.calculatedMD5 : file.cachedMD5;
        if (file.state == TBookState::Ready && !file.serverMD5.isEmpty() && have == file.serverMD5)
            continue;
        file.state = TBookState::Abscent;
        file.held = false;
        file.givenUp = false;
        file.requestCount = 0;
    }
    // The new description goes onto the pen last, once the files it names are in place.
    TBookFile &description = mBook.files[TBookFileType::Description];
    description.downloadPath = downloaded;
    description.state = TBookState::CheckingDownloadedMD5;
    description.held = true;
    mBook.ready = false;
    mEffects.setTitle(mBook.name);
    mEffects.log(QStringLiteral("Fetching new edition ") + mBook.bookVersion +
                 QStringLiteral(", the edition on the pen stays until it is verified"));
}

void TBookEdition::advance()
{
    const auto settled = [](const TBookFile &file) {
        return file.state == TBookState::Ready || file.state == TBookState::Unneeded;
    };
    const TBookFileType contents[] = {TBookFileType::Thumbnail, TBookFileType::Container,
                                      TBookFileType::Script};
    bool anyHeld = false;
    bool allVerified = true;
    for (TBookFileType type : contents) {
        const TBookFile &file = mBook.files[type];
        anyHeld = anyHeld || file.held;
        allVerified = allVerified && (file.held || settled(file));
    }
    if (anyHeld && allVerified) {
        // The cache file's rewrite is on its way; the copies wait for it.
        if (mBook.awaitedCacheWrite != 0)
            return;
        // Every file of the new edition is verified: now they replace the old ones. The cache
        // first forgets the files about to change, so that it never vouches for a file that
        // is no longer the one it names: were a copy renamed into place before that rewrite is
        // durable, a kill would leave a cache naming the old file's MD5 over the new file.
        for (TBookFileType type : contents) {
            if (mBook.files[type].held)
                mBook.files[type].cachedMD5.clear();
        }
        if (const std::shared_ptr<TFileOperation> write = mOrders.cacheWrite()) {
            write->parameters.generation = ++mGeneration;
            mBook.awaitedCacheWrite = mGeneration;
            mEffects.log(
                QStringLiteral("New edition verified, its files replace the pen's once the cache file "
                               "forgets them"));
            return;
        }
        replaceHeldFiles();
        return;
    }
    TBookFile &description = mBook.files[TBookFileType::Description];
    if (description.held &&
        std::all_of(std::begin(contents), std::end(contents),
                    [this, &settled](TBookFileType type) { return settled(mBook.files[type]); })) {
        description.held = false;
        description.state = TBookState::CopyingToPen;
        mOrders.copy(TBookFileType::Description, 2);
    }
}

void TBookEdition::replaceHeldFiles()
{
    mEffects.log(QStringLiteral("New edition verified, replacing its files on the pen"));
    for (TBookFileType type : {TBookFileType::Thumbnail, TBookFileType::Container, TBookFileType::Script}) {
        TBookFile &file = mBook.files[type];
        if (!file.held)
            continue;
        file.held = false;
        file.state = TBookState::CopyingToPen;
        mOrders.copy(type);
    }
}

TBookEdition::CacheWrite TBookEdition::cacheWritten(const TFileOperation &operation)
{
    const bool awaited = mBook.keptEdition && mBook.awaitedCacheWrite != 0 &&
                         operation.parameters.generation == mBook.awaitedCacheWrite;
    if (!awaited)
        return CacheWrite::NotAwaited;
    mBook.awaitedCacheWrite = 0;
    if (operation.success) {
        replaceHeldFiles();
        return CacheWrite::Replacing;
    }
    // The pen's files cannot be replaced safely; the pen keeps its edition.
    abandon(QStringLiteral("the cache file could not be written"));
    return CacheWrite::Abandoned;
}

void TBookEdition::abandon(const QString &reason)
{
    const std::shared_ptr<const TBook> kept = mBook.keptEdition;
    mEffects.log(QStringLiteral("New edition ") + mBook.bookVersion + QStringLiteral(" not available (") +
                 reason + QStringLiteral("), keeping version ") + kept->bookVersion);
    for (TBookFileType type : BookFileTypes)
        mEffects.discardDownload(mBook.files[type].downloadPath);
    mBook = *kept;
    // Answers still on their way belong to the abandoned edition.
    for (TBookFile &file : mBook.files)
        file.generation = ++mGeneration;
    restartWaitingFiles();
    mEffects.setTitle(mBook.name);
    if (mBook.files[TBookFileType::Thumbnail].state == TBookState::Ready)
        mEffects.setCover(TBookCover::thumbnail(mOrders.bookFolderFile(TBookFileType::Thumbnail)));
    mEffects.setProgress(100);
}

void TBookEdition::restartWaitingFiles()
{
    for (TBookFileType type : {TBookFileType::Thumbnail, TBookFileType::Container, TBookFileType::Script}) {
        TBookFile &file = mBook.files[type];
        switch (file.state) {
        case TBookState::Requested:
        case TBookState::CheckingExistingMD5:
        case TBookState::CheckingDownloadedMD5:
        case TBookState::WaitingServerMD5:
        case TBookState::CopyingToPen:
        case TBookState::CopyFailed:
            break;
        default:
            continue;
        }
        // A file given up on before the edition came stays so.
        if (file.givenUp)
            continue;
        // Its answer, if any comes, is stale now; its download (if it had one) was discarded
        // when the edition asked for the file anew.
        file.downloadPath.clear();
        file.downloadIdentity.clear();
        file.calculatedMD5.clear();
        file.held = false;
        file.state = mOrders.isOnPen(file) ? TBookState::New : TBookState::Abscent;
    }
}

void TBookEdition::finish()
{
    const std::shared_ptr<const TBook> kept = mBook.keptEdition;
    mBook.keptEdition.reset();
    // What the old edition had and the new one has not goes only now that the new one is
    // complete.
    if (!kept->scriptMD5.isEmpty() && mBook.scriptMD5.isEmpty())
        mOrders.fileRemoval(TBookFileType::Script);
    mEffects.log(QStringLiteral("New edition ") + mBook.bookVersion + QStringLiteral(" in place"));
}
