// The test dialog, the owner that notes what reaches it, and the runner of
// the rows.
#include "rows.h"

#include <calyx/host.h>

#include <gtest/gtest.h>

#include <cstring>

// The test program's resources: the one dialog the rows run on.
namespace {

// Holds the test dialog and runs the rows. RunDialogSequences and RunFrameSequences make a fresh
// window for each sequence and hand it to runRows, which carries out a row, drains posted messages
// and compares answer, text and notifications. The two window procedures append what reaches them
// to the shared g_notes, which runRows empties before each row, so a row is held only to what
// arrives during its own step. Notes are compared as joined text, so their order counts.
const DLGCONTROL kControls[] = {
    {CTL_LABEL, wintest::kLabel, "A label", 0, 0},
    {CTL_ENTRY, wintest::kEntry, "too long a text", 8, 0},
    {CTL_ENTRY, wintest::kEntryRo, "fixed", 0, CTLS_READONLY},
    {CTL_MLE, wintest::kMle, "", 0, 0},
    {CTL_CHECKBOX, wintest::kCheck, "~Check", 0, 0},
    {CTL_RADIO, wintest::kRadioA1, "A1", 0, 0},
    {CTL_RADIO, wintest::kRadioA2, "A2", 0, 0},
    {CTL_RADIO, wintest::kRadioA3, "A3", 0, 0},
    {CTL_RADIO, wintest::kRadioB1, "B1", 0, CTLS_GROUP},
    {CTL_RADIO, wintest::kRadioB2, "B2", 0, 0},
    {CTL_CHECKBOX, wintest::kCheckOff, "Off", 0, CTLS_DISABLED},
    {CTL_LISTBOX, wintest::kList, nullptr, 0, 0},
    {CTL_LISTBOX, wintest::kMulti, nullptr, 0, CTLS_MULTIPLESEL},
    {CTL_PUSHBUTTON, wintest::kOk, "~OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, wintest::kPush, "~Push", 0, 0},
    {CTL_PUSHBUTTON, wintest::kPushOff, "Pu~sh off", 0, CTLS_DISABLED},
};
// The number of controls is taken from the array, so a control added above needs no change here.
const DLGRESOURCE kDialogs[] = {
    {wintest::kDialog, "Controls", 300, 200, kControls, sizeof kControls / sizeof kControls[0]},
};
const CALYXRESOURCES kResources = {nullptr, 0, kDialogs, 1, nullptr, 0};

std::vector<wintest::Note> g_notes;

MRESULT EXPENTRY ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CONTROL:
        // The control's id is in the low half of mp1 and the notification code in the high half.
        g_notes.push_back(wintest::Control(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)));
        return nullptr;
    case WM_COMMAND:
        // Noted only: the rows keep the dialog open.
        g_notes.push_back(wintest::Command(SHORT1FROMMP(mp1)));
        return nullptr;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The position comes out of mp2 as an unsigned half; the cast gives a position below zero
        // its sign back, so 0xFFFE is -2.
        g_notes.push_back(wintest::Scroll(msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp2),
                                          static_cast<SHORT>(SHORT1FROMMP(mp2))));
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// A failed ASSERT_NE returns from this function only: the rest of the sequence is skipped, while
// the caller still destroys the window and goes on to the next sequence.
void runRows(HWND parent, HWND control, const wintest::Sequence &seq) {
    int n = 0;
    for (const wintest::Row &row : seq.rows) {
        SCOPED_TRACE(std::string(seq.name) + ", row " + std::to_string(++n));
        // An id of 0 stands for the sequence's own control, so On cannot address a control whose
        // id is 0.
        HWND ctl = row.to == wintest::kSelf ? parent : row.to ? WinWindowFromID(parent, row.to) : control;
        ASSERT_NE(ctl, NULLHANDLE);
        g_notes.clear();
        LONG answer = 0;
        std::string text;
        switch (row.op) {
        case wintest::Op::Send:
            // A text takes the place of mp2. A row that wants to pass a null text has to use Send
            // with MPVOID.
            answer = static_cast<LONG>(LONGFROMMR(
                WinSendMsg(ctl, row.msg, row.mp1, row.text ? MPFROMP(row.text) : row.mp2)));
            break;
        case wintest::Op::QueryText: {
            char buf[64];
            // The fill shows whether the control wrote anything: a first byte still '#' reads as
            // "(untouched)", so an item text tested here must not begin with '#'. The control
            // learns the size from mp1, not from this array, so a row must not give more than 64.
            memset(buf, '#', sizeof buf);
            answer = static_cast<LONG>(LONGFROMMR(WinSendMsg(ctl, LM_QUERYITEMTEXT, row.mp1, MPFROMP(buf))));
            text = buf[0] == '#' ? "(untouched)" : std::string(buf);
            break;
        }
        case wintest::Op::SetText:
            answer = WinSetWindowText(ctl, row.text);
            break;
        case wintest::Op::WindowText: {
            char buf[64];
            answer = WinQueryWindowText(ctl, sizeof buf, buf);
            text = buf;
            break;
        }
        case wintest::Op::Enable:
            answer = WinEnableWindow(ctl, row.mp1 != nullptr);
            break;
        }
        // This has to come before the comparison, or a posted WM_COMMAND would be missing from its
        // own row's notes.
        CalyxDrainMessages(); // what a push button posts
        EXPECT_EQ(answer, row.answer);
        // In the other operations the text is input or null, and a null pointer must not be
        // compared with a std::string.
        if (row.op == wintest::Op::QueryText || row.op == wintest::Op::WindowText) {
            EXPECT_EQ(text, row.text);
        }
        std::string got, want;
        for (const auto &note : g_notes)
            got += wintest::Describe(note) + " ";
        for (const auto &note : row.notes)
            want += wintest::Describe(note) + " ";
        EXPECT_EQ(got, want) << "notifications";
    }
}

} // namespace

CALYX_EXTERN_C const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &kResources; }

namespace wintest {

Note Control(USHORT id, USHORT code) { return Note{WM_CONTROL, id, code}; }
Note Command(USHORT id) { return Note{WM_COMMAND, id, 0}; }
Note Scroll(ULONG msg, USHORT id, USHORT cmd, SHORT pos) { return Note{msg, id, cmd, pos}; }

// Any message other than WM_CONTROL, WM_COMMAND and WM_VSCROLL is written as WM_HSCROLL, so a new
// kind of note needs its own case.
std::string Describe(const Note &n) {
    switch (n.msg) {
    case WM_CONTROL:
        return "WM_CONTROL(" + std::to_string(n.id) + "," + std::to_string(n.code) + ")";
    case WM_COMMAND:
        return "WM_COMMAND(" + std::to_string(n.id) + ")";
    default:
        return std::string(n.msg == WM_VSCROLL ? "WM_VSCROLL(" : "WM_HSCROLL(") + std::to_string(n.id) +
               "," + std::to_string(n.code) + "," + std::to_string(n.pos) + ")";
    }
}

Row Send(ULONG msg, MPARAM mp1, MPARAM mp2, LONG answer, std::vector<Note> notes) {
    return Row{Op::Send, msg, mp1, mp2, nullptr, answer, std::move(notes)};
}
Row SendText(ULONG msg, MPARAM mp1, const char *text, LONG answer, std::vector<Note> notes) {
    return Row{Op::Send, msg, mp1, MPVOID, text, answer, std::move(notes)};
}
// The buffer size travels with the index in mp1. The second parameter stays empty because the
// runner puts its own buffer there.
Row QueryText(SHORT index, SHORT cch, const char *text, LONG answer) {
    return Row{Op::QueryText, LM_QUERYITEMTEXT, MPFROM2SHORT(index, cch), MPVOID, text, answer, {}};
}
Row SetText(const char *text, std::vector<Note> notes) {
    return Row{Op::SetText, 0, MPVOID, MPVOID, text, TRUE, std::move(notes)};
}
// The expected answer is worked out from the text: "abcdefgh" expects 8.
Row WindowText(const char *text) {
    return Row{Op::WindowText, 0, MPVOID, MPVOID, text, static_cast<LONG>(strlen(text)), {}};
}
Row On(ULONG control, Row row) {
    row.to = control;
    return row;
}
Row Enable(bool on) { return Row{Op::Enable, 0, MPFROMLONG(on ? 1 : 0), MPVOID, nullptr, TRUE, {}}; }

void RunDialogSequences(const std::vector<Sequence> &sequences) {
    WinCreateMsgQueue(WinInitialize(0), 0);
    for (const Sequence &seq : sequences) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ownerProc, NULLHANDLE, kDialog, nullptr);
        ASSERT_NE(dlg, NULLHANDLE) << seq.name;
        // Handles what loading has posted, so that none of it counts towards the first row.
        CalyxDrainMessages();
        HWND ctl = WinWindowFromID(dlg, seq.control);
        ASSERT_NE(ctl, NULLHANDLE) << seq.name;
        runRows(dlg, ctl, seq);
        WinDestroyWindow(dlg);
    }
}

void RunFrameSequences(const std::vector<Sequence> &sequences) {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "WinTestClient", clientProc, 0, 0));
    for (const Sequence &seq : sequences) {
        // WinCreateStdWindow takes the flags through a pointer, so they are set anew for each
        // frame.
        ULONG flags = FCF_TITLEBAR | FCF_VERTSCROLL | FCF_HORZSCROLL;
        HWND client = NULLHANDLE;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "WinTestClient", "Frame", 0, NULLHANDLE,
                                        0, &client);
        ASSERT_NE(frame, NULLHANDLE) << seq.name;
        HWND ctl = WinWindowFromID(frame, seq.control);
        ASSERT_NE(ctl, NULLHANDLE) << seq.name;
        runRows(frame, ctl, seq);
        WinDestroyWindow(frame);
    }
}

} // namespace wintest
