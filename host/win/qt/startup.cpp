// Start-up of a program on this host: the host's own options, drive C and
// the face.  Without --script the program gets the Qt face.
#include "../core.h"

#include <calyx/host.h>
#include <calyx/kernel.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace calyx::win {
void installScriptFile(const std::string &text);
void installQtFace(int *pargc, char **argv);
} // namespace calyx::win

namespace {

const char kUsage[] =
    "usage: prnprobe [--script FILE|-] [--root DIR | --fresh] [Qt options]\n"
    "  --script FILE  run headless: FILE (or - for standard input) answers the\n"
    "                 dialogs and the transcript goes to standard output\n"
    "  --root DIR     the host directory that stands for drive C\n"
    "                 (default: $XDG_DATA_HOME/prnprobe/root)\n"
    "  --fresh        a new temporary drive C with factory defaults\n"
    "  --help         this text\n";

// Tries XDG_DATA_HOME, then HOME, then the password database, then /tmp. A relative or empty
// XDG_DATA_HOME is ignored, so with HOME=/home/u the result is /home/u/.local/share/prnprobe/root.
std::string defaultRoot() {
    const char *xdg = getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char *home = getenv("HOME");
        if (!home || !*home) {
            struct passwd *pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.local/share";
    }
    return base + "/prnprobe/root";
}

// Ends the process with status 2, so callers need no return path after it; the value lambda below
// relies on that.
[[noreturn]] void usageError(const std::string &why) {
    fprintf(stderr, "prnprobe: %s\n%s", why.c_str(), kUsage);
    exit(2);
}

} // namespace

extern "C" PCSZ APIENTRY CalyxHostUsage(void) { return kUsage; }

// Parses the options, fixes drive C, then installs either the script or the Qt face. On return
// *pargc and argv hold just the program name and the options meant for Qt.
extern "C" VOID APIENTRY CalyxHostStartup(int *pargc, char **argv) {
    int argc = *pargc;
    std::vector<char *> rest{argv[0]};
    const char *script = nullptr;
    std::string root;
    bool fresh = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference: taking the value also advances the loop, so the value is not
        // parsed as an option itself.
        auto value = [&](const char *opt) -> const char * {
            if (i + 1 >= argc)
                usageError(std::string(opt) + " needs a value");
            return argv[++i];
        };
        if (a == "--script") {
            script = value("--script");
        } else if (a.rfind("--script=", 0) == 0) {
            // Skips the 9 characters of "--script=". The pointer goes into argv rather than into
            // a, which dies at the end of this pass.
            script = argv[i] + 9;
        } else if (a == "--root") {
            root = value("--root");
        } else if (a.rfind("--root=", 0) == 0) {
            // An empty value counts as no --root at all, so the default applies and --fresh is
            // still accepted.
            root = a.substr(7);
        } else if (a == "--fresh") {
            fresh = true;
        } else if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            exit(0);
        } else if (a == "-platform" || a == "-style" || a == "-display" || a == "-geometry") {
            // Options the Qt face takes itself.
            rest.push_back(argv[i]);
            // As the last argument, such an option is passed on alone instead of ending in a usage
            // error.
            if (i + 1 < argc)
                rest.push_back(argv[++i]);
        } else {
            usageError("unknown option '" + a + "'");
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (fresh && !root.empty())
        usageError("--root and --fresh exclude each other");
    if (fresh) {
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/prnprobe-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated
        // copy.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            fprintf(stderr, "prnprobe: cannot make a temporary drive C under %s: %s\n",
                    tmp && *tmp ? tmp : "/tmp", strerror(errno));
            exit(2);
        }
        root = buf.data();
    }
    if (root.empty())
        root = defaultRoot();
    APIRET rc = CalyxSetHostRoot(root.c_str());
    if (rc != NO_ERROR) {
        fprintf(stderr, "prnprobe: cannot use %s as drive C: %s\n", root.c_str(),
                rc == ERROR_ACCESS_DENIED ? "not writable" : "it cannot be created");
        exit(2);
    }
    if (script) {
        std::string text;
        // Standard input is read to its end before the script is installed.
        if (strcmp(script, "-") == 0) {
            std::stringstream ss;
            ss << std::cin.rdbuf();
            text = ss.str();
        } else {
            std::ifstream in(script, std::ios::binary);
            if (!in) {
                fprintf(stderr, "prnprobe: cannot read script %s: %s\n", script, strerror(errno));
                exit(2);
            }
            std::stringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
        calyx::win::installScriptFile(text);
        // rest never outgrows the original argv, so the write-back fits. For "prnprobe --script t
        // -style x" argc drops from 5 to 3 and argv[3] becomes the terminator.
        for (size_t i = 0; i < rest.size(); ++i)
            argv[i] = rest[i];
        argv[rest.size()] = nullptr;
        *pargc = static_cast<int>(rest.size());
        return;
    }
    for (size_t i = 0; i < rest.size(); ++i)
        argv[i] = rest[i];
    argv[rest.size()] = nullptr;
    *pargc = static_cast<int>(rest.size());
    // Comes after the write-back, so the face sees the reduced argument list without --root or
    // --fresh.
    calyx::win::installQtFace(pargc, argv);
}
