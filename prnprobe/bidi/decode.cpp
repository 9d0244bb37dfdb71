// The decoders' shared reader.
#include "bidi/decode.h"

#include <stdio.h>
#include <string.h>

namespace bidi {

namespace {

const char kNull[] = "NULL";

// Length of the string at p, at most cchMax, never past end.
int BoundedLength(const char *p, const char *end, size_t cchMax) {
    // p must not lie behind end, because the difference is taken as unsigned and would become
    // huge.
    size_t avail = static_cast<size_t>(end - p);
    if (avail > cchMax)
        avail = cchMax;
    const void *zero = memchr(p, 0, avail);
    size_t n = zero ? static_cast<size_t>(static_cast<const char *>(zero) - p) : avail;
    // A line holds at most 1999 characters; longer texts are cut there anyway.
    if (n > BIDI_LINE_CHARS)
        n = BIDI_LINE_CHARS;
    return static_cast<int>(n);
}

} // namespace

// A null buffer gets size 0 whatever the caller passed, so the first read of a field stops the
// decoding instead of touching memory.
Decoder::Decoder(const BIDILINESINK *sink, const BIDIDECODEENV *env, const BYTE *buf, size_t size)
    : sink_(sink), env_(env), buf_(buf), size_(buf ? size : 0) {}

// A missing sink drops the line but leaves ok_ set, so reading goes on.
void Decoder::Line(const char *fmt, ...) {
    if (!ok_ || sink_ == nullptr || sink_->pfnLine == nullptr)
        return;
    char line[BIDI_LINE_CHARS];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    sink_->pfnLine(sink_->pv, line);
}

bool Decoder::Need(size_t off, size_t cb) {
    if (!ok_)
        return false;
    // Comparing cb with the remaining bytes avoids an overflow of off + cb. With size 10, offset 8
    // and cb 4, 4 exceeds the remaining 2 and decoding stops.
    if (off > size_ || cb > size_ - off) {
        ok_ = false;
        return false;
    }
    return true;
}

ULONG Decoder::U8(size_t off) {
    if (!Need(off, 1))
        return 0;
    return buf_[off];
}

ULONG Decoder::U16(size_t off) {
    if (!Need(off, 2))
        return 0;
    // Built byte by byte, so neither alignment nor the host's byte order matters: 34 12 gives
    // 0x1234.
    return static_cast<ULONG>(buf_[off]) | static_cast<ULONG>(buf_[off + 1]) << 8;
}

ULONG Decoder::U32(size_t off) {
    if (!Need(off, 4))
        return 0;
    return static_cast<ULONG>(buf_[off]) | static_cast<ULONG>(buf_[off + 1]) << 8 |
           static_cast<ULONG>(buf_[off + 2]) << 16 | static_cast<ULONG>(buf_[off + 3]) << 24;
}

Text Decoder::StrAt(size_t off) { return StrAt(off, static_cast<size_t>(-1)); }

Text Decoder::StrAt(size_t off, size_t cchMax) {
    // The empty text has a real pointer, so callers may format it without a test.
    if (!ok_ || off >= size_) {
        ok_ = false;
        return {"", 0};
    }
    const char *p = reinterpret_cast<const char *>(buf_) + off;
    return {p, BoundedLength(p, reinterpret_cast<const char *>(buf_) + size_, cchMax)};
}

Text Decoder::OffsetStr(size_t base, ULONG off) {
    if (off == 0)
        return {kNull, 4};
    return StrAt(base + off);
}

Text Decoder::AddressStr(ULONG addr, bool *valid) {
    *valid = true;
    if (addr == 0)
        return {kNull, 4};
    const uintptr_t a = addr;
    // Inside the returned buffer.
    const uintptr_t b = reinterpret_cast<uintptr_t>(buf_);
    // Testing a - b after a >= b cannot wrap, as b + size_ could. The end is exclusive.
    if (buf_ != nullptr && a >= b && a - b < size_) {
        const char *p = reinterpret_cast<const char *>(buf_) + (a - b);
        return {p, BoundedLength(p, reinterpret_cast<const char *>(buf_) + size_, static_cast<size_t>(-1))};
    }
    // Inside a range the host vouches for.
    if (env_ != nullptr && env_->pRanges != nullptr) {
        for (ULONG i = 0; i < env_->cRanges; ++i) {
            const BIDIADDRRANGE &r = env_->pRanges[i];
            // A base of 0x1000 with cb 0x10 accepts 0x100F and refuses 0x1010. The text is read
            // straight from that address, so the range must stay readable while decoding runs.
            if (r.cb != 0 && a >= r.base && a - r.base < r.cb) {
                const char *p = reinterpret_cast<const char *>(a);
                const char *end = reinterpret_cast<const char *>(r.base) + r.cb;
                return {p, BoundedLength(p, end, static_cast<size_t>(-1))};
            }
        }
    }
    *valid = false;
    // An unknown address does not stop the decoding; later fields are still read.
    return {"", 0};
}

// A value without an entry writes nothing, so just the number line written by the caller remains.
void Decoder::LabelOf(ULONG value, const Label *table, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].value == value) {
            Line("%s", table[i].text);
            return;
        }
    }
}

void Decoder::BitLines(ULONG value, const Label *table, size_t count) {
    if (value == 0)
        return;
    for (size_t i = 0; i < count; ++i) {
        if (value & table[i].value)
            Line("%s", table[i].text);
    }
}

// With cchMax of 0 or less the buffer is left untouched. Otherwise it holds an empty string even
// when there is no lookup, and the answer is then 0.
LONG Decoder::LoadString(ULONG id, LONG cchMax, PSZ buffer) {
    if (cchMax > 0)
        buffer[0] = 0;
    if (env_ == nullptr || env_->pfnLoadString == nullptr)
        return 0;
    LONG n = env_->pfnLoadString(env_->pvLoadString, id, cchMax, buffer);
    if (cchMax > 0)
        buffer[cchMax - 1] = 0; // whatever the lookup did, the text ends inside the buffer
    return n;
}

} // namespace bidi
