// The controls PDTEST.PDR exports besides its port-driver entry points.
#pragma once

#include <calyx/types.h>

#include <cstdarg>
#include <cstddef>

#define PDTEST_ORD_RESET 100
#define PDTEST_ORD_SETRC 101
#define PDTEST_ORD_SETVALUE 102
#define PDTEST_ORD_LASTCALL 103

// Forgets the last call and every answer set.
typedef ULONG(APIENTRY *PFNPDTESTRESET)(void);
// From now on the entry point pszEntry ("SPLPDQUERY", ...) answers rc.
typedef ULONG(APIENTRY *PFNPDTESTSETRC)(PCSZ pszEntry, ULONG rc);
// One of: handle, deviceflags (open); ports, returned, needed, portnamechars
// (enumeration); keys, keysreported (configuration); icon; modified (set).
typedef ULONG(APIENTRY *PFNPDTESTSETVALUE)(PCSZ pszWhat, ULONG value);
// The last call as one line (and forgets it); "" when there was none.
typedef ULONG(APIENTRY *PFNPDTESTLASTCALL)(PSZ pszBuf, ULONG cbBuf);
