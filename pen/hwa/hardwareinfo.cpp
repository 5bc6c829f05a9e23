/*
 * Reads the pen's firmware version and serial number through the firmware and storage libraries,
 * turns them into report lines, and bounds the whole read by a deadline. runHardwareInfo starts a
 * worker thread that calls readPenHardwareInfo, waits on a condition variable until the worker
 * marks itself finished, then formats the result with hardwareInfoReport (built from
 * firmwareVersionText and serialNumberText) and maps what was read to an exit code. The worker and
 * the waiting thread share only a heap block held through shared_ptr, guarded by its mutex.
 */
#include "hardwareinfo.h"

#include "penfirmware.h"
#include "penstorage.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

PenHardwareInfo readPenHardwareInfo()
{
    PenHardwareInfo info;
    // One look without retries first: without a pen the helper must end at once, not after
    // the libraries' two seconds of retries for each question.
    if (FW_Initialize() == 0)
        return info;
    info.present = true;
    int version = 0;
    // FW_GetFWVersion answers true even when the pen stays silent, so only a positive version
    // counts as read.
    if (FW_GetFWVersion(nullptr, &version) && version > 0)
        info.version = version;
    info.hasSerial = FS_ReadSerialNumber(info.serial, kSerialNumberLength);
    FW_Release();
    return info;
}

std::string firmwareVersionText(int version)
{
    if (version <= 0)
        return std::string();
    std::string text;
    // One dot between digits: 215 gives "2", ".1", ".5", i.e. "2.1.5".
    for (const char digit : std::to_string(version)) {
        if (!text.empty())
            text.push_back('.');
        text.push_back(digit);
    }
    return text;
}

std::string serialNumberText(const unsigned char *bytes, unsigned length)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        if (i)
            text.push_back(':');
        // High nibble first, then low: 0x0A becomes "0A".
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string hardwareInfoReport(const PenHardwareInfo &info)
{
    std::string report;
    if (info.present && info.version > 0)
        report += "FWVersion: " + firmwareVersionText(info.version) + "\n";
    if (info.present && info.hasSerial)
        report += "SN: " + serialNumberText(info.serial, kSerialNumberLength) + "\n";
    return report;
}

int runHardwareInfo(std::FILE *out, unsigned deadlineMs)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        PenHardwareInfo info;
    };
    // Shared with the worker, which may outlive this function when the deadline passes.
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared] {
        const PenHardwareInfo info = readPenHardwareInfo();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->info = info;
        shared->finished = true;
        shared->done.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        // The predicate covers a worker that finished before the wait began and spurious wake-ups;
        // wait_for answers false only when finished is still unset at the deadline.
        if (!shared->done.wait_for(lock, std::chrono::milliseconds(deadlineMs),
                                   [&] { return shared->finished; }))
            std::_Exit(HardwareInfoTimedOut);
    }
    // The worker has set finished but may still be returning, so it is joined before its thread
    // object is destroyed.
    worker.join();
    const PenHardwareInfo &info = shared->info;
    const std::string report = hardwareInfoReport(info);
    std::fputs(report.c_str(), out);
    std::fflush(out);
    if (!info.present)
        return HardwareInfoNoPen;
    // Present with version 106 and a serial gives Complete; present with a serial and version 0
    // gives Partial.
    return info.version > 0 && info.hasSerial ? HardwareInfoComplete : HardwareInfoPartial;
}
