#include "penstorage.h"

#include "pendevice.h"

static_assert(sizeof(bool) == 1, "the exports answer one-byte booleans");

namespace
{

constexpr unsigned char kActivateImage = 0xD2;
constexpr PenCommand kReadActiveImage = penCommand(0xD1, 0x01);
constexpr PenCommand kReadSerialNumber = penCommand(0xC1, 0x01);
constexpr PenCommand kAnnounceTransfer = penCommand(0xC2, 0x00);
constexpr unsigned char kTransferOpcode = 0xC2;
constexpr unsigned char kTransferFailed = 0x10;
constexpr unsigned kFirstImageFile = 3;
constexpr unsigned kSerialNumberFile = 5;

static_assert(FS_SERIAL_READ_MAX == kMaxDataLength, "the serial number comes in one data area");

// A sub-code above 255 carries into the opcode, as the pen's tools have always sent it.
PenCommand commandWithValue(unsigned char opcode, int value)
{
    const unsigned bits = static_cast<unsigned>(value);
    return penCommand(static_cast<unsigned char>(opcode + ((bits >> 8) & 0xFF)), bits & 0xFF);
}

// Two lower-case digits per byte, high digit first, nothing else.
std::string hexText(const unsigned char *data, unsigned length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0x0F]);
    }
    return text;
}

} // namespace

extern "C" {

#ifndef _WIN32
// Lets the tests put a simulated pen behind this library; null restores the default.
PEN_API void penStorageSetPlatform(PenPlatform *platform)
{
    setPenPlatform(platform);
}
#endif

PEN_API int PEN_CALL FS_IsReady(void)
{
    return findPen() ? 1 : 0;
}

PEN_API bool PEN_CALL FS_WriteCDFSImage(const char *path, int index)
{
    // The index names the file on the pen (3.DAT or 4.DAT); no other name is ever written.
    if (index != 0 && index != 1)
        return false;
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    std::wstring source;
    penPathFromNarrow(path, source); // an unusable path leaves source empty: the copy fails
    return transferFile(*pen, kFirstImageFile + index, source);
}

PEN_API bool PEN_CALL FS_ActiveCDFSImage(int index)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    unsigned char answer[4] = {};
    unsigned length = sizeof answer;
    return sendPenCommand(*pen, commandWithValue(kActivateImage, index), answer, &length);
}

PEN_API bool PEN_CALL FS_GetActiveCDFS(int *active)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    if (active)
        *active = 0;
    unsigned char answer[4] = {};
    unsigned length = sizeof answer;
    if (!sendPenCommandWithRetries(*pen, kReadActiveImage, answer, &length))
        return false;
    if (active)
        *active = static_cast<int>(unsigned(answer[0]) | unsigned(answer[1]) << 8 |
                                   unsigned(answer[2]) << 16 | unsigned(answer[3]) << 24);
    return true;
}

PEN_API bool PEN_CALL FS_ReadSerialNumber(void *buffer, unsigned length)
{
    if (length > FS_SERIAL_READ_MAX || (length > 0 && !buffer))
        return false;
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    return sendPenCommandWithRetries(*pen, kReadSerialNumber, buffer, &length);
}

PEN_API bool PEN_CALL FS_WriteSerialNumber(const unsigned char *data, unsigned length)
{
    if (length > FS_SERIAL_WRITE_MAX || (length > 0 && !data))
        return false;
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    unsigned char answer[4] = {};
    unsigned answerLength = sizeof answer;
    if (!sendPenCommandWithRetries(*pen, kAnnounceTransfer, answer, &answerLength))
        return false;
    const bool written = penPlatform()->writeFile(penFilePath(*pen, transferFileName(kSerialNumberFile)),
                                                  hexText(data, length));
    answerLength = sizeof answer;
    const unsigned char subCode = written ? kSerialNumberFile : kSerialNumberFile + kTransferFailed;
    // The serial number has no ready wait.
    return sendPenCommand(*pen, penCommand(kTransferOpcode, subCode), answer, &answerLength) && written;
}

} // extern "C"
