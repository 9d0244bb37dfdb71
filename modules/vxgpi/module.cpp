// VXGPI.DLL, the graphics library as a module: the export table of the
// entry programs bind at run time by ordinal, DevPostEscape (729).  The
// work is the linked library's (vxgpi.cpp).
#include <calyx/gpi.h>
#include <calyx/module.h>
#include <calyx/splpriv.h>

namespace {

LONG APIENTRY PostEscape(PCSZ pszDriverName, PCSZ pszDeviceName, PCSZ pszQueueName, PCSZ pszSplPrinterName,
                         ULONG ulFuncNum, ULONG cbParm1, PBYTE pbParm1, ULONG cbParm2, PBYTE pbParm2) {
    return DevPostEscape(pszDriverName, pszDeviceName, pszQueueName, pszSplPrinterName, ulFuncNum, cbParm1, pbParm1,
                         cbParm2, pbParm2);
}

const CALYXEXPORT kGpiExports[] = {
    CALYX_EXPORT_ENTRY(VXGPI_ORD_DEVPOSTESCAPE, "DEVPOSTESCAPE", PostEscape),
};

} // namespace

CALYX_EXPORT_TABLE(kGpiExports);
