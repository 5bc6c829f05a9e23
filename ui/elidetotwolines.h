#pragma once

#include <QString>

class QLabel;

// Shortens text to what two lines of the label show (the label's font, lines as wide as its
// contents): a text that fits is returned unchanged; a longer one is cut after the last whole
// word that still fits and ends in " …". Where that leaves nothing sensible (a word alone wider
// than a line, such as a German compound, or a title in a script written without spaces) the
// lines break between letters and the second ends in "…"; the lines are then separated by a
// line break, so that the label breaks them just there.
QString elideToTwoLines(const QString &text, const QLabel *label);

// The same for a one-line label: the text unchanged when it fits, else cut after the last
// whole word (" …"), or between letters ("…") when not even one word fits.
QString elideToOneLine(const QString &text, const QLabel *label);
