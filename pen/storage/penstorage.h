/* pen_storage: writes and activates the pen's CDFS images (the CD-ROM file systems it
 * presents) and reads and writes its serial number.
 * Plain C interface, cdecl, one-byte booleans. Every function looks for the pen afresh and
 * blocks its caller; one caller thread at a time. */
#ifndef PEN_STORAGE_H
#define PEN_STORAGE_H

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#ifndef PEN_CALL
#if defined(_WIN32)
#define PEN_CALL __cdecl
#define PEN_API /* exported by name through the module-definition file */
#else
#define PEN_CALL
#define PEN_API __attribute__((visibility("default")))
#endif
#endif

/* The serial number the pen keeps: at most this many bytes are read or written. */
#define FS_SERIAL_READ_MAX 64
#define FS_SERIAL_WRITE_MAX 7

/* 1 when the pen is present, 0 when not. */
PEN_API int PEN_CALL FS_IsReady(void);
/* Hands the image at path to the pen as image index (0 or 1; any other index is refused). */
PEN_API bool PEN_CALL FS_WriteCDFSImage(const char *path, int index);
PEN_API bool PEN_CALL FS_ActiveCDFSImage(int index);
/* The index of the active image. *active is 0 after a failed read and untouched when there
 * is no pen. */
PEN_API bool PEN_CALL FS_GetActiveCDFS(int *active);
/* Up to FS_SERIAL_READ_MAX bytes; a longer length is refused. */
PEN_API bool PEN_CALL FS_ReadSerialNumber(void *buffer, unsigned length);
/* Up to FS_SERIAL_WRITE_MAX bytes; a longer length is refused. */
PEN_API bool PEN_CALL FS_WriteSerialNumber(const unsigned char *data, unsigned length);

#ifdef __cplusplus
}
#endif

#endif
