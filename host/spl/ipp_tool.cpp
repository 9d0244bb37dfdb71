// The vxspl tool's commands for IPP ports:
//
//   vxspl ipp add PORT URI [--printer NAME] [--queue NAME]
//   vxspl ipp list
//
// "add" puts the port on the printer URI through VXIPP.PDR (the driver
// checks the URI and tells the spooler of the port) and, when asked, a
// print device on the port and a queue printing to it.  The driver is
// reached through the module loader, so the spooler never links the IPP
// library.
#include <calyx/kernel.h>
#include <calyx/portdrv.h>
#include <calyx/spl.h>
#include <calyx/spltool.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// add() and list() load the driver from this fixed path, while CalyxPortUri takes the path of the
// driver from its caller.
const char kDriverModule[] = "C:\\CALYX\\DLL\\VXIPP.PDR";
const char kPrinterDriver[] = "XKENULL.XKE Null Printer";

// Shared text: usage() prints it under its own heading and CalyxIppToolUsage hands it out as it
// is, so it carries no heading and each line keeps its indent and newline.
const char kUsage[] =
    "  ipp add PORT URI [--printer NAME] [--queue NAME]\n"
    "                              put PORT on the IPP printer at URI (ipp:// or ipps://),\n"
    "                              with a print device and a queue on it when named\n"
    "  ipp list                    list the IPP ports and their URIs\n";

// This is a function type, not a pointer type, so entry() is asked for FNSETURI *; the PFN types
// used elsewhere are passed to it as they stand.
typedef ULONG(APIENTRY FNSETURI)(HAB, PSZ, PSZ);

// Bad arguments answer 2 and a failed call answers 1 through failed(), so a script can tell the
// two apart.
int usage() {
    fprintf(stderr, "usage: vxspl [--root DIR] COMMAND\n%s", kUsage);
    return 2;
}

int failed(const char *what, APIRET rc) {
    fprintf(stderr, "vxspl: %s failed, rc = %lu\n", what, static_cast<unsigned long>(rc));
    return 1;
}

// Looks an entry point up by name and answers null when the module lacks it, so callers test the
// result before the call. The pointer may be used only until DosFreeModule is called for hmod.
template <class T> T entry(HMODULE hmod, const char *name) {
    PFN pfn = nullptr;
    if (DosQueryProcAddr(hmod, 0, name, &pfn) != NO_ERROR)
        return nullptr;
    return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
}

// The port's configuration keys through the driver's SPLPDGETPORTCONFIG.
std::string configValue(PFNSPLPDGETPORTCONFIG get, const std::string &port, const char *key) {
    // The driver takes a writable, zero-ended name, so the port is copied into a vector and the
    // zero added by hand.
    std::vector<char> name(port.begin(), port.end());
    name.push_back(0);
    ULONG cb = 0;
    // The first call passes no buffer and only asks for the size. Any answer but NERR_BufTooSmall
    // with a size above zero means there is nothing to read, and the value counts as empty.
    if (get(0, name.data(), 0, nullptr, nullptr, &cb) != NERR_BufTooSmall || cb == 0)
        return "";
    std::vector<unsigned char> buf(cb);
    if (get(0, name.data(), 0, nullptr, buf.data(), &cb) != NO_ERROR)
        return "";
    const CONFIGINFOLIST *list = reinterpret_cast<const CONFIGINFOLIST *>(buf.data());
    for (ULONG i = 0; i < list->ulItems; ++i) {
        const CONFIGINFO &ci = list->PortConfig[i];
        // Keys are compared exactly, case included, and the first match wins. Returning a
        // std::string copies the text before buf goes away.
        if (ci.pszKeyName != nullptr && strcmp(ci.pszKeyName, key) == 0 && ci.pBuf != nullptr)
            return static_cast<const char *>(ci.pBuf);
    }
    return "";
}

int add(const std::vector<std::string> &a) {
    // CalyxIppTool has already checked that a[2] and a[3] exist and are not empty.
    std::string port = a[2], uri = a[3], printer, queue;
    // Options come in pairs from index 4. With "ipp add P1 URI --queue" the size is 5, so i + 1 =
    // 5 fails the test and usage is shown. This runs before the driver is loaded, so a bad command
    // line changes nothing. A repeated option keeps its last value.
    for (size_t i = 4; i < a.size(); i += 2) {
        if (i + 1 >= a.size() || a[i + 1].empty())
            return usage();
        if (a[i] == "--printer")
            printer = a[i + 1];
        else if (a[i] == "--queue")
            queue = a[i + 1];
        else
            return usage();
    }
    // A queue needs a print device to name. With only --queue Q1 on port P1, the device becomes P1
    // and Q1 prints to it; with only --printer, no queue is made.
    if (!queue.empty() && printer.empty())
        printer = port; // the print device takes the port's name
    HMODULE hmod = 0;
    char fail[128] = {0};
    APIRET rc = DosLoadModule(fail, sizeof fail, kDriverModule, &hmod);
    if (rc != NO_ERROR)
        return failed("loading the IPP port driver VXIPP.PDR", rc);
    auto setUri = entry<FNSETURI *>(hmod, "VXIPPSETPORTURI");
    // Errors from here on are kept in status instead of returned at once, so that every path
    // reaches DosFreeModule.
    int status = 0;
    if (setUri == nullptr) {
        status = failed("VXIPPSETPORTURI", ERROR_PROC_NOT_FOUND);
    } else {
        // An anchor block of the tool's own: the driver tells the spooler.
        rc = setUri(1, const_cast<PSZ>(port.c_str()), const_cast<PSZ>(uri.c_str()));
        // These two codes get messages of their own because the user can correct the argument;
        // other codes are printed as numbers.
        if (rc == ERROR_INVALID_NAME) {
            fprintf(stderr, "vxspl: %s is not a printer URI (ipp:// or ipps://, a host, an optional port, "
                            "a resource path; no user name or password)\n", uri.c_str());
            status = 1;
        } else if (rc == ERROR_INVALID_PARAMETER) {
            fprintf(stderr, "vxspl: %s is not a port name (1 to 32 letters, digits or _-$#)\n", port.c_str());
            status = 1;
        } else if (rc != NO_ERROR) {
            status = failed("setting the port's URI", rc);
        } else {
            printf("port %s on %s\n", port.c_str(), uri.c_str());
        }
    }
    DosFreeModule(hmod);
    if (status != 0)
        return status;
    // The order matters: the device names the port in pszLogAddr, and the queue names the device
    // in pszPrinters. A failing step ends the command and leaves what the earlier steps made.
    if (!printer.empty()) {
        PRDINFO3 d;
        // Fields not set below stay zero or null.
        memset(&d, 0, sizeof d);
        d.pszPrinterName = const_cast<PSZ>(printer.c_str());
        d.pszLogAddr = const_cast<PSZ>(port.c_str());
        d.pszDrivers = const_cast<PSZ>(kPrinterDriver);
        d.pszComment = const_cast<PSZ>("IPP printer");
        if ((rc = SplCreateDevice(nullptr, 3, &d, sizeof d)) != NO_ERROR)
            return failed("SplCreateDevice", rc);
        printf("printer %s on %s\n", printer.c_str(), port.c_str());
    }
    if (!queue.empty()) {
        PRQINFO3 q;
        memset(&q, 0, sizeof q);
        q.pszName = const_cast<PSZ>(queue.c_str());
        q.uPriority = PRQ_DEF_PRIORITY;
        q.pszPrinters = const_cast<PSZ>(printer.c_str());
        q.pszDriverName = const_cast<PSZ>(kPrinterDriver);
        q.pszComment = const_cast<PSZ>("IPP printer queue");
        if ((rc = SplCreateQueue(nullptr, 3, &q, sizeof q)) != NO_ERROR)
            return failed("SplCreateQueue", rc);
        printf("queue %s on %s\n", queue.c_str(), printer.c_str());
    }
    return 0;
}

int list() {
    HMODULE hmod = 0;
    char fail[128] = {0};
    APIRET rc = DosLoadModule(fail, sizeof fail, kDriverModule, &hmod);
    if (rc != NO_ERROR)
        return failed("loading the IPP port driver VXIPP.PDR", rc);
    auto enumPort = entry<PFNSPLPDENUMPORT>(hmod, "SPLPDENUMPORT");
    auto get = entry<PFNSPLPDGETPORTCONFIG>(hmod, "SPLPDGETPORTCONFIG");
    int status = 0;
    ULONG n = 0, total = 0, needed = 0;
    if (enumPort == nullptr || get == nullptr) {
        status = failed("binding VXIPP.PDR", ERROR_PROC_NOT_FOUND);
    } else {
        // The first call only asks for the size. If it already answers NO_ERROR, the second call
        // is skipped and n is used as it stands, so with no ports just the heading is printed.
        rc = enumPort(0, nullptr, 0, &n, &total, &needed);
        std::vector<unsigned char> buf(needed > 0 ? needed : 1);
        if (rc == NERR_BufTooSmall)
            rc = enumPort(0, buf.data(), needed, &n, &total, &needed);
        if (rc != NO_ERROR) {
            status = failed("SPLPDENUMPORT", rc);
        } else {
            printf("%-12s %s\n", "PORT", "URI");
            const PORTNAMES *p = reinterpret_cast<const PORTNAMES *>(buf.data());
            for (ULONG i = 0; i < n; ++i) {
                // configValue calls into the driver for each port, so the module must stay loaded
                // until the loop has ended.
                std::string uri = configValue(get, p[i].pszPortName, "URI");
                printf("%-12s %s\n", p[i].pszPortName, uri.empty() ? "-" : uri.c_str());
            }
        }
    }
    DosFreeModule(hmod);
    return status;
}

} // namespace

CALYX_EXTERN_C int APIENTRY CalyxIppTool(int argc, char **argv) {
    if (argc < 1 || argv == nullptr)
        return 2;
    // a[0] is the command group's own name, so the subcommand is a[1]. "list" takes no further
    // arguments; with one more it falls through to usage().
    std::vector<std::string> a(argv, argv + argc);
    if (a.size() == 2 && a[1] == "list")
        return list();
    if (a.size() >= 4 && a[1] == "add" && !a[2].empty() && !a[3].empty())
        return add(a);
    return usage();
}

CALYX_EXTERN_C const char *APIENTRY CalyxIppToolUsage(void) { return kUsage; }

CALYX_EXTERN_C int APIENTRY CalyxPortUri(PCSZ pszPort, PCSZ pszDriverPath, char *pszUri, ULONG cchUri) {
    if (pszUri == nullptr || cchUri == 0)
        return 0;
    // Ended here first, so that each later failure leaves an empty string and answers 0.
    pszUri[0] = '\0';
    if (pszPort == nullptr || pszDriverPath == nullptr || *pszDriverPath == '\0')
        return 0;
    HMODULE hmod = 0;
    char fail[128] = {0};
    if (DosLoadModule(fail, sizeof fail, pszDriverPath, &hmod) != NO_ERROR)
        return 0;
    auto get = entry<PFNSPLPDGETPORTCONFIG>(hmod, "SPLPDGETPORTCONFIG");
    std::string uri = get != nullptr ? configValue(get, pszPort, "URI") : "";
    // uri is a copy of its own, so the driver can go before the text is handed over.
    DosFreeModule(hmod);
    snprintf(pszUri, cchUri, "%s", uri.c_str());
    return static_cast<int>(strlen(pszUri));
}
