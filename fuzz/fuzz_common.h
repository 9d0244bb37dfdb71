// What every decoder fuzz target checks about the lines it gets: each is a
// terminated text of at most 1999 characters.
#pragma once

#include "bidi/bidi.h"

#include <cstdlib>
#include <cstring>

namespace fuzz {

inline void CheckLine(void *pv, const char *line) {
    size_t n = strnlen(line, BIDI_LINE_CHARS);
    if (n >= BIDI_LINE_CHARS)
        abort(); // a line past the line buffer
    ++*static_cast<size_t *>(pv);
}

// A port-status lookup that fills the whole buffer without a zero, as a
// careless message module might: the decoder must terminate it itself.
inline LONG CarelessLoadString(void *pv, ULONG id, LONG cchMax, PSZ buf) {
    if (cchMax <= 0 || (id & 1) == 0)
        return 0;
    memset(buf, 'T', static_cast<size_t>(cchMax));
    return cchMax;
}

// Takes n bytes from the front of the input (zero when it runs out).
struct Input {
    const uint8_t *p;
    size_t n;
    ULONG take(int bytes) {
        ULONG v = 0;
        for (int i = 0; i < bytes; ++i) {
            ULONG b = n ? *p : 0;
            if (n) {
                ++p;
                --n;
            }
            v |= b << (8 * i);
        }
        return v;
    }
};

} // namespace fuzz
