// The backend of systems other than Windows and Linux: the pen's vendor commands cannot be
// reached there, so it sees no USB devices and never finds a pen; every call that needs an
// opened pen fails.
#include "penplatform.h"

#include <chrono>
#include <cwchar>
#include <thread>

namespace
{

class NativePenPlatform final : public PenPlatform
{
public:
    bool openUsbDevices() override { return true; }
    void closeUsbDevices() override {}
    UsbDeviceLookup usbDeviceHardwareId(unsigned, std::wstring &) override { return UsbDeviceLookup::End; }
    bool usbDeviceChildId(unsigned, std::wstring &) override { return false; }
    bool diskVolumeName(const std::wstring &, std::wstring &) override { return false; }
    bool isRemovableDrive(wchar_t) override { return false; }
    bool driveVolumeName(const std::wstring &, std::wstring &) override { return false; }
    PenHandle openDrive(const std::wstring &) override { return nullptr; }
    void closeDrive(PenHandle) override {}
    bool scsiPassThrough(PenHandle, unsigned char *, unsigned, unsigned) override { return false; }
    bool dismountVolume(PenHandle) override { return false; }
    bool copyFile(const std::wstring &, const std::wstring &) override { return false; }
    bool writeFile(const std::wstring &, const std::string &) override { return false; }

    // The locale's multibyte encoding plays the part of the ANSI code page.
    bool narrowToWide(const char *text, std::wstring &wide) override
    {
        wide.clear();
        std::mbstate_t state{};
        const char *end = text + std::char_traits<char>::length(text);
        while (text < end) {
            wchar_t c;
            const std::size_t size = std::mbrtowc(&c, text, end - text, &state);
            if (size == static_cast<std::size_t>(-1) || size == static_cast<std::size_t>(-2))
                return false;
            wide.push_back(c);
            text += size ? size : 1;
        }
        return true;
    }

    unsigned long long monotonicMs() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void sleepMs(unsigned milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

} // namespace

PenPlatform *defaultPenPlatform()
{
    static NativePenPlatform platform;
    return &platform;
}
