#pragma once

#include <QProgressBar>

// A progress bar drawn as a rounded lilac track with a flat fill and no text; the value is a
// percentage (0-100). Used in the book cells and the update dialog. GUI thread.
class BaseProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit BaseProgressBar(QWidget *parent = nullptr);

    // Width in pixels of the filled part at the current value.
    int fillWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
