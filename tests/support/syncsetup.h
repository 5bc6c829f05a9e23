#pragma once

// The set-up that the tests of syncing share, on the process's ground (testground.h): a book
// server on this machine over a generated catalogue, a tmpfs pen that the ground has found, the
// pen's settings opened there and pointed at the server, and the program's folder. On the ground
// layer and the book server only, so that the workers' tests use it without widgets. GUI (test)
// thread; each step fails with a warning that says which part did not work.
#include "bookserver.h"
#include "penvolume.h"

#include <QString>
#include <memory>

namespace TestSupport
{

// A book server on 127.0.0.1 over catalogueDir, where the pen's system files are written and,
// withVersionFiles, the version files of the default updates (their links name this server).
// Null when it cannot listen or a file cannot be written.
std::unique_ptr<BookServer> serveCatalogue(const QString &catalogueDir, bool withVersionFiles);

// Mounts pen afresh (sizeBytes, with its "$mivo" folder) and has the ground's pen detection find
// it, as the program's poll does: the ground's pen root and book folder are then the volume's.
bool mountDetectedPen(PenVolume &pen, qint64 sizeBytes);
// Opens the pen's settings where the program keeps them: "settings.ini" in its book folder.
void openPenSettings(const PenVolume &pen);
// Points the settings at a book server on this machine: its host and port, plain http and,
// when given, the serial number that requests carry (such as "00:00:00:00:01:0A").
void pointAtBookServer(const QString &authority, const QString &serial = QString());

// Makes folder the program's folder, where the ground looks for MivoHWA and the catalogues.
// With a hardware script (fakehardwarehelper.h) a fake MivoHWA is written there; without one
// the folder must hold none, so the pen's serial number stays unknown.
bool setProgramFolder(const QString &folder, const QString &hardwareScript = QString());

} // namespace TestSupport
