// What the stand-in spooler (VXSPL) and graphics engine (VXGRE) of the
// worker tests remember of the calls they get, read by the tests through
// an extra export ordinal of each module.
//
// The stand-in spooler answers with codes taken from the device name, so
// that a test (or a script) chooses the outcome by the name it types:
//   "RC=n"   anywhere in the name: the call answers n (default 0);
//   "NEED=n" anywhere in the name: PrtQuery writes nothing and answers n
//            as the length of its data.
// PrtQuery answers BIDI_Q_JOBID with the job (interpreter 7, job 42).
#ifndef BIDI_WORKERS_FAKE_RECORD_H
#define BIDI_WORKERS_FAKE_RECORD_H

#include <calyx/types.h>

#define FAKE_ORD_RECORD 900
#define FAKE_NAME_CHARS 300
#define FAKE_INPUT_BYTES 64
#define FAKE_JOB_INTERPRETER 7
#define FAKE_JOB_ID 42

typedef struct _FAKESPLCALL {
    ULONG ordinal;              // VXSPL_ORD_PRTQUERY or VXSPL_ORD_PRTSET
    BOOL fComputerNull, fDeviceNull;
    CHAR szComputerName[FAKE_NAME_CHARS];
    CHAR szDeviceName[FAKE_NAME_CHARS];
    uintptr_t pComputerName, pDeviceName;
    ULONG ulType, ulCommand;
    uintptr_t pInData;
    ULONG cbInData;
    BYTE abInData[FAKE_INPUT_BYTES]; // the first input bytes
    uintptr_t pOutData;
    ULONG cbOutOnEntry;              // *pcbOutData as the call found it
    ULONG rc;                        // what the call answered
} FAKESPLCALL;

typedef struct _FAKESPLRECORD {
    ULONG cQuery, cSet, cAbortDoc, cNewPage;
    FAKESPLCALL last;                // the last PrtQuery or PrtSet
    uintptr_t hFile, pchData;        // the last PrtAbortDoc / PrtNewPage
    ULONG cbData, ulFlags, ulPageNumber;
} FAKESPLRECORD;

typedef struct _FAKEGRERECORD {
    ULONG cCalls;
    BOOL fDriverNull;
    CHAR szDriver[FAKE_NAME_CHARS];
    ULONG ulArg2Value;               // the ULONG the second argument points at
    uintptr_t pArg3;
    ULONG ulFunction;
    LONG result;                     // 0, or 2166 for the driver "NOSUCH"
} FAKEGRERECORD;

// Both modules lock their record while they write it (workers call them
// at the same time); the test reads a copy taken under the same lock.
typedef VOID(APIENTRY *PFNFAKESPLCOPY)(FAKESPLRECORD *pCopy);
typedef VOID(APIENTRY *PFNFAKEGRECOPY)(FAKEGRERECORD *pCopy);

#endif
