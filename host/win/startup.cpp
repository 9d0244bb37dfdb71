// Start-up of a program on this host: the host's own options, drive C and
// the face.  Without --script the program gets the Qt face, loaded from
// libvxwinqt beside this library only then: a script run never maps the
// GUI toolkit.
#include "core.h"
#include "record.h"

#include <calyx/host.h>
#include <calyx/kernel.h>

#include <dlfcn.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#ifndef PRNPROBE_VERSION
#define PRNPROBE_VERSION "0"
#endif

namespace vxwin {
bool InstallScriptPath(const char *path);
void SetScriptJunit(const char *path, const char *suite);
std::string RunSuite(const std::string &dir, const char *junit, std::string &childJunit);

namespace {

const char kUsage[] =
    "usage: prnprobe [--script FILE|DIR|-] [--junit FILE] [--root DIR | --fresh [--keep]] [Qt options]\n"
    "  --script FILE  run headless: FILE (or - for standard input) answers the\n"
    "                 dialogs and the transcript goes to standard output\n"
    "  --script DIR   run every *.pps of DIR in name order, each on a fresh\n"
    "                 drive C (all on the --root given), one transcript each\n"
    "  --junit FILE   with --script: also write a JUnit XML report to FILE\n"
    "  --record FILE  in the window: write the session as a script that replays it\n"
    "  --record-expect  with --record: also write what the session showed as\n"
    "                 expectations (expect log, expect window)\n"
    "  --transcript FILE  in the window: write the session's transcript to FILE\n"
    "  --root DIR     the host directory that stands for drive C\n"
    "                 (default: $XDG_DATA_HOME/prnprobe/root)\n"
    "  --fresh        a new temporary drive C with factory defaults, removed\n"
    "                 when the program ends\n"
    "  --keep         with --fresh: keep the temporary drive C (its path is\n"
    "                 printed on standard error)\n"
    "  --help         this text\n"
    "  --version      the program's version\n";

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

[[noreturn]] void usageError(const std::string &why) {
    fprintf(stderr, "prnprobe: %s\n%s", why.c_str(), kUsage);
    exit(2);
}

// ---- the temporary drive C of --fresh

std::string g_freshRoot;
// Set while the temporary drive C is being made, and once its name is known.
std::atomic<bool> g_freshPending{false}, g_freshReady{false};
// Held by the window thread while it lays out the temporary drive C: a
// signal's removal waits for it, or the layout would make folders again
// in a drive C that was just removed.
std::timed_mutex g_freshLayout;

int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
    remove(path);
    return 0;
}

// At a signal the other threads still run and may be making files in it
// at that moment: the removal is repeated until the folder stays gone.
VOID APIENTRY removeFreshRoot(void) {
    // A signal while the folder is being made waits for its name.
    for (int i = 0; i < 200 && g_freshPending.load() && !g_freshReady.load(); ++i)
        usleep(1000);
    if (!g_freshReady.load() || g_freshRoot.empty())
        return;
    std::unique_lock<std::timed_mutex> layout(g_freshLayout, std::defer_lock);
    (void)layout.try_lock_for(std::chrono::seconds(2));
    for (int i = 0; i < 50; ++i) {
        nftw(g_freshRoot.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        struct stat st;
        if (lstat(g_freshRoot.c_str(), &st) != 0)
            break;
        usleep(2000);
    }
    g_freshRoot.clear();
}

// ---- the display

bool unixSocketAnswers(const std::string &path, bool abstract) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    size_t off = abstract ? 1 : 0;
    if (path.size() + off >= sizeof sa.sun_path) {
        close(fd);
        return false;
    }
    memcpy(sa.sun_path + off, path.data(), path.size());
    socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + off + path.size() + (abstract ? 0 : 1));
    bool ok = connect(fd, reinterpret_cast<sockaddr *>(&sa), len) == 0;
    close(fd);
    return ok;
}

// An X display named by DISPLAY: a local one must answer on its socket; a
// remote one is taken on trust (the toolkit reports it if it does not).
bool xDisplayAnswers() {
    const char *d = getenv("DISPLAY");
    if (!d || !*d)
        return false;
    std::string disp = d;
    size_t colon = disp.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = disp.substr(0, colon);
    if (!host.empty() && host != "unix")
        return true;
    std::string num = disp.substr(colon + 1);
    num = num.substr(0, num.find('.'));
    if (num.empty() || num.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::string path = "/tmp/.X11-unix/X" + num;
    return unixSocketAnswers(path, false) || unixSocketAnswers(path, true);
}

bool waylandAnswers() {
    const char *w = getenv("WAYLAND_DISPLAY");
    if (!w || !*w)
        return false;
    std::string path = w;
    if (path[0] != '/') {
        const char *run = getenv("XDG_RUNTIME_DIR");
        if (!run || !*run)
            return false;
        path = std::string(run) + "/" + path;
    }
    return unixSocketAnswers(path, false);
}

// Whether the window can be shown: a platform that needs no display
// (offscreen, minimal, vnc ...) always can.
bool haveDisplay(const std::string &platformArg) {
    std::string platform = platformArg;
    if (platform.empty()) {
        const char *p = getenv("QT_QPA_PLATFORM");
        platform = p ? p : "";
    }
    platform = platform.substr(0, platform.find(':'));
    platform = platform.substr(0, platform.find(';'));
    if (platform.empty())
        return xDisplayAnswers() || waylandAnswers();
    if (platform == "xcb")
        return xDisplayAnswers();
    if (platform.rfind("wayland", 0) == 0)
        return waylandAnswers();
    return true;
}

using PFNQTINSTALL = void (*)(int *, char **);

// libvxwinqt from the folder of this library (the build's lib folder, or
// where the host libraries are installed).
PFNQTINSTALL loadQtFace(std::string &why) {
    Dl_info info{};
    std::string dir;
    if (dladdr(reinterpret_cast<void *>(&CalyxHostStartup), &info) && info.dli_fname) {
        dir = info.dli_fname;
        size_t slash = dir.rfind('/');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    }
    void *h = dlopen((dir + "libvxwinqt.so").c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (!h && !dir.empty())
        h = dlopen("libvxwinqt.so", RTLD_LAZY | RTLD_GLOBAL);
    if (!h) {
        const char *e = dlerror();
        why = e ? e : "not found";
        return nullptr;
    }
    auto fn = reinterpret_cast<PFNQTINSTALL>(dlsym(h, "CalyxQtFaceInstall"));
    if (!fn)
        why = "libvxwinqt has no CalyxQtFaceInstall";
    return fn;
}

} // namespace

} // namespace vxwin

using namespace vxwin;

CALYX_EXTERN_C PCSZ APIENTRY CalyxHostUsage(void) { return kUsage; }

CALYX_EXTERN_C VOID APIENTRY CalyxHostStartup(int *pargc, char **argv) {
    int argc = *pargc;
    std::vector<char *> rest{argv[0]};
    const char *script = nullptr;
    const char *junit = nullptr;
    const char *recordPath = nullptr;
    const char *transcriptPath = nullptr;
    bool recordExpect = false;
    std::string root, platform;
    bool fresh = false, keep = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char *opt) -> const char * {
            if (i + 1 >= argc)
                usageError(std::string(opt) + " needs a value");
            return argv[++i];
        };
        if (a == "--script") {
            script = value("--script");
        } else if (a.rfind("--script=", 0) == 0) {
            script = argv[i] + 9;
        } else if (a == "--junit") {
            junit = value("--junit");
        } else if (a.rfind("--junit=", 0) == 0) {
            junit = argv[i] + 8;
        } else if (a == "--record") {
            recordPath = value("--record");
        } else if (a.rfind("--record=", 0) == 0) {
            recordPath = argv[i] + 9;
        } else if (a == "--record-expect") {
            recordExpect = true;
        } else if (a == "--transcript") {
            transcriptPath = value("--transcript");
        } else if (a.rfind("--transcript=", 0) == 0) {
            transcriptPath = argv[i] + 13;
        } else if (a == "--root") {
            root = value("--root");
        } else if (a.rfind("--root=", 0) == 0) {
            root = a.substr(7);
        } else if (a == "--fresh") {
            fresh = true;
        } else if (a == "--keep") {
            keep = true;
        } else if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            exit(0);
        } else if (a == "--version") {
            printf("prnprobe %s\n", PRNPROBE_VERSION);
            exit(0);
        } else if (a == "-platform" || a == "-style" || a == "-display" || a == "-geometry") {
            // Options the Qt face takes itself.
            rest.push_back(argv[i]);
            if (i + 1 < argc) {
                if (a == "-platform")
                    platform = argv[i + 1];
                rest.push_back(argv[++i]);
            }
        } else {
            usageError("unknown option '" + a + "'");
        }
    }
    if (fresh && !root.empty())
        usageError("--root and --fresh exclude each other");
    if (keep && !fresh)
        usageError("--keep goes with --fresh");
    if (junit && !script)
        usageError("--junit goes with --script");
    if (script && *script == '\0')
        usageError("--script needs a file name");
    if (script && (recordPath || transcriptPath))
        usageError(std::string(recordPath ? "--record" : "--transcript") + " goes with the window, not with --script");
    if (recordExpect && !recordPath)
        usageError("--record-expect goes with --record FILE");
    if ((recordPath && !*recordPath) || (transcriptPath && !*transcriptPath))
        usageError(std::string(recordPath && !*recordPath ? "--record" : "--transcript") + " needs a file name");

    // A folder is a suite: each of its scripts runs in a process of its
    // own, which goes on from here as if that script had been named.
    std::string suiteScript, suiteJunit;
    struct stat scriptStat;
    if (script && strcmp(script, "-") != 0 && stat(script, &scriptStat) == 0 && S_ISDIR(scriptStat.st_mode)) {
        suiteScript = RunSuite(script, junit, suiteJunit);
        script = suiteScript.c_str();
        junit = suiteJunit.empty() ? nullptr : suiteJunit.c_str();
        if (root.empty())
            fresh = true;
    }

    // The script is read, or the window's needs are checked, before
    // anything is made.
    PFNQTINSTALL qtInstall = nullptr;
    if (script) {
        InstallScriptPath(script);
        if (junit)
            SetScriptJunit(junit, script);
    } else {
        if (!haveDisplay(platform)) {
            fprintf(stderr, "prnprobe: the window needs a display, and none answers "
                            "(DISPLAY and WAYLAND_DISPLAY name none);\n"
                            "  prnprobe --script FILE runs without one (see --help)\n");
            exit(2);
        }
        std::string why;
        qtInstall = loadQtFace(why);
        if (!qtInstall) {
            fprintf(stderr, "prnprobe: the window's toolkit cannot be loaded: %s;\n"
                            "  prnprobe --script FILE runs without it (see --help)\n",
                    why.c_str());
            exit(2);
        }
    }

    // SIGINT, SIGTERM and SIGHUP end the program through its end hooks
    // (the temporary drive C is removed, the store closed).
    CalyxCatchEndSignals();
    std::unique_lock<std::timed_mutex> layout(g_freshLayout, std::defer_lock);
    if (fresh) {
        CalyxAtProcessEnd(removeFreshRoot);
        layout.lock();
        g_freshPending = true;
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/prnprobe-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            g_freshPending = false;
            layout.unlock();
            fprintf(stderr, "prnprobe: cannot make a temporary drive C under %s: %s\n",
                    tmp && *tmp ? tmp : "/tmp", strerror(errno));
            exit(2);
        }
        root = buf.data();
        if (keep) {
            fprintf(stderr, "prnprobe: the temporary drive C is kept in %s\n", root.c_str());
        } else {
            g_freshRoot = root;
            g_freshReady = true;
        }
    }
    if (root.empty())
        root = defaultRoot();
    APIRET rc = CalyxSetHostRoot(root.c_str());
    if (rc != NO_ERROR) {
        int err = errno;
        fprintf(stderr, "prnprobe: cannot use %s as drive C: %s\n", root.c_str(),
                rc == ERROR_ACCESS_DENIED ? "it is not writable"
                : rc == ERROR_PATH_NOT_FOUND && err == ENOTDIR ? "a file stands where a folder should be"
                : err ? strerror(err) : "it cannot be created");
        if (layout.owns_lock())
            layout.unlock();
        CalyxEndProcess(2);
    }
    if (layout.owns_lock())
        layout.unlock();
    // A recording that cannot be written is said at once; the window goes on.
    if (recordPath)
        vxwin::record::Start(recordPath, recordExpect, PRNPROBE_VERSION, root, fresh);
    if (transcriptPath)
        vxwin::record::StartTranscript(transcriptPath);
    for (size_t i = 0; i < rest.size(); ++i)
        argv[i] = rest[i];
    argv[rest.size()] = nullptr;
    *pargc = static_cast<int>(rest.size());
    if (qtInstall)
        qtInstall(pargc, argv);
}
