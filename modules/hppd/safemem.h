// Reading and writing memory that a caller handed over without trusting it:
// an address and a length from outside go through the kernel library's
// checked copy (CalyxCopyChecked), so a bad address gives false instead of
// a fault.
#ifndef HPPD_SAFEMEM_H
#define HPPD_SAFEMEM_H

#include <calyx/kernel.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hppd {

// Copies n bytes the caller handed over into out; false for an unreadable
// range (or a null address with n > 0).
inline bool ReadIn(const void *p, size_t n, std::vector<uint8_t> &out) {
    out.clear();
    if (n == 0)
        return true;
    if (p == nullptr)
        return false;
    out.resize(n);
    return CalyxCopyChecked(out.data(), p, n) != FALSE;
}

// Copies data into the caller's memory at p; false when it is not writable.
inline bool WriteOut(void *p, const void *data, size_t n) {
    if (n == 0)
        return true;
    if (p == nullptr)
        return false;
    return CalyxCopyChecked(p, data, n) != FALSE;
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
