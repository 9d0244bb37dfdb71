// BIDI answers on the wire: the fixed bytes of an answer structure (or of
// each list entry) with their string fields still open, so that whoever
// hands the answer to a caller packs as many entries as the caller's buffer
// holds, and the little-endian writer the fixed parts are built with.
#ifndef BIDIWIRE_ANSWER_H
#define BIDIWIRE_ANSWER_H

#include <calyx/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bidiwire {

// One structure of an answer: its fixed bytes, and the string fields in it
// (byte offset of the 32-bit field, the text) that packing fills with the
// string's offset ("" leaves 0).
struct Piece {
    std::vector<uint8_t> fixed;
    std::vector<std::pair<size_t, std::string>> strings;
};

// The answer of a BIDI query before it is packed.
struct BidiAnswer {
    enum Kind { Raw, Single, List } kind = Raw;
    std::vector<uint8_t> raw;   // Raw: the bytes as they stand
    Piece single;               // Single: one structure and its strings
    uint32_t cTotal = 0;        // List: the count of entries that exist
    std::vector<Piece> entries; // List: the entries matching the request
    // The spooler's options.  Lists: the head is cTotal and cReturned
    // (8 bytes), or only the count of entries packed (4 bytes, headCount).
    bool headCount = false;
    // String offsets counted from the start of each entry, in the low 16
    // bits (GETPORTFROMQ), instead of from the start of the buffer.
    bool entryRelative = false;
};

// Packs the answer: a list with at most maxEntries entries (cReturned is
// the number packed); strings follow the fixed parts in order.
std::vector<uint8_t> Pack(const BidiAnswer &answer, size_t maxEntries = SIZE_MAX);
size_t FullSize(const BidiAnswer &answer);

// How an answer went into a caller's buffer of cb bytes (the size
// negotiation of every BIDI query): all of it (0), part of a list (234,
// ERROR_MORE_DATA) or nothing (2123, NERR_BufTooSmall); *pcbNeeded is the
// full length in every case.
APIRET Fit(const BidiAnswer &answer, uint32_t cb, std::vector<uint8_t> &out, uint32_t *pcbNeeded);

// Is the command a query the printer at the far end of a port answers?
// (The port driver adds its own two, BIDI_Q_PORTDRV and
// BIDI_Q_CONVERTER_INFO.)
bool IsPrinterQuery(uint32_t command);

// Word index of a request's input data (little-endian), or absent when the
// input is shorter.
uint32_t InputWord(const std::vector<uint8_t> &in, size_t index, uint32_t absent);

// Little-endian words appended to a byte list, and read from bytes.
inline void PutLe16(std::vector<uint8_t> &b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutLe32(std::vector<uint8_t> &b, uint32_t v) {
    PutLe16(b, v);
    PutLe16(b, v >> 16);
}
inline uint32_t Le16(const uint8_t *p) { return p[0] | uint32_t(p[1]) << 8; }
inline uint32_t Le32(const uint8_t *p) { return Le16(p) | Le16(p + 2) << 16; }

// Little-endian writer for fixed parts.
struct Writer {
    std::vector<uint8_t> b;
    void U8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) { PutLe16(b, v); }
    void U32(uint32_t v) { PutLe32(b, v); }
    void Chars(const std::string &s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            U8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
    size_t Size() const { return b.size(); }
};

} // namespace bidiwire

#endif
