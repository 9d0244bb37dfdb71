// VXVPRN, the virtual printer as a module: the entry points through which
// the host's tools show and change a port's printer without linking it.
#include "vprinter.h"

#include <calyx/module.h>

#include <cstring>

namespace {

// Writes the printer's state text into pszBuf (cbBuf bytes, terminated);
// *pcbNeeded is the length the whole text needs with its zero.
APIRET APIENTRY VprinterShow(PCSZ pszPort, PSZ pszBuf, ULONG cbBuf, PULONG pcbNeeded) {
    if (pszPort == nullptr || pcbNeeded == nullptr || (pszBuf == nullptr && cbBuf != 0))
        return ERROR_INVALID_PARAMETER;
    // A state file that was refused answers its code with the text that
    // says why (when there is one).
    APIRET rc = NO_ERROR;
    std::string text = vprn::Describe(pszPort, &rc);
    if (rc != NO_ERROR && text.empty())
        return rc;
    *pcbNeeded = static_cast<ULONG>(text.size() + 1);
    if (cbBuf < text.size() + 1)
        return NERR_BufTooSmall;
    memcpy(pszBuf, text.c_str(), text.size() + 1);
    return rc;
}

APIRET APIENTRY VprinterSet(PCSZ pszPort, PCSZ pszKey, PCSZ pszValue) {
    if (pszPort == nullptr || pszKey == nullptr || pszValue == nullptr)
        return ERROR_INVALID_PARAMETER;
    return vprn::SetKey(pszPort, pszKey, pszValue);
}

// Raises an alert of a kind (or "clear"s them); pszMessage may be empty.
APIRET APIENTRY VprinterAlert(PCSZ pszPort, PCSZ pszKind, PCSZ pszMessage) {
    if (pszPort == nullptr || pszKind == nullptr)
        return ERROR_INVALID_PARAMETER;
    return vprn::RaiseAlert(pszPort, pszKind, pszMessage != nullptr ? pszMessage : "");
}

// Lays out a job list ("queued" or "done") from comma-separated ids.
APIRET APIENTRY VprinterJobs(PCSZ pszPort, PCSZ pszList, PCSZ pszIds) {
    if (pszPort == nullptr || pszList == nullptr || pszIds == nullptr)
        return ERROR_INVALID_PARAMETER;
    return vprn::SetJobList(pszPort, pszList, pszIds);
}

const CALYXEXPORT kEntries[] = {
    CALYX_EXPORT_ENTRY(1, "VPRINTERSHOW", VprinterShow),
    CALYX_EXPORT_ENTRY(2, "VPRINTERSET", VprinterSet),
    CALYX_EXPORT_ENTRY(3, "VPRINTERALERT", VprinterAlert),
    CALYX_EXPORT_ENTRY(4, "VPRINTERJOBS", VprinterJobs),
};

} // namespace

CALYX_EXPORT_TABLE(kEntries);
