// The end of the process: what has to be undone however it ends (a normal
// return from main, DosExit, a fatal script error, SIGINT or SIGTERM).
// Hooks run once, last registered first, in the process that registered
// them (never in a forked child).
#include <calyx/kernel.h>

#include <pthread.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

std::mutex g_endLock;
std::vector<PFNENDHOOK> g_endHooks;
pid_t g_hookPid = 0;

void runEndHooks() {
    std::vector<PFNENDHOOK> hooks;
    {
        std::lock_guard<std::mutex> g(g_endLock);
        if (g_hookPid != getpid())
            return;
        hooks.swap(g_endHooks);
    }
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        (*it)();
}

// Every registration adds an atexit entry: the first of them to run (the
// last one added) runs every hook while the statics the hooks use (those
// made before the hook was registered) still exist; the others find
// nothing left.
void atExit() { runEndHooks(); }

// A caught signal: with no hook registered the process ends as the
// signal would end it, at once; otherwise the end thread is woken (write
// is safe in a handler) and runs the hooks.
int g_wakeFd = -1;
std::atomic<bool> g_haveHooks{false};

void onEndSignal(int sig) {
    if (!g_haveHooks.load()) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    unsigned char b = static_cast<unsigned char>(sig);
    if (write(g_wakeFd, &b, 1) != 1) {
        signal(sig, SIG_DFL);
        raise(sig);
    }
}

void *endThread(void *arg) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    unsigned char b = 0;
    while (read(fd, &b, 1) != 1) {
    }
    int sig = b;
    runEndHooks();
    // Ends the way the signal ends a process, for the parent to see.
    signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// The thread that runs the hooks at a signal, made with the first hook.
void startEndThread() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old); // the thread takes no signal itself
    pthread_t th;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    int rc = pthread_create(&th, &attr, endThread, reinterpret_cast<void *>(static_cast<intptr_t>(fds[0])));
    pthread_attr_destroy(&attr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (rc != 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    g_wakeFd = fds[1];
    g_haveHooks = true;
}

} // namespace

CALYX_EXTERN_C VOID APIENTRY CalyxAtProcessEnd(PFNENDHOOK pfn) {
    if (pfn == nullptr)
        return;
    {
        std::lock_guard<std::mutex> g(g_endLock);
        if (g_hookPid != getpid()) {
            g_hookPid = getpid();
            g_endHooks.clear();
            g_haveHooks = false;
            startEndThread();
        }
        g_endHooks.push_back(pfn);
    }
    atexit(atExit);
}

CALYX_EXTERN_C VOID APIENTRY CalyxEndProcess(ULONG code) {
    fflush(nullptr);
    runEndHooks();
    fflush(nullptr);
    _exit(static_cast<int>(code & 0xFF));
}

CALYX_EXTERN_C BOOL APIENTRY CalyxCatchEndSignals(void) {
    // A signal the process was started with ignored (SIGINT of a
    // background job) stays ignored.
    bool all = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa {};
        sa.sa_handler = onEndSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        all = sigaction(sig, &sa, nullptr) == 0 && all;
    }
    return all ? TRUE : FALSE;
}
