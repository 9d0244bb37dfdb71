// The vxspl tool's commands for the parallel ports:
//
//   vxspl lpt PORT                    the port's settings
//   vxspl lpt PORT set KEY VALUE      change one ("-" removes the key)
//
// The port's device driver (VXLPT.SYS) is reached through the module
// loader, as the kernel reaches it, so the spooler never links it.
#include <calyx/devdrv.h>
#include <calyx/kernel.h>
#include <calyx/spltool.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Holds only the command lines, without a "usage:" heading, because usage() prints them under its
// own heading and CalyxLptToolUsage hands out the same text.
const char kUsage[] = "  lpt PORT                    show the settings of parallel port PORT (LPT1 to LPT3)\n"
                      "  lpt PORT set KEY VALUE      change one of them (VALUE - removes the key)\n";

// Status 2 marks a malformed command line; failed() gives 1 for a call that was made and went
// wrong.
int usage() {
    fprintf(stderr, "usage: vxspl [--root DIR] COMMAND\n%s", kUsage);
    return 2;
}

int failed(const char *what, APIRET rc) {
    fprintf(stderr, "vxspl: %s failed, rc = %lu\n", what, static_cast<unsigned long>(rc));
    return 1;
}

} // namespace

CALYX_EXTERN_C int APIENTRY CalyxLptTool(int argc, char **argv) {
    if (argc < 1 || argv == nullptr)
        return 2;
    std::vector<std::string> a(argv, argv + argc);
    // Two words show a port and five, with "set" third, change it: "lpt LPT1 set KEY" has four and
    // ends in usage(). a[0] is not checked.
    if (!(a.size() == 2 || (a.size() == 5 && a[2] == "set")) || a[1].empty())
        return usage();
    HMODULE hmod = 0;
    char fail[128] = {0};
    APIRET rc = DosLoadModule(fail, sizeof fail, LPT_DRIVER_MODULE, &hmod);
    if (rc != NO_ERROR)
        return failed("loading the parallel-port driver " LPT_DRIVER_MODULE, rc);
    // Once the module is loaded, both branches set status instead of returning, so that every path
    // reaches DosFreeModule.
    int status;
    PFN pfn = nullptr;
    if (a.size() == 2) {
        if ((rc = DosQueryProcAddr(hmod, 0, LPTDRV_SHOW, &pfn)) != NO_ERROR) {
            status = failed(LPTDRV_SHOW, rc);
        } else {
            auto show = reinterpret_cast<PFNLPTSHOW>(reinterpret_cast<void (*)(void)>(pfn));
            ULONG needed = 0;
            rc = show(a[1].c_str(), nullptr, 0, &needed);
            // The first call passes no buffer and asks for the size. At least one zeroed byte is
            // allocated, so text.data() is a valid empty string even when needed stays 0.
            std::vector<char> text(needed > 0 ? needed : 1);
            if (rc == 2123)
                rc = show(a[1].c_str(), text.data(), static_cast<ULONG>(text.size()), &needed);
            // This only adds a plainer message; failed() still prints the rc and sets the status.
            if (rc == ERROR_FILE_NOT_FOUND)
                fprintf(stderr, "vxspl: %s is not a parallel port (LPT1 to LPT3)\n", a[1].c_str());
            status = rc == NO_ERROR ? (fputs(text.data(), stdout), 0) : failed("showing the port", rc);
        }
    } else {
        if ((rc = DosQueryProcAddr(hmod, 0, LPTDRV_SET, &pfn)) != NO_ERROR) {
            status = failed(LPTDRV_SET, rc);
        } else {
            auto set = reinterpret_cast<PFNLPTSET>(reinterpret_cast<void (*)(void)>(pfn));
            // A value of "-" goes to the driver unchanged; nothing here treats it specially.
            rc = set(a[1].c_str(), a[3].c_str(), a[4].c_str());
            if (rc == ERROR_FILE_NOT_FOUND)
                fprintf(stderr, "vxspl: %s is not a parallel port (LPT1 to LPT3)\n", a[1].c_str());
            else if (rc == ERROR_INVALID_NAME)
                fprintf(stderr, "vxspl: %s is not a setting of the parallel port\n", a[3].c_str());
            else if (rc == ERROR_INVALID_DATA)
                fprintf(stderr, "vxspl: %s does not take the value %s\n", a[3].c_str(), a[4].c_str());
            status = rc == NO_ERROR ? (printf("%s %s = %s\n", a[1].c_str(), a[3].c_str(), a[4].c_str()), 0)
                                    : failed("setting the port", rc);
        }
    }
    // The entry points got through pfn must not be called after this.
    DosFreeModule(hmod);
    return status;
}

// The text is static, so the caller must not free it.
CALYX_EXTERN_C const char *APIENTRY CalyxLptToolUsage(void) { return kUsage; }
