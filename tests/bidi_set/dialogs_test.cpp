// The set and administration dialogs from their menu rows, against the
// stand-in spooler: the title each row shows, the command and the name it
// sends, and the exact input bytes and length.
#include "worker_fixture.h"

#include "bidi/bidi_set_ids.h"
#include "bidi/lists_set.h"
#include "bidi/setdialogs.h"
#include "shell/dispatch.h"

#include <calyx/res.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes every word low byte first whatever the host's byte order, so the expected data is fixed:
// U32({42, 3}) is 2A 00 00 00 03 00 00 00.
Bytes U32(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
}

// The terminating zero is part of the data and of its length. NPAP therefore counts 5 bytes, and
// an empty text is one zero byte, not an empty input.
Bytes Text(const std::string &s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// The first argument is taken by value and extended, so the caller's own vector stays as it was.
Bytes Cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A SPLSETPORTIN: level, field, then the 40-byte area.
Bytes SetPort(uint32_t level, uint32_t parm, const Bytes &area) {
    // The result has 8 + 40 = 48 bytes. Resizing pads a short area with zeros: for level 2, field
    // 3 and the number 3, the three words are followed by 36 zero bytes.
    Bytes b = U32({level, parm});
    Bytes a = area;
    a.resize(40, 0);
    return Cat(b, a);
}

// Quotes a text as the scripts and the printed titles have it, with a backslash before each quote
// and backslash. A path such as C:\CALYX becomes "C:\\CALYX"; without this its backslashes would
// be taken as escapes.
std::string Q(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Puts every shared value back to its start.
void ResetSharedValues() {
    // The kept response format is not touched here, so the test that changes it sets its type back
    // to 1 itself.
    vszComputerName[0] = '\0';
    strcpy(vszPortName, "LPT1");
    vszQueueName[0] = '\0';
    vszObjectName[0] = '\0';
    vszControl[0] = '\0';
    vszNetAddr[0] = '\0';
    strcpy(vszDriverName, "XKENULL");
    strcpy(vszPortDriverName, "C:\\CALYX\\DLL\\PARALLEL.PDR");
    ulInterpreterID = 0;
    ulJobIdGlobal = 0;
    ChoiceListSetValue(FlagList, 1);
}

// A script that is not accepted leaves the command undispatched, so no dialog opens without its
// steps. The ASSERT leaves just this helper, and the calling test then fails on its own checks or
// goes on.
void RunMenu(ULONG id, const std::string &steps) {
    ASSERT_EQ(CalyxScriptFeed(steps.c_str()), 0u);
    DispatchCommand(id);
}

// Describes one command completely, so a new dialog is covered by adding a row. The steps leave
// out the OK button, which the test appends from its own field.
struct SetRow {
    ULONG menu;
    ULONG dialog;
    const char *title;
    ULONG command;
    bool set;              // PrtSet (else PrtQuery)
    std::string steps;     // typed into the dialog before OK (expectations included)
    // Not 1 everywhere: some templates number their button differently, such as 8775 or 9509.
    ULONG ok;              // the OK button of the template
    // The default LPT1 where the steps type no name, otherwise the typed one.
    const char *device;    // the name the call gets
    Bytes bytes;           // the input data, exactly
};

// Has 26 + 24 = 50 characters, more than the port settings area can take. It must be defined
// before kRows, which uses it while being initialized in the order of this file.
const std::string k50 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";

// Numbers are read up to the first character that does not fit: 9x gives 9, 30l gives 30 and abc
// gives 0. For 16-bit fields the upper half is lost: 70000 is 0x11170, so 0x1170 remains and goes
// out as 70 11. An emptied keyword field drops its keyword, which is why 4012 sends PORT=LPT1
// alone and 4016, with both fields empty, a single zero.
const SetRow kRows[] = {
    // Job control: SetJobIn, the job id first.
    {8349, 9052, "PrtSet [ BIDI_STARTJOB ]", 2, true,
     "expect field 9040 0\nexpect field 9042 0\nset 9032 PRN\nset 9040 3\nset 9042 42\n", 1, "PRN", U32({42, 3})},
    {8350, 9052, "PrtSet [ BIDI_ENDJOB ]", 3, true, "set 9042 7\n", 1, "LPT1", U32({7, 0})},
    {8351, 9052, "PrtSet [ BIDI_HOLDJOB ]", 4, true, "set 9040 2\nset 9042 9x\n", 1, "LPT1", U32({9, 2})},
    {8352, 9052, "PrtSet [ BIDI_RELEASEJOB ]", 5, true, "set 9042 -1\n", 1, "LPT1", U32({0xFFFFFFFF, 0})},
    {8353, 9052, "PrtSet [ BIDI_CANCELJOB ]", 6, true, "set 9042 abc\n", 1, "LPT1", U32({0, 0})},
    // Reset: the reset type, label set for this command.
    {8356, 9049, "PrtSet [ BIDI_RESET ]", 9, true,
     "expect field 4043 ResetType\nexpect field 9050 1\nset 9050 4\n", 1, "LPT1", U32({4})},
    // Response format: characters as their codes, numbers kept to 16 bits.
    {8360, 9087, "PrtSet [ BIDI_RESPONSE_FMT ]", 13, true,
     "set 9093 12\nset 9092 A\nset 9091 \"\"\nset 9090 3\nset 9089 70000\nset 9088 9\n", 1, "LPT1",
     Bytes{12, 0, 0, 0, 'A', 0, 3, 0, 0x70, 0x11, 9, 0}},
    // Software settings: its own ids and buttons.
    {8367, 8770, "PrtSet [ BIDI_SET_SW]", 16, true,
     "expect field 8773 0\nexpect field 8774 0\nset 8772 COM1\nset 8773 5\nset 8774 6x\n", 8775, "COM1",
     U32({5, 6})},
    // Pass-through start, and the converter start it serves as well.
    {8369, 8780, "PrtSet [ BIDI_START_PASSTHRU]", 26, true, "expect field 8783 0\nset 8783 250\n", 8784, "LPT1",
     U32({250})},
    {8366, 8780, "PrtSet [ BIDI_INIT_PROTCNV]", 15, true, "set 8783 7\n", 8784, "LPT1", U32({7})},
    // Alert enable and disable: SetAlert.
    {8374, 9500, "Prtset [BIDI_ENABLE_ALERT]", 36, true,
     "expect field 9506 1\nexpect field 9508 0\nset 9508 3\n", 9509, "LPT1", U32({1, 3})},
    {8375, 9500, "PrtSet [BIDI_DISABLE_ALERT]", 37, true, "set 9506 53248\nset 9508 0\n", 9509, "LPT1",
     U32({0xD000, 0})},
    // Driver synchronisation time: "%il" fields, read back as numbers.
    {8904, 9158, "PrtSet [ BIDI_SET_DRVSYNC_TIME]", 0xA01A, true,
     "expect field 102 PortName\nset 9159 7\nset 9160 30l\n", 1,
     "LPT1", Bytes{7, 0, 30, 0}},
    // The extra-parameter dialog: numbers and texts.
    {8393, 9150, "PrtSet [ BIDI_SET_PORTSTATUS ]", 0xA002, true,
     "expect field 102 PortName\nexpect field 9157 ulPortStatusID\nexpect field 9156 \"\"\nset 9156 12ab\n", 1,
     "LPT1", U32({12})},
    {8398, 9150, "PrtSet [ BIDI_SET_IPC_TIMEOUT ]", 0xA00D, true,
     "expect field 9157 ulIPCTimeout\nset 9156 -1\n", 1, "LPT1", U32({0xFFFFFFFF})},
    {8900, 9150, "PrtSet [ BIDI_SET_DEST_Q ]", 0xA016, true, "expect field 9157 QueueName\nset 9156 VXQUEUE2\n", 1,
     "LPT1", Text("VXQUEUE2")},
    {8902, 9150, "PrtSet [ BIDI_SET_SEPTRAY_SUPPORT ]", 0xA018, true,
     "expect field 102 QueueName\nexpect field 9157 SepTray\nset 9032 VXQUEUE1\nset 9156 2\n", 1, "VXQUEUE1",
     U32({2})},
    {4013, 9150, "PrtSet [ SPLR_CREATE_QUEUE ]", 0xA101, true,
     "expect field 102 \"Queue Name\"\nexpect field 9157 \"Input String\"\nset 9032 VXQNEW\n"
     "set 9156 DRIVERNAME=XKENULL;PORT=LPT2\n",
     1, "VXQNEW", Text("DRIVERNAME=XKENULL;PORT=LPT2")},
    {4017, 9150, "PrtSet [ SPLR_ADD_PORT ]", 0xA104, true,
     "expect field 102 \"Port Name\"\nset 9032 VXNET9\nset 9156 " + Q("NETADDR=10.1.2.3;PORTDRIVER=HPPD;") + "\n",
     1, "VXNET9", Text("NETADDR=10.1.2.3;PORTDRIVER=HPPD;")},
    {4021, 9150, "PrtSet [ SPLR_ADD_PROTOCNV ]", 0xA108, true,
     "expect field 102 ConverterName\nexpect field 9157 CNVFILE;BASECNV=\nset 9032 VXCNV\n"
     "set 9156 VXCNV.CNV;BASECNV=NPAP\n",
     1, "VXCNV", Text("VXCNV.CNV;BASECNV=NPAP")},
    {4022, 9150, "PrtSet [ SPLR_ADD_PRINTERPANEL ]", 0xA109, true,
     "expect field 102 PrinterPanel\nexpect field 9157 \"Panel DLL Name\"\nset 9032 VXPANEL\nset 9156 VXPANEL.DLL\n",
     1, "VXPANEL", Text("VXPANEL.DLL")},
    {4023, 9150, "PrtSet [ SPLR_DELETE_PROTOCNV ]", 0xA10A, true,
     "expect field 9157 [BASECNV=NPAP]\nset 9032 VXCNV\n", 1, "VXCNV", Text("")},
    {4024, 9150, "PrtSet [ SPLR_DELETE_PRINTERPANEL ]", 0xA10B, true,
     "expect field 9157 \"Extra Input\"\nset 9032 VXPANEL\nset 9156 x\n", 1, "VXPANEL", Text("x")},
    // Queue creation and port addition by fields.
    {4012, 9163, "PrtSet [ SPLR_CREATE_QUEUE ]", 0xA101, true,
     "expect field 102 ObjectName\nexpect field 9157 DRIVERNAME\nexpect field 9156 XKENULL\n"
     "expect field 9165 PORT\nexpect field 9164 LPT1\nset 9032 VXQNEW\nset 9156 \"\"\n",
     1, "VXQNEW", Text("PORT=LPT1")},
    {4016, 9163, "PrtSet [ SPLR_ADD_PORT ]", 0xA104, true,
     "expect field 9157 NETADDR\nexpect field 9156 \"\"\nexpect field 9165 PORTDRIVER\n"
     "expect field 9164 " + Q("C:\\CALYX\\DLL\\PARALLEL.PDR") + "\nset 9032 VXNET9\nset 9164 \"\"\n",
     1, "VXNET9", Text("")},
    // Port settings: 48 bytes, the area zeroed before it is filled.
    {8907, 9115, "PrtSet [ BIDI_SPLSETPORT ] [ PRPO_MODE ]", 0xA00B, true,
     "expect field 8387 pszPortName:\nexpect field 8390 2\nexpect field 9157 PRPO_MODE\nset 9156 3\n", 8391,
     "LPT1", SetPort(2, 3, U32({3}))},
    {8908, 9115, "PrtQuery [ BIDI_SPLSETPORT ] [ PRPO_PRIORITY ]", 0xA00B, true,
     "expect field 9157 PRPO_PRIORITY\nset 8390 5\nset 9156 9\n", 8391, "LPT1", SetPort(5, 4, U32({9}))},
    {8909, 9115, "PrtQuery [ BIDI_SPLSETPORT ] [ PRPO_PORT_DRIVER ]", 0xA00B, true,
     "expect field 9157 PRPO_PORT_DRIVER\nset 9156 " + k50 + "\n", 8391, "LPT1",
     SetPort(2, 1, Text(k50.substr(0, 39)))},
    {8910, 9115, "PrtQuery [ BIDI_SPLSETPORT ] [ PRPO_PROTOCOL_CVN ]", 0xA00B, true,
     "expect field 9157 PRPO_PROTOCOL_CNV\nset 9156 NPAP\n", 8391, "LPT1", SetPort(2, 2, Text("NPAP"))},
    // The copy-job driver (a query) and the driver unload (a set).
    {8906, 9066, "PrtSet [BIDI_GET_COPYJOB_DRIVER]", 0xA01C, false,
     "expect field 9076 XKENULL\nset 9032 VXQUEUE1\nset 9076 VXDRV\n", 1, "VXQUEUE1", Text("VXDRV")},
    {8905, 9066, "PrtSet [BIDI_UNLOAD_PRINTERDRIVER]", 0xA01B, true, "set 9032 VXQUEUE1\nanswer no\n", 1,
     "VXQUEUE1", Text("XKENULL")},
};

// Names the failing row by its menu number. It has to live beside SetRow for GoogleTest to pick it
// up in place of a byte dump.
void PrintTo(const SetRow &row, std::ostream *os) { *os << "menu " << row.menu; }

class SetDialog : public ::testing::TestWithParam<SetRow> {};

// One body serves all the rows: reset, run the script with the OK button at its end, then compare
// title, call, name and bytes. The input is compared byte by byte, not field by field, so padding
// and field order are checked too.
TEST_P(SetDialog, ShowsItsTitleAndSendsExactlyItsInput) {
    REQUIRE_STAND_INS();
    const SetRow &row = GetParam();
    WorkerHost &host = WorkerHost::get();
    // Needed before the dialog opens, because many rows expect LPT1, XKENULL or an empty field
    // that an earlier test may have changed.
    ResetSharedValues();
    FAKESPLRECORD before = host.spooler();
    ULONG failures = CalyxScriptFailures();
    size_t at = host.mark();

    RunMenu(row.menu, row.steps + "press " + std::to_string(row.ok) + "\n");
    host.settle();

    std::string shown = host.since(at);
    EXPECT_EQ(CalyxScriptFailures(), failures) << shown;
    // The title goes through Q because the output prints it quoted and escaped.
    EXPECT_NE(shown.find("dialog " + std::to_string(row.dialog) + " " + Q(row.title) + "\n"), std::string::npos)
        << shown;
    FAKESPLRECORD after = host.spooler();
    EXPECT_EQ(after.cSet, before.cSet + (row.set ? 1 : 0));
    EXPECT_EQ(after.cQuery, before.cQuery + (row.set ? 0 : 1));
    EXPECT_EQ(after.last.ulCommand, row.command);
    EXPECT_STREQ(after.last.szDeviceName, row.device);
    // No row changes the Flag field, so the 1 that the reset put into FlagList must arrive here.
    EXPECT_EQ(after.last.ulType, 1u);
    // An ASSERT, since the bytes below are taken from the record on the strength of this length.
    ASSERT_EQ(after.last.cbInData, row.bytes.size());
    // The record is read for at most FAKE_INPUT_BYTES. A longer input is compared up to that
    // point, and its full length has been checked just above.
    size_t n = std::min<size_t>(row.bytes.size(), FAKE_INPUT_BYTES);
    EXPECT_EQ(Bytes(after.last.abInData, after.last.abInData + n), Bytes(row.bytes.begin(), row.bytes.begin() + n));
    // Skipped when the ASSERT on the length fails, which does no harm to the next row as it resets
    // the values itself.
    ResetSharedValues();
}

INSTANTIATE_TEST_SUITE_P(Table, SetDialog, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SetRow> &info) {
                             // Yields names such as Menu8349. They have to be unique within the
                             // suite, so a menu command can have one row in the table.
                             return "Menu" + std::to_string(info.param.menu);
                         });

// Looks the wiring up without opening anything. For the table rows a procedure merely has to
// exist, since running them shows whether it is the right one; the three dialogs listed further
// down are compared with their exact procedures.
TEST(SetDialogs, EveryMenuRowOpensItsTemplateWithItsProcedure) {
    struct Want {
        ULONG dialog;
        PFNWP proc;
    };
    for (const SetRow &row : kRows) {
        const CommandRow *menu = FindCommand(row.menu);
        ASSERT_NE(menu, nullptr) << row.menu;
        EXPECT_EQ(menu->idDlg, row.dialog) << row.menu;
        EXPECT_NE(menu->proc, nullptr) << row.menu;
        const DLGRESOURCE *dlg = CalyxFindDialog(NULLHANDLE, row.dialog);
        ASSERT_NE(dlg, nullptr) << row.dialog;
        bool hasOk = false;
        // Both the id and the kind must match, so a label or entry field that happens to carry the
        // number of the OK button is not enough.
        for (ULONG i = 0; i < dlg->count; ++i)
            hasOk = hasOk || (dlg->controls[i].id == static_cast<LONG>(row.ok) &&
                              dlg->controls[i].kind == CTL_PUSHBUTTON);
        EXPECT_TRUE(hasOk) << row.dialog;
    }
    const struct {
        ULONG menu, dialog;
        PFNWP proc;
    } jobStream[] = {{8325, IDD_PRTOPEN, Prt_Open_Proc},
                     {8330, IDD_PRTABORTDOC, PrtAbortDocDlgProc},
                     {8329, IDD_PRTNEWPAGE, PrtNewPageDlgProc}};
    for (const auto &j : jobStream) {
        const CommandRow *menu = FindCommand(j.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->idDlg, j.dialog);
        EXPECT_EQ(menu->proc, j.proc);
        EXPECT_NE(CalyxFindDialog(NULLHANDLE, j.dialog), nullptr);
    }
    // The space at the end belongs to the title, and the comparison is exact.
    EXPECT_STREQ(CalyxFindDialog(NULLHANDLE, IDD_PRTABORTDOC)->title, "PrtAbortDoc ");
}

// The dialogs that keep the log leave it as it was; the others empty it.
TEST(SetDialogs, OnlyTheMarkedDialogsKeepTheLog) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    const struct {
        ULONG menu;
        ULONG ok;
        bool keeps;
    } cases[] = {{8367, 8775, true}, {8369, 8784, true}, {8374, 9509, true}, {8375, 9509, true},
                 {8349, 1, false},   {8356, 1, false},   {8904, 1, false},   {8907, 8391, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        ResetSharedValues();
        numlines = 0;
        LogPrintf("line one");
        LogPrintf("line two");
        // Set to 1 although two lines were written, so that an untouched nlines can be told from
        // one that was brought up to numlines. A dialog that keeps the log must leave 2 and 1, the
        // others 0 and 0.
        nlines = 1;
        RunMenu(c.menu, "press " + std::to_string(c.ok) + "\n");
        host.settle();
        EXPECT_EQ(numlines, c.keeps ? 2 : 0);
        EXPECT_EQ(nlines, c.keeps ? 1 : 0);
    }
    numlines = nlines = 0;
}

// Cancel (or a template's own CANCEL) sends nothing; the fields opened
// with their per-opening values whatever was sent before.
TEST(SetDialogs, CancelSendsNothingAndFieldsOpenAtTheirStart) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ResetSharedValues();
    FAKESPLRECORD before = host.spooler();
    const struct {
        ULONG menu;
        const char *steps;
    } cases[] = {
        {8349, "press 2\n"},
        {8367, "expect field 8773 0\nexpect field 8774 0\npress 8776\n"},
        {8369, "expect field 8783 0\npress 8785\n"},
        {8374, "expect field 9506 1\nexpect field 9508 0\npress 9510\n"},
        {8907, "expect field 8390 2\npress 8392\n"},
        {4013, "expect field 9156 \"\"\npress 2\n"},
    };
    ULONG failures = CalyxScriptFailures();
    // Something sent first, so that the fields have a value to forget.
    RunMenu(8374, "set 9506 7\nset 9508 9\npress 9509\n");
    // With the sends around it, this leaves values such as 1, 9 and 7 in the fields checked below.
    // If a dialog kept them, its opening expectation would fail.
    RunMenu(8367, "set 8773 1\nset 8774 1\npress 8775\n");
    RunMenu(8369, "set 8783 9\npress 8784\n");
    RunMenu(8907, "set 8390 7\npress 8391\n");
    RunMenu(4013, "set 9156 TEXT\npress 1\n");
    host.settle();
    ULONG sent = host.spooler().cSet;
    // Confirms that all five dialogs really sent their values; otherwise the cancel checks would
    // have nothing to forget and prove little.
    EXPECT_EQ(sent, before.cSet + 5);
    for (const auto &c : cases)
        RunMenu(c.menu, c.steps);
    // Settles before counting, so a call that a cancelled dialog made late would still be noticed.
    host.settle();
    EXPECT_EQ(CalyxScriptFailures(), failures);
    EXPECT_EQ(host.spooler().cSet, sent);
}

TEST(SetDialogs, ResponseFormatIsKeptWholeAndShowsItsCharactersAsNumbers) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ResetSharedValues();
    ULONG failures = CalyxScriptFailures();
    RunMenu(8360, "set 9093 5\nset 9092 A\nset 9091 \"\"\nset 9090 1\nset 9089 2\nset 9088 0\npress 1\n");
    host.settle();
    // The list must follow the number typed into the field. Type 5 has bits 0 and 2 set; the rows
    // 1 and 3 chosen next stand for 2 + 8 = 10.
    EXPECT_EQ(ChoiceListValue(ResponseList), 5u);
    // Reopened: the byte values, not the letters; "?" preselects the rows
    // of the type's bits and its answer replaces the field.
    RunMenu(8360, "expect field 9093 5\nexpect field 9092 65\nexpect field 9091 0\nexpect field 9090 1\n"
                  "expect field 9089 2\npress 9094\nexpect field 9029 \"FIRST BYTE CHAR\"\nselect 9029 1 3\n"
                  "press 1\nexpect field 9093 10\npress 1\n");
    host.settle();
    EXPECT_EQ(CalyxScriptFailures(), failures);
    // The character fields now hold the byte values as digits, so OK takes
    // the code of their first digit: "65" sends '6', "0" sends '0'.
    FAKESPLRECORD r = host.spooler();
    // Makes sure that the twelve bytes read next belong to this command and not to an earlier
    // call.
    ASSERT_EQ(r.last.ulCommand, ULONG(BIDI_RESPONSE_FMT));
    // The layout is a 32-bit type, two single characters and three 16-bit numbers: 4 + 2 + 6 = 12
    // bytes.
    EXPECT_EQ(Bytes(r.last.abInData, r.last.abInData + 12), (Bytes{10, 0, 0, 0, '6', '0', 1, 0, 2, 0, 0, 0}));
    // The type back to its start, in the kept structure and the list.
    RunMenu(8360, "set 9093 1\npress 1\n");
    host.settle();
    // Later tests rely on this, as ResetSharedValues leaves the list alone.
    EXPECT_EQ(ChoiceListValue(ResponseList), 1u);
}

TEST(SetDialogs, SyncTimeFieldsShowTheLetterAfterTheNumberWhenReopened) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ResetSharedValues();
    ULONG failures = CalyxScriptFailures();
    RunMenu(8904, "set 9159 7\nset 9160 30l\npress 1\n");
    host.settle();
    // A plain 7 reopens as 7l, just like the 30l typed with its letter: the letter is added on
    // display and is not part of the stored number. Reading it back stops at the l.
    RunMenu(8904, "expect field 9159 7l\nexpect field 9160 30l\nset 9159 65537\npress 1\n");
    host.settle();
    EXPECT_EQ(CalyxScriptFailures(), failures);
    // 65537 kept to 16 bits is 1.
    FAKESPLRECORD r = host.spooler();
    EXPECT_EQ(Bytes(r.last.abInData, r.last.abInData + 4), (Bytes{1, 0, 30, 0}));
    // The 1 shows that the shortened value was stored, not just sent. Typing zeros returns the
    // kept times to their start for other tests.
    RunMenu(8904, "expect field 9159 1l\nset 9159 0\nset 9160 0\npress 1\n");
    host.settle();
    RunMenu(8904, "expect field 9159 0l\nexpect field 9160 0l\npress 2\n");
    EXPECT_EQ(CalyxScriptFailures(), failures);
}

TEST(SetDialogs, TheAdministrationCommandsTakeLongTextsThePortCommandsForty) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ResetSharedValues();
    // Longer than both limits tested here, so each length sent below is decided by the dialog and
    // not by the text.
    std::string longText(300, 'q');
    RunMenu(4013, "set 9032 VXQ\nset 9156 " + longText + "\npress 1\n");
    host.settle();
    EXPECT_EQ(host.spooler().last.cbInData, 260u); // 259 characters read, and the zero
    // Menu 8900 opens the same template 9150 as 4013, so the limit follows from the command and
    // not from the template.
    RunMenu(8900, "set 9156 " + longText + "\npress 1\n");
    host.settle();
    EXPECT_EQ(host.spooler().last.cbInData, 41u); // the field holds 40
    ResetSharedValues();
}

TEST(SetDialogs, ThePassThroughStartSendsWhatItWasLastOpenedFor) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    ResetSharedValues();
    ULONG failures = CalyxScriptFailures();
    RunMenu(8369, "press 8784\n");
    host.settle();
    EXPECT_EQ(host.spooler().last.ulCommand, ULONG(BIDI_START_PASSTHRU));
    // The template is the same as before, 8780. If the dialog held on to its first command, this
    // would send the pass-through start again.
    RunMenu(8366, "press 8784\n");
    host.settle();
    EXPECT_EQ(host.spooler().last.ulCommand, ULONG(BIDI_INIT_PROTCNV));
    EXPECT_EQ(host.spooler().last.cbInData, 4u);
    EXPECT_EQ(CalyxScriptFailures(), failures);
}

TEST(SetDialogs, TheFlagQuestionButtonPicksFromFlagListInEveryDialog) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    const struct {
        ULONG menu, ok;
    } cases[] = {{8349, 1}, {8356, 1}, {8360, 1}, {8367, 8775}, {8369, 8784}, {8374, 9509},
                 {8904, 1}, {8393, 1}, {4012, 1}, {8907, 8391}, {8906, 1}};
    // The reset belongs inside the loop, because every pass ends with Flag at 0 while the next
    // dialog is expected to open at 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        ResetSharedValues();
        ULONG failures = CalyxScriptFailures();
        // The first press 1 confirms the nested list and the last press is the dialog's own OK.
        // Row 1 of the list carries the value 0, so Flag changes from 1 to 0.
        RunMenu(c.menu, "expect field 9033 1\npress 9036\nselect 9027 1\npress 1\nexpect field 9033 0\npress " +
                            std::to_string(c.ok) + "\n");
        host.settle();
        EXPECT_EQ(CalyxScriptFailures(), failures);
        // Checked in the call and in the list: the choice must be sent with this command and also
        // be remembered for the next dialog.
        EXPECT_EQ(host.spooler().last.ulType, 0u);
        EXPECT_EQ(ChoiceListValue(FlagList), 0u);
    }
    ResetSharedValues();
}

} // namespace
