/* pen_firmware: writes, switches and queries the pen's firmware.
 * Plain C interface, cdecl, one-byte booleans. Every function looks for the pen afresh and
 * blocks its caller; one caller thread at a time. The handle arguments are accepted for
 * the callers' sake and ignored: the library always works on the pen it finds itself. */
#ifndef PEN_FIRMWARE_H
#define PEN_FIRMWARE_H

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

/* 1 when the pen is present, 0 when not; FW_IsReady is the same entry point. */
PEN_API int PEN_CALL FW_Initialize(void);
PEN_API int PEN_CALL FW_IsReady(void);
PEN_API bool PEN_CALL FW_Release(void);

PEN_API bool PEN_CALL FW_FindDevice(void **device);
PEN_API bool PEN_CALL FW_CloseDevice(void **device);

PEN_API bool PEN_CALL FW_ActiveSecondFW(void *device, int value);
PEN_API bool PEN_CALL FW_IsSecondFWActived(void *device, int *state);
PEN_API bool PEN_CALL FW_WriteFirstFW(void *device, const char *path);
PEN_API bool PEN_CALL FW_WriteSecondFW(void *device, const char *path);

PEN_API bool PEN_CALL FW_GoIntoISP(void);
PEN_API bool PEN_CALL FW_FindISPDevice(void **device);
PEN_API bool PEN_CALL FW_Restart(void);

/* Four bytes into code. Answers true even when the pen did not answer; code is then left
 * as it was. */
PEN_API bool PEN_CALL FW_GetOIDCode(void *device, void *code);
/* The version text, 1.0.6 as 106. Answers true even when the pen did not answer; *version
 * is then 0. */
PEN_API bool PEN_CALL FW_GetFWVersion(void *device, int *version);
PEN_API bool PEN_CALL FW_IsOID4Exist(void);

#ifdef __cplusplus
}
#endif

#endif
