// The two decoders with the least regular input: the status packet walk
// (counts and message lengths all the way) and the alert structure, whose
// string fields are addresses.
//
// The returned buffer is the input (after a selector byte), placed so that
// it ends exactly where a page without access begins, in low memory: a
// read one byte past its end faults at once, and its own addresses fit the
// alert's 32-bit fields.  The selector steers each alert address into the
// low page the "host" vouches for, into the buffer, or leaves it as it
// came.
#include "fuzz_common.h"

#include <sys/mman.h>

namespace {

constexpr size_t kPage = 4096;

struct LowMemory {
    char *arena = nullptr; // the host's range for alert strings; its end holds no zero
    BYTE *reply = nullptr; // one page for the buffer, then a page without access
    LowMemory() {
        void *p = mmap(nullptr, 3 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
        if (p == MAP_FAILED)
            abort();
        arena = static_cast<char *>(p);
        memset(arena, 'A', kPage);
        strcpy(arena, "LPT1");
        reply = static_cast<BYTE *>(p) + kPage;
        mprotect(reply + kPage, kPage, PROT_NONE);
    }
};

LowMemory &low() {
    static LowMemory m;
    return m;
}

ULONG Low32(const void *p) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(p)); }

void Steer(BYTE *buf, size_t n, size_t field, ULONG mode) {
    if (n < field + 4)
        return;
    ULONG v;
    memcpy(&v, buf + field, 4);
    if (mode == 1)
        v = Low32(low().arena + (v % kPage));
    else if (mode == 2)
        v = Low32(buf + (v % n));
    else
        return; // the number as it came
    memcpy(buf + field, &v, 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || size - 1 > kPage)
        return 0;
    ULONG selector = data[0];
    size_t n = size - 1;
    BYTE *buf = low().reply + kPage - n;
    memcpy(buf, data + 1, n);
    ULONG cmd = (selector & 1) ? BIDI_WAIT_ALERT : BIDI_Q_STATUS;
    if (cmd == BIDI_WAIT_ALERT) {
        Steer(buf, n, offsetof(PRTALERT, ulpszPortName), (selector >> 1) & 3);
        Steer(buf, n, offsetof(PRTALERT, ulpszAlertMsg), (selector >> 3) & 3);
    }
    BIDIADDRRANGE range = {reinterpret_cast<uintptr_t>(low().arena), kPage};
    BIDIDECODEENV env = {nullptr, nullptr, &range, 1};
    size_t lines = 0;
    BIDILINESINK sink = {fuzz::CheckLine, &lines};
    DecodePrtQuery(&sink, &env, cmd, buf, n, 1, 0, "SRV", "LPT1", 0);
    return 0;
}
