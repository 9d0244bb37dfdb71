// Copies to and from caller memory that survive bad addresses.
#include "callermem.h"

#include <calyx/kernel.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

#include <pthread.h>

namespace vxspl {

namespace {

// 1: the kernel copies for us; 0: it refused, copy directly.
std::atomic<int> g_kernelCopies{1};

// The process's id for the kernel copies, kept across calls (a child of
// fork takes its own).
std::atomic<pid_t> g_pid{0};

// Runs in the child of a fork. Zero means "not known yet", so the child's next self() asks getpid
// again instead of aiming its kernel copies at the parent.
void forgetPid() { g_pid.store(0, std::memory_order_relaxed); }

pid_t self() {
    pid_t p = g_pid.load(std::memory_order_relaxed);
    if (p == 0) {
        // The handler is registered once, and before the id is first stored, so a later fork finds
        // it in place. Threads racing through here store the same number, which is why relaxed
        // order is enough.
        static const int registered = pthread_atfork(nullptr, nullptr, forgetPid);
        (void)registered;
        p = getpid();
        g_pid.store(p, std::memory_order_relaxed);
    }
    return p;
}

// Step of the page probes and size of the string pieces. On a host whose pages are a larger
// multiple of 4096 each page is still touched, just more than once.
constexpr uintptr_t kPage = 4096;

// The errors that turn on the fallback. EFAULT is left out because it speaks of one address;
// counting it would end kernel copies for the whole process after a single bad pointer.
bool kernelRefused(int err) { return err == ENOSYS || err == EPERM; }

// One kernel copy that does not cross a page boundary on the caller's
// side, so that a fault is reported for this piece alone.
APIRET readPiece(const void *p, void *dst, size_t cb) {
    if (g_kernelCopies.load(std::memory_order_relaxed) != 0) {
        struct iovec local = {dst, cb};
        struct iovec remote = {const_cast<void *>(p), cb};
        ssize_t n = process_vm_readv(self(), &local, 1, &remote, 1, 0);
        // process_vm_readv can stop early and return a smaller count without an error; a short
        // count is treated as a bad address.
        if (n == static_cast<ssize_t>(cb))
            return NO_ERROR;
        if (n < 0 && kernelRefused(errno)) {
            // Nothing sets the flag back to 1, so later calls skip the attempt. This call goes on
            // to the checked copy below.
            g_kernelCopies.store(0, std::memory_order_relaxed);
        } else {
            return ERROR_INVALID_PARAMETER;
        }
    }
    // The kernel refuses copies between a process and itself here: the
    // host's checked copy goes through a pipe instead.
    return CalyxCopyChecked(dst, p, cb) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

} // namespace

APIRET ReadCaller(const void *p, void *dst, size_t cb) {
    // The length is tested before the address: zero bytes at a null address is a success, not an
    // error.
    if (cb == 0)
        return NO_ERROR;
    if (p == nullptr)
        return ERROR_INVALID_PARAMETER;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // Refuses a range that wraps round the end of the address space. With a = 0xFFFFFFFFFFFFFFF0
    // and cb = 0x20 the 64-bit sum is 0x10, which is below a.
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
        ssize_t n = process_vm_writev(self(), &local, 1, &remote, 1, 0);
        if (n == static_cast<ssize_t>(cb))
            return NO_ERROR;
        // errno counts only when n is negative; a short count leaves an older value in it.
        if (n < 0 && kernelRefused(errno)) {
            g_kernelCopies.store(0, std::memory_order_relaxed);
        } else {
            return ERROR_INVALID_PARAMETER;
        }
    }
    return CalyxCopyChecked(p, src, cb) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

APIRET WriteCallerUlong(PULONG p, ULONG value) { return WriteCaller(p, &value, sizeof value); }

APIRET WriteCallerPieces(const CallerPiece *pieces, size_t n) {
    struct iovec local[8], remote[8];
    // Must come before the loop, which fills up to one slot of local and remote for each piece.
    if (n > 8)
        return ERROR_INVALID_PARAMETER;
    size_t total = 0, k = 0;
    for (size_t i = 0; i < n; ++i) {
        // Empty pieces are dropped before their address is looked at, so a null dst with cb 0 is
        // accepted. Sizes 4, 0 and 12 give k = 2 and total = 16.
        if (pieces[i].cb == 0)
            continue;
        uintptr_t a = reinterpret_cast<uintptr_t>(pieces[i].dst);
        // The loop checks the whole list before the first write, so a null or wrapping address in
        // the last piece leaves the earlier ones untouched.
        if (pieces[i].dst == nullptr || a + pieces[i].cb < a)
            return ERROR_INVALID_PARAMETER;
        local[k] = {const_cast<void *>(pieces[i].src), pieces[i].cb};
        remote[k] = {pieces[i].dst, pieces[i].cb};
        total += pieces[i].cb;
        ++k;
    }
    if (k == 0)
        return NO_ERROR;
    if (g_kernelCopies.load(std::memory_order_relaxed) != 0) {
        ssize_t w = process_vm_writev(self(), local, k, remote, k, 0);
        if (w == static_cast<ssize_t>(total))
            return NO_ERROR;
        if (!(w < 0 && kernelRefused(errno)))
            return ERROR_INVALID_PARAMETER;
        g_kernelCopies.store(0, std::memory_order_relaxed);
    }
    // Uses the packed arrays, so empty pieces stay out here too. If one copy fails, the pieces
    // before it remain written.
    for (size_t i = 0; i < k; ++i)
        if (!CalyxCopyChecked(remote[i].iov_base, local[i].iov_base, local[i].iov_len))
            return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

int CallerPid() { return self(); }

APIRET ProbeCallerWritable(void *p, const void *src, size_t cb) {
    if (cb == 0)
        return NO_ERROR;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (p == nullptr || a + cb < a)
        return ERROR_INVALID_PARAMETER;
    if (g_kernelCopies.load(std::memory_order_relaxed) == 0)
        return NO_ERROR;
    // One kernel call takes up to 256 one-byte entries, which covers up to 1 MiB of buffer and
    // stays below Linux's limit of 1024 entries.
    constexpr size_t kBatch = 256;
    struct iovec local[kBatch], remote[kBatch];
    const uint8_t *s = static_cast<const uint8_t *>(src);
    uintptr_t at = a;
    // Touches the first byte of the buffer, then the start of each following page. For a = 0x1FF0
    // and cb = 0x1020 the end is 0x3010, and the bytes written are at 0x1FF0, 0x2000 and 0x3000.
    while (at < a + cb) {
        size_t k = 0;
        while (k < kBatch && at < a + cb) {
            // The source byte has the same offset as its target, so the probe leaves the value
            // that the full copy will put there.
            local[k] = {const_cast<uint8_t *>(s + (at - a)), 1};
            remote[k] = {reinterpret_cast<void *>(at), 1};
            ++k;
            at = (at / kPage + 1) * kPage;
        }
        ssize_t w = process_vm_writev(self(), local, k, remote, k, 0);
        if (w != static_cast<ssize_t>(k)) {
            if (w < 0 && kernelRefused(errno)) {
                g_kernelCopies.store(0, std::memory_order_relaxed);
                return NO_ERROR;
            }
            return ERROR_INVALID_PARAMETER;
        }
    }
    return NO_ERROR;
}

APIRET ProbeCallerBuffer(void *p, size_t cb) {
    if (cb == 0)
        return NO_ERROR;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (p == nullptr || a + cb < a)
        return ERROR_INVALID_PARAMETER;
    if (g_kernelCopies.load(std::memory_order_relaxed) == 0)
        return ERROR_NOT_SUPPORTED;
    // The kernel clears the buffer (as fast as memset) and stops with
    // EFAULT at a page the caller cannot write; the answer is then written
    // over the zeros.  A small buffer is tried byte by byte per page.
    static int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    // 65535 bytes still go page by page; 65536 take the clearing read below. Without /dev/zero all
    // sizes go page by page.
    if (zero < 0 || cb < 16 * kPage) {
        constexpr size_t kBatch = 256;
        uint8_t bytes[kBatch];
        struct iovec local[kBatch], remote[kBatch];
        uintptr_t at = a;
        while (at < a + cb) {
            size_t k = 0;
            while (k < kBatch && at < a + cb) {
                local[k] = {bytes + k, 1};
                remote[k] = {reinterpret_cast<void *>(at), 1};
                ++k;
                at = (at / kPage + 1) * kPage;
            }
            ssize_t r = process_vm_readv(self(), local, k, remote, k, 0);
            // Writes back the bytes just read, at the same addresses. A page therefore has to be
            // readable as well as writable to pass.
            if (r == static_cast<ssize_t>(k))
                r = process_vm_writev(self(), local, k, remote, k, 0);
            if (r != static_cast<ssize_t>(k)) {
                if (r < 0 && kernelRefused(errno)) {
                    g_kernelCopies.store(0, std::memory_order_relaxed);
                    return ERROR_NOT_SUPPORTED;
                }
                return ERROR_INVALID_PARAMETER;
            }
        }
        return NO_ERROR;
    }
    size_t done = 0;
    while (done < cb) {
        // One read may clear less than asked, for instance when it meets a bad page midway. The
        // next round starts at that page and gets the error.
        ssize_t r = read(zero, static_cast<uint8_t *>(p) + done, cb - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return ERROR_INVALID_PARAMETER;
        done += static_cast<size_t>(r);
    }
    return NO_ERROR;
}

APIRET ReadCallerStringIn(const char *p, size_t cb, size_t cchMax, std::string &out) {
    out.clear();
    if (p == nullptr)
        return ERROR_INVALID_PARAMETER;
    // At most cchMax characters and their zero, but never beyond cb. With cchMax = 3 and cb = 10
    // the limit is 4: "abc" passes, "abcd" fails. A cb of 0 always fails.
    size_t limit = cchMax + 1 < cb ? cchMax + 1 : cb;
    char piece[kPage];
    size_t done = 0;
    while (done < limit) {
        uintptr_t a = reinterpret_cast<uintptr_t>(p) + done;
        if (a < reinterpret_cast<uintptr_t>(p))
            return ERROR_INVALID_PARAMETER;
        // Each piece ends at a page boundary, so a text that ends just before an unmapped page is
        // read without touching that page. At 0x1FFA the first piece has 6 bytes, and the next
        // starts at 0x2000 only if they hold no zero.
        size_t toPageEnd = kPage - (a % kPage);
        size_t n = limit - done;
        if (n > toPageEnd)
            n = toPageEnd;
        if (n > sizeof piece)
            n = sizeof piece;
        if (readPiece(reinterpret_cast<const void *>(a), piece, n) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        // Searches n bytes, not the whole array: what lies beyond is left from an earlier round or
        // was not set.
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
    // A cb of cchMax + 1 makes both bounds equal, so cchMax alone decides.
    return ReadCallerStringIn(p, cchMax + 1, cchMax, out);
}

} // namespace vxspl
