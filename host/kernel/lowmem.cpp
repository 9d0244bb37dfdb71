// The low-memory arena: storage whose addresses fit in 32 bits, for the
// few answers that carry an address in a 32-bit field.  It is mapped once
// and never unmapped, so every address handed out stays readable for the
// life of the process; space is reused round the ring when it is full.
#include <calyx/bidi.h>
#include <calyx/kernel.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kArena = 1u << 20;

std::mutex g_lock;
unsigned char *g_base = nullptr;
size_t g_next = 0;

unsigned char *arena() {
    if (g_base == nullptr) {
        void *p = mmap(nullptr, kArena, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT,
                       -1, 0);
        if (p != MAP_FAILED && reinterpret_cast<uintptr_t>(p) + kArena <= 0xFFFFFFFFu)
            g_base = static_cast<unsigned char *>(p);
        else if (p != MAP_FAILED)
            munmap(p, kArena);
    }
    return g_base;
}

} // namespace

CALYX_EXTERN_C PVOID APIENTRY CalyxLowAlloc(ULONG cb) {
    std::lock_guard<std::mutex> g(g_lock);
    if (cb == 0 || cb > kArena / 4 || arena() == nullptr)
        return nullptr;
    size_t size = (static_cast<size_t>(cb) + 15) & ~static_cast<size_t>(15);
    if (g_next + size > kArena)
        g_next = 0;
    unsigned char *p = g_base + g_next;
    g_next += size;
    memset(p, 0, size);
    return p;
}

CALYX_EXTERN_C BOOL APIENTRY CalyxBidiAddressArena(PULONG pulBase, PULONG pcbArena) {
    std::lock_guard<std::mutex> g(g_lock);
    if (arena() == nullptr)
        return FALSE;
    if (pulBase)
        *pulBase = static_cast<ULONG>(reinterpret_cast<uintptr_t>(g_base));
    if (pcbArena)
        *pcbArena = static_cast<ULONG>(kArena);
    return TRUE;
}
