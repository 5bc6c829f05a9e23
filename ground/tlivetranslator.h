#pragma once

#include <QReadWriteLock>
#include <QTranslator>

#include <memory>

// The one translator the application installs. Qt translates on every thread (a network
// error, a file error), so a catalogue in use is never reloaded in place: the next one is
// loaded beside it and takes its place under a lock that every lookup holds.
class TLiveTranslator : public QTranslator
{
public:
    explicit TLiveTranslator(QObject *parent = nullptr);
    ~TLiveTranslator() override;

    // Loads the catalogue at path and makes it the one in use; false (and nothing changes)
    // when it cannot be read.
    bool switchTo(const QString &path);
    // From now on the source texts show.
    void clear();

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

private:
    void replace(std::unique_ptr<QTranslator> next);

    mutable QReadWriteLock mLock;
    std::unique_ptr<QTranslator> mCurrent;
};
