// mivo-bookserver: serves a catalogue folder on 127.0.0.1 under the book server's URL scheme,
// optionally after generating a sample catalogue into it.

#include "bookserver.h"
#include "cataloguegenerator.h"
#include "cataloguelayout.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

void say(const QString &text)
{
    // Flushing after each line makes it show at once when stdout is a pipe or a file.
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

// What to put on a pen to have it fetch the catalogue's books: the wanted list holds ids, and
// mivo asks for them in area "en".
void sayWantedList(const QString &catalogue)
{
    // Accepts only names of five digits, an underscore and two lowercase letters, such as
    // "00042_en.txt".
    static const QRegularExpression name(QStringLiteral("^(\\d{5})_([a-z]{2})\\.txt$"));
    QStringList wanted;
    QStringList elsewhere;
    const QDir books(QDir(catalogue).filePath(CatalogueLayout::booksFolder()));
    for (const QString &file : books.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = name.match(file);
        // The all-zero id is skipped.
        if (!match.hasMatch() || match.captured(1).toInt() == 0)
            continue;
        // Converting through int drops the padding, so "00042_en.txt" lists as "42". Other areas
        // keep the padded "00042_de" form.
        const QString id = QString::number(match.captured(1).toInt());
        if (match.captured(2) == QLatin1String("en"))
            wanted << id;
        else
            elsewhere << match.captured(1) + QLatin1Char('_') + match.captured(2);
    }
    if (!wanted.isEmpty())
        say(QStringLiteral("Books a pen can want (ids for its $mivo/tbd.txt, one per line): ") +
            wanted.join(QLatin1Char(' ')));
    if (!elsewhere.isEmpty())
        say(QStringLiteral("Books of other areas, fetched only when their files are on the pen: ") +
            elsewhere.join(QLatin1Char(' ')));
}

int failWith(const QString &text)
{
    // Returns 1 so that main can return it as the exit code.
    std::fprintf(stderr, "mivo-bookserver: %s\n", qPrintable(text));
    return 1;
}

// "1048576", "64K", "512M", "1G".
bool parseSize(QString text, qint64 *size)
{
    qint64 factor = 1;
    // The unit is uppercased, so "64k" works too. An empty text has no unit and then fails in
    // toLongLong.
    const QChar unit = text.isEmpty() ? QChar() : text.back().toUpper();
    if (unit == 'K' || unit == 'M' || unit == 'G') {
        factor = unit == 'K' ? 1024 : unit == 'M' ? 1024 * 1024 : 1024 * 1024 * 1024;
        // "512M" chops to "512" and gives 512 × 1048576 = 536870912.
        text.chop(1);
    }
    bool ok = false;
    *size = text.toLongLong(&ok) * factor;
    // A negative count such as "-1K" is refused.
    return ok && *size >= 0;
}

// "\n", "\r" and "\\" in --busy, so an answer with a line break can be given on a command line.
QByteArray unescape(const QString &text)
{
    QByteArray out;
    const QByteArray in = text.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A backslash followed by 'n' or 'r' becomes that control character. Any other character
        // after it stands for itself, so "\\\\" gives one backslash. A lone trailing backslash is
        // kept as is.
        if (in.at(i) == '\\' && i + 1 < in.size()) {
            const char next = in.at(++i);
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += in.at(i);
        }
    }
    return out;
}

// PATH=KIND[:BYTES]; a PATH ending in "*" is a prefix.
bool addFailure(BookServer &server, const QString &rule)
{
    // The last '=' splits the rule, so a path may itself contain '='. A rule starting with '=' has
    // an empty path and is refused.
    const qsizetype equals = rule.lastIndexOf('=');
    if (equals <= 0)
        return false;
    QString path = rule.left(equals);
    QString kind = rule.mid(equals + 1).toLower();
    // It stays -1 when no ":BYTES" follows the kind.
    qint64 cutAt = -1;
    const qsizetype colon = kind.indexOf(':');
    if (colon >= 0) {
        // "drop:64K" parses the cut from the text after the colon, then keeps only "drop" as the
        // kind.
        if (!parseSize(kind.mid(colon + 1), &cutAt))
            return false;
        kind.truncate(colon);
    }
    // Each failure can be named by its status code or by a word.
    static const QHash<QString, BookServer::Failure> kinds = {
        {"404", BookServer::NotFound},           {"notfound", BookServer::NotFound},
        {"405", BookServer::MethodNotAllowed},   {"notallowed", BookServer::MethodNotAllowed},
        {"500", BookServer::ServerError},        {"error", BookServer::ServerError},
        {"drop", BookServer::DropMidBody},       {"stall", BookServer::Stall},
        {"stall-mid", BookServer::StallMidBody}, {"close", BookServer::CloseAfterBody},
    };
    if (!kinds.contains(kind))
        return false;
    if (path.endsWith('*'))
        server.setFailurePrefix(path.chopped(1), kinds.value(kind), cutAt);
    else
        server.setFailure(path, kinds.value(kind), cutAt);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Covers are drawn with fonts, which need a GUI application (but no display); serving alone
    // does not.
    std::unique_ptr<QCoreApplication> app;
    // The GUI-or-not choice must be made before any application exists, so raw argv is scanned
    // before the parser runs.
    if (std::any_of(argv + 1, argv + argc, [](const char *arg) { return qstrcmp(arg, "--generate") == 0; })) {
        // The offscreen platform is set only when the user has not already chosen one.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName("mivo-bookserver");

    QCommandLineParser parser;
    parser.setApplicationDescription("Local book server for mivo: serves a catalogue folder on 127.0.0.1.");
    parser.addHelpOption();
    const QCommandLineOption catalogueOption("catalogue", "Catalogue folder to serve.", "DIR", "catalogue");
    const QCommandLineOption portOption("port", "Port on 127.0.0.1 (0 = any free port).", "N", "8080");
    const QCommandLineOption generateOption("generate", "Write a sample catalogue into the folder first.");
    const QCommandLineOption booksOption("books", "Sample books to generate.", "N", "12");
    const QCommandLineOption sizeOption(
        "container-size", "Container size of each sample book (K, M, G suffixes).", "BYTES", "1M");
    // "en" by default: mivo asks for the books of a pen's wanted list in area "en", so a book
    // generated in another area is fetched only when its files are on the pen already.
    const QCommandLineOption areasOption("areas", "Comma-separated area codes the sample books take in turn.",
                                         "LIST", QStringLiteral("en"));
    const QCommandLineOption bookZeroOption(
        "book-zero", "Also generate book 0 in this area (the area of the pen's language).", "AREA");
    const QCommandLineOption failOption("fail",
                                        "Fail a path: KIND is 404, 405, 500, drop, stall, stall-mid or close "
                                        "(no length, body ended by closing), with an optional :BYTES cut "
                                        "for drop and stall-mid; a PATH ending in * is a prefix. Repeatable.",
                                        "PATH=KIND");
    const QCommandLineOption rateOption(
        "rate", "Body bytes per second over all connections (K, M, G suffixes; 0 = no limit).", "BYTES_PER_S",
        "0");
    const QCommandLineOption busyOption("busy", "Answer of the busy probe (\\n for a line break).", "TEXT");
    const QCommandLineOption dropOption(
        "drop",
        "Close the connection of the next request of PATH once the file reaches BYTES (K, M, G "
        "suffixes), also inside a range answer. Repeatable; drops of one path queue up.",
        "PATH=BYTES");
    const QCommandLineOption noRangesOption("no-ranges", "Ignore Range headers: always answer 200.");
    const QCommandLineOption rangeStatusOption(
        "range-status",
        "Answer a range with STATUS in place of 206 (another success keeps the body of the 206).", "STATUS");
    const QCommandLineOption rangeSkewOption(
        "range-skew",
        "Answer a range from SHIFT bytes off the byte asked for, and with Content-Range naming a total "
        "TOTAL_SHIFT bytes off the file's size (both may be negative).",
        "SHIFT[,TOTAL_SHIFT]");
    const QCommandLineOption portalOption(
        "portal", "Answer every path with 200 and an HTML page, as a captive portal.");
    const QCommandLineOption statusOption("status", "Answer PATH with STATUS. Repeatable.", "PATH=STATUS");
    const QCommandLineOption latencyOption(
        "latency", "Hold every answer MS milliseconds before its status line.", "MS", "0");
    const QCommandLineOption connectionsOption(
        "count-connections",
        "Print \"connections: N open: M\" whenever a TCP connection is accepted (M: open at once).");
    const QCommandLineOption verboseOption("verbose", "Print every request and its answer.");
    parser.addOptions({catalogueOption, portOption, generateOption, booksOption, sizeOption, areasOption,
                       bookZeroOption, failOption, rateOption, busyOption, dropOption, noRangesOption,
                       rangeStatusOption, rangeSkewOption, portalOption, statusOption, latencyOption,
                       connectionsOption, verboseOption});
    // This exits the program on --help or on an unknown option.
    parser.process(*app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Port 0 passes and lets listen pick a free port.
    if (!ok || port > 65535)
        return failWith("invalid --port " + parser.value(portOption));
    const int books = parser.value(booksOption).toInt(&ok);
    if (!ok || books < 0)
        return failWith("invalid --books " + parser.value(booksOption));
    qint64 containerSize = 0;
    if (!parseSize(parser.value(sizeOption), &containerSize))
        return failWith("invalid --container-size " + parser.value(sizeOption));

    qint64 rate = 0;
    if (!parseSize(parser.value(rateOption), &rate))
        return failWith("invalid --rate " + parser.value(rateOption));

    // The folder is made absolute, so the messages and the generator all use the same full path.
    const QString catalogue = QDir(parser.value(catalogueOption)).absolutePath();
    BookServer server(catalogue);
    for (const QString &rule : parser.values(failOption)) {
        // The first malformed rule ends the program with exit code 1. No rules are applied after
        // it.
        if (!addFailure(server, rule))
            return failWith("invalid --fail " + rule);
    }
    for (const QString &rule : parser.values(dropOption)) {
        const qsizetype equals = rule.lastIndexOf('=');
        qint64 offset = 0;
        if (equals <= 0 || !parseSize(rule.mid(equals + 1), &offset))
            return failWith("invalid --drop " + rule);
        server.addDrop(rule.left(equals), offset);
    }
    for (const QString &rule : parser.values(statusOption)) {
        const qsizetype equals = rule.lastIndexOf('=');
        // The status is only parsed when an '=' was found. The check below tests equals first, so
        // ok is never read when equals <= 0.
        const int status = equals > 0 ? rule.mid(equals + 1).toInt(&ok) : 0;
        if (equals <= 0 || !ok || status < 100 || status > 599)
            return failWith("invalid --status " + rule);
        server.setStatusOverride(rule.left(equals), status);
    }
    const int latency = parser.value(latencyOption).toInt(&ok);
    if (!ok || latency < 0)
        return failWith("invalid --latency " + parser.value(latencyOption));
    server.setLatency(latency);
    server.setRangesHonoured(!parser.isSet(noRangesOption));
    // It starts from the type's defaults. Only the options given below overwrite its fields.
    BookServer::RangeAnswer rangeAnswer;
    if (parser.isSet(rangeStatusOption)) {
        rangeAnswer.status = parser.value(rangeStatusOption).toInt(&ok);
        if (!ok || rangeAnswer.status < 100 || rangeAnswer.status > 599)
            return failWith("invalid --range-status " + parser.value(rangeStatusOption));
    }
    if (parser.isSet(rangeSkewOption)) {
        // "-5" sets only startShift. "3,-2" sets both shifts. "1,2,3" is refused.
        const QStringList shifts = parser.value(rangeSkewOption).split(',');
        bool totalOk = true;
        rangeAnswer.startShift = shifts.first().toLongLong(&ok);
        if (shifts.size() > 1)
            rangeAnswer.totalShift = shifts.at(1).toLongLong(&totalOk);
        if (!ok || !totalOk || shifts.size() > 2)
            return failWith("invalid --range-skew " + parser.value(rangeSkewOption));
    }
    server.setRangeAnswer(rangeAnswer);
    server.setPortal(parser.isSet(portalOption));
    server.setRate(rate);
    if (parser.isSet(busyOption))
        server.setBusyAnswer(unescape(parser.value(busyOption)));
    // Listening comes before generation so that baseUrl reports the real port, even when --port is
    // 0.
    if (!server.listen(quint16(port)))
        return failWith("cannot listen on 127.0.0.1:" + QString::number(port) + ": " + server.errorString());

    // Generated after listening, so the update links carry the port really in use.
    if (parser.isSet(generateOption)) {
        CatalogueGenerator generator(catalogue);
        generator.setBaseUrl(server.baseUrl().toString());
        say(QStringLiteral("Generating %1 books of %2 bytes in %3 ...")
                .arg(books)
                .arg(containerSize)
                .arg(catalogue));
        if (!generator.generate(books, containerSize, parser.value(areasOption).split(','),
                                parser.value(bookZeroOption)))
            return failWith(generator.errorString());
    } else if (!QDir(catalogue).exists()) {
        return failWith("no catalogue folder " + catalogue + " (use --generate to write one)");
    }

    if (parser.isSet(verboseOption)) {
        // Passing the server as the context ties the lambda's connection to the server's lifetime.
        QObject::connect(&server, &BookServer::requestServed, &server,
                         [](const QString &path, int status, qint64 bytes) {
                             say(QStringLiteral("%1 %2 (%3 body bytes)").arg(status).arg(path).arg(bytes));
                         });
    }
    if (parser.isSet(connectionsOption)) {
        QObject::connect(&server, &BookServer::connectionAccepted, &server, [](int count, int open) {
            say(QStringLiteral("connections: %1 open: %2").arg(count).arg(open));
        });
    }
    // This runs after any generation, so the list includes freshly generated books.
    sayWantedList(catalogue);
    say(QStringLiteral("Serving %1 at %2").arg(catalogue, server.baseUrl().toString()));
    say(QStringLiteral("Point mivo at it with MIVO_SERVER=%1").arg(server.authority()));
    // The event loop runs until the program is stopped; serving happens inside it.
    return app->exec();
}
