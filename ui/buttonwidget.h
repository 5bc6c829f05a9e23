#pragma once

#include <QWidget>

// A plain container that reports a press anywhere on it (its labels take no presses
// themselves): the rows of the book controls. GUI thread.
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
};
