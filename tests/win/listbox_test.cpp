// The list box: where an item goes (end, index, sorted), searching with the
// LSS_* flags from an item on, deleting, the item queries, one and several
// selections, item handles, and the LN_SELECT its owner gets.
#include "rows.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace wintest;

namespace {

// Drives the dialog's list boxes through LM_* messages, with helpers that turn one call into one
// row. A sequence starts on an empty list, so its own inserts decide the indexes its later rows
// use. Indexes and counts are signed shorts, and Short gives the expected one the unsigned form
// the message result has. Rows built without notes also claim that inserting, deleting and
// searching tell the owner nothing.
MPARAM idx(SHORT i) { return MPFROMSHORT(i); }
Row insert(SHORT at, const char *text, SHORT answer) { return SendText(LM_INSERTITEM, idx(at), text, Short(answer)); }
Row count(SHORT n) { return Send(LM_QUERYITEMCOUNT, MPVOID, MPVOID, Short(n)); }
// Asks for 64 characters, the size of the runner's buffer. The terminator takes one of them, so an
// item read this way has to stay within 63 for its full length to be the answer.
Row item(SHORT i, const char *text) { return QueryText(i, 64, text, static_cast<LONG>(strlen(text))); }
Row search(USHORT flags, SHORT after, const char *text, SHORT answer) {
    return SendText(LM_SEARCHSTRING, MPFROM2SHORT(flags, after), text, Short(answer));
}
// The notes have no default here, so a caller has to say whether LN_SELECT is sent.
Row select(SHORT i, bool on, LONG answer, std::vector<Note> notes) {
    return Send(LM_SELECTITEM, idx(i), MPFROMLONG(on), answer, std::move(notes));
}
// Answers the next selected item after the one given. A walk starts with LIT_FIRST and passes each
// answer back in until it gets LIT_NONE.
Row selection(SHORT after, SHORT answer) { return Send(LM_QUERYSELECTION, idx(after), MPVOID, Short(answer)); }
Note selected(ULONG list) { return Control(static_cast<USHORT>(list), LN_SELECT); }

// Five items in insertion order, for the searches.
std::vector<Row> fiveItems() {
    // "Beta" and "beta" differ only in case, and "alphabet" begins with "Alpha" once case is
    // ignored, so the flags and the starting item decide which one is found.
    return {insert(LIT_END, "Alpha", 0), insert(LIT_END, "alphabet", 1), insert(LIT_END, "Beta", 2),
            insert(LIT_END, "gamma ray", 3), insert(LIT_END, "beta", 4)};
}

// Takes first by value, so the rows are appended to a copy of its own.
std::vector<Row> with(std::vector<Row> first, const std::vector<Row> &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// An insert answers the index the item got. In the ascending list the second "c" answers 1, behind
// the one at 0; the two read the same afterwards, so only that answer shows the rule for equal
// items. Index 9 in a list of four appends at 4, and -4 appends at 5.
TEST(ListBox, InsertsAtTheEndAtAnIndexAndInSortedOrder) {
    RunDialogSequences({
        {"at the end, in insertion order", kList,
         {count(0), insert(LIT_END, "b", 0), insert(LIT_END, "a", 1), insert(LIT_END, "c", 2), count(3),
          item(0, "b"), item(1, "a"), item(2, "c")}},
        {"at an index; past the end or below -3 goes to the end", kList,
         {insert(LIT_END, "a", 0), insert(LIT_END, "c", 1), insert(1, "b", 1), insert(0, "first", 0),
          insert(9, "last", 4), insert(-4, "after last", 5), count(6), item(0, "first"), item(1, "a"),
          item(2, "b"), item(3, "c"), item(4, "last"), item(5, "after last")}},
        {"sorted ascending; an equal item goes after the ones there", kList,
         {insert(LIT_SORTASCENDING, "m", 0), insert(LIT_SORTASCENDING, "c", 0),
          insert(LIT_SORTASCENDING, "x", 2), insert(LIT_SORTASCENDING, "c", 1),
          insert(LIT_SORTASCENDING, "a", 0), item(0, "a"), item(1, "c"), item(2, "c"), item(3, "m"),
          item(4, "x")}},
        {"sorted descending", kList,
         {insert(LIT_SORTDESCENDING, "m", 0), insert(LIT_SORTDESCENDING, "c", 1),
          insert(LIT_SORTDESCENDING, "x", 0), insert(LIT_SORTDESCENDING, "p", 1), item(0, "x"),
          item(1, "p"), item(2, "m"), item(3, "c")}},
        {"a null text is an empty item", kList,
         {Send(LM_INSERTITEM, idx(LIT_END), MPVOID, Short(0)), item(0, ""),
          Send(LM_QUERYITEMTEXTLENGTH, idx(0), MPVOID, Short(0))}},
    });
}

// The search ends with the given item itself: after 2, "Beta" with case respected comes round to 2
// again, and after 4, "beta" without case is found at 2. An empty text matches item 0 as a prefix
// but no whole item. LIT_NONE means nothing matched, while LIT_ERROR means a bad start or a null
// text: with one item, a start of 1 is already an error.
TEST(ListBox, SearchesByTheFlagsFromTheItemAfterTheOneGivenRoundToTheTop) {
    RunDialogSequences({
        {"whole items, case ignored unless asked", kList,
         with(fiveItems(), {search(0, LIT_FIRST, "BETA", 2), search(LSS_CASESENSITIVE, LIT_FIRST, "beta", 4),
                            search(LSS_CASESENSITIVE, LIT_FIRST, "BETA", LIT_NONE),
                            search(0, LIT_FIRST, "alph", LIT_NONE), search(0, LIT_FIRST, "", LIT_NONE)})},
        {"prefixes", kList,
         with(fiveItems(), {search(LSS_PREFIX, LIT_FIRST, "ALP", 0),
                            search(LSS_PREFIX | LSS_CASESENSITIVE, LIT_FIRST, "alp", 1),
                            search(LSS_PREFIX, LIT_FIRST, "gamma ray!", LIT_NONE),
                            search(LSS_PREFIX, LIT_FIRST, "", 0)})},
        {"substrings", kList,
         with(fiveItems(), {search(LSS_SUBSTRING, LIT_FIRST, "RAY", 3),
                            search(LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "RAY", LIT_NONE),
                            search(LSS_SUBSTRING, LIT_FIRST, "ph", 0),
                            search(LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "eta", 2)})},
        {"from an item on, round to the top", kList,
         with(fiveItems(), {search(0, 2, "beta", 4), search(0, 4, "beta", 2), search(LSS_PREFIX, 0, "alpha", 1),
                            search(LSS_PREFIX, 1, "alpha", 0), search(LSS_CASESENSITIVE, 2, "Beta", 2),
                            search(0, 3, "gamma ray", 3)})},
        {"a start outside the list or no text is an error; an empty list has none", kList,
         {search(0, LIT_FIRST, "x", LIT_NONE), search(LSS_PREFIX, LIT_FIRST, "", LIT_NONE),
          insert(LIT_END, "x", 0), search(0, 1, "x", LIT_ERROR), search(0, -2, "x", LIT_ERROR),
          Send(LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), MPVOID, Short(LIT_ERROR))}},
    });
}

// LM_DELETEITEM answers the number of items left, so a bad index answers the unchanged count, 2
// here. A buffer size includes the terminator: size 3 holds "al" and answers 2, size 1 holds an
// empty text and answers 0. Size 0 and a bad index answer 0 too but write nothing, which
// "(untouched)" tells apart from an empty text.
TEST(ListBox, DeletesItemsAndAnswersTheItemQueries) {
    RunDialogSequences({
        {"delete one, then a bad index, then all", kList,
         {insert(LIT_END, "a", 0), insert(LIT_END, "b", 1), insert(LIT_END, "c", 2),
          Send(LM_DELETEITEM, idx(1), MPVOID, Short(2)), item(1, "c"), count(2),
          Send(LM_DELETEITEM, idx(5), MPVOID, Short(2)), Send(LM_DELETEITEM, idx(-1), MPVOID, Short(2)),
          Send(LM_DELETEALL, MPVOID, MPVOID, TRUE), count(0), QueryText(0, 64, "(untouched)", 0)}},
        {"text length and text into a short buffer", kList,
         {insert(LIT_END, "alpha", 0), Send(LM_QUERYITEMTEXTLENGTH, idx(0), MPVOID, Short(5)),
          Send(LM_QUERYITEMTEXTLENGTH, idx(1), MPVOID, Short(LIT_ERROR)), QueryText(0, 3, "al", 2),
          QueryText(0, 1, "", 0), QueryText(0, 0, "(untouched)", 0), QueryText(1, 64, "(untouched)", 0),
          QueryText(-1, 64, "(untouched)", 0)}},
        {"set an item's text", kList,
         {insert(LIT_END, "old", 0), SendText(LM_SETITEMTEXT, idx(0), "new", TRUE), item(0, "new"),
          SendText(LM_SETITEMTEXT, idx(1), "none", FALSE), count(1)}},
    });
}

// Replacing a selection in kList sends one LN_SELECT, with none for the item that loses it.
// Deselecting by index notifies as well. The selection follows its item: with "b" selected at 1,
// inserting "z" at 0 moves it to 2, and deleting "z" moves it back to 1. Deleting "b" clears it
// without a notification.
TEST(ListBox, SelectsOneItemOrSeveralAndTellsTheOwner) {
    RunDialogSequences({
        {"one selection: a new one replaces the old", kList,
         {insert(LIT_END, "a", 0), insert(LIT_END, "b", 1), insert(LIT_END, "c", 2), selection(LIT_FIRST, LIT_NONE),
          select(1, true, TRUE, {selected(kList)}), selection(LIT_FIRST, 1),
          select(2, true, TRUE, {selected(kList)}), selection(LIT_FIRST, 2), selection(2, LIT_NONE),
          select(2, false, TRUE, {selected(kList)}), selection(LIT_FIRST, LIT_NONE)}},
        {"a bad index selects nothing; LIT_NONE clears without a notification", kList,
         {insert(LIT_END, "a", 0), insert(LIT_END, "b", 1), select(0, true, TRUE, {selected(kList)}),
          select(7, true, FALSE, {}), select(-2, true, FALSE, {}), selection(LIT_FIRST, 0),
          select(LIT_NONE, false, TRUE, {}), selection(LIT_FIRST, LIT_NONE)}},
        {"several selections, walked one after the other", kMulti,
         {insert(LIT_END, "a", 0), insert(LIT_END, "b", 1), insert(LIT_END, "c", 2), insert(LIT_END, "d", 3),
          select(0, true, TRUE, {selected(kMulti)}), select(2, true, TRUE, {selected(kMulti)}),
          select(3, true, TRUE, {selected(kMulti)}), selection(LIT_FIRST, 0), selection(0, 2), selection(2, 3),
          selection(3, LIT_NONE), select(2, false, TRUE, {selected(kMulti)}), selection(0, 3),
          select(LIT_NONE, false, TRUE, {}), selection(LIT_FIRST, LIT_NONE)}},
        {"the selection stays with its item when others come and go", kList,
         {insert(LIT_END, "a", 0), insert(LIT_END, "b", 1), select(1, true, TRUE, {selected(kList)}),
          insert(0, "z", 0), selection(LIT_FIRST, 2), Send(LM_DELETEITEM, idx(0), MPVOID, Short(2)),
          selection(LIT_FIRST, 1), SendText(LM_SETITEMTEXT, idx(1), "B", TRUE), selection(LIT_FIRST, 1),
          Send(LM_DELETEITEM, idx(1), MPVOID, Short(1)), selection(LIT_FIRST, LIT_NONE)}},
    });
}

// An item without a handle answers 0, and so does a bad index. Inserting "z" at 0 moves the
// handles of "a" and "b" to 1 and 2; deleting "a" brings that of "b" to 1, and a new text leaves
// it alone. 0xB0B0B0B0 needs all 32 bits to come back.
TEST(ListBox, KeepsAHandlePerItem) {
    RunDialogSequences({
        {"handles follow their items", kList,
         {insert(LIT_END, "a", 0), insert(LIT_END, "b", 1), Send(LM_QUERYITEMHANDLE, idx(0), MPVOID, 0),
          Send(LM_SETITEMHANDLE, idx(0), MPFROMLONG(0xA0A0), TRUE),
          Send(LM_SETITEMHANDLE, idx(1), MPFROMLONG(0xB0B0B0B0u), TRUE), insert(0, "z", 0),
          Send(LM_QUERYITEMHANDLE, idx(0), MPVOID, 0), Send(LM_QUERYITEMHANDLE, idx(1), MPVOID, 0xA0A0),
          Send(LM_QUERYITEMHANDLE, idx(2), MPVOID, static_cast<LONG>(0xB0B0B0B0u)),
          Send(LM_DELETEITEM, idx(1), MPVOID, Short(2)),
          Send(LM_QUERYITEMHANDLE, idx(1), MPVOID, static_cast<LONG>(0xB0B0B0B0u)),
          SendText(LM_SETITEMTEXT, idx(1), "bb", TRUE),
          Send(LM_QUERYITEMHANDLE, idx(1), MPVOID, static_cast<LONG>(0xB0B0B0B0u))}},
        {"a bad index has none", kList,
         {insert(LIT_END, "a", 0), Send(LM_SETITEMHANDLE, idx(1), MPFROMLONG(5), FALSE),
          Send(LM_QUERYITEMHANDLE, idx(1), MPVOID, 0), Send(LM_QUERYITEMHANDLE, idx(-1), MPVOID, 0),
          Send(LM_DELETEALL, MPVOID, MPVOID, TRUE), insert(LIT_END, "b", 0),
          Send(LM_QUERYITEMHANDLE, idx(0), MPVOID, 0)}},
    });
}

TEST(ListBox, RefusesAnItemPastTheLargestCount) {
    std::vector<Row> rows;
    // The counter is also the answer expected, from 0 to 32766. It stops at 32767, the largest
    // SHORT, so it does not overflow.
    for (SHORT i = 0; i < 32767; ++i)
        rows.push_back(insert(LIT_END, "x", i));
    // A full list refuses both the append and the sorted insert; the count and the search after
    // them show that neither text was stored.
    rows.push_back(insert(LIT_END, "one too many", LIT_MEMERROR));
    rows.push_back(insert(LIT_SORTASCENDING, "one too many", LIT_MEMERROR));
    rows.push_back(count(32767));
    rows.push_back(search(LSS_PREFIX, LIT_FIRST, "one", LIT_NONE));
    RunDialogSequences({{"32767 items", kList, rows}});
}

} // namespace
