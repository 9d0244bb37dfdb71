// The BIDI query dialogs with input data, run from the menu in this process
// against the stand-in spooler: what each menu row shows, what it sends
// (command, names, Flag, the input structure byte for byte), what it
// remembers, and the pass-through counts.
#include "worker_fixture.h"

#include "bidi/bidi_ids.h"
#include "bidi/querydlgs.h"
#include "shell/dispatch.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The steps have to be queued before the command is dispatched, because the dialog it opens takes
// its input from them. A nonzero result from the feed means the steps were not accepted. The
// ASSERT then returns from this helper without dispatching, but the test that called it goes on to
// its own checks.
void RunMenu(ULONG id, const std::string &steps) {
    ASSERT_EQ(CalyxScriptFeed(steps.c_str()), 0u);
    DispatchCommand(id);
}

// Copies the recorded input into ULONGs in host byte order, so 8 recorded bytes give two values
// and 0 bytes give an empty vector. The division drops a remainder of one to three bytes, so a
// caller that cares about the exact length has to compare cbInData as well.
std::vector<ULONG> Words(const FAKESPLCALL &c) {
    std::vector<ULONG> w(c.cbInData / 4);
    memcpy(w.data(), c.abInData, w.size() * 4);
    return w;
}

// Holds what one menu command needs for the shared test body: what opens, what is typed and what
// must arrive. The pointers refer to program-wide buffers and literals, so copying a row does not
// copy the text that name points to.
struct InputRow {
    ULONG menu;
    ULONG dlg;
    const char *title;
    ULONG command;
    // True expects one more PrtSet call and a result box; false expects one more PrtQuery call and
    // a result window.
    bool set;
    // The templates number their common controls differently, for example 9031, 9032 and 1 in one
    // and 8791, 8792 and 8795 in another, so the steps are built from these ids.
    LONG idComputer, idName, idOk;
    char *name;                // the shared text the name field edits
    // May be empty, as for menu 8344; the checks common to all rows still run.
    std::string shown;         // expectations on opening
    std::string typed;         // steps that fill the dialog's own fields
    std::vector<ULONG> input;  // what goes to the call, as ULONGs
};

// Where typed is empty, the expected input is the value the dialog opens with: menu 8396 sends 2
// untouched. The name pointer also matters: 8384 edits vszQueueName, while the other rows edit
// vszPortName.
std::vector<InputRow> Rows() {
    // Typed text reaches the call as 32-bit numbers in the order of the input structure. Menu 8340
    // turns 3 and 4 into {3, 4}; text without digits counts as 0, so 8339 turns 255 and x into
    // {255, 0}; and -3 in 8344 arrives in two's complement as 0xFFFFFFFD.
    return {
        {8338, 9038, "PrtQuery [ BIDI_Q_INTERPRETER ]", 0x800E, false, 9031, 9032, 1, vszPortName,
         "expect field 9039 InterpreterID\nexpect field 9040 0\n", "set 9040 5\n", {5}},
        {8361, 9038, "PrtSet [ BIDI_PACKET_SIZE]", 14, true, 9031, 9032, 1, vszPortName,
         "expect field 9039 PacketSize\nexpect field 9040 0\n", "set 9040 512\n", {512}},
        {8340, 8790, "PrtQuery [ BIDI_Q_OUTPUTBINS]", 0x8010, false, 8791, 8792, 8795, vszPortName,
         "expect field 8793 0\nexpect field 8794 0\n", "set 8793 3\nset 8794 4\n", {3, 4}},
        {8339, 8790, "PrtQuery [ BIDI_Q_INPUTBINS]", 0x800F, false, 8791, 8792, 8795, vszPortName,
         "expect field 8793 0\nexpect field 8794 0\n", "set 8793 255\nset 8794 x\n", {255, 0}},
        {8343, 9041, "PrtQuery [ BIDI_Q_JOBS_COMPLETE ]", 0x8013, false, 9031, 9032, 1, vszPortName,
         "expect field 9040 0\nexpect field 9042 0\nexpect field 9045 0\n", "set 9040 2\nset 9042 9\nset 9045 5\n",
         {2, 9, 5}},
        {8344, 9041, "PrtQuery [ BIDI_Q_JOBS_QUEUED]", 0x8014, false, 9031, 9032, 1, vszPortName, "",
         "set 9040 1\nset 9042 -3\nset 9045 16\n", {1, 0xFFFFFFFD, 16}},
        {8342, 9047, "PrtQuery [ BIDI_Q_FONTS ]", 0x8012, false, 9031, 9032, 1, vszPortName,
         "expect field 9048 0\n", "set 9040 1\nset 9048 3\n", {1, 3}},
        {8345, 9049, "PrtQuery [ BIDI_Q_STATUS ]", 0x8015, false, 9031, 9032, 1, vszPortName,
         "expect field 4043 StatusFlags\nexpect field 9050 1\n", "set 9050 132\n", {132}},
        {8346, 9049, "PrtQuery [ BIDI_WAIT_ALERT ]", 0x8016, false, 9031, 9032, 1, vszPortName,
         "expect field 4043 QueryFlags\nexpect field 9050 1\n", "set 9050 1536\n", {1536}},
        {8394, 9046, "PrtQuery [ BIDI_Q_PORTSTATUS]", 0xA003, false, 8386, 8388, 8391, vszPortName,
         "expect field 8387 pszPortName:\nexpect field 8390 1\n", "", {1}},
        {8395, 9046, "PrtQuery [ BIDI_GET_PORT_DESCRIPTION]", 0xA009, false, 8386, 8388, 8391, vszPortName,
         "expect field 8387 pszPortName:\nexpect field 8390 1\n", "set 8390 7\n", {7}},
        {8396, 9046, "PrtQuery [ BIDI_SPLQUERYPORT]", 0xA00A, false, 8386, 8388, 8391, vszPortName,
         "expect field 8387 pszPortName:\nexpect field 8390 2\n", "", {2}},
        {8384, 9046, "PrtQuery [ BIDI_GETPORTFROMQ]", 0xA001, false, 8386, 8388, 8391, vszQueueName,
         "expect field 8387 pszQueueName:\nexpect field 8390 1\n", "", {1}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InputRow. Without it a failing row would be printed as raw bytes, pointers included.
void PrintTo(const InputRow &row, std::ostream *os) { *os << "menu " << row.menu; }

class InputDialog : public ::testing::TestWithParam<InputRow> {};

// Runs one command from opening to result. The shared values are loaded first, a single script
// checks and fills the dialog and presses OK, and the spooler's record is then compared with the
// copy taken before. Both the screen output and the call are checked, since a right title says
// nothing about the bytes sent.
TEST_P(InputDialog, ShowsItsTitleAndSendsItsInputStructure) {
    REQUIRE_STAND_INS();
    const InputRow &row = GetParam();
    WorkerHost &host = WorkerHost::get();
    // The name field must open with this text and leave TYPED in the same buffer, which shows that
    // the dialog both reads and writes the shared name.
    strcpy(row.name, "PREVIOUS");
    strcpy(vszComputerName, "SRVX");
    // The three lists keep their choice between dialogs. Flag is expected to open at 1 in every
    // row, and so is field 9050 in the status and alert rows, so a choice left by an earlier test
    // would fail them.
    ChoiceListSetValue(FlagList, 1);
    ChoiceListSetValue(StatusList, 1);
    ChoiceListSetValue(AlertList, 1);
    // These numbers also outlive a dialog. Without the zeroes, a row that expects 0 in field 9040
    // or 9042 would find what the row before it typed.
    ulInterpreterID = ulJobIdGlobal = ulMaxJobs = ulFontID = ulPacketSize = 0;
    // The call counters and the failure count run on through the whole process, so the checks
    // below compare with these starting values and not with 0 or 1.
    FAKESPLRECORD before = host.spooler();
    ULONG failures = CalyxScriptFailures();
    size_t at = host.mark();

    std::string id = std::to_string(row.idName), comp = std::to_string(row.idComputer);
    // Expectations come before the set steps, which would otherwise overwrite the opening values,
    // and the OK button comes last because it closes the dialog. Flag goes from 1 to 2 so that the
    // value sent can be told from the opening one.
    RunMenu(row.menu, row.shown + "expect field " + id + " PREVIOUS\n" + "expect field " + comp + " SRVX\n" +
                          "expect field 9033 1\n" + "set " + id + " TYPED\n" + "set 9033 2\n" + row.typed +
                          "press " + std::to_string(row.idOk) + "\n");
    // The result window opens during this call, so the output and the spooler record are read
    // after it.
    host.settle();
    std::string shown = host.since(at);
    EXPECT_EQ(CalyxScriptFailures(), failures) << shown;
    EXPECT_NE(shown.find("dialog " + std::to_string(row.dlg) + " \"" + row.title + "\"\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("end " + std::to_string(row.dlg) + " 0\n"), std::string::npos) << shown;
    EXPECT_STREQ(row.name, "TYPED");
    EXPECT_EQ(ChoiceListValue(FlagList), 2u);

    FAKESPLRECORD after = host.spooler();
    // Exactly one counter may move, and by exactly one: a set row gives cSet + 1 and leaves cQuery
    // alone, a query row the reverse. A command sent twice or through the wrong call fails here.
    EXPECT_EQ(after.cSet, before.cSet + (row.set ? 1 : 0));
    EXPECT_EQ(after.cQuery, before.cQuery + (row.set ? 0 : 1));
    EXPECT_EQ(after.last.ulCommand, row.command);
    EXPECT_STREQ(after.last.szDeviceName, "TYPED");
    EXPECT_STREQ(after.last.szComputerName, "SRVX");
    EXPECT_EQ(after.last.ulType, 2u);
    // The length is compared on its own because Words rounds down: with {3, 4} a call of 9 bytes
    // would still yield two matching words, but it is not 8 bytes long.
    EXPECT_EQ(after.last.cbInData, 4 * row.input.size());
    EXPECT_EQ(Words(after.last), row.input);
    // Each line compares "was it found" with "should it be there", so a query row also fails when
    // the set box appears, and a set row when the query window does.
    EXPECT_EQ(shown.find("box \"PrtSet/Query Results\"") != std::string::npos, row.set) << shown;
    EXPECT_EQ(shown.find("window 10001 \"PrtQuery\"") != std::string::npos, !row.set) << shown;

    // The order matters. In most rows name is vszPortName itself, so clearing it after the strcpy
    // of LPT1 would leave the following tests with an empty port name.
    strcpy(row.name, "");
    vszComputerName[0] = '\0';
    strcpy(vszPortName, "LPT1");
    ChoiceListSetValue(FlagList, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, InputDialog, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<InputRow> &info) {
                             // GoogleTest needs unique alphanumeric names within a suite. The menu
                             // number supplies them, as in Menu8338, so two rows for the same menu
                             // command would clash.
                             return "Menu" + std::to_string(info.param.menu);
                         });

TEST(InputDialogs, EveryRowOfTheMenuIsWiredToItsTemplateAndProcedure) {
    struct {
        ULONG menu, dlg;
        PFNWP proc;
    } rows[] = {
        {8333, 9030, Prt_Q_PassThru_Proc},       {8348, 9030, Prt_Q_PassThru_Proc},
        {8338, 9038, Prt_Q_Interpreter_Proc},    {8361, 9038, Prt_Q_Interpreter_Proc},
        {8339, 8790, Prt_Q_OutputBins_Proc},     {8340, 8790, Prt_Q_OutputBins_Proc},
        {8342, 9047, Prt_Q_Fonts_Proc},          {8343, 9041, Prt_Q_Jobs_Complete_Proc},
        {8344, 9041, Prt_Q_Jobs_Complete_Proc},  {8345, 9049, Prt_Q_Status_Proc},
        {8346, 9049, Prt_Q_Alert_Proc},          {8384, 9046, PrtGetPortFromQ_Proc},
        {8394, 9046, PrtGetPortFromQ_Proc},      {8395, 9046, PrtGetPortFromQ_Proc},
        {8396, 9046, PrtGetPortFromQ_Proc},
    };
    for (auto &r : rows) {
        const CommandRow *c = FindCommand(r.menu);
        // Has to be an ASSERT, since the next lines read through the pointer.
        ASSERT_NE(c, nullptr) << r.menu;
        EXPECT_EQ(c->idDlg, r.dlg) << r.menu;
        EXPECT_EQ(c->proc, r.proc) << r.menu;
        EXPECT_NE(CalyxFindDialog(NULLHANDLE, r.dlg), nullptr) << r.dlg;
        // The lookup takes both numbers because one template can serve several commands; 9046, for
        // instance, is opened by 8384, 8394, 8395 and 8396.
        EXPECT_NE(FindPrtQueryDlgCommand(r.dlg, r.menu), nullptr) << r.menu;
    }
}

// ---------------------------------------------------------------------------
// What the dialogs remember and what they reset.

TEST(InputDialogs, SharedNumbersCarryOverWhileTheBinAndLevelFieldsStartAfresh) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ulInterpreterID = ulJobIdGlobal = ulMaxJobs = ulFontID = 0;
    ULONG failures = CalyxScriptFailures();
    size_t at = host.mark();
    // The interpreter id typed in one dialog is proposed by the next ones.
    RunMenu(8338, "set 9040 6\npress 1\n");
    host.settle(); // the result window opens before the next dialog
    // The 6 comes from the dialog before. This one is closed with OK, so 44 and 3 are stored too,
    // and the next dialog must propose all three numbers.
    RunMenu(8343, "expect field 9040 6\nset 9042 44\nset 9045 3\npress 1\n");
    host.settle(); // the result window opens before the next dialog
    RunMenu(8344, "expect field 9040 6\nexpect field 9042 44\nexpect field 9045 3\npress 2\n");
    host.settle(); // the result window opens before the next dialog
    RunMenu(8342, "expect field 9040 6\nset 9048 12\npress 1\n");
    host.settle(); // the result window opens before the next dialog
    RunMenu(8342, "expect field 9048 12\npress 2\n");
    host.settle(); // the result window opens before the next dialog
    // The bin numbers and the level are set each time their dialog opens.
    RunMenu(8340, "set 8793 9\nset 8794 9\npress 8795\n");
    host.settle(); // the result window opens before the next dialog
    // Menu 8339 opens the same template that just took 9 and 9 from menu 8340, and it must still
    // start at zero.
    RunMenu(8339, "expect field 8793 0\nexpect field 8794 0\npress 8796\n");
    host.settle(); // the result window opens before the next dialog
    RunMenu(8395, "set 8390 9\npress 8391\n");
    host.settle(); // the result window opens before the next dialog
    // The level 9 typed under 8395 is gone, and the start value depends on the command: 2 here,
    // but 1 for 8394 in the same template.
    RunMenu(8396, "expect field 8390 2\npress 8392\n");
    host.settle(); // the result window opens before the next dialog
    RunMenu(8394, "expect field 8390 1\npress 8392\n");
    host.settle(); // the result window opens before the next dialog
    host.settle();
    EXPECT_EQ(CalyxScriptFailures(), failures) << host.since(at);
    EXPECT_EQ(ulInterpreterID, 6u);
    EXPECT_EQ(ulJobIdGlobal, 44u);
    // These are process-wide, so a 6 or 44 left behind would show up in the opening fields of
    // later tests.
    ulInterpreterID = ulJobIdGlobal = ulMaxJobs = ulFontID = 0;
}

TEST(InputDialogs, CancelSendsNothingAndOnlyTheBinDialogKeepsTheLog) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    struct {
        ULONG menu;
        const char *cancel;
    } cancels[] = {{8333, "2"}, {8338, "2"}, {8340, "8796"}, {8343, "2"}, {8342, "2"},
                   {8345, "2"}, {8346, "2"}, {8384, "8392"}};
    FAKESPLRECORD before = host.spooler();
    // No settling is needed between these, as a cancelled dialog brings up no result window. The
    // settle after the loop comes before the counters are read, so that a call made late would
    // still be counted.
    for (auto &c : cancels)
        RunMenu(c.menu, std::string("press ") + c.cancel + "\n");
    host.settle();
    EXPECT_EQ(host.spooler().cQuery, before.cQuery);
    EXPECT_EQ(host.spooler().cSet, before.cSet);

    // Starts each half of the check from the same state: two lines written and published, so that
    // numlines and nlines both stand at 2 before the dialog opens.
    auto logWith = [] {
        numlines = 0;
        LogPrintf("an earlier test's line");
        LogPrintf("and its second line");
        LogPublish();
        CalyxDrainMessages();
    };
    logWith();
    RunMenu(8340, "press 8795\n");
    host.settle();
    EXPECT_EQ(numlines, 2);
    EXPECT_EQ(nlines, 2);
    logWith();
    // This time OK must bring both counters down to 0, whereas the bin dialog above left both at
    // 2.
    RunMenu(8343, "press 1\n");
    host.settle();
    EXPECT_EQ(numlines, 0);
    EXPECT_EQ(nlines, 0);
}

// ---------------------------------------------------------------------------
// Pass-through: the count field follows the text area, and the count typed
// decides how many characters go, always with a terminating zero.

struct PassCase {
    ULONG menu;
    const char *text;
    const char *count; // null: left as the text area set it
    // Length of the input including the added zero, so normally the count plus one.
    ULONG cbSent;
    std::string bytes;
};

TEST(PassThrough, TheCountSaysHowManyCharactersGoWithTheirZero) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // With the count left alone, ABC goes as 3 + 1 = 4 bytes. A count of 1 cuts it to A and a
    // zero, and 6 pads it with zeros to 7 bytes. A count of -1 gives -1 + 1 = 0 bytes, yet the
    // call is still made. The explicit string lengths keep the embedded zeros, at which a plain
    // literal would end.
    const PassCase cases[] = {
        {8333, "ABC", nullptr, 4, std::string("ABC\0", 4)},
        {8348, "ABC", "1", 2, std::string("A\0", 2)},
        {8333, "ABC", "0", 1, std::string("\0", 1)},
        {8348, "ABC", "6", 7, std::string("ABC\0\0\0\0", 7)},
        {8333, "", nullptr, 1, std::string("\0", 1)},
        {8348, "HELLO", "-1", 0, ""},
    };
    for (const PassCase &c : cases) {
        FAKESPLRECORD before = host.spooler();
        ULONG failures = CalyxScriptFailures();
        size_t at = host.mark();
        // Both fields must open empty or zero whatever the previous case typed. Setting the text
        // alone has to update the count, so HELLO shows 5 before any count is typed. The quotes
        // allow an empty text to be set.
        std::string steps = "expect field 9035 0\nexpect field 9034 \"\"\nset 9034 \"" + std::string(c.text) +
                            "\"\nexpect field 9035 " + std::to_string(strlen(c.text)) + "\n";
        if (c.count)
            steps += std::string("set 9035 ") + c.count + "\n";
        RunMenu(c.menu, steps + "press 1\n");
        host.settle();
        std::string shown = host.since(at);
        EXPECT_EQ(CalyxScriptFailures(), failures) << shown;
        FAKESPLRECORD after = host.spooler();
        bool set = c.menu == 8348;
        EXPECT_EQ(after.cSet, before.cSet + (set ? 1 : 0)) << c.text << " " << (c.count ? c.count : "");
        EXPECT_EQ(after.cQuery, before.cQuery + (set ? 0 : 1));
        EXPECT_EQ(after.last.ulCommand, set ? 1u : 0x8001u);
        EXPECT_EQ(after.last.cbInData, c.cbSent);
        // Built from pointer and length, so the comparison runs past embedded zeros and covers the
        // padding; for a length of 0 both sides are empty.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(after.last.abInData), c.cbSent), c.bytes);
        EXPECT_NE(shown.find(set ? "dialog 9030 \"PrtSet   [ BIDI_SEND_PASSTHRU ]\""
                                 : "dialog 9030 \"PrtQuery [ BIDI_READ_PASSTHRU ]\""),
                  std::string::npos)
            << shown;
    }
}

TEST(PassThrough, ACountBelowMinusOneSendsNothingAndSaysSo) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    FAKESPLRECORD before = host.spooler();
    size_t at = host.mark();
    // The answer for the message box is queued before the button press, because the box comes up
    // while that press is being handled.
    RunMenu(8348, "set 9034 ABC\nset 9035 -5\nanswer ok\npress 1\n");
    host.settle();
    std::string shown = host.since(at);
    EXPECT_NE(shown.find("  |DosAllocMem rc = 8\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("end 9030 0\n"), std::string::npos) << shown;
    // Neither counter may move, although the dialog itself still ends with 0 as after a normal OK.
    EXPECT_EQ(host.spooler().cSet, before.cSet);
    EXPECT_EQ(host.spooler().cQuery, before.cQuery);
}

// ---------------------------------------------------------------------------
// The "?" of the status and alert dialogs opens the multiple-choice list
// on its own list; the choice shows in the field and stays for next time.

TEST(FlagsDialogs, TheQuestionMarkCombinesRowsAndTheNextDialogProposesThem) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ChoiceListSetValue(StatusList, 1);
    ChoiceListSetValue(AlertList, 1);
    ULONG failures = CalyxScriptFailures();
    size_t at = host.mark();
    // After 9051 is pressed the steps act on the nested list, until its own press 1 returns to the
    // status dialog. Row n stands for bit n: rows 2 and 7 give 4 + 128 = 132. The last press 2
    // cancels the outer dialog.
    RunMenu(8345, "press 9051\n"
                  "expect field 9029 INPUTS\n"
                  "select 9029 2 7\n" // JAMS, SUPPLIES
                  "press 1\n"
                  "expect field 9050 132\n"
                  "press 2\n");
    // The choice is stored when the list is confirmed, so it survives the cancelling of the dialog
    // that opened the list.
    EXPECT_EQ(ChoiceListValue(StatusList), 132u);
    // Opening it again preselects both rows; cancelling keeps the value.
    RunMenu(8345, "expect field 9050 132\n"
                  "press 9051\n"
                  "expect field 9029 JAMS\n"
                  "press 2\n"
                  "expect field 9050 132\n"
                  "press 1\n");
    host.settle();
    EXPECT_EQ(Words(host.spooler().last), std::vector<ULONG>{132});
    // The alert dialog works with its own list.
    RunMenu(8346, "expect field 9050 1\n"
                  "press 9051\n"
                  "select 9029 8 9 10\n"
                  "dblclick dialog\n"
                  "expect field 9050 1792\n"
                  "press 1\n");
    host.settle();
    EXPECT_EQ(CalyxScriptFailures(), failures) << host.since(at);
    // Rows 8, 9 and 10 give 256 + 512 + 1024 = 1792, which is 0x700. The status list must still
    // hold 132 afterwards.
    EXPECT_EQ(ChoiceListValue(AlertList), 0x700u);
    EXPECT_EQ(ChoiceListValue(StatusList), 132u);
    EXPECT_EQ(host.spooler().last.ulCommand, 0x8016u);
    EXPECT_EQ(Words(host.spooler().last), std::vector<ULONG>{0x700});
    EXPECT_NE(host.since(at).find("dialog 9028 \"Choices ?\""), std::string::npos);
    ChoiceListSetValue(StatusList, 1);
    ChoiceListSetValue(AlertList, 1);
}

} // namespace
