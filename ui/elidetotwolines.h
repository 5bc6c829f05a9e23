#pragma once

#include <QString>

class QLabel;

// Shortens text to what two lines of the label show (the label's font, lines as wide as its
// contents): a text that fits is returned unchanged, a longer one is cut after the last whole
// word that still fits and ends in " …".
QString elideToTwoLines(const QString &text, const QLabel *label);
