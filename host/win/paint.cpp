// Painting: presentation spaces, the paint a face asks for (WM_PAINT into
// the space it hands in), and the drawing calls into a space.
#include "core.h"
#include "record.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace vxwin {

namespace {

// Guards the maps and the handle counter. It must not be held while a window procedure runs,
// because WinBeginPaint and the drawing calls lock it again and a std::mutex is not recursive.
std::mutex g_psLock;
// Spaces owned here, from WinGetPS until WinReleasePS or WinEndPaint erases them.
std::unordered_map<HPS, std::unique_ptr<PresentationSpace>> g_spaces;
std::unordered_map<HPS, PresentationSpace *> g_paintSpaces; // borrowed during WM_PAINT
std::unordered_map<HWND, HPS> g_currentPaint;
// One counter serves owned and borrowed spaces, so a handle is never in both maps.
HPS g_nextPs = 0x100;

PresentationSpace *space(HPS hps) {
    std::lock_guard<std::mutex> g(g_psLock);
    auto it = g_spaces.find(hps);
    if (it != g_spaces.end())
        return it->second.get();
    auto jt = g_paintSpaces.find(hps);
    return jt == g_paintSpaces.end() ? nullptr : jt->second;
}

HPS keepSpace(std::unique_ptr<PresentationSpace> ps) {
    std::lock_guard<std::mutex> g(g_psLock);
    HPS h = g_nextPs++;
    g_spaces[h] = std::move(ps);
    return h;
}

} // namespace

// Lends the face's space to the window for the length of one WM_PAINT. It is registered under a
// new handle, which WinBeginPaint hands to the procedure, and it is freed when this function
// returns.
void Paint(Window *w, std::unique_ptr<PresentationSpace> ps) {
    if (!w)
        return;
    HPS h;
    {
        std::lock_guard<std::mutex> g(g_psLock);
        h = g_nextPs++;
        ps->window = w;
        g_paintSpaces[h] = ps.get();
        g_currentPaint[w->hwnd] = h;
    }
    // Cleared before the message, so that an invalidation made by the paint procedure itself is
    // not lost.
    w->invalid = false;
    // Copied because the procedure may destroy the window, after which w must not be read.
    HWND hwnd = w->hwnd;
    Send(hwnd, WM_PAINT);
    std::lock_guard<std::mutex> g(g_psLock);
    g_paintSpaces.erase(h);
    // The entry goes only if it still names this paint; a nested paint of the same window may have
    // replaced it, and a destroyed window's entry may be gone already.
    auto it = g_currentPaint.find(hwnd);
    if (it != g_currentPaint.end() && it->second == h)
        g_currentPaint.erase(it);
}

// Drops only the window's link to its current paint. The borrowed space stays registered until
// Paint returns, so a handle already given out can still be looked up.
void ForgetPaint(HWND hwnd) {
    std::lock_guard<std::mutex> g(g_psLock);
    g_currentPaint.erase(hwnd);
}

} // namespace vxwin

using namespace vxwin;

CALYX_EXTERN_C HPS APIENTRY WinGetPS(HWND hwnd) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    auto ps = InstalledFace().MeasureSpace(w);
    ps->window = w;
    return keepSpace(std::move(ps));
}

// FALSE for an unknown handle, and also for a borrowed paint space, which is not the caller's to
// release.
CALYX_EXTERN_C BOOL APIENTRY WinReleasePS(HPS hps) {
    std::lock_guard<std::mutex> g(g_psLock);
    return g_spaces.erase(hps) ? TRUE : FALSE;
}

// Inside a paint this yields the borrowed space; otherwise it makes a measuring space. The
// rectangle reported is the whole window, whatever part was invalidated.
CALYX_EXTERN_C HPS APIENTRY WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    if (prclPaint)
        *prclPaint = RECTL{0, 0, w->cx, w->cy};
    {
        // The block ends the lock before WinGetPS is called, which takes the same mutex in
        // keepSpace and would otherwise deadlock.
        std::lock_guard<std::mutex> g(g_psLock);
        auto it = g_currentPaint.find(hwnd);
        if (it != g_currentPaint.end())
            return it->second;
    }
    // Outside a paint the window is only validated: nothing reaches the screen.
    w->invalid = false;
    return WinGetPS(hwnd);
}

CALYX_EXTERN_C BOOL APIENTRY WinEndPaint(HPS hps) {
    std::lock_guard<std::mutex> g(g_psLock);
    g_spaces.erase(hps); // a borrowed paint space stays with its paint
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    PresentationSpace *ps = space(hps);
    if (!ps || !prcl)
        return FALSE;
    ps->Fill(*prcl, lColor);
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL, BOOL) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    w->invalid = true;
    InstalledFace().Invalidate(w);
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // The log is recorded before the face updates, whether or not that update paints anything.
    if (w->kind == Kind::Client)
        record::LogPublished(w);
    InstalledFace().Update(w);
    return TRUE;
}

CALYX_EXTERN_C LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL, PRECTL, LHANDLE,
                                             PRECTL, ULONG rgfsw) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return 0;
    }
    // Set before the face scrolls, so that a following WinUpdateWindow finds the window invalid
    // and repaints it.
    if (rgfsw & SW_INVALIDATERGN)
        w->invalid = true;
    InstalledFace().Scroll(w, dx, dy);
    return 2; // a rectangular region was uncovered
}

CALYX_EXTERN_C BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfm) {
    PresentationSpace *ps = space(hps);
    if (!ps || !pfm || lMetricsLength <= 0)
        return FALSE;
    FONTMETRICS fm{};
    ps->Metrics(fm);
    // Copies the shorter of the structure and the caller's length: with a length of 40, only the
    // first 40 bytes are written.
    memcpy(pfm, &fm, std::min<size_t>(sizeof fm, static_cast<size_t>(lMetricsLength)));
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY GpiErase(HPS hps) {
    PresentationSpace *ps = space(hps);
    if (!ps)
        return FALSE;
    ps->Erase();
    return TRUE;
}

CALYX_EXTERN_C LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptl, LONG lCount, PCSZ pch) {
    PresentationSpace *ps = space(hps);
    // A null text is accepted only with a count of zero. The count alone sets the length, so the
    // text needs no terminator.
    if (!ps || !pptl || lCount < 0 || (lCount > 0 && !pch))
        return GPI_ERROR;
    ps->Text(pptl->x, pptl->y, std::string(pch ? pch : "", static_cast<size_t>(lCount)));
    return GPI_OK;
}

CALYX_EXTERN_C BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace *ps = space(hps);
    if (!ps)
        return FALSE;
    ps->SetColor(lColor);
    return TRUE;
}
