// PDTEST.PDR: a port driver for the port-driver tests.  It exports every
// entry point but SPLPDRESETABORT, writes down each call (entry point and
// arguments, as one line of text) and answers what the test told it to.
#include "pdtest.h"

#include <calyx/module.h>
#include <calyx/portdrv.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Stands in for a real port driver by recording what it was called with and returning scripted
// answers. Each driver entry point formats its incoming arguments into g_last, then fills its
// outputs from the g_ values below and returns the code that g_rc holds for it. The PdTest
// functions at the end change those values, restore the defaults and hand the recorded line back.
// g_last holds one line, so a test must fetch it before the next driver call replaces it. Nothing
// here locks, so driver calls and control calls must not overlap.
std::string g_last;
// Keyed by the export name in upper case, matched exactly: a code stored under "SplPdOpen" would
// never be found by rcOf("SPLPDOPEN").
std::map<std::string, ULONG> g_rc;
HFILE g_handle = 77;
ULONG g_deviceFlags = 5;
// Two of these defaults mean "not overridden": ~0u in g_portsReturned reports the number of ports
// really written, and 0 in g_cbNeeded leaves the caller's value as it came. A g_portNameChars of 0
// adds no padding.
ULONG g_ports = 2, g_portsReturned = ~0u, g_cbNeeded = 0, g_portNameChars = 0;
ULONG g_keys = 4, g_keysReported = ~0u;
ULONG g_iconId = 0;
ULONG g_flModified = 1;

// Uses find and not operator[], so asking for a code adds no entry; an entry point without a
// stored code succeeds with 0.
ULONG rcOf(const char *entry) {
    auto it = g_rc.find(entry);
    return it != g_rc.end() ? it->second : 0;
}

// The quotes keep an empty string, shown as "", apart from a null pointer, shown as null.
std::string str(PCSZ psz) { return psz != nullptr ? std::string("\"") + psz + "\"" : "null"; }

// Two hex digits per byte without separators, so 1B 45 reads 1B45. Only the first 64 bytes are
// shown; callers log cbIn beside it, which still gives the full length. A non-null pointer with a
// count of 0 gives "-", which differs from "null".
std::string bytes(const void *p, ULONG cb) {
    if (p == nullptr)
        return "null";
    std::string s;
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (ULONG i = 0; i < cb && i < 64; ++i) {
        char x[4];
        snprintf(x, sizeof x, "%02X", b[i]);
        s += x;
    }
    return s.empty() ? "-" : s;
}

// An answer area: its size and whether it came zero-filled.
std::string area(const void *p, ULONG cb) {
    if (p == nullptr)
        return "null";
    const unsigned char *b = static_cast<const unsigned char *>(p);
    bool zero = true;
    // Reads all cb bytes, so the caller's size must be true. A size of 0 counts as zeroed.
    for (ULONG i = 0; i < cb; ++i)
        zero = zero && b[i] == 0;
    return std::to_string(cb) + (zero ? " zeroed" : " dirty");
}

void note(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Replaces the previous line and does not append to it. Text beyond 1023 characters is cut by
// vsnprintf. The format attribute on the declaration lets the compiler check arguments against the
// format, hence the casts to unsigned long at the calls.
void note(const char *fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    g_last = buf;
}

ULONG APIENTRY SplPdOpen(PSZ pszPortName, PHFILE phDevice, PULONG pflDevice, PVOID pOpen) {
    const PRTOPENSTRUCT0 *os = static_cast<const PRTOPENSTRUCT0 *>(pOpen);
    if (os != nullptr)
        note("SPLPDOPEN %s flags=%lu ver=%lu job=%lu user=%s form=%s driver=%s interp=%s unit=%lu pages=%lu-%lu",
             str(pszPortName).c_str(), static_cast<unsigned long>(*pflDevice),
             static_cast<unsigned long>(os->ulVersion), static_cast<unsigned long>(os->ulSpoolerJobID),
             str(os->pszUserName).c_str(), str(os->pszFormName).c_str(), str(os->pszDriverName).c_str(),
             str(os->pszInterpreter).c_str(), static_cast<unsigned long>(os->ulLogicalUnit),
             static_cast<unsigned long>(os->ulStartPage), static_cast<unsigned long>(os->ulEndPage));
    else
        note("SPLPDOPEN %s open=null", str(pszPortName).c_str());
    // The outputs are set only on success, and after the note, so the logged flags are the
    // caller's and not g_deviceFlags.
    ULONG rc = rcOf("SPLPDOPEN");
    if (rc == 0) {
        *phDevice = g_handle;
        *pflDevice = g_deviceFlags;
    }
    return rc;
}

ULONG APIENTRY SplPdClose(HFILE h) {
    note("SPLPDCLOSE h=%lu", static_cast<unsigned long>(h));
    return rcOf("SPLPDCLOSE");
}

ULONG APIENTRY SplPdWrite(HFILE h, PVOID p, ULONG cb, PULONG pcbWritten) {
    // The precision limits the read to cb bytes, so the data needs no terminating NUL; a NUL
    // inside the data ends the logged text early, while cb still shows the full count.
    note("SPLPDWRITE h=%lu data=\"%.*s\" cb=%lu", static_cast<unsigned long>(h), static_cast<int>(cb),
         static_cast<const char *>(p), static_cast<unsigned long>(cb));
    // A write is all or nothing: pcbWritten gets cb when the code is 0, and 0 for any other code.
    ULONG rc = rcOf("SPLPDWRITE");
    *pcbWritten = rc == 0 ? cb : 0;
    return rc;
}

ULONG APIENTRY SplPdNewPage(HFILE h, ULONG page) {
    note("SPLPDNEWPAGE h=%lu page=%lu", static_cast<unsigned long>(h), static_cast<unsigned long>(page));
    return rcOf("SPLPDNEWPAGE");
}

ULONG APIENTRY SplPdAbortDoc(HFILE h, PVOID p, ULONG cb, ULONG fl) {
    note("SPLPDABORTDOC h=%lu data=%s cb=%lu flags=%lu", static_cast<unsigned long>(h), p ? "set" : "null",
         static_cast<unsigned long>(cb), static_cast<unsigned long>(fl));
    return rcOf("SPLPDABORTDOC");
}

ULONG APIENTRY SplPdQuery(PSZ port, ULONG type, ULONG cmd, PVOID pIn, ULONG cbIn, PVOID pOut, PULONG pcbOut) {
    // The answer area is only inspected: neither its bytes nor *pcbOut change, so the caller gets
    // back the size it passed in.
    note("SPLPDQUERY %s type=%lu cmd=0x%lX in=%s cbIn=%lu out=%s", str(port).c_str(),
         static_cast<unsigned long>(type), static_cast<unsigned long>(cmd), bytes(pIn, cbIn).c_str(),
         static_cast<unsigned long>(cbIn), area(pOut, *pcbOut).c_str());
    return rcOf("SPLPDQUERY");
}

ULONG APIENTRY SplPdSet(PSZ port, ULONG type, ULONG cmd, PVOID pIn, ULONG cbIn) {
    note("SPLPDSET %s type=%lu cmd=0x%lX in=%s cbIn=%lu", str(port).c_str(), static_cast<unsigned long>(type),
         static_cast<unsigned long>(cmd), bytes(pIn, cbIn).c_str(), static_cast<unsigned long>(cbIn));
    return rcOf("SPLPDSET");
}

ULONG APIENTRY SplPdSendCmd(PSZ port, ULONG fl, ULONG cmd, PVOID pIn, ULONG cbIn) {
    note("SPLPDSENDCMD %s options=0x%lX cmd=0x%lX in=%s cbIn=%lu", str(port).c_str(), static_cast<unsigned long>(fl),
         static_cast<unsigned long>(cmd), bytes(pIn, cbIn).c_str(), static_cast<unsigned long>(cbIn));
    return rcOf("SPLPDSENDCMD");
}

// Takes a zero-based index and pads with X up to g_portNameChars. With 200, index 0 gives PDT1
// followed by 196 X; a smaller setting never shortens the name.
std::string portName(ULONG i) {
    std::string n = "PDT" + std::to_string(i + 1);
    if (g_portNameChars > n.size())
        n.append(g_portNameChars - n.size(), 'X');
    return n;
}

ULONG APIENTRY SplPdEnumPort(HAB hab, PVOID pBuf, ULONG cbBuf, PULONG pulReturned, PULONG pulTotal,
                             PULONG pcbNeeded) {
    // Logged before anything is written, because area() must see the buffer and *pcbNeeded as the
    // caller left them.
    note("SPLPDENUMPORT hab=%lu buf=%s cb=%lu needed=%lu", static_cast<unsigned long>(hab),
         area(pBuf, cbBuf).c_str(), static_cast<unsigned long>(cbBuf), static_cast<unsigned long>(*pcbNeeded));
    // As many ports as fit: the array first, the strings from the end.
    char *base = static_cast<char *>(pBuf);
    ULONG fit = 0;
    // strEnd is the lowest byte taken by strings and moves down, while the array of fit entries
    // grows up from the start.
    size_t strEnd = cbBuf;
    for (ULONG i = 0; i < g_ports; ++i) {
        std::string name = portName(i), desc = "Test port " + std::to_string(i + 1);
        // The 2 is for the two terminating NULs. With names of 200 characters, port 1 needs 200 +
        // 11 + 2 = 213 bytes of strings.
        size_t need = name.size() + desc.size() + 2;
        // Stops before the grown array would meet the strings. It also keeps need within strEnd,
        // so the subtraction below cannot wrap. A port that does not fit changes no return code;
        // it shows only as a returned count below the total.
        if ((fit + 1) * sizeof(PORTNAMES) + need > strEnd)
            break;
        strEnd -= need;
        memcpy(base + strEnd, name.c_str(), name.size() + 1);
        memcpy(base + strEnd + name.size() + 1, desc.c_str(), desc.size() + 1);
        PORTNAMES *pn = reinterpret_cast<PORTNAMES *>(base) + fit;
        pn->pszPortName = base + strEnd;
        pn->pszPortDesc = base + strEnd + name.size() + 1;
        ++fit;
    }
    *pulReturned = g_portsReturned != ~0u ? g_portsReturned : fit;
    *pulTotal = g_ports;
    if (g_cbNeeded != 0)
        *pcbNeeded = g_cbNeeded;
    return rcOf("SPLPDENUMPORT");
}

ULONG APIENTRY SplPdGetPortIcon(HAB hab, PULONG pid) {
    note("SPLPDGETPORTICON hab=%lu", static_cast<unsigned long>(hab));
    *pid = g_iconId;
    return rcOf("SPLPDGETPORTICON");
}

ULONG APIENTRY SplPdInstallPort(HAB hab, PSZ port) {
    note("SPLPDINSTALLPORT hab=%lu %s", static_cast<unsigned long>(hab), str(port).c_str());
    return rcOf("SPLPDINSTALLPORT");
}

ULONG APIENTRY SplPdRemovePort(HAB hab, PSZ port) {
    note("SPLPDREMOVEPORT hab=%lu %s", static_cast<unsigned long>(hab), str(port).c_str());
    return rcOf("SPLPDREMOVEPORT");
}

ULONG APIENTRY SplPdSetPort(HAB hab, PSZ port, PULONG pfl) {
    // The note comes first because *pfl is both input and output: the line shows the caller's
    // flag, and g_flModified then replaces it.
    note("SPLPDSETPORT hab=%lu %s modified=%lu", static_cast<unsigned long>(hab), str(port).c_str(),
         static_cast<unsigned long>(*pfl));
    *pfl = g_flModified;
    return rcOf("SPLPDSETPORT");
}

ULONG APIENTRY SplPdRemoteSetPort(HAB hab, PSZ computer, PSZ port, PULONG pfl) {
    note("SPLPDREMOTESETPORT hab=%lu %s %s modified=%lu", static_cast<unsigned long>(hab), str(computer).c_str(),
         str(port).c_str(), static_cast<unsigned long>(*pfl));
    *pfl = g_flModified;
    return rcOf("SPLPDREMOTESETPORT");
}

ULONG APIENTRY SplPdGetPortConfig(HAB hab, PSZ port, ULONG ul, PVOID pv, PVOID pBuf, PULONG pcb) {
    note("SPLPDGETPORTCONFIG hab=%lu %s reserved=%lu,%s buf=%s", static_cast<unsigned long>(hab),
         str(port).c_str(), static_cast<unsigned long>(ul), pv ? "set" : "null", area(pBuf, *pcb).c_str());
    char *base = static_cast<char *>(pBuf);
    CONFIGINFOLIST *list = static_cast<CONFIGINFOLIST *>(pBuf);
    // Room for all g_keys array entries is set aside first, and the key names follow directly
    // behind.
    size_t head = offsetof(CONFIGINFOLIST, PortConfig) + g_keys * sizeof(CONFIGINFO);
    size_t at = head;
    ULONG written = 0;
    for (ULONG i = 0; i < g_keys; ++i) {
        std::string key = "KEY" + std::to_string(i + 1);
        // Since at starts behind the whole array, passing this check also means that entry i lies
        // inside the buffer.
        if (at + key.size() + 1 > *pcb)
            break;
        memcpy(base + at, key.c_str(), key.size() + 1);
        list->PortConfig[i].pszKeyName = base + at;
        list->PortConfig[i].cbBuf = 0;
        list->PortConfig[i].pBuf = nullptr;
        at += key.size() + 1;
        ++written;
    }
    // g_keysReported can claim a count that differs from the entries written. *pcb then becomes
    // the end of the last name: with the default four keys, head plus 4 * 5 = 20 bytes.
    list->ulItems = g_keysReported != ~0u ? g_keysReported : written;
    *pcb = static_cast<ULONG>(at);
    return rcOf("SPLPDGETPORTCONFIG");
}

// ---------------------------------------------------------------------------
// The test's controls.

ULONG APIENTRY PdTestReset(void) {
    // These values repeat the initialisers at the top; a new setting must be added in both places,
    // or it carries over from one test to the next.
    g_last.clear();
    g_rc.clear();
    g_handle = 77;
    g_deviceFlags = 5;
    g_ports = 2;
    g_portsReturned = ~0u;
    g_cbNeeded = 0;
    g_portNameChars = 0;
    g_keys = 4;
    g_keysReported = ~0u;
    g_iconId = 0;
    g_flModified = 1;
    return 0;
}

ULONG APIENTRY PdTestSetRc(PCSZ pszEntry, ULONG rc) {
    // The code stays in force for every later call of that entry point until it is overwritten or
    // PdTestReset clears the map.
    g_rc[pszEntry] = rc;
    return 0;
}

ULONG APIENTRY PdTestSetValue(PCSZ pszWhat, ULONG value) {
    // An unknown name is ignored and still returns 0, so a misspelt setting shows no error.
    // Storing ~0u in "returned" or "keysreported" brings back the real count.
    std::string w = pszWhat;
    if (w == "handle")
        g_handle = value;
    else if (w == "deviceflags")
        g_deviceFlags = value;
    else if (w == "ports")
        g_ports = value;
    else if (w == "returned")
        g_portsReturned = value;
    else if (w == "needed")
        g_cbNeeded = value;
    else if (w == "portnamechars")
        g_portNameChars = value;
    else if (w == "keys")
        g_keys = value;
    else if (w == "keysreported")
        g_keysReported = value;
    else if (w == "icon")
        g_iconId = value;
    else if (w == "modified")
        g_flModified = value;
    return 0;
}

ULONG APIENTRY PdTestLastCall(PSZ pszBuf, ULONG cbBuf) {
    // Must come before the cbBuf - 1 below, which would wrap for 0. The recorded line is kept in
    // this case.
    if (cbBuf == 0)
        return 0;
    size_t n = g_last.size() < cbBuf - 1 ? g_last.size() : cbBuf - 1;
    memcpy(pszBuf, g_last.data(), n);
    pszBuf[n] = '\0';
    // Reading consumes the line, even when it was cut to fit, so an empty answer means no driver
    // call since the last read. The returned length leaves out the NUL.
    g_last.clear();
    return static_cast<ULONG>(n);
}

// Callers look these up by the quoted name, which is also the key that rcOf uses, so the two
// spellings must stay the same. The binding test expects the lookup of SPLPDRESETABORT to fail
// with 127, so adding it here would break that test.
const CALYXEXPORT kEntries[] = {
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDOPEN, "SPLPDOPEN", SplPdOpen),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDCLOSE, "SPLPDCLOSE", SplPdClose),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDWRITE, "SPLPDWRITE", SplPdWrite),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDNEWPAGE, "SPLPDNEWPAGE", SplPdNewPage),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDABORTDOC, "SPLPDABORTDOC", SplPdAbortDoc),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDQUERY, "SPLPDQUERY", SplPdQuery),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDSET, "SPLPDSET", SplPdSet),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDSENDCMD, "SPLPDSENDCMD", SplPdSendCmd),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDENUMPORT, "SPLPDENUMPORT", SplPdEnumPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDGETPORTICON, "SPLPDGETPORTICON", SplPdGetPortIcon),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDINSTALLPORT, "SPLPDINSTALLPORT", SplPdInstallPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDREMOVEPORT, "SPLPDREMOVEPORT", SplPdRemovePort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDSETPORT, "SPLPDSETPORT", SplPdSetPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDREMOTESETPORT, "SPLPDREMOTESETPORT", SplPdRemoteSetPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDGETPORTCONFIG, "SPLPDGETPORTCONFIG", SplPdGetPortConfig),
    CALYX_EXPORT_ENTRY(PDTEST_ORD_RESET, "PDTESTRESET", PdTestReset),
    CALYX_EXPORT_ENTRY(PDTEST_ORD_SETRC, "PDTESTSETRC", PdTestSetRc),
    CALYX_EXPORT_ENTRY(PDTEST_ORD_SETVALUE, "PDTESTSETVALUE", PdTestSetValue),
    CALYX_EXPORT_ENTRY(PDTEST_ORD_LASTCALL, "PDTESTLASTCALL", PdTestLastCall),
};

} // namespace

CALYX_EXPORT_TABLE(kEntries);
