/* Calyx protocol converters: the two entry points a converter module (a
 * .CNV file) exports by name, their function types and the records that
 * pass through them.
 *
 * A protocol converter sits between the spooler and a port driver.
 * SPLPROTSENDCMD turns a BIDI command into the printer's own protocol and
 * sends the bytes through the send-command entry it is handed (the port
 * driver's SPLPDSENDCMD, or a program's stand-in of the same shape); for a
 * query with an answer area it reads the printer's reply and answers the
 * BIDI structure.  SPLPROTXLATECMD turns one reply of the printer into the
 * BIDI answer of a command.  docs/converter.md describes the converter the
 * host builds (LEXNPA.CNV) and its protocol. */
#ifndef CALYX_PROTCNV_H
#define CALYX_PROTCNV_H

#include <calyx/bidi.h>
#include <calyx/kernel.h>
#include <calyx/portdrv.h>
#include <calyx/types.h>

/* The ordinals of the converters this host builds; callers look the entry
 * points up by name. */
#define CNV_ORD_SPLPROTSENDCMD 1
#define CNV_ORD_SPLPROTXLATECMD 2

/* SPLPROTSENDCMD: port name, BIDI type, BIDI command, the send-command
 * entry to send through, a base converter's SPLPROTSENDCMD (may be null),
 * the command's input, the answer area and the address of its size (in:
 * the area's size, 0 with no area; out: the answer's length, or the length
 * needed when the area is too small). */
typedef ULONG(APIENTRY FNSPLPROTSENDCMD)(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PFN pfnPdSendCmd,
                                         PFN pfnBaseProtSendCmd, PVOID pInData, ULONG cbInData, PVOID pOutData,
                                         PULONG pcbOutData);
typedef FNSPLPROTSENDCMD *PFNSPLPROTSENDCMD;

#pragma pack(push, 1)

/* What SPLPROTXLATECMD learns of an alert while it translates (12 bytes). */
typedef struct _PDALERTINFO {
    ULONG ulVersion;
    ULONG ulFlags;
    ULONG ulCommand;
} PDALERTINFO, *PPDALERTINFO;

#pragma pack(pop)

/* PDALERTINFO.ulFlags */
#define PDALERT_IS_ALERT 0x00000001 /* the reply was an alert of the printer */

/* SPLPROTXLATECMD: port name, the BIDI type the reply was asked with (0 to
 * 4), the reply (a ULONG command code, then the printer's reply bytes),
 * its size, the alert information to fill, the answer area and the
 * address of its size. */
typedef ULONG(APIENTRY FNSPLPROTXLATECMD)(PSZ pszPortName, ULONG ulType, PVOID pInData, ULONG cbInData,
                                          PPDALERTINFO pAlertInfo, PVOID pOutData, PULONG pcbOutData);
typedef FNSPLPROTXLATECMD *PFNSPLPROTXLATECMD;

#endif
