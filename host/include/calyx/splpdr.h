/* What a port driver tells the spooler about the ports it owns: a port it
 * installed joins the spooler's port list, bound to that driver; a port it
 * removed leaves it.  The spooler keeps its list in its store, so the
 * change is seen by every process and survives a restart. */
#ifndef CALYX_SPLPDR_H
#define CALYX_SPLPDR_H

#include <calyx/types.h>

/* pszPort was installed on the port driver pszDriver (its module at
 * pszPath, a Calyx path).  A port the spooler does not know is added,
 * bound to the driver; a known port without a driver is bound to it; a
 * port bound to another driver keeps that binding.  0, or the spooler's
 * code (NERR_SpoolerNotRunning when it has no store). */
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY CalyxSplPdrPortInstalled(PCSZ pszPort, PCSZ pszDriver, PCSZ pszPath);

/* pszPort is to be removed from the port driver pszDriver.  A port bound
 * to that driver leaves the list, unless a printer still uses it
 * (ERROR_ACCESS_DENIED, nothing changed); a port the spooler does not know,
 * or bound to another driver, is left alone (0). */
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY CalyxSplPdrPortRemoved(PCSZ pszPort, PCSZ pszDriver);

#endif
