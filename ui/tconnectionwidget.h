#pragma once

#include "ground/tserverstatus.h"

#include <QWidget>

// The rounded status badge of the info bar: book server online, busy or offline, and whether
// the program is synchronising. Its two labels, "mConnectionLabel" and "mConnectionIcon", are
// created by the main window's form as its children. GUI thread.
class TConnectionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TConnectionWidget(QWidget *parent = nullptr);

    void setStatus(TServerStatus status);
    void setSynchronizing(bool synchronizing);
    TServerStatus status() const { return mStatus; }
    bool synchronizing() const { return mSynchronizing; }
    // The fill of the badge for the current state (invalid: no fill).
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyState();
    // The two labels sit at fixed places, mirrored in a right-to-left language; the text's
    // label and with it the badge grow with the text.
    void placeLabels();

    TServerStatus mStatus = TServerStatus::Online;
    bool mSynchronizing = false;
};
