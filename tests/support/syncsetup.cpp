/*
 * Holds the steps that ready a sync test on the process's ground: a listening book server with
 * catalogue files written for it, and a mounted pen that pen detection has found. They also point
 * the pen's settings at that server and set a program folder, with or without a fake MivoHWA. Each
 * failure goes through fail(), which warns with the step and a detail and returns false.
 */
#include "syncsetup.h"

#include "cataloguegenerator.h"
#include "testenv.h"
#include "testground.h"

#include <QDir>
#include <QFileInfo>

namespace TestSupport
{

namespace
{

const QString HardwareProgram = QStringLiteral("MivoHWA");

bool fail(const char *what, const QString &detail = QString())
{
    qWarning("sync set-up: %s %s", what, qPrintable(detail));
    return false;
}

} // namespace

std::unique_ptr<BookServer> serveCatalogue(const QString &catalogueDir, bool withVersionFiles)
{
    // The server listens first, since the generated files carry its base URL in their links.
    auto server = std::make_unique<BookServer>(catalogueDir);
    if (!server->listen()) {
        fail("the book server does not listen:", server->errorString());
        return nullptr;
    }
    CatalogueGenerator generator(catalogueDir);
    generator.setBaseUrl(server->baseUrl().toString());
    // The version files are written only when asked for, and only after the system files succeed.
    const bool written =
        generator.writeSystemFiles() &&
        (!withVersionFiles || generator.writeVersionFiles(CatalogueGenerator::defaultAppUpdate(),
                                                          CatalogueGenerator::defaultCdfsUpdate()));
    if (!written) {
        fail("the catalogue could not be written:", generator.errorString());
        return nullptr;
    }
    return server;
}

bool mountDetectedPen(PenVolume &pen, qint64 sizeBytes)
{
    if (!pen.mount(sizeBytes))
        return fail("the pen volume could not be mounted (needs root and a private mount namespace)");
    TPenLocation &location = ground().pen();
    // detectPen is the ground's own search, and success only says that some pen was found. Its
    // paths are therefore compared with this volume's next.
    if (!location.detectPen())
        return fail("pen detection does not find the volume at", pen.rootPath());
    // Another volume with a book folder would be found first and take the test's writes.
    if (location.penRootPath() != QDir(pen.rootPath()).absolutePath() ||
        location.bookFolderPath() != QDir(pen.bookFolderPath()).absolutePath())
        return fail("pen detection found another pen:", location.penRootPath());
    return true;
}

void openPenSettings(const PenVolume &pen)
{
    ground().settings().open(QDir(pen.bookFolderPath()).filePath(QStringLiteral("settings.ini")));
}

void pointAtBookServer(const QString &authority, const QString &serial)
{
    TPenSettings &settings = ground().settings();
    settings.setValue(TSettingKey::Server, authority);
    settings.setValue(TSettingKey::URLScheme, QStringLiteral("http"));
    if (!serial.isEmpty())
        settings.setValue(TSettingKey::Serial, serial);
}

bool setProgramFolder(const QString &folder, const QString &hardwareScript)
{
    if (!QDir().mkpath(folder))
        return fail("the program folder could not be made:", folder);
    const QString program = QDir(folder).filePath(HardwareProgram);
    // Without a script, an existing MivoHWA fails the step rather than being deleted.
    if (hardwareScript.isEmpty()) {
        if (QFileInfo::exists(program))
            return fail("the program folder holds a MivoHWA:", program);
    } else if (writeScript(program, hardwareScript).isEmpty()) {
        return fail("the fake MivoHWA could not be written:", program);
    }
    // Set only after the folder and any script are in place.
    ground().folders().setAppDirPath(folder);
    return true;
}

} // namespace TestSupport
