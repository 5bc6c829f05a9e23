/*
 * Finds the pen through a swappable PenPlatform, keeps it in the library-wide currentPen, and
 * talks to it by packing vendor commands into a fixed 176-byte pass-through request. findPen and
 * findPenWithRetries rebuild currentPen with locatePen. locatePen walks the USB devices to the
 * pen's mass-storage child, then to its volume and the drive letter showing it, and opens that
 * drive. sendPenCommand is the single path to the device. transferFile chains announce, file copy,
 * confirm and waitPenReady over it.
 */
#include "pendevice.h"

#include <cstring>
#include <new>

// Allocated by findPen and deleted only by releasePen; a pointer obtained from findPen dangles
// once releasePen has run.
PenDevice *currentPen = nullptr;

namespace
{

// Changed only through setPenPlatform; while null, penPlatform() falls back to
// defaultPenPlatform().
PenPlatform *gPlatform = nullptr;

constexpr wchar_t kPenHardwareId[] = L"VID_1B3F&PID_1FFF";
constexpr wchar_t kMassStorageId[] = L"MSDC";

constexpr unsigned char kTargetId = 1;
constexpr unsigned char kDataIn = 1;
constexpr unsigned kTimeoutSeconds = 2;
// Byte offsets inside the request; the length field at 12 carries the requested count out and the
// transferred count back in.
constexpr unsigned kStatusOffset = 2;
constexpr unsigned kTransferLengthOffset = 12;

constexpr PenCommand kAnnounceTransfer = penCommand(0xC2, 0x00);
constexpr PenCommand kReadyPoll = penCommand(0xC3, 0x00);
constexpr unsigned char kTransferOpcode = 0xC2;
constexpr unsigned char kTransferFailed = 0x10;
constexpr unsigned char kVolumeChanged = 0xFF;

// The request is the 32-bit Windows structure; write it byte by byte so its layout does
// not depend on the compiler building it.
void putLe16(unsigned char *at, unsigned value)
{
    // Only the low 16 bits are stored: kPassThroughSize, 44, is written as 2C 00.
    at[0] = value & 0xFF;
    at[1] = (value >> 8) & 0xFF;
}

void putLe32(unsigned char *at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (value >> (8 * i)) & 0xFF;
}

unsigned getLe32(const unsigned char *at)
{
    // Inverse of putLe32: bytes 10 00 00 00 read back as 16.
    return unsigned(at[0]) | unsigned(at[1]) << 8 | unsigned(at[2]) << 16 | unsigned(at[3]) << 24;
}

// The drive whose root mounts volumeName. Several drives may show the same volume; the
// last one in A to Z order wins. 0 when none does.
wchar_t driveLetterOfVolume(PenPlatform &platform, const std::wstring &volumeName)
{
    wchar_t letter = 0;
    for (wchar_t drive = L'A'; drive <= L'Z'; ++drive) {
        if (!platform.isRemovableDrive(drive))
            continue;
        std::wstring name;
        if (platform.driveVolumeName(std::wstring{drive, L':', L'\\'}, name) && name == volumeName)
            letter = drive;
    }
    return letter;
}

} // namespace

std::wstring transferFileName(unsigned n)
{
    // Adds n to the character 0, so n = 3 yields 3.DAT.
    return std::wstring(1, static_cast<wchar_t>(L'0' + n)) + L".DAT";
}

PenPlatform *penPlatform()
{
    return gPlatform ? gPlatform : defaultPenPlatform();
}

void setPenPlatform(PenPlatform *platform)
{
    // Order matters: swapping these two lines would hand the old handle to the new platform's
    // closeDrive.
    releasePen();
    gPlatform = platform;
}

bool locatePen(PenDevice &pen)
{
    PenPlatform &platform = *penPlatform();
    // This early return skips closeUsbDevices; every later exit of the loop passes through it.
    if (!platform.openUsbDevices())
        return false;
    bool found = false;
    // The index grows until the platform reports anything but Found, so both the end of the list
    // and a lookup error stop the walk.
    for (unsigned index = 0;; ++index) {
        std::wstring hardwareId;
        if (platform.usbDeviceHardwareId(index, hardwareId) != UsbDeviceLookup::Found)
            break;
        if (hardwareId.find(kPenHardwareId) == std::wstring::npos)
            continue;
        // The pen shows several USB functions; only its mass-storage child leads to a drive.
        std::wstring childId;
        if (!platform.usbDeviceChildId(index, childId) || childId.find(kMassStorageId) == std::wstring::npos)
            continue;
        std::wstring volumeName;
        // A failed volume lookup ends the whole search, while a non-matching device only moves on
        // to the next index.
        if (!platform.diskVolumeName(childId, volumeName))
            break;
        const wchar_t letter = driveLetterOfVolume(platform, volumeName);
        // A mass-storage child without a lettered removable drive: the next USB device is tried.
        if (!letter)
            continue;
        pen.driveLetter.assign(1, letter);
        const PenHandle handle = platform.openDrive(std::wstring(L"\\\\.\\") + letter + L':');
        // A handle kept from an earlier search is closed only after the new open, and is replaced
        // even when that open returned null.
        if (pen.handle)
            platform.closeDrive(pen.handle);
        pen.handle = handle;
        found = handle != nullptr;
        break;
    }
    platform.closeUsbDevices();
    return found;
}

PenDevice *findPen()
{
    // Looked for afresh every time: the pen may have come back under another letter.
    if (!currentPen) {
        // nothrow: a failed allocation returns null instead of throwing.
        currentPen = new (std::nothrow) PenDevice;
        if (!currentPen)
            return nullptr;
    }
    if (locatePen(*currentPen) && currentPen->handle && !currentPen->driveLetter.empty())
        return currentPen;
    // Any failure deletes currentPen, so the next call starts from a fresh PenDevice.
    releasePen();
    return nullptr;
}

PenDevice *findPenWithRetries()
{
    for (unsigned attempt = 0; attempt < kRetryAttempts; ++attempt) {
        // No wait before the first attempt: 200 attempts make 199 pauses of 10 ms.
        if (attempt)
            penPlatform()->sleepMs(kRetryIntervalMs);
        if (PenDevice *pen = findPen())
            return pen;
    }
    return nullptr;
}

void releasePen()
{
    if (!currentPen)
        return;
    if (currentPen->handle)
        penPlatform()->closeDrive(currentPen->handle);
    delete currentPen;
    // Reset so findPen allocates anew rather than reusing freed memory.
    currentPen = nullptr;
}

bool sendPenCommand(PenDevice &pen, PenCommand command, void *data, unsigned *length)
{
    const unsigned requested = length ? *length : 0;
    if (requested > kMaxDataLength)
        return false;

    // Zero-filled, so unset fields, command bytes 4 to 13 and the data area all start at 0.
    unsigned char request[kPenRequestSize] = {};
    putLe16(request, kPassThroughSize);
    request[4] = kTargetId;
    request[6] = kCdbLength;
    request[7] = kSenseLength;
    request[8] = kDataIn;
    putLe32(request + kTransferLengthOffset, requested);
    putLe32(request + 16, kTimeoutSeconds);
    putLe32(request + 20, kDataOffset);
    putLe32(request + 24, kSenseOffset);
    std::memcpy(request + kCdbOffset, command.bytes, sizeof command.bytes);
    request[kCdbOffset + 14] = 'G';
    request[kCdbOffset + 15] = 'P';

    // The size passed covers the header area plus only the data asked for: a 4-byte answer gives
    // 112 + 4 = 116 bytes.
    if (!penPlatform()->scsiPassThrough(pen.handle, request, kPassThroughSize, kDataOffset + requested))
        return false;
    // A nonzero status byte fails the command even though the pass-through call itself succeeded;
    // *length is then left untouched.
    if (request[kStatusOffset] != 0)
        return false;
    if (data && length) {
        // A driver never reports more than was asked for; should one do so, the caller's
        // buffer still holds only what it offered.
        unsigned transferred = getLe32(request + kTransferLengthOffset);
        if (transferred > requested)
            transferred = requested;
        *length = transferred;
        std::memcpy(data, request + kDataOffset, transferred);
    }
    return true;
}

bool sendPenCommandWithRetries(PenDevice &pen, PenCommand command, void *data, unsigned *length)
{
    // A failed attempt leaves *length unchanged, so every retry asks for the same count.
    for (unsigned attempt = 0; attempt < kRetryAttempts; ++attempt) {
        if (attempt)
            penPlatform()->sleepMs(kRetryIntervalMs);
        if (sendPenCommand(pen, command, data, length))
            return true;
    }
    return false;
}

bool waitPenReady(PenDevice &pen)
{
    const unsigned long long start = penPlatform()->monotonicMs();
    for (unsigned poll = 0; poll < kReadyPolls; ++poll) {
        if (poll) {
            // The clock is checked only before a repeat, so the first poll goes out without a
            // check.
            if (penPlatform()->monotonicMs() - start >= kReadyTimeoutMs)
                break;
            penPlatform()->sleepMs(kRetryIntervalMs);
        }
        unsigned char answer[4] = {};
        unsigned length = sizeof answer;
        // A failed poll counts as not ready yet, not as an error.
        if (!sendPenCommand(pen, kReadyPoll, answer, &length))
            continue;
        // The pen swapped what its drive shows; make Windows drop its cached view of it.
        if (answer[0] == kVolumeChanged)
            return penPlatform()->dismountVolume(pen.handle);
        return true;
    }
    return false;
}

bool transferFile(PenDevice &pen, unsigned n, const std::wstring &source)
{
    unsigned char answer[4] = {};
    unsigned length = sizeof answer;
    // Only the announce is retried; the confirm below is sent once.
    if (!sendPenCommandWithRetries(pen, kAnnounceTransfer, answer, &length))
        return false;
    // An empty source skips the copy, but the handshake still runs and reports the failure to the
    // pen.
    const bool copied =
        !source.empty() && penPlatform()->copyFile(source, penFilePath(pen, transferFileName(n)));
    // Restored because the announce may have shrunk length to the count it actually transferred.
    length = sizeof answer;
    const PenCommand confirm =
        penCommand(kTransferOpcode, static_cast<unsigned char>(copied ? n : n + kTransferFailed));
    if (!sendPenCommand(pen, confirm, answer, &length))
        return false;
    // A pen that never gets ready, or whose changed volume cannot be dismounted, has not
    // taken the file as far as its caller is concerned.
    const bool ready = waitPenReady(pen);
    return copied && ready;
}

std::wstring penFilePath(const PenDevice &pen, const std::wstring &fileName)
{
    // For letter E and name 3.DAT this gives \\?\E:\3.DAT, the form LinuxPenPlatform::targetOf
    // accepts.
    return L"\\\\?\\" + pen.driveLetter + L":\\" + fileName;
}

bool penPathFromNarrow(const char *path, std::wstring &wide)
{
    wide.clear();
    constexpr std::size_t kMaxPathCharacters = 259;
    if (!path || !penPlatform()->narrowToWide(path, wide) || wide.size() > kMaxPathCharacters) {
        // Cleared again because a failed or too long conversion may already have filled wide.
        wide.clear();
        return false;
    }
    return true;
}
