// What each test sends and how it words what came back: one case per code
// of each explanation table, a code the table lacks, and the values that
// go in with the defaults and with the tester's choices.
#include "pd_fixture.h"

namespace pdtest {
namespace {

// One failure case: what to make the stub entry point return, how to reach the call through the
// menu, and the text that must explain the code. The menu id and the steps are handed to Run; the
// entry name is the key under which the host stores the return code.
struct RcCase {
    ULONG menu;
    const char *entry;
    // Script steps run once the menu's dialog is open. In these tables they are a single press of
    // the button that makes the call, so every field goes in with its start value.
    const char *steps;
    ULONG rc;
    const char *line; // the explanation line
};

// Base for the table tests. It adds one helper to the port driver fixture, so that a table row can
// be run as a complete round: set the code, drive the dialog, look at the last box, clear the
// code.
class ExplanationTest : public PortDriverTest {
protected:
    // Runs one case and looks only at the last box shown, since that is where the result of the
    // call appears. The title comes separately from the case because it belongs to the menu test,
    // not to the return code.
    void Check(const RcCase &c, const char *title) {
        // The cases run in loops inside one test, so the failing line alone would not tell which
        // row failed. The trace adds, for example, "SPLPDOPEN 240".
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.rc));
        host.setRc(c.entry, c.rc);
        Shown s = Run(c.menu, c.steps);
        // The checks below dereference the box, so a run that showed none must stop here. A fatal
        // assertion in a helper leaves only the helper; the caller's loop goes on with the next
        // row.
        ASSERT_NE(s.Last(), nullptr);
        EXPECT_EQ(s.Last()->title, title);
        EXPECT_TRUE(s.Last()->Has("CALL UNSUCCESSFULL")) << ::testing::PrintToString(s.Last()->lines);
        // The explanation is looked for anywhere in the box, because its position differs between
        // tests: some boxes have more value lines before it than others. On failure the whole box
        // is printed, so that a wording change can be read from the log.
        EXPECT_TRUE(s.Last()->Has(c.line)) << ::testing::PrintToString(s.Last()->lines);
        // The host keeps a return code until it is set again, and all rows of a test share one
        // host. Without this the code would still apply to later runs that call the same entry
        // point.
        host.setRc(c.entry, 0);
    }
};

// The same code is worded differently from call to call, or is not known at all: 87 is explained
// by open and write but is an invalid return code to close, and 28 is known to write but not to
// abort. Each group therefore ends with at least one code its table lacks.
TEST_F(ExplanationTest, DocumentTestsExplainTheirOwnCodes) {
    // One button per dialog. The presses are named here because each one is repeated for all codes
    // of its call.
    const char *open = "press 8522\n", *close = "press 8533\n", *abort = "press 8549\n", *write = "press 8573\n",
               *page = "press 8685\n";
    const struct {
        RcCase c;
        const char *title;
    } cases[] = {
        {{4989, "SPLPDOPEN", open, 5, "ERROR_ACCESS_DENIED (Not authorized to open printer port)."}, "SplPdOpen results"},
        {{4989, "SPLPDOPEN", open, 8, "ERROR_NOT_ENOUGH_MEMORY (Not enough memory to satisfy request)."},
         "SplPdOpen results"},
        {{4989, "SPLPDOPEN", open, 29, "ERROR_WRITE_FAULT) (Failure attempting to write to device)"},
         "SplPdOpen results"},
        {{4989, "SPLPDOPEN", open, 87,
          "ERROR_INVALID_PARAMETER (An invalid parameter was specified, most likely an invalid pointer was passed to "
          "PrtOpen)."},
         "SplPdOpen results"},
        {{4989, "SPLPDOPEN", open, 99, "ERROR_DEVICE_IN_USE (Device in use by another application)."},
         "SplPdOpen results"},
        {{4989, "SPLPDOPEN", open, 240, "ERROR_VC_DISCONNECTED (Unable to connect to the remote printer)"},
         "SplPdOpen results"},
        {{4989, "SPLPDOPEN", open, 6, "rc=6{INVALID RETURN CODE}"}, "SplPdOpen results"},
        // A 32-bit code with the top bit set reads as "%ld" shows it: signed.
        {{4989, "SPLPDOPEN", open, 0xFFFFFFFF, "rc=-1{INVALID RETURN CODE}"}, "SplPdOpen results"},
        {{4990, "SPLPDCLOSE", close, 6,
          "ERROR_INVALID_HANDLE (Invalid handle given. For all error codes except this, the SplPdClose must be "
          "reissued)."},
         "SplPdClose results"},
        {{4990, "SPLPDCLOSE", close, 29,
          "ERROR_WRITE_FAULT (Failure attempting to write buffered data to the device, or the END_JOB bracket failed "
          "to be transmitted to the printer)"},
         "SplPdClose results"},
        {{4990, "SPLPDCLOSE", close, 87, "rc=87{INVALID RETURN CODE}"}, "SplPdClose results"},
        {{4991, "SPLPDABORTDOC", abort, 6, "ERROR_INVALID_HANDLE (Invalid handle given)."}, "SplPdAbortDoc results"},
        {{4991, "SPLPDABORTDOC", abort, 29,
          "ERROR_WRITE_FAULT (Failure attempting to write reset sequence to the device)."},
         "SplPdAbortDoc results"},
        {{4991, "SPLPDABORTDOC", abort, 28, "rc=28{INVALID RETURN CODE}"}, "SplPdAbortDoc results"},
        {{4992, "SPLPDWRITE", write, 6, "ERROR_INVALID_HANDLE (Invalid handle given)."}, "SplPdWrite results"},
        {{4992, "SPLPDWRITE", write, 28, "ERROR_OUT_OF_PAPER ( The printer is out of paper )."}, "SplPdWrite results"},
        {{4992, "SPLPDWRITE", write, 29,
          "ERROR_WRITE_FAULT ( Failure attempting to write to the device, Specific error alerts should be sent to the "
          "spooler to define the problem )."},
         "SplPdWrite results"},
        {{4992, "SPLPDWRITE", write, 87, "ERROR_INVALID_PARAMETER ( Invalid buffer given )."}, "SplPdWrite results"},
        {{4992, "SPLPDWRITE", write, 5, "rc=5{INVALID RETURN CODE}"}, "SplPdWrite results"},
        {{4993, "SPLPDNEWPAGE", page, 6, "ERROR_INVALID_HANDLE (Invalid handle given)."}, "SplPdNewPage results"},
        {{4993, "SPLPDNEWPAGE", page, 29, "rc=29{INVALID RETURN CODE}"}, "SplPdNewPage results"},
    };
    // Each row sets its own return code and runs its own dialog, so the rows do not depend on
    // their order.
    for (const auto &k : cases)
        Check(k.c, k.title);
}

// The BIDI tests' table: which codes each of query (Q), set (S) and send
// command (C) explains, and the line.
struct BidiRc {
    ULONG rc;
    // Whether the query, set and send command tests have an explanation for this code. A false
    // flag is tested too: the box must then show the generic line.
    bool q, s, c;
    const char *line;
};

// One row per code known to at least one of the three tests. A code explained by several of them
// has the same text in each, so it is listed once; a text that differed between tests would need a
// row of its own. The spelling is compared with what the program shows and must be kept as it is.
const BidiRc kBidiRcs[] = {
    {1, true, true, false,
     "ERROR_INVALID_FUNCTION (The command code is not supported. This may occur if a new command is sent to old "
     "spooler, port driver or protocol converter)."},
    {2, true, true, true,
     "ERROR_FILE_NOT_FOUND (pszPortName given is not a port name configured for this port driver)"},
    {5, true, true, true, "ERROR_ACCESS_DENIED(Not authorized to access printer port)"},
    {8, true, true, true, "ERROR_NOT_ENOUGH_MEMORY (Not enough memory to satisfy request)."},
    {29, true, true, true,
     "ERROR_WRITE_FAULT (Failure attempting to write to the device, The printer might not have received the query "
     "request)"},
    {87, true, true, true,
     "ERROR_INVALID_PARAMETER( An invalid parameter was specified, most likely an invalid buffer pointer was given)"},
    {211, true, true, false,
     "ERROR_INFO_NOT_AVAIL (The requested information is not available in the protocol converter cache, or the "
     "request cannot be sent with given ulType value,Send request with different ulType value)"},
    {234, true, false, false,
     "ERROR_MORE_DATA (Part of the informatio requested was returned,but there was not enough room for all the data "
     "pcbOutData contains the size of buffer needed to receive all query response data)"},
    {253, false, false, true, "ERROR_INVALID_PATH ( Invalid channel requested)"},
    {640, true, true, false,
     "ERROR_TIMEOUT( The printer response was not received within the time allotted. The caller may reissue the "
     "query, at which time the information might be available)"},
    {683, true, true, true,
     "ERROR_BIDI_NO_SUPPORT(The printer is not in bidirectional mode, therefore query requests are not honored.The "
     "port may also be in the middle of shutdown)."},
    {2123, true, false, false,
     "Nerr_BufTooSmall (No information was returned because the output buffer was too small, pcbOutData contains "
     "the size of the buffer needed to retreive all the query response data)"},
    {0x4005, true, true, false, "VXERR_SPL_INV_HSPL (Not currently in a passthru session)."},
    {0x4011, true, true, false,
     "VXERR_SPL_INV_JOB_ID (No job is being actively sent to the printer port, therefore BIDI_Q_JOBID is not "
     "successfull)"},
    {0x4013, false, false, true, "VXERR_SPL_JOB_PRINTING (A job is being sent to the printer)."},
    {0x403D, false, false, true,
     "VXERR_SPL_CNV_NOT_INIT (The protocol converter or port driver has not been initialized for this port )"},
    {0x403F, false, false, true,
     "VXERR_SPL_TYPE_NOT_AVAIL (The storage type requested for BIDI_Q_FONTS or BIDI_Q_STORAGE is not available in "
     "the printer)."},
    {0x4041, true, false, false, "VXERR_SPL_SESSION_TERM (The passthru session has been terminated)."},
};

TEST_F(ExplanationTest, BidiTestsExplainTheCodesOfTheirColumn) {
    // The three tests differ only in menu, entry point, button, title and the flag that applies to
    // them, so one loop can serve all three.
    const struct {
        ULONG menu;
        const char *entry, *steps, *title;
        // Pointer to the flag in BidiRc that belongs to this test. It lets the loop read the right
        // column without a switch on the menu.
        bool BidiRc::*column;
    } tests[] = {
        {4994, "SPLPDQUERY", "press 8591\n", "SplPdQuery results", &BidiRc::q},
        {4995, "SPLPDSET", "press 8611\n", "SplPdSet results", &BidiRc::s},
        {4996, "SPLPDSENDCMD", "press 8741\n", "SplPdSendCmd results", &BidiRc::c},
    };
    // Every code is tried on every test, also where the flag is false. A code that wrongly gained
    // an explanation in one of the tests is found this way, not only one that lost it.
    for (const auto &t : tests)
        for (const BidiRc &r : kBidiRcs) {
            // Large enough for the fixed text and a 64-bit number. It must outlive the call to
            // Check, as the case holds only a pointer to it.
            char generic[64];
            // Printed unsigned, which reads the same as the signed form shown for other codes as
            // long as the table has no value with the top bit set. Code 0x4013, for instance,
            // gives "rc=16403{INVALID RETURN CODE}".
            snprintf(generic, sizeof generic, "rc=%lu{INVALID RETURN CODE}", static_cast<unsigned long>(r.rc));
            // The member access t.column is done first, then .* picks that flag from r. For code 1
            // the query and set tests expect the ERROR_INVALID_FUNCTION text, while send command
            // expects "rc=1{INVALID RETURN CODE}".
            Check({t.menu, t.entry, t.steps, r.rc, r.*t.column ? r.line : generic}, t.title);
        }
}

// These tests know a single code, 87, with the same text for all five calls. The enumeration has a
// table of its own and is checked separately below.
TEST_F(ExplanationTest, PortTestsExplainOnlyAnInvalidPortName) {
    const char *invalid =
        "{ERROR_INVALID_PARAMETER} An invalid parameter was specified most likely an invalid pszPortName was given";
    // Install and get configuration use the same button id, 8645. The menu id is what decides
    // which of the two entry points is called.
    const struct {
        ULONG menu;
        const char *entry, *steps, *title;
    } tests[] = {
        {4948, "SPLPDINSTALLPORT", "press 8645\n", "SplPdInstallPort results"},
        {4968, "SPLPDREMOVEPORT", "press 8655\n", "SplPdRemovePort results"},
        {4978, "SPLPDSETPORT", "press 8665\n", "SplPdSetPort results"},
        {4997, "SPLPDREMOTESETPORT", "press 8677\n", "SplPdRemoteSetPort results"},
        {4999, "SPLPDGETPORTCONFIG", "press 8645\n", "SplPdGetPortConfig results"},
    };
    for (const auto &t : tests) {
        Check({t.menu, t.entry, t.steps, 87, invalid}, t.title);
        // Code 2 stands for any code without an explanation. The line expected here has no "rc="
        // part, unlike the one of the document, BIDI and enumeration tests.
        Check({t.menu, t.entry, t.steps, 2, "{INVALID RETURN CODE}"}, t.title);
    }
    const struct {
        ULONG rc;
        const char *line;
    } enumRcs[] = {
        {8, "ERROR_NOT_ENOUGH_MEMORY (Not enough memory to satisfy the request)."},
        {87, "ERROR_INVALID_PARAMETER (An invalid parameter was specified, most likely an invalid buffer pointer was "
             "given)."},
        {234, "ERROR_MORE_DATA (Part of the information requested was returned, but there was not enough room for all "
              "the data, pcbNeeded has the size of buffer needed to retrieve all the response data)."},
        {2123, "NERR_BufTooSmall (No information was returned because the output buffer was too small. pcbNeeded "
               "contains the size of buffer needed to retrieve the response data)."},
        {50, "rc=50{INVALID RETURN CODE}"},
    };
    // The last row, 50, is the code this table lacks; its line does carry the number, as "rc=50".
    for (const auto &r : enumRcs)
        Check({4918, "SPLPDENUMPORT", "press 8623\n", r.rc, r.line}, "SplPdEnumPort results");
}

// ---------------------------------------------------------------------------
// What goes in.

TEST_F(PortDriverTest, OpenSendsTheFieldsAndKeepsTheHandle) {
    // Results the stub hands back through the output parameters of the open call. Both are unlike
    // the start values, so finding them in the box proves that they came from the driver.
    host.setValue("handle", 4242);
    host.setValue("deviceflags", 9);
    Shown s = Run(4989, "press 8522\n");
    // Only the port name has a start value other than zero or empty. The flags are 0 going in; the
    // 9 in the box below is what came back.
    EXPECT_EQ(LastCall(), "SPLPDOPEN \"LPT1\" flags=0 ver=0 job=0 user=\"\" form=\"\" driver=\"\" interp=\"\" unit=0 "
                          "pages=0-0");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines, (std::vector<std::string>{"SplPdOpen CALL SUCCESSFULL", "pszPortName = LPT1",
                                                         "phDevice = 4242", "DeviceFlags = 9"}));
    // The handle is kept in a global, which is how the write, abort, new page and close dialogs
    // come to use it.
    EXPECT_EQ(hDrvFile, HFILE(4242));

    // Numbers are read leniently: leading blanks are skipped and reading stops at the first
    // letter, so " 12abc" is job 12. A typed -1 becomes all bits set and reaches the driver as
    // unit 4294967295.
    s = Run(4989, "set 8502 VXNET9\nset 8505 3\nset 8507 \" 12abc\"\nset 8509 TESTER\nset 8511 A4\n"
                  "set 8513 XKENULL\nset 8515 PCL\nset 8517 -1\nset 8519 2\nset 8521 7\n"
                  "expect field 8505 3\npress 8522\n");
    EXPECT_EQ(LastCall(), "SPLPDOPEN \"VXNET9\" flags=0 ver=3 job=12 user=\"TESTER\" form=\"A4\" driver=\"XKENULL\" "
                          "interp=\"PCL\" unit=4294967295 pages=2-7");
    // The port name, unlike the other fields, is kept in a global. That is why the next run
    // expects VXNET9 in field 8502 while the version and user fields are back at 0 and empty.
    EXPECT_EQ(strcmp(vszPortName, "VXNET9"), 0);
    // The start values are constants, not what was typed last time.
    s = Run(4989, "expect field 8505 0\nexpect field 8509 \"\"\nexpect field 8502 VXNET9\npress 2\n");
    EXPECT_EQ(CalyxScriptFailures(), 0u);
}

// The tests share hDrvFile, so the order of the runs matters: each one starts with the handle the
// one before it left behind.
TEST_F(PortDriverTest, HandleTestsUseAndWriteBackTheHandleField) {
    hDrvFile = 31;
    Run(4992, "expect field 8572 31\npress 8573\n");
    // The data is a fixed string of 21 characters, and the count leaves out the terminating zero.
    EXPECT_EQ(LastCall(), "SPLPDWRITE h=31 data=\"012345678901234567890\" cb=21");
    Run(4991, "expect field 8546 0\nexpect field 8548 1\npress 8549\n");
    EXPECT_EQ(LastCall(), "SPLPDABORTDOC h=31 data=null cb=0 flags=1");
    Shown s = Run(4991, "set 8546 5\nset 8548 0\npress 8549\n");
    // A typed count goes to the driver although the data pointer stays null; the two are
    // independent in this dialog.
    EXPECT_EQ(LastCall(), "SPLPDABORTDOC h=31 data=null cb=5 flags=0");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines, (std::vector<std::string>{"SplPdAbortDoc CALL SUCCESSFULL", "hDevice = 31",
                                                         "cbData = 5", "ulFlags = 0"}));
    // A typed -1 goes to the driver as all bits set and comes back as -1.
    s = Run(4991, "set 8548 -1\npress 8549\n");
    EXPECT_EQ(LastCall(), "SPLPDABORTDOC h=31 data=null cb=0 flags=4294967295");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines, (std::vector<std::string>{"SplPdAbortDoc CALL SUCCESSFULL", "hDevice = 31",
                                                         "cbData = 0", "ulFlags = -1"}));
    // The abort dialog starts at count 0 and flags 1 again.
    Run(4991, "expect field 8546 0\nexpect field 8548 1\npress 2\n");
    s = Run(4993, "set 8682 44\nset 8684 9\npress 8685\n");
    // The typed handle 44 is used, but the typed page number 9 is not: the call and the box both
    // have page 2.
    EXPECT_EQ(LastCall(), "SPLPDNEWPAGE h=44 page=2");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_TRUE(s.Last()->Has("ulPageNumber = 2"));
    EXPECT_EQ(hDrvFile, HFILE(44));
    // Letters give handle 0.
    Run(4992, "set 8572 abc\npress 8573\n");
    EXPECT_EQ(LastCall(), "SPLPDWRITE h=0 data=\"012345678901234567890\" cb=21");
    EXPECT_EQ(hDrvFile, HFILE(0));
    // Close does not read its field and keeps the handle.
    hDrvFile = 12;
    s = Run(4990, "set 8532 99\npress 8533\n");
    EXPECT_EQ(LastCall(), "SPLPDCLOSE h=12");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines, (std::vector<std::string>{"SplPdClose CALL SUCCESSFULL", "hDevice = 12"}));
    EXPECT_EQ(hDrvFile, HFILE(12));
    EXPECT_EQ(CalyxScriptFailures(), 0u);
}

// Three commands need an input record, and choosing one opens a second dialog before the call.
// They differ in what happens to the globals afterwards, so each is run with start values that
// tell the outcomes apart.
TEST_F(PortDriverTest, QueryDefaultsAndTheInputRecordDialogs) {
    Shown s = Run(4994, "expect field 8584 TYPE_CACHE_ONLY(0)\nexpect field 8586 BIDI_READ_PASSTHRU(8001)\n"
                        "press 8591\n");
    EXPECT_EQ(LastCall(), "SPLPDQUERY \"LPT1\" type=0 cmd=0x8001 in=null cbIn=0 out=4096 zeroed");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines,
              (std::vector<std::string>{"SplPdQuery CALL SUCCESSFULL", "pszPortName = LPT1", "cbInData = 0",
                                        "ulType = 0", "{TYPE_CACHE_ONLY}", "ulCommand = 32769",
                                        "BIDI_READ_PASSTHRU"}));

    // The interpreter dialog opens before the query; its value goes back
    // to 0 after it.
    ulInterpreterID = 0;
    s = Run(4994, "select 8584 4\nselect 8586 4\npress 8591\nexpect field 8702 0\nset 8702 7\npress 8703\n");
    EXPECT_EQ(s.dialogs, (std::vector<ULONG>{8580, 8700}));
    // The record is shown as bytes in memory order, low byte first, so the typed 7 reads 07000000.
    // The size of the answer buffer also follows the command: 24 here, 4096 for the passthru read
    // above.
    EXPECT_EQ(LastCall(), "SPLPDQUERY \"LPT1\" type=4 cmd=0x800E in=07000000 cbIn=4 out=24 zeroed");
    EXPECT_EQ(ulInterpreterID, 0u);
    // The field shows 0 and not the 7 typed in the run before, because the global was reset after
    // that query.
    Run(4994, "select 8586 4\npress 8591\nexpect field 8702 0\npress 2\n");

    // Input bins: the record keeps its values; a cancelled dialog still
    // sends the query with them.
    ulInterpreterID = 3;
    ulInputID = 4;
    s = Run(4994, "select 8586 5\npress 8591\nexpect field 8712 3\nexpect field 8716 4\nset 8716 6\npress 8713\n");
    // Interpreter 3 was left as shown and input bin 6 was typed, each as four bytes with the low
    // byte first.
    EXPECT_EQ(LastCall(), "SPLPDQUERY \"LPT1\" type=0 cmd=0x800F in=0300000006000000 cbIn=8 out=36 zeroed");
    EXPECT_EQ(ulInterpreterID, 0u);
    EXPECT_EQ(ulInputID, 0u);
    s = Run(4994, "select 8586 5\npress 8591\nset 8712 9\npress 2\n");
    // The globals are 0 by now and the 9 was typed into a dialog that was cancelled, so neither
    // can be the source of these bytes. They are the 3 and 6 of the run before.
    EXPECT_EQ(LastCall(), "SPLPDQUERY \"LPT1\" type=0 cmd=0x800F in=0300000006000000 cbIn=8 out=36 zeroed");

    // Output bins: ulOutputID shows 0; nothing is reset.
    ulInterpreterID = 2;
    s = Run(4996, "select 8736 6\npress 8741\nexpect field 8726 0\nset 8726 5\npress 8723\n");
    EXPECT_EQ(LastCall(), "SPLPDSENDCMD \"LPT1\" options=0x1 cmd=0x8010 in=0200000005000000 cbIn=8");
    // The interpreter keeps its 2 here, where the interpreter and input bin queries above set it
    // to 0.
    EXPECT_EQ(ulInterpreterID, 2u);
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines,
              (std::vector<std::string>{"SplPdSendCmd CALL SUCCESSFULL", "pszPortName = LPT1", "flOptions = 1",
                                        "{FLG_MUSTCOMPLETE}", "ulCommand = 32784", "{BIDI_Q_OUTPUTBINS}"}));
    EXPECT_EQ(CalyxScriptFailures(), 0u);
}

// Walks the lists by row number and checks both ends: the value that reaches the driver and the
// name the box gives it. A row moved in a list without its value, or the reverse, fails here.
TEST_F(PortDriverTest, EveryListRowSendsItsValueAndNamesIt) {
    // In the query dialog the row number and the type value are the same. This does not hold for
    // the set dialog, whose third row is type 4.
    const struct {
        int row;
        const char *type, *typeName;
    } types[] = {{0, "type=0", "{TYPE_CACHE_ONLY}"},     {1, "type=1", "{TYPE_SHORT_WAIT}"},
                 {2, "type=2", "{TYPE_LONG_WAIT}"},      {3, "type=3", "{TYPE_CACHE_UPDATE}"},
                 {4, "type=4", "{TYPE_WITHOUT_WRAPPER}"}};
    for (const auto &t : types) {
        Shown s = Run(4994, "select 8584 " + std::to_string(t.row) + "\npress 8591\n");
        EXPECT_NE(LastCall().find(t.type), std::string::npos);
        ASSERT_NE(s.Last(), nullptr);
        EXPECT_TRUE(s.Last()->Has(t.typeName)) << t.row;
    }
    // Rows 4, 5 and 6 are left out because they open an input record dialog first; the test above
    // covers them. The codes have gaps, so they cannot be worked out from the row: row 3 is 0x800D
    // and row 7 is 0x8012.
    const struct {
        int row;
        // Size of the answer buffer the query is expected to pass for this command, in bytes.
        ULONG cmd, cbAnswer;
        // The query box shows the command name bare and the send command box puts it in braces,
        // hence two spellings for each row.
        const char *queryName, *sendName;
    } commands[] = {
        {0, 0x8001, 4096, "BIDI_READ_PASSTHRU", "{BIDI_READ_PASSTHRU}"},
        {1, 0x800B, 44, "BIDI_Q_PORT", "{BIDI_Q_PORT}"},
        {2, 0x800C, 8, "BIDI_Q_SW", "{BIDI_Q_SW}"},
        {3, 0x800D, 60, "BIDI_Q_DEVICE", "{BIDI_Q_DEVICE}"},
        {7, 0x8012, 24, "BIDI_Q_FONTS", "{BIDI_Q_FONTS}"},
        {8, 0x8013, 20, "BIDI_Q_JOBS_COMPLETE", "{BIDI_Q_JOBS_COMPLETE}"},
        {9, 0x8014, 20, "BIDI_Q_JOBS_QUEUED", "{BIDI_Q_JOBS_QUEUED}"},
        {10, 0x8015, 4096, "BIDI_Q_STATUS", "{BIDI_Q_STATUS}"},
        {11, 0x8016, 28, "BIDI_WAIT_ALERT", "{BIDI_WAIT_ALERT}"},
        {12, 0x8017, 8, "BIDI_Q_JOBID", "{BIDI_Q_JOBID}"},
        {13, 0x8018, 12, "BIDI_Q_RESPONSE_FMT", "{BIDI_Q_RESPONSE_FMT}"},
        {14, 0x8019, 4096, "BIDI_Q_PORTDRV", "{BIDI_Q_PORTDRV}"},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.queryName);
        Shown s = Run(4994, "select 8586 " + std::to_string(c.row) + "\npress 8591\n");
        char want[96];
        // The fields after the command are part of the text, so the number is matched to its end
        // and a missing input record is checked along with it.
        snprintf(want, sizeof want, "cmd=0x%lX in=null cbIn=0 out=%lu zeroed", static_cast<unsigned long>(c.cmd),
                 static_cast<unsigned long>(c.cbAnswer));
        EXPECT_NE(LastCall().find(want), std::string::npos) << want;
        ASSERT_NE(s.Last(), nullptr);
        EXPECT_TRUE(s.Last()->Has(c.queryName));
        // The box gives the command in decimal while the call log has it in hexadecimal: 0x800B is
        // shown as 32779.
        EXPECT_TRUE(s.Last()->Has("ulCommand = " + std::to_string(c.cmd)));
        s = Run(4996, "select 8736 " + std::to_string(c.row) + "\npress 8741\n");
        ASSERT_NE(s.Last(), nullptr);
        EXPECT_TRUE(s.Last()->Has(c.sendName));
    }
    const char *options[] = {"{FLG_MUSTCOMPLETE}", "{FLG_SYNCH}",       "{FLG_MORECMDS}",
                             "{FLG_DATACHANNEL}",  "{FLG_SNMPCHANNEL}", "{FLG_RESERVEDCHANNEL}"};
    // The options are single bits in row order, so row i must send 1 shifted left by i: row 0
    // sends 0x1 and row 5 sends 0x20, shown as 32.
    for (int i = 0; i < 6; ++i) {
        Shown s = Run(4996, "select 8734 " + std::to_string(i) + "\npress 8741\n");
        char want[32];
        // The blank at the end is needed. Without it 0x1 would also be found in 0x10, the value of
        // row 4.
        snprintf(want, sizeof want, "options=0x%X ", 1u << i);
        EXPECT_NE(LastCall().find(want), std::string::npos) << want;
        ASSERT_NE(s.Last(), nullptr);
        EXPECT_TRUE(s.Last()->Has(options[i]));
        EXPECT_TRUE(s.Last()->Has("flOptions = " + std::to_string(1u << i)));
    }
}

TEST_F(PortDriverTest, SetSendsItsSelectionToThePortLastReadBack) {
    // The set call takes its port from this global. The text typed into field 8602 below is
    // neither sent nor stored, as the later check of the global shows.
    strcpy(vszPortName, "VXNET1");
    Shown s = Run(4995, "expect field 8604 TYPE_SHORT_WAIT(1)\nset 8602 TYPED\npress 8611\n");
    EXPECT_EQ(LastCall(), "SPLPDSET \"VXNET1\" type=1 cmd=0x1 in=null cbIn=0");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines,
              (std::vector<std::string>{"SplPdSet CALL SUCCESSFULL", "pszPortName = VXNET1", "ulType = 1",
                                        "{TYPE_SHORT_WAIT}", "ulCommand = 1", "{BIDI_SEND_PASSTHRU}"}));
    EXPECT_EQ(strcmp(vszPortName, "VXNET1"), 0);
    // The last row is BIDI_INIT_PROTCNV (0x0F); the third type is 4.
    s = Run(4995, "select 8604 2\nselect 8606 26\npress 8611\n");
    // The second row of checks on the same port: row 26 has a code smaller than most rows before
    // it, so the list is not in order of value.
    EXPECT_EQ(LastCall(), "SPLPDSET \"VXNET1\" type=4 cmd=0xF in=null cbIn=0");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_TRUE(s.Last()->Has("{BIDI_INIT_PROTCNV}"));
    EXPECT_TRUE(s.Last()->Has("{TYPE_WITHOUT_WRAPPER}"));
    // A failure has no port line.
    host.setRc("SPLPDSET", 640);
    s = Run(4995, "select 8606 17\npress 8611\n");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines[0], "CALL UNSUCCESSFULL");
    // With the port line gone everything moves up by one, so the command stands at index 3 instead
    // of 4. Row 17 is code 0x20, which is 32.
    EXPECT_EQ(s.Last()->lines[3], "ulCommand = 32");
    EXPECT_EQ(s.Last()->lines[4], "{BIDI_NOTIFY_ENDJOBCONNECT}");
    EXPECT_FALSE(s.Last()->Has("pszPortName = VXNET1"));
    // Every set row sends its own code.
    const ULONG codes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x10,
                           0x19, 0x1A, 0x1B, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x0F};
    // The failure set above would otherwise stay in force for the whole loop.
    host.setRc("SPLPDSET", 0);
    // The index is the row in the list, so the array must keep the order of the list, including
    // 0x0F at the end.
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
        Run(4995, "select 8606 " + std::to_string(i) + "\npress 8611\n");
        char want[32];
        // The blank closes the number, so that 0x2 is not found in 0x20.
        snprintf(want, sizeof want, "cmd=0x%lX ", static_cast<unsigned long>(codes[i]));
        EXPECT_NE(LastCall().find(want), std::string::npos) << i;
    }
}

// Code 1 is explained for query and set but not for send command. The whole box is compared here
// to fix the order of a failure: the code first, then the values sent, and the explanation last.
// Unlike the set test, this one keeps its port line on failure.
TEST_F(PortDriverTest, ASendCommandAnsweredOneHasNoExplanationOfItsOwn) {
    host.setRc("SPLPDSENDCMD", 1);
    Shown s = Run(4996, "press 8741\n");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines,
              (std::vector<std::string>{"rc = 1", "CALL UNSUCCESSFULL", "pszPortName = LPT1", "flOptions = 1",
                                        "{FLG_MUSTCOMPLETE}", "ulCommand = 32769", "{BIDI_READ_PASSTHRU}",
                                        "rc=1{INVALID RETURN CODE}"}));
}

} // namespace
} // namespace pdtest
