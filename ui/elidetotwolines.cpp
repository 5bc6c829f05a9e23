#include "ui/elidetotwolines.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace
{

const QString WordEllipsis = QStringLiteral(" \u2026");
const QChar Ellipsis(0x2026);

struct Lines {
    int count = 0;
    int secondEnd = 0;  // end (in characters) of the second line
    bool tooWide = false; // a line wider than the label: a word the label cannot break
};

// text laid out as a word-wrapping label draws it (breaks at word boundaries only, explicit
// line breaks kept), counted up to three lines.
Lines layOut(const QString &text, const QFont &font, qreal width,
             QTextOption::WrapMode mode = QTextOption::WordWrap)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.beginLayout();
    Lines lines;
    while (lines.count < 3) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        ++lines.count;
        if (lines.count <= 2) {
            lines.secondEnd = line.textStart() + line.textLength();
            lines.tooWide |= line.naturalTextWidth() > width + 0.5;
        }
    }
    layout.endLayout();
    return lines;
}

bool fits(const QString &text, const QFont &font, qreal width)
{
    const Lines lines = layOut(text, font, width);
    return lines.count <= 2 && !lines.tooWide;
}

// The longest start of text, with an ellipsis, that fits one line: cut where a line may break
// (after a whole word, " …"; between the letters of a script written without spaces, "…"), or
// between any two letters where not even the first word fits ("…").
QString elideLine(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    QString best;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype pos = breaks.toNextBoundary(); pos > 0; pos = breaks.toNextBoundary()) {
        const QString head = text.left(pos);
        const QString kept = head.trimmed();
        if (kept.isEmpty())
            continue;
        const QString candidate = kept + (head.back().isSpace() ? WordEllipsis : QString(Ellipsis));
        if (metrics.horizontalAdvance(candidate) > width)
            break;
        best = candidate;
    }
    if (!best.isEmpty())
        return best;
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype pos = letters.toNextBoundary(); pos > 0; pos = letters.toNextBoundary()) {
        const QString candidate = text.left(pos).trimmed() + Ellipsis;
        if (metrics.horizontalAdvance(candidate) > width)
            break;
        best = candidate;
    }
    return best.isEmpty() ? QString(Ellipsis) : best;
}

// text on two lines: a text that fits as it is comes back unchanged; one too long ends in an
// ellipsis on the second line; words too wide for a line are broken between letters.
QString twoLines(const QString &text, const QFont &font, qreal width)
{
    if (fits(text, font, width))
        return text;
    const QFontMetricsF metrics(font);

    // Most titles: cut after the whole words of the two lines, dropping the last ones until
    // the ellipsis fits behind those kept.
    const Lines natural = layOut(text, font, width);
    if (!natural.tooWide) {
        QString kept = text.left(natural.secondEnd).trimmed();
        // After a hyphen the ellipsis follows at once.
        const QString whole =
            kept + (text.at(natural.secondEnd - 1).isSpace() ? WordEllipsis : QString(Ellipsis));
        if (!kept.isEmpty() && fits(whole, font, width))
            return whole;
        while (true) {
            const qsizetype space = kept.lastIndexOf(QLatin1Char(' '));
            if (space <= 0)
                break;
            kept = kept.left(space).trimmed();
            if (fits(kept + WordEllipsis, font, width))
                return kept + WordEllipsis;
        }
    }

    // Otherwise line by line: the first line as the text breaks when words too wide for a
    // line may break anywhere, the second line the rest, elided when it does not fit.
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    const int firstEnd = line.textStart() + line.textLength();
    const QString first = text.left(firstEnd).trimmed();
    const QString rest = text.mid(firstEnd).simplified();
    const QString second = metrics.horizontalAdvance(rest) <= width ? rest : elideLine(rest, metrics, width);
    const QString joined = first + QLatin1Char('\n') + second;
    if (fits(joined, font, width))
        return joined;
    // Nothing better: one line.
    return metrics.elidedText(text.simplified(), Qt::ElideRight, width);
}

} // namespace

QString elideToTwoLines(const QString &text, const QLabel *label)
{
    return twoLines(text, label->font(), label->contentsRect().width());
}

QString elideToOneLine(const QString &text, const QLabel *label)
{
    const QFontMetricsF metrics(label->font());
    const qreal width = label->contentsRect().width();
    const QString simple = text.simplified();
    if (metrics.horizontalAdvance(simple) <= width)
        return text;
    return elideLine(simple, metrics, width);
}
