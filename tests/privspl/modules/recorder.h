// What the reduced spooler module remembers of the calls it gets.
#ifndef PRIVSPL_TEST_RECORDER_H
#define PRIVSPL_TEST_RECORDER_H

#include <calyx/types.h>

#define VXTEST_ORD_RECORD 900

typedef struct _VXTESTRECORD {
    ULONG cCalls;      // entries called so far
    ULONG ordinal;     // the last entry called
    ULONG cArgs;       // its argument count
    uintptr_t args[9]; // its arguments, widened
    ULONG result;      // what every entry answers
} VXTESTRECORD;

typedef VXTESTRECORD *(APIENTRY *PFNVXTESTRECORD)(void);

#endif
