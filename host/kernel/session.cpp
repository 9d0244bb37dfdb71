// System information and program start: DosQuerySysInfo and
// DosStartSession.
//
// Drive C is the boot drive.  The only program a session can start on
// this host is the system editor, C:\CALYX\E.EXE (on the boot drive): it
// stands for the user's own editor, $VISUAL, else $EDITOR, else the
// desktop's opener, started on its own (a new session, never waited for)
// with the host file its Calyx argument names.  The editor's command is
// split at blanks and run directly, never through a shell, so neither the
// variable nor the file name can make it run anything else.
#include <calyx/kernel.h>

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr ULONG kBootDrive = 3; // C

std::atomic<PFNSESSIONHOOK> g_sessionHook{nullptr};
std::atomic<ULONG> g_nextSession{1};

// A caller's text, copied with its end checked; false when it is not
// readable or longer than cbMax.
bool copyText(PCSZ src, std::string &out, size_t cbMax) {
    out.clear();
    if (src == nullptr)
        return true;
    for (size_t i = 0; i < cbMax; ++i) {
        char c;
        if (!CalyxCopyChecked(&c, src + i, 1))
            return false;
        if (c == '\0')
            return true;
        out += c;
    }
    return false;
}

// Is the program named the system editor, "E.EXE" in C:\CALYX of the boot
// drive (a name without a drive or folder is looked for there too)?
bool isSystemEditor(const std::string &name) {
    std::string n = name;
    for (char &c : n)
        if (c == '/')
            c = '\\';
    if (strcasecmp(n.c_str(), "E.EXE") == 0 || strcasecmp(n.c_str(), "E") == 0)
        return true;
    if (n.size() >= 2 && n[1] == ':') {
        if (toupper(static_cast<unsigned char>(n[0])) != 'A' + static_cast<int>(kBootDrive) - 1)
            return false;
        n = n.substr(2);
    }
    return strcasecmp(n.c_str(), "\\CALYX\\E.EXE") == 0 || strcasecmp(n.c_str(), "\\CALYX\\E") == 0;
}

std::vector<std::string> words(const std::string &s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Starts argv on its own: a new session (its own session id) whose end a
// detached thread waits for, so that no zombie is left.
APIRET spawnDetached(const std::vector<std::string> &argv, PID *ppid) {
    std::vector<char *> av;
    for (const auto &a : argv)
        av.push_back(const_cast<char *>(a.c_str()));
    av.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, av[0], nullptr, &attr, av.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return rc == ENOENT || rc == EACCES ? ERROR_FILE_NOT_FOUND : ERROR_NOT_ENOUGH_MEMORY;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (ppid)
        *ppid = static_cast<PID>(pid);
    return NO_ERROR;
}

} // namespace

CALYX_EXTERN_C APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    if (iStart == 0 || iLast < iStart || pBuf == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (static_cast<uint64_t>(iLast - iStart + 1) * sizeof(ULONG) > cbBuf)
        return ERROR_BUFFER_OVERFLOW;
    for (ULONG i = iStart; i <= iLast; ++i) {
        ULONG v = 0;
        switch (i) {
        case QSV_BOOT_DRIVE:
            v = kBootDrive;
            break;
        default:
            if (i > 26)
                return ERROR_INVALID_PARAMETER;
            break;
        }
        if (!CalyxCopyChecked(static_cast<ULONG *>(pBuf) + (i - iStart), &v, sizeof v))
            return ERROR_INVALID_PARAMETER;
    }
    return NO_ERROR;
}

CALYX_EXTERN_C VOID APIENTRY CalyxSetSessionHook(PFNSESSIONHOOK pfn) { g_sessionHook.store(pfn); }

CALYX_EXTERN_C APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
    STARTDATA sd;
    if (psd == nullptr || !CalyxCopyChecked(&sd, psd, sizeof sd))
        return ERROR_INVALID_PARAMETER;
    std::string name, inputs;
    if (!copyText(sd.PgmName, name, 260) ||
        !copyText(reinterpret_cast<PCSZ>(sd.PgmInputs), inputs, 1024))
        return ERROR_INVALID_PARAMETER;
    if (name.empty())
        return ERROR_FILE_NOT_FOUND;
    if (!isSystemEditor(name))
        return ERROR_FILE_NOT_FOUND;
    ULONG session = g_nextSession.fetch_add(1);
    if (PFNSESSIONHOOK hook = g_sessionHook.load()) {
        if (hook(name.c_str(), inputs.c_str())) {
            if (pidSession)
                CalyxCopyChecked(pidSession, &session, sizeof session);
            return NO_ERROR;
        }
    }
    std::vector<std::string> argv;
    for (const char *var : {"VISUAL", "EDITOR"}) {
        const char *v = getenv(var);
        if (v != nullptr && *v != '\0') {
            argv = words(v);
            if (!argv.empty())
                break;
        }
    }
    if (argv.empty())
        argv.push_back("xdg-open");
    // Each argument is a Calyx path, given to the editor as the host file.
    for (const std::string &arg : words(inputs)) {
        char host[4096];
        argv.push_back(CalyxMapPath(arg.c_str(), host, sizeof host) == NO_ERROR ? std::string(host) : arg);
    }
    PID pid = 0;
    APIRET rc = spawnDetached(argv, &pid);
    if (rc != NO_ERROR)
        return rc;
    if (pidSession)
        CalyxCopyChecked(pidSession, &session, sizeof session);
    if (ppid)
        CalyxCopyChecked(ppid, &pid, sizeof pid);
    return NO_ERROR;
}
