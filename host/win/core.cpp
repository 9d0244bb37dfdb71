// The window-system core and the VXWIN calls on top of it.
#include "core.h"
#include "record.h"

#include <calyx/host.h>
#include <calyx/kernel.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace calyx::win {

std::unique_ptr<Face> makeScriptFace(int fdTranscript);

namespace {

std::mutex g_lock; // the handle table and the posted-message queue
std::unordered_map<HWND, std::unique_ptr<Window>> g_windows;
std::vector<std::unique_ptr<Window>> g_graveyard;
HWND g_nextHandle = 0x1000;
std::deque<QMSG> g_queue;
std::unique_ptr<Face> g_face;
std::atomic<bool> g_haveWindowThread{false};
std::thread::id g_windowThread;
int g_dispatchDepth = 0;
bool g_quitSeen = false;

// The dialogs, oldest first (handles only grow), and the short lists the
// loop works through after each message, so that the cost of a message
// does not grow with the windows left open.
std::set<HWND> g_dialogs;          // under g_lock
std::vector<HWND> g_modalStack;    // window thread: WinProcessDlg's nesting
std::vector<HWND> g_toReap;        // window thread: modeless dialogs dismissed
std::vector<HWND> g_toAnnounce;    // window thread: modeless dialogs not yet settled

struct ClassInfo {
    PFNWP proc;
    ULONG style;
};
std::map<std::string, ClassInfo> g_classes;

std::atomic<HAB> g_nextHab{1};
thread_local HAB t_hab = 0;

std::mutex g_psLock;
std::unordered_map<HPS, std::unique_ptr<PresentationSpace>> g_spaces;
std::unordered_map<HPS, PresentationSpace *> g_paintSpaces; // borrowed during WM_PAINT
std::unordered_map<HWND, HPS> g_currentPaint;
HPS g_nextPs = 0x100;

void setError(ERRORID e) { CalyxSetLastError(e); }

MRESULT EXPENTRY controlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

void notifyOwner(Window *ctl, USHORT code) {
    HWND owner = ctl->owner ? ctl->owner : ctl->parent;
    send(owner, WM_CONTROL, MPFROM2SHORT(ctl->id, code), MPFROMHWND(ctl->hwnd));
}

Window *clientOf(Window *frame) { return frame ? child(frame, FID_CLIENT) : nullptr; }

Window *frameOf(Window *w) {
    while (w && w->kind != Kind::Frame)
        w = find(w->parent);
    return w;
}

Window *dialogOf(Window *w) {
    while (w && w->kind != Kind::Dialog)
        w = find(w->parent);
    return w;
}

void freeGraveyard() {
    if (g_dispatchDepth == 0)
        g_graveyard.clear();
}

// A modeless dialog that was dismissed goes away once its procedure is done.
void reapModeless() {
    while (!g_toReap.empty()) {
        std::vector<HWND> now;
        now.swap(g_toReap);
        for (HWND h : now)
            if (Window *d = find(h); d && !d->modal && d->dismissed)
                destroy(h);
    }
}

void announceIdle() {
    if (g_toAnnounce.empty())
        return;
    std::vector<HWND> now;
    now.swap(g_toAnnounce);
    for (HWND h : now) {
        Window *d = find(h);
        if (d && !d->modal && !d->announced && !d->dismissed) {
            d->announced = true;
            face().dialogIdle(d);
            record::DialogIdle(d);
        }
    }
}

Kind kindOf(USHORT ctl) {
    switch (ctl) {
    case CTL_ENTRY:
        return Kind::Entry;
    case CTL_MLE:
        return Kind::Mle;
    case CTL_CHECKBOX:
        return Kind::CheckBox;
    case CTL_RADIO:
        return Kind::Radio;
    case CTL_PUSHBUTTON:
        return Kind::PushButton;
    case CTL_LISTBOX:
        return Kind::ListBox;
    default:
        return Kind::Label;
    }
}

HWND buildDialog(HWND owner, PFNWP proc, HMODULE hmod, ULONG idDlg, bool modal) {
    const DLGRESOURCE *t = CalyxFindDialog(hmod, idDlg);
    if (t == nullptr) {
        setError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    Window *dlg = create(Kind::Dialog, HWND_DESKTOP, owner, idDlg, proc ? proc : WinDefDlgProc);
    dlg->tmpl = t;
    dlg->modal = modal;
    if (!modal)
        g_toAnnounce.push_back(dlg->hwnd);
    dlg->text = t->title ? t->title : "";
    dlg->cx = t->cx;
    dlg->cy = t->cy;
    bool prevRadio = false;
    for (ULONG i = 0; i < t->count; ++i) {
        const DLGCONTROL &c = t->controls[i];
        // Labels nobody addresses (id -1) get the id 0xFFFF.
        Window *w = create(kindOf(c.kind), dlg->hwnd, dlg->hwnd,
                           c.id < 0 ? 0xFFFF : static_cast<ULONG>(c.id), controlProc);
        w->text = c.text ? c.text : "";
        w->isDefault = (c.style & CTLS_DEFAULT) != 0;
        w->multiSel = (c.style & CTLS_MULTIPLESEL) != 0;
        w->centered = (c.style & CTLS_CENTER) != 0;
        w->readOnly = (c.style & CTLS_READONLY) != 0;
        w->enabled = (c.style & CTLS_DISABLED) == 0;
        w->groupStart = w->kind == Kind::Radio && ((c.style & CTLS_GROUP) != 0 || !prevRadio);
        prevRadio = w->kind == Kind::Radio;
        if (w->kind == Kind::Entry)
            w->limit = c.limit ? c.limit : 32;
        else if (w->kind == Kind::Mle)
            w->limit = c.limit ? c.limit : 32767;
        else
            w->limit = 0xFFFF;
        if (w->kind == Kind::Entry || w->kind == Kind::Mle)
            w->text = limited(w, w->text);
    }
    face().dialogCreated(dlg);
    return dlg->hwnd;
}

void initDialog(HWND hdlg, PVOID create) {
    MRESULT r = send(hdlg, WM_INITDLG, MPVOID, MPFROMP(create));
    Window *dlg = find(hdlg);
    if (dlg == nullptr)
        return;
    if (LONGFROMMR(r) == FALSE && dlg->focus == 0) {
        for (HWND c : dlg->children) {
            Window *w = find(c);
            if (w && w->enabled && w->kind != Kind::Label) {
                dlg->focus = c;
                face().focusChanged(w);
                break;
            }
        }
    }
    face().dialogShown(dlg);
    record::DialogShown(dlg);
}

std::vector<Window *> radioGroup(Window *radio) {
    std::vector<Window *> group;
    Window *dlg = find(radio->parent);
    if (!dlg)
        return group;
    std::vector<Window *> current;
    bool found = false;
    for (HWND c : dlg->children) {
        Window *w = find(c);
        if (!w)
            continue;
        if (w->kind != Kind::Radio || w->groupStart) {
            if (found)
                break;
            current.clear();
        }
        if (w->kind == Kind::Radio) {
            current.push_back(w);
            if (w == radio)
                found = true;
        }
    }
    return found ? current : group;
}

} // namespace

// ---------------------------------------------------------------------------

Face &face() {
    if (!g_face)
        g_face = makeScriptFace(-1);
    return *g_face;
}

void installFace(std::unique_ptr<Face> f) { g_face = std::move(f); }

bool isWindowThread() { return g_haveWindowThread && std::this_thread::get_id() == g_windowThread; }
bool offWindowThread() { return g_haveWindowThread && std::this_thread::get_id() != g_windowThread; }

Window *find(HWND h) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_windows.find(h);
    return it == g_windows.end() ? nullptr : it->second.get();
}

Window *child(Window *parent, ULONG id) {
    if (!parent)
        return nullptr;
    for (HWND c : parent->children) {
        Window *w = find(c);
        if (w && w->id == id)
            return w;
    }
    // A frame's or a dialog's title bar is its own title.
    if (id == FID_TITLEBAR && (parent->kind == Kind::Frame || parent->kind == Kind::Dialog))
        return parent;
    return nullptr;
}

Window *create(Kind kind, HWND parent, HWND owner, ULONG id, PFNWP proc) {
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
    if (Window *p = find(parent))
        p->children.push_back(raw->hwnd);
    return raw;
}

void destroy(HWND h) {
    Window *w = find(h);
    if (!w)
        return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        destroy(c);
    send(h, WM_DESTROY);
    if (!offWindowThread())
        face().windowDestroyed(w);
    if (Window *p = find(w->parent)) {
        auto &v = p->children;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_windows.find(h);
        if (it != g_windows.end()) {
            g_graveyard.push_back(std::move(it->second));
            g_windows.erase(it);
        }
        g_dialogs.erase(h);
    }
    std::lock_guard<std::mutex> g(g_psLock);
    g_currentPaint.erase(h);
}

MRESULT send(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = find(h);
    if (!w || !w->proc) {
        setError(PMERR_INVALID_HWND);
        return nullptr;
    }
    PFNWP proc = w->proc;
    ++g_dispatchDepth;
    MRESULT r = proc(h, msg, mp1, mp2);
    --g_dispatchDepth;
    return r;
}

bool dispatchOne() {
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
    send(q.hwnd, q.msg, q.mp1, q.mp2);
    reapModeless();
    return true;
}

void pumpUntil(const std::function<bool()> &done) {
    while (!done()) {
        if (dispatchOne())
            continue;
        if (g_quitSeen)
            return;
        announceIdle();
        if (done())
            break;
        record::Idle();
        record::ModalWait wait;
        face().waitEvents();
    }
}

std::vector<Window *> openDialogs() {
    std::vector<Window *> out;
    std::lock_guard<std::mutex> g(g_lock);
    for (HWND h : g_dialogs)
        if (auto it = g_windows.find(h); it != g_windows.end())
            out.push_back(it->second.get());
    return out;
}

Window *topModalDialog() {
    for (auto it = g_modalStack.rbegin(); it != g_modalStack.rend(); ++it)
        if (Window *d = find(*it); d && d->modal && !d->dismissed)
            return d;
    return nullptr;
}

Window *topOpenDialog(bool modelessOnly) {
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

void paint(Window *w, std::unique_ptr<PresentationSpace> ps) {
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
    w->invalid = false;
    HWND hwnd = w->hwnd;
    send(hwnd, WM_PAINT);
    std::lock_guard<std::mutex> g(g_psLock);
    g_paintSpaces.erase(h);
    auto it = g_currentPaint.find(hwnd);
    if (it != g_currentPaint.end() && it->second == h)
        g_currentPaint.erase(it);
}

std::string limited(const Window *ctl, const std::string &s) {
    if (s.size() > ctl->limit)
        return s.substr(0, ctl->limit);
    return s;
}

void userSetText(Window *ctl, const std::string &text) {
    if (!ctl)
        return;
    record::UserInput input;
    std::string before = ctl->text;
    ctl->text = limited(ctl, text);
    if (input.counts() && ctl->text != before)
        record::Text(ctl, before);
    face().controlChanged(ctl);
    if (ctl->kind == Kind::Entry)
        notifyOwner(ctl, EN_CHANGE);
    else if (ctl->kind == Kind::Mle)
        notifyOwner(ctl, MLN_CHANGE);
}

namespace {

void click(Window *ctl, bool recorded) {
    if (!ctl || !ctl->enabled)
        return;
    switch (ctl->kind) {
    case Kind::PushButton:
        if (recorded)
            record::Click(ctl);
        WinPostMsg(ctl->owner ? ctl->owner : ctl->parent, WM_COMMAND, MPFROMSHORT(ctl->id),
                   MPFROM2SHORT(1 /* from a push button */, FALSE));
        break;
    case Kind::CheckBox:
        ctl->checked = ctl->checked ? 0 : 1;
        if (recorded)
            record::Click(ctl);
        face().controlChanged(ctl);
        notifyOwner(ctl, BN_CLICKED);
        break;
    case Kind::Radio:
        for (Window *r : radioGroup(ctl)) {
            ULONG want = r == ctl ? 1 : 0;
            if (r->checked != want) {
                r->checked = want;
                face().controlChanged(r);
            }
        }
        if (recorded)
            record::Click(ctl);
        notifyOwner(ctl, BN_CLICKED);
        break;
    default:
        break;
    }
}

} // namespace

void userClick(Window *ctl) {
    record::UserInput input;
    click(ctl, input.counts());
}

void userSetCheck(Window *ctl, bool on) {
    if (!ctl)
        return;
    record::UserInput input;
    if (ctl->kind == Kind::Radio) {
        if (on)
            click(ctl, input.counts());
        return;
    }
    if ((ctl->checked != 0) != on)
        click(ctl, input.counts());
}

void userSelect(Window *ctl, const std::vector<int> &indexes) {
    if (!ctl || ctl->kind != Kind::ListBox)
        return;
    // The selection becomes exactly the items named (the last one alone in a
    // single-selection list).
    std::fill(ctl->selected.begin(), ctl->selected.end(), false);
    for (int i : indexes)
        if (i >= 0 && static_cast<size_t>(i) < ctl->selected.size()) {
            if (!ctl->multiSel)
                std::fill(ctl->selected.begin(), ctl->selected.end(), false);
            ctl->selected[i] = true;
        }
    record::UserInput input;
    if (input.counts())
        record::Select(ctl);
    face().controlChanged(ctl);
    notifyOwner(ctl, LN_SELECT);
}

void userDoubleClick(Window *w, int button, int item) {
    if (!w || !w->enabled)
        return;
    record::UserInput input;
    if (input.counts())
        record::DoubleClick(w, button, item);
    ULONG msg = button == 2 ? WM_BUTTON2DBLCLK : WM_BUTTON1DBLCLK;
    if (w->kind != Kind::ListBox) {
        WinPostMsg(w->hwnd, msg, MPVOID, MPVOID);
        return;
    }
    if (item >= 0 && static_cast<size_t>(item) < w->selected.size()) {
        bool changed = !w->selected[item];
        if (!w->multiSel)
            for (size_t i = 0; i < w->selected.size(); ++i)
                changed |= w->selected[i] && i != static_cast<size_t>(item);
        if (changed) {
            if (!w->multiSel)
                std::fill(w->selected.begin(), w->selected.end(), false);
            w->selected[item] = true;
            face().controlChanged(w);
            notifyOwner(w, LN_SELECT);
        }
    }
    if (button == 2) {
        if (Window *dlg = dialogOf(w))
            WinPostMsg(dlg->hwnd, msg, MPVOID, MPVOID);
        return;
    }
    notifyOwner(w, LN_ENTER);
}

void userScroll(Window *sb, USHORT cmd, SHORT pos) {
    if (!sb || !sb->enabled)
        return;
    Window *client = clientOf(frameOf(sb));
    if (!client)
        return;
    send(client->hwnd, sb->id == FID_VERTSCROLL ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(sb->id),
         MPFROM2SHORT(pos, cmd));
}

void userCommand(Window *w, ULONG id) {
    record::UserInput input;
    if (input.counts())
        record::Menu(id);
    Window *client = w && w->kind == Kind::Frame ? clientOf(w) : w;
    if (client)
        WinPostMsg(client->hwnd, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(2 /* from the menu */, FALSE));
}

void userClose(Window *frame) {
    record::UserInput input;
    if (frame && input.counts())
        record::CloseMain();
    if (frame)
        WinPostMsg(frame->hwnd, WM_CLOSE, MPVOID, MPVOID);
}

void userCloseWindow(Window *dlg) {
    if (!dlg)
        return;
    record::UserInput input;
    if (input.counts() && dlg->kind == Kind::Dialog && !dlg->dismissed)
        record::CloseWindow(dlg);
    WinPostMsg(dlg->hwnd, WM_CLOSE, MPVOID, MPVOID);
}

void userEscape(Window *dlg) {
    record::UserInput input;
    if (dlg && input.counts() && dlg->kind == Kind::Dialog && !dlg->dismissed)
        record::Escape(dlg);
    if (dlg)
        send(dlg->hwnd, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 0), MPFROM2SHORT(0, VK_ESC));
}

namespace {

MRESULT EXPENTRY frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *frame = find(hwnd);
    Window *client = clientOf(frame);
    switch (msg) {
    case WM_CLOSE:
    case WM_COMMAND:
        if (client)
            return send(client->hwnd, msg, mp1, mp2);
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        return nullptr;
    default:
        return nullptr;
    }
}

MRESULT listProc(Window *w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto count = static_cast<SHORT>(w->items.size());
    SHORT index = static_cast<SHORT>(SHORT1FROMMP(mp1));
    switch (msg) {
    case LM_QUERYITEMCOUNT:
        return MRFROMSHORT(count);
    case LM_INSERTITEM: {
        const char *text = static_cast<const char *>(PVOIDFROMMP(mp2));
        std::string s = text ? text : "";
        if (w->items.size() >= 32767)
            return MRFROMSHORT(static_cast<USHORT>(LIT_MEMERROR));
        size_t at = w->items.size();
        if (index == LIT_SORTASCENDING || index == LIT_SORTDESCENDING) {
            at = 0;
            while (at < w->items.size() &&
                   (index == LIT_SORTASCENDING ? w->items[at] <= s : w->items[at] >= s))
                ++at;
        } else if (index >= 0 && index < count) {
            at = static_cast<size_t>(index);
        }
        w->items.insert(w->items.begin() + at, s);
        w->selected.insert(w->selected.begin() + at, false);
        face().controlChanged(w);
        return MRFROMSHORT(static_cast<USHORT>(at));
    }
    case LM_DELETEITEM:
        if (index < 0 || index >= count)
            return MRFROMSHORT(count);
        w->items.erase(w->items.begin() + index);
        w->selected.erase(w->selected.begin() + index);
        face().controlChanged(w);
        return MRFROMSHORT(count - 1);
    case LM_DELETEALL:
        w->items.clear();
        w->selected.clear();
        face().controlChanged(w);
        return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
        bool on = LONGFROMMP(mp2) != 0;
        if (index == LIT_NONE) {
            std::fill(w->selected.begin(), w->selected.end(), false);
            face().controlChanged(w);
            return MRFROMLONG(TRUE);
        }
        if (index < 0 || index >= count)
            return MRFROMLONG(FALSE);
        if (on && !w->multiSel)
            std::fill(w->selected.begin(), w->selected.end(), false);
        w->selected[index] = on;
        face().controlChanged(w);
        notifyOwner(w, LN_SELECT);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
        SHORT start = index == LIT_FIRST ? 0 : static_cast<SHORT>(index + 1);
        for (SHORT i = std::max<SHORT>(start, 0); i < count; ++i)
            if (w->selected[i])
                return MRFROMSHORT(i);
        return MRFROMSHORT(static_cast<USHORT>(LIT_NONE));
    }
    case LM_QUERYITEMTEXTLENGTH:
        if (index < 0 || index >= count)
            return MRFROMSHORT(static_cast<USHORT>(LIT_ERROR));
        return MRFROMSHORT(w->items[index].size());
    case LM_QUERYITEMTEXT: {
        SHORT cch = static_cast<SHORT>(SHORT2FROMMP(mp1));
        char *buf = static_cast<char *>(PVOIDFROMMP(mp2));
        if (index < 0 || index >= count || buf == nullptr || cch <= 0)
            return MRFROMSHORT(0);
        size_t n = std::min<size_t>(w->items[index].size(), static_cast<size_t>(cch - 1));
        memcpy(buf, w->items[index].data(), n);
        buf[n] = '\0';
        return MRFROMSHORT(n);
    }
    case LM_SETITEMTEXT: {
        const char *text = static_cast<const char *>(PVOIDFROMMP(mp2));
        if (index < 0 || index >= count)
            return MRFROMLONG(FALSE);
        w->items[index] = text ? text : "";
        face().controlChanged(w);
        return MRFROMLONG(TRUE);
    }
    case LM_SEARCHSTRING: {
        const char *text = static_cast<const char *>(PVOIDFROMMP(mp2));
        for (SHORT i = 0; text && i < count; ++i)
            if (w->items[i] == text)
                return MRFROMSHORT(i);
        return MRFROMSHORT(static_cast<USHORT>(LIT_NONE));
    }
    case LM_SETTOPINDEX:
    case LM_SETITEMHEIGHT:
        return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX:
        return MRFROMSHORT(0);
    default:
        return nullptr;
    }
}

MRESULT scrollProc(Window *w, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case SBM_SETSCROLLBAR:
        w->sbFirst = static_cast<SHORT>(SHORT1FROMMP(mp2));
        w->sbLast = static_cast<SHORT>(SHORT2FROMMP(mp2));
        if (w->sbLast < w->sbFirst)
            w->sbLast = w->sbFirst;
        w->sbPos = std::clamp<LONG>(static_cast<SHORT>(SHORT1FROMMP(mp1)), w->sbFirst, w->sbLast);
        face().scrollBarChanged(w);
        return MRFROMLONG(TRUE);
    case SBM_SETPOS:
        w->sbPos = std::clamp<LONG>(static_cast<SHORT>(SHORT1FROMMP(mp1)), w->sbFirst, w->sbLast);
        face().scrollBarChanged(w);
        return MRFROMLONG(TRUE);
    case SBM_QUERYPOS:
        return MRFROMSHORT(w->sbPos);
    case SBM_QUERYRANGE:
        return MRFROM2SHORT(w->sbFirst, w->sbLast);
    case SBM_SETTHUMBSIZE:
        return MRFROMLONG(TRUE);
    case WM_CHAR: {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY) || !w->enabled)
            return MRFROMLONG(FALSE);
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
        userScroll(w, cmd, static_cast<SHORT>(w->sbPos));
        return MRFROMLONG(TRUE);
    }
    default:
        return nullptr;
    }
}

MRESULT EXPENTRY controlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window *w = find(hwnd);
    if (!w)
        return nullptr;
    switch (w->kind) {
    case Kind::ListBox:
        return listProc(w, msg, mp1, mp2);
    case Kind::ScrollBar:
        return scrollProc(w, msg, mp1, mp2);
    default:
        break;
    }
    switch (msg) {
    case EM_SETTEXTLIMIT:
    case MLM_SETTEXTLIMIT:
        if (w->kind != Kind::Entry && w->kind != Kind::Mle)
            return MRFROMLONG(FALSE);
        w->limit = msg == EM_SETTEXTLIMIT ? SHORT1FROMMP(mp1) : LONGFROMMP(mp1);
        if (w->text.size() > w->limit) {
            w->text = limited(w, w->text);
            face().controlChanged(w);
        }
        return MRFROMLONG(TRUE);
    case MLM_QUERYTEXTLIMIT:
        return MRFROMLONG(w->limit);
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(w->text.size());
    case EM_SETREADONLY:
    case MLM_SETREADONLY:
        w->readOnly = LONGFROMMP(mp1) != 0;
        face().controlChanged(w);
        return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY:
        return MRFROMLONG(w->readOnly);
    case BM_QUERYCHECK:
        return MRFROMSHORT(w->checked);
    case BM_SETCHECK: {
        ULONG old = w->checked;
        w->checked = SHORT1FROMMP(mp1);
        face().controlChanged(w);
        return MRFROMSHORT(old);
    }
    case BM_CLICK: {
        record::ProgramInput program; // the program's own click
        userClick(w);
        return nullptr;
    }
    case BM_SETDEFAULT:
        w->isDefault = LONGFROMMP(mp1) != 0;
        face().controlChanged(w);
        return MRFROMLONG(TRUE);
    default:
        return nullptr;
    }
}

HWND effectiveOwner(HWND hwndOwner) {
    // The owner of a dialog is the window given, or the desktop.
    return find(hwndOwner) ? hwndOwner : HWND_DESKTOP;
}

} // namespace
} // namespace calyx::win

using namespace calyx::win;

// ---------------------------------------------------------------------------
// Anchor block and message queue

extern "C" HAB APIENTRY WinInitialize(ULONG) {
    if (t_hab == 0)
        t_hab = g_nextHab.fetch_add(1);
    return t_hab;
}

extern "C" BOOL APIENTRY WinTerminate(HAB hab) {
    bool windowThread = isWindowThread();
    t_hab = 0;
    if (windowThread)
        face().terminate();
    return TRUE;
}

extern "C" HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG) {
    bool expected = false;
    if (g_haveWindowThread.compare_exchange_strong(expected, true))
        g_windowThread = std::this_thread::get_id();
    return static_cast<HMQ>(hab ? hab : WinInitialize(0)) + 0x10000;
}

extern "C" BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) { return hmq != 0; }
extern "C" BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL) { return hmq != 0; }
extern "C" HAB APIENTRY WinQueryAnchorBlock(HWND) { return t_hab ? t_hab : 1; }

extern "C" ERRORID APIENTRY WinGetLastError(HAB) {
    return CalyxTakeLastError();
}

// ---------------------------------------------------------------------------
// Windows

extern "C" BOOL APIENTRY WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                                          ULONG) {
    if (pszClassName == nullptr || pfnWndProc == nullptr) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    g_classes[pszClassName] = {pfnWndProc, flStyle};
    return TRUE;
}

extern "C" HWND APIENTRY WinCreateStdWindow(HWND, ULONG flStyle, PULONG pflCreateFlags,
                                            PCSZ pszClientClass, PCSZ pszTitle, ULONG,
                                            HMODULE hmod, ULONG idResources, PHWND phwndClient) {
    ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
    Window *frame = create(Kind::Frame, HWND_DESKTOP, NULLHANDLE, 0, frameProc);
    frame->text = pszTitle ? pszTitle : "";
    frame->visible = (flStyle & WS_VISIBLE) != 0;
    frame->enabled = (flStyle & WS_DISABLED) == 0;
    if (flags & FCF_MENU)
        frame->menu = CalyxFindMenu(hmod, idResources);
    if (flags & FCF_VERTSCROLL) {
        Window *sb = create(Kind::ScrollBar, frame->hwnd, frame->hwnd, FID_VERTSCROLL, controlProc);
        sb->enabled = false;
    }
    if (flags & FCF_HORZSCROLL) {
        Window *sb = create(Kind::ScrollBar, frame->hwnd, frame->hwnd, FID_HORZSCROLL, controlProc);
        sb->enabled = false;
    }
    Window *client = nullptr;
    if (pszClientClass) {
        auto it = g_classes.find(pszClientClass);
        if (it == g_classes.end()) {
            setError(PMERR_PARAMETER_OUT_OF_RANGE);
            destroy(frame->hwnd);
            return NULLHANDLE;
        }
        client = create(Kind::Client, frame->hwnd, frame->hwnd, FID_CLIENT, it->second.proc);
        client->classStyle = it->second.style;
    }
    if (phwndClient)
        *phwndClient = client ? client->hwnd : NULLHANDLE;
    HWND hframe = frame->hwnd;
    if (client)
        send(client->hwnd, WM_CREATE, MPVOID, MPVOID);
    // A frame made by a worker thread (the owner of the worker's message
    // box) is the core's alone: the face shows windows of the window thread.
    if (find(hframe) && !offWindowThread())
        face().frameCreated(frame, client);
    return hframe;
}

extern "C" BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
    if (!find(hwnd)) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    destroy(hwnd);
    return TRUE;
}

extern "C" BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) { return find(hwnd) ? TRUE : FALSE; }

extern "C" HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id) {
    Window *w = child(find(hwndParent), id);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    return w->hwnd;
}

extern "C" HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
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

extern "C" ULONG APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window *w = find(hwnd);
    return w && index == -1 /* the window id */ ? w->id : 0;
}

extern "C" BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    std::string text = pszText ? pszText : "";
    if (w->kind == Kind::Entry || w->kind == Kind::Mle) {
        record::ProgramInput program; // the program's own text
        userSetText(w, text);
    } else {
        w->text = text;
        if (w->kind == Kind::Frame || w->kind == Kind::Dialog)
            face().titleChanged(w);
        else
            face().controlChanged(w);
    }
    return TRUE;
}

extern "C" LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return 0;
    }
    if (pchBuffer == nullptr || cchBufferMax <= 0)
        return 0;
    size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
    memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

extern "C" LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
    Window *w = find(hwnd);
    return w ? static_cast<LONG>(w->text.size()) : 0;
}

extern "C" BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    w->enabled = fEnable != 0;
    if (w->kind == Kind::ScrollBar)
        face().scrollBarChanged(w);
    else
        face().controlChanged(w);
    return TRUE;
}

extern "C" BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
    Window *w = find(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

extern "C" BOOL APIENTRY WinSetFocus(HWND, HWND hwndSetFocus) {
    Window *w = find(hwndSetFocus);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (Window *dlg = dialogOf(w)) {
        dlg->focus = w->hwnd;
        face().focusChanged(w);
    }
    return TRUE;
}

extern "C" HWND APIENTRY WinQueryFocus(HWND) {
    Window *d = topOpenDialog(false);
    return d ? d->focus : NULLHANDLE;
}

extern "C" BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
    Window *w = find(hwnd);
    if (!w)
        return FALSE;
    w->visible = fShow != 0;
    face().controlChanged(w);
    return TRUE;
}

extern "C" BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND, LONG, LONG, LONG cx, LONG cy, ULONG fl) {
    Window *w = find(hwnd);
    if (!w)
        return FALSE;
    if ((fl & SWP_SIZE) && cx >= 0 && cy >= 0) {
        w->cx = cx;
        w->cy = cy;
    }
    if (fl & SWP_SHOW)
        w->visible = true;
    return TRUE;
}

extern "C" BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    Window *w = find(hwnd);
    if (!w || !prclDest) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    *prclDest = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

extern "C" PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG) {
    Window *w = find(hwnd);
    return w ? w->userPtr : nullptr;
}

extern "C" BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG, PVOID p) {
    Window *w = find(hwnd);
    if (!w)
        return FALSE;
    w->userPtr = p;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Messages

extern "C" BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_QUIT && !find(hwnd)) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_queue.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}, 0});
    }
    face().wake();
    return TRUE;
}

extern "C" MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return send(hwnd, msg, mp1, mp2);
}

extern "C" BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND, ULONG, ULONG) {
    if (pqmsg == nullptr)
        return FALSE;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (!g_queue.empty()) {
                *pqmsg = g_queue.front();
                g_queue.pop_front();
                if (pqmsg->msg == WM_QUIT)
                    g_quitSeen = false;
                return pqmsg->msg != WM_QUIT;
            }
        }
        freeGraveyard();
        announceIdle();
        record::Idle();
        face().waitEvents();
    }
}

extern "C" MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (pqmsg == nullptr)
        return nullptr;
    MRESULT r = send(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
    reapModeless();
    return r;
}

extern "C" MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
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

extern "C" VOID APIENTRY CalyxDrainMessages(void) {
    while (dispatchOne()) {
    }
    announceIdle();
}

// ---------------------------------------------------------------------------
// Dialogs

extern "C" ULONG APIENTRY WinDlgBox(HWND, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                                    ULONG idDlg, PVOID pCreateParams) {
    HWND hdlg = buildDialog(effectiveOwner(hwndOwner), pfnDlgProc, hmod, idDlg, true);
    if (hdlg == NULLHANDLE)
        return DID_ERROR;
    initDialog(hdlg, pCreateParams);
    return WinProcessDlg(hdlg);
}

extern "C" HWND APIENTRY WinLoadDlg(HWND, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                                    ULONG idDlg, PVOID pCreateParams) {
    HWND hdlg = buildDialog(effectiveOwner(hwndOwner), pfnDlgProc, hmod, idDlg, false);
    if (hdlg == NULLHANDLE)
        return NULLHANDLE;
    initDialog(hdlg, pCreateParams);
    return hdlg;
}

extern "C" ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
    Window *dlg = find(hwndDlg);
    if (!dlg) {
        setError(PMERR_INVALID_HWND);
        return DID_ERROR;
    }
    dlg->modal = true;
    g_modalStack.push_back(hwndDlg);
    pumpUntil([hwndDlg] {
        Window *d = find(hwndDlg);
        return d == nullptr || d->dismissed;
    });
    g_modalStack.erase(std::remove(g_modalStack.begin(), g_modalStack.end(), hwndDlg), g_modalStack.end());
    dlg = find(hwndDlg);
    if (!dlg)
        return DID_ERROR;
    if (!dlg->dismissed) { // the loop ended on WM_QUIT
        dlg->dismissed = true;
        dlg->result = DID_CANCEL;
    }
    ULONG result = dlg->result;
    face().dialogEnded(dlg);
    record::DialogEnded(dlg);
    destroy(hwndDlg);
    return result;
}

extern "C" BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    Window *dlg = find(hwndDlg);
    if (!dlg || dlg->kind != Kind::Dialog) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (dlg->dismissed)
        return TRUE;
    dlg->dismissed = true;
    dlg->result = usResult;
    if (!dlg->modal) {
        g_toReap.push_back(hwndDlg);
        face().dialogEnded(dlg);
        record::DialogEnded(dlg);
    }
    return TRUE;
}

extern "C" MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(0, FALSE));
        return nullptr;
    case WM_CHAR: {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY))
            return MRFROMLONG(FALSE);
        if (vk == VK_ESC) {
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(0, FALSE));
            return MRFROMLONG(TRUE);
        }
        if (vk == VK_ENTER || vk == VK_NEWLINE) {
            Window *dlg = find(hwndDlg);
            for (HWND c : dlg ? dlg->children : std::vector<HWND>{}) {
                Window *b = find(c);
                if (b && b->kind == Kind::PushButton && b->isDefault) {
                    record::ProgramInput program;
                    userClick(b);
                    return MRFROMLONG(TRUE);
                }
            }
        }
        return MRFROMLONG(FALSE);
    }
    default:
        return nullptr;
    }
}

extern "C" MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1,
                                              MPARAM mp2) {
    Window *w = child(find(hwndDlg), idItem);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return nullptr;
    }
    return send(w->hwnd, msg, mp1, mp2);
}

extern "C" ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText,
                                              PSZ pszText) {
    Window *w = child(find(hwndDlg), idItem);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        if (pszText && lMaxText > 0)
            pszText[0] = '\0';
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(w->hwnd, lMaxText, pszText));
}

extern "C" BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    Window *w = child(find(hwndDlg), idItem);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    return WinSetWindowText(w->hwnd, pszText);
}

extern "C" BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult,
                                              BOOL fSigned) {
    char buf[32];
    if (!pResult)
        return FALSE;
    WinQueryDlgItemText(hwndDlg, idItem, sizeof buf, buf);
    char *end = nullptr;
    long v = strtol(buf, &end, 10);
    if (end == buf || v > 65535 || v < (fSigned ? -32768 : 0))
        return FALSE;
    *pResult = static_cast<SHORT>(v);
    return TRUE;
}

extern "C" BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue,
                                            BOOL fSigned) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", fSigned ? static_cast<int>(static_cast<SHORT>(usValue))
                                            : static_cast<int>(usValue));
    return WinSetDlgItemText(hwndDlg, idItem, buf);
}

// ---------------------------------------------------------------------------
// Message boxes and strings

extern "C" ULONG APIENTRY WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG,
                                        ULONG flStyle) {
    ULONG answer = face().messageBox(hwndOwner, pszText ? pszText : "", pszCaption ? pszCaption : "",
                                     flStyle);
    record::Box(pszCaption ? pszCaption : "", pszText ? pszText : "", flStyle, answer);
    return answer;
}

extern "C" LONG APIENTRY WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
    if (pchBuffer == nullptr || cchMax <= 0)
        return 0;
    const char *s = CalyxFindString(hmod, id);
    if (s == nullptr) {
        setError(PMERR_RESOURCE_NOT_FOUND);
        pchBuffer[0] = '\0';
        return 0;
    }
    size_t n = std::min<size_t>(strlen(s), static_cast<size_t>(cchMax - 1));
    memcpy(pchBuffer, s, n);
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

// ---------------------------------------------------------------------------
// Painting

namespace {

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

extern "C" HPS APIENTRY WinGetPS(HWND hwnd) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    auto ps = face().measureSpace(w);
    ps->window = w;
    return keepSpace(std::move(ps));
}

extern "C" BOOL APIENTRY WinReleasePS(HPS hps) {
    std::lock_guard<std::mutex> g(g_psLock);
    return g_spaces.erase(hps) ? TRUE : FALSE;
}

extern "C" HPS APIENTRY WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    if (prclPaint)
        *prclPaint = RECTL{0, 0, w->cx, w->cy};
    {
        std::lock_guard<std::mutex> g(g_psLock);
        auto it = g_currentPaint.find(hwnd);
        if (it != g_currentPaint.end())
            return it->second;
    }
    // Outside a paint the window is only validated: nothing reaches the screen.
    w->invalid = false;
    return WinGetPS(hwnd);
}

extern "C" BOOL APIENTRY WinEndPaint(HPS hps) {
    std::lock_guard<std::mutex> g(g_psLock);
    g_spaces.erase(hps); // a borrowed paint space stays with its paint
    return TRUE;
}

extern "C" BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    PresentationSpace *ps = space(hps);
    if (!ps || !prcl)
        return FALSE;
    ps->fill(*prcl, lColor);
    return TRUE;
}

extern "C" BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL, BOOL) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    w->invalid = true;
    face().invalidate(w);
    return TRUE;
}

extern "C" BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (w->kind == Kind::Client)
        record::LogPublished(w);
    face().update(w);
    return TRUE;
}

extern "C" LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL, PRECTL, LHANDLE,
                                         PRECTL, ULONG rgfsw) {
    Window *w = find(hwnd);
    if (!w) {
        setError(PMERR_INVALID_HWND);
        return 0;
    }
    if (rgfsw & SW_INVALIDATERGN)
        w->invalid = true;
    face().scroll(w, dx, dy);
    return 2; // a rectangular region was uncovered
}

extern "C" BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfm) {
    PresentationSpace *ps = space(hps);
    if (!ps || !pfm || lMetricsLength <= 0)
        return FALSE;
    FONTMETRICS fm{};
    ps->metrics(fm);
    memcpy(pfm, &fm, std::min<size_t>(sizeof fm, static_cast<size_t>(lMetricsLength)));
    return TRUE;
}

extern "C" BOOL APIENTRY GpiErase(HPS hps) {
    PresentationSpace *ps = space(hps);
    if (!ps)
        return FALSE;
    ps->erase();
    return TRUE;
}

extern "C" LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptl, LONG lCount, PCSZ pch) {
    PresentationSpace *ps = space(hps);
    if (!ps || !pptl || lCount < 0 || (lCount > 0 && !pch))
        return GPI_ERROR;
    ps->text(pptl->x, pptl->y, std::string(pch ? pch : "", static_cast<size_t>(lCount)));
    return GPI_OK;
}

extern "C" BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace *ps = space(hps);
    if (!ps)
        return FALSE;
    ps->setColor(lColor);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Resources

namespace {

std::mutex g_resLock;

const CALYXRESOURCES *programResources() {
    static const CALYXRESOURCES *res = [] {
        void *self = dlopen(nullptr, RTLD_NOW);
        auto fn = reinterpret_cast<PFNCALYXRESOURCES>(dlsym(self ? self : RTLD_DEFAULT,
                                                            CALYX_RESOURCES_SYMBOL));
        if (!fn)
            fn = reinterpret_cast<PFNCALYXRESOURCES>(dlsym(RTLD_DEFAULT, CALYX_RESOURCES_SYMBOL));
        return fn ? fn() : nullptr;
    }();
    return res;
}

} // namespace

extern "C" const CALYXRESOURCES *APIENTRY CalyxQueryResources(HMODULE hmod) {
    if (hmod == NULLHANDLE)
        return programResources();
    // Modules' resources come from the loader, when one is linked in.
    using PFNMOD = PFNCALYXRESOURCES(APIENTRY *)(HMODULE);
    static auto fn = reinterpret_cast<PFNMOD>(dlsym(RTLD_DEFAULT, "CalyxModuleResources"));
    if (!fn)
        return nullptr;
    PFNCALYXRESOURCES res = fn(hmod);
    return res ? res() : nullptr;
}

extern "C" const DLGRESOURCE *APIENTRY CalyxFindDialog(HMODULE hmod, ULONG id) {
    const CALYXRESOURCES *r = CalyxQueryResources(hmod);
    for (ULONG i = 0; r && i < r->cDialogs; ++i)
        if (r->dialogs[i].id == id)
            return &r->dialogs[i];
    return nullptr;
}

extern "C" const MENURESOURCE *APIENTRY CalyxFindMenu(HMODULE hmod, ULONG id) {
    const CALYXRESOURCES *r = CalyxQueryResources(hmod);
    for (ULONG i = 0; r && i < r->cMenus; ++i)
        if (r->menus[i].id == id)
            return &r->menus[i];
    return nullptr;
}

extern "C" const char *APIENTRY CalyxFindString(HMODULE hmod, ULONG id) {
    const CALYXRESOURCES *r = CalyxQueryResources(hmod);
    for (ULONG i = 0; r && i < r->cStrings; ++i)
        if (r->strings[i].id == id)
            return r->strings[i].text;
    return nullptr;
}
