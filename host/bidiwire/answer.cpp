// Packing BIDI answers into a caller's buffer.
#include <bidiwire/answer.h>

#include <calyx/bidi.h>

#include <algorithm>

namespace bidiwire {

namespace {

// Overwrites four bytes that b already has and never grows it, so the caller must make sure that
// at + 4 lies within b.
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each non-empty string counts its terminating zero too. Empty ones count nothing, because Pack
// appends no text for them.
size_t stringBytes(const Piece &p) {
    size_t n = 0;
    for (const auto &s : p.strings)
        if (!s.second.empty())
            n += s.second.size() + 1;
    return n;
}

size_t headSize(const BidiAnswer &a) { return a.headCount ? 4 : BIDI_LIST_HEAD_SIZE; }

} // namespace

// Word 1 takes bytes 4 to 7, so it needs at least 8 bytes of input; a word that is only partly
// there also gives absent.
uint32_t InputWord(const std::vector<uint8_t> &in, size_t index, uint32_t absent) {
    size_t at = index * 4;
    if (in.size() < at + 4)
        return absent;
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

// Works in two passes: first the head and all fixed parts, then the strings, whose offsets are
// known only once the fixed parts are laid down and are then patched back into them.
std::vector<uint8_t> Pack(const BidiAnswer &a, size_t maxEntries) {
    std::vector<uint8_t> out;
    std::vector<const Piece *> pieces;
    if (a.kind == BidiAnswer::Raw)
        return a.raw;
    if (a.kind == BidiAnswer::Single) {
        pieces.push_back(&a.single);
    } else {
        size_t n = std::min(maxEntries, a.entries.size());
        out.resize(headSize(a));
        if (a.headCount) {
            put32(out, 0, static_cast<uint32_t>(n));
        } else {
            put32(out, 0, a.cTotal);
            put32(out, 4, static_cast<uint32_t>(n));
        }
        for (size_t i = 0; i < n; ++i)
            pieces.push_back(&a.entries[i]);
    }
    // Where each piece begins in out, needed in the second pass to find its string fields and to
    // count entry-relative offsets.
    std::vector<size_t> starts;
    for (const Piece *p : pieces) {
        starts.push_back(out.size());
        out.insert(out.end(), p->fixed.begin(), p->fixed.end());
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (const auto &[at, s] : pieces[i]->strings) {
            // A field that would run past its own fixed bytes is passed over, so the patch cannot
            // touch the next piece; its text is not appended either.
            if (at + 4 > pieces[i]->fixed.size())
                continue;
            uint32_t off = 0;
            if (!s.empty()) {
                off = static_cast<uint32_t>(out.size());
                // With a 4-byte head and two 20-byte entries, the strings begin at 44. A first
                // string "LPT1" of entry 0 gets 44 - 4 = 40; the next, at 49, belongs to entry 1
                // and gets 49 - 24 = 25.
                if (a.entryRelative)
                    off = static_cast<uint32_t>(out.size() - starts[i]) & 0xFFFF;
                out.insert(out.end(), s.begin(), s.end());
                out.push_back(0);
            }
            put32(out, starts[i] + at, off);
        }
    }
    return out;
}

size_t FullSize(const BidiAnswer &a) {
    switch (a.kind) {
    case BidiAnswer::Raw:
        return a.raw.size();
    case BidiAnswer::Single:
        return a.single.fixed.size() + stringBytes(a.single);
    case BidiAnswer::List: {
        size_t n = headSize(a);
        for (const auto &e : a.entries)
            n += e.fixed.size() + stringBytes(e);
        return n;
    }
    }
    return 0;
}

APIRET Fit(const BidiAnswer &a, uint32_t cb, std::vector<uint8_t> &out, uint32_t *pcbNeeded) {
    size_t full = FullSize(a);
    *pcbNeeded = static_cast<uint32_t>(std::min<size_t>(full, 0xFFFFFFFFu));
    out.clear();
    if (full <= cb) {
        out = Pack(a);
        return NO_ERROR;
    }
    // Room for the head alone is enough for a partial answer: it then reports zero entries with
    // ERROR_MORE_DATA.
    if (a.kind == BidiAnswer::List && cb >= headSize(a)) {
        size_t used = headSize(a), n = 0;
        for (const auto &e : a.entries) {
            size_t need = e.fixed.size() + stringBytes(e);
            // Stops at the first entry that does not fit, since Pack takes a leading run. With a
            // head of 8, entries of 30, 50 and 10 bytes and cb 60, only the first goes in, though
            // the third would fit.
            if (used + need > cb)
                break;
            used += need;
            ++n;
        }
        out = Pack(a, n);
        return ERROR_MORE_DATA;
    }
    return NERR_BufTooSmall;
}

bool IsPrinterQuery(uint32_t c) {
    switch (c) {
    case BIDI_READ_PASSTHRU:
    case BIDI_Q_PORT:
    case BIDI_Q_SW:
    case BIDI_Q_DEVICE:
    case BIDI_Q_INTERPRETER:
    case BIDI_Q_INPUTBINS:
    case BIDI_Q_OUTPUTBINS:
    case BIDI_Q_OPTIONS:
    case BIDI_Q_FONTS:
    case BIDI_Q_JOBS_COMPLETE:
    case BIDI_Q_JOBS_QUEUED:
    case BIDI_Q_STATUS:
    case BIDI_WAIT_ALERT:
    case BIDI_Q_JOBID:
    case BIDI_Q_RESPONSE_FMT:
    case BIDI_Q_ALERT_LEVEL:
    case BIDI_READ_ALERT:
    case BIDI_Q_STORAGE:
        return true;
    default:
        return false;
    }
}

} // namespace bidiwire
