// The end of the process: what has to be undone however it ends (a normal
// return from main, DosExit, a fatal script error, SIGINT or SIGTERM).
// Hooks run once, last registered first, in the process that registered
// them (never in a forked child).
#include <calyx/kernel.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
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

void *signalThread(void *arg) {
    sigset_t set = *static_cast<sigset_t *>(arg);
    delete static_cast<sigset_t *>(arg);
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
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

} // namespace

CALYX_EXTERN_C VOID APIENTRY CalyxAtProcessEnd(PFNENDHOOK pfn) {
    if (pfn == nullptr)
        return;
    {
        std::lock_guard<std::mutex> g(g_endLock);
        if (g_hookPid != getpid()) {
            g_hookPid = getpid();
            g_endHooks.clear();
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
    auto *set = new sigset_t;
    sigemptyset(set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaddset(set, sig);
    }
    if (pthread_sigmask(SIG_BLOCK, set, nullptr) != 0) {
        delete set;
        return FALSE;
    }
    pthread_t th;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    int rc = pthread_create(&th, &attr, signalThread, set);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete set;
        return FALSE;
    }
    return TRUE;
}
