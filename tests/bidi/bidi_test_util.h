// Helpers of the decoder tests: a returned buffer built field by field at
// byte offsets, and a sink that collects the lines.
#pragma once

#include "bidi/bidi.h"

#include <cstring>
#include <string>
#include <vector>

// A returned buffer of exactly its size on the heap, so that the address
// sanitizer sees any read past its end.
struct ReplyBuffer {
    std::vector<BYTE> bytes;
    explicit ReplyBuffer(size_t size = BIDI_QUERY_BUFFER_SIZE) : bytes(size, 0) {}

    ReplyBuffer &u8(size_t off, ULONG v) {
        bytes.at(off) = static_cast<BYTE>(v);
        return *this;
    }
    ReplyBuffer &u16(size_t off, ULONG v) { return u8(off, v).u8(off + 1, v >> 8); }
    ReplyBuffer &u32(size_t off, ULONG v) { return u16(off, v).u16(off + 2, v >> 16); }
    // The text and its zero.
    ReplyBuffer &str(size_t off, const char *s) {
        size_t n = strlen(s) + 1;
        for (size_t i = 0; i < n; ++i)
            u8(off + i, static_cast<BYTE>(s[i]));
        return *this;
    }
    // Raw bytes from off.
    ReplyBuffer &raw(size_t off, const std::vector<BYTE> &b) {
        for (size_t i = 0; i < b.size(); ++i)
            u8(off + i, b[i]);
        return *this;
    }
    ReplyBuffer &fill(size_t off, size_t n, BYTE c) {
        for (size_t i = 0; i < n; ++i)
            u8(off + i, c);
        return *this;
    }
};

struct Lines {
    std::vector<std::string> all;
    static void add(void *pv, const char *line) { static_cast<Lines *>(pv)->all.push_back(line); }
    BIDILINESINK sink() { return BIDILINESINK{add, this}; }
};

// The header lines of a successful query from computer "SRV" on "LPT1"
// with ulType 1.
constexpr size_t kHeaderLines = 7;

inline std::vector<std::string> DecodeAll(ULONG cmd, const ReplyBuffer &b, ULONG cbNeeded = 4096, ULONG rc = 0,
                                          const BIDIDECODEENV *env = nullptr, ULONG ulType = 1,
                                          PCSZ computer = "SRV", PCSZ device = "LPT1") {
    Lines l;
    BIDILINESINK s = l.sink();
    DecodePrtQuery(&s, env, cmd, b.bytes.data(), b.bytes.size(), cbNeeded, rc, computer, device, ulType);
    return l.all;
}

// The lines after the header, title line first.
inline std::vector<std::string> Body(ULONG cmd, const ReplyBuffer &b, const BIDIDECODEENV *env = nullptr) {
    std::vector<std::string> all = DecodeAll(cmd, b, 4096, 0, env);
    if (all.size() <= kHeaderLines)
        return {};
    return std::vector<std::string>(all.begin() + kHeaderLines, all.end());
}

using V = std::vector<std::string>;
