#include "ui/elidetotwolines.h"

#include <QLabel>
#include <QTextLayout>

namespace
{

// End (in characters) of the second line when text is laid out in lines of the given width.
int twoLineLength(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int length = 0;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        length = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return length;
}

QString cutAtLastWord(QString text)
{
    text = text.trimmed();
    const int space = text.lastIndexOf(QLatin1Char(' '));
    if (space > 0)
        text = text.left(space).trimmed();
    return text;
}

} // namespace

QString elideToTwoLines(const QString &text, const QLabel *label)
{
    const QFont font = label->font();
    const qreal width = label->contentsRect().width();
    int length = twoLineLength(text, font, width);
    if (length >= text.size())
        return text;

    static const QString ellipsis = QStringLiteral(" \u2026");
    QString shortened = cutAtLastWord(text.left(length));
    // The ellipsis itself may push the last word onto a third line; drop words until the
    // result fits, so the label never shows a cut-off third line.
    while (true) {
        const QString candidate = shortened + ellipsis;
        if (twoLineLength(candidate, font, width) >= candidate.size())
            return candidate;
        const QString shorter = cutAtLastWord(shortened);
        if (shorter == shortened || shorter.isEmpty())
            return candidate;
        shortened = shorter;
    }
}
