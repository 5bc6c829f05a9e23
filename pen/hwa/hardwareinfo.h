// MivoHWA's work: read the pen's firmware version and serial number through the two pen
// libraries and report them as "FWVersion: <version>" and "SN: <serial>" lines, within a
// deadline, for the desktop program that starts it and reads its standard output.
// Plain C++ without Qt, so that the helper builds wherever the pen libraries do.
#pragma once

#include <cstdio>
#include <string>

// The serial number's length: six bytes, shown as six hexadecimal pairs.
constexpr unsigned kSerialNumberLength = 6;
// The desktop program stops waiting after 3 seconds; the helper gives up before that.
constexpr unsigned kHardwareInfoDeadlineMs = 2500;

struct PenHardwareInfo {
    bool present = false; // a pen was found at all
    int version = 0;      // as FW_GetFWVersion answers it; 0 when it could not be read
    bool hasSerial = false;
    unsigned char serial[kSerialNumberLength] = {};
};

// Asks the pen libraries; blocks for as long as they do.
PenHardwareInfo readPenHardwareInfo();
// The library's number back as version text, one digit per component: 106 -> "1.0.6".
std::string firmwareVersionText(int version);
// "0A:1B:2C:3D:4E:5F".
std::string serialNumberText(const unsigned char *bytes, unsigned length);
// The report lines for what was read; empty when nothing was.
std::string hardwareInfoReport(const PenHardwareInfo &info);

// Exit codes of the helper.
enum HardwareInfoExit {
    HardwareInfoComplete = 0,
    HardwareInfoNoPen = 1,
    HardwareInfoPartial = 2,  // the pen answered only one of the two questions
    HardwareInfoTimedOut = 3, // the deadline passed: nothing is printed
};

// The whole helper: reads on a worker thread, prints the report to out when it is done in
// time, and answers the exit code. When the deadline passes the process ends at once
// (std::_Exit), since the worker may be stuck in a system call.
int runHardwareInfo(std::FILE *out, unsigned deadlineMs = kHardwareInfoDeadlineMs);
