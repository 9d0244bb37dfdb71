// SplEnable and SplDisable: the spooler of a root as a whole.  While it is
// disabled every object call answers NERR_SpoolerNotRunning (2161) and the
// queue manager takes no new job (SplQmOpen and SplQmStartDoc fail with
// PMERR_SPL_SPOOLER_DISABLED); documents already being spooled may still
// be written and ended.  The state is the file SPOOL.OFF in the spool
// folder, so every process of the root sees it; laying the factory
// defaults again enables the spooler.
#include "spooler.h"

#include <calyx/splpriv.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vxspl;

namespace {

std::string flagPath(const std::string &spoolDir) { return spoolDir + "/SPOOL.OFF"; }

APIRET checkArgs(PCSZ pszComputerName, PVOID pReserved) {
    if (pReserved != nullptr)
        return ERROR_INVALID_PARAMETER;
    return CheckComputer(pszComputerName);
}

} // namespace

namespace vxspl {

bool SpoolerDisabled(const std::string &spoolDir) {
    struct stat st;
    return !spoolDir.empty() && stat(flagPath(spoolDir).c_str(), &st) == 0;
}

} // namespace vxspl


// pszDirectory names the spool folder; null or empty is the root's own.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplEnable(PCSZ pszComputerName, PCSZ pszDirectory, PVOID pReserved) {
    APIRET rc = checkArgs(pszComputerName, pReserved);
    if (rc != NO_ERROR)
        return rc;
    std::string dir;
    if (pszDirectory != nullptr && ReadCallerString(pszDirectory, SPL_TEXT_MAX, dir) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Lock());
    Store &s = TheStore();
    if ((rc = s.Enter(true)) != NO_ERROR)
        return rc;
    if (unlink(flagPath(s.SpoolDir()).c_str()) != 0 && errno != ENOENT)
        return ERROR_ACCESS_DENIED;
    return NO_ERROR;
}

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplDisable(PCSZ pszComputerName, PVOID pReserved) {
    APIRET rc = checkArgs(pszComputerName, pReserved);
    if (rc != NO_ERROR)
        return rc;
    std::lock_guard<std::mutex> guard(Lock());
    Store &s = TheStore();
    if ((rc = s.Enter(true)) != NO_ERROR)
        return rc;
    int fd = open(flagPath(s.SpoolDir()).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return ERROR_ACCESS_DENIED;
    close(fd);
    return NO_ERROR;
}

