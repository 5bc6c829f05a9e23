// FakeLinuxPen: the Linux backend with its device calls replaced. SG_IO and BLKFLSBUF on the
// fake /dev nodes of a FakeLinuxSystem are recorded and answered as the test scripts them;
// everything else (sysfs, the mount table, the files on the volumes, the disk service) is
// the backend's own. Used on the test's thread.
#pragma once

#include "penplatformlinux.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QStringList>

class FakeLinuxPen final : public LinuxPenPlatform
{
public:
    struct Sent {
        QString node;
        QByteArray cdb;
        int direction;
        unsigned length;
        unsigned timeout;
        unsigned senseRoom;
        QString summary() const { return QString::fromLatin1(cdb.toHex()) + "/" + QString::number(length); }
    };
    struct Answer {
        int error = 0; // the ioctl fails with this errno
        unsigned char status = 0;
        QByteArray sense;
        QByteArray data;
        int resid = 0;
        unsigned short hostStatus = 0;
    };

    explicit FakeLinuxPen(const LinuxPenPlatform::Paths &paths) : LinuxPenPlatform(paths) {}

    QList<Sent> sent;
    QHash<quint16, Answer> answers; // by command bytes 0 and 1; a plain success otherwise
    QStringList opened;
    QStringList flushed;
    int openError = 0;
    int flushError = 0;
    int sleeps = 0;
    bool asRoot = true;
    int openNodes() const { return mNodes.size(); }
    QStringList summaries() const;

    void sleepMs(unsigned) override { ++sleeps; }

protected:
    int openDevice(const std::string &path, int flags) override;
    void closeDevice(int fd) override;
    int deviceIoctl(int fd, unsigned long request, void *argument) override;
    bool runsAsRoot() const override { return asRoot; }

private:
    QHash<int, QString> mNodes;
};

Q_DECLARE_METATYPE(FakeLinuxPen::Answer)
