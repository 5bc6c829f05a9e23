#pragma once

#include <QProgressBar>

// A progress bar drawn as a rounded lilac track with a flat fill and no text; the value is a
// percentage (range 0-100). Used in every book cell and in the update dialog. GUI thread.
class BaseProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit BaseProgressBar(QWidget *parent = nullptr);
    ~BaseProgressBar() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
