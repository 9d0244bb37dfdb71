// A copy where either side may be an address nobody vouches for: the
// kernel checks both ends, so a bad one gives FALSE instead of a fault.
// The copy goes through process_vm_readv; where the kernel refuses that
// call, through a pipe of the calling thread (write() from an unreadable
// address and read() into an unwritable one fail with EFAULT).
#include <calyx/kernel.h>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

struct ThreadPipe {
    int fd[2] = {-1, -1};
    ThreadPipe() {
        if (pipe2(fd, O_CLOEXEC | O_NONBLOCK) != 0)
            fd[0] = fd[1] = -1;
    }
    ~ThreadPipe() {
        if (fd[0] >= 0)
            close(fd[0]);
        if (fd[1] >= 0)
            close(fd[1]);
    }
    void drain() {
        char buf[4096];
        while (read(fd[0], buf, sizeof buf) > 0) {
        }
    }
};

std::atomic<bool> g_noVm{false};

bool viaPipe(void *dst, const void *src, size_t n) {
    thread_local ThreadPipe p;
    if (p.fd[0] < 0)
        return false;
    const char *s = static_cast<const char *>(src);
    char *d = static_cast<char *>(dst);
    while (n > 0) {
        size_t chunk = n < 4096 ? n : 4096;
        if (write(p.fd[1], s, chunk) != static_cast<ssize_t>(chunk)) {
            p.drain();
            return false;
        }
        if (read(p.fd[0], d, chunk) != static_cast<ssize_t>(chunk)) {
            p.drain();
            return false;
        }
        s += chunk;
        d += chunk;
        n -= chunk;
    }
    return true;
}

} // namespace

CALYX_EXTERN_C BOOL APIENTRY CalyxCopyChecked(PVOID dst, const VOID *src, ULONG_PTR cb) {
    if (cb == 0)
        return TRUE;
    if (dst == nullptr || src == nullptr)
        return FALSE;
    if (!g_noVm.load(std::memory_order_relaxed)) {
        iovec local{dst, cb}, remote{const_cast<void *>(src), cb};
        ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (got == static_cast<ssize_t>(cb))
            return TRUE;
        if (!(got < 0 && (errno == ENOSYS || errno == EPERM)))
            return FALSE;
        g_noVm.store(true, std::memory_order_relaxed);
    }
    return viaPipe(dst, src, cb) ? TRUE : FALSE;
}
