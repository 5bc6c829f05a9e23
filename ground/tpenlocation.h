#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <functional>

// A mounted volume as pen detection sees it.
struct TVolume {
    QString rootPath;
    QString label;
    bool valid = true;
};

// Where the pen is: its mount folder, its book folder "$mivo" and the device its volume is on,
// as the last detection found them; and the volume figures of the pen's capacity.
// detectPen() runs on the GUI thread (the main manager's poll); every other member may be
// called from any thread. The lock guards only the three remembered values, never a disk call.
class TPenLocation
{
public:
    // The volumes pen detection walks; the system's mounted volumes when empty (tests inject
    // a list).
    using VolumeProvider = std::function<QList<TVolume>()>;
    explicit TPenLocation(VolumeProvider provider = VolumeProvider());
    // Replaces the volume list for the detections from now on (tests).
    void setVolumeProvider(VolumeProvider provider);

    // Looks for the pen among the mounted volumes (the volume labelled MIVO, else one with a
    // "$mivo" folder at its root) and makes its book folder when missing; false without a
    // usable pen.
    bool detectPen();
    QString penRootPath() const;
    QString bookFolderPath() const;
    // Device id of the pen's volume at the last detection; 0 while no pen. Another value
    // while a pen stays present means the pen was swapped between two detections.
    quint64 penDevice() const;
    // True while path (or the nearest folder above it that exists) lies on the volume the pen
    // was detected on. A pulled pen often leaves its mount folder behind on the computer's
    // disk; nothing may be written there, so every write to the pen asks this first.
    bool isOnPen(const QString &path) const;
    // The first volume that looks like a pen, without making or changing anything.
    QString findPenRoot() const;

    static qint64 totalBytes(const QString &path);
    static qint64 availableBytes(const QString &path);
    static qint64 usedBytes(const QString &path);
    // The bytes free for the user on the volume that holds path, without the reserve; -1 when
    // unknown. One system call, cheap enough before every copy.
    static qint64 freeBytes(const QString &path);
    static constexpr qint64 PenReserveBytes = 200000000;
    // What identifies the volume at rootPath wherever it is mounted: its file system's UUID,
    // else its device number; empty when unknown.
    static QString volumeIdentity(const QString &rootPath);

private:
    QList<TVolume> mountedVolumes() const;

    mutable QMutex mMutex;
    VolumeProvider mProvider;
    QString mPenRootPath;
    QString mBookFolderPath;
    quint64 mPenDevice = 0;
};
