#pragma once

#include <QWidget>

// A plain container that reports a press anywhere on it (its labels take no presses
// themselves): the rows of the book controls. It takes the keyboard focus, shows it with a
// ring, and Enter or Space presses it. GUI thread.
class ButtonWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonWidget(QWidget *parent = nullptr);
    ~ButtonWidget() override;

signals:
    void pressedSignal();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
