// One row per dialog field: the set and create dialogs of queues, jobs and
// printers describe each field once, as {check box, entry field, parameter
// number, record member, limit}, and one table of such rows drives filling
// the fields from a query's answer, reading them into the request record
// and building the value of a one-parameter set.
#ifndef PRNPROBE_SPOOLER_FIELD_ROWS_H
#define PRNPROBE_SPOOLER_FIELD_ROWS_H

#include "spooler/spooler.h"

#include "shell/prnprobe.h"

#include <calyx/win.h>

// How a member is shown and read.
enum class FieldKind {
    Text,   // PSZ: shown by the "(Null)" rule, read into the row's own text buffer
    UShort, // USHORT shown as an unsigned number
    Short,  // USHORT shown as a signed number
    ULong,  // ULONG shown as a signed 32-bit number
};

template <class R> struct FieldRow {
    ULONG box;     // the check box that chooses the field; 0 when it has none
    ULONG field;   // the entry field
    ULONG parmnum; // the parameter number of a one-parameter set; 0 when none
    FieldKind kind;
    PSZ R::*text;     // the member, when kind is Text
    USHORT R::*us;    // the member, when kind is UShort or Short
    ULONG R::*ul;     // the member, when kind is ULong
    LONG limit;       // characters read from the field
};

// The rows are written with these, one per field.
template <class R>
constexpr FieldRow<R> TextRow(ULONG box, ULONG field, ULONG parmnum, PSZ R::*m, LONG limit = NAME_CHARS - 1) {
    return {box, field, parmnum, FieldKind::Text, m, nullptr, nullptr, limit};
}
template <class R>
constexpr FieldRow<R> NumberRow(ULONG box, ULONG field, ULONG parmnum, USHORT R::*m, LONG limit = 9) {
    return {box, field, parmnum, FieldKind::UShort, nullptr, m, nullptr, limit};
}
template <class R> constexpr FieldRow<R> SignedRow(ULONG field, USHORT R::*m, LONG limit = 9) {
    return {0, field, 0, FieldKind::Short, nullptr, m, nullptr, limit};
}
template <class R> constexpr FieldRow<R> LongRow(ULONG field, ULONG R::*m, LONG limit = 9) {
    return {0, field, 0, FieldKind::ULong, nullptr, nullptr, m, limit};
}

// Reads a number of at most cch characters from a field (atoi rules).
long RowNumber(HWND hwnd, ULONG id, LONG cch);

// Sets the 260-character text limit of every row's field.
template <class R, size_t N> void LimitRows(HWND hwnd, const FieldRow<R> (&rows)[N]) {
    for (const FieldRow<R> &r : rows)
        WinSendDlgItemMsg(hwnd, r.field, EM_SETTEXTLIMIT, MPFROMSHORT(NAME_CHARS), MPVOID);
}

// Shows the members of a record of the answer in the rows' fields, in row order.
template <class R, size_t N>
void FillRows(HWND hwnd, const SpoolerAnswer &a, const R &rec, const FieldRow<R> (&rows)[N]) {
    for (const FieldRow<R> &r : rows) {
        switch (r.kind) {
        case FieldKind::Text:
            SetText(hwnd, r.field, a, rec.*r.text);
            break;
        case FieldKind::UShort:
            SetDlgNumber(hwnd, r.field, rec.*r.us);
            break;
        case FieldKind::Short:
            SetDlgNumber(hwnd, r.field, static_cast<SHORT>(rec.*r.us));
            break;
        case FieldKind::ULong:
            SetDlgNumber(hwnd, r.field, static_cast<LONG>(rec.*r.ul));
            break;
        }
    }
}

// Reads the rows' fields into the record (only the rows whose check box is
// checked when checkedOnly); row i's text goes into texts[i].
template <class R, size_t N>
void ReadRows(HWND hwnd, R &rec, const FieldRow<R> (&rows)[N], TextBuffer (&texts)[N], bool checkedOnly) {
    for (size_t i = 0; i < N; ++i) {
        const FieldRow<R> &r = rows[i];
        if (checkedOnly && (r.box == 0 || !WinQueryButtonCheckstate(hwnd, r.box)))
            continue;
        switch (r.kind) {
        case FieldKind::Text:
            ReadText(hwnd, r.field, texts[i], r.limit, rec.*r.text);
            break;
        case FieldKind::UShort:
        case FieldKind::Short:
            rec.*r.us = static_cast<USHORT>(RowNumber(hwnd, r.field, r.limit));
            break;
        case FieldKind::ULong:
            rec.*r.ul = static_cast<ULONG>(RowNumber(hwnd, r.field, r.limit));
            break;
        }
    }
}

// Counts the checked boxes of the rows into cChecked and keeps the
// parameter number of the last one checked in parmnum.  Tables read one
// after another add up; the number to show is 0 when more than one is checked.
template <class R, size_t N>
void CountCheckedRows(HWND hwnd, const FieldRow<R> (&rows)[N], int &cChecked, ULONG &parmnum) {
    for (const FieldRow<R> &r : rows) {
        if (r.box != 0 && WinQueryButtonCheckstate(hwnd, r.box)) {
            ++cChecked;
            parmnum = r.parmnum;
        }
    }
}

// Shows in field id the parameter number the checked boxes make (as
// CountCheckedRows counted them): nothing when none is checked, 0 when
// more than one is.
inline void ShowCheckedParmNum(HWND hwnd, ULONG id, int cChecked, ULONG parmnum) {
    if (cChecked >= 1)
        SetDlgNumber(hwnd, id, cChecked > 1 ? 0L : static_cast<long>(parmnum));
    else
        WinSetDlgItemText(hwnd, id, "");
}

// Whether one of the rows sends parameter parmnum; if so, *value is the
// value a one-parameter set of it takes from the record.
template <class R, size_t N>
bool RowValue(const R &rec, const FieldRow<R> (&rows)[N], ULONG parmnum, ValueBuffer &v, PVOID *value) {
    for (const FieldRow<R> &r : rows) {
        if (r.parmnum == 0 || r.parmnum != parmnum || r.kind == FieldKind::ULong)
            continue; // a one-parameter set sends texts and 16-bit numbers only
        *value = r.kind == FieldKind::Text ? v.FromText(rec.*r.text) : v.FromUShort(rec.*r.us);
        return true;
    }
    return false;
}

#endif
