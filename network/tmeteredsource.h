#pragma once

#include <QObject>

// Whether the computer's connection is metered (a mobile hotspot, a capped plan), as the
// network manager sees it. The program's own reads Qt's network information; tests put one of
// their own in its place (TNetworkManager::Config::meteredSource) and drive it.
//
// Thread: made on the thread that makes the network manager; its signal reaches the manager
// queued. Owns nothing.
class TMeteredSource : public QObject
{
    Q_OBJECT
public:
    explicit TMeteredSource(QObject *parent = nullptr) : QObject(parent) {}

    // Read once, on the thread that made the source.
    virtual bool isMetered() const = 0;

    // Made for the system's network information; its reports come only once a backend that
    // knows about metered connections could be loaded.
    static TMeteredSource *system();

signals:
    // The connection changed (another medium, metered or not): an answer given about the old
    // one no longer holds.
    void connectionChanged(bool metered);
};

// A source a test sets by hand.
class TManualMeteredSource : public TMeteredSource
{
    Q_OBJECT
public:
    using TMeteredSource::TMeteredSource;
    bool isMetered() const override { return mMetered; }
    // Reports a new connection, metered or not.
    void setConnection(bool metered)
    {
        mMetered = metered;
        emit connectionChanged(metered);
    }

private:
    bool mMetered = false;
};
