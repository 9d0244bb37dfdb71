// The generic BIDI dialog (9037) with its command table, the Flag and its
// choice dialog (9026), and the value-list helpers.
#include "worker_fixture.h"

#include "shell/dispatch.h"
#include "bidi/querydlgs.h"

#include <calyx/res.h>

#include <cstring>
#include <string>

namespace {

// Runs a menu command with the given steps for its dialogs.
void RunMenu(ULONG id, const std::string &steps) {
    // The steps are queued before the command, because the dialog it opens consumes them. If they
    // are refused, the ASSERT returns from here and the command is not run, so no dialog is left
    // waiting for input.
    ASSERT_EQ(CalyxScriptFeed(steps.c_str()), 0u);
    DispatchCommand(id);
}

// Finds a control of a template by its id. A null template or an unknown id gives null, because
// the loop condition tests dlg before it reads the count, so callers check the result before using
// it.
const DLGCONTROL *Control(const DLGRESOURCE *dlg, LONG id) {
    for (ULONG i = 0; dlg && i < dlg->count; ++i)
        if (dlg->controls[i].id == id)
            return &dlg->controls[i];
    return nullptr;
}

TEST(BidiTemplates, GenericAndChoiceDialogsHaveTheirControls) {
    const DLGRESOURCE *generic = CalyxFindDialog(NULLHANDLE, IDD_BIDI_GENERIC);
    ASSERT_NE(generic, nullptr);
    struct {
        LONG id;
        USHORT kind;
    } want[] = {{9031, CTL_ENTRY}, {102, CTL_LABEL}, {9032, CTL_ENTRY}, {9033, CTL_ENTRY},
                {9036, CTL_PUSHBUTTON}, {1, CTL_PUSHBUTTON}, {2, CTL_PUSHBUTTON}};
    for (auto &w : want) {
        const DLGCONTROL *c = Control(generic, w.id);
        ASSERT_NE(c, nullptr) << w.id;
        EXPECT_EQ(c->kind, w.kind) << w.id;
    }
    EXPECT_STREQ(Control(generic, 9036)->text, "?");

    const DLGRESOURCE *choice = CalyxFindDialog(NULLHANDLE, IDD_CHOICE);
    ASSERT_NE(choice, nullptr);
    EXPECT_STREQ(choice->title, "Choices ?");
    const DLGCONTROL *list = Control(choice, IDL_CHOICE);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, CTL_LISTBOX);
    // The list allows a single selection, as the dialog answers the value of one row. The
    // multiple-choice dialog 9028 is the one that combines several.
    EXPECT_FALSE(list->style & CTLS_MULTIPLESEL);
    ASSERT_NE(Control(choice, DID_OK), nullptr);
    ASSERT_NE(Control(choice, DID_CANCEL), nullptr);

    const DLGRESOURCE *alert = CalyxFindDialog(NULLHANDLE, IDD_BIDI_READ_ALERT);
    ASSERT_NE(alert, nullptr);
    for (LONG id : {9403, 9405, 9407, 9408, 9409})
        EXPECT_NE(Control(alert, id), nullptr) << id;
    // This template has no button with the standard OK id. Its own buttons 9408 and 9409 take that
    // part, which is why the scripts for it press those.
    EXPECT_EQ(Control(alert, DID_OK), nullptr);
}

// ---------------------------------------------------------------------------
// The command table: what each menu item shows and sends.

struct GenericRow {
    ULONG menu;
    const char *title;
    ULONG command;
    const char *label;
    // Points at the program's shared buffer behind the name field. The tests write through it and
    // also compare its address, so it must be the very variable the dialog uses.
    char *value;
    // Whether the command goes out through PrtSet or PrtQuery. The title does not tell: 8399, 8901
    // and 8903 are titled PrtSet but are sent as queries.
    bool set;
};

// Expected contents of the program's command table, leaving out BIDI_READ_ALERT, which has a test
// of its own. Titles are compared exactly, including the blanks inside the brackets and the
// spelling "Prtset" in some rows. A new menu command needs a row here as well, or the count check
// fails.
const GenericRow kRows[] = {
    {8335, "PrtQuery [ BIDI_Q_PORT]", 0x800B, "DeviceName", vszPortName, false},
    {8336, "PrtQuery [ BIDI_Q_SW]", 0x800C, "DeviceName", vszPortName, false},
    {8337, "PrtQuery [ BIDI_Q_DEVICE]", 0x800D, "DeviceName", vszPortName, false},
    {8347, "PrtQuery [ BIDI_Q_JOBID]", 0x8017, "DeviceName", vszPortName, false},
    {8362, "PrtQuery [ BIDI_Q_RESPONSE_FMT]", 0x8018, "DeviceName", vszPortName, false},
    {8364, "PrtQuery [ BIDI_Q_CONVERTER_INFO]", 0x8021, "DeviceName", vszPortName, false},
    {8380, "PrtQuery [ BIDI_Q_SPOOLER_VERSION]", 0x8022, "DeviceName", vszPortName, false},
    {8381, "PrtQuery [ BIDI_Q_STORAGE]", 0x8023, "DeviceName", vszPortName, false},
    {8382, "PrtQuery [ BIDI_GET_DRIVER_VERSION]", 0xA00E, "QueueName", vszQueueName, false},
    {8383, "PrtQuery [ BIDI_GET_GRE_VERSION]", 0xA00F, "QueueName", vszQueueName, false},
    {8357, "PrtSet [ BIDI_SHUTDOWN]", 10, "DeviceName", vszPortName, true},
    {8358, "PrtSet [ BIDI_INIT]", 11, "DeviceName", vszPortName, true},
    {8359, "PrtSet [ BIDI_TERM]", 12, "DeviceName", vszPortName, true},
    {8365, "PrtSet [BIDI_INIT_PORTDRV]", 8, "DeviceName", vszPortName, true},
    {8379, "PrtSet [BIDI_DEL_PORT]", 40, "DeviceName", vszPortName, true},
    {8370, "PrtSet [BIDI_END_PASSTHRU]", 27, "DeviceName", vszPortName, true},
    {8371, "PrtSet [BIDI_NOTIFY_ENDJOBCONNECT]", 32, "DeviceName", vszPortName, true},
    {8372, "PrtSet [BIDI_NOTIFY_PORT_SELECTED]", 33, "DeviceName", vszPortName, true},
    {8373, "PrtSet [BIDI_NOTIFY_PORT_RELEASED]", 34, "DeviceName", vszPortName, true},
    {8378, "Prtset [BIDI_SET_DEVICE_ID]", 35, "DeviceName", vszPortName, true},
    {8376, "Prtset [BIDI_ADD_VIRTUAL_PORT]", 38, "DeviceName", vszPortName, true},
    {8377, "PrtSet [BIDI_DEL_VIRTUAL_PORT]", 39, "DeviceName", vszPortName, true},
    {8399, "PrtSet [BIDI_GET_DEST_Q]", 0xA015, "PortName", vszPortName, false},
    {8901, "PrtSet [BIDI_GET_SEP_TRAY_SUPPORT]", 0xA017, "QueueName", vszQueueName, false},
    {8903, "PrtSet [BIDI_GET_DRVSYNC_TIME]", 0xA019, "PortName", vszPortName, false},
    {4010, "PrtQuery [ SPLR_ENUM_PRINT_DRIVERS ]", 0xA030, "ObjectName", vszObjectName, false},
    {4011, "PrtQuery [ SPLR_ENUM_PORT_DRIVERS ]", 0xA031, "ObjectName", vszObjectName, false},
    {4014, "PrtSet [ SPLR_ADD_PORT_DRIVER ]", 0xA102, "ObjectName", vszObjectName, true},
    {4015, "PrtSet [ SPLR_ADD_PRINT_DRIVER ]", 0xA103, "ObjectName", vszObjectName, true},
    {4018, "PrtSet [ SPLR_DELETE_PORT_DRIVER ]", 0xA105, "ObjectName", vszObjectName, true},
    {4019, "PrtSet [ SPLR_DELETE_PRINT_DRIVER ]", 0xA106, "ObjectName", vszObjectName, true},
    {4020, "PrtSet [ SPLR_DELETE_PORT ]", 0xA107, "ObjectName", vszObjectName, true},
};

// GoogleTest finds this overload through the argument's type and uses it to name the row in
// messages. Without it, a failure would show the raw bytes of the struct.
void PrintTo(const GenericRow &row, std::ostream *os) { *os << "menu " << row.menu; }

class GenericCommand : public ::testing::TestWithParam<GenericRow> {};

TEST_P(GenericCommand, ShowsItsTitleAndLabelAndSendsItsCommandTheRightWay) {
    REQUIRE_STAND_INS();
    const GenericRow &row = GetParam();
    WorkerHost &host = WorkerHost::get();
    // Known values go into the shared buffers first, so that the fields can be seen to start from
    // them and not from leftovers of an earlier test.
    strcpy(row.value, "PREVIOUS");
    strcpy(vszComputerName, "SRVX");
    ChoiceListSetValue(FlagList, 1);
    FAKESPLRECORD before = host.spooler();
    ULONG failures = CalyxScriptFailures();
    size_t at = host.mark();

    std::string label = row.label;
    // The expectations come before the "set" steps because they check what the dialog shows on
    // opening. The values typed afterwards differ from those shown, so a field that was not read
    // back would be noticed.
    RunMenu(row.menu, "expect field 102 \"" + label + "\"\n"
                      "expect field 9032 PREVIOUS\n"
                      "expect field 9031 SRVX\n"
                      "expect field 9033 1\n"
                      "set 9032 TYPED\n"
                      "set 9033 2\n"
                      "press 1\n");
    host.settle();

    EXPECT_EQ(CalyxScriptFailures(), failures) << host.since(at);
    EXPECT_NE(host.since(at).find("dialog 9037 \"" + std::string(row.title) + "\"\n"), std::string::npos)
        << host.since(at);
    // The name field wrote its own shared value back, and the Flag its list.
    EXPECT_STREQ(row.value, "TYPED");
    // FlagList has rows only for 1 and 0, so the 2 shows that a typed Flag is kept even when no
    // row has that value.
    EXPECT_EQ(ChoiceListValue(FlagList), 2u);

    FAKESPLRECORD after = host.spooler();
    // Both counters are checked against their earlier values, so a command sent the wrong way, or
    // sent twice, fails one of them.
    EXPECT_EQ(after.cSet, before.cSet + (row.set ? 1 : 0));
    EXPECT_EQ(after.cQuery, before.cQuery + (row.set ? 0 : 1));
    EXPECT_EQ(after.last.ulCommand, row.command);
    EXPECT_STREQ(after.last.szDeviceName, "TYPED");
    EXPECT_STREQ(after.last.szComputerName, "SRVX");
    // The Flag typed into field 9033 arrives as the type argument of the call.
    EXPECT_EQ(after.last.ulType, 2u);
    EXPECT_EQ(after.last.cbInData, 0u);
    // What the worker showed: a box for a set, a result window for a query.
    std::string shown = host.since(at);
    // Each text is compared with row.set instead of merely being looked for, so a window of the
    // wrong kind fails the test too.
    EXPECT_EQ(shown.find("box \"PrtSet/Query Results\"") != std::string::npos, row.set) << shown;
    EXPECT_EQ(shown.find("window 10001 \"PrtQuery\"") != std::string::npos, !row.set) << shown;

    // The order matters: for most rows row.value is vszPortName itself, so "LPT1" has to be
    // restored after the buffer has been emptied.
    strcpy(row.value, "");
    vszComputerName[0] = '\0';
    strcpy(vszPortName, "LPT1");
    ChoiceListSetValue(FlagList, 1);
}

// Names each instance after its menu id, for example Menu8335. GoogleTest needs these names to be
// unique, so a menu id may appear only once in the table.
INSTANTIATE_TEST_SUITE_P(Table, GenericCommand, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<GenericRow> &info) {
                             return "Menu" + std::to_string(info.param.menu);
                         });

TEST(GenericDialog, TheProgramsTableIsTheOneTheMenuExpects) {
    // kRows has 32 rows, so the program's table must have 33. The loop below only looks up the
    // rows known here, and this count is what catches an extra one.
    ASSERT_EQ(kPrtGenericCommandCount, sizeof kRows / sizeof kRows[0] + 1); // and BIDI_READ_ALERT
    for (const GenericRow &row : kRows) {
        const PRTGENERICCMD *c = FindPrtGenericCommand(row.menu);
        ASSERT_NE(c, nullptr) << row.menu;
        EXPECT_STREQ(c->pszTitle, row.title);
        EXPECT_EQ(c->ulCommand, row.command);
        EXPECT_STREQ(c->pszLabel, row.label);
        // Compares addresses, not texts: the entry must refer to the same buffer, as two different
        // buffers could hold equal strings.
        EXPECT_EQ(c->pszValue, row.value);
        // The direction is worked out from the command number alone. For example, 0xA102 counts as
        // a set and 0xA031 as a query.
        EXPECT_EQ(IsPrtSetCommand(c->ulCommand) != FALSE, row.set) << row.menu;
        const CommandRow *menu = FindCommand(row.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->idDlg, static_cast<ULONG>(IDD_BIDI_GENERIC));
        EXPECT_EQ(menu->proc, &Prt_Q_Alert_Level_Proc);
    }
    // An id that has no entry must give null and not some neighbouring row.
    EXPECT_EQ(FindPrtGenericCommand(8338), nullptr);
}

TEST(GenericDialog, ReadAlertOpensItsOwnTemplateAndSendsTheHandleAsInputData) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ChoiceListSetValue(FlagList, 1);
    // Its CANCEL only closes it.
    FAKESPLRECORD before = host.spooler();
    size_t at = host.mark();
    // The cancel button ends the dialog with its own id, so the transcript shows 9409 as the
    // result, where OK shows 0.
    RunMenu(8363, "press 9409\n");
    host.settle();
    std::string shown = host.since(at);
    EXPECT_NE(shown.find("dialog 9400 \"PrtQuery [ BIDI_READ_ALERT]\"\nend 9400 9409"), std::string::npos)
        << shown;
    EXPECT_EQ(host.spooler().cQuery, before.cQuery);
    EXPECT_EQ(host.spooler().cSet, before.cSet);

    // Its OK queries BIDI_READ_ALERT with the handle as one ULONG; the
    // fields are remembered.
    ULONG failures = CalyxScriptFailures();
    at = host.mark();
    // The typed handle " 77x" has a leading blank and a trailing letter. Reading it as a number
    // skips the blank and stops at the letter, which gives 77.
    RunMenu(8363, "expect field 9405 LPT1\n"
                  "expect field 9407 0\n"
                  "set 9403 SRVA\n"
                  "set 9405 ALERTDEV\n"
                  "set 9407 \" 77x\"\n"
                  "press 9408\n");
    host.settle();
    shown = host.since(at);
    EXPECT_NE(shown.find("end 9400 0\n"), std::string::npos) << shown;
    FAKESPLRECORD after = host.spooler();
    EXPECT_EQ(after.cQuery, before.cQuery + 1);
    EXPECT_EQ(after.last.ulCommand, ULONG(BIDI_READ_ALERT));
    EXPECT_STREQ(after.last.szComputerName, "SRVA");
    EXPECT_STREQ(after.last.szDeviceName, "ALERTDEV");
    // This dialog is given no Flag to type, and the call goes out with type 1, the value FlagList
    // was set to at the start.
    EXPECT_EQ(after.last.ulType, 1u);
    ASSERT_EQ(after.last.cbInData, 4u);
    ULONG handle = 0;
    // The recorded input is a byte array, so its four bytes are copied into a ULONG before the
    // comparison.
    memcpy(&handle, after.last.abInData, 4);
    EXPECT_EQ(handle, 77u);
    // On reopening, the field shows 77 and not " 77x", since the number was remembered and not the
    // text. Cancelling keeps this check from sending another query.
    RunMenu(8363, "expect field 9403 SRVA\nexpect field 9407 77\npress 9409\n");
    EXPECT_EQ(CalyxScriptFailures(), failures) << host.since(at);
    // Puts back the shared port name, computer name and handle, which later tests expect at their
    // start values.
    strcpy(vszPortName, "LPT1");
    vszComputerName[0] = '\0';
    ulAlertHandle = 0;
}

TEST(GenericDialog, OkEmptiesTheLogAndCancelSendsNothing) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // One line is logged and published on purpose, because an empty log could not show that the
    // dialog emptied it.
    numlines = 0;
    LogPrintf("an earlier test's line");
    LogPublish();
    CalyxDrainMessages();
    FAKESPLRECORD before = host.spooler();
    // Starting a worker moves this index, so an unchanged value after Cancel means that no thread
    // was started.
    long started = prtthreads::killindex;

    RunMenu(8358, "press 2\n");
    host.settle();
    EXPECT_EQ(host.spooler().cSet, before.cSet);
    EXPECT_EQ(prtthreads::killindex, started);
    EXPECT_EQ(numlines, 0); // the dialog opened, so the log was emptied

    size_t at = host.mark();
    RunMenu(8358, "press 1\n");
    host.settle();
    EXPECT_EQ(host.spooler().cSet, before.cSet + 1);
    EXPECT_EQ(nlines, 0);
    // The log is published empty once the dialog has ended.
    std::string shown = host.since(at);
    // The search for the empty log starts at the dialog's end line, so a "log 0" published earlier
    // does not count. The line break that closes the end line can serve as the first character of
    // the text searched for.
    size_t end = shown.find("end 9037 0\n");
    ASSERT_NE(end, std::string::npos) << shown;
    EXPECT_NE(shown.find("\nlog 0\n", end), std::string::npos) << shown;
}

TEST(GenericDialog, AFlagWithoutDigitsSendsZero) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    RunMenu(8336, "set 9033 abc\npress 1\n");
    host.settle();
    EXPECT_EQ(host.spooler().last.ulType, 0u);
    EXPECT_EQ(ChoiceListValue(FlagList), 0u);
    // Leading blanks are skipped and the letter ends the number, so "  -1x" reads as -1 and is
    // sent with all 32 bits set.
    RunMenu(8336, "set 9033 \"  -1x\"\npress 1\n");
    host.settle();
    EXPECT_EQ(host.spooler().last.ulType, 0xFFFFFFFFu);
    ChoiceListSetValue(FlagList, 1);
}

TEST(GenericDialog, TheQuestionMarkPicksTheFlagAndTheNextDialogShowsIt) {
    REQUIRE_STAND_INS();
    // With the Flag at 1, the list opens on FLAG_WAIT. The first visit picks row 1 but cancels, so
    // field 9033 stays at 1. The second picks the same row with OK, and the field changes to 0.
    ChoiceListSetValue(FlagList, 1);
    ULONG failures = CalyxScriptFailures();
    WorkerHost &host = WorkerHost::get();
    size_t at = host.mark();
    // Cancel in the list leaves the Flag as it was.
    RunMenu(8335, "press 9036\n"
                  "expect field 9027 FLAG_WAIT\n"
                  "select 9027 1\n"
                  "press 2\n"
                  "expect field 9033 1\n"
                  "press 9036\n"
                  "select 9027 1\n"
                  "press 1\n"
                  "expect field 9033 0\n"
                  "press 2\n");
    EXPECT_EQ(ChoiceListValue(FlagList), 0u); // the choice is kept even though the dialog was cancelled
    // A different command shows the 0 chosen before, because the dialogs share one Flag. The first
    // "press 2" closes the choice dialog and the second the dialog below it.
    RunMenu(8358, "expect field 9033 0\n"
                  "press 9036\n"
                  "expect field 9027 ZERO_FLAG\n"
                  "press 2\n"
                  "press 2\n");
    EXPECT_EQ(CalyxScriptFailures(), failures) << host.since(at);
    EXPECT_NE(host.since(at).find("dialog 9026 \"Choices ?\""), std::string::npos);
    ChoiceListSetValue(FlagList, 1);
}

// ---------------------------------------------------------------------------
// The choice dialog and the value lists on their own.

TEST(ChoiceDialog, AnswersTheChosenRowOrTheCurrentValue) {
    REQUIRE_STAND_INS();
    // The end row holds the current value, here 77, which is deliberately unlike any row so that
    // falling back to it can be told from a real choice.
    ChoiceList list[] = {{"ONE", 1}, {"TWO", 2}, {"FIVE", 5}, {CHOICE_LIST_END, 77}};
    struct {
        const char *steps;
        ULONG result;
    } cases[] = {
        {"select 9027 2\npress 1\n", 5},
        {"select 9027 0\npress 1\n", 1},
        {"press 1\n", 77},               // no row matches 77, none chosen
        {"select 9027 1\npress 2\n", 77}, // Cancel
    };
    for (auto &c : cases) {
        // Each case feeds its own steps just before its dialog, so the steps of one case cannot
        // run in another.
        ASSERT_EQ(CalyxScriptFeed(c.steps), 0u);
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, vhwnd, ChoiceDlgProc, NULLHANDLE, IDD_CHOICE, list), c.result) << c.steps;
    }
    EXPECT_EQ(ChoiceListValue(list), 77u); // the dialog leaves the list to its caller
}

TEST(ChoiceDialog, PreselectsTheCurrentRowAndTakesADoubleClickAsOk) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // The current value 9 belongs to row 1, so that row has to be selected on opening.
    ChoiceList list[] = {{"A", 3}, {"B", 9}, {CHOICE_LIST_END, 9}};
    // Loading the dialog instead of running it with WinDlgBox returns at once, which lets the test
    // question the list box and send messages itself.
    HWND dlg = WinLoadDlg(HWND_DESKTOP, vhwnd, ChoiceDlgProc, NULLHANDLE, IDD_CHOICE, list);
    ASSERT_NE(dlg, NULLHANDLE);
    // Two items are expected although the array has three entries: the end row marks the end and
    // is not shown.
    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDL_CHOICE, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 2);
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(
                  WinSendDlgItemMsg(dlg, IDL_CHOICE, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID))),
              1);
    // The selection moves to row 0, so that the answer 3 cannot be mistaken for the preselected 9.
    WinSendDlgItemMsg(dlg, IDL_CHOICE, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    size_t at = host.mark();
    // LN_ENTER is the notification a list box sends for a double-click. It is sent directly here,
    // without any mouse input.
    WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(IDL_CHOICE, LN_ENTER), MPVOID);
    CalyxDrainMessages();
    EXPECT_NE(host.since(at).find("end 9026 3"), std::string::npos) << host.since(at);
    // A dialog made with WinLoadDlg still exists after it has been dismissed, so the test has to
    // destroy it.
    WinDestroyWindow(dlg);
}

TEST(ValueLists, TheEndRowHoldsTheFieldValue) {
    EXPECT_EQ(ChoiceListCount(FlagList), 2u);
    EXPECT_STREQ(FlagList[0].szItem, "FLAG_WAIT");
    EXPECT_EQ(FlagList[0].ulFlag, 1u);
    EXPECT_STREQ(FlagList[1].szItem, "ZERO_FLAG");
    EXPECT_EQ(FlagList[1].ulFlag, 0u);
    // The end row comes right behind the counted rows, so with two rows it is element 2.
    EXPECT_EQ(ChoiceListEnd(FlagList), &FlagList[2]);

    ChoiceList list[] = {{"X", 4}, {CHOICE_LIST_END, 6}};
    EXPECT_EQ(ChoiceListValue(list), 6u);
    // The value needs more than 16 bits, so storing it in a narrower type would lose it. The row
    // before the end row must stay as it was.
    ChoiceListSetValue(list, 0x40000);
    EXPECT_EQ(list[1].ulFlag, 0x40000u);
    EXPECT_EQ(list[0].ulFlag, 4u);

    // A list without an end row is read no further than CHOICE_MAX_ROWS.
    ChoiceList open[CHOICE_MAX_ROWS + 1] = {};
    // The array is all zeros and has no end row. The search gives up and answers null, and the
    // count and the value fall back to 0.
    EXPECT_EQ(ChoiceListEnd(open), nullptr);
    EXPECT_EQ(ChoiceListCount(open), 0u);
    EXPECT_EQ(ChoiceListValue(open), 0u);
    ChoiceListSetValue(open, 5); // ignored
    EXPECT_EQ(ChoiceListEnd(nullptr), nullptr);
}

} // namespace
