// Copies to and from caller memory that survive bad addresses.
#include "callermem.h"

#include <errno.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

namespace vxspl {

namespace {

// 1: the kernel copies for us; 0: it refused, copy directly.
std::atomic<int> g_kernelCopies{1};

constexpr uintptr_t kPage = 4096;

bool kernelRefused(int err) { return err == ENOSYS || err == EPERM; }

// One kernel copy that does not cross a page boundary on the caller's
// side, so that a fault is reported for this piece alone.
APIRET readPiece(const void *p, void *dst, size_t cb) {
    if (g_kernelCopies.load(std::memory_order_relaxed) != 0) {
        struct iovec local = {dst, cb};
        struct iovec remote = {const_cast<void *>(p), cb};
        ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (n == static_cast<ssize_t>(cb))
            return NO_ERROR;
        if (n < 0 && kernelRefused(errno)) {
            g_kernelCopies.store(0, std::memory_order_relaxed);
        } else {
            return ERROR_INVALID_PARAMETER;
        }
    }
    memcpy(dst, p, cb);
    return NO_ERROR;
}

} // namespace

APIRET ReadCaller(const void *p, void *dst, size_t cb) {
    if (cb == 0)
        return NO_ERROR;
    if (p == nullptr)
        return ERROR_INVALID_PARAMETER;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (a + cb < a)
        return ERROR_INVALID_PARAMETER;
    return readPiece(p, dst, cb);
}

APIRET WriteCaller(void *p, const void *src, size_t cb) {
    if (cb == 0)
        return NO_ERROR;
    if (p == nullptr)
        return ERROR_INVALID_PARAMETER;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (a + cb < a)
        return ERROR_INVALID_PARAMETER;
    if (g_kernelCopies.load(std::memory_order_relaxed) != 0) {
        struct iovec local = {const_cast<void *>(src), cb};
        struct iovec remote = {p, cb};
        ssize_t n = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
        if (n == static_cast<ssize_t>(cb))
            return NO_ERROR;
        if (n < 0 && kernelRefused(errno)) {
            g_kernelCopies.store(0, std::memory_order_relaxed);
        } else {
            return ERROR_INVALID_PARAMETER;
        }
    }
    memcpy(p, src, cb);
    return NO_ERROR;
}

APIRET WriteCallerUlong(PULONG p, ULONG value) { return WriteCaller(p, &value, sizeof value); }

APIRET ReadCallerStringIn(const char *p, size_t cb, size_t cchMax, std::string &out) {
    out.clear();
    if (p == nullptr)
        return ERROR_INVALID_PARAMETER;
    size_t limit = cchMax + 1 < cb ? cchMax + 1 : cb;
    char piece[kPage];
    size_t done = 0;
    while (done < limit) {
        uintptr_t a = reinterpret_cast<uintptr_t>(p) + done;
        if (a < reinterpret_cast<uintptr_t>(p))
            return ERROR_INVALID_PARAMETER;
        size_t toPageEnd = kPage - (a % kPage);
        size_t n = limit - done;
        if (n > toPageEnd)
            n = toPageEnd;
        if (n > sizeof piece)
            n = sizeof piece;
        if (readPiece(reinterpret_cast<const void *>(a), piece, n) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        const void *zero = memchr(piece, '\0', n);
        if (zero != nullptr) {
            out.append(piece, static_cast<const char *>(zero) - piece);
            return NO_ERROR;
        }
        out.append(piece, n);
        done += n;
    }
    out.clear();
    return ERROR_INVALID_PARAMETER;
}

APIRET ReadCallerString(const char *p, size_t cchMax, std::string &out) {
    return ReadCallerStringIn(p, cchMax + 1, cchMax, out);
}

} // namespace vxspl
