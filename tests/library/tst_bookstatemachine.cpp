// The book state machine table: the harness that builds each row's start, fires its event and
// renders what the machine did (row format in bookstatemachinetest.h, rows in
// bookstatemachinerows.cpp).
#include "bookstatemachinetest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Turns the symbolic names used in row strings into the MD5 constants; an unknown name gives an
// empty string.
QString md5Named(const QString &name)
{
    static const QHash<QString, QString> md5s = {{"T1", T1}, {"C1", C1}, {"S1", S1},
                                                 {"C2", C2}, {"S2", S2}, {"Wrong", Wrong}};
    return md5s.value(name);
}

// The reverse, for rendering: empty gives "-", a known constant gives its name, and any other
// value is shown raw.
QString md5Name(const QString &md5)
{
    if (md5.isEmpty())
        return QStringLiteral("-");
    for (const char *name : {"T1", "C1", "S1", "C2", "S2", "Wrong"}) {
        if (md5Named(QLatin1String(name)) == md5)
            return QLatin1String(name);
    }
    return md5;
}

// Any letter other than D, T, C or S gives Unknown, which applyStart rejects for dotted tokens.
TBookFileType fileType(const QString &letter)
{
    static const QHash<QString, TBookFileType> types = {{"D", TBookFileType::Description},
                                                        {"T", TBookFileType::Thumbnail},
                                                        {"C", TBookFileType::Container},
                                                        {"S", TBookFileType::Script}};
    return types.value(letter, TBookFileType::Unknown);
}

// Tries state values 0 through 12 by name; a name outside them aborts the whole run.
TBookState stateNamed(const QString &name)
{
    for (int value = 0; value <= 12; ++value) {
        if (bookStateName(TBookState(value)) == name)
            return TBookState(value);
    }
    qFatal("unknown state %s", qPrintable(name));
}

// Linear search over the name table; an unknown name aborts the run.
TRequestType requestNamed(const QString &name)
{
    for (auto it = requestTypeNames().cbegin(); it != requestTypeNames().cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    qFatal("unknown request type %s", qPrintable(name));
}

// An unlisted or missing status word gives Pending.
TRequestStatus statusNamed(const QString &name)
{
    static const QHash<QString, TRequestStatus> statuses = {
        {"Success", TRequestStatus::Success},
        {"NotFound", TRequestStatus::NotFound},
        {"DeviceError", TRequestStatus::DeviceError},
        {"ConnectionFailed", TRequestStatus::ConnectionFailed}};
    return statuses.value(name, TRequestStatus::Pending);
}

// The book file a request's download stands for; every type not listed, description requests
// included, maps to Description.
TBookFileType typeOfRequest(TRequestType type)
{
    switch (type) {
    case TRequestType::BookThumbnail:
        return TBookFileType::Thumbnail;
    case TRequestType::BookContainer:
        return TBookFileType::Container;
    case TRequestType::BookScript:
        return TBookFileType::Script;
    default:
        return TBookFileType::Description;
    }
}

// "key=value" tokens of an event, after its fixed words.
QHash<QString, QString> options(const QStringList &words)
{
    QHash<QString, QString> result;
    for (const QString &word : words) {
        // "readback=C1" gives readback → C1 and "g5" gives g → 5; a word starting with "=" is not
        // read as key=value.
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        if (eq > 0)
            result.insert(word.left(eq), word.mid(eq + 1));
        else if (word.startsWith(QLatin1Char('g')))
            result.insert(QStringLiteral("g"), word.mid(1));
    }
    return result;
}

// Absent or "g-" gives no generation; otherwise the digits after g, with non-digits read as 0.
std::optional<quint64> generationOf(const QHash<QString, QString> &options)
{
    if (!options.contains(QStringLiteral("g")) || options.value(QStringLiteral("g")) == QLatin1String("-"))
        return std::nullopt;
    return options.value(QStringLiteral("g")).toULongLong();
}

// Description texts as they would lie on disk; the second edition shares the thumbnail MD5 but has
// a new container and script, and Edition1NoScript has no ScriptMD5 line.
const char *const Edition1 = "Name: Seven\nBook Version: 1\nBook Area Code: en\n"
                             "ThumbMD5: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
                             "FileMD5: bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n"
                             "ScriptMD5: cccccccccccccccccccccccccccccccc\n";
const char *const Edition2 = "Name: Seven II\nBook Version: 2\nBook Area Code: en\n"
                             "ThumbMD5: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
                             "FileMD5: eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\n"
                             "ScriptMD5: ffffffffffffffffffffffffffffffff\n";
const char *const NotADescription = "<html><body>Please log in to this network</body></html>\n";
const char *const Edition1NoScript = "Name: Seven\nBook Version: 1\nBook Area Code: en\n"
                                     "ThumbMD5: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
                                     "FileMD5: bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\n";

// Writes a description body (ed1, ed2, noscript or junk) to path.
bool writeBody(const QString &path, const QString &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(body == QLatin1String("ed1")        ? Edition1
               : body == QLatin1String("ed2")      ? Edition2
               : body == QLatin1String("noscript") ? Edition1NoScript
                                                   : NotADescription);
    return true;
}

} // namespace

// Sets up pen as the book folder and run/6 as the folder where answers land; the environment
// reports run as its temporary folder, 42 as its serial number and a limit of 3 requests.
void TestBookStateMachine::initTestCase()
{
    QVERIFY(mRoot.isValid());
    QVERIFY(QDir(mRoot.path()).mkpath(QStringLiteral("pen")));
    QVERIFY(QDir(mRoot.path()).mkpath(QStringLiteral("run/6")));
    mEnvironment.bookFolderPath = mRoot.filePath(QStringLiteral("pen"));
    mEnvironment.tempFolderPath = [this] { return mRoot.filePath(QStringLiteral("run")); };
    mEnvironment.serialNumber = [] { return qint64(42); };
    mEnvironment.maxRequests = 3;
}

// Fills the book as a parsed description would: T1 for both editions, C1 or C2, S1 or S2 or no
// script, and copies the server MD5s onto the thumbnail, container and script files.
void TestBookStateMachine::describe(TBook &book, int edition, bool script)
{
    book.name = edition == 1 ? QStringLiteral("Seven") : QStringLiteral("Seven II");
    book.bookVersion = QString::number(edition);
    book.areaCode = QStringLiteral("en");
    book.thumbMD5 = T1;
    book.fileMD5 = edition == 1 ? C1 : C2;
    book.scriptMD5 = script ? (edition == 1 ? S1 : S2) : QString();
    book.files[TBookFileType::Thumbnail].serverMD5 = book.thumbMD5;
    book.files[TBookFileType::Container].serverMD5 = book.fileMD5;
    book.files[TBookFileType::Script].serverMD5 = book.scriptMD5;
}

// Tokens are applied left to right, so order matters: "desc edition" describes edition 1, then
// "edition" keeps a copy of it as keptEdition, clears ready and redescribes the book as edition 2.
void TestBookStateMachine::applyStart(const QString &start, TBook &book, bool &noBook) const
{
    for (const QString &token : start.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("desc") || token == QLatin1String("desc:noscript")) {
            describe(book, 1, token == QLatin1String("desc"));
        } else if (token.startsWith(QLatin1String("edition"))) {
            book.keptEdition = std::make_shared<const TBook>(book);
            book.ready = false;
            describe(book, 2, token == QLatin1String("edition"));
        } else if (token == QLatin1String("wanted")) {
            book.wanted = true;
        } else if (token == QLatin1String("ready")) {
            book.ready = true;
        } else if (token.startsWith(QLatin1String("cachewait="))) {
            book.awaitedCacheWrite = token.mid(10).toULongLong();
        } else if (token == QLatin1String("nobook")) {
            noBook = true;
        } else if (token.startsWith(QLatin1String("cacheonpen="))) {
            book.cacheOnPen.clear();
            for (const QString &name : token.mid(11).split(QLatin1Char(',')))
                book.cacheOnPen.append(md5Named(name));
        } else if (token.size() > 2 && token[1] == QLatin1Char('=')) {
            book.files[fileType(token.left(1))].state = stateNamed(token.mid(2));
        } else {
            const TBookFileType type = fileType(token.left(1));
            // Anything left must read "X.field[=value]" with a known letter, or the row fails here
            // and returns.
            QVERIFY2(type != TBookFileType::Unknown && token[1] == QLatin1Char('.'), qPrintable(token));
            TBookFile &file = book.files[type];
            // "C.cached=C1" gives field "cached" and value "C1"; "T.held" gives field "held" and
            // an empty value.
            const QString field = token.mid(2).section(QLatin1Char('='), 0, 0);
            const QString value = token.section(QLatin1Char('='), 1);
            if (field == QLatin1String("pen")) {
                file.fileInfo = QFileInfo(path(QStringLiteral("pen"), type));
                // As the scan reads it: the file's words are the book's, and say whether the
                // description is whole.
                if (!value.isEmpty()) {
                    // "D.pen" alone sets the path without writing a file (transitions removes it
                    // first), while a body is written and marks the description whole unless it is
                    // junk.
                    QVERIFY(writeBody(file.fileInfo.filePath(), value));
                    book.descriptionWhole = value != QLatin1String("junk");
                }
            } else if (field == QLatin1String("dl")) {
                // A pending download under run/5 with the identity "ident".
                file.downloadPath = path(QStringLiteral("run/5"), type);
                file.downloadIdentity = QStringLiteral("ident");
            } else if (field == QLatin1String("cached")) {
                file.cachedMD5 = md5Named(value);
            } else if (field == QLatin1String("calc")) {
                file.calculatedMD5 = md5Named(value);
            } else if (field == QLatin1String("gen")) {
                file.generation = value.toULongLong();
            } else if (field == QLatin1String("count")) {
                file.requestCount = value.toInt();
            } else if (field == QLatin1String("held")) {
                file.held = true;
            } else if (field == QLatin1String("givenup")) {
                file.givenUp = true;
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown start token ") + token));
            }
        }
    }
}

// Events:
//   check | spacefreed | delete
//   md5 X <M|-|fail> gN                   an MD5 result for file X (fail: could not be read)
//   copy X ok|fail gN [readback=M]        a copy result for file X
//   answer <RequestType> <Status> gN|g- [body=ed1|ed2|junk|gone] [digest=M]   (gone: no file)
//   cache ok|fail [gN]                    the cache file written (C1, T1, S1)
//   retry <RequestType> gN                a scheduled retry is due
TBookEffects TestBookStateMachine::fire(TBookStateMachine &machine, const QString &event)
{
    // Options begin after the verb and its first argument; answer and retry read their own options
    // further on.
    const QStringList words = event.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    const QHash<QString, QString> opts = options(words.mid(2));
    if (verb == QLatin1String("check"))
        return machine.checkBook();
    if (verb == QLatin1String("spacefreed"))
        return machine.spaceFreed();
    if (verb == QLatin1String("md5") || verb == QLatin1String("copy")) {
        const TBookFileType type = fileType(words.value(1));
        const bool copy = verb == QLatin1String("copy");
        // MD5 and copy results always concern book 7, with paths under run/5.
        TFileOperation operation(path(QStringLiteral("run/5"), type),
                                 copy ? TFileOperationType::CopyBookFile : TFileOperationType::BookFileMD5,
                                 0);
        operation.parameters.bookId = 7;
        operation.parameters.fileType = type;
        operation.parameters.generation = generationOf(opts);
        if (copy) {
            operation.success = words.value(2) == QLatin1String("ok");
            if (opts.contains(QStringLiteral("readback")))
                operation.parameters.md5 = md5Named(opts.value(QStringLiteral("readback")));
            return machine.copyResult(operation);
        }
        // Any word other than "fail" counts as success, so "md5 C -" reports success with an empty
        // MD5.
        operation.success = words.value(2) != QLatin1String("fail");
        if (operation.success)
            operation.parameters.md5 = md5Named(words.value(2));
        return machine.md5Result(operation);
    }
    if (verb == QLatin1String("cache")) {
        // A written cache always reports C1, T1 and S1, with priority 1.
        TFileOperation operation(path(QStringLiteral("pen"), TBookFileType::Cache),
                                 TFileOperationType::WriteCache, 1);
        operation.parameters.bookId = 7;
        operation.parameters.cachedContainerMD5 = C1;
        operation.parameters.cachedThumbMD5 = T1;
        operation.parameters.cachedScriptMD5 = S1;
        operation.parameters.generation = generationOf(opts);
        operation.success = words.value(1) == QLatin1String("ok");
        return machine.cacheWritten(operation);
    }
    // The only verbs left are answer and retry; a second word that is not a request type aborts
    // the run here, before the verb is checked.
    const TRequestType type = requestNamed(words.value(1));
    TRequestParameters parameters;
    parameters.bookId = 7;
    parameters.area = QStringLiteral("en");
    // Options begin after "retry Type" or after "answer Type Status".
    const QHash<QString, QString> requestOpts = options(words.mid(verb == QLatin1String("retry") ? 2 : 3));
    parameters.generation = generationOf(requestOpts);
    // Thumbnail and description requests get priority 2, the others 1.
    const int priority = type == TRequestType::BookThumbnail || type == TRequestType::BookDescription ? 2 : 1;
    auto request = std::make_shared<TNetworkRequest>(type, parameters, priority, 42);
    if (verb == QLatin1String("retry"))
        return machine.retryDue(request);

    if (verb != QLatin1String("answer"))
        qFatal("unknown event %s", qPrintable(event));
    request->status = statusNamed(words.value(2));
    request->parameters.identity = QStringLiteral("ident2");
    request->parameters.md5 = md5Named(requestOpts.value(QStringLiteral("digest")));
    // Answers land in run/6, apart from the pending downloads in run/5.
    const QString downloaded = path(QStringLiteral("run/6"), typeOfRequest(type));
    const QString body = requestOpts.value(QStringLiteral("body"));
    // "gone" deletes the file so the response points at nothing; with no body option the file is
    // left as it is.
    if (body == QLatin1String("gone"))
        QFile::remove(downloaded);
    else if (!body.isEmpty() && !writeBody(downloaded, body))
        qFatal("cannot write %s", qPrintable(downloaded));
    request->file = std::make_unique<QFile>(downloaded);
    // What the driver hands over: the downloaded description's bytes, none when unreadable.
    std::optional<QByteArray> description;
    QByteArray bytes;
    // When the file cannot be read, the machine gets no description bytes at all.
    if (readSmallFile(downloaded, bytes))
        description = bytes;
    return machine.networkResponse(request, description);
}

// Strips the temporary root and its slash so rendered lines match across runs: "<root>/pen/x"
// becomes "pen/x".
QString TestBookStateMachine::relative(QString text) const
{
    return text.replace(mRoot.path() + QLatin1Char('/'), QString());
}

// One line per effect, in the order the machine produced them, so rows compare whole sequences; a
// missing generation renders as g0.
QStringList TestBookStateMachine::render(const TBookEffects &effects) const
{
    using Kind = TBookEffects::Kind;
    QStringList lines;
    for (const TBookEffects::Effect &effect : effects.list()) {
        switch (effect.kind) {
        case Kind::Log:
            lines << QStringLiteral("log ") + relative(effect.text);
            break;
        case Kind::SendRequest: {
            const TNetworkRequest &request = *effect.request;
            lines << QStringLiteral("%1 p%2 g%3 %4 want=%5")
                         .arg(requestTypeName(request.type))
                         .arg(request.priority)
                         .arg(request.parameters.generation.value_or(0))
                         .arg(request.fileName, md5Name(request.parameters.expectedMD5));
            break;
        }
        case Kind::SendOperation: {
            const TFileOperation &operation = *effect.operation;
            const TFileOperationParameters &p = operation.parameters;
            const QString head =
                QStringLiteral("p%1 g%2").arg(operation.priority).arg(p.generation.value_or(0));
            switch (operation.kind) {
            case TFileOperationType::BookFileMD5:
                lines << QStringLiteral("md5 %1 %2 %3")
                             .arg(bookFileTypeName(p.fileType), head, relative(operation.path));
                break;
            case TFileOperationType::CopyBookFile:
                // " src=" is appended only when the copy names a source identity.
                lines << QStringLiteral("copy %1 %2 %3 want=%4%5")
                             .arg(bookFileTypeName(p.fileType), head, relative(operation.path),
                                  md5Name(p.expectedMD5),
                                  p.sourceIdentity.isEmpty() ? QString()
                                                             : QStringLiteral(" src=") + p.sourceIdentity);
                break;
            case TFileOperationType::WriteCache:
                lines << QStringLiteral("cache %1 %2 C=%3 T=%4 S=%5")
                             .arg(head, relative(operation.path), md5Name(p.cachedContainerMD5),
                                  md5Name(p.cachedThumbMD5), md5Name(p.cachedScriptMD5));
                break;
            case TFileOperationType::DeleteBook:
                lines << QStringLiteral("delete %1 %2").arg(head, relative(operation.path));
                break;
            case TFileOperationType::DeleteFile:
                lines << QStringLiteral("deletefile %1 %2").arg(head, relative(operation.path));
                break;
            // Kinds without their own format still show up by number in a mismatch.
            default:
                lines << QStringLiteral("operation %1").arg(int(operation.kind));
                break;
            }
            break;
        }
        case Kind::SetTitle:
            lines << QStringLiteral("title ") + effect.text;
            break;
        case Kind::SetCover:
            switch (effect.cover.kind) {
            case TBookCover::Kind::Pending:
                lines << QStringLiteral("cover pending");
                break;
            case TBookCover::Kind::Broken:
                lines << QStringLiteral("cover broken");
                break;
            case TBookCover::Kind::Thumbnail:
                lines << QStringLiteral("cover ") + relative(effect.cover.thumbnailPath);
                break;
            }
            break;
        case Kind::SetProgress:
            lines << QStringLiteral("progress %1").arg(effect.progress);
            break;
        case Kind::BookUpdated:
            lines << QStringLiteral("updated");
            break;
        case Kind::DiscardDownload:
            lines << QStringLiteral("discard ") + relative(effect.text);
            break;
        case Kind::ScheduleRetry:
            lines << QStringLiteral("retry %1 g%2")
                         .arg(requestTypeName(effect.request->type))
                         .arg(effect.request->parameters.generation.value_or(0));
            break;
        case Kind::StrikeWanted:
            lines << QStringLiteral("strike");
            break;
        case Kind::RemoveBook:
            lines << QStringLiteral("remove");
            break;
        case Kind::DropRequests:
            lines << QStringLiteral("drop requests");
            break;
        }
    }
    return lines;
}

// "D=Ready T=Requested#2@101/givenup ...": each file's state, its request count when there is
// one, its new request mark when the event gave it one, and its flags; then the book's flags.
QString TestBookStateMachine::states(TBook &book, const QHash<TBookFileType, quint64> &generations)
{
    QStringList parts;
    for (const char *letter : {"D", "T", "C", "S"}) {
        const TBookFile &file = book.files[fileType(QLatin1String(letter))];
        QString part = QLatin1String(letter) + QLatin1Char('=') + bookStateName(file.state);
        if (file.requestCount != 0)
            part += QLatin1Char('#') + QString::number(file.requestCount);
        // Compares against the generation recorded before the event, so "@N" appears only when
        // this event changed it.
        if (file.generation != generations.value(fileType(QLatin1String(letter))))
            part += QLatin1Char('@') + QString::number(file.generation);
        if (file.held)
            part += QStringLiteral("/held");
        if (file.givenUp)
            part += QStringLiteral("/givenup");
        parts << part;
    }
    if (book.ready)
        parts << QStringLiteral("ready");
    if (book.keptEdition)
        parts << QStringLiteral("kept=") + book.keptEdition->bookVersion;
    if (book.awaitedCacheWrite != 0)
        parts << QStringLiteral("cachewait=%1").arg(book.awaitedCacheWrite);
    if (!book.cacheOnPen.isEmpty()) {
        QStringList names;
        for (const QString &md5 : std::as_const(book.cacheOnPen))
            names << md5Name(md5);
        parts << QStringLiteral("cache=") + names.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char(' '));
}

// Every row is a start, an event, the rendered effects and the states afterwards.
void TestBookStateMachine::transitions_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<QString>("after");
    addBookCheckRows();
    addEditionRows();
}

void TestBookStateMachine::transitions()
{
    QFETCH(QString, start);
    QFETCH(QString, event);
    QFETCH(QStringList, effects);
    QFETCH(QString, after);

    // Removes a pen description written by an earlier row, so each row starts only from its own
    // tokens.
    QFile::remove(path(QStringLiteral("pen"), TBookFileType::Description));
    TBook book;
    bool noBook = false;
    applyStart(start, book, noBook);
    // Snapshots each file's starting generation so states() can flag the ones the event changed.
    QHash<TBookFileType, quint64> generations;
    for (auto it = book.files.cbegin(); it != book.files.cend(); ++it)
        generations.insert(it.key(), it->generation);
    // Reset to 100 for every row, so the generations a row expects do not depend on earlier rows.
    quint64 generation = 100;
    TBookEffects result;
    // "nobook" deletes with no book record at all; "delete" deletes the described book; the book
    // is rendered afterwards either way.
    if (noBook || event == QLatin1String("delete")) {
        result = TBookStateMachine::deleteBook(mEnvironment, generation, 7, noBook ? nullptr : &book);
    } else {
        TBookStateMachine machine(mEnvironment, generation, 7, QStringLiteral("en"), book);
        result = fire(machine, event);
    }
    // Lists of different lengths compare without showing either: the effects show what ran.
    if (render(result) != effects)
        qInfo().noquote() << render(result).join(QLatin1Char('\n'));
    QCOMPARE(render(result), effects);
    QCOMPARE(states(book, generations), after);
    // Everything sent is the book's own.
    for (const auto &request : result.requests()) {
        QCOMPARE(request->parameters.bookId, 7);
        QCOMPARE(request->parameters.area, QStringLiteral("en"));
    }
    for (const auto &operation : result.operations())
        QCOMPARE(operation->parameters.bookId, std::optional<int>(7));
}

QTEST_GUILESS_MAIN(TestBookStateMachine)
