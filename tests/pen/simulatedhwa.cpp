// A MivoHWA for the tests only: the real helper's work (pen_hwa) on the real pen libraries,
// with the simulated pen behind them answering as the environment asks. It is built into the
// test folder and never installed; the shipped helper has no such way in.
//   MIVO_SIMULATED_PEN  "absent": no pen; "stalled": every command hangs for 10 seconds
//   MIVO_SIMULATED_FW   the version text the pen answers ("fail": the command fails)
//   MIVO_SIMULATED_SN   the serial number bytes in hex ("fail": the command fails)
#include "hardwareinfo.h"
#include "penfirmwareplatform.h"
#include "penstorageplatform.h"
#include "simulatedpen.h"

#include <chrono>
#include <thread>

namespace
{

class StalledPen final : public SimulatedPen
{
public:
    bool scsiPassThrough(PenHandle, unsigned char *, unsigned, unsigned) override
    {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        return false;
    }
};

SimulatedPen::Answer answer(const QByteArray &setting, const QByteArray &data)
{
    return setting == "fail" ? PenAnswer::status(2) : PenAnswer::data(data);
}

} // namespace

int main()
{
    const QByteArray mode = qgetenv("MIVO_SIMULATED_PEN");
    StalledPen stalled;
    SimulatedPen plain;
    SimulatedPen &pen = mode == "stalled" ? stalled : plain;
    if (mode != "absent")
        pen.plugIn(L'E');
    const QByteArray version = qgetenv("MIVO_SIMULATED_FW");
    const QByteArray serial = qgetenv("MIVO_SIMULATED_SN");
    pen.setStandingAnswer(0xC103, answer(version, version.leftJustified(16, '\0', true)));
    pen.setStandingAnswer(0xC101, answer(serial, QByteArray::fromHex(serial)));
    penFirmwareSetPlatform(&pen);
    penStorageSetPlatform(&pen);
    const int code = runHardwareInfo(stdout);
    penFirmwareSetPlatform(nullptr);
    penStorageSetPlatform(nullptr);
    return code;
}
