#pragma once
// Names and helpers shared by the ground's pen, settings, hardware and language sources.

#include <QString>

namespace TGroundPrivate
{

inline const QString PenLabel = QStringLiteral("MIVO");
inline const QString CdfsLabel = QStringLiteral("CDFS");
inline const QString BookFolderName = QStringLiteral("$mivo");
inline const QString SettingsFileName = QStringLiteral("settings.ini");
#ifdef Q_OS_WIN
inline const QString HardwareInfoProgram = QStringLiteral("MivoHWA.exe");
#else
inline const QString HardwareInfoProgram = QStringLiteral("MivoHWA");
#endif

// The device a path lies on (the nearest existing entry's); 0 when unknown.
quint64 deviceId(const QString &path);

} // namespace TGroundPrivate
