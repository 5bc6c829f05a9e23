// Device access layer shared by pen_firmware and pen_storage: finds the pen among the USB
// devices, maps it to its drive letter, opens the drive, sends the pen's vendor commands as
// SCSI pass-through requests, hands files to the pen and waits for it to become ready.
// Everything runs on the caller's thread and blocks it; the libraries are meant for one
// caller thread, so nothing here is locked. Each library links its own copy and therefore
// owns its own currentPen.
#pragma once

#include "penplatform.h"

#include <string>

// The one pen a library works with.
struct PenDevice {
    PenHandle handle = nullptr; // the opened drive; null when not open
    std::wstring driveLetter;   // one character such as E; empty when not found
};

// Command block bytes 0 to 3: opcode, sub-code, and two bytes that are zero in every
// command the pen knows.
struct PenCommand {
    unsigned char bytes[4];
};

constexpr PenCommand penCommand(unsigned char opcode, unsigned char subCode)
{
    return PenCommand{{opcode, subCode, 0, 0}};
}

// Layout of the SCSI_PASS_THROUGH request (32-bit) with its sense and data areas.
constexpr unsigned kPenRequestSize = 176;
constexpr unsigned kPassThroughSize = 44;
constexpr unsigned kSenseOffset = 48;
constexpr unsigned kSenseLength = 18;
constexpr unsigned kDataOffset = 112;
constexpr unsigned kMaxDataLength = kPenRequestSize - kDataOffset; // 64
constexpr unsigned kCdbOffset = 28;
constexpr unsigned kCdbLength = 16;

// Retry convention of the exports: 200 attempts 10 ms apart, about 2 seconds.
constexpr unsigned kRetryAttempts = 200;
constexpr unsigned kRetryIntervalMs = 10;
// The ready poll gives up after 30 seconds rather than hang its caller for ever: after
// kReadyPolls quick refusals, or sooner when each poll itself takes time (a pen that does
// not answer costs the 2-second SCSI time-out per poll).
constexpr unsigned kReadyPolls = 3000;
constexpr unsigned long long kReadyTimeoutMs = 30000;

// The pen this library found last; null when there is none.
extern PenDevice *currentPen;

// Puts a platform behind the layer; null restores defaultPenPlatform(). The current pen
// is released through the platform that opened it first.
void setPenPlatform(PenPlatform *platform);
PenPlatform *penPlatform();

bool locatePen(PenDevice &pen);
PenDevice *findPen();
// findPen() up to kRetryAttempts times, kRetryIntervalMs apart.
PenDevice *findPenWithRetries();
void releasePen();

// Sends one vendor command; *length (0 when length is null) bytes come back into data.
// On success *length becomes the count transferred and that many bytes are copied to data
// (when both are given). A length above kMaxDataLength is refused without sending.
bool sendPenCommand(PenDevice &pen, PenCommand command, void *data, unsigned *length);
bool sendPenCommandWithRetries(PenDevice &pen, PenCommand command, void *data, unsigned *length);

bool waitPenReady(PenDevice &pen);
// The announce / copy / confirm / ready handshake that hands source to the pen as n.DAT.
bool transferFile(PenDevice &pen, unsigned n, const std::wstring &source);

// "n.DAT", the name under which the pen takes file n (1 to 5).
std::wstring transferFileName(unsigned n);
// \\?\E:\<fileName> for the current drive letter.
std::wstring penFilePath(const PenDevice &pen, const std::wstring &fileName);
// A caller's narrow path as UTF-16; fails beyond 259 characters, the room of a Windows path.
bool penPathFromNarrow(const char *path, std::wstring &wide);
