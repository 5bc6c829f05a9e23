#pragma once

// Per-file constants of the book state machine, shared by its source files and TLibrary.
#include "library/tbook.h"
#include "ground/tnetworkrequest.h"

#include <QString>

namespace TLibraryConstants
{

// After this many download requests for one file a failure or a wrong MD5 is final.
constexpr int MaxRequests = 3;

struct FileConstants {
    TRequestType request;
    int requestPriority;
    int md5Priority;
    const char *readyMessage;
    const char *mismatchMessage;
};

inline FileConstants constantsFor(TBookFileType type)
{
    switch (type) {
    case TBookFileType::Thumbnail:
        return {TRequestType::BookThumbnail, 2, 2, "Thumbnail ready", "Thumbnail cachedMD5 incorrect"};
    case TBookFileType::Container:
        return {TRequestType::BookContainer, 1, 1, "Container ready", "Container cachedMD5 incorrect"};
    default:
        return {TRequestType::BookScript, 1, 1, "Script ready", "Script cachedMD5 incorrect"};
    }
}

inline QString expectedMD5(const TBook &book, TBookFileType type)
{
    switch (type) {
    case TBookFileType::Thumbnail:
        return book.thumbMD5;
    case TBookFileType::Container:
        return book.fileMD5;
    default:
        return book.scriptMD5;
    }
}

// The file entry a failed download is charged to.
inline TBookFileType chargedType(TRequestType type)
{
    switch (type) {
    case TRequestType::BookVersion:
    case TRequestType::BookDescription:
        return TBookFileType::Description;
    case TRequestType::BookThumbnail:
        return TBookFileType::Thumbnail;
    case TRequestType::BookContainer:
        return TBookFileType::Container;
    default:
        return TBookFileType::Script;
    }
}

inline constexpr TBookFileType BookFileTypes[] = {TBookFileType::Description, TBookFileType::Thumbnail,
                                                  TBookFileType::Container, TBookFileType::Script};

} // namespace TLibraryConstants
