// SimulatedPen: a pen behind the platform seam of the pen libraries, for the tests. A test
// lays out the USB devices and drives the system shows, scripts the answer to each vendor
// command, and reads back every request buffer sent and every file handed to the pen. The
// pen's drive root is a real temporary folder, so copies and writes are real files. Sleeps
// are only counted. Used on the test's thread; owns its temporary folder.
#pragma once

#include "penplatform.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SimulatedPen : public PenPlatform
{
public:
    struct UsbDevice {
        std::wstring hardwareId;
        std::wstring childId;       // empty: the device has no child
        std::wstring volumeName;    // what its disk's volume is mounted as
        bool readable = true;       // false: the device or its hardware id cannot be read
        bool volumeReadable = true; // false: the disk or its volume cannot be looked up
    };
    struct Drive {
        wchar_t letter;
        std::wstring volumeName;
        bool removable = true;
    };
    // How the pen answers one vendor command.
    struct Answer {
        bool delivered = true; // false: the pass-through call itself fails
        unsigned char scsiStatus = 0;
        QByteArray data;      // placed in the data area
        int transferred = -1; // reported transfer length; -1: the length asked for
    };
    struct Request {
        QByteArray buffer; // the request exactly as the layer sent it
        unsigned inputSize = 0;
        unsigned outputSize = 0;
        PenHandle handle = nullptr;
        QString command() const;     // bytes 0 and 1 in hex, such as "C202"
        unsigned dataLength() const; // the DataTransferLength asked for
    };

    SimulatedPen();

    // One pen (hardware id, mass-storage child, removable drive) shown as drive letter.
    void plugIn(wchar_t letter = L'E');
    void unplug();

    // Answers for a command (bytes 0 and 1, such as 0xC300): scripted ones are used once
    // each, in order; after them the standing answer, by default a plain success.
    void script(quint16 command, const QList<Answer> &answers);
    void setStandingAnswer(quint16 command, const Answer &answer);

    // Every command sent, in order, with the data length it asked for, such as "C202/4".
    QStringList commands() const;
    QString rootPath() const; // the folder that plays the pen's drive root
    QByteArray fileOnPen(const QString &name) const;
    bool hasFileOnPen(const QString &name) const;

    QList<UsbDevice> devices;
    QList<Drive> drives;
    bool openFails = false;
    bool copyFails = false;
    bool writeFails = false;
    bool dismountFails = false;
    unsigned commandMs = 0; // how long each pass-through request takes

    QList<Request> requests;
    QStringList openedPaths;
    QStringList copiedTargets; // the target paths of every copy, successful or not
    QStringList writtenTargets;
    int dismounts = 0;
    int sleeps = 0;
    quint64 sleptMs = 0;
    int openHandles() const { return mOpen.size(); }

    bool openUsbDevices() override;
    void closeUsbDevices() override;
    UsbDeviceLookup usbDeviceHardwareId(unsigned index, std::wstring &hardwareId) override;
    bool usbDeviceChildId(unsigned index, std::wstring &childId) override;
    bool diskVolumeName(const std::wstring &childId, std::wstring &volumeName) override;
    bool isRemovableDrive(wchar_t letter) override;
    bool driveVolumeName(const std::wstring &root, std::wstring &volumeName) override;
    PenHandle openDrive(const std::wstring &path) override;
    void closeDrive(PenHandle handle) override;
    bool scsiPassThrough(PenHandle handle, unsigned char *buffer, unsigned inputSize,
                         unsigned outputSize) override;
    bool dismountVolume(PenHandle handle) override;
    bool copyFile(const std::wstring &source, const std::wstring &target) override;
    bool writeFile(const std::wstring &target, const std::string &content) override;
    bool narrowToWide(const char *text, std::wstring &wide) override;
    void sleepMs(unsigned milliseconds) override;
    // Time passes only in sleeps and in commands (commandMs each).
    unsigned long long monotonicMs() override;

    int usbListsOpen = 0; // device lists taken and not yet released
    int usbLookups = 0;   // device lists taken in all

private:
    QString localPath(const std::wstring &penPath) const;

    QTemporaryDir mRoot;
    QHash<quint16, QQueue<Answer>> mScripted;
    QHash<quint16, Answer> mStanding;
    QSet<quintptr> mOpen;
    quintptr mNextHandle = 0x100;
};
Q_DECLARE_METATYPE(SimulatedPen::Answer)

// The answers the tests script most.
namespace PenAnswer
{
// Only a SCSI status, such as 2 (check condition), and no data.
SimulatedPen::Answer status(unsigned char scsiStatus);
// Success with bytes in the data area and a transfer length (-1: the length asked for).
SimulatedPen::Answer data(const QByteArray &bytes, int transferred = -1);
// The pass-through call itself fails.
SimulatedPen::Answer undelivered();
} // namespace PenAnswer
