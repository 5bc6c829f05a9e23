#pragma once

#include <QWidget>

// A plain container that emits pressedSignal() when pressed; the rows of the book controls.
// Presses on its child labels reach it, as labels do not take presses. GUI thread.
class ButtonWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonWidget(QWidget *parent = nullptr);

signals:
    void pressedSignal();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
