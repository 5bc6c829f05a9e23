#pragma once

#include <QString>

// Shows a file in the desktop's file browser, selected where the browser can do that: Explorer
// on Windows; on Linux the freedesktop file manager over D-Bus, else the file's folder.
void showInFileBrowser(const QString &filePath);
