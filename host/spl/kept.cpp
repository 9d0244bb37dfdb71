// The kept answers and the sizes of answers the size queries noted: a few
// slots per process, each answer held in a memory file the kernel copies
// from into the caller's buffer.
#include "kept.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vxspl {

namespace {

struct KeptSlot {
    std::string key;
    KeptAnswer answer;
};

std::vector<KeptSlot> &keptSlots() {
    static auto *v = new std::vector<KeptSlot>;
    return *v;
}

constexpr size_t kKeptSlots = 16;

} // namespace

KeptAnswer &KeptAnswer::operator=(KeptAnswer &&o) noexcept {
    if (this != &o) {
        if (fd >= 0)
            close(fd);
        gen = o.gen;
        count = o.count;
        size = o.size;
        bytes = std::move(o.bytes);
        relocs = std::move(o.relocs);
        fd = o.fd;
        o.fd = -1;
    }
    return *this;
}

KeptAnswer::~KeptAnswer() {
    if (fd >= 0)
        close(fd);
}

namespace {

std::vector<std::pair<std::string, AnswerSize>> &answerSizes() {
    static auto *v = new std::vector<std::pair<std::string, AnswerSize>>;
    return *v;
}

} // namespace

bool FindAnswerSize(const std::string &key, uint64_t gen, size_t count, AnswerSize &out) {
    for (auto &a : answerSizes())
        if (a.second.gen == gen && a.second.count == count && a.first == key) {
            out = a.second;
            return true;
        }
    return false;
}

void NoteAnswerSize(const std::string &key, const AnswerSize &a) {
    auto &v = answerSizes();
    for (auto &e : v)
        if (e.first == key) {
            e.second = a;
            return;
        }
    if (v.size() >= 32)
        v.erase(v.begin());
    v.emplace_back(key, a);
}

const KeptAnswer *FindKept(const std::string &key, uint64_t gen) {
    for (KeptSlot &s : keptSlots())
        if (s.answer.gen == gen && s.key == key)
            return &s.answer;
    return nullptr;
}

bool AskedBefore(const std::string &key, uint64_t gen) {
    static auto *asked = new std::vector<std::pair<std::string, uint64_t>>;
    for (auto &a : *asked)
        if (a.first == key) {
            bool before = a.second == gen;
            a.second = gen;
            return before;
        }
    if (asked->size() >= 64)
        asked->clear();
    asked->emplace_back(key, gen);
    return false;
}

const KeptAnswer *StoreKept(const std::string &key, KeptAnswer &&k) {
    std::vector<KeptSlot> &slots = keptSlots();
    // Answers of older generations are of no more use.
    slots.erase(std::remove_if(slots.begin(), slots.end(),
                               [&](const KeptSlot &s) { return s.answer.gen != k.gen || s.key == key; }),
                slots.end());
    size_t bytes = k.size;
    for (const KeptSlot &s : slots)
        bytes += s.answer.size;
    if (slots.size() >= kKeptSlots || bytes > kKeptMax)
        slots.clear();
    int fd = memfd_create("vxspl-answer", MFD_CLOEXEC);
    if (fd >= 0) {
        size_t done = 0;
        while (done < k.bytes.size()) {
            ssize_t w = pwrite(fd, k.bytes.data() + done, k.bytes.size() - done, static_cast<off_t>(done));
            if (w <= 0)
                break;
            done += static_cast<size_t>(w);
        }
        if (done == k.bytes.size()) {
            k.fd = fd;
            std::vector<uint8_t>().swap(k.bytes); // the memory file holds them
        } else {
            close(fd);
        }
    }
    slots.push_back(KeptSlot{key, std::move(k)});
    return &slots.back().answer;
}

APIRET LayKept(const KeptAnswer &k, PVOID pBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded) {
    ULONG count = static_cast<ULONG>(k.count), need = static_cast<ULONG>(k.size);
    CallerPiece pieces[4] = {{pcReturned, &count, pcReturned ? sizeof count : 0},
                             {pcTotal, &count, pcTotal ? sizeof count : 0},
                             {pcbNeeded, &need, sizeof need},
                             {pBuf, k.bytes.data(), k.fd < 0 ? k.size : 0}};
    if (WriteCallerPieces(pieces, 4) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    uint8_t *b = static_cast<uint8_t *>(pBuf);
    if (k.fd >= 0 && reinterpret_cast<uintptr_t>(pBuf) % 64 != 0) {
        // The kernel copies slowly into a buffer that does not start on a
        // cache line: there every page of the buffer is tried first, then
        // the answer is copied here.
        uint8_t *bytes = Staging(k.size);
        if (bytes == nullptr)
            return ERROR_NOT_ENOUGH_MEMORY;
        size_t got = 0;
        while (got < k.size) {
            ssize_t r = pread(k.fd, bytes + got, k.size - got, static_cast<off_t>(got));
            if (r <= 0 && errno != EINTR)
                return ERROR_NOT_ENOUGH_MEMORY;
            if (r > 0)
                got += static_cast<size_t>(r);
        }
        if (ProbeCallerWritable(pBuf, bytes, k.size) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        memcpy(b, bytes, k.size);
    } else if (k.fd >= 0) {
        // The kernel's copy from the memory file stops at a page the
        // caller cannot write and says so.
        size_t done = 0;
        while (done < k.size) {
            ssize_t r = pread(k.fd, b + done, k.size - done, static_cast<off_t>(done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return ERROR_INVALID_PARAMETER;
            done += static_cast<size_t>(r);
        }
    }
    // The buffer took the whole answer, so it is the caller's writable
    // memory: the pointers move onto it in place.
    uint64_t delta = reinterpret_cast<uintptr_t>(pBuf) - kKeptBase;
    for (uint32_t off : k.relocs) {
        uint64_t v;
        memcpy(&v, b + off, 8);
        v += delta;
        memcpy(b + off, &v, 8);
    }
    return NO_ERROR;
}

} // namespace vxspl
