/*
 * Runs a BookServer on a QThread of its own and generates the catalogue's system and version files
 * with links to its address. start builds the server on the caller's thread, moves it over and
 * runs listen there. stop deletes the server on that thread before ending the thread.
 */
#include "threadedbookserver.h"

#include "bookserver.h"
#include "cataloguegenerator.h"

namespace TestSupport
{

ThreadedBookServer::~ThreadedBookServer()
{
    stop();
}

bool ThreadedBookServer::start(const QString &catalogue, qint64 rate)
{
    mThread.start();
    mServer = new BookServer(catalogue);
    mServer->moveToThread(&mThread);
    bool listening = false;
    // Blocks until listen has run on the server thread, so listening holds its result when it is
    // read below.
    QMetaObject::invokeMethod(
        mServer, [this, &listening] { listening = mServer->listen(); }, Qt::BlockingQueuedConnection);
    // On failure mServer stays set; stop, which the destructor also runs, deletes it.
    if (!listening)
        return false;
    mAuthority = mServer->authority();
    mServer->setRate(rate);

    CatalogueGenerator generator(catalogue);
    generator.setBaseUrl(QStringLiteral("http://") + mAuthority);
    return generator.writeSystemFiles() &&
           generator.writeVersionFiles(CatalogueGenerator::defaultAppUpdate(),
                                       CatalogueGenerator::defaultCdfsUpdate());
}

void ThreadedBookServer::stop()
{
    if (mServer) {
        // Deleted on the thread that owns it, and waited for, before that thread is asked to quit.
        QMetaObject::invokeMethod(
            mServer, [this] { delete mServer; }, Qt::BlockingQueuedConnection);
        mServer = nullptr;
    }
    mThread.quit();
    mThread.wait();
}

} // namespace TestSupport
