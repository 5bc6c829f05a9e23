/*
 * Replaces the Linux pen backend's device calls: opens pass through to the backend but are
 * remembered by descriptor, and ioctls on those descriptors are logged into sent and answered from
 * the scripted answers instead of reaching a device. A descriptor not opened through openDevice,
 * or already closed, makes deviceIoctl fail with EBADF.
 */
#include "fakelinuxpen.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <scsi/sg.h>

QStringList FakeLinuxPen::summaries() const
{
    QStringList list;
    for (const Sent &s : sent)
        list << s.summary();
    return list;
}

int FakeLinuxPen::openDevice(const std::string &path, int flags)
{
    if (openError) {
        errno = openError;
        return -1;
    }
    const int fd = LinuxPenPlatform::openDevice(path, flags);
    if (fd >= 0) {
        mNodes.insert(fd, QFile::decodeName(path.c_str()));
        opened << QFile::decodeName(path.c_str());
    }
    return fd;
}

void FakeLinuxPen::closeDevice(int fd)
{
    mNodes.remove(fd);
    LinuxPenPlatform::closeDevice(fd);
}

int FakeLinuxPen::deviceIoctl(int fd, unsigned long request, void *argument)
{
    if (!mNodes.contains(fd)) {
        errno = EBADF;
        return -1;
    }
    if (request == BLKFLSBUF) {
        flushed << mNodes.value(fd);
        errno = flushError;
        return flushError ? -1 : 0;
    }
    if (request != SG_IO) {
        errno = ENOTTY;
        return -1;
    }
    auto *io = static_cast<sg_io_hdr_t *>(argument);
    const QByteArray cdb(reinterpret_cast<const char *>(io->cmdp), io->cmd_len);
    sent.append({mNodes.value(fd), cdb, io->dxfer_direction, io->dxfer_len, io->timeout, io->mx_sb_len});
    // Answers are keyed by the first two command bytes, big-endian, e.g. bytes 0x28 0x00 give key
    // 0x2800; an unscripted command gets a default Answer, a success with no data or sense.
    const Answer answer = answers.value(quint16(io->cmdp[0] << 8 | io->cmdp[1]));
    if (answer.error) {
        errno = answer.error;
        return -1;
    }
    io->status = answer.status;
    // masked_status is the status shifted right by one bit, e.g. 0x02 gives 0x01.
    io->masked_status = answer.status >> 1;
    io->host_status = answer.hostStatus;
    // Sense bytes are cut to the room the caller offered in mx_sb_len.
    io->sb_len_wr = static_cast<unsigned char>(qMin<int>(answer.sense.size(), io->mx_sb_len));
    std::memcpy(io->sbp, answer.sense.constData(), io->sb_len_wr);
    if (io->sb_len_wr)
        io->driver_status = 0x08;
    // Data is cut to the caller's buffer length; resid is reported as scripted, not computed from
    // the copy.
    std::memcpy(io->dxferp, answer.data.constData(), qMin<unsigned>(answer.data.size(), io->dxfer_len));
    io->resid = answer.resid;
    return 0;
}
