// Frames: a main window holding its client, its menu and its scroll bars.
// A frame hands WM_CLOSE and WM_COMMAND to its client (and quits when it
// has none); a person's menu command goes to the client, a close to the
// frame.
#include "controls.h"
#include "../record.h"

namespace vxwin {

MRESULT EXPENTRY FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *frame = Find(hwnd);
    Window *client = ClientOf(frame);
    switch (msg) {
    case WM_CLOSE:
    case WM_COMMAND:
        if (client)
            return Send(client->hwnd, msg, mp1, mp2);
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        return nullptr;
    default:
        return nullptr;
    }
}

void UserCommand(Window *w, ULONG id) {
    record::UserInput input;
    if (input.Counts())
        record::Menu(id);
    Window *client = w && w->kind == Kind::Frame ? ClientOf(w) : w;
    if (client)
        WinPostMsg(client->hwnd, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(2 /* from the menu */, FALSE));
}

void UserClose(Window *frame) {
    record::UserInput input;
    if (frame && input.Counts())
        record::CloseMain();
    if (frame)
        WinPostMsg(frame->hwnd, WM_CLOSE, MPVOID, MPVOID);
}

} // namespace vxwin
