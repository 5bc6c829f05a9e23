/*
 * Swaps catalogues behind one QTranslator: switchTo() loads into a new QTranslator and replace()
 * exchanges it under the write lock, while translate() and isEmpty() read under the read lock.
 */
#include "ground/tlivetranslator.h"

TLiveTranslator::TLiveTranslator(QObject *parent) : QTranslator(parent) {}

TLiveTranslator::~TLiveTranslator() = default;

bool TLiveTranslator::switchTo(const QString &path)
{
    // The load runs without the lock, so lookups keep using the current catalogue meanwhile. On
    // failure, mCurrent is left as it was.
    auto next = std::make_unique<QTranslator>();
    if (!next->load(path))
        return false;
    replace(std::move(next));
    return true;
}

void TLiveTranslator::clear()
{
    replace(nullptr);
}

void TLiveTranslator::replace(std::unique_ptr<QTranslator> next)
{
    std::unique_ptr<QTranslator> old;
    {
        QWriteLocker lock(&mLock);
        // The previous catalogue moves into old and is destroyed when this function returns, after
        // the write lock is released.
        old = std::exchange(mCurrent, std::move(next));
    }
    // No lookup holds the old catalogue any more: it is unloaded outside the lock.
}

QString TLiveTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                   int n) const
{
    QReadLocker lock(&mLock);
    // With no catalogue the result is an empty QString, and Qt then shows the source text.
    return mCurrent ? mCurrent->translate(context, sourceText, disambiguation, n) : QString();
}

bool TLiveTranslator::isEmpty() const
{
    QReadLocker lock(&mLock);
    return !mCurrent || mCurrent->isEmpty();
}
