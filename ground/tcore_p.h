#pragma once
// Helpers shared by the TCore source files (settings, pen, hardware facts, languages).

#include "ground/tcore.h"

#include <QString>

namespace TCorePrivate
{

inline const QString PenLabel = QStringLiteral("MIVO");
inline const QString CdfsLabel = QStringLiteral("CDFS");
inline const QString BookFolderName = QStringLiteral("$mivo");
#ifdef Q_OS_WIN
inline const QString HardwareInfoProgram = QStringLiteral("MivoHWA.exe");
#else
inline const QString HardwareInfoProgram = QStringLiteral("MivoHWA");
#endif

// The device a path lies on (the nearest existing entry's); 0 when unknown.
quint64 deviceId(const QString &path);

} // namespace TCorePrivate
