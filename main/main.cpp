// Entry point of mivo: look, translator, single instance, log, then the main window.
#include "ground/tground.h"
#include "ground/tlogger.h"
#include "ui/applicationfont.h"
#include "ui/popupdialog.h"
#include "ui/tmainwidget.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QNetworkProxyFactory>
#include <QPalette>
#include <QStyleFactory>
#include <QSysInfo>
#include <QThread>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace
{

const QString InstanceName = QStringLiteral("MivoAppServer");

QPalette applicationPalette()
{
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const QColor &colour) {
        palette.setBrush(QPalette::All, role, QBrush(colour, Qt::SolidPattern));
    };
    set(QPalette::Window, QColor(240, 240, 240));
    set(QPalette::WindowText, Qt::black);
    set(QPalette::Base, Qt::white);
    set(QPalette::AlternateBase, QColor(225, 225, 225));
    set(QPalette::Text, Qt::black);
    set(QPalette::Button, QColor(240, 240, 240));
    set(QPalette::ButtonText, Qt::black);
    set(QPalette::Highlight, QColor(0, 120, 215));
    set(QPalette::HighlightedText, Qt::white);
    return palette;
}

// The program's own options. Everything else on the command line goes to Qt unchanged.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool quietIfRunning = false; // started by the pen's arrival: another run already serves it
};

CommandLine readCommandLine(int argc, char *argv[])
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            line.help = true;
        else if (!std::strcmp(argv[i], "--version"))
            line.version = true;
        else if (!std::strcmp(argv[i], "--quiet-if-running"))
            line.quietIfRunning = true;
    }
    return line;
}

void printHelp()
{
    std::fputs("Usage: mivo [--help] [--version] [--quiet-if-running] [Qt options]\n"
               "\n"
               "The desktop companion of the Mivo reading pen: plug the pen in over USB and mivo\n"
               "downloads the books it wants, checks them and copies them onto it.\n"
               "\n"
               "  -h, --help            print this help and exit\n"
               "  --version             print the program's version and exit\n"
               "  --quiet-if-running    exit without a message when mivo already runs\n"
               "                        (how the start with the pen calls it)\n"
               "\n"
               "Qt's own options (such as -platform or -reverse) are passed on to Qt.\n"
               "The log is written to $XDG_DATA_HOME/mivo/log.txt (~/.local/share/mivo/log.txt).\n",
               stdout);
}

// Said on standard error as well as in the popup, so that a start from a terminal or a
// service manager's journal says why it ended.
void sayAlreadyRunning()
{
    std::fputs("mivo is already running\n", stderr);
}

int showStartupError(PopupDialog *loading, const char *message, int code)
{
    if (loading)
        loading->close();
    auto *popup = new PopupDialog;
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setMode(PopupDialog::NoButtons);
    popup->setTexts(QObject::tr("&Error"), QObject::tr(message));
    popup->show(5000);
    QApplication::exec();
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application object: neither needs a display, nor touches the pen.
    const CommandLine commandLine = readCommandLine(argc, argv);
    if (commandLine.help) {
        printHelp();
        return 0;
    }
    if (commandLine.version) {
        std::printf("mivo %s\n", qPrintable(TRunFolders::appVersion()));
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(applicationPalette());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/data/icons/mivo.png")));

    // One instance, decided before anything touches the pen: a second start must neither
    // create the book folder nor write settings. The lock settles two starts at the same
    // moment, which the local socket alone cannot; a crashed owner's lock is taken over.
    QLockFile instanceLock(QDir(QDir::tempPath()).filePath(InstanceName + QStringLiteral(".lock")));
    instanceLock.setStaleLockTime(0);
    if (!instanceLock.tryLock(0)) {
        if (instanceLock.error() != QLockFile::LockFailedError)
            return showStartupError(nullptr, QT_TRANSLATE_NOOP("QObject", "&Internal Mivo error"), 7);
        sayAlreadyRunning();
        if (commandLine.quietIfRunning)
            return 6;
        QTranslator peek;
        (void)peek.load(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/translations/mivo_%1.qm").arg(TPenSettings::peekLocale(TPenLocation().findPenRoot())));
        QApplication::installTranslator(&peek);
        applyApplicationFont();
        return showStartupError(nullptr, QT_TRANSLATE_NOOP("QObject", "&Mivo is already running"), 6);
    }

    // The run's ground: the pen is looked for and its settings opened from here on.
    TGround ground;
    QApplication::installTranslator(ground.languages().translator());
    applyApplicationFont();

    PopupDialog loading;
    loading.setMode(PopupDialog::NoButtons);
    loading.setTexts(QStringLiteral("Mivo"),
                     QObject::tr("&Mivo is loading") + QLatin1Char('\n') + QObject::tr("&Please wait"));
    loading.show(0);
    QApplication::processEvents();

    QLocalSocket socket;
    socket.connectToServer(InstanceName, QIODevice::ReadWrite);
    if (socket.waitForConnected(100)) {
        sayAlreadyRunning();
        if (commandLine.quietIfRunning)
            return 6;
        return showStartupError(&loading, QT_TRANSLATE_NOOP("QObject", "&Mivo is already running"), 6);
    }

    QLocalServer::removeServer(InstanceName);
    QLocalServer server;
    if (!server.listen(InstanceName))
        return showStartupError(&loading, QT_TRANSLATE_NOOP("QObject", "&Internal Mivo error"), 7);
    // Every knock is answered and hung up, so no number of later starts fills the backlog and
    // lets a second instance through.
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
        while (QLocalSocket *knock = server.nextPendingConnection()) {
            knock->abort();
            knock->deleteLater();
        }
    });

    TLogger::instance();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // The version rides on the start line, so that a log sent with a problem report says which
    // program wrote it.
    TLogger::instance()->core(QStringLiteral("Starting main on ") + QSysInfo::prettyProductName() +
                              QStringLiteral(" (mivo %1)").arg(TRunFolders::appVersion()));

    ground.languages().setLanguage(ground.languages().currentLanguage());

    loading.close();

    int code;
    {
        TMainWidget window(ground);
        window.show();
        QThread::msleep(100);
        window.activateWindow();
#ifdef Q_OS_WIN
        AllowSetForegroundWindow(ASFW_ANY);
        SetForegroundWindow(reinterpret_cast<HWND>(window.winId()));
#else
        window.raise();
#endif
        code = QApplication::exec();
    }
    // The workers are gone with the window; the settings' last write happens while this run
    // still holds the single-instance lock, so that a next start never reads a half-written
    // file nor has its own write crossed by this one.
    ground.settings().close();
    return code;
}
