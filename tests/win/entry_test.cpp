// Entry fields and multi-line entry fields: the text and its limit, read-only
// or not, and the EN_CHANGE / MLN_CHANGE their owner gets; and what a
// control of another class answers to their messages.
#include "rows.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

// Runs message sequences against the entry field, the multi-line field and two controls of other
// classes, with a fresh dialog for each sequence. The small helpers build rows and notes for
// RunDialogSequences, which compares the answer and the full list of notifications. A row without
// notes therefore also claims that its step tells the owner nothing.
Row query(ULONG msg, LONG answer) { return Send(msg, MPVOID, MPVOID, answer); }
Row setLimit(USHORT n) { return Send(EM_SETTEXTLIMIT, MPFROMSHORT(n), MPVOID, TRUE); }
Note changed() { return Control(kEntry, EN_CHANGE); }

// A limit cuts the text already there as well as later text, and the cut itself sends no
// EN_CHANGE. Limit 4 turns "too long" into "too ", and raising it to 20 does not bring the rest
// back. Set by message, 0 leaves room for no text at all; SetText then still answers TRUE and
// notifies.
TEST(EntryField, KeepsItsTextWithinItsLimitAndTellsEveryChange) {
    RunDialogSequences({
        {"the template's text is cut to the template's limit", kEntry,
         {WindowText("too long"), SetText("abcdefghij", {changed()}), WindowText("abcdefgh"),
          SetText("", {changed()}), WindowText("")}},
        {"a smaller limit cuts the text there; a larger one takes longer text", kEntry,
         {setLimit(4), WindowText("too "), SetText("123456", {changed()}), WindowText("1234"), setLimit(20),
          WindowText("1234"), SetText("twenty characters ok and more", {changed()}),
          WindowText("twenty characters ok"), setLimit(0), WindowText(""),
          SetText("x", {changed()}), WindowText("")}},
        {"the multi-line field: its own limit messages and MLN_CHANGE", kMle,
         {query(MLM_QUERYTEXTLIMIT, 32767), Send(MLM_SETTEXTLIMIT, MPFROMLONG(5), MPVOID, TRUE),
          query(MLM_QUERYTEXTLIMIT, 5), SetText("line1\nline2", {Control(kMle, MLN_CHANGE)}),
          WindowText("line1"), query(MLM_QUERYTEXTLENGTH, 5)}},
    });
}

// Read-only does not stop WinSetWindowText, which still changes the text and notifies. The
// multi-line field is set by MLM_SETREADONLY but queried by EM_QUERYREADONLY.
TEST(EntryField, IsReadOnlyFromItsTemplateOrWhenToldAndStillTakesTheProgramsText) {
    RunDialogSequences({
        {"read-only from the template", kEntryRo,
         {WindowText("fixed"), query(EM_QUERYREADONLY, TRUE), SetText("set", {Control(kEntryRo, EN_CHANGE)}),
          WindowText("set"), Send(EM_SETREADONLY, MPFROMLONG(FALSE), MPVOID, TRUE),
          query(EM_QUERYREADONLY, FALSE)}},
        {"made read-only", kEntry,
         {query(EM_QUERYREADONLY, FALSE), Send(EM_SETREADONLY, MPFROMLONG(TRUE), MPVOID, TRUE),
          query(EM_QUERYREADONLY, TRUE)}},
        {"the multi-line field", kMle,
         {query(EM_QUERYREADONLY, FALSE), Send(MLM_SETREADONLY, MPFROMLONG(TRUE), MPVOID, TRUE),
          query(EM_QUERYREADONLY, TRUE)}},
    });
}

// The label then takes a text far longer than the refused limit of 2, and its owner hears nothing.
TEST(EntryField, MessagesToAControlOfAnotherClassChangeNothing) {
    RunDialogSequences({
        {"a label", kLabel,
         {Send(EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID, FALSE),
          Send(EM_SETREADONLY, MPFROMLONG(TRUE), MPVOID, FALSE), query(EM_QUERYREADONLY, FALSE),
          query(MLM_QUERYTEXTLENGTH, 0), SetText("a longer label than two", {}),
          WindowText("a longer label than two")}},
        {"a check box", kCheck,
         {Send(EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID, FALSE), WindowText("~Check")}},
    });
}

} // namespace
