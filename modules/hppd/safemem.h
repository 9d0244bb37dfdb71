// Reading and writing memory that a caller handed over without trusting it:
// an address and a length from outside are checked by the kernel (a copy
// between this process and itself), so a bad address gives false instead
// of a fault.
#ifndef HPPD_SAFEMEM_H
#define HPPD_SAFEMEM_H

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hppd {

namespace detail {

// A pipe of the calling thread for the fallback copy: write() from an
// unreadable address and read() into an unwritable one fail with EFAULT.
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

inline ThreadPipe &threadPipe() {
    thread_local ThreadPipe p;
    return p;
}

// Copies n bytes from src to dst, where either side may be untrusted.
inline bool copyChecked(void *dst, const void *src, size_t n) {
    if (n == 0)
        return true;
    static std::atomic<bool> noVm{false};
    if (!noVm.load(std::memory_order_relaxed)) {
        iovec local{dst, n}, remote{const_cast<void *>(src), n};
        // Reading src into dst: the remote side is src.  The kernel checks
        // both addresses of a copy within one process.
        ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (got == static_cast<ssize_t>(n))
            return true;
        if (got < 0 && (errno == ENOSYS || errno == EPERM))
            noVm.store(true, std::memory_order_relaxed);
        else
            return false;
    }
    ThreadPipe &p = threadPipe();
    if (p.fd[0] < 0)
        return false;
    const char *s = static_cast<const char *>(src);
    char *d = static_cast<char *>(dst);
    while (n > 0) {
        size_t chunk = n < 4096 ? n : 4096;
        ssize_t w = write(p.fd[1], s, chunk);
        if (w != static_cast<ssize_t>(chunk)) {
            p.drain();
            return false;
        }
        ssize_t r = read(p.fd[0], d, chunk);
        if (r != static_cast<ssize_t>(chunk)) {
            p.drain();
            return false;
        }
        s += chunk;
        d += chunk;
        n -= chunk;
    }
    return true;
}

} // namespace detail

// Copies n bytes the caller handed over into out; false for an unreadable
// range (or a null address with n > 0).
inline bool ReadIn(const void *p, size_t n, std::vector<uint8_t> &out) {
    out.clear();
    if (n == 0)
        return true;
    if (p == nullptr)
        return false;
    out.resize(n);
    return detail::copyChecked(out.data(), p, n);
}

// Copies data into the caller's memory at p; false when it is not writable.
inline bool WriteOut(void *p, const void *data, size_t n) {
    if (n == 0)
        return true;
    if (p == nullptr)
        return false;
    return detail::copyChecked(p, data, n);
}

// Is the caller's range writable?  Checked by writing back what it holds.
inline bool Writable(void *p, size_t n) {
    if (n == 0)
        return true;
    std::vector<uint8_t> keep;
    return ReadIn(p, n, keep) && WriteOut(p, keep.data(), n);
}

// A zero-terminated string of at most max characters at p; false for an
// unreadable address or a string that is longer.
inline bool ReadString(const char *p, size_t max, std::string &out) {
    out.clear();
    if (p == nullptr)
        return false;
    const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    while (out.size() <= max) {
        size_t toPageEnd = page - (at % page);
        size_t chunk = toPageEnd < max + 1 - out.size() ? toPageEnd : max + 1 - out.size();
        std::vector<uint8_t> buf;
        if (!ReadIn(reinterpret_cast<const void *>(at), chunk, buf))
            return false;
        for (uint8_t c : buf) {
            if (c == 0)
                return true;
            out.push_back(static_cast<char>(c));
        }
        at += chunk;
    }
    return false;
}

template <typename T> inline bool ReadValue(const void *p, T &value) {
    std::vector<uint8_t> b;
    if (!ReadIn(p, sizeof(T), b))
        return false;
    memcpy(&value, b.data(), sizeof(T));
    return true;
}

template <typename T> inline bool WriteValue(void *p, const T &value) { return WriteOut(p, &value, sizeof(T)); }

} // namespace hppd

#endif
