#pragma once

#include <QByteArray>
#include <QString>

namespace TestSupport
{

// What MivoHWA prints about the pen: "FWVersion: <version>" and "SN: <serial>" lines, each
// left out when its value is empty.
QByteArray hardwareReport(const QString &version, const QString &serial);
// The body of a stand-in MivoHWA (for writeScript) that prints that report, after waiting
// delaySeconds when that is not 0.
QString hardwareHelperScript(const QString &version, const QString &serial, int delaySeconds = 0);

} // namespace TestSupport
