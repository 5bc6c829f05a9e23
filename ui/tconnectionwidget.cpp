/*
 * Draws the connection badge: a rounded box in the online or offline colour with a text label and
 * an icon label, found among its children by object name, showing one of four looks chosen from
 * the server status and the sync flag. Each setter, paint and language change runs applyState. It
 * translates and styles the labels, sizes and places them through placeLabels, and redraws the
 * icon only when its picture, size or pixel ratio differs. A label that is missing is skipped.
 */
#include "ui/tconnectionwidget.h"

#include "view/tstyleconstants.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QResizeEvent>

namespace
{

// One displayed state. The text is only marked for translation here and goes through tr when it is
// applied, so it follows the language in effect; online picks the fill colour.
struct BadgeLook {
    const char *text;
    const char *icon;
    const char *labelStyle;
    const char *iconStyle;
    bool online;
};

// Offline and Busy share the warning colours, while Sync and Online share the online colours and
// differ only in text and icon.
const BadgeLook OfflineLook{QT_TRANSLATE_NOOP("TConnectionWidget", "&Offline"),
                            ":/data/icons/status/offline.png", "#mConnectionLabel{color: #a74165;}",
                            "#mConnectionIcon{color: #C64141;}", false};
const BadgeLook SyncLook{QT_TRANSLATE_NOOP("TConnectionWidget", "&Synchronizing"),
                         ":/data/icons/status/sync.png", "#mConnectionLabel{color: #007a7c;}",
                         "#mConnectionIcon{color: #5eb675;}", true};
const BadgeLook OnlineLook{QT_TRANSLATE_NOOP("TConnectionWidget", "&Connected"),
                           ":/data/icons/status/online.png", "#mConnectionLabel{color: #007a7c;}",
                           "#mConnectionIcon{color: #5eb675;}", true};
const BadgeLook BusyLook{QT_TRANSLATE_NOOP("TConnectionWidget", "&Server busy"),
                         ":/data/icons/status/serverbusy.png", "#mConnectionLabel{color: #a74165;}",
                         "#mConnectionIcon{color: #C64141;}", false};

// An online server while a sync runs gets SyncLook. nullptr comes back only for a status outside
// the three cases, and callers then change nothing and paint no fill colour.
const BadgeLook *lookFor(TServerStatus status, bool synchronizing)
{
    switch (status) {
    case TServerStatus::Offline:
        return &OfflineLook;
    case TServerStatus::Online:
        return synchronizing ? &SyncLook : &OnlineLook;
    case TServerStatus::Busy:
        return &BusyLook;
    }
    return nullptr;
}

// Which icon file the icon label shows, kept on the label (tests read it too).
constexpr char IconPathProperty[] = "mivoIconPath";
// Built from the label's width, height and pixel ratio: a 16×16 label at ratio 2 gives "16x16@2".
constexpr char IconDrawnProperty[] = "mivoIconDrawn"; // the size and pixel ratio it was drawn for

// The badge's fixed places, from the edge where lines start.
constexpr int IconInset = 10;
constexpr int IconTop = 7;
constexpr int LabelInset = 30;
constexpr int LabelTop = 4;
constexpr int LabelHeight = 27;
constexpr int LabelLeast = 150;
// Room on either side of a text wider than the least: it must not run under the icon.
constexpr int LabelPadding = 10;
constexpr int EndInset = 10;

} // namespace

TConnectionWidget::TConnectionWidget(QWidget *parent) : QWidget(parent)
{
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(1, 3);
    shadow->setBlurRadius(6);
    shadow->setColor(TStyleConstants::instance().shadowColor);
    setGraphicsEffect(shadow);
}

// Both setters re-apply the labels at once and repaint, since the fill colour depends on status
// and sync flag together.
void TConnectionWidget::setStatus(TServerStatus status)
{
    mStatus = status;
    applyState();
    update();
}

void TConnectionWidget::setSynchronizing(bool synchronizing)
{
    mSynchronizing = synchronizing;
    applyState();
    update();
}

QColor TConnectionWidget::fillColor() const
{
    const BadgeLook *look = lookFor(mStatus, mSynchronizing);
    // An invalid colour leaves the painter's default pen and brush for the outline.
    if (!look)
        return QColor();
    const TStyleConstants &style = TStyleConstants::instance();
    return look->online ? style.onlineColor : style.offlineColor;
}

void TConnectionWidget::applyState()
{
    const BadgeLook *look = lookFor(mStatus, mSynchronizing);
    if (!look)
        return;
    // Only real changes touch the labels: a change repaints them, and with them this badge.
    if (auto *label = findChild<QLabel *>(QStringLiteral("mConnectionLabel"))) {
        // Translated in this class's context at each call, so the text follows the current
        // language.
        const QString text = tr(look->text);
        if (label->text() != text)
            label->setText(text);
        if (label->styleSheet() != QLatin1String(look->labelStyle))
            label->setStyleSheet(QString::fromLatin1(look->labelStyle));
    }
    // Placed after the new text is set, because the label's width comes from its size hint for
    // that text.
    placeLabels();
    if (auto *icon = findChild<QLabel *>(QStringLiteral("mConnectionIcon"))) {
        const QString path = QString::fromLatin1(look->icon);
        // Drawn again only for another picture, size or pixel ratio: decoding it is not cheap.
        const QString drawn = QStringLiteral("%1x%2@%3")
                                  .arg(icon->width())
                                  .arg(icon->height())
                                  .arg(icon->devicePixelRatioF());
        if (icon->property(IconPathProperty).toString() != path ||
            icon->property(IconDrawnProperty).toString() != drawn) {
            // The badge switches between its pictures at every file of a sync: each is decoded once.
            QPixmap pixmap;
            // The key joins path and drawn size, so each picture at each size and ratio has its
            // own entry. The cache is shared and may drop entries, which are then decoded again.
            const QString key = QStringLiteral("mivo-badge:") + path + QLatin1Char(':') + drawn;
            if (!QPixmapCache::find(key, &pixmap)) {
                pixmap = QIcon(path).pixmap(icon->size(), QIcon::Normal, QIcon::Off);
                QPixmapCache::insert(key, pixmap);
            }
            icon->setPixmap(pixmap);
            icon->setProperty(IconPathProperty, path);
            icon->setProperty(IconDrawnProperty, drawn);
        }
        if (icon->styleSheet() != QLatin1String(look->iconStyle))
            icon->setStyleSheet(QString::fromLatin1(look->iconStyle));
    }
}

void TConnectionWidget::paintEvent(QPaintEvent *)
{
    // The labels follow the state at each paint, so a language change shows at the next one.
    applyState();
    QPainter painter(this);
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath outline;
    // The outline's height is fixed at 36 whatever the widget's height, with corners of radius 5.
    outline.addRoundedRect(QRectF(0, 0, width(), 36), 5, 5);
    const QColor fill = fillColor();
    if (fill.isValid()) {
        painter.setPen(fill);
        painter.setBrush(fill);
    }
    painter.drawPath(outline);
    painter.setClipPath(outline);
}

void TConnectionWidget::placeLabels()
{
    auto *label = findChild<QLabel *>(QStringLiteral("mConnectionLabel"));
    auto *icon = findChild<QLabel *>(QStringLiteral("mConnectionIcon"));
    // A text whose size hint is 160 wide gets 160 + 2×10 = 180, above the least of 150, so the
    // badge needs at least 30 + 180 + 10 = 220.
    const int labelWidth =
        label ? qMax(LabelLeast, label->sizeHint().width() + 2 * LabelPadding) : LabelLeast;
    // 190 for the English texts, as the form has it.
    const int least = LabelInset + labelWidth + EndInset;
    if (minimumWidth() != least)
        setMinimumWidth(least);
    const bool rtl = isRightToLeft();
    if (label) {
        // Right to left the insets count from the right edge: a badge 220 wide with a 180 label
        // puts it at x = 10.
        const int x = rtl ? width() - LabelInset - labelWidth : LabelInset;
        const QRect place(x, LabelTop, labelWidth, LabelHeight);
        if (label->geometry() != place)
            label->setGeometry(place);
    }
    if (icon) {
        const int x = rtl ? width() - IconInset - icon->width() : IconInset;
        if (icon->pos() != QPoint(x, IconTop))
            icon->move(x, IconTop);
    }
}

void TConnectionWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLabels();
    // A badge with no area has nothing to paint.
    if (event->size().width() != 0 && event->size().height() != 0)
        update();
}

void TConnectionWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new language changes the text and so its width, and applyState places the labels again. A
    // new direction only mirrors their places.
    if (event->type() == QEvent::LanguageChange)
        applyState();
    else if (event->type() == QEvent::LayoutDirectionChange)
        placeLabels();
}
