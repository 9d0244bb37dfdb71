// Controls tested as rows of message sequences: each row sends one message
// (or makes one call) to a control of a fresh test dialog, and names the
// answer the control gives and the notifications its owner gets (WM_CONTROL
// codes, WM_COMMAND from a push button, WM_VSCROLL and WM_HSCROLL from a
// frame's scroll bar), in order.
#pragma once

#include <calyx/res.h>
#include <calyx/win.h>

#include <string>
#include <vector>

namespace wintest {

// The test dialog's controls (see rows.cpp for its template).
enum : ULONG {
    kDialog = 900,
    kEntry = 101,       // limit 8, starts with a text longer than that
    kEntryRo = 102,     // read-only
    kMle = 103,
    kCheck = 201,
    kRadioA1 = 211,     // first group: A1 A2 A3
    kRadioA2 = 212,
    kRadioA3 = 213,
    kRadioB1 = 221,     // second group (CTLS_GROUP): B1 B2
    kRadioB2 = 222,
    kCheckOff = 231,    // disabled
    kOk = 1,            // default push button
    kPush = 301,
    kPushOff = 302,     // disabled
    kList = 401,        // one selection
    kMulti = 402,       // several selections
    kLabel = 501,
};

// What reached the owner: WM_CONTROL {id, code}, WM_COMMAND {id, source},
// WM_VSCROLL / WM_HSCROLL {scroll bar id, SB_* command, position}.
struct Note {
    ULONG msg;
    USHORT id;
    USHORT code;
    SHORT pos = 0;
    bool operator==(const Note &o) const {
        return msg == o.msg && id == o.id && code == o.code && pos == o.pos;
    }
};
Note Control(USHORT id, USHORT code);
Note Command(USHORT id);
Note Scroll(ULONG msg, USHORT id, USHORT cmd, SHORT pos);
std::string Describe(const Note &n);

enum class Op {
    Send,       // the message; the answer compared in full (LONGFROMMR)
    QueryText,  // LM_QUERYITEMTEXT with a buffer of SHORT2FROMMP(mp1); text is what it holds
    SetText,    // WinSetWindowText(text); answer TRUE
    WindowText, // WinQueryWindowText: text is what it holds; answer its length
    Enable,     // WinEnableWindow(mp1 != 0)
};

struct Row {
    Op op;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    const char *text; // sent as the second parameter when not null (Op::Send)
    LONG answer;
    std::vector<Note> notes;
    ULONG to = 0; // another control of the dialog (kSelf: the dialog or frame itself)
};

constexpr ULONG kSelf = 0xFFFFFFFF;
// The row sent to another control than the sequence's.
Row On(ULONG control, Row row);

// A list answer (a signed short, LIT_NONE, LIT_ERROR ...) as the message's
// result holds it.
constexpr LONG Short(SHORT v) { return static_cast<USHORT>(v); }

Row Send(ULONG msg, MPARAM mp1, MPARAM mp2, LONG answer, std::vector<Note> notes = {});
Row SendText(ULONG msg, MPARAM mp1, const char *text, LONG answer, std::vector<Note> notes = {});
Row QueryText(SHORT index, SHORT cch, const char *text, LONG answer);
Row SetText(const char *text, std::vector<Note> notes = {});
Row WindowText(const char *text);
Row Enable(bool on);

// One sequence: the rows sent, in order, to one control of a fresh dialog
// (or of a fresh frame, for the scroll bars).
struct Sequence {
    const char *name;
    ULONG control;
    std::vector<Row> rows;
};

// Runs the sequences each on a fresh test dialog; a failure names the
// sequence and the row.
void RunDialogSequences(const std::vector<Sequence> &sequences);
// The same on a fresh frame with both scroll bars; control is
// FID_VERTSCROLL or FID_HORZSCROLL.
void RunFrameSequences(const std::vector<Sequence> &sequences);

} // namespace wintest
