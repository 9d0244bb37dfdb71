// The scratch area answers are built in before they are copied to the
// caller.
#include "answer.h"

#include <stdlib.h>

namespace vxspl {

uint8_t *Staging(size_t cb) {
    // On a cache-line boundary: the kernel's copies in and out are fastest
    // there.
    struct Area {
        void *p = nullptr;
        size_t cap = 0;
        ~Area() { free(p); }
    };
    thread_local Area area;
    if (cb > area.cap) {
        size_t n = area.cap == 0 ? 4096 : area.cap;
        while (n < cb)
            n *= 2;
        void *p = nullptr;
        if (posix_memalign(&p, 64, n) != 0)
            return nullptr;
        free(area.p);
        area.p = p;
        area.cap = n;
    }
    return static_cast<uint8_t *>(area.p);
}

} // namespace vxspl
