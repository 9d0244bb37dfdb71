// Answer packing: the records of an answer at the front of the caller's
// buffer, the driver data after them and the texts last, sized in a
// first pass and written in a second.
#ifndef VXSPL_ANSWER_H
#define VXSPL_ANSWER_H

#include <calyx/spl.h>

#include "callermem.h"
#include "objects.h"

#include <stdint.h>
#include <string.h>

#include <optional>
#include <string>

namespace vxspl {

inline size_t Round8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

// First pass over an answer: counts its bytes.
struct Sizer {
    size_t fixed = 0, blobs = 0, strings = 0;
    void Put(const void *, size_t n) { fixed += n; }
    PSZ Str(const std::string &s) {
        strings += s.size() + 1;
        return nullptr;
    }
    PSZ Str(const std::optional<std::string> &s) { return s ? Str(*s) : nullptr; }
    PDRIVDATA Blob(const Bytes &b) {
        if (!b.empty())
            blobs += Round8(b.size());
        return nullptr;
    }
    PVOID RawBytes(const Bytes &b) {
        strings += b.size();
        return nullptr;
    }
    size_t Total() const { return fixed + blobs + strings; }
};

// Second pass: writes the records at the front, the driver data after them
// and the texts last; pointers are made for the caller's buffer at base.
struct Writer {
    uint8_t *buf;
    uintptr_t base;
    size_t fixedPos = 0, blobPos, strPos;
    Writer(uint8_t *b, uintptr_t bs, size_t fixedSize, size_t blobSize)
        : buf(b), base(bs), blobPos(fixedSize), strPos(fixedSize + blobSize) {}
    void Put(const void *p, size_t n) {
        memcpy(buf + fixedPos, p, n);
        fixedPos += n;
    }
    PSZ Str(const std::string &s) {
        memcpy(buf + strPos, s.data(), s.size());
        buf[strPos + s.size()] = 0;
        PSZ r = reinterpret_cast<PSZ>(base + strPos);
        strPos += s.size() + 1;
        return r;
    }
    PSZ Str(const std::optional<std::string> &s) { return s ? Str(*s) : nullptr; }
    PDRIVDATA Blob(const Bytes &b) {
        if (b.empty())
            return nullptr;
        size_t n = Round8(b.size());
        memcpy(buf + blobPos, b.data(), b.size());
        memset(buf + blobPos + b.size(), 0, n - b.size());
        PDRIVDATA r = reinterpret_cast<PDRIVDATA>(base + blobPos);
        blobPos += n;
        return r;
    }
    PVOID RawBytes(const Bytes &b) {
        if (!b.empty())
            memcpy(buf + strPos, b.data(), b.size());
        PVOID r = reinterpret_cast<PVOID>(base + strPos);
        strPos += b.size();
        return r;
    }
};

// A second pass that lays only the records, with pointers made for another
// base: comparing its records with a Writer's tells where the pointers are.
struct RecordWriter {
    uint8_t *buf;
    uintptr_t base;
    size_t fixedPos = 0, blobPos, strPos;
    RecordWriter(uint8_t *b, uintptr_t bs, size_t fixedSize, size_t blobSize)
        : buf(b), base(bs), blobPos(fixedSize), strPos(fixedSize + blobSize) {}
    void Put(const void *p, size_t n) {
        memcpy(buf + fixedPos, p, n);
        fixedPos += n;
    }
    PSZ Str(const std::string &s) {
        PSZ r = reinterpret_cast<PSZ>(base + strPos);
        strPos += s.size() + 1;
        return r;
    }
    PSZ Str(const std::optional<std::string> &s) { return s ? Str(*s) : nullptr; }
    PDRIVDATA Blob(const Bytes &b) {
        if (b.empty())
            return nullptr;
        PDRIVDATA r = reinterpret_cast<PDRIVDATA>(base + blobPos);
        blobPos += Round8(b.size());
        return r;
    }
    PVOID RawBytes(const Bytes &b) {
        PVOID r = reinterpret_cast<PVOID>(base + strPos);
        strPos += b.size();
        return r;
    }
};

// A scratch area for building answers, reused from call to call.
uint8_t *Staging(size_t cb);

// A query: emit(v) emits the whole answer.  Answers 0, NERR_BufTooSmall
// (with the size needed) or ERROR_INVALID_PARAMETER (a bad buffer or
// needed-size address).
template <class F> APIRET DeliverQuery(PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded, F &&emit) {
    Sizer s;
    emit(s);
    size_t need = s.Total();
    if (need > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (cbBuf < need || pBuf == nullptr)
        return NERR_BufTooSmall;
    // The answer is built straight into the caller's buffer once it is
    // known to be writable.
    APIRET probe = ProbeCallerBuffer(pBuf, need);
    if (probe == ERROR_INVALID_PARAMETER)
        return ERROR_INVALID_PARAMETER;
    if (probe == NO_ERROR) {
        Writer w(static_cast<uint8_t *>(pBuf), reinterpret_cast<uintptr_t>(pBuf), s.fixed, s.blobs);
        emit(w);
        return NO_ERROR;
    }
    uint8_t *stage = Staging(need);
    if (stage == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    Writer w(stage, reinterpret_cast<uintptr_t>(pBuf), s.fixed, s.blobs);
    emit(w);
    return WriteCaller(pBuf, stage, need);
}

// An enumeration of n entries: emit(v, i) emits entry i (its records and
// what they point to).  Whole entries are written while they fit.
template <class F>
APIRET DeliverEnum(size_t n, PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                   F &&emit) {
    Sizer all;
    size_t fit = 0;
    Sizer fitSize;
    bool full = false;
    for (size_t i = 0; i < n; ++i) {
        Sizer one;
        emit(one, i);
        all.fixed += one.fixed;
        all.blobs += one.blobs;
        all.strings += one.strings;
        if (!full && all.Total() <= cbBuf) {
            fit = i + 1;
            fitSize = all;
        } else {
            full = true;
        }
    }
    size_t need = all.Total();
    if (need > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (pBuf == nullptr)
        fit = 0;
    if (WriteCallerUlong(pcReturned, static_cast<ULONG>(fit)) != NO_ERROR ||
        WriteCallerUlong(pcTotal, static_cast<ULONG>(n)) != NO_ERROR ||
        WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (fit > 0) {
        size_t cb = fitSize.Total();
        uint8_t *stage = Staging(cb);
        if (stage == nullptr)
            return ERROR_NOT_ENOUGH_MEMORY;
        Writer w(stage, reinterpret_cast<uintptr_t>(pBuf), fitSize.fixed, fitSize.blobs);
        for (size_t i = 0; i < fit; ++i)
            emit(w, i);
        if (WriteCaller(pBuf, stage, cb) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
    }
    if (n == 0 || fit == n)
        return NO_ERROR;
    return fit == 0 ? NERR_BufTooSmall : ERROR_MORE_DATA;
}

// A fixed-width name record of cb characters (the name cut to cb - 1).
template <class V> void PutNameRecord(V &v, const std::string &name, size_t cb) {
    char rec[64] = {};
    size_t n = name.size() < cb - 1 ? name.size() : cb - 1;
    memcpy(rec, name.data(), n);
    v.Put(rec, cb);
}

} // namespace vxspl

#endif
