/*
 * Reads a written-back file in chunks of Chunk bytes and either hashes it or compares it with its
 * source, checking the stop flag before every chunk so a long read can be abandoned. Every chunk
 * passes through the process-wide test filter before it is judged. The filter and its mutex are
 * function-local statics, so they are built on first use and shared by all threads.
 */
#include "ground/treadback.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>

#include <cstring>

namespace
{

constexpr qint64 Chunk = 1048576;

QMutex &filterMutex()
{
    static QMutex mutex;
    return mutex;
}

TReadBack::Filter &currentFilter()
{
    static TReadBack::Filter filter;
    return filter;
}

} // namespace

void TReadBack::setFilter(Filter filter)
{
    QMutexLocker lock(&filterMutex());
    currentFilter() = std::move(filter);
}

void TReadBack::filter(char *data, qint64 size)
{
    // The lock is held while the filter runs, so setFilter waits until a chunk in progress has
    // been filtered.
    QMutexLocker lock(&filterMutex());
    if (currentFilter())
        currentFilter()(data, size);
}

TReadBack::Outcome TReadBack::hash(const QString &path, const std::atomic<bool> *stop, QByteArray *md5Hex)
{
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Outcome::ReadFailed;
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(Chunk, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load())
            return Outcome::Stopped;
        const qint64 read = back.read(buffer.data(), buffer.size());
        if (read < 0)
            return Outcome::ReadFailed;
        if (read == 0)
            break;
        // The chunk is filtered before it is hashed, so a test filter changes the MD5 the caller
        // sees.
        filter(buffer.data(), read);
        hash.addData(QByteArrayView(buffer.constData(), read));
    }
    if (md5Hex)
        *md5Hex = hash.result().toHex();
    return Outcome::Read;
}

TReadBack::Outcome TReadBack::compare(const QString &path, const QString &source,
                                      const std::atomic<bool> *stop)
{
    QFile back(path);
    QFile original(source);
    if (!back.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
        !original.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Outcome::ReadFailed;
    // The source was hashed as it was downloaded and is still in the page cache: reading it
    // again costs a copy, not a second MD5 pass.
    QByteArray fromPen(Chunk, Qt::Uninitialized);
    QByteArray fromSource(Chunk, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load())
            return Outcome::Stopped;
        const qint64 read = back.read(fromPen.data(), Chunk);
        if (read < 0)
            return Outcome::ReadFailed;
        filter(fromPen.data(), read);
        // The same amount from the source; a shorter or longer file shows as a difference.
        qint64 have = 0;
        // At least one byte is asked of the source even when the pen read hit its end, so a source
        // with bytes left gives have 1 and a Mismatch: a 10-byte pen file against an 11-byte
        // source reads 10 and 10, then 0 and 1.
        while (have < qMax<qint64>(read, 1)) {
            const qint64 got = original.read(fromSource.data() + have, qMax<qint64>(read, 1) - have);
            if (got <= 0)
                break;
            have += got;
        }
        if (read == 0)
            return have == 0 ? Outcome::Read : Outcome::Mismatch;
        if (have != read || memcmp(fromPen.constData(), fromSource.constData(), size_t(read)) != 0)
            return Outcome::Mismatch;
    }
}
