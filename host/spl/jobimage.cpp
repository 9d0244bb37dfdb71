// The level-2 image of a queue's jobs, kept current by the store's notes,
// and the two answers copied out of it (see jobimage.h).
#include "jobimage.h"

#include "callermem.h"
#include "emit.h"
#include "spooler.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace vxspl {

// The image of one queue.  Slot i holds the job at position i + 1: its
// object (ptrs), its record (recs, the text pointers holding offsets into
// texts, the position filled in) and its three texts (user, comment,
// document, each ended by a zero) in texts, slot after slot.
struct JobImage {
    JobImage();
    ~JobImage();
    JobImage(const JobImage &) = delete;
    JobImage &operator=(const JobImage &) = delete;
    uint64_t epoch = 0;  // the reset count it was laid in
    uint64_t logPos = 0; // the notes it has taken in
    uint64_t gen = 0;    // the store's generation it matches
    std::vector<Job *> ptrs;
    // The records as bytes (their padding zero, as in every answer).
    std::vector<uint8_t> recs;
    std::vector<char> texts;
    // Jobs this process is spooling: their objects change without notes
    // until they get their rows, so they are laid again at every change.
    std::vector<Job *> volatiles;
};

namespace {

uint64_t g_epoch = 1;
// The jobs noted, from g_logBase on (never destroyed: the store's queues,
// and their images, may outlive this file's objects at exit).
std::vector<uint16_t> &g_log = *new std::vector<uint16_t>;
uint64_t g_logBase = 0;
size_t g_images = 0;          // images alive (no notes are kept without one)
constexpr size_t kLogMax = 1u << 16;

uint64_t logEnd() { return g_logBase + g_log.size(); }

// Noted jobs, marked while an image takes them in.
uint64_t g_marks[65536 / 64];
bool marked(uint16_t id) { return (g_marks[id >> 6] >> (id & 63)) & 1u; }
void mark(uint16_t id) { g_marks[id >> 6] |= uint64_t(1) << (id & 63); }
void unmark(uint16_t id) { g_marks[id >> 6] &= ~(uint64_t(1) << (id & 63)); }

constexpr size_t kRec = sizeof(PRJINFO2);

constexpr size_t kUser = offsetof(PRJINFO2, pszUserName), kComment = offsetof(PRJINFO2, pszComment),
                 kDocument = offsetof(PRJINFO2, pszDocument), kPosition = offsetof(PRJINFO2, uPosition),
                 kId = offsetof(PRJINFO2, uJobId);

// A word or a half-word of a record.
template <class T> T get(const uint8_t *rec, size_t at) {
    T v;
    memcpy(&v, rec + at, sizeof v);
    return v;
}
template <class T> void set(uint8_t *rec, size_t at, T v) { memcpy(rec + at, &v, sizeof v); }

uint8_t *recOf(JobImage &im, size_t k) { return im.recs.data() + k * kRec; }
const uint8_t *recOf(const JobImage &im, size_t k) { return im.recs.data() + k * kRec; }

// Where the texts of slot k start (the end of the texts for k == n).
size_t textStart(const JobImage &im, size_t k) {
    return k < im.ptrs.size() ? static_cast<size_t>(get<uint64_t>(recOf(im, k), kUser)) : im.texts.size();
}

void setPosition(uint8_t *rec, size_t k) { set<USHORT>(rec, kPosition, Clip16(k + 1)); }

void addText(std::vector<char> &t, const std::string &s) {
    t.insert(t.end(), s.begin(), s.end());
    t.push_back(0);
}

// Lays the record of job j at slot k into rec, its texts appended to t;
// its offsets are the places in t plus at (where t will lie in the
// image's texts).
void layJob(uint8_t *rec, const Job &j, size_t k, std::vector<char> &t, size_t at) {
    PRJINFO2 r;
    memset(&r, 0, sizeof r);
    r.uJobId = j.id;
    r.uPriority = j.priority;
    r.uPosition = Clip16(k + 1);
    r.fsStatus = j.status;
    r.ulSubmitted = j.submitted;
    r.ulSize = j.size;
    memcpy(rec, &r, kRec);
    set<uint64_t>(rec, kUser, at + t.size());
    addText(t, j.user);
    set<uint64_t>(rec, kComment, at + t.size());
    addText(t, j.comment);
    set<uint64_t>(rec, kDocument, at + t.size());
    addText(t, j.document);
}

void moveTexts(uint8_t *rec, int64_t delta) {
    for (size_t f : {kUser, kComment, kDocument})
        set<uint64_t>(rec, f, get<uint64_t>(rec, f) + static_cast<uint64_t>(delta));
}

void shiftTexts(JobImage &im, size_t from, int64_t delta) {
    if (delta == 0)
        return;
    for (size_t i = from; i < im.ptrs.size(); ++i)
        moveTexts(recOf(im, i), delta);
}

void noteVolatile(JobImage &im, Job *j) {
    if (j->transient && std::find(im.volatiles.begin(), im.volatiles.end(), j) == im.volatiles.end())
        im.volatiles.push_back(j);
}

void rebuild(JobImage &im, const std::vector<Job *> &list) {
    im.ptrs = list;
    im.recs.assign(list.size() * kRec, 0);
    im.texts.clear();
    im.volatiles.clear();
    for (size_t k = 0; k < list.size(); ++k) {
        Job *j = list[k];
        layJob(recOf(im, k), *j, k, im.texts, 0);
        j->imageSlot = static_cast<uint32_t>(k);
        noteVolatile(im, j);
    }
}

// The slot of job j in the image, or npos.  j must be alive.
constexpr size_t npos = ~static_cast<size_t>(0);
size_t slotOf(JobImage &im, Job *j) {
    size_t h = j->imageSlot, n = im.ptrs.size();
    if (h < n && im.ptrs[h] == j)
        return h;
    // Jobs added or removed before it moved it by a few slots.
    for (size_t d = 1; d <= 64; ++d) {
        if (h >= d && h - d < n && im.ptrs[h - d] == j)
            return j->imageSlot = static_cast<uint32_t>(h - d), h - d;
        if (h + d < n && im.ptrs[h + d] == j)
            return j->imageSlot = static_cast<uint32_t>(h + d), h + d;
    }
    auto it = std::find(im.ptrs.begin(), im.ptrs.end(), j);
    if (it == im.ptrs.end())
        return npos;
    size_t k = static_cast<size_t>(it - im.ptrs.begin());
    j->imageSlot = static_cast<uint32_t>(k);
    return k;
}

// Lays slot k again from its object.
void relay(JobImage &im, size_t k) {
    Job *j = im.ptrs[k];
    size_t a = textStart(im, k), b = textStart(im, k + 1);
    std::vector<char> t;
    uint8_t *rec = recOf(im, k);
    USHORT pos = get<USHORT>(rec, kPosition);
    layJob(rec, *j, k, t, a);
    set<USHORT>(rec, kPosition, pos);
    if (t.size() == b - a) {
        memcpy(im.texts.data() + a, t.data(), t.size());
    } else {
        auto from = im.texts.begin() + static_cast<ptrdiff_t>(a);
        im.texts.erase(from, im.texts.begin() + static_cast<ptrdiff_t>(b));
        im.texts.insert(im.texts.begin() + static_cast<ptrdiff_t>(a), t.begin(), t.end());
        shiftTexts(im, k + 1, static_cast<int64_t>(t.size()) - static_cast<int64_t>(b - a));
    }
    j->imageSlot = static_cast<uint32_t>(k);
    noteVolatile(im, j);
}

// The queue list differs from the slots: the slots between the common
// start and the common end are replaced by the list's jobs there, each
// copied from its old slot when its job was not noted, laid from its
// object otherwise.
void splice(JobImage &im, const std::vector<Job *> &list, const std::vector<Job *> &oldVolatiles) {
    size_t n0 = im.ptrs.size(), n1 = list.size(), m = std::min(n0, n1);
    size_t a = 0;
    while (a < m && im.ptrs[a] == list[a])
        ++a;
    size_t s = 0;
    while (s < m - a && im.ptrs[n0 - 1 - s] == list[n1 - 1 - s])
        ++s;
    size_t e0 = n0 - s, e1 = n1 - s;
    size_t base = textStart(im, a), oldEnd = textStart(im, e0);
    // Where each job of the new slots lay: one job moved from one end of
    // the slots that differ to the other is a rotation by one; anything
    // else is looked up by its object.
    size_t len = e1 - a;
    int rotation = 0; // 1: the last moved first; -1: the first moved last
    if (len >= 2 && e0 - a == len) {
        if (list[a] == im.ptrs[e0 - 1] && memcmp(&list[a + 1], &im.ptrs[a], (len - 1) * sizeof(Job *)) == 0)
            rotation = 1;
        else if (list[e1 - 1] == im.ptrs[a] && memcmp(&list[a], &im.ptrs[a + 1], (len - 1) * sizeof(Job *)) == 0)
            rotation = -1;
    }
    std::unordered_map<Job *, size_t> old;
    if (rotation == 0)
        for (size_t o = a; o < e0; ++o)
            old.emplace(im.ptrs[o], o);
    auto oldSlot = [&](size_t k) -> size_t {
        if (rotation == 1)
            return k == a ? e0 - 1 : k - 1;
        if (rotation == -1)
            return k == e1 - 1 ? a : k + 1;
        auto it = old.find(list[k]);
        return it != old.end() ? it->second : npos;
    };
    std::vector<uint8_t> recs(len * kRec);
    std::vector<char> t;
    t.reserve(oldEnd - base + 64);
    for (size_t k = a; k < e1; ++k) {
        Job *j = list[k];
        uint8_t *rec = recs.data() + (k - a) * kRec;
        size_t o = oldSlot(k);
        bool reuse = o != npos && !marked(get<USHORT>(recOf(im, o), kId)) &&
                     std::find(oldVolatiles.begin(), oldVolatiles.end(), j) == oldVolatiles.end();
        if (reuse) {
            size_t ta = textStart(im, o), tb = textStart(im, o + 1);
            memcpy(rec, recOf(im, o), kRec);
            moveTexts(rec, static_cast<int64_t>(base + t.size()) - static_cast<int64_t>(ta));
            setPosition(rec, k);
            t.insert(t.end(), im.texts.begin() + static_cast<ptrdiff_t>(ta), im.texts.begin() + static_cast<ptrdiff_t>(tb));
        } else {
            layJob(rec, *j, k, t, base);
            noteVolatile(im, j);
        }
        j->imageSlot = static_cast<uint32_t>(k);
    }
    im.texts.erase(im.texts.begin() + static_cast<ptrdiff_t>(base), im.texts.begin() + static_cast<ptrdiff_t>(oldEnd));
    im.texts.insert(im.texts.begin() + static_cast<ptrdiff_t>(base), t.begin(), t.end());
    im.recs.erase(im.recs.begin() + static_cast<ptrdiff_t>(a * kRec),
                  im.recs.begin() + static_cast<ptrdiff_t>(e0 * kRec));
    im.recs.insert(im.recs.begin() + static_cast<ptrdiff_t>(a * kRec), recs.begin(), recs.end());
    im.ptrs.erase(im.ptrs.begin() + static_cast<ptrdiff_t>(a), im.ptrs.begin() + static_cast<ptrdiff_t>(e0));
    im.ptrs.insert(im.ptrs.begin() + static_cast<ptrdiff_t>(a), list.begin() + static_cast<ptrdiff_t>(a),
                   list.begin() + static_cast<ptrdiff_t>(e1));
    shiftTexts(im, e1, static_cast<int64_t>(t.size()) - static_cast<int64_t>(oldEnd - base));
    if (n0 != n1)
        for (size_t k = e1; k < n1; ++k)
            setPosition(recOf(im, k), k);
}

// Brings the image of q up to date; answers its list of jobs.
JobImage &imageOf(Queue &q) {
    (void)q.jobs.size(); // the jobs read (a first read lays the image anew)
    const std::vector<Job *> &list = q.jobs.Raw();
    if (!q.image)
        q.image = std::make_shared<JobImage>();
    JobImage &im = *q.image;
    Store &st = TheStore();
    uint64_t gen = st.Generation();
    if (im.epoch != g_epoch || im.logPos < g_logBase) {
        rebuild(im, list);
    } else if (im.gen != gen || im.logPos != logEnd()) {
        size_t from = static_cast<size_t>(im.logPos - g_logBase);
        size_t noted = g_log.size() - from;
        if (noted > list.size() / 4 + 64) {
            rebuild(im, list); // most of the queue changed: laid anew in one pass
        } else {
            for (size_t i = from; i < g_log.size(); ++i)
                mark(g_log[i]);
            std::vector<Job *> oldVolatiles;
            oldVolatiles.swap(im.volatiles);
            if (im.ptrs.size() != list.size() ||
                (!list.empty() && memcmp(im.ptrs.data(), list.data(), list.size() * sizeof(Job *)) != 0))
                splice(im, list, oldVolatiles);
            auto &cached = st.jobs.Cached();
            for (size_t i = from; i < g_log.size(); ++i) {
                uint16_t id = g_log[i];
                if (!marked(id))
                    continue; // taken in already
                unmark(id);
                auto it = cached.find(id);
                Job *j = it != cached.end() ? it->second.get() : nullptr;
                if (j == nullptr) {
                    // A document this process spools (it may lie where a
                    // job that is gone lay, at its address).
                    for (Job *t : st.Transients())
                        if (t->id == id)
                            j = t;
                }
                // A job of another queue is in none of this queue's slots.
                if (j == nullptr || !SameName(j->queue, q.name))
                    continue;
                size_t k = slotOf(im, j);
                if (k != npos)
                    relay(im, k);
            }
            for (Job *j : oldVolatiles) {
                auto it = std::find(im.ptrs.begin(), im.ptrs.end(), j); // j may be gone: not read before found
                if (it != im.ptrs.end())
                    relay(im, static_cast<size_t>(it - im.ptrs.begin()));
            }
        }
    }
    im.epoch = g_epoch;
    im.logPos = logEnd();
    im.gen = gen;
    return im;
}

// Copies the first k records (at recAt) and their texts (at textAt) into
// dst, the text pointers made for the caller's buffer at base: the records
// in one copy, then the caller's address of the texts added to each
// pointer in place (a word each; no record goes through a copy of its own).
static_assert(offsetof(PRJINFO2, pszUserName) % 8 == 0 && offsetof(PRJINFO2, pszComment) % 8 == 0 &&
                  offsetof(PRJINFO2, pszDocument) % 8 == 0 && sizeof(PSZ) == 8,
              "the text pointers of a record are words");
void copyOut(const JobImage &im, size_t k, uint8_t *dst, uintptr_t base, size_t recAt, size_t textAt) {
    uint64_t add = base + textAt;
    uint8_t *out = dst + recAt;
    if (k != 0)
        memcpy(out, im.recs.data(), k * kRec);
    auto fix = [add](uint8_t *p) {
        uint64_t v;
        memcpy(&v, p, 8);
        v += add;
        memcpy(p, &v, 8);
    };
    for (size_t i = 0; i < k; ++i, out += kRec) {
        fix(out + kUser);
        fix(out + kComment);
        fix(out + kDocument);
    }
    size_t cb = textStart(im, k);
    if (cb != 0)
        memcpy(dst + textAt, im.texts.data(), cb);
}

#ifndef NDEBUG
// Debug builds check every answer copied from an image against the same
// answer built from the objects.
[[noreturn]] void imageWrong(const char *what, const std::string &queue) {
    fprintf(stderr, "VXSPL: the job image of %s gave a wrong %s\n", queue.c_str(), what);
    abort();
}

void checkEnum(Queue &q, size_t k, const uint8_t *got, uintptr_t base, size_t need) {
    Sizer all;
    for (size_t i = 0; i < q.jobs.size(); ++i)
        EmitJob2(all, *q.jobs[i], Clip16(i + 1));
    if (all.Total() != need)
        imageWrong("size", q.name);
    Sizer s;
    for (size_t i = 0; i < k; ++i)
        EmitJob2(s, *q.jobs[i], Clip16(i + 1));
    std::vector<uint8_t> want(s.Total());
    Writer w(want.data(), base, s.fixed, s.blobs);
    for (size_t i = 0; i < k; ++i)
        EmitJob2(w, *q.jobs[i], Clip16(i + 1));
    if (!want.empty() && memcmp(want.data(), got, want.size()) != 0)
        imageWrong("SplEnumJob level 2 answer", q.name);
}

void checkQueue(Queue &q, const uint8_t *got, uintptr_t base, size_t need) {
    Sizer s;
    EmitQueue(s, q, 4, false);
    if (s.Total() != need)
        imageWrong("size", q.name);
    std::vector<uint8_t> want(s.Total());
    Writer w(want.data(), base, s.fixed, s.blobs);
    EmitQueue(w, q, 4, false);
    if (memcmp(want.data(), got, want.size()) != 0)
        imageWrong("SplQueryQueue level 4 answer", q.name);
}
#endif

} // namespace

JobImage::JobImage() { ++g_images; }
JobImage::~JobImage() {
    if (--g_images == 0) {
        g_logBase += g_log.size();
        g_log.clear();
    }
}

void NoteJobChanged(uint16_t id) {
    if (g_images == 0)
        return; // an image laid later is laid from the objects
    if (g_log.size() >= kLogMax) {
        g_logBase += g_log.size();
        g_log.clear();
    }
    g_log.push_back(id);
}

void NoteJobsReset() {
    ++g_epoch;
    g_logBase += g_log.size();
    g_log.clear();
}

APIRET EnumJobsLevel2(Queue &q, PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded) {
    JobImage &im = imageOf(q);
    size_t n = im.ptrs.size();
    size_t need = n * kRec + im.texts.size();
    if (need > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    // Whole entries while they fit.
    size_t fit = 0;
    if (pBuf != nullptr) {
        if (need <= cbBuf) {
            fit = n;
        } else {
            size_t lo = 0, hi = n; // the largest k whose records and texts fit
            while (lo < hi) {
                size_t mid = lo + (hi - lo + 1) / 2;
                if (mid * kRec + textStart(im, mid) <= cbBuf)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            fit = lo;
        }
    }
    if (WriteCallerUlong(pcReturned, static_cast<ULONG>(fit)) != NO_ERROR ||
        WriteCallerUlong(pcTotal, static_cast<ULONG>(n)) != NO_ERROR ||
        WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (fit > 0) {
        size_t cb = fit * kRec + textStart(im, fit);
        uintptr_t base = reinterpret_cast<uintptr_t>(pBuf);
        // A whole answer is copied straight into the caller's buffer once
        // the buffer is known to be writable; a part goes through a scratch
        // area and one checked copy.
        APIRET probe = fit == n ? ProbeCallerBuffer(pBuf, cb) : ERROR_NOT_SUPPORTED;
        if (probe == ERROR_INVALID_PARAMETER)
            return ERROR_INVALID_PARAMETER;
        uint8_t *dst = probe == NO_ERROR ? static_cast<uint8_t *>(pBuf) : Staging(cb);
        if (dst == nullptr)
            return ERROR_NOT_ENOUGH_MEMORY;
        copyOut(im, fit, dst, base, 0, fit * kRec);
#ifndef NDEBUG
        checkEnum(q, fit, dst, base, need);
#endif
        if (probe != NO_ERROR && WriteCaller(pBuf, dst, cb) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
    }
    if (n == 0 || fit == n)
        return NO_ERROR;
    return fit == 0 ? NERR_BufTooSmall : ERROR_MORE_DATA;
}

APIRET QueryQueueLevel4(Queue &q, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    JobImage &im = imageOf(q);
    size_t n = im.ptrs.size();
    Sizer qs;
    {
        PRQINFO3 r{};
        FillQueue3(qs, q, r);
    }
    size_t fixed = sizeof(PRQINFO3) + n * kRec;
    size_t need = fixed + qs.blobs + qs.strings + im.texts.size();
    if (need > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (cbBuf < need || pBuf == nullptr)
        return NERR_BufTooSmall;
    APIRET probe = ProbeCallerBuffer(pBuf, need);
    if (probe == ERROR_INVALID_PARAMETER)
        return ERROR_INVALID_PARAMETER;
    uint8_t *dst = probe == NO_ERROR ? static_cast<uint8_t *>(pBuf) : Staging(need);
    if (dst == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    uintptr_t base = reinterpret_cast<uintptr_t>(pBuf);
    Writer w(dst, base, fixed, qs.blobs);
    PRQINFO3 r{};
    FillQueue3(w, q, r);
    w.Put(&r, sizeof r);
    copyOut(im, n, dst, base, sizeof(PRQINFO3), w.strPos);
#ifndef NDEBUG
    checkQueue(q, dst, base, need);
#endif
    if (probe != NO_ERROR && WriteCaller(pBuf, dst, need) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

} // namespace vxspl
