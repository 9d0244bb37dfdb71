// The window system's core: every window, its procedure and its state, the
// posted-message queue and the dialogs built from templates.  A face shows
// that state (Qt widgets) or answers it (a script); the core never knows
// which one is installed.
//
// core.cpp keeps the handles, the queue and the modal loop; dialog.cpp the
// dialogs, paint.cpp painting, resource.cpp resource lookup, and
// controls/ one file per control class with its state (controls.h).
#pragma once

#include <calyx/res.h>
#include <calyx/win.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vxwin {

enum class Kind {
    Frame,
    Client,
    Dialog,
    Label,
    Entry,
    Mle,
    CheckBox,
    Radio,
    PushButton,
    ListBox,
    ScrollBar,
    Menu,
};

// The state a control class keeps of its own (controls/controls.h); the
// window holds it for the control's life.
struct ControlState {
    virtual ~ControlState() = default;
};

struct Window {
    HWND hwnd = 0;
    Kind kind = Kind::Client;
    ULONG id = 0;
    HWND parent = 0;
    HWND owner = 0;
    PFNWP proc = nullptr;
    ULONG classStyle = 0;
    std::vector<HWND> children;

    std::string text;
    bool enabled = true;
    bool visible = true;
    bool centered = false;
    LONG cx = 0, cy = 0;
    PVOID userPtr = nullptr;
    bool invalid = false;

    // A control's own state (null for frames, clients and dialogs).
    std::unique_ptr<ControlState> state;

    // Dialogs.
    const DLGRESOURCE *tmpl = nullptr;
    bool modal = false;
    bool dismissed = false;
    bool announced = false; // the face has been told it is complete
    ULONG result = 0;
    HWND focus = 0;

    // Frames: the menu resource shown.
    const MENURESOURCE *menu = nullptr;

    void *faceData = nullptr;
};

// A presentation space: where a paint or a measurement goes.
class PresentationSpace {
public:
    virtual ~PresentationSpace() = default;
    Window *window = nullptr;
    virtual void Metrics(FONTMETRICS &fm) = 0;
    virtual void Erase() {}
    virtual void Fill(const RECTL &r, LONG color) {}
    virtual void Text(LONG x, LONG y, const std::string &s) {}
    virtual void SetColor(LONG color) {}
};

class Face {
public:
    virtual ~Face() = default;
    virtual const char *Name() const = 0;

    // Blocks until there may be something to do: an input event handled or
    // a posted message waiting.  The script face runs its next step here.
    virtual void WaitEvents() = 0;
    // Any thread: a message was posted.
    virtual void Wake() {}

    virtual void FrameCreated(Window *frame, Window *client) {}
    virtual void DialogCreated(Window *dlg) {}      // widgets made, before WM_INITDLG
    virtual void DialogShown(Window *dlg) {}        // after WM_INITDLG
    virtual void DialogIdle(Window *dlg) {}         // a modeless dialog settled
    virtual void DialogEnded(Window *dlg) {}        // dismissed, before destruction
    virtual void WindowDestroyed(Window *w) {}
    virtual void ControlChanged(Window *ctl) {}     // text, check, items, enabled ...
    virtual void FocusChanged(Window *ctl) {}
    virtual void ScrollBarChanged(Window *sb) {}
    virtual void TitleChanged(Window *w) {}

    // Painting.
    virtual std::unique_ptr<PresentationSpace> MeasureSpace(Window *w) = 0;
    virtual void Invalidate(Window *w) {}
    virtual void Update(Window *w) = 0;  // paint now if invalid
    virtual void Scroll(Window *w, LONG dx, LONG dy) { Invalidate(w); }

    // The window thread ended its use of the window system.
    virtual void Terminate() {}

    // Any thread; blocks the caller until the box is answered.
    virtual ULONG MessageBox(HWND owner, const std::string &text, const std::string &title,
                             ULONG style) = 0;
};

// The installed face (the script face when none was installed).
Face &InstalledFace();
void InstallFace(std::unique_ptr<Face> f);

// Windows.
Window *Find(HWND h);
Window *Child(Window *parent, ULONG id);
Window *Create(Kind kind, HWND parent, HWND owner, ULONG id, PFNWP proc);
void Destroy(HWND h);
bool IsWindowThread();

// Messages.
MRESULT Send(HWND h, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
bool DispatchOne(); // handles one posted message; false when the queue is empty
void PumpUntil(const std::function<bool()> &done);
std::vector<Window *> OpenDialogs(); // modal and modeless, oldest first
// The innermost modal dialog still running (not dismissed), or null.
Window *TopModalDialog();
// The newest dialog not dismissed (modeless ones only, when asked), or null.
Window *TopOpenDialog(bool modelessOnly);

// The paint entry the faces call when a window has to be drawn; the face
// hands in the space the window's WM_PAINT will draw into.
void Paint(Window *w, std::unique_ptr<PresentationSpace> ps);

// Control changes made the way a user makes them: the control's state
// changes and its owner gets the notification.
void UserSetText(Window *ctl, const std::string &text);
void UserClick(Window *ctl);                 // push button, check box, radio
void UserSetCheck(Window *ctl, bool on);     // check box
void UserSelect(Window *ctl, const std::vector<int> &indexes);
void UserScroll(Window *sb, USHORT cmd, SHORT pos);
// A double click of mouse button 1 or 2.  On a list box with item >= 0 the
// item becomes selected first (added to the selection of a multiple-
// selection list; the list reports LN_SELECT when that changed anything);
// item -1 leaves the selection as the clicks before made it.  Then a
// button-1 double click on a list reports LN_ENTER to its owner, while a
// button-2 double click, which a list does not take, goes on to the
// dialog holding it.  On any other window the window gets
// WM_BUTTON1DBLCLK or WM_BUTTON2DBLCLK.
void UserDoubleClick(Window *w, int button, int item = -1);
void UserCommand(Window *menuOwner, ULONG id);
void UserClose(Window *frame);
void UserEscape(Window *dlg);
// The close button of a dialog's title bar: WM_CLOSE to it.
void UserCloseWindow(Window *dlg);

// Text cut to the control's limit, the way a field refuses longer input.
std::string Limited(const Window *ctl, const std::string &s);

// ---------------------------------------------------------------------------
// Shared by the files of the window system (core, dialogs, painting,
// resources, controls); not for the faces.

void SetError(ERRORID e);
bool OffWindowThread();
// WM_CONTROL with the control's id and the code, to its owner (its parent
// when it has none).
void NotifyOwner(Window *ctl, USHORT code);
Window *ClientOf(Window *frame);
Window *FrameOf(Window *w);
Window *DialogOf(Window *w);

// The dialogs' share of the message loop (dialog.cpp): modeless dialogs
// dismissed are destroyed, and those that settled are announced.
void ReapModeless();
void AnnounceIdle();

// Painting (paint.cpp): a destroyed window's paint in progress is dropped.
void ForgetPaint(HWND hwnd);

} // namespace vxwin
