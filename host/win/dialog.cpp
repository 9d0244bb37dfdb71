// Dialogs: building one from its template, the dialog loop of a modal
// dialog, dismissing, the default dialog procedure, the calls that reach a
// dialog's controls by id, and message boxes.
#include "core.h"
#include "controls/controls.h"
#include "record.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vxwin {

namespace {

// The short lists the loop works through after each message, so that the
// cost of a message does not grow with the windows left open.
std::vector<HWND> g_modalStack; // window thread: WinProcessDlg's nesting
// Filled by WinDismissDlg and emptied by ReapModeless. It holds handles, not pointers, so an entry
// whose window has gone in the meantime is simply not found.
std::vector<HWND> g_toReap;     // window thread: modeless dialogs dismissed
std::vector<HWND> g_toAnnounce; // window thread: modeless dialogs not yet settled

// Makes the dialog and its controls but sends no WM_INITDLG; that is left to initDialog. A missing
// template sets the error and returns NULLHANDLE before any window exists, so there is nothing to
// undo. Without a procedure the dialog runs on WinDefDlgProc alone.
HWND buildDialog(HWND owner, PFNWP proc, HMODULE hmod, ULONG idDlg, bool modal) {
    const DLGRESOURCE *t = CalyxFindDialog(hmod, idDlg);
    if (t == nullptr) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    Window *dlg = Create(Kind::Dialog, HWND_DESKTOP, owner, idDlg, proc ? proc : WinDefDlgProc);
    dlg->tmpl = t;
    dlg->modal = modal;
    if (!modal)
        g_toAnnounce.push_back(dlg->hwnd);
    dlg->text = t->title ? t->title : "";
    dlg->cx = t->cx;
    dlg->cy = t->cy;
    // For radio, radio, label, radio without CTLS_GROUP, the first and the last radio button start
    // a group: the second follows a radio button, the last follows a label.
    bool prevRadio = false;
    for (ULONG i = 0; i < t->count; ++i) {
        const DLGCONTROL &c = t->controls[i];
        // Labels nobody addresses (id -1) get the id 0xFFFF.
        Window *w = CreateControl(KindOfTemplate(c.kind), dlg->hwnd, dlg->hwnd,
                                  c.id < 0 ? 0xFFFF : static_cast<ULONG>(c.id), &c);
        w->text = c.text ? c.text : "";
        w->centered = (c.style & CTLS_CENTER) != 0;
        w->enabled = (c.style & CTLS_DISABLED) == 0;
        // A radio button starts a group when its style says so or when the
        // control before it is no radio button.
        if (ButtonState *b = ButtonOf(w))
            b->groupStart = w->kind == Kind::Radio && ((c.style & CTLS_GROUP) != 0 || !prevRadio);
        prevRadio = w->kind == Kind::Radio;
        if (EntryOf(w))
            w->text = Limited(w, w->text);
    }
    // The face hears of the dialog only now, because its layout reads the kinds, texts, styles and
    // groups of the finished children.
    InstalledFace().DialogCreated(dlg);
    return dlg->hwnd;
}

// Sends WM_INITDLG, settles the focus, then has the dialog shown, so the procedure can fill the
// controls before the user sees them.
void initDialog(HWND hdlg, PVOID create) {
    MRESULT r = Send(hdlg, WM_INITDLG, MPVOID, MPFROMP(create));
    // Looked up afresh: the procedure may have destroyed the dialog while it handled WM_INITDLG.
    Window *dlg = Find(hdlg);
    if (dlg == nullptr)
        return;
    // The procedure answers TRUE when it has placed the focus itself. Otherwise the first enabled
    // child that is no label gets it: with a label, a disabled entry and a push button, that is
    // the button.
    if (LONGFROMMR(r) == FALSE && dlg->focus == 0) {
        for (HWND c : dlg->children) {
            Window *w = Find(c);
            if (w && w->enabled && w->kind != Kind::Label) {
                dlg->focus = c;
                InstalledFace().FocusChanged(w);
                break;
            }
        }
    }
    InstalledFace().DialogShown(dlg);
    record::DialogShown(dlg);
}

HWND effectiveOwner(HWND hwndOwner) {
    // The owner of a dialog is the window given, or the desktop.
    return Find(hwndOwner) ? hwndOwner : HWND_DESKTOP;
}

} // namespace

// A modeless dialog that was dismissed goes away once its procedure is done.
void ReapModeless() {
    // The swap leaves an empty list for dialogs dismissed while Destroy runs. They do not disturb
    // the vector being walked, and the outer loop picks them up in its next round. A dialog that
    // WinProcessDlg has made modal is passed over, since that function destroys it.
    while (!g_toReap.empty()) {
        std::vector<HWND> now;
        now.swap(g_toReap);
        for (HWND h : now)
            if (Window *d = Find(h); d && !d->modal && d->dismissed)
                Destroy(h);
    }
}

// A modeless dialog is announced once the messages of its making are done.
void AnnounceIdle() {
    if (g_toAnnounce.empty())
        return;
    // One round only: a dialog loaded during DialogIdle goes into the emptied list and waits for
    // the next call. One that was dismissed before it was ever announced is dropped without a
    // word.
    std::vector<HWND> now;
    now.swap(g_toAnnounce);
    for (HWND h : now) {
        Window *d = Find(h);
        if (d && !d->modal && !d->announced && !d->dismissed) {
            d->announced = true;
            InstalledFace().DialogIdle(d);
            record::DialogIdle(d);
        }
    }
}

// Searches from the innermost loop outwards and skips dialogs already dismissed, whose loops may
// not have returned yet. The result is nullptr when no modal dialog is open.
Window *TopModalDialog() {
    for (auto it = g_modalStack.rbegin(); it != g_modalStack.rend(); ++it)
        if (Window *d = Find(*it); d && d->modal && !d->dismissed)
            return d;
    return nullptr;
}

void UserCloseWindow(Window *dlg) {
    if (!dlg)
        return;
    record::UserInput input;
    if (input.Counts() && dlg->kind == Kind::Dialog && !dlg->dismissed)
        record::CloseWindow(dlg);
    // Posted, not sent: the close request arrives from inside a widget's close event, and the
    // procedure answers it later from the message loop.
    WinPostMsg(dlg->hwnd, WM_CLOSE, MPVOID, MPVOID);
}

void UserEscape(Window *dlg) {
    record::UserInput input;
    if (dlg && input.Counts() && dlg->kind == Kind::Dialog && !dlg->dismissed)
        record::Escape(dlg);
    // Goes through the dialog's procedure as a pressed virtual key, so the program can take Escape
    // for itself. If it reaches WinDefDlgProc, it becomes a posted WM_COMMAND with DID_CANCEL.
    if (dlg)
        Send(dlg->hwnd, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 0), MPFROM2SHORT(0, VK_ESC));
}

} // namespace vxwin

using namespace vxwin;

// Returns only when the dialog is over, with the result given to WinDismissDlg. DID_ERROR stands
// both for a missing template and for a dialog destroyed before it was dismissed.
CALYX_EXTERN_C ULONG APIENTRY WinDlgBox(HWND, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                                        ULONG idDlg, PVOID pCreateParams) {
    HWND hdlg = buildDialog(effectiveOwner(hwndOwner), pfnDlgProc, hmod, idDlg, true);
    if (hdlg == NULLHANDLE)
        return DID_ERROR;
    initDialog(hdlg, pCreateParams);
    return WinProcessDlg(hdlg);
}

CALYX_EXTERN_C HWND APIENTRY WinLoadDlg(HWND, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod,
                                        ULONG idDlg, PVOID pCreateParams) {
    HWND hdlg = buildDialog(effectiveOwner(hwndOwner), pfnDlgProc, hmod, idDlg, false);
    if (hdlg == NULLHANDLE)
        return NULLHANDLE;
    initDialog(hdlg, pCreateParams);
    return hdlg;
}

// Runs a nested message loop until the dialog is dismissed or gone, then reports the end, destroys
// the window and returns the result. The handle is of no use to the caller afterwards.
CALYX_EXTERN_C ULONG APIENTRY WinProcessDlg(HWND hwndDlg) {
    Window *dlg = Find(hwndDlg);
    if (!dlg) {
        SetError(PMERR_INVALID_HWND);
        return DID_ERROR;
    }
    // A dialog made by WinLoadDlg may be passed in as well. Marking it modal moves its destruction
    // from ReapModeless to this function.
    dlg->modal = true;
    g_modalStack.push_back(hwndDlg);
    // The condition captures the handle and looks the window up each time, because a pointer would
    // dangle if a message destroyed the dialog during the loop.
    PumpUntil([hwndDlg] {
        Window *d = Find(hwndDlg);
        return d == nullptr || d->dismissed;
    });
    g_modalStack.erase(std::remove(g_modalStack.begin(), g_modalStack.end(), hwndDlg), g_modalStack.end());
    dlg = Find(hwndDlg);
    if (!dlg)
        return DID_ERROR;
    if (!dlg->dismissed) { // the loop ended on WM_QUIT
        dlg->dismissed = true;
        dlg->result = DID_CANCEL;
    }
    // Read before Destroy, after which dlg must not be used.
    ULONG result = dlg->result;
    InstalledFace().DialogEnded(dlg);
    record::DialogEnded(dlg);
    Destroy(hwndDlg);
    return result;
}

// Only marks the dialog; its window lives on until the modal loop returns or ReapModeless runs, so
// the calling procedure can still read its controls. The first result stands: after DID_OK, a
// second call with DID_CANCEL returns TRUE and changes nothing.
CALYX_EXTERN_C BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    Window *dlg = Find(hwndDlg);
    if (!dlg || dlg->kind != Kind::Dialog) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (dlg->dismissed)
        return TRUE;
    dlg->dismissed = true;
    dlg->result = usResult;
    // A modal dialog's end is reported by WinProcessDlg, so reporting it here too would announce
    // it twice.
    if (!dlg->modal) {
        g_toReap.push_back(hwndDlg);
        InstalledFace().DialogEnded(dlg);
        record::DialogEnded(dlg);
    }
    return TRUE;
}

CALYX_EXTERN_C MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // FALSE tells initDialog that it has to choose the focus.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // Every command that reaches this point closes the dialog with the command's id as its
        // result. A procedure must handle the buttons that should leave the dialog open itself.
        WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return nullptr;
    case WM_CLOSE:
        // Closing takes the same path as a cancel command, so a procedure that tidies up on
        // DID_CANCEL covers both.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(0, FALSE));
        return nullptr;
    case WM_CHAR: {
        USHORT flags = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        // Key releases are dropped, or one stroke would act twice; plain characters are not for
        // the dialog either.
        if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY))
            return MRFROMLONG(FALSE);
        if (vk == VK_ESC) {
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(0, FALSE));
            return MRFROMLONG(TRUE);
        }
        if (vk == VK_ENTER || vk == VK_NEWLINE) {
            Window *dlg = Find(hwndDlg);
            // The first default push button among the children is clicked. A dialog that is gone
            // gives an empty list, and without a default button the key counts as not handled.
            for (HWND c : dlg ? dlg->children : std::vector<HWND>{}) {
                Window *b = Find(c);
                if (b && b->kind == Kind::PushButton && ButtonOf(b)->isDefault) {
                    record::ProgramInput program;
                    UserClick(b);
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

CALYX_EXTERN_C MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1,
                                                  MPARAM mp2) {
    Window *w = Child(Find(hwndDlg), idItem);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return nullptr;
    }
    return Send(w->hwnd, msg, mp1, mp2);
}

CALYX_EXTERN_C ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText,
                                                  PSZ pszText) {
    Window *w = Child(Find(hwndDlg), idItem);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        // The buffer is terminated even when the control is missing. WinQueryDlgItemShort relies
        // on this, as it parses its buffer without checking the length returned.
        if (pszText && lMaxText > 0)
            pszText[0] = '\0';
        return 0;
    }
    return static_cast<ULONG>(WinQueryWindowText(w->hwnd, lMaxText, pszText));
}

CALYX_EXTERN_C BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    Window *w = Child(Find(hwndDlg), idItem);
    if (!w) {
        SetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    return WinSetWindowText(w->hwnd, pszText);
}

CALYX_EXTERN_C BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult,
                                                  BOOL fSigned) {
    char buf[32];
    if (!pResult)
        return FALSE;
    WinQueryDlgItemText(hwndDlg, idItem, sizeof buf, buf);
    char *end = nullptr;
    long v = strtol(buf, &end, 10);
    // Text without leading digits fails, while "12abc" gives 12. Unsigned, the range is 0 to
    // 65535: "40000" is stored with the bits of -25536 and reads as 40000 again once cast to
    // USHORT. On failure *pResult keeps its old value.
    if (end == buf || v > 65535 || v < (fSigned ? -32768 : 0))
        return FALSE;
    *pResult = static_cast<SHORT>(v);
    return TRUE;
}

CALYX_EXTERN_C BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue,
                                                BOOL fSigned) {
    char buf[16];
    // The flag decides how the same 16 bits are written: 65535 becomes "-1" when signed and
    // "65535" when not.
    snprintf(buf, sizeof buf, "%d", fSigned ? static_cast<int>(static_cast<SHORT>(usValue))
                                            : static_cast<int>(usValue));
    return WinSetDlgItemText(hwndDlg, idItem, buf);
}

// ---------------------------------------------------------------------------
// Message boxes and strings

CALYX_EXTERN_C ULONG APIENTRY WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG,
                                            ULONG flStyle) {
    ULONG answer = InstalledFace().MessageBox(hwndOwner, pszText ? pszText : "", pszCaption ? pszCaption : "",
                                     flStyle);
    record::Box(pszCaption ? pszCaption : "", pszText ? pszText : "", flStyle, answer);
    return answer;
}
