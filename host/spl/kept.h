// Kept answers.  The answers asked for again and again (a queue with its
// jobs, the jobs of a queue, every queue) are built once per generation of
// the objects, for a fixed base address, with the offsets of the pointers
// they hold; a later call copies them into the caller's buffer in one
// kernel copy and moves the pointers onto the buffer.
#ifndef VXSPL_KEPT_H
#define VXSPL_KEPT_H

#include <calyx/spl.h>

#include "answer.h"
#include "callermem.h"
#include "store.h"

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace vxspl {

struct KeptAnswer {
    uint64_t gen = 0;
    size_t count = 0;
    size_t size = 0;              // bytes of the answer
    std::vector<uint8_t> bytes;   // built for kKeptBase (emptied once in fd)
    std::vector<uint32_t> relocs; // offsets of the pointers in bytes
    // The same bytes in a memory file: the kernel copies them into the
    // caller's buffer with pread, which answers EFAULT for a bad buffer
    // instead of faulting.  -1 when there is none.
    int fd = -1;
    KeptAnswer() = default;
    KeptAnswer(KeptAnswer &&o) noexcept
        : gen(o.gen), count(o.count), size(o.size), bytes(std::move(o.bytes)), relocs(std::move(o.relocs)), fd(o.fd) {
        o.fd = -1;
    }
    KeptAnswer &operator=(KeptAnswer &&o) noexcept;
    KeptAnswer(const KeptAnswer &) = delete;
    KeptAnswer &operator=(const KeptAnswer &) = delete;
    ~KeptAnswer();
};

constexpr uintptr_t kKeptBase = static_cast<uintptr_t>(0x100000000000ull);
constexpr uintptr_t kKeptBase2 = kKeptBase + static_cast<uintptr_t>(0x100000000ull);
constexpr size_t kKeptMax = 64u << 20; // larger answers are built afresh

// The sizes of an answer in a generation, noted by the size query so that
// the fetch that follows needs no second pass to know them.
struct AnswerSize {
    uint64_t gen = 0;
    size_t count = 0, fixed = 0, blobs = 0, strings = 0;
};
bool FindAnswerSize(const std::string &key, uint64_t gen, size_t count, AnswerSize &out);
void NoteAnswerSize(const std::string &key, const AnswerSize &a);

// The kept answer for key in the current generation, built with emit(v, i)
// over n entries when it is not kept yet; null when it cannot be kept.
template <class F> const KeptAnswer *Kept(const std::string &key, size_t n, bool fetch, F &&emit);
const KeptAnswer *FindKept(const std::string &key, uint64_t gen);
// Notes that key was asked for in generation gen; true when it was before.
bool AskedBefore(const std::string &key, uint64_t gen);
const KeptAnswer *StoreKept(const std::string &key, KeptAnswer &&k);
// Copies a kept answer into pBuf (which holds at least its bytes), with
// the counts, and moves its pointers onto pBuf.
APIRET LayKept(const KeptAnswer &k, PVOID pBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded);

template <class F> const KeptAnswer *Kept(const std::string &key, size_t n, bool fetch, F &&emit) {
    uint64_t gen = TheStore().Generation();
    if (const KeptAnswer *k = FindKept(key, gen))
        return k;
    // An answer is kept from the second time it is fetched (into a buffer)
    // in one generation: asking the size and fetching once after a change
    // costs no more than building the answer once.
    if (!fetch || !AskedBefore(key, gen))
        return nullptr;
    Sizer s;
    for (size_t i = 0; i < n; ++i)
        emit(s, i);
    size_t total = s.Total();
    if (total > kKeptMax)
        return nullptr;
    KeptAnswer k;
    k.gen = gen;
    k.count = n;
    k.size = total;
    k.bytes.resize(total);
    std::vector<uint8_t> other(s.fixed);
    Writer a(k.bytes.data(), kKeptBase, s.fixed, s.blobs);
    RecordWriter b(other.data(), kKeptBase2, s.fixed, s.blobs);
    for (size_t i = 0; i < n; ++i) {
        emit(a, i);
        emit(b, i);
    }
    // Only the pointers differ between the two passes' records, each by
    // the distance between the bases; pointers lie on 8-byte boundaries.
    size_t words = s.fixed & ~static_cast<size_t>(7);
    for (size_t off = 0; off < words; off += 8) {
        uint64_t x, y;
        memcpy(&x, k.bytes.data() + off, 8);
        memcpy(&y, other.data() + off, 8);
        if (x == y)
            continue;
        if (y - x != kKeptBase2 - kKeptBase)
            return nullptr;
        k.relocs.push_back(static_cast<uint32_t>(off));
    }
    if (words != s.fixed && memcmp(k.bytes.data() + words, other.data() + words, s.fixed - words) != 0)
        return nullptr;
    return StoreKept(key, std::move(k));
}

// A query answered from a kept answer of one entry.
template <class F>
APIRET DeliverQueryKept(const std::string &key, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded, F &&emit) {
    const KeptAnswer *k = Kept(key, 1, pBuf != nullptr && cbBuf > 0, [&](auto &v, size_t) { emit(v); });
    if (k == nullptr) {
        // Built afresh: its sizes from the size query of this generation,
        // or one pass; then straight into the caller's buffer.
        uint64_t gen = TheStore().Generation();
        AnswerSize a;
        if (!FindAnswerSize(key, gen, 1, a)) {
            Sizer s;
            emit(s);
            a = AnswerSize{gen, 1, s.fixed, s.blobs, s.strings};
            NoteAnswerSize(key, a);
        }
        size_t need = a.fixed + a.blobs + a.strings;
        if (need > 0xFFFFFFFFu)
            return ERROR_NOT_ENOUGH_MEMORY;
        if (WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        if (cbBuf < need || pBuf == nullptr)
            return NERR_BufTooSmall;
        APIRET probe = ProbeCallerBuffer(pBuf, need);
        if (probe == ERROR_INVALID_PARAMETER)
            return ERROR_INVALID_PARAMETER;
        if (probe == NO_ERROR) {
            Writer w(static_cast<uint8_t *>(pBuf), reinterpret_cast<uintptr_t>(pBuf), a.fixed, a.blobs);
            emit(w);
            return NO_ERROR;
        }
        return DeliverQuery(pBuf, cbBuf, pcbNeeded, emit);
    }
    size_t need = k->size;
    if (need > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (pBuf == nullptr || cbBuf < need)
        return WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR ? ERROR_INVALID_PARAMETER
                                                                                  : NERR_BufTooSmall;
    return LayKept(*k, pBuf, nullptr, nullptr, pcbNeeded);
}

// An enumeration answered from a kept answer when the buffer holds it all.
template <class F>
APIRET DeliverEnumKept(const std::string &key, size_t n, PVOID pBuf, ULONG cbBuf, PULONG pcReturned,
                       PULONG pcTotal, PULONG pcbNeeded, F &&emit) {
    const KeptAnswer *k = Kept(key, n, pBuf != nullptr && cbBuf > 0, emit);
    if (k == nullptr) {
        // Built afresh.  The size query notes the sizes; a fetch into a
        // buffer that holds the whole answer then takes one pass, straight
        // into the caller's buffer.
        uint64_t gen = TheStore().Generation();
        AnswerSize a;
        bool known = FindAnswerSize(key, gen, n, a);
        if (!known && pBuf == nullptr) {
            Sizer s;
            for (size_t i = 0; i < n; ++i)
                emit(s, i);
            a = AnswerSize{gen, n, s.fixed, s.blobs, s.strings};
            NoteAnswerSize(key, a);
            known = true;
        }
        size_t need = a.fixed + a.blobs + a.strings;
        if (known && need <= 0xFFFFFFFFu && (pBuf == nullptr || cbBuf >= need)) {
            if (WriteCallerUlong(pcReturned, pBuf == nullptr ? 0 : static_cast<ULONG>(n)) != NO_ERROR ||
                WriteCallerUlong(pcTotal, static_cast<ULONG>(n)) != NO_ERROR ||
                WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
                return ERROR_INVALID_PARAMETER;
            if (pBuf == nullptr)
                return n == 0 ? NO_ERROR : NERR_BufTooSmall;
            APIRET probe = ProbeCallerBuffer(pBuf, need);
            if (probe == ERROR_INVALID_PARAMETER)
                return ERROR_INVALID_PARAMETER;
            if (probe == NO_ERROR) {
                Writer w(static_cast<uint8_t *>(pBuf), reinterpret_cast<uintptr_t>(pBuf), a.fixed, a.blobs);
                for (size_t i = 0; i < n; ++i)
                    emit(w, i);
                return NO_ERROR;
            }
        }
        return DeliverEnum(n, pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, emit);
    }
    if (k->size > 0xFFFFFFFFu || (pBuf != nullptr && cbBuf < k->size))
        return DeliverEnum(n, pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, emit);
    if (pBuf == nullptr) {
        if (WriteCallerUlong(pcReturned, 0) != NO_ERROR || WriteCallerUlong(pcTotal, static_cast<ULONG>(n)) != NO_ERROR ||
            WriteCallerUlong(pcbNeeded, static_cast<ULONG>(k->size)) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        return n == 0 ? NO_ERROR : NERR_BufTooSmall;
    }
    return LayKept(*k, pBuf, pcReturned, pcTotal, pcbNeeded);
}

} // namespace vxspl

#endif
