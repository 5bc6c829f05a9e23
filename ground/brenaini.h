#pragma once

#include <QSettings>

// The "brena_ini" settings format: UTF-16 big-endian INI text with CR LF line ends.
namespace BrenaIni
{
bool read(QIODevice &device, QSettings::SettingsMap &map);
bool write(QIODevice &device, const QSettings::SettingsMap &map);
// Registers the format with QSettings once per process and returns it.
QSettings::Format format();
} // namespace BrenaIni
