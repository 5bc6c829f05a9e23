// The book state machine on its own: one book's files in a given state, one event, and what
// the machine sends and does (in order) and the states it leaves. No threads, server or pen.
//
// A row's start is a list of tokens applied in order to a fresh record of book 7 (area en):
//   desc, desc:noscript    the description of edition 1 has been read (with or without script)
//   X=State                X is D, T, C or S (description, thumbnail, container, script)
//   X.pen, X.dl            the file lies in the book folder / was downloaded (run/5/<name>)
//   D.pen=ed1|noscript     the description on the pen is written: edition 1 with or without
//                          script (D.pen alone names a file that is not there)
//   X.cached=M, X.calc=M   cached / computed MD5 (T1, C1, S1, C2, S2 or Wrong)
//   X.gen=N, X.count=N     the file's current request and its request count
//   X.held, X.givenup      flags
//   edition, edition:noscript   a new edition (2) is being fetched: the book so far is kept
//   cacheonpen=C,T,S       what the pen's cache file holds; wanted, ready; nobook (no record)
//   cachewait=N            the edition's copies wait for the cache write of generation N
// Every effect is one line; every send starts with the request type or operation kind.
#include "library/tbookstatemachine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

const QString T1 = QString(32, QLatin1Char('a'));
const QString C1 = QString(32, QLatin1Char('b'));
const QString S1 = QString(32, QLatin1Char('c'));
// Edition 2 shares the thumbnail with edition 1.
const QString C2 = QString(32, QLatin1Char('e'));
const QString S2 = QString(32, QLatin1Char('f'));
const QString Wrong = QString(32, QLatin1Char('0'));

const QString Broken = QStringLiteral("icon :/data/icons/broken_book.png");
const QString Default = QStringLiteral("icon :/data/icons/Buch.png");

QString md5Named(const QString &name)
{
    static const QHash<QString, QString> md5s = {{"T1", T1}, {"C1", C1}, {"S1", S1},
                                                 {"C2", C2}, {"S2", S2}, {"Wrong", Wrong}};
    return md5s.value(name);
}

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

TBookFileType fileType(const QString &letter)
{
    static const QHash<QString, TBookFileType> types = {{"D", TBookFileType::Description},
                                                        {"T", TBookFileType::Thumbnail},
                                                        {"C", TBookFileType::Container},
                                                        {"S", TBookFileType::Script}};
    return types.value(letter, TBookFileType::Unknown);
}

TBookState stateNamed(const QString &name)
{
    for (int value = 0; value <= 12; ++value) {
        if (bookStateName(TBookState(value)) == name)
            return TBookState(value);
    }
    qFatal("unknown state %s", qPrintable(name));
}

TRequestType requestNamed(const QString &name)
{
    for (auto it = requestTypeNames().cbegin(); it != requestTypeNames().cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    qFatal("unknown request type %s", qPrintable(name));
}

TRequestStatus statusNamed(const QString &name)
{
    static const QHash<QString, TRequestStatus> statuses = {
        {"Success", TRequestStatus::Success},
        {"NotFound", TRequestStatus::NotFound},
        {"DeviceError", TRequestStatus::DeviceError},
        {"ConnectionFailed", TRequestStatus::ConnectionFailed}};
    return statuses.value(name, TRequestStatus::Pending);
}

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
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        if (eq > 0)
            result.insert(word.left(eq), word.mid(eq + 1));
        else if (word.startsWith(QLatin1Char('g')))
            result.insert(QStringLiteral("g"), word.mid(1));
    }
    return result;
}

std::optional<quint64> generationOf(const QHash<QString, QString> &options)
{
    if (!options.contains(QStringLiteral("g")) || options.value(QStringLiteral("g")) == QLatin1String("-"))
        return std::nullopt;
    return options.value(QStringLiteral("g")).toULongLong();
}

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

class TestBookStateMachine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void transitions_data();
    void transitions();

private:
    static void describe(TBook &book, int edition, bool script);
    void applyStart(const QString &start, TBook &book, bool &noBook) const;
    TBookEffects fire(TBookStateMachine &machine, const QString &event);
    QString relative(QString text) const;
    QStringList render(const TBookEffects &effects) const;
    static QString states(TBook &book, const QHash<TBookFileType, quint64> &generations);
    QString path(const QString &folder, TBookFileType type) const
    {
        return mRoot.filePath(folder + QLatin1Char('/') + bookFileName(7, QStringLiteral("en"), type));
    }

    QTemporaryDir mRoot;
    TBookStateMachine::Environment mEnvironment;
};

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
            QVERIFY2(type != TBookFileType::Unknown && token[1] == QLatin1Char('.'), qPrintable(token));
            TBookFile &file = book.files[type];
            const QString field = token.mid(2).section(QLatin1Char('='), 0, 0);
            const QString value = token.section(QLatin1Char('='), 1);
            if (field == QLatin1String("pen")) {
                file.fileInfo = QFileInfo(path(QStringLiteral("pen"), type));
                if (!value.isEmpty())
                    QVERIFY(writeBody(file.fileInfo.filePath(), value));
            } else if (field == QLatin1String("dl")) {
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
//   answer <RequestType> <Status> gN|g- [body=ed1|ed2|junk] [digest=M]
//   cache ok|fail [gN]                    the cache file written (C1, T1, S1)
//   retry <RequestType> gN                a scheduled retry is due
TBookEffects TestBookStateMachine::fire(TBookStateMachine &machine, const QString &event)
{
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
        operation.success = words.value(2) != QLatin1String("fail");
        if (operation.success)
            operation.parameters.md5 = md5Named(words.value(2));
        return machine.md5Result(operation);
    }
    if (verb == QLatin1String("cache")) {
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
    const TRequestType type = requestNamed(words.value(1));
    TRequestParameters parameters;
    parameters.bookId = 7;
    parameters.area = QStringLiteral("en");
    const QHash<QString, QString> requestOpts = options(words.mid(verb == QLatin1String("retry") ? 2 : 3));
    parameters.generation = generationOf(requestOpts);
    const int priority = type == TRequestType::BookThumbnail || type == TRequestType::BookDescription ? 2 : 1;
    auto request = std::make_shared<TNetworkRequest>(type, parameters, priority, 42);
    if (verb == QLatin1String("retry"))
        return machine.retryDue(request);

    if (verb != QLatin1String("answer"))
        qFatal("unknown event %s", qPrintable(event));
    request->status = statusNamed(words.value(2));
    request->parameters.identity = QStringLiteral("ident2");
    request->parameters.md5 = md5Named(requestOpts.value(QStringLiteral("digest")));
    const QString downloaded = path(QStringLiteral("run/6"), typeOfRequest(type));
    const QString body = requestOpts.value(QStringLiteral("body"));
    if (!body.isEmpty() && !writeBody(downloaded, body))
        qFatal("cannot write %s", qPrintable(downloaded));
    request->file = std::make_unique<QFile>(downloaded);
    return machine.networkResponse(request);
}

QString TestBookStateMachine::relative(QString text) const
{
    return text.replace(mRoot.path() + QLatin1Char('/'), QString());
}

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
            default:
                lines << QStringLiteral("operation %1").arg(int(operation.kind));
                break;
            }
            break;
        }
        case Kind::SetText:
            lines << QStringLiteral("text ") + effect.text;
            break;
        case Kind::SetIcon:
            lines << QStringLiteral("icon ") + relative(effect.text);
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

void TestBookStateMachine::transitions_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<QString>("after");

    const QString onPen = QStringLiteral("desc D=New T=New C=New S=New D.pen T.pen C.pen S.pen ");
    const QString readyOnPen =
        QStringLiteral("desc D=Ready D.pen T=Ready T.pen T.cached=T1 C=Ready C.pen C.cached=C1 S=Ready "
                       "S.pen S.cached=S1 ");
    // Edition 2 is being fetched beside edition 1 on the pen (thumbnail shared, container and
    // script new).
    const QString fetching = readyOnPen + QStringLiteral("cacheonpen=C1,T1,S1 ready edition ");

    // ---- the book check ----
    QTest::newRow("wanted book: description, thumbnail, container requested; script waits")
        << "D=Abscent T=Abscent C=Abscent S=Abscent wanted"
        << "check"
        << QStringList{"log Sending network request for Description",
                       "BookDescription p2 g101 00007_en.txt want=-",
                       "log Description absent, requested",
                       Default,
                       "log Sending network request for Thumbnail",
                       "BookThumbnail p2 g102 00007_en.png want=-",
                       "log Sending network request for Container",
                       "BookContainer p1 g103 00007_en.ouf want=-",
                       "updated"}
        << "D=Requested#1@101 T=Requested#1@102 C=Requested#1@103 S=Abscent";
    QTest::newRow("on the pen, cache matches: ready without MD5s, struck at once")
        << onPen + "T.cached=T1 C.cached=C1 S.cached=S1 cacheonpen=C1,T1,S1 wanted"
        << "check"
        << QStringList{"text Seven",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       "log Thumbnail ready",
                       "icon pen/00007_en.png",
                       "log Container ready",
                       "log Script ready",
                       "log Book ready!",
                       "strike",
                       "progress 100",
                       "updated"}
        << "D=Ready#1@101 T=Ready C=Ready S=Ready ready cache=C1,T1,S1";
    QTest::newRow("on the pen, cache file outdated: rewritten, strike waits for it")
        << onPen + "T.cached=T1 C.cached=C1 S.cached=S1 wanted"
        << "check"
        << QStringList{"text Seven",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       "log Thumbnail ready",
                       "icon pen/00007_en.png",
                       "log Container ready",
                       "log Script ready",
                       "cache p1 g101 pen/00007_en.cache C=C1 T=T1 S=S1",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready#1@101 T=Ready C=Ready S=Ready ready";
    QTest::newRow("on the pen without cache: three MD5 checks")
        << onPen << "check"
        << QStringList{"text Seven",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       "log Sending md5 calculation request for Thumbnail",
                       "md5 Thumbnail p2 g102 pen/00007_en.png",
                       Default,
                       "log Sending md5 calculation request for Container",
                       "md5 Container p1 g103 pen/00007_en.ouf",
                       "log Sending md5 calculation request for Script",
                       "md5 Script p1 g104 pen/00007_en.script",
                       "updated"}
        << "D=Ready#1@101 T=CheckingExistingMD5@102 C=CheckingExistingMD5@103 S=CheckingExistingMD5@104";
    QTest::newRow("cached MD5 differs, no script: downloaded again, script unneeded")
        << "desc:noscript D=Ready D.pen T=Ready T.pen C=New C.pen C.cached=Wrong"
        << "check"
        << QStringList{"log Container cachedMD5 incorrect", "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C1", "updated"}
        << "D=Ready T=Ready C=Requested#1@101 S=Unneeded";
    QTest::newRow("on the pen, a script its description does not name: removed")
        << "desc:noscript D=New D.pen=noscript T=New T.pen T.cached=T1 C=New C.pen C.cached=C1 S=New S.pen "
           "cacheonpen=C1,T1,-"
        << "check"
        << QStringList{"text Seven",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       "log Thumbnail ready",
                       "icon pen/00007_en.png",
                       "log Container ready",
                       "log Removing Script, which the book's description does not name",
                       "deletefile p1 g101 pen/00007_en.script",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready#1@101 T=Ready C=Ready S=Unneeded ready cache=C1,T1,-";
    QTest::newRow("on the pen, description unreadable: the script is not removed")
        << "D=New D.pen T=Requested C=Requested S=New S.pen"
        << "check"
        << QStringList{"text ", "log Description ready, version check requested",
                       "log Sending network request for Description", "BookVersion p1 g101 00007_en.txt want=-",
                       Default, "updated"}
        << "D=Ready#1@101 T=Requested C=Requested S=Unneeded";
    QTest::newRow("expected MD5 known now, pen file waited: ready in place")
        << "desc D=Ready D.pen T=WaitingServerMD5 T.pen T.calc=T1 C=Requested S=Requested"
        << "check"
        << QStringList{"log MD5 verified and marked ready for Thumbnail", "icon pen/00007_en.png", "updated",
                       "updated"}
        << "D=Ready T=Ready C=Requested S=Requested";
    QTest::newRow("expected MD5 known now, download waited: copied")
        << "desc D=Ready D.pen T=WaitingServerMD5 T.dl T.calc=T1 T.gen=50 C=Requested S=Requested"
        << "check"
        << QStringList{"log MD5 verified, copying to pen Thumbnail",
                       "copy Thumbnail p0 g50 run/5/00007_en.png want=T1 src=ident", "updated", Default,
                       "updated"}
        << "D=Ready T=CopyingToPen C=Requested S=Requested";
    QTest::newRow("given-up book keeps its broken picture")
        << "desc D=Ready T=Requested T.count=3 T.givenup C=Requested S=Requested"
        << "check" << QStringList{"updated"} << "D=Ready T=Requested#3/givenup C=Requested S=Requested";

    // ---- MD5 results ----
    QTest::newRow("pen file's MD5 matches: ready in place, book complete")
        << "desc D=Ready D.pen T=Ready T.pen T.cached=T1 S=Ready S.pen S.cached=S1 C=CheckingExistingMD5 "
           "C.pen C.gen=50"
        << "md5 C C1 g50"
        << QStringList{"log MD5 verified and marked ready for Container",
                       "updated",
                       "cache p1 g100 pen/00007_en.cache C=C1 T=T1 S=S1",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready T=Ready C=Ready S=Ready ready";
    QTest::newRow("download's MD5 matches: copied")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50"
        << "md5 C C1 g50"
        << QStringList{"log MD5 verified, copying to pen Container",
                       "copy Container p0 g50 run/5/00007_en.ouf want=C1 src=ident", "updated", "updated"}
        << "D=Ready T=Ready C=CopyingToPen S=Ready";
    QTest::newRow("download's MD5 wrong: requested again")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=1"
        << "md5 C Wrong g50"
        << QStringList{"log MD5 verification failed, requesting Container",
                       "discard run/5/00007_en.ouf",
                       "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C1",
                       "updated",
                       "updated"}
        << "D=Ready T=Ready C=Requested#2@101 S=Ready";
    QTest::newRow("download's MD5 wrong after three requests: given up")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=3"
        << "md5 C Wrong g50"
        << QStringList{"discard run/5/00007_en.ouf",
                       "log MD5 verification failed, giving up on Container",
                       Broken,
                       "progress 100",
                       "updated",
                       "updated"}
        << "D=Ready T=Ready C=Requested#3/givenup S=Ready";
    QTest::newRow("MD5 before the description: waits for the expected MD5")
        << "D=Requested T=CheckingExistingMD5 T.pen T.gen=50 C=Requested S=Abscent"
        << "md5 T T1 g50" << QStringList{"updated", Default, "updated"}
        << "D=Requested T=WaitingServerMD5 C=Requested S=Abscent";
    // A file that cannot be read has no MD5: it is fetched again instead of waiting for ever.
    QTest::newRow("pen file cannot be read: fetched again")
        << "desc D=Ready T=Ready S=Ready C=CheckingExistingMD5 C.pen C.gen=50"
        << "md5 C fail g50"
        << QStringList{"log Could not read Container on the pen, requesting it again",
                       "log Sending network request for Container", "BookContainer p1 g101 00007_en.ouf want=C1",
                       "updated"}
        << "D=Ready T=Ready C=Requested#1@101 S=Ready";
    QTest::newRow("download cannot be read: fetched again")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=1"
        << "md5 C fail g50"
        << QStringList{"log Could not read the downloaded Container, requesting it again",
                       "discard run/5/00007_en.ouf", "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C1", "updated"}
        << "D=Ready T=Ready C=Requested#2@101 S=Ready";
    QTest::newRow("download cannot be read after three requests: given up")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=3"
        << "md5 C fail g50"
        << QStringList{"discard run/5/00007_en.ouf", "log Could not read the downloaded Container, giving up on it",
                       Broken, "progress 100", "updated"}
        << "D=Ready T=Ready C=Requested#3/givenup S=Ready";
    QTest::newRow("MD5 of an earlier download: dropped")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=51"
        << "md5 C C1 g50"
        << QStringList{"log Dropping stale md5 result for Container", "discard run/5/00007_en.ouf"}
        << "D=Ready T=Ready C=CheckingDownloadedMD5 S=Ready";

    // ---- download answers ----
    QTest::newRow("description downloaded: read and copied")
        << "D=Requested D.gen=50 T=Requested C=Requested S=Abscent"
        << "answer BookDescription Success g50 body=ed1"
        << QStringList{"text Seven", "copy Description p0 g50 run/6/00007_en.txt want=-", "updated"}
        << "D=CopyingToPen T=Requested C=Requested S=Abscent";
    QTest::newRow("downloaded description is none: refused, retried")
        << "D=Requested D.gen=50 D.count=1 T=Requested C=Requested S=Abscent"
        << "answer BookDescription Success g50 body=junk"
        << QStringList{"log Refusing downloaded description (no Name): run/6/00007_en.txt",
                       "discard run/6/00007_en.txt", Broken, "retry BookDescription g50", "updated"}
        << "D=Requested#2 T=Requested C=Requested S=Abscent";
    QTest::newRow("thumbnail downloaded without digest: MD5 check")
        << "desc D=Ready T=Requested T.gen=50 C=Requested S=Requested"
        << "answer BookThumbnail Success g50"
        << QStringList{"log Sending md5 calculation request for Thumbnail",
                       "md5 Thumbnail p2 g50 run/6/00007_en.png", "updated"}
        << "D=Ready T=CheckingDownloadedMD5 C=Requested S=Requested";
    QTest::newRow("container downloaded with its digest: copied at once")
        << "desc D=Ready T=Ready C=Requested C.gen=50 S=Ready"
        << "answer BookContainer Success g50 digest=C1"
        << QStringList{"log MD5 verified, copying to pen Container",
                       "copy Container p0 g50 run/6/00007_en.ouf want=C1 src=ident2", "updated", "updated"}
        << "D=Ready T=Ready C=CopyingToPen S=Ready";
    QTest::newRow("file not on the server: unavailable")
        << "desc D=Ready T=Ready C=Requested C.gen=50 C.count=1 S=Ready"
        << "answer BookContainer NotFound g50" << QStringList{Broken, "progress 100", "updated"}
        << "D=Ready T=Ready C=Unavailable#1/givenup S=Ready";
    QTest::newRow("failed download: retried after the interval")
        << "desc D=Ready T=Ready C=Requested C.gen=50 C.count=1 S=Ready"
        << "answer BookContainer ConnectionFailed g50"
        << QStringList{Broken, "retry BookContainer g50", "updated"}
        << "D=Ready T=Ready C=Requested#2 S=Ready";
    QTest::newRow("failed download after three requests: given up")
        << "desc D=Ready T=Ready C=Requested C.gen=50 C.count=3 S=Ready"
        << "answer BookContainer ConnectionFailed g50" << QStringList{Broken, "progress 100", "updated"}
        << "D=Ready T=Ready C=Requested#3/givenup S=Ready";
    QTest::newRow("version check unanswerable: description stays ready")
        << readyOnPen + "D.gen=50 D.count=1 ready"
        << "answer BookVersion NotFound g50" << QStringList{Broken, "progress 100", "updated"}
        << "D=Ready#1/givenup T=Ready C=Ready S=Ready ready";
    QTest::newRow("same version: verified")
        << readyOnPen + "D.gen=50 ready"
        << "answer BookVersion Success g50 body=ed1"
        << QStringList{"text Seven", "log Book version verified", "discard run/6/00007_en.txt", "updated"}
        << "D=Ready T=Ready C=Ready S=Ready ready";
    QTest::newRow("answer to a request made before the book was deleted: dropped")
        << "D=Abscent T=Abscent C=Abscent S=Abscent"
        << "answer BookContainer Success g50"
        << QStringList{"log Dropping stale response for Container", "discard run/6/00007_en.ouf"}
        << "D=Abscent T=Abscent C=Abscent S=Abscent";
    QTest::newRow("failure answered to a request made before a reset: dropped")
        << onPen + "T.gen=102"
        << "answer BookThumbnail ConnectionFailed g50"
        << QStringList{"log Dropping stale response for Thumbnail"} << "D=New T=New C=New S=New";
    QTest::newRow("answer without a request mark: dropped")
        << "desc D=Ready T=Requested C=Requested S=Requested"
        << "answer BookThumbnail Success g-"
        << QStringList{"log Dropping stale response for Thumbnail", "discard run/6/00007_en.png"}
        << "D=Ready T=Requested C=Requested S=Requested";

    // ---- a new edition ----
    QTest::newRow("new edition: the pen's kept, changed files fetched, shared file kept")
        << readyOnPen + "D.gen=50 D.count=1 ready"
        << "answer BookVersion Success g50 body=ed2"
        << QStringList{"log Wrong book version, server 2 local 1",
                       "text Seven II",
                       "log Fetching new edition 2, the edition on the pen stays until it is verified",
                       "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C2",
                       "log Sending network request for Script",
                       "BookScript p1 g102 00007_en.script want=S2",
                       "updated",
                       "updated"}
        << "D=CheckingDownloadedMD5#1/held T=Ready C=Requested#1@101 S=Requested#1@102 kept=1";
    QTest::newRow("new edition: verified file held")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=1 "
                      "S=Requested S.count=1"
        << "md5 C C2 g50"
        << QStringList{"log MD5 verified, held until the new edition is complete Container", "updated",
                       "updated"}
        << "D=CheckingDownloadedMD5/held T=Ready C=CheckingDownloadedMD5#1/held S=Requested#1 kept=1 "
           "cache=C1,T1,S1";
    QTest::newRow("new edition: last file verified, the cache file forgets the held files first")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.held C.dl C.calc=C2 "
                      "C.gen=49 S=CheckingDownloadedMD5 S.dl S.gen=50 S.count=1"
        << "md5 S S2 g50"
        << QStringList{"log MD5 verified, held until the new edition is complete Script", "updated",
                       "cache p1 g101 pen/00007_en.cache C=- T=T1 S=-",
                       "log New edition verified, its files replace the pen's once the cache file forgets them",
                       "updated"}
        << "D=CheckingDownloadedMD5/held T=Ready C=CheckingDownloadedMD5/held S=CheckingDownloadedMD5#1/held "
           "kept=1 cachewait=101 cache=C1,T1,S1";
    const QString cacheForgetting = fetching + "D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.held "
                                               "C.dl C.gen=49 S=CheckingDownloadedMD5 S.held S.dl S.gen=50 "
                                               "cachewait=101 ";
    QTest::newRow("new edition: a check while the cache file is rewritten sends nothing")
        << cacheForgetting << "check" << QStringList{"updated"}
        << "D=CheckingDownloadedMD5/held T=Ready C=CheckingDownloadedMD5/held S=CheckingDownloadedMD5/held "
           "kept=1 cachewait=101 cache=C1,T1,S1";
    QTest::newRow("new edition: the cache file forgot them, held files replace the pen's")
        << cacheForgetting << "cache ok g101"
        << QStringList{"log New edition verified, replacing its files on the pen",
                       "copy Container p0 g49 run/5/00007_en.ouf want=C2 src=ident",
                       "copy Script p0 g50 run/5/00007_en.script want=S2 src=ident", "updated"}
        << "D=CheckingDownloadedMD5/held T=Ready C=CopyingToPen S=CopyingToPen kept=1 cache=C1,T1,S1";
    QTest::newRow("new edition: cache file not rewritten, abandoned, the pen's kept")
        << cacheForgetting << "cache fail g101"
        << QStringList{"log New edition 2 not available (the cache file could not be written), keeping version 1",
                       "discard run/5/00007_en.txt",
                       "discard run/5/00007_en.ouf",
                       "discard run/5/00007_en.script",
                       "text Seven",
                       "icon pen/00007_en.png",
                       "progress 100",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready@101 T=Ready@102 C=Ready@103 S=Ready@104 ready cache=C1,T1,S1";
    QTest::newRow("new edition: files in place, description copied last")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl D.gen=48 C=CopyingToPen C.dl C.gen=49 S=Ready"
        << "copy C ok g49 readback=C2"
        << QStringList{"log Copy to pen successful, marked ready Container", "discard run/5/00007_en.ouf",
                       "copy Description p2 g48 run/5/00007_en.txt want=-", "updated"}
        << "D=CopyingToPen T=Ready C=Ready S=Ready kept=1 cache=C1,T1,S1";
    QTest::newRow("new edition complete: in place, the dropped script removed")
        << readyOnPen + "cacheonpen=C1,T1,S1 ready edition:noscript D=CopyingToPen D.dl D.gen=48 C.calc=C2 "
                        "S=Unneeded"
        << "copy D ok g48"
        << QStringList{"log Copy to pen successful, marked ready Description",
                       "discard run/5/00007_en.txt",
                       "cache p1 g100 pen/00007_en.cache C=C2 T=T1 S=-",
                       "log Removing Script, which the book's description does not name",
                       "deletefile p1 g100 pen/00007_en.script",
                       "log New edition 2 in place",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready T=Ready C=Ready S=Unneeded ready cache=C1,T1,S1";
    QTest::newRow("new edition's file not on the server: abandoned, the pen's kept")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl C=Requested C.gen=50 C.count=1 "
                      "S=CheckingDownloadedMD5 S.held S.dl"
        << "answer BookContainer NotFound g50"
        << QStringList{Broken,
                       "progress 100",
                       "log New edition 2 not available (Container is not on the server), keeping version 1",
                       "discard run/5/00007_en.txt",
                       "discard run/5/00007_en.script",
                       "text Seven",
                       "icon pen/00007_en.png",
                       "progress 100",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready@101 T=Ready@102 C=Ready@103 S=Ready@104 ready cache=C1,T1,S1";
    QTest::newRow("new edition's file wrong three times: abandoned, the pen's kept")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=3 "
                      "S=CheckingDownloadedMD5 S.held S.dl"
        << "md5 C Wrong g50"
        << QStringList{"discard run/5/00007_en.ouf",
                       "log MD5 verification failed, giving up on Container",
                       Broken,
                       "progress 100",
                       "log New edition 2 not available (Container does not match its MD5), keeping version "
                       "1",
                       "discard run/5/00007_en.txt",
                       "discard run/5/00007_en.script",
                       "text Seven",
                       "icon pen/00007_en.png",
                       "progress 100",
                       "updated",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready@101 T=Ready@102 C=Ready@103 S=Ready@104 ready cache=C1,T1,S1";

    // The edition came while a file of the pen's edition still waited for its answer; that
    // answer is stale once the edition is abandoned, so the file is checked or fetched anew.
    QTest::newRow("edition abandoned (not on the server): a pen file's pending MD5 check sent again")
        << "desc D=Ready D.pen T=Ready T.pen T.cached=T1 C=CheckingExistingMD5 C.pen C.gen=40 S=Ready S.pen "
           "S.cached=S1 edition D=CheckingDownloadedMD5 D.held D.dl C=Requested C.gen=50 C.count=1"
        << "answer BookContainer NotFound g50"
        << QStringList{Broken,
                       "progress 100",
                       "log New edition 2 not available (Container is not on the server), keeping version 1",
                       "discard run/5/00007_en.txt",
                       "text Seven",
                       "icon pen/00007_en.png",
                       "progress 100",
                       "log Sending md5 calculation request for Container",
                       "md5 Container p1 g105 pen/00007_en.ouf",
                       "updated"}
        << "D=Ready@101 T=Ready@102 C=CheckingExistingMD5@105 S=Ready@104";
    QTest::newRow("edition abandoned (wrong MD5): pending checks before and after it sent again")
        << "desc D=Ready D.pen T=CheckingExistingMD5 T.pen T.gen=39 C=Ready C.pen C.cached=C1 S=Requested "
           "S.gen=40 S.count=1 edition D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.dl C.gen=50 "
           "C.count=3 S=Requested S.gen=51 S.count=1"
        << "md5 C Wrong g50"
        << QStringList{"discard run/5/00007_en.ouf",
                       "log MD5 verification failed, giving up on Container",
                       Broken,
                       "progress 100",
                       "log New edition 2 not available (Container does not match its MD5), keeping version 1",
                       "discard run/5/00007_en.txt",
                       "text Seven",
                       "progress 100",
                       "updated",
                       "log Sending network request for Script",
                       "BookScript p1 g105 00007_en.script want=S1",
                       "log Sending md5 calculation request for Thumbnail",
                       "md5 Thumbnail p2 g106 pen/00007_en.png",
                       Default,
                       "updated"}
        << "D=Ready@101 T=CheckingExistingMD5@106 C=Ready@103 S=Requested#2@105";
    QTest::newRow("edition abandoned (server failing): a pending copy's file fetched again")
        << "desc D=Ready D.pen T=CopyingToPen T.dl T.gen=40 C=Ready C.pen C.cached=C1 S=Ready S.pen S.cached=S1 "
           "edition D=CheckingDownloadedMD5 D.held D.dl T=Ready T.pen C=Requested C.gen=50 C.count=3"
        << "answer BookContainer ConnectionFailed g50"
        << QStringList{Broken,
                       "progress 100",
                       "log New edition 2 not available (Container could not be downloaded), keeping version 1",
                       "discard run/5/00007_en.txt",
                       "discard run/5/00007_en.png",
                       "text Seven",
                       "progress 100",
                       Default,
                       "log Sending network request for Thumbnail",
                       "BookThumbnail p2 g105 00007_en.png want=T1",
                       "updated"}
        << "D=Ready@101 T=Requested#1@105 C=Ready@103 S=Ready@104";

    // ---- copies, the cache file, freed space ----
    QTest::newRow("thumbnail copied: picture shown, book complete, cache written")
        << "desc wanted D=Ready D.pen C=Ready C.pen C.cached=C1 S=Ready S.pen S.cached=S1 T=CopyingToPen "
           "T.dl "
           "T.gen=50"
        << "copy T ok g50 readback=T1"
        << QStringList{"log Copy to pen successful, marked ready Thumbnail",
                       "discard run/5/00007_en.png",
                       "icon pen/00007_en.png",
                       "cache p1 g100 pen/00007_en.cache C=C1 T=T1 S=S1",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready T=Ready C=Ready S=Ready ready";
    QTest::newRow("copy failed: waits for space")
        << "desc D=Ready T=Ready C=CopyingToPen C.dl C.gen=50 S=Ready"
        << "copy C fail g50" << QStringList{"log Copy to pen failed, book suspended Container"}
        << "D=Ready T=Ready C=CopyFailed S=Ready";
    QTest::newRow("copy of an earlier download: dropped")
        << "desc D=Ready T=Ready C=CopyingToPen C.dl C.gen=51 S=Ready"
        << "copy C ok g50 readback=C1"
        << QStringList{"log Dropping stale copy result for Container", "discard run/5/00007_en.ouf"}
        << "D=Ready T=Ready C=CopyingToPen S=Ready";
    QTest::newRow("space freed: every failed copy tried again")
        << "desc D=CopyFailed T=Ready C=CopyFailed C.dl C.gen=50 S=Ready"
        << "spacefreed"
        << QStringList{"log Space freed, retrying copying copying to pen Description",
                       "copy Description p0 g0 run/00007_en.txt want=-",
                       "log Space freed, retrying copying copying to pen Container",
                       "copy Container p0 g50 run/5/00007_en.ouf want=C1 src=ident"}
        << "D=CopyingToPen T=Ready C=CopyingToPen S=Ready";
    QTest::newRow("cache file durable for a ready wanted book: struck")
        << readyOnPen + "wanted ready"
        << "cache ok" << QStringList{"strike"} << "D=Ready T=Ready C=Ready S=Ready ready cache=C1,T1,S1";
    QTest::newRow("cache file not written: nothing")
        << readyOnPen + "wanted ready"
        << "cache fail" << QStringList{} << "D=Ready T=Ready C=Ready S=Ready ready";

    // ---- retries and deletion ----
    QTest::newRow("retry due: same request, naming the MD5 known by now")
        << "desc D=Ready T=Requested T.gen=50 T.count=2 C=Ready S=Ready"
        << "retry BookThumbnail g50"
        << QStringList{"log Retrying network request for BookThumbnail",
                       "BookThumbnail p2 g50 00007_en.png want=T1"}
        << "D=Ready T=Requested#2 C=Ready S=Ready";
    QTest::newRow("retry of a request since replaced: not sent")
        << "desc D=Ready T=Requested T.gen=51 T.count=2 C=Ready S=Ready"
        << "retry BookThumbnail g50" << QStringList{"log Dropping stale retry for Thumbnail"}
        << "D=Ready T=Requested#2 C=Ready S=Ready";
    QTest::newRow("delete with work in flight: downloads removed, earlier work marked stale")
        << "desc D=Ready T=CheckingDownloadedMD5 T.dl C=CopyingToPen C.dl S=Requested"
        << "delete"
        << QStringList{"log Deleting book", "discard run/5/00007_en.png", "discard run/5/00007_en.ouf",
                       "remove", "delete p2 g101 pen"}
        << "D=Ready T=CheckingDownloadedMD5 C=CopyingToPen S=Requested";
    QTest::newRow("delete of a book the library does not have")
        << "nobook"
        << "delete" << QStringList{"log Deleting book", "remove", "delete p2 g101 pen"}
        << "D=Unknown T=Unknown C=Unknown S=Unknown";
}

void TestBookStateMachine::transitions()
{
    QFETCH(QString, start);
    QFETCH(QString, event);
    QFETCH(QStringList, effects);
    QFETCH(QString, after);

    QFile::remove(path(QStringLiteral("pen"), TBookFileType::Description));
    TBook book;
    bool noBook = false;
    applyStart(start, book, noBook);
    QHash<TBookFileType, quint64> generations;
    for (auto it = book.files.cbegin(); it != book.files.cend(); ++it)
        generations.insert(it.key(), it->generation);
    quint64 generation = 100;
    TBookEffects result;
    if (noBook || event == QLatin1String("delete")) {
        result = TBookStateMachine::deleteBook(mEnvironment, generation, 7, noBook ? nullptr : &book);
    } else {
        TBookStateMachine machine(mEnvironment, generation, 7, QStringLiteral("en"), book);
        result = fire(machine, event);
    }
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
#include "tst_bookstatemachine.moc"
