#include "ui/tmainprogressbar.h"

TMainProgressBar::TMainProgressBar(QWidget *parent) : BaseProgressBar(parent) {}

void TMainProgressBar::setTotal(qint64 bytes)
{
    mTotal = bytes >= 1 ? float(bytes) : 1.0f;
}

void TMainProgressBar::setUsed(qint64 bytes)
{
    mFraction = float(bytes) / mTotal;
    const float percent = mFraction * 100.0f;
    // Out-of-range values would not fit an int; QProgressBar ignores them anyway.
    if (percent >= 0.0f && percent <= 100.0f)
        setValue(int(percent));
    update();
}
