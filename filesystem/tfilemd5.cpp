/*
 * Hashes a file by reading it unbuffered into one reused buffer of the given chunk size and
 * feeding each chunk to Qt's MD5. A failure to open or read, or a stop, logs the reason and
 * returns no value.
 */
#include "filesystem/tfilemd5.h"

#include "ground/tlogger.h"

#include <QCryptographicHash>
#include <QFile>

std::optional<QString> TFileMD5::calculate(const QString &path, qint64 chunkSize,
                                           const std::atomic<bool> &stop, TLogger *logger)
{
    logger->fileSystem(QStringLiteral("Calculating md5 for ") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        logger->fileSystem(QStringLiteral("Could not open file for md5 ") + path + QLatin1Char(' ') +
                           file.errorString());
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    while (!file.atEnd()) {
        if (stop.load()) {
            logger->fileSystem(QStringLiteral("Calculation of md5 stopped for ") + path);
            return std::nullopt;
        }
        // Only the bytes actually read are hashed. With 524288-byte chunks, a 1,200,000-byte file
        // is read as 524288, 524288 and 151424 bytes, and then atEnd ends the loop; a zero-byte
        // read also ends it.
        const qint64 read = file.read(buffer.data(), buffer.size());
        if (read < 0) {
            logger->fileSystem(QStringLiteral("Could not read file for md5 ") + path + QLatin1Char(' ') +
                               file.errorString());
            return std::nullopt;
        }
        if (read == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), read));
    }
    const QString result = QString::fromLatin1(hash.result().toHex());
    logger->fileSystem(QStringLiteral("Successfully calculated md5 for ") + path + QLatin1Char(' ') + result);
    return result;
}
