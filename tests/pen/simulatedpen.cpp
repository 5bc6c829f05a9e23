/*
 * Implements the simulated pen. Each platform call either reads the device and drive lists a test
 * laid out, or records what the layer sent before answering. scsiPassThrough records the full
 * 176-byte request, then takes the next scripted answer for the command or else its standing
 * answer, and writes status, data and transfer length back into the caller's buffer as a driver
 * would. Handles are counters kept in a set, so dismounts on a handle that is not open fail and
 * closes do nothing. Copies and writes become real files in the temporary root, and the clock
 * moves only through sleeps and commands.
 */
#include "simulatedpen.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace
{

// Byte offsets within the request buffer. The data area at kDataOffset follows the header, so a
// caller's output size must count the header too.
constexpr unsigned kStatusOffset = 2;
constexpr unsigned kTransferLengthOffset = 12;
constexpr unsigned kCdbOffset = 28;
constexpr unsigned kDataOffset = 112;

// The command is the two bytes at the command block offset, first byte high: bytes 0xC3 and 0x00
// give 0xC300.
quint16 commandOf(const unsigned char *buffer)
{
    return quint16(buffer[kCdbOffset] << 8 | buffer[kCdbOffset + 1]);
}

// Little-endian: bytes 04 00 00 00 read as 4.
unsigned getLe32(const unsigned char *at)
{
    return unsigned(at[0]) | unsigned(at[1]) << 8 | unsigned(at[2]) << 16 | unsigned(at[3]) << 24;
}

void putLe32(unsigned char *at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (value >> (8 * i)) & 0xFF;
}

} // namespace

// Reads the same two bytes as commandOf, as upper-case hex, so 0xC3 0x00 gives "C300".
QString SimulatedPen::Request::command() const
{
    return QString::fromLatin1(buffer.mid(kCdbOffset, 2).toHex().toUpper());
}

unsigned SimulatedPen::Request::dataLength() const
{
    return getLe32(reinterpret_cast<const unsigned char *>(buffer.constData()) + kTransferLengthOffset);
}

SimulatedPen::SimulatedPen() = default;

// Replaces any earlier layout with one device and one drive that share a volume name. The shared
// volume name is what links the drive letter to the device during discovery.
void SimulatedPen::plugIn(wchar_t letter)
{
    const std::wstring volume = L"\\\\?\\Volume{0b5e2a4c-1f11-4c3e-9d55-7e0f1b3a2c90}\\";
    devices = {
        {L"USB\\VID_1B3F&PID_1FFF&REV_0100", L"USB\\VID_1B3F&PID_1FFF&MI_00&MSDC\\6&2C1F&0&0000", volume}};
    drives = {{letter, volume}};
}

void SimulatedPen::unplug()
{
    devices.clear();
    drives.clear();
}

// Appends, so answers still queued from an earlier call are used first.
void SimulatedPen::script(quint16 command, const QList<Answer> &answers)
{
    for (const Answer &answer : answers)
        mScripted[command].enqueue(answer);
}

void SimulatedPen::setStandingAnswer(quint16 command, const Answer &answer)
{
    mStanding[command] = answer;
}

QStringList SimulatedPen::commands() const
{
    QStringList list;
    for (const Request &request : requests)
        list << request.command() + QLatin1Char('/') + QString::number(request.dataLength());
    return list;
}

QString SimulatedPen::rootPath() const
{
    return mRoot.path();
}

QByteArray SimulatedPen::fileOnPen(const QString &name) const
{
    QFile file(QDir(mRoot.path()).filePath(name));
    // A missing or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SimulatedPen::hasFileOnPen(const QString &name) const
{
    return QFile::exists(QDir(mRoot.path()).filePath(name));
}

bool SimulatedPen::openUsbDevices()
{
    // Both counters rise for each list taken. Only usbListsOpen falls on close, so a balanced
    // search leaves it at zero.
    ++usbListsOpen;
    ++usbLookups;
    return true;
}

void SimulatedPen::closeUsbDevices()
{
    --usbListsOpen;
}

UsbDeviceLookup SimulatedPen::usbDeviceHardwareId(unsigned index, std::wstring &hardwareId)
{
    // Past the last device the result is End. A device marked unreadable gives Unreadable instead
    // of being skipped.
    if (index >= unsigned(devices.size()))
        return UsbDeviceLookup::End;
    if (!devices[index].readable)
        return UsbDeviceLookup::Unreadable;
    hardwareId = devices[index].hardwareId;
    return UsbDeviceLookup::Found;
}

bool SimulatedPen::usbDeviceChildId(unsigned index, std::wstring &childId)
{
    // An empty child id counts as no child.
    if (index >= unsigned(devices.size()) || devices[index].childId.empty())
        return false;
    childId = devices[index].childId;
    return true;
}

bool SimulatedPen::diskVolumeName(const std::wstring &childId, std::wstring &volumeName)
{
    // The first device with a matching child id decides. If that device's volume is unreadable,
    // the lookup fails.
    for (const UsbDevice &device : devices) {
        if (device.childId == childId) {
            if (!device.volumeReadable)
                return false;
            volumeName = device.volumeName;
            return true;
        }
    }
    return false;
}

bool SimulatedPen::isRemovableDrive(wchar_t letter)
{
    for (const Drive &drive : drives) {
        if (drive.letter == letter)
            return drive.removable;
    }
    // A letter the system does not show is not removable.
    return false;
}

bool SimulatedPen::driveVolumeName(const std::wstring &root, std::wstring &volumeName)
{
    for (const Drive &drive : drives) {
        if (root == std::wstring{drive.letter, L':', L'\\'}) {
            volumeName = drive.volumeName;
            return true;
        }
    }
    return false;
}

PenHandle SimulatedPen::openDrive(const std::wstring &path)
{
    // The path is recorded even when opening fails. Handles start at 0x100 and only grow, so a
    // drive opened again gets a handle it never had before.
    openedPaths << QString::fromStdWString(path);
    if (openFails)
        return nullptr;
    const quintptr handle = mNextHandle++;
    mOpen.insert(handle);
    return reinterpret_cast<PenHandle>(handle);
}

void SimulatedPen::closeDrive(PenHandle handle)
{
    mOpen.remove(reinterpret_cast<quintptr>(handle));
}

bool SimulatedPen::scsiPassThrough(PenHandle handle, unsigned char *buffer, unsigned inputSize,
                                   unsigned outputSize)
{
    // The whole request area is recorded: the layer promises 176 bytes behind the pointer.
    requests.append({QByteArray(reinterpret_cast<const char *>(buffer), 176), inputSize, outputSize, handle});
    // The request is kept even on a handle that is not open, so tests still see it, but the call
    // then fails.
    if (!mOpen.contains(reinterpret_cast<quintptr>(handle)))
        return false;

    const quint16 command = commandOf(buffer);
    // With nothing scripted and no standing answer, the default Answer applies: a delivered
    // success with no data that reports the length asked for.
    Answer answer;
    if (!mScripted.value(command).isEmpty())
        answer = mScripted[command].dequeue();
    else
        answer = mStanding.value(command, Answer());
    // An undelivered answer leaves the buffer exactly as sent.
    if (!answer.delivered)
        return false;

    const unsigned asked = getLe32(buffer + kTransferLengthOffset);
    // Status and data are written whatever the status is; the caller decides what a non-zero
    // status means.
    buffer[kStatusOffset] = answer.scsiStatus;
    // Like a driver, never write past the output size the caller declared.
    const unsigned room = outputSize > kDataOffset ? outputSize - kDataOffset : 0;
    // For example, an output size of 120 leaves 8 bytes of room, so a 16-byte answer is cut to 8.
    const unsigned size = std::min<unsigned>(unsigned(answer.data.size()), room);
    std::memcpy(buffer + kDataOffset, answer.data.constData(), size);
    // A given transferred length is reported as it is, even when it exceeds what was asked.
    putLe32(buffer + kTransferLengthOffset, answer.transferred < 0 ? asked : unsigned(answer.transferred));
    return true;
}

bool SimulatedPen::dismountVolume(PenHandle handle)
{
    // Counted only for an open handle, and counted even when dismountFails makes it report
    // failure.
    if (!mOpen.contains(reinterpret_cast<quintptr>(handle)))
        return false;
    ++dismounts;
    return !dismountFails;
}

QString SimulatedPen::localPath(const std::wstring &penPath) const
{
    // Only \\?\<letter>:\<name> on a drive the system shows reaches the pen's root.
    const QString path = QString::fromStdWString(penPath);
    // For \\?\E:\x the letter is at index 4, ":\" at 5 and 6, and the name starts at 7. A length
    // of at least 8 therefore means a non-empty name.
    if (!path.startsWith(QLatin1String("\\\\?\\")) || path.size() < 8 ||
        path.mid(5, 2) != QLatin1String(":\\"))
        return QString();
    bool knownDrive = false;
    for (const Drive &drive : drives)
        knownDrive = knownDrive || QChar(drive.letter) == path.at(4);
    const QString name = path.mid(7);
    // Names with a separator are refused, so only files directly in the root can be reached.
    if (!knownDrive || name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
        return QString();
    return QDir(mRoot.path()).filePath(name);
}

bool SimulatedPen::copyFile(const std::wstring &source, const std::wstring &target)
{
    // The target is recorded before any check.
    copiedTargets << QString::fromStdWString(target);
    const QString to = localPath(target);
    const QString from = QString::fromStdWString(source);
    if (copyFails || to.isEmpty() || !QFile::exists(from))
        return false;
    // An existing target is removed first, because QFile::copy does not overwrite.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool SimulatedPen::writeFile(const std::wstring &target, const std::string &content)
{
    writtenTargets << QString::fromStdWString(target);
    const QString to = localPath(target);
    if (writeFails || to.isEmpty())
        return false;
    QFile file(to);
    // Truncate replaces earlier contents; a short write counts as failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content.data(), qint64(content.size())) == qint64(content.size());
}

bool SimulatedPen::narrowToWide(const char *text, std::wstring &wide)
{
    // Always succeeds, reading the text as local 8-bit.
    wide = QString::fromLocal8Bit(text).toStdWString();
    return true;
}

unsigned long long SimulatedPen::monotonicMs()
{
    // For example, 15 requests at commandMs 2000 with 1500 ms slept read as 31500.
    return sleptMs + quint64(requests.size()) * commandMs;
}

void SimulatedPen::sleepMs(unsigned milliseconds)
{
    // Returns at once; only the count and the total move.
    ++sleeps;
    sleptMs += milliseconds;
}

namespace PenAnswer
{

SimulatedPen::Answer status(unsigned char scsiStatus)
{
    // Delivered, with no data, and the length asked for reported back.
    SimulatedPen::Answer answer;
    answer.scsiStatus = scsiStatus;
    return answer;
}

SimulatedPen::Answer data(const QByteArray &bytes, int transferred)
{
    SimulatedPen::Answer answer;
    answer.data = bytes;
    answer.transferred = transferred;
    return answer;
}

SimulatedPen::Answer undelivered()
{
    SimulatedPen::Answer answer;
    answer.delivered = false;
    return answer;
}

} // namespace PenAnswer
