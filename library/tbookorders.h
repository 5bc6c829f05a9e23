#pragma once

#include "ground/tfileoperation.h"
#include "library/tbook.h"
#include "library/tbookeffects.h"

#include <QString>
#include <functional>
#include <memory>

// What the book state machine needs from outside, handed to it by its driver.
struct TBookMachineEnvironment {
    // The pen's book folder.
    QString bookFolderPath;
    // Asked for only when a value is needed: reading them may log (a temporary folder that is
    // gone) or ask the pen (its serial number, for the server paths).
    std::function<QString()> tempFolderPath;
    std::function<qint64()> serialNumber;
    // Download requests per file after which a failure or a wrong MD5 is final.
    int maxRequests = 3;
};

// The requests and file operations of one book, as its state machine sends them: each is
// built from the book's record (the file's request mark, the MD5s it must have, where it goes
// on the pen) and added to the machine's effects, and a request marks the file's new request.
// Part of one TBookStateMachine, for one event, on the library's thread.
class TBookOrders
{
public:
    TBookOrders(const TBookMachineEnvironment &environment, quint64 &generation, int id, const QString &area,
                TBook &book, TBookEffects &effects);

    // A download for the file, from now on the file's only current one.
    void request(TBookFileType type, TRequestType requestType, int priority);
    // The download of the file's own kind at its own priority.
    void fileRequest(TBookFileType type);
    void md5(const QString &path, TBookFileType type, int priority, quint64 generation);
    // The verified download (or the temporary folder's file) onto the pen.
    void copy(TBookFileType type, int priority = 0);
    // The cache write sent, or null when the pen's cache file already holds these values and
    // nothing is written.
    std::shared_ptr<TFileOperation> cacheWrite();
    // Removes a file of the book that its description no longer names.
    void fileRemoval(TBookFileType type);

    // Where a file of the book lies in the pen's book folder.
    QString bookFolderFile(TBookFileType type) const;
    // A file in the book folder rather than a download.
    bool isOnPen(const TBookFile &file) const;

private:
    const TBookMachineEnvironment &mEnvironment;
    quint64 &mGeneration;
    int mId;
    QString mArea;
    TBook &mBook;
    TBookEffects &mEffects;
};
