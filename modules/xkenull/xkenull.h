// XKENULL.DRV, the host's null printer driver: the layout of its job
// settings (the private bytes of its DRIVDATA) and the ids of its
// job-properties dialog.  A record may be shorter than the full one (the
// spooler's factory records end after the resolution): the fields it does
// not reach have their defaults.
#ifndef XKENULL_XKENULL_H
#define XKENULL_XKENULL_H

#include <calyx/types.h>

#define XKE_SIGNATURE "XKE1"
#define XKE_OFF_SIGNATURE 40
#define XKE_OFF_ORIENTATION 44 /* 0 portrait, 1 landscape */
#define XKE_OFF_COPIES 48      /* 1 to 999 */
#define XKE_OFF_RESOLUTION 52  /* dots per inch */
#define XKE_OFF_FORM 56        /* form name, 32 bytes with its zero */
#define XKE_OFF_FLAGS 88
#define XKE_RECORD_SIZE 92     /* the whole record */
#define XKE_SHORT_RECORD 56    /* the factory record: up to the resolution */
#define XKE_VERSION 1

/* XKE_OFF_FLAGS: a test setting that makes the driver write one byte past
 * the record it is handed each time it fills one (to test callers' guard
 * areas). */
#define XKE_FLAG_OVERRUN 0x00000001

/* The job-properties dialog (resources of the driver module). */
#define XKE_DLG_JOBPROPS 100
#define XKE_DID_ORIENTATION 101
#define XKE_DID_COPIES 102
#define XKE_DID_FORM 103
#define XKE_DID_RESOLUTION 104
#define XKE_DID_OVERRUN 105
#define XKE_DID_OK 1
#define XKE_DID_CANCEL 2

/* DevPostDeviceModes answers of the driver. */
#define XKE_DPDM_OK 1L       /* the record was filled (OK in the dialog) */
#define XKE_DPDM_CANCEL 2L   /* the dialog was cancelled: the record is unchanged */
#define XKE_DPDM_ERROR (-1L) /* bad arguments: nothing was written */

#endif
