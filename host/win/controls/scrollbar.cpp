// Scroll bars of a frame: a range and a thumb position kept inside it; a
// key or a person's move goes to the frame's client as WM_VSCROLL or
// WM_HSCROLL with the SB_* command.
#include "controls.h"

#include <algorithm>

namespace vxwin {

// Turns scroll requests into messages for the client of the frame holding the bar, and keeps the
// bar's range and thumb position. WM_CHAR maps a key to a command and calls UserScroll, which
// sends it on. Neither step moves the thumb: the client answers with SBM_SETPOS or
// SBM_SETSCROLLBAR, and the face is told then.
std::unique_ptr<ControlState> MakeScrollBarState(const DLGCONTROL *) {
    return std::make_unique<ScrollBarState>();
}

void UserScroll(Window *sb, USHORT cmd, SHORT pos) {
    if (!sb || !sb->enabled)
        return;
    Window *client = ClientOf(FrameOf(sb));
    if (!client)
        return;
    // Sent synchronously, so the client has scrolled by the time this returns. The position goes
    // in the low half of mp2 and the command in the high half.
    Send(client->hwnd, sb->id == FID_VERTSCROLL ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(sb->id),
         MPFROM2SHORT(pos, cmd));
}

MRESULT EXPENTRY ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = Find(hwnd);
    ScrollBarState *s = ScrollBarOf(w);
    if (!s)
        return nullptr;
    switch (msg) {
    case SBM_SETSCROLLBAR:
        s->first = static_cast<SHORT>(SHORT1FROMMP(mp2));
        s->last = static_cast<SHORT>(SHORT2FROMMP(mp2));
        // std::clamp needs its low bound not above its high one, so a reversed range shrinks to
        // its first value: 5 to 3 becomes 5 to 5, and the position 5.
        if (s->last < s->first)
            s->last = s->first;
        s->pos = std::clamp<LONG>(static_cast<SHORT>(SHORT1FROMMP(mp1)), s->first, s->last);
        InstalledFace().ScrollBarChanged(w);
        return MRFROMLONG(TRUE);
    case SBM_SETPOS:
        s->pos = std::clamp<LONG>(static_cast<SHORT>(SHORT1FROMMP(mp1)), s->first, s->last);
        InstalledFace().ScrollBarChanged(w);
        return MRFROMLONG(TRUE);
    case SBM_QUERYPOS:
        return MRFROMSHORT(s->pos);
    case SBM_QUERYRANGE:
        return MRFROM2SHORT(s->first, s->last);
    case SBM_SETTHUMBSIZE:
        return MRFROMLONG(TRUE);
    case WM_CHAR: {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        // Key releases, plain characters and keys for a disabled bar are declined with FALSE.
        if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY) || !w->enabled)
            return MRFROMLONG(FALSE);
        // Zero stands for a key that doesn't scroll this bar, such as left or right on a vertical
        // one.
        USHORT cmd = 0;
        bool vertical = w->id == FID_VERTSCROLL;
        if (vertical) {
            cmd = vk == VK_UP ? SB_LINEUP : vk == VK_DOWN ? SB_LINEDOWN
                  : vk == VK_PAGEUP ? SB_PAGEUP : vk == VK_PAGEDOWN ? SB_PAGEDOWN : 0;
        } else {
            cmd = vk == VK_LEFT ? SB_LINELEFT : vk == VK_RIGHT ? SB_LINERIGHT
                  : vk == VK_PAGEUP ? SB_PAGELEFT : vk == VK_PAGEDOWN ? SB_PAGERIGHT : 0;
        }
        if (cmd == 0)
            return MRFROMLONG(FALSE);
        UserScroll(w, cmd, static_cast<SHORT>(s->pos));
        return MRFROMLONG(TRUE);
    }
    default:
        return nullptr;
    }
}

} // namespace vxwin
