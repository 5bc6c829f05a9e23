#pragma once

#include "ui/baseprogressbar.h"

// The pen usage bar of the main window's info bar, fed with byte counts. GUI thread.
class TMainProgressBar : public BaseProgressBar
{
    Q_OBJECT
public:
    explicit TMainProgressBar(QWidget *parent = nullptr);

    void setTotal(qint64 bytes);
    // A value outside 0-100 (used above total) is ignored by the bar: it keeps its last value.
    void setUsed(qint64 bytes);

private:
    float mTotal = 1.0f;
    float mFraction = 0.0f;
};
