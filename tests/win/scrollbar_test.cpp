// A frame's scroll bars: the range, the position kept inside it, and the
// keys that reach the frame's client as WM_VSCROLL / WM_HSCROLL with the
// SB_* command and the position.
#include "rows.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

// Tests a standard frame's scroll bars with SBM_* and key messages, in rows that RunFrameSequences
// plays on a fresh frame per sequence. setBar and setPos change a bar, pos and range read it back,
// and vert and horz name the scroll message the client should get.
Row setBar(SHORT pos, SHORT first, SHORT last) {
    return Send(SBM_SETSCROLLBAR, MPFROMSHORT(pos), MPFROM2SHORT(first, last), TRUE);
}
Row setPos(SHORT pos) { return Send(SBM_SETPOS, MPFROMSHORT(pos), MPVOID, TRUE); }
Row pos(SHORT p) { return Send(SBM_QUERYPOS, MPVOID, MPVOID, Short(p)); }
Row range(SHORT first, SHORT last) {
    return Send(SBM_QUERYRANGE, MPVOID, MPVOID, static_cast<LONG>(LONGFROMMR(MRFROM2SHORT(first, last))));
}
// The flags go in the low half of the first parameter and the virtual key in the high half of the
// second.
Row key(USHORT vk, LONG answer, std::vector<Note> notes, USHORT flags = KC_VIRTUALKEY) {
    return Send(WM_CHAR, MPFROM2SHORT(flags, 0), MPFROM2SHORT(0, vk), answer, std::move(notes));
}
Note vert(USHORT cmd, SHORT at) { return Scroll(WM_VSCROLL, FID_VERTSCROLL, cmd, at); }
Note horz(USHORT cmd, SHORT at) { return Scroll(WM_HSCROLL, FID_HORZSCROLL, cmd, at); }

// A position outside the range moves to its nearer end: in 0 to 10, 20 becomes 10 and -3 becomes
// 0. A range given as 8 to 2 becomes 8 to 8.
TEST(ScrollBar, KeepsItsPositionWithinItsRange) {
    RunFrameSequences({
        {"range and position", FID_VERTSCROLL,
         {range(0, 0), pos(0), setBar(5, 0, 10), pos(5), range(0, 10), setPos(20), pos(10), setPos(-3), pos(0),
          setPos(7), pos(7), Send(SBM_SETTHUMBSIZE, MPFROM2SHORT(3, 10), MPVOID, TRUE), pos(7)}},
        {"a range that ends before it starts is one position", FID_HORZSCROLL,
         {setBar(1, 8, 2), range(8, 8), pos(8), setPos(0), pos(8)}},
        {"a range below zero", FID_VERTSCROLL, {setBar(-2, -5, 5), pos(-2), range(-5, 5), setPos(-9), pos(-5)}},
    });
}

// Keys answer FALSE until the bar is enabled. They report the position without moving it: it stays
// 3 until setPos(6). Arrows of the other direction, key releases and keys without KC_VIRTUALKEY
// are not taken, but the page keys work on both bars.
TEST(ScrollBar, TurnsKeysIntoScrollCommandsToTheClientOnceEnabled) {
    RunFrameSequences({
        {"vertical", FID_VERTSCROLL,
         {setBar(3, 0, 9), key(VK_DOWN, FALSE, {}), Enable(true), key(VK_DOWN, TRUE, {vert(SB_LINEDOWN, 3)}),
          key(VK_UP, TRUE, {vert(SB_LINEUP, 3)}), key(VK_PAGEDOWN, TRUE, {vert(SB_PAGEDOWN, 3)}),
          key(VK_PAGEUP, TRUE, {vert(SB_PAGEUP, 3)}), key(VK_LEFT, FALSE, {}),
          key(VK_DOWN, FALSE, {}, KC_VIRTUALKEY | KC_KEYUP), key(VK_DOWN, FALSE, {}, 0), setPos(6),
          key(VK_DOWN, TRUE, {vert(SB_LINEDOWN, 6)})}},
        {"horizontal", FID_HORZSCROLL,
         {Enable(true), setBar(2, 0, 4), key(VK_RIGHT, TRUE, {horz(SB_LINERIGHT, 2)}),
          key(VK_LEFT, TRUE, {horz(SB_LINELEFT, 2)}), key(VK_PAGEDOWN, TRUE, {horz(SB_PAGERIGHT, 2)}),
          key(VK_PAGEUP, TRUE, {horz(SB_PAGELEFT, 2)}), key(VK_UP, FALSE, {}), key(VK_DOWN, FALSE, {})}},
    });
}

} // namespace
