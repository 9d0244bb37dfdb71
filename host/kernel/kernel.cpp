// Kernel services on POSIX: committed memory, threads, process end and the
// drive-C root.  The module loader lives in loader.cpp.
#include <calyx/kernel.h>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

constexpr size_t kPage = 4096;

std::mutex g_memLock;
// Where the next committed block goes (DosAllocMem), up to kBlockEnd:
// above where the loader and the heap put things, and above the ranges the
// address sanitizer keeps for itself.
constexpr uintptr_t kBlockBase = 0x300000000000ull, kBlockEnd = 0x380000000000ull;
std::atomic<uintptr_t> g_nextBlock{kBlockBase};
std::unordered_map<void *, size_t> g_blocks; // committed blocks and their mapped sizes

std::mutex g_threadLock;
std::condition_variable g_threadGone;
ULONG g_liveThreads = 0;
std::atomic<ULONG> g_nextTid{2}; // thread 1 is the window thread

std::atomic<PFNEXITHOOK> g_exitHook{nullptr};
std::atomic<PFNTHREADENDHOOK> g_threadEndHook{nullptr};

std::mutex g_rootLock;
std::string g_root;

struct ThreadStart {
    PFNTHREAD pfn;
    ULONG_PTR param;
};

void threadGone(void *) {
    {
        std::lock_guard<std::mutex> g(g_threadLock);
        --g_liveThreads;
        g_threadGone.notify_all();
    }
    if (PFNTHREADENDHOOK hook = g_threadEndHook.load())
        hook();
}

void *threadMain(void *arg) {
    ThreadStart start = *static_cast<ThreadStart *>(arg);
    delete static_cast<ThreadStart *>(arg);
    pthread_cleanup_push(threadGone, nullptr);
    start.pfn(start.param);
    pthread_cleanup_pop(1);
    return nullptr;
}

} // namespace

CALYX_EXTERN_C APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
    if (ppb == nullptr || cb == 0)
        return ERROR_INVALID_PARAMETER;
    if ((flag & (PAG_READ | PAG_WRITE | PAG_EXECUTE)) == 0)
        return ERROR_INVALID_PARAMETER;
    size_t size = (static_cast<size_t>(cb) + kPage - 1) / kPage * kPage;
    // Uncommitted memory is reserved here too; the host commits everything
    // on first touch, which keeps the zero fill the callers rely on.
    // Blocks are laid one after another from a fixed address (a page apart),
    // so that a program that prints the addresses it got prints the same
    // ones on every run; where that range is taken, anywhere will do.
    uintptr_t want = g_nextBlock.fetch_add(size + kPage);
    void *p = MAP_FAILED;
    if (want + size < kBlockEnd) {
        p = mmap(reinterpret_cast<void *>(want), size, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (p != MAP_FAILED && p != reinterpret_cast<void *>(want)) {
            munmap(p, size); // an older kernel took the address as a hint only
            p = MAP_FAILED;
        }
    }
    if (p == MAP_FAILED)
        p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return ERROR_NOT_ENOUGH_MEMORY;
    {
        std::lock_guard<std::mutex> g(g_memLock);
        g_blocks[p] = size;
    }
    *ppb = p;
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosFreeMem(PVOID pb) {
    size_t size;
    {
        std::lock_guard<std::mutex> g(g_memLock);
        auto it = g_blocks.find(pb);
        if (it == g_blocks.end())
            return 487; // ERROR_INVALID_ADDRESS
        size = it->second;
        g_blocks.erase(it);
    }
    munmap(pb, size);
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag,
                                              ULONG cbStack) {
    if (ptid == nullptr || pfn == nullptr)
        return ERROR_INVALID_PARAMETER;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    size_t stack = cbStack < 65536 ? 65536 : cbStack;
    stack = (stack + kPage - 1) / kPage * kPage;
#if defined(__SANITIZE_ADDRESS__)
    stack *= 4; // the sanitizers' frames are larger
#endif
    pthread_attr_setstacksize(&attr, stack);
    auto *start = new ThreadStart{pfn, param};
    {
        std::lock_guard<std::mutex> g(g_threadLock);
        ++g_liveThreads;
    }
    pthread_t th;
    int rc = pthread_create(&th, &attr, threadMain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        threadGone(nullptr);
        return 164; // ERROR_MAX_THRDS_REACHED
    }
    *ptid = g_nextTid.fetch_add(1);
    return NO_ERROR;
}

CALYX_EXTERN_C VOID APIENTRY DosExit(ULONG action, ULONG result) {
    if (action == EXIT_THREAD) {
        pthread_exit(nullptr);
    }
    ULONG code = result;
    if (PFNEXITHOOK hook = g_exitHook.load())
        code = hook(result);
    CalyxEndProcess(code);
}

CALYX_EXTERN_C APIRET APIENTRY DosSleep(ULONG msec) {
    struct timespec ts{static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return NO_ERROR;
}

CALYX_EXTERN_C VOID APIENTRY CalyxSetExitHook(PFNEXITHOOK pfn) { g_exitHook.store(pfn); }

CALYX_EXTERN_C VOID APIENTRY CalyxSetThreadEndHook(PFNTHREADENDHOOK pfn) { g_threadEndHook.store(pfn); }

CALYX_EXTERN_C ULONG APIENTRY CalyxLiveThreads(void) {
    std::lock_guard<std::mutex> g(g_threadLock);
    return g_liveThreads;
}

CALYX_EXTERN_C ULONG APIENTRY CalyxStartedThreads(void) { return g_nextTid.load() - 2; }

CALYX_EXTERN_C BOOL APIENTRY CalyxWaitThreads(ULONG msec) {
    std::unique_lock<std::mutex> g(g_threadLock);
    return g_threadGone.wait_for(g, std::chrono::milliseconds(msec), [] { return g_liveThreads == 0; })
               ? TRUE
               : FALSE;
}

// ---------------------------------------------------------------------------
// Drive C

CALYX_EXTERN_C const char *APIENTRY CalyxHostRoot(void) {
    std::lock_guard<std::mutex> g(g_rootLock);
    return g_root.empty() ? nullptr : g_root.c_str();
}

CALYX_EXTERN_C APIRET APIENTRY CalyxSetHostRoot(const char *hostDir) {
    if (hostDir == nullptr || *hostDir == '\0')
        return ERROR_INVALID_PARAMETER;
    std::string dir = hostDir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // Create every missing component, then the Calyx folders inside it.
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            std::string part = dir.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return ERROR_PATH_NOT_FOUND;
        }
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return ERROR_ACCESS_DENIED;
    for (const char *sub : {"/CALYX", "/CALYX/DLL", "/SPOOL"}) {
        std::string p = dir + sub;
        if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST)
            return ERROR_CANNOT_MAKE;
    }
    std::lock_guard<std::mutex> g(g_rootLock);
    g_root = dir;
    return NO_ERROR;
}
