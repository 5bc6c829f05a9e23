/*
 * One row of the language menu, built from a Designer form: setTexts fills its code and name
 * labels. The row swaps its whole style sheet between the white normal style and the grey hover
 * style as the mouse enters and leaves. LanguageMenu applies the same two styles when the keyboard
 * moves the active entry.
 */
#include "ui/languagemenuaction.h"

#include "ui_languagemenuaction.h"

#include <QPainter>
#include <QStyleOption>

const QString LanguageMenuAction::NormalStyle = QStringLiteral("QWidget, QLabel {background-color: white;}");
const QString LanguageMenuAction::HoverStyle =
    QStringLiteral("QWidget, QLabel {background-color: rgb(222,221,226);}");

LanguageMenuAction::LanguageMenuAction(QWidget *parent)
    : QWidget(parent), mUi(std::make_unique<Ui::LanguageMenuAction>())
{
    mUi->setupUi(this);
    setStyleSheet(NormalStyle);
}

LanguageMenuAction::~LanguageMenuAction() = default;

void LanguageMenuAction::setTexts(const QString &code, const QString &name)
{
    mUi->Icon->setText(code);
    mUi->Language->setText(name);
}

void LanguageMenuAction::enterEvent(QEnterEvent *event)
{
    // Replacing the style sheet restyles the row and its labels together, because the selector
    // names QLabel as well as QWidget.
    setStyleSheet(HoverStyle);
    QWidget::enterEvent(event);
}

void LanguageMenuAction::leaveEvent(QEvent *event)
{
    setStyleSheet(NormalStyle);
    QWidget::leaveEvent(event);
}

void LanguageMenuAction::paintEvent(QPaintEvent *event)
{
    // A plain QWidget subclass draws no style-sheet background unless it asks the style to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}
