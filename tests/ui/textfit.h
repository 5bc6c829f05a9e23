#pragma once
// Finds texts that do not fit the room their widgets give them, in the font and language in
// effect: a label too small for its text (a word-wrapped one too narrow for a word or too low
// for its lines), a button narrower than its caption, or a text cut off by a widget around it.

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace TextFit
{

// Every visible text under root that does not fit the room its widget gives it, or that a
// widget between it and root (or its window) cuts off. Each text looked at goes into seen.
inline void findClippedTexts(QWidget *root, QStringList *problems, QStringList *seen)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible())
            continue;
        QString text;
        QRect textRect;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            if (text.isEmpty())
                continue;
            const int m = label->margin();
            const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height())
                    problems->append(QStringLiteral("%1 \"%2\": %3 of %4 px high")
                                         .arg(w->objectName(), text)
                                         .arg(needed)
                                         .arg(label->height()));
                // A word the label cannot break runs past its side.
                const QRect lines = label->fontMetrics().boundingRect(
                    QRect(0, 0, room.width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, text);
                if (lines.width() > room.width())
                    problems->append(QStringLiteral("%1 \"%2\": %3 of %4 px wide")
                                         .arg(w->objectName(), text)
                                         .arg(lines.width())
                                         .arg(room.width()));
                textRect = room;
            } else {
                const QSize needed = label->fontMetrics().size(0, text);
                if (needed.width() > room.width() || needed.height() > room.height())
                    problems->append(QStringLiteral("%1 \"%2\": %3×%4 in %5×%6")
                                         .arg(w->objectName(), text)
                                         .arg(needed.width())
                                         .arg(needed.height())
                                         .arg(room.width())
                                         .arg(room.height()));
                const Qt::Alignment align =
                    QStyle::visualAlignment(label->layoutDirection(), label->alignment());
                textRect = QStyle::alignedRect(Qt::LeftToRight, align, needed.boundedTo(room.size()), room);
            }
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            if (button->sizeHint().width() > button->width())
                problems->append(QStringLiteral("%1 \"%2\": %3 of %4 px wide")
                                     .arg(w->objectName(), text)
                                     .arg(button->sizeHint().width())
                                     .arg(button->width()));
            textRect = button->rect();
        } else {
            continue;
        }
        seen->append(text);
        for (QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
            const QRect inA(w->mapTo(a, textRect.topLeft()), textRect.size());
            if (!a->rect().contains(inA))
                problems->append(
                    QStringLiteral("%1 \"%2\" cut off by %3").arg(w->objectName(), text, a->objectName()));
            if (a->isWindow() || a == root)
                break;
        }
    }
}

} // namespace TextFit
