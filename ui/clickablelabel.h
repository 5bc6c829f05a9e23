#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;

// A label that emits clicked() when pressed and flashes (a 150 ms fade-in from half opacity).
// The title-bar icons and the about dialog's log icon. It takes the keyboard focus, shows it
// with a ring, and Enter or Space clicks it. Its tooltip is its name for screen readers.
// GUI thread.
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget *parent = nullptr);

    QGraphicsOpacityEffect *opacityEffect() const { return mEffect; }

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void click();

    QGraphicsOpacityEffect *mEffect;
};
