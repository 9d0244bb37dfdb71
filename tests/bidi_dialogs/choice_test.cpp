// The value lists as the dialogs show them, the two choice dialogs with
// their preselection, answers and double clicks, and the driver-version
// answer's fixed name field.
#include "worker_fixture.h"

#include "bidi/bidi_ids.h"
#include "bidi_test_util.h"
#include "shell/dispatch.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Checks the choice lists' contents and drives the two dialogs that pick from them, then checks
// dialog registration and one decoder. A list is an array of rows closed by an end row, and the
// end row's number is the list's current value. The dialogs preselect from that value and return
// their answer as the dialog result without storing it, so the caller has to set the list.
// FlagList is shared program state that a menu test changes; the other dialog tests use local
// lists or copies.
struct Row {
    std::string item;
    ULONG value;
};

// Copies the rows before the end row. The end row stays out, since its number is the current value
// and not a choice; the test checks it separately.
std::vector<Row> RowsOf(PChoiceList list) {
    std::vector<Row> rows;
    for (ULONG i = 0; i < ChoiceListCount(list); ++i)
        rows.push_back({list[i].szItem, list[i].ulFlag});
    return rows;
}

bool operator==(const Row &a, const Row &b) { return a.item == b.item && a.value == b.value; }
// Found by GoogleTest through its name, so that a failed comparison prints readable rows instead
// of raw bytes.
void PrintTo(const Row &r, std::ostream *os) { *os << '"' << r.item << "\" " << r.value; }

TEST(ValueLists, EveryListHasItsRowsInOrderAndItsInitialValue) {
    // Rows are compared by position, text and number, because numbers alone do not identify a row:
    // two rows of ResetList hold 4 and two of OpenList hold 0.
    struct {
        const char *name;
        PChoiceList list;
        std::vector<Row> rows;
        ULONG initial;
    } lists[] = {
        {"FlagList", FlagList, {{"FLAG_WAIT", 1}, {"ZERO_FLAG", 0}}, 1},
        {"StatusList", StatusList,
         {{"INPUTS", 1}, {"OUTPUTS", 2}, {"JAMS", 4}, {"OPER. INTERVENTION REQD", 8}, {"WARNINGS", 0x10},
          {"SERVICE REQUIRED", 0x20}, {"CONFIGURATION CHANGES", 0x40}, {"SUPPLIES", 0x80}},
         1},
        {"AlertList", AlertList,
         {{"INPUTS", 1}, {"OUTPUTS", 2}, {"JAMS", 4}, {"OPER. INTERVENTION REQD", 8}, {"WARNING", 0x10},
          {"SERVICE REQUIRED", 0x20}, {"CONFIGURATION CHANGES", 0x40}, {"SUPPLIES", 0x80}, {"JOB", 0x100},
          {"PAGE PRINTED", 0x200}, {"INTERPRETER", 0x400}},
         1},
        {"ResetList", ResetList,
         {{"POWER ON", 1}, {"BIDI SW PROTOCOL", 2}, {"POWER ON & EXIT BIDI SW", 4}, {"PRINTER & EXIT BIDI SW", 4}},
         1},
        {"ResponseList", ResponseList,
         {{"FIRST BYTE CHAR", 1}, {"LAST BYTE CHAR", 2}, {"LENGTH FIELD", 4}, {"LENGTH FLD PREFIX", 8},
          {"LENGTH FLD LENGTH", 0x10}},
         1},
        {"FileAttribList", FileAttribList,
         {{"FILE_ARCHIVED", 0x20}, {"FILE_DIRECTORY", 0x10}, {"FILE_SYSTEM", 4}, {"FILE_HIDDEN", 2},
          {"FILE_READONLY", 1}},
         0},
        {"OpenList", OpenList,
         {{"FAIL_IF_EXISTS", 0}, {"OPEN_IF_EXISTS", 1}, {"REPLACE_IF_EXISTS", 2}, {"CREATE_IF_NEW", 0x10},
          {"FAIL_IF_NEW", 0}, {"OPEN_WITH_JOB_OPTION", 0x200}},
         0x10},
        {"ModeList", ModeList,
         {{"ACCESS_READWRITE", 2}, {"ACCESS_WRITEONLY", 1}, {"ACCESS_READONELY", 0}, {"SHARE_DENYNONE", 0x40},
          {"SHARE_DENYREAD", 0x30}, {"SHARE_DENYWRITE", 0x20}, {"SHARE_DENYREADWRITE", 0x10},
          {"FLAGS_NOINHERIT    ", 0x80}, {"FLAGS_RANDOMSEQUENTIAL", 0x300}, {"FLAGS_RANDOM", 0x200},
          {"FLAGS_SEQUENTIAL", 0x100}, {"FLAGS_NO_LOCALITY", 0}, {"FLAGS_NO_CHACHE", 0x1000},
          {"FLAGS_FAIL_ON_ERROR", 0x2000}, {"FLAGS_WIRTE_THROUGH", 0x4000}, {"FLAGS_DASD", 0x8000},
          {"FLAGS_NONSPOOLED", 0x40000}},
         0x40},
    };
    for (auto &l : lists) {
        EXPECT_EQ(RowsOf(l.list), l.rows) << l.name;
        // Has to stop the test on null, as the next line reads through the pointer.
        ASSERT_NE(ChoiceListEnd(l.list), nullptr) << l.name;
        EXPECT_STREQ(ChoiceListEnd(l.list)->szItem, "{LIST_END}") << l.name;
        // Other tests may have moved FlagList; the others start where they should.
        if (l.list != FlagList) {
            EXPECT_EQ(ChoiceListValue(l.list), l.initial) << l.name;
        }
    }
}

// ---------------------------------------------------------------------------
// The choice dialogs, opened on lists of their own.

std::vector<std::string> Selected(HWND dlg, LONG idList) {
    std::vector<std::string> out;
    // Starts before the first row, then passes each index found back in as the place to continue
    // from. The answer is cast to a signed 16-bit number so that the "none left" reply is negative
    // and ends the loop.
    SHORT i = LIT_FIRST;
    for (;;) {
        i = static_cast<SHORT>(
            SHORT1FROMMR(WinSendDlgItemMsg(dlg, idList, LM_QUERYSELECTION, MPFROMSHORT(i), MPVOID)));
        if (i < 0)
            break;
        char sz[64];
        WinSendDlgItemMsg(dlg, idList, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), MPFROMP(sz));
        out.push_back(sz);
    }
    return out;
}

TEST(ChoiceMux, PreselectsEveryRowSharingABitButNeverARowOfZero) {
    REQUIRE_STAND_INS();
    ChoiceList mode[CHOICE_MAX_ROWS];
    // One row more than the count is copied, because the end row carries both the end mark and the
    // current value. Working on a copy leaves the program's ModeList alone.
    memcpy(mode, ModeList, sizeof(ChoiceList) * (ChoiceListCount(ModeList) + 1));
    // 0xC040 is 0x8000 + 0x4000 + 0x40, which gives the three rows expected below. The rows of 0
    // share no bit with it and stay unselected.
    ChoiceListSetValue(mode, 0xC040);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, vhwnd, ChoiceDlgProcMux, NULLHANDLE, IDD_CHOICE_MUX, mode);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(Selected(dlg, IDL_CHOICE_MUX),
              (std::vector<std::string>{"SHARE_DENYNONE", "FLAGS_WIRTE_THROUGH", "FLAGS_DASD"}));
    WinDestroyWindow(dlg);

    ChoiceList open[CHOICE_MAX_ROWS];
    memcpy(open, OpenList, sizeof(ChoiceList) * (ChoiceListCount(OpenList) + 1));
    dlg = WinLoadDlg(HWND_DESKTOP, vhwnd, ChoiceDlgProcMux, NULLHANDLE, IDD_CHOICE_MUX, open);
    // The copied current value is 0x10, which matches CREATE_IF_NEW alone.
    EXPECT_EQ(Selected(dlg, IDL_CHOICE_MUX), std::vector<std::string>{"CREATE_IF_NEW"});
    WinDestroyWindow(dlg);
    // Even a value equal to a row's number selects nothing when both are 0, since the match is by
    // shared bits.
    ChoiceListSetValue(open, 0);
    dlg = WinLoadDlg(HWND_DESKTOP, vhwnd, ChoiceDlgProcMux, NULLHANDLE, IDD_CHOICE_MUX, open);
    EXPECT_EQ(Selected(dlg, IDL_CHOICE_MUX), std::vector<std::string>{});
    WinDestroyWindow(dlg);
}

struct Answer {
    const char *steps;
    ULONG result;
};

TEST(ChoiceMux, AnswersTheOrOfTheSelectionOrTheCurrentValue) {
    REQUIRE_STAND_INS();
    // The current value 0x21 has bits 0 and 5, and no row has bit 5. That tells the two ways out
    // apart: OK on the untouched selection gives 1, while Cancel gives the full 0x21.
    ChoiceList list[] = {{"ZERO", 0}, {"ONE", 1}, {"TWO", 2}, {"EIGHT", 8}, {"ALSO8", 8}, {CHOICE_LIST_END, 0x21}};
    const Answer cases[] = {
        {"press 1\n", 1},                         // ONE is preselected (shares bit 0 of 0x21)
        {"select 9029 2 3\npress 1\n", 10},       // TWO | EIGHT
        {"select 9029 0 2\npress 1\n", 2},        // the row of 0 adds nothing
        {"select 9029 3 4\npress 1\n", 8},        // two rows of one value
        {"select 9029 0\npress 1\n", 0},          // only a row of 0
        {"select 9029 2 3\npress 2\n", 0x21},     // Cancel: the current value
        {"select 9029 2\ndblclick dialog\n", 2},  // a double click on the dialog is OK
        {"select 9029 2\ndblclick dialog right\n", 2},
        {"select 9029 3\ndblclick 9029 2\n", 10}, // on an item: the item joins the selection
        {"select 9029 3\ndblclick 9029 1 right\n", 9},
    };
    // The answer is an OR and not a sum: rows 3 and 4 both hold 8 and give 8, not 16. A double
    // click on an item adds it to the selection, so row 3 with a click on row 2 gives 8 | 2 = 10.
    for (const Answer &c : cases) {
        // Steps must be in place before WinDlgBox, which does not return until the dialog ends. A
        // script that is refused stops the test before a dialog opens without an answer.
        ASSERT_EQ(CalyxScriptFeed(c.steps), 0u);
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, vhwnd, ChoiceDlgProcMux, NULLHANDLE, IDD_CHOICE_MUX, list), c.result)
            << c.steps;
    }
    EXPECT_EQ(ChoiceListValue(list), 0x21u); // the dialog leaves the list to its caller
}

TEST(ChoiceSingle, EndsOnADoubleClickOfEitherButtonOnTheDialogOrAnItem) {
    REQUIRE_STAND_INS();
    ChoiceList list[] = {{"ONE", 1}, {"TWO", 2}, {"FIVE", 5}, {CHOICE_LIST_END, 2}};
    // Here a clicked item replaces the preselected row instead of joining it: clicking row 0 gives
    // 1, although TWO was selected. Cancel still answers the current value 2 after row 0 has been
    // selected.
    const Answer cases[] = {
        {"dblclick dialog\n", 2},               // TWO preselected
        {"select 9027 2\ndblclick dialog right\n", 5},
        {"dblclick 9027 0\n", 1},
        {"dblclick 9027 2 right\n", 5},
        {"select 9027 0\npress 2\n", 2},
    };
    for (const Answer &c : cases) {
        ASSERT_EQ(CalyxScriptFeed(c.steps), 0u);
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, vhwnd, ChoiceDlgProc, NULLHANDLE, IDD_CHOICE, list), c.result) << c.steps;
    }
}

TEST(ChoiceSingle, ADoubleClickOnTheFlagListSetsTheFlag) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // Sets the shared list to a known start, so that the 0 found at the end must come from the
    // double click on row 1, ZERO_FLAG. It is set to 1 again at the end for the tests that follow.
    ChoiceListSetValue(FlagList, 1);
    ULONG failures = CalyxScriptFailures();
    size_t at = host.mark();
    // The script spans two nested dialogs: 9036 opens the choice dialog, the double click ends it,
    // and the last two steps apply to the outer dialog, whose field 9033 now shows 0.
    ASSERT_EQ(CalyxScriptFeed("press 9036\ndblclick 9027 1\nexpect field 9033 0\npress 2\n"), 0u);
    DispatchCommand(8336);
    EXPECT_EQ(CalyxScriptFailures(), failures) << host.since(at);
    EXPECT_NE(host.since(at).find("end 9026 0\n"), std::string::npos) << host.since(at);
    EXPECT_EQ(ChoiceListValue(FlagList), 0u);
    ChoiceListSetValue(FlagList, 1);
}

// ---------------------------------------------------------------------------
// Families register their templates on their own; a template that two of
// them register would leave one of them unreachable.

CALYX_EXTERN_C const CALYXRESOURCES *APIENTRY CalyxResources(void);

TEST(Templates, EveryDialogIsRegisteredOnceWithDistinctControlIds) {
    const CALYXRESOURCES *res = CalyxResources();
    ASSERT_NE(res, nullptr);
    std::set<ULONG> dialogs;
    for (ULONG i = 0; i < res->cDialogs; ++i) {
        const DLGRESOURCE &d = res->dialogs[i];
        // insert reports false in second when the id is already there, which is how a repeated
        // registration shows up.
        EXPECT_TRUE(dialogs.insert(d.id).second) << "dialog " << d.id << " is registered twice";
        // Starts empty for each dialog, as control ids need to differ only within one dialog.
        // Controls with the id -1 are skipped and may repeat.
        std::set<LONG> ids;
        for (ULONG c = 0; c < d.count; ++c)
            if (d.controls[c].id != -1) {
                EXPECT_TRUE(ids.insert(d.controls[c].id).second)
                    << "dialog " << d.id << " has control " << d.controls[c].id << " twice";
            }
    }
    // A set holds an id at most once, so this proves that the dialogs are present; duplicates are
    // caught in the loop above.
    for (ULONG id : {9026u, 9028u, 9030u, 9037u, 9038u, 9041u, 9046u, 9047u, 9049u, 8790u, 8800u, 8810u, 9400u})
        EXPECT_EQ(dialogs.count(id), 1u) << id;
}

// ---------------------------------------------------------------------------
// BIDI_GET_DRIVER_VERSION: the driver name is a 44-character field; a name
// that fills it without a zero stops at its end.

TEST(DriverVersion, TheNameIsReadWithinItsFortyFourCharacters) {
    ReplyBuffer b;
    // The name fills all 44 characters without a zero, and the version text begins right behind
    // it. A reader that looked for the zero would run on and append 1.20 to the name.
    b.fill(0, 44, 'D').str(44, "1.20");
    std::vector<std::string> lines = DecodeAll(BIDI_GET_DRIVER_VERSION, b, 76);
    // Guards the indexing from the end: with fewer than two lines, size() - 2 would wrap around to
    // a huge index.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "szDriver=" + std::string(44, 'D') + "  ");
    EXPECT_EQ(lines.back(), "szVersion=1.20  ");
}

} // namespace
