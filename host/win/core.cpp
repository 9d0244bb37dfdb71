// The window-system core: window handles, the posted-message queue, the
// message loop that modal dialogs run, and the VXWIN calls on windows and
// messages.  Dialogs, painting, resources and the control classes have
// files of their own.
#include "core.h"
#include "controls/controls.h"
#include "record.h"

#include <calyx/host.h>
#include <calyx/kernel.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace vxwin {

// Keeps the windows by handle and moves messages to their procedures. WinPostMsg queues a message
// and wakes the face; WinGetMsg with WinDispatchMsg, or DispatchOne inside a modal loop, takes it
// off, and Send calls the window's procedure on the calling thread. When the queue is empty the
// loops announce idle dialogs and wait in the face. Destroyed windows leave the handle table at
// once, but their memory is held until no procedure is running. g_lock guards the table, the queue
// and the dialog set, and is released before a procedure or the face is called.
std::unique_ptr<Face> MakeScriptFace(int fdTranscript);

namespace {

std::mutex g_lock; // the handle table and the posted-message queue
// Owns the live windows. Each sits behind its own pointer, so a Window * stays put when the table
// grows.
std::unordered_map<HWND, std::unique_ptr<Window>> g_windows;
// Destroyed windows whose memory is still held, because a procedure further up the stack may be
// using a pointer to one.
std::vector<std::unique_ptr<Window>> g_graveyard;
HWND g_nextHandle = 0x1000;
std::deque<QMSG> g_queue;
std::unique_ptr<Face> g_face;
// Set by the first WinCreateMsgQueue call; the thread that makes it becomes the window thread.
std::atomic<bool> g_haveWindowThread{false};
std::thread::id g_windowThread;
// How many Send calls are nested at the moment; zero means no window procedure is on the stack.
int g_dispatchDepth = 0;
// Set when DispatchOne meets WM_QUIT and cleared when WinGetMsg removes it, so nested modal loops
// all see it and end.
bool g_quitSeen = false;

// The dialogs, oldest first (handles only grow).
std::set<HWND> g_dialogs; // under g_lock

// The classes a program registers for its client windows.
struct ClassInfo {
    PFNWP proc;
    ULONG style;
};
std::map<std::string, ClassInfo> g_classes;

std::atomic<HAB> g_nextHab{1};
thread_local HAB t_hab = 0;

// Does nothing inside a dispatch. WinGetMsg calls it once the queue is empty, so a WinGetMsg loop
// run from within a procedure frees nothing.
void freeGraveyard() {
    if (g_dispatchDepth == 0)
        g_graveyard.clear();
}

} // namespace

// ---------------------------------------------------------------------------

Face &InstalledFace() {
    if (!g_face)
        g_face = MakeScriptFace(-1);
    return *g_face;
}

// Destroys the face installed before, so a reference obtained earlier from InstalledFace must not
// be used after this.
void InstallFace(std::unique_ptr<Face> f) { g_face = std::move(f); }

// This and OffWindowThread are not opposites: until a message queue has been created both are
// false, and code that asks OffWindowThread then treats the caller as the window thread.
bool IsWindowThread() { return g_haveWindowThread && std::this_thread::get_id() == g_windowThread; }
bool OffWindowThread() { return g_haveWindowThread && std::this_thread::get_id() != g_windowThread; }

void SetError(ERRORID e) { CalyxSetLastError(e); }

// The id goes in the low half of mp1 and the code in the high half. The owner's procedure runs
// before this returns and may destroy the control.
void NotifyOwner(Window *ctl, USHORT code) {
    HWND owner = ctl->owner ? ctl->owner : ctl->parent;
    Send(owner, WM_CONTROL, MPFROM2SHORT(ctl->id, code), MPFROMHWND(ctl->hwnd));
}

Window *ClientOf(Window *frame) { return frame ? Child(frame, FID_CLIENT) : nullptr; }

// Starts with the window itself, so a frame is its own answer. The climb ends with null when a
// parent handle is not in the table.
Window *FrameOf(Window *w) {
    while (w && w->kind != Kind::Frame)
        w = Find(w->parent);
    return w;
}

Window *DialogOf(Window *w) {
    while (w && w->kind != Kind::Dialog)
        w = Find(w->parent);
    return w;
}

// The lock covers the lookup, not the use of the pointer returned. std::mutex is not recursive, so
// code already holding g_lock must search g_windows directly, as OpenDialogs and TopOpenDialog do.
Window *Find(HWND h) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_windows.find(h);
    return it == g_windows.end() ? nullptr : it->second.get();
}

// Looks at direct children in the order they were created; the first with the id wins.
Window *Child(Window *parent, ULONG id) {
    if (!parent)
        return nullptr;
    for (HWND c : parent->children) {
        Window *w = Find(c);
        if (w && w->id == id)
            return w;
    }
    // A frame's or a dialog's title bar is its own title.
    if (id == FID_TITLEBAR && (parent->kind == Kind::Frame || parent->kind == Kind::Dialog))
        return parent;
    return nullptr;
}

// Sends no message and doesn't tell the face; that is left to the caller, as WinCreateStdWindow
// does for a frame and its client.
Window *Create(Kind kind, HWND parent, HWND owner, ULONG id, PFNWP proc) {
    auto w = std::make_unique<Window>();
    Window *raw = w.get();
    {
        std::lock_guard<std::mutex> g(g_lock);
        w->hwnd = g_nextHandle++;
        if (kind == Kind::Dialog)
            g_dialogs.insert(w->hwnd);
        g_windows[w->hwnd] = std::move(w);
    }
    raw->kind = kind;
    raw->parent = parent;
    raw->owner = owner;
    raw->id = id;
    raw->proc = proc;
    // Done after the block above has released g_lock, since Find takes it again.
    if (Window *p = Find(parent))
        p->children.push_back(raw->hwnd);
    return raw;
}

// Takes a window down from the leaves up. WM_DESTROY is sent while the handle still resolves, so
// the procedure can query its window; the face is told next, and after that the window is unlinked
// and its handle stops working.
void Destroy(HWND h) {
    Window *w = Find(h);
    if (!w)
        return;
    // A copy, because each child's Destroy erases its handle from this window's own list.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        Destroy(c);
    Send(h, WM_DESTROY);
    // Windows destroyed by a worker thread are kept from the face, just as WinCreateStdWindow does
    // not announce frames made there.
    if (!OffWindowThread())
        InstalledFace().WindowDestroyed(w);
    if (Window *p = Find(w->parent)) {
        auto &v = p->children;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_windows.find(h);
        if (it != g_windows.end()) {
            // Moved rather than freed: this may run inside the window's own procedure, with
            // callers still holding the pointer.
            g_graveyard.push_back(std::move(it->second));
            g_windows.erase(it);
        }
        g_dialogs.erase(h);
    }
    ForgetPaint(h);
}

// Looks the handle up at delivery, so a message posted to a window destroyed since then ends here
// with PMERR_INVALID_HWND.
MRESULT Send(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = Find(h);
    if (!w || !w->proc) {
        SetError(PMERR_INVALID_HWND);
        return nullptr;
    }
    // The window may be destroyed during the call, so nothing of w is read once the procedure has
    // started.
    PFNWP proc = w->proc;
    ++g_dispatchDepth;
    MRESULT r = proc(h, msg, mp1, mp2);
    --g_dispatchDepth;
    return r;
}

// A false result means an empty queue or a WM_QUIT at its front; g_quitSeen tells the two apart.
// With A, WM_QUIT, B queued, the first call handles A and the next returns false, leaving B behind
// WM_QUIT until WinGetMsg has taken that.
bool DispatchOne() {
    QMSG q;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (g_queue.empty())
            return false;
        q = g_queue.front();
        if (q.msg == WM_QUIT) {
            // A modal loop ends on WM_QUIT and leaves it for the main loop.
            g_quitSeen = true;
            return false;
        }
        g_queue.pop_front();
    }
    // Runs outside the lock, because a handler may post messages or look up windows.
    Send(q.hwnd, q.msg, q.mp1, q.mp2);
    // After the handler, so a modeless dialog it dismissed is destroyed once its procedure has
    // returned.
    ReapModeless();
    return true;
}

// Tests the condition before each message, so messages left over when it comes true stay queued.
// It also returns on WM_QUIT with the condition still false, and a caller that needs to know must
// test it again.
void PumpUntil(const std::function<bool()> &done) {
    while (!done()) {
        if (DispatchOne())
            continue;
        if (g_quitSeen)
            return;
        AnnounceIdle();
        // Announcing idle dialogs may itself bring the condition about; waiting without this
        // second test could then block with nothing left to do.
        if (done())
            break;
        record::Idle();
        record::ModalWait wait;
        InstalledFace().WaitEvents();
    }
}

// Includes dialogs dismissed but not yet destroyed; TopOpenDialog skips those.
std::vector<Window *> OpenDialogs() {
    std::vector<Window *> out;
    std::lock_guard<std::mutex> g(g_lock);
    for (HWND h : g_dialogs)
        if (auto it = g_windows.find(h); it != g_windows.end())
            out.push_back(it->second.get());
    return out;
}

Window *TopOpenDialog(bool modelessOnly) {
    std::lock_guard<std::mutex> g(g_lock);
    for (auto it = g_dialogs.rbegin(); it != g_dialogs.rend(); ++it) {
        auto w = g_windows.find(*it);
        if (w == g_windows.end())
            continue;
        Window *d = w->second.get();
        if (!d->dismissed && (!modelessOnly || !d->modal))
            return d;
    }
    return nullptr;
}

} // namespace vxwin

using namespace vxwin;

// ---------------------------------------------------------------------------
// Anchor block and message queue

CALYX_EXTERN_C HAB APIENTRY WinInitialize(ULONG) {
    // One anchor per thread: further calls return the same value until WinTerminate clears it.
    if (t_hab == 0)
        t_hab = g_nextHab.fetch_add(1);
    return t_hab;
}

CALYX_EXTERN_C BOOL APIENTRY WinTerminate(HAB hab) {
    bool windowThread = IsWindowThread();
    t_hab = 0;
    // A worker thread gives up its anchor alone; the face ends with the window thread.
    if (windowThread)
        InstalledFace().Terminate();
    return TRUE;
}

CALYX_EXTERN_C HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) {
    bool expected = false;
    // The exchange succeeds once, so later queues on other threads don't change which thread is
    // the window thread.
    if (g_haveWindowThread.compare_exchange_strong(expected, true))
        g_windowThread = std::this_thread::get_id();
    return static_cast<HMQ>(hab ? hab : WinInitialize(0)) + 0x10000;
}

CALYX_EXTERN_C BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) { return hmq != 0; }
CALYX_EXTERN_C BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL) { return hmq != 0; }
CALYX_EXTERN_C HAB APIENTRY WinQueryAnchorBlock(HWND) { return t_hab ? t_hab : 1; }

CALYX_EXTERN_C ERRORID APIENTRY WinGetLastError(HAB) {
    return CalyxTakeLastError();
}

// ---------------------------------------------------------------------------
// Windows

CALYX_EXTERN_C BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                                              ULONG) {
    if (pszClassName == nullptr || pfnWndProc == nullptr) {
        SetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    // Registering a name again replaces the entry. Windows made before keep the old procedure,
    // which Create copied into them.
    g_classes[pszClassName] = {pfnWndProc, flStyle};
    return TRUE;
}

// Builds the frame, then its scroll bars, then the client, and reveals the result to the face
// last. Without a client class the frame stands alone and *phwndClient is set to NULLHANDLE.
CALYX_EXTERN_C HWND APIENTRY WinCreateStdWindow(HWND, ULONG flStyle, PULONG pflCreateFlags,
                                                PCSZ pszClientClass, PCSZ pszTitle, ULONG,
                                                HMODULE hmod, ULONG idResources, PHWND phwndClient) {
    ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
    Window *frame = CreateControl(Kind::Frame, HWND_DESKTOP, NULLHANDLE, 0);
    frame->text = pszTitle ? pszTitle : "";
    frame->visible = (flStyle & WS_VISIBLE) != 0;
    frame->enabled = (flStyle & WS_DISABLED) == 0;
    if (flags & FCF_MENU)
        frame->menu = CalyxFindMenu(hmod, idResources);
    if (flags & FCF_VERTSCROLL) {
        Window *sb = CreateControl(Kind::ScrollBar, frame->hwnd, frame->hwnd, FID_VERTSCROLL);
        // Scroll bars start disabled, so UserScroll ignores them until the program enables them.
        sb->enabled = false;
    }
    if (flags & FCF_HORZSCROLL) {
        Window *sb = CreateControl(Kind::ScrollBar, frame->hwnd, frame->hwnd, FID_HORZSCROLL);
        sb->enabled = false;
    }
    Window *client = nullptr;
    if (pszClientClass) {
        auto it = g_classes.find(pszClientClass);
        if (it == g_classes.end()) {
            SetError(PMERR_PARAMETER_OUT_OF_RANGE);
            // Also destroys the scroll bars already made, as they are the frame's children.
            Destroy(frame->hwnd);
            return NULLHANDLE;
        }
        client = Create(Kind::Client, frame->hwnd, frame->hwnd, FID_CLIENT, it->second.proc);
        client->classStyle = it->second.style;
    }
    // Stored before WM_CREATE is sent, so the client's handler can already use the program's own
    // variable.
    if (phwndClient)
        *phwndClient = client ? client->hwnd : NULLHANDLE;
    // Kept aside because the WM_CREATE handler may destroy the frame; the handle is looked up
    // again before the face hears of it.
    HWND hframe = frame->hwnd;
    if (client)
        Send(client->hwnd, WM_CREATE, MPVOID, MPVOID);
    // A frame made by a worker thread (the owner of the worker's message
    // box) is the core's alone: the face shows windows of the window thread.
    if (Find(hframe) && !OffWindowThread())
        InstalledFace().FrameCreated(frame, client);
    return hframe;
}

CALYX_EXTERN_C BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
    if (!Find(hwnd)) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    Destroy(hwnd);
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

CALYX_EXTERN_C HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
    Window *w = Child(Find(hwndParent), id);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    return w->hwnd;
}

CALYX_EXTERN_C HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    switch (cmd) {
    case QW_PARENT:
        return w->parent;
    case QW_OWNER:
        return w->owner;
    default:
        return NULLHANDLE;
    }
}

CALYX_EXTERN_C ULONG APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window *w = Find(hwnd);
    return w && index == -1 /* the window id */ ? w->id : 0;
}

CALYX_EXTERN_C BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    std::string text = pszText ? pszText : "";
    // Entry fields take the route of typed text, through UserSetText; the guard stays in scope
    // around it. Other windows get the text directly, and the face hears of a title or of a
    // control.
    if (w->kind == Kind::Entry || w->kind == Kind::Mle) {
        record::ProgramInput program; // the program's own text
        UserSetText(w, text);
    } else {
        w->text = text;
        if (w->kind == Kind::Frame || w->kind == Kind::Dialog)
            InstalledFace().TitleChanged(w);
        else
            InstalledFace().ControlChanged(w);
    }
    return TRUE;
}

CALYX_EXTERN_C LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return 0;
    }
    if (pchBuffer == nullptr || cchBufferMax <= 0)
        return 0;
    // Leaves room for the terminator: "Hello" into 4 bytes gives "Hel" and returns 3.
    size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
    memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

CALYX_EXTERN_C LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
    Window *w = Find(hwnd);
    return w ? static_cast<LONG>(w->text.size()) : 0;
}

CALYX_EXTERN_C BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window *w = Find(hwnd);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    w->enabled = fEnable != 0;
    if (w->kind == Kind::ScrollBar)
        InstalledFace().ScrollBarChanged(w);
    else
        InstalledFace().ControlChanged(w);
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
    Window *w = Find(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

CALYX_EXTERN_C BOOL APIENTRY WinSetFocus(HWND, HWND hwndSetFocus) {
    Window *w = Find(hwndSetFocus);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // Focus is kept per dialog. A window outside a dialog still gets TRUE, but nothing changes.
    if (Window *dlg = DialogOf(w)) {
        dlg->focus = w->hwnd;
        InstalledFace().FocusChanged(w);
    }
    return TRUE;
}

// Answers for the newest dialog not yet dismissed, not for frames; without one it is NULLHANDLE.
CALYX_EXTERN_C HWND APIENTRY WinQueryFocus(HWND) {
    Window *d = TopOpenDialog(false);
    return d ? d->focus : NULLHANDLE;
}

CALYX_EXTERN_C BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
    Window *w = Find(hwnd);
    if (!w)
        return FALSE;
    w->visible = fShow != 0;
    InstalledFace().ControlChanged(w);
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND, LONG, LONG, LONG cx, LONG cy, ULONG fl) {
    Window *w = Find(hwnd);
    if (!w)
        return FALSE;
    // Size and showing are the parts taken from the call; a negative width or height leaves the
    // old size.
    if ((fl & SWP_SIZE) && cx >= 0 && cy >= 0) {
        w->cx = cx;
        w->cy = cy;
    }
    if (fl & SWP_SHOW)
        w->visible = true;
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    Window *w = Find(hwnd);
    if (!w || !prclDest) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    *prclDest = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

CALYX_EXTERN_C PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG) {
    Window *w = Find(hwnd);
    return w ? w->userPtr : nullptr;
}

CALYX_EXTERN_C BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG, PVOID p) {
    Window *w = Find(hwnd);
    if (!w)
        return FALSE;
    w->userPtr = p;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Messages

CALYX_EXTERN_C BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // WM_QUIT belongs to the queue rather than to a window, so its handle isn't checked.
    if (msg != WM_QUIT && !Find(hwnd)) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_queue.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
    }
    // Called after the lock is released, and from whichever thread posted.
    InstalledFace().Wake();
    return TRUE;
}

CALYX_EXTERN_C MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return Send(hwnd, msg, mp1, mp2);
}

CALYX_EXTERN_C BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND, ULONG, ULONG) {
    if (pqmsg == nullptr)
        return FALSE;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(g_lock);
            // Messages come strictly in posting order; the window and message filters are not
            // used.
            if (!g_queue.empty()) {
                *pqmsg = g_queue.front();
                g_queue.pop_front();
                // Removing WM_QUIT resets the flag, so modal loops opened later can run. The FALSE
                // returned for it ends the program's loop.
                if (pqmsg->msg == WM_QUIT)
                    g_quitSeen = false;
                return pqmsg->msg != WM_QUIT;
            }
        }
        freeGraveyard();
        AnnounceIdle();
        record::Idle();
        InstalledFace().WaitEvents();
    }
}

CALYX_EXTERN_C MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (pqmsg == nullptr)
        return nullptr;
    MRESULT r = Send(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
    ReapModeless();
    return r;
}

CALYX_EXTERN_C MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        return nullptr;
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinEndPaint(hps);
        return nullptr;
    }
    default:
        return nullptr;
    }
}

CALYX_EXTERN_C VOID APIENTRY CalyxDrainMessages(void) {
    // Handles what is queued without waiting, including messages the handlers post meanwhile. It
    // stops at WM_QUIT too and leaves that for WinGetMsg.
    while (DispatchOne()) {
    }
    AnnounceIdle();
}

// ---------------------------------------------------------------------------
// Dialogs

