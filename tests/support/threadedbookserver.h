#pragma once

#include <QString>
#include <QThread>

class BookServer;

namespace TestSupport
{

// The local book server on a thread of its own, so it serves at full speed while the test's
// thread waits on the program under test. Its catalogue gets the system files and the version
// files (their links point at this server); the test adds the books.
class ThreadedBookServer
{
public:
    ThreadedBookServer() = default;
    ~ThreadedBookServer();
    ThreadedBookServer(const ThreadedBookServer &) = delete;
    ThreadedBookServer &operator=(const ThreadedBookServer &) = delete;

    // Serves catalogue at rate bytes per second (0: as fast as it goes); false on failure.
    bool start(const QString &catalogue, qint64 rate);
    void stop();
    BookServer *server() const { return mServer; }
    QString authority() const { return mAuthority; }

private:
    QThread mThread;
    BookServer *mServer = nullptr;
    QString mAuthority;
};

} // namespace TestSupport
