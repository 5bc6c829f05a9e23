#include "penfirmware.h"

#include "pendevice.h"

static_assert(sizeof(bool) == 1, "the exports answer one-byte booleans");

namespace
{

constexpr unsigned char kActivateSecondFirmware = 0xD4;
constexpr PenCommand kIsSecondFirmwareActive = penCommand(0xD3, 0x00);
constexpr PenCommand kEnterIsp = penCommand(0xD0, 0x00);
constexpr PenCommand kRestart = penCommand(0xE0, 0x00);
constexpr PenCommand kReadOidCode = penCommand(0xD5, 0x00);
constexpr PenCommand kReadVersion = penCommand(0xC1, 0x03);
constexpr unsigned kFirstFirmwareFile = 2;
constexpr unsigned kSecondFirmwareFile = 1;
constexpr unsigned kVersionLength = 16;

// A sub-code above 255 carries into the opcode, as the pen's tools have always sent it.
PenCommand commandWithValue(unsigned char opcode, int value)
{
    const unsigned bits = static_cast<unsigned>(value);
    return penCommand(static_cast<unsigned char>(opcode + ((bits >> 8) & 0xFF)), bits & 0xFF);
}

// "1.0.6" -> 106, "2.10.3" -> 2103: every character but the dots is a decimal digit.
int versionNumber(const unsigned char *text, unsigned size)
{
    unsigned number = 0; // unsigned, so that sixteen digits wrap instead of overflowing
    for (unsigned i = 0; i < size && text[i] != 0; ++i) {
        if (text[i] != '.')
            number = number * 10 + (text[i] & 0x0F);
    }
    return static_cast<int>(number);
}

bool sendWithRetries(PenCommand command)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    unsigned char answer[4] = {};
    unsigned length = sizeof answer;
    return sendPenCommandWithRetries(*pen, command, answer, &length);
}

bool writeFirmware(unsigned n, const char *path)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    std::wstring source;
    penPathFromNarrow(path, source); // an unusable path leaves source empty: the copy fails
    return transferFile(*pen, n, source);
}

// Looks for the pen as findPen() does, up to the retry limit.
bool findWithRetries(void **device)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    if (device)
        *device = pen->handle;
    return pen->handle != nullptr;
}

} // namespace

extern "C" {

PEN_API int PEN_CALL FW_Initialize(void)
{
    return findPen() ? 1 : 0;
}

#ifndef _WIN32
// One entry point under both names; the module-definition file does the same on Windows.
PEN_API int PEN_CALL FW_IsReady(void) __attribute__((alias("FW_Initialize")));

// Lets the tests put a simulated pen behind this library; null restores the default.
PEN_API void penFirmwareSetPlatform(PenPlatform *platform)
{
    setPenPlatform(platform);
}
#endif

PEN_API bool PEN_CALL FW_Release(void)
{
    releasePen();
    return true;
}

PEN_API bool PEN_CALL FW_FindDevice(void **device)
{
    PenDevice *pen = findPen();
    if (!pen)
        return false;
    if (device)
        *device = pen->handle;
    return pen->handle != nullptr;
}

PEN_API bool PEN_CALL FW_CloseDevice(void **device)
{
    releasePen();
    if (device)
        *device = nullptr;
    return true;
}

PEN_API bool PEN_CALL FW_ActiveSecondFW(void *, int value)
{
    return sendWithRetries(commandWithValue(kActivateSecondFirmware, value));
}

PEN_API bool PEN_CALL FW_IsSecondFWActived(void *, int *state)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    unsigned char answer[4] = {};
    unsigned length = sizeof answer;
    if (!sendPenCommandWithRetries(*pen, kIsSecondFirmwareActive, answer, &length))
        return false;
    if (state)
        *state = answer[0];
    return true;
}

PEN_API bool PEN_CALL FW_WriteFirstFW(void *, const char *path)
{
    return writeFirmware(kFirstFirmwareFile, path);
}

PEN_API bool PEN_CALL FW_WriteSecondFW(void *, const char *path)
{
    return writeFirmware(kSecondFirmwareFile, path);
}

PEN_API bool PEN_CALL FW_GoIntoISP(void)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    unsigned char answer[4] = {};
    unsigned length = sizeof answer;
    return sendPenCommand(*pen, kEnterIsp, answer, &length);
}

PEN_API bool PEN_CALL FW_FindISPDevice(void **device)
{
    return findWithRetries(device);
}

PEN_API bool PEN_CALL FW_Restart(void)
{
    return sendWithRetries(kRestart);
}

PEN_API bool PEN_CALL FW_GetOIDCode(void *, void *code)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    unsigned length = 4;
    sendPenCommand(*pen, kReadOidCode, code, &length);
    return true;
}

PEN_API bool PEN_CALL FW_GetFWVersion(void *, int *version)
{
    PenDevice *pen = findPenWithRetries();
    if (!pen)
        return false;
    unsigned char text[kVersionLength] = {};
    unsigned length = sizeof text;
    // A failed read leaves the text empty, which reads as version 0.
    sendPenCommand(*pen, kReadVersion, text, &length);
    if (version)
        *version = versionNumber(text, length);
    return true;
}

PEN_API bool PEN_CALL FW_IsOID4Exist(void)
{
    return findPenWithRetries() != nullptr;
}

} // extern "C"
