// VXGPI's run-time bound entry: DevPostEscape, the printer-driver escapes
// that need no device context (query the size of the job properties, query
// the job properties).  The driver escapes are not built yet: every call
// answers ERROR_NOT_SUPPORTED, after the checks any escape makes.
#include <calyx/module.h>
#include <calyx/splpriv.h>

namespace {

LONG APIENTRY PostEscape(PCSZ pszDriverName, PCSZ pszDeviceName, PCSZ pszQueueName, PCSZ pszSplPrinterName,
                         ULONG ulFuncNum, ULONG cbParm1, PBYTE pbParm1, ULONG cbParm2, PBYTE pbParm2) {
    if (pszDriverName == nullptr || *pszDriverName == '\0')
        return ERROR_INVALID_PARAMETER;
    if ((cbParm1 != 0 && pbParm1 == nullptr) || (cbParm2 != 0 && pbParm2 == nullptr))
        return ERROR_INVALID_PARAMETER;
    return ERROR_NOT_SUPPORTED;
}

const CALYXEXPORT kGpiExports[] = {
    CALYX_EXPORT_ENTRY(VXGPI_ORD_DEVPOSTESCAPE, "DEVPOSTESCAPE", PostEscape),
};

} // namespace

CALYX_EXPORT_TABLE(kGpiExports);
