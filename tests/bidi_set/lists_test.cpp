// The value lists of the set and job-stream dialogs, the multiple-choice
// dialog 9028, and the abort and new-page dialogs against the stand-in
// spooler.
#include "worker_fixture.h"

#include "bidi/bidi_set_ids.h"
#include "bidi/lists_set.h"
#include "bidi/setdialogs.h"
#include "shell/dispatch.h"

#include <string>
#include <vector>

namespace {

// One expected row of a value list. The text is compared by content and the value exactly, so a
// row fails if either differs.
struct Row {
    const char *item;
    ULONG value;
};

// Checks the length first, because a failed ASSERT returns from this helper before list[i] can run
// past a shorter list. It returns only from the helper, so the calling test still goes on to its
// next list.
void ExpectList(PChoiceList list, const std::vector<Row> &rows, ULONG initial) {
    ASSERT_EQ(ChoiceListCount(list), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_STREQ(list[i].szItem, rows[i].item) << i;
        EXPECT_EQ(list[i].ulFlag, rows[i].value) << rows[i].item;
    }
    EXPECT_EQ(ChoiceListValue(list), initial);
}

TEST(ValueLists, HoldTheirRowsAndTheirStartValues) {
    ExpectList(ResetList,
               {{"POWER ON", 1}, {"BIDI SW PROTOCOL", 2}, {"POWER ON & EXIT BIDI SW", 4},
                {"PRINTER & EXIT BIDI SW", 4}},
               1);
    ExpectList(ResponseList,
               {{"FIRST BYTE CHAR", 1}, {"LAST BYTE CHAR", 2}, {"LENGTH FIELD", 4}, {"LENGTH FLD PREFIX", 8},
                {"LENGTH FLD LENGTH", 0x10}},
               1);
    ExpectList(FileAttribList,
               {{"FILE_ARCHIVED", 0x20}, {"FILE_DIRECTORY", 0x10}, {"FILE_SYSTEM", 4}, {"FILE_HIDDEN", 2},
                {"FILE_READONLY", 1}},
               0);
    // Two rows, FAIL_IF_EXISTS and FAIL_IF_NEW, share the value 0, so the value alone does not
    // identify a row here. The start value 0x10 is that of CREATE_IF_NEW.
    ExpectList(OpenList,
               {{"FAIL_IF_EXISTS", 0}, {"OPEN_IF_EXISTS", 1}, {"REPLACE_IF_EXISTS", 2}, {"CREATE_IF_NEW", 0x10},
                {"FAIL_IF_NEW", 0}, {"OPEN_WITH_JOB_OPTION", 0x200}},
               0x10);
    // The texts are compared character for character, including their unusual spellings and the
    // blanks after FLAGS_NOINHERIT. Tidying a text in the list itself makes this test fail.
    ExpectList(ModeList,
               {{"ACCESS_READWRITE", 2},        {"ACCESS_WRITEONLY", 1},     {"ACCESS_READONELY", 0},
                {"SHARE_DENYNONE", 0x40},       {"SHARE_DENYREAD", 0x30},    {"SHARE_DENYWRITE", 0x20},
                {"SHARE_DENYREADWRITE", 0x10},  {"FLAGS_NOINHERIT    ", 0x80}, {"FLAGS_RANDOMSEQUENTIAL", 0x300},
                {"FLAGS_RANDOM", 0x200},        {"FLAGS_SEQUENTIAL", 0x100}, {"FLAGS_NO_LOCALITY", 0},
                {"FLAGS_NO_CHACHE", 0x1000},    {"FLAGS_FAIL_ON_ERROR", 0x2000}, {"FLAGS_WIRTE_THROUGH", 0x4000},
                {"FLAGS_DASD", 0x8000},         {"FLAGS_NONSPOOLED", 0x40000}},
               0x40);
}

// Opens 9028 on a list with the given steps; answers its result.
ULONG Choose(PChoiceList list, const std::string &steps) {
    // The steps have to be queued before WinDlgBox, which does not return until one of them ends
    // the dialog.
    EXPECT_EQ(CalyxScriptFeed(steps.c_str()), 0u);
    return WinDlgBox(HWND_DESKTOP, WorkerHost::get().client, ChoiceDlgProcMux, NULLHANDLE, IDD_CHOICE_MUX, list);
}

TEST(MultipleChoice, PreselectsRowsSharingABitAndAnswersTheOrOfTheChosen) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // The failure counter runs on across tests, so the test compares it with its value at the
    // start instead of with 0.
    ULONG failures = CalyxScriptFailures();
    // ModeList is shared by the whole program, so its start value is put back at the end for the
    // tests that follow.
    ULONG keep = ChoiceListValue(ModeList);
    // 0xC040: SHARE_DENYNONE, FLAGS_WIRTE_THROUGH and FLAGS_DASD; rows of
    // value 0 never.  OK with the preselection answers their OR.
    ChoiceListSetValue(ModeList, 0xC040);
    size_t at = host.mark();
    // The preselected rows hold 0x40, 0x4000 and 0x8000, whose OR is 0xC040. Getting exactly that
    // back shows that no other row was preselected.
    EXPECT_EQ(Choose(ModeList, "press 1\n"), 0xC040u);
    EXPECT_NE(host.since(at).find("dialog 9028 \"Choices ?\""), std::string::npos);
    // Rows of value 0 add nothing; nothing chosen answers 0.
    EXPECT_EQ(Choose(ModeList, "select 9029 2 11\npress 1\n"), 0u);
    // Row 0 is ACCESS_READWRITE (2) and row 14 is FLAGS_WIRTE_THROUGH (0x4000), which together
    // make 0x4002. The earlier preselection must not leak into the answer.
    EXPECT_EQ(Choose(ModeList, "select 9029 0 14\npress 1\n"), 0x4002u);
    // Cancel answers the current value.
    EXPECT_EQ(Choose(ModeList, "select 9029 0\npress 2\n"), 0xC040u);
    ChoiceListSetValue(ModeList, keep);

    ULONG keepOpen = ChoiceListValue(OpenList);
    // Row 1 holds 1 and row 3 holds 0x10, so the answer is 17.
    EXPECT_EQ(Choose(OpenList, "select 9029 1 3\npress 1\n"), 17u);
    // Choose only answers the value, so the test stores it in the list itself before reopening the
    // dialog on it.
    ChoiceListSetValue(OpenList, 17);
    EXPECT_EQ(Choose(OpenList, "expect field 9029 OPEN_IF_EXISTS\npress 1\n"), 17u);
    ChoiceListSetValue(OpenList, keepOpen);
    EXPECT_EQ(CalyxScriptFailures(), failures);
}

TEST(MultipleChoice, TheResetTypeQuestionButtonFillsItsField) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ULONG failures = CalyxScriptFailures();
    ChoiceListSetValue(ResetList, 1);
    // Button 9051 opens the choice dialog on top of the command's own dialog, so the first "press
    // 1" ends the choice and the second the command. Rows 1 and 2 hold 2 and 4, hence the 6
    // expected in field 9050.
    ASSERT_EQ(CalyxScriptFeed("press 9051\nselect 9029 1 2\npress 1\nexpect field 9050 6\npress 1\n"), 0u);
    DispatchCommand(8356);
    // The spooler's record is read only after the host has settled, as otherwise it could still
    // show an earlier call.
    host.settle();
    EXPECT_EQ(CalyxScriptFailures(), failures);
    EXPECT_EQ(ChoiceListValue(ResetList), 6u);
    FAKESPLRECORD r = host.spooler();
    EXPECT_EQ(r.last.ulCommand, ULONG(BIDI_RESET));
    // Only the first input byte is compared, which is enough for a value as small as 6.
    EXPECT_EQ(r.last.abInData[0], 6u);
    ChoiceListSetValue(ResetList, 1);
}

// ---------------------------------------------------------------------------
// PrtAbortDoc and PrtNewPage.

TEST(AbortDoc, TheLengthFollowsTheTextAndOnlyThatManyCharactersAreSent) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ULONG failures = CalyxScriptFailures();
    FAKESPLRECORD before = host.spooler();
    // Typing ten characters into 9002 must set 9003 to 10 by itself. The 4 that follows then
    // replaces that length without touching the text, so the order of these steps matters.
    ASSERT_EQ(CalyxScriptFeed("set 9001 4096\nset 9002 0123456789\nexpect field 9003 10\nset 9003 4\npress 1\n"),
              0u);
    DispatchCommand(8330);
    CalyxDrainMessages();
    FAKESPLRECORD r = host.spooler();
    EXPECT_EQ(r.cAbortDoc, before.cAbortDoc + 1);
    EXPECT_EQ(r.hFile, 4096u);
    EXPECT_EQ(r.cbData, 4u);
    EXPECT_NE(r.pchData, 0u);
    EXPECT_EQ(r.ulFlags, 0u);
    EXPECT_STREQ(szFileHandle, "4096");
    EXPECT_EQ(numlines, 1);
    EXPECT_STREQ(szLineBuf[0], "PrtAbortDoc rc=0 : Device=4096, cbData=4");

    // Reopened: the handle and the length kept; an empty text with length
    // 0 sends no block.
    ASSERT_EQ(CalyxScriptFeed("expect field 9001 4096\nexpect field 9003 4\nset 9003 0\npress 1\n"), 0u);
    DispatchCommand(8330);
    CalyxDrainMessages();
    r = host.spooler();
    EXPECT_EQ(r.cbData, 0u);
    EXPECT_EQ(r.pchData, 0u);
    // A length no block can be had for goes without one: the call answers
    // for it, nothing is read past the text.
    ASSERT_EQ(CalyxScriptFeed("set 9002 abc\nset 9003 -1\npress 1\n"), 0u);
    DispatchCommand(8330);
    CalyxDrainMessages();
    r = host.spooler();
    // The typed -1 reaches the spooler as the ULONG 0xFFFFFFFF, while the log line below prints
    // the same length as a signed number.
    EXPECT_EQ(r.cbData, 0xFFFFFFFFu);
    EXPECT_EQ(r.pchData, 0u);
    EXPECT_STREQ(szLineBuf[0], "PrtAbortDoc rc=0 : Device=4096, cbData=-1");
    // Cancel calls nothing.
    ASSERT_EQ(CalyxScriptFeed("press 2\n"), 0u);
    DispatchCommand(8330);
    // r was taken after the third call, so an equal count means that the cancelled dialog made no
    // fourth one.
    EXPECT_EQ(host.spooler().cAbortDoc, r.cAbortDoc);
    EXPECT_EQ(CalyxScriptFailures(), failures);
}

TEST(NewPage, PassesTheHandleAndPageAsNumbers) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ULONG failures = CalyxScriptFailures();
    // The dialog takes the start text of field 9001 from this shared buffer, which is why it is
    // filled before the command runs.
    strcpy(szFileHandle, "77");
    ASSERT_EQ(CalyxScriptFeed("expect field 9001 77\nset 9005 3\npress 1\n"), 0u);
    DispatchCommand(8329);
    CalyxDrainMessages();
    FAKESPLRECORD r = host.spooler();
    EXPECT_EQ(r.hFile, 77u);
    EXPECT_EQ(r.ulPageNumber, 3u);
    // The blank at the end belongs to the expected log line.
    EXPECT_STREQ(szLineBuf[0], "PrtNewPage rc=0: Device=77,PageNumber=3 ");
    // A handle that is not a number passes 0.
    ASSERT_EQ(CalyxScriptFeed("set 9001 xyz\nset 9005 1\npress 1\n"), 0u);
    DispatchCommand(8329);
    EXPECT_EQ(host.spooler().hFile, 0u);
    EXPECT_EQ(CalyxScriptFailures(), failures);
    // The handle buffer outlives the test, so it is emptied for whichever test opens a dialog
    // next.
    szFileHandle[0] = '\0';
}

} // namespace
