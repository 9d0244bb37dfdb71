// The bad-parameter checks: their lists, the raw arguments they pass
// (a typed address is passed, never read), the remembered lengths and the
// two result texts for the codes that tell them apart.
#include "worker_fixture.h"

#include "bidi/badparams.h"
#include "bidi/bidi_ids.h"
#include "shell/dispatch.h"

#include <string>

namespace {

// Checks the two bad-parameter dialogs, first through their text formatters and row tables, then
// from the menu down to the arguments that reach the spooler. RunMenu feeds the script before it
// dispatches the command, because the dialog takes its steps from the script while it runs.
// Afterwards the tests read the last spooler call from the host's record and the dialogs and boxes
// from its output since a mark. The port name, the remembered lengths and the log counters are
// globals shared between tests, so tests set those they depend on first.
void RunMenu(ULONG id, const std::string &steps) {
    ASSERT_EQ(CalyxScriptFeed(steps.c_str()), 0u);
    DispatchCommand(id);
}

// Keeps the computer and port names fixed, so that a difference in the text can come only from the
// code, type, command or length. SetText does the same for the other check.
std::string QueryText(ULONG rc, ULONG type, ULONG command, ULONG cb) {
    char sz[BAD_RESULT_CHARS];
    FormatBadQueryResult(sz, sizeof sz, rc, "SRV", "LPT1", type, command, cb);
    return sz;
}

std::string SetText(ULONG rc, ULONG type, ULONG command, ULONG cb) {
    char sz[BAD_RESULT_CHARS];
    FormatBadSetResult(sz, sizeof sz, rc, "SRV", "LPT1", type, command, cb);
    return sz;
}

TEST(BadParamTexts, TheQueryCheckPutsTheCodeAfterTheCommandName) {
    // The command is printed in hex and then in decimal: 0x8013 is 32787. The code's own line
    // stands between the command name and the length.
    EXPECT_EQ(QueryText(234, 3, 0x8013, 12), "rc = 234\n"
                                             "ComputerName=SRV\n"
                                             "DeviceName=LPT1\n"
                                             "ulType =3\n"
                                             "{TYPE_CACHE_UPDATE}\n"
                                             "ulCommand = 8013(32787)\n"
                                             "BIDI_Q_JOBS_COMPLETE\n"
                                             "{ERROR_MORE_DATA}\n"
                                             "cbInData = 12\n");
    // With rc 0 no code line appears, and the length follows the command name directly.
    EXPECT_EQ(QueryText(0, 0, 0x8001, 0), "rc = 0\nComputerName=SRV\nDeviceName=LPT1\nulType =0\n"
                                          "{TYPE_CACHE_ONLY}\nulCommand = 8001(32769)\nBIDI_READ_PASSTHRU\n"
                                          "cbInData = 0\n");
    // 50 and 182 have no line of their own in the query check.
    for (ULONG rc : {50u, 182u, 9999u})
        EXPECT_NE(QueryText(rc, 1, 0x8019, 4).find("BIDI_Q_PORTDRV\n{OTHER_ERRORS}\ncbInData = 4\n"),
                  std::string::npos)
            << rc;
    // Type 7 has no name, so the command line follows the type line at once. Searching for this
    // middle part is enough to prove that nothing stands between them.
    EXPECT_NE(QueryText(16449, 7, 0x8015, 0).find("ulType =7\nulCommand = 8015(32789)\nBIDI_Q_STATUS\n"
                                                  "{VXERR_SPL_SESSION_TERM}\n"),
              std::string::npos);
}

TEST(BadParamTexts, TheSetCheckPutsTheCodeRightAfterItsLine) {
    // This check prints the command in hex alone, so 0x26 becomes "26 H", and code 50 has a line
    // of its own here where the query check has none.
    EXPECT_EQ(SetText(50, 1, 0x26, 10), "PrtSet rc=50\n"
                                        "{ERROR_NOT_SUPPORTED}\n"
                                        "ComputerName=SRV\n"
                                        "PortName=LPT1\n"
                                        "ulType=1\n"
                                        "{TYPE_SHORT_WAIT}\n"
                                        "ulCommand=26 H\n"
                                        "{BIDI_ADD_VIRTUAL_PORT}\n"
                                        "cbInData = 10\n");
    EXPECT_EQ(SetText(182, 4, 1, 0), "PrtSet rc=182\n"
                                     "{ERROR_INVALID_ORDINAL}\n"
                                     " (VXSPL.DLL does not export this API)\n"
                                     "ComputerName=SRV\n"
                                     "PortName=LPT1\n"
                                     "ulType=4\n"
                                     "{TYPE_WITHOUT_WRAPPER}\n"
                                     "ulCommand=1 H\n"
                                     "{BIDI_SEND_PASSTHRU}\n"
                                     "cbInData = 0\n");
    // 234 is no code of the set check; BIDI_SET_SW and BIDI_INIT_PROTCNV have no name line.
    EXPECT_EQ(SetText(234, 2, 16, 3), "PrtSet rc=234\n{OTHER_ERRORS}\nComputerName=SRV\nPortName=LPT1\n"
                                      "ulType=2\n{TYPE_LONG_WAIT}\nulCommand=10 H\ncbInData = 3\n");
    // Type 0 gets no name line in this check, although the query check names it TYPE_CACHE_ONLY.
    // Command 15 is printed as F, also without a name.
    EXPECT_NE(SetText(0, 0, 15, 0).find("ulType=0\nulCommand=F H\ncbInData = 0\n"), std::string::npos);
    EXPECT_NE(SetText(0, 1, 0x20, 0).find("ulCommand=20 H\n{BIDI_NOTIFY_ENDJOBCONNECT}\n"), std::string::npos);
}

TEST(BadParamLists, TheListsHoldTheirRowsInOrder) {
    // The counts are asserted first, because the fixed indexes below would read past a shorter
    // table. The same indexes serve as row numbers in the scripts' select steps: row 13 of the set
    // commands is 0x10 and row 26 is 0xF.
    ASSERT_EQ(kBadQueryTypeCount, 5u);
    ASSERT_EQ(kBadQueryCommandCount, 15u);
    ASSERT_EQ(kBadSetTypeCount, 3u);
    ASSERT_EQ(kBadSetCommandCount, 27u);
    EXPECT_STREQ(kBadQueryTypes[4].pszItem, "TYPE_WITHOUT_WRAPPER(4)");
    EXPECT_STREQ(kBadQueryCommands[14].pszItem, "BIDI_Q_PORTDRV(8019)");
    EXPECT_EQ(kBadQueryCommands[7].ulValue, 0x8012u);
    EXPECT_STREQ(kBadSetTypes[2].pszItem, "TYPE_WITHOUT_WRAPPER(4)");
    EXPECT_EQ(kBadSetTypes[2].ulValue, 4u);
    EXPECT_STREQ(kBadSetCommands[17].pszItem, "BIDI_NOTIFY_ENDJOBCONNECTION(20h)");
    EXPECT_EQ(kBadSetCommands[13].ulValue, 0x10u);
    EXPECT_STREQ(kBadSetCommands[26].pszItem, "BIDI_INIT_PROTCNV(Fh)");
    EXPECT_EQ(kBadSetCommands[26].ulValue, 0xFu);
}

// ---------------------------------------------------------------------------
// From the menu.

TEST(BadParamDialogs, OkWithoutTouchingTheListsSendsTheFirstRows) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // These globals supply the first contents of the name fields, which the script expects to be
    // empty for 8811 and LPT1 for 8812.
    strcpy(vszPortName, "LPT1");
    vszComputerName[0] = '\0';
    // The failure count runs on across scripts, so it is compared with its value from before the
    // dialogs, not with zero.
    ULONG failures = CalyxScriptFailures();
    size_t at = host.mark();
    RunMenu(8819, "expect field 8811 \"\"\nexpect field 8812 LPT1\nexpect field 8815 0\n"
                  "expect field 8813 TYPE_SHORT_WAIT(1)\nexpect field 8814 BIDI_SEND_PASSTHRU(1h)\npress 8817\n");
    // The record holds the last call, so it has to be read before the next RunMenu makes another
    // one.
    FAKESPLRECORD r = host.spooler();
    EXPECT_EQ(r.last.ordinal, ULONG(VXSPL_ORD_PRTSET));
    EXPECT_EQ(r.last.ulType, 1u);
    EXPECT_EQ(r.last.ulCommand, 1u);
    RunMenu(8809, "expect field 8803 TYPE_CACHE_ONLY(0)\nexpect field 8804 BIDI_READ_PASSTHRU(8001)\npress 8807\n");
    r = host.spooler();
    EXPECT_EQ(r.last.ordinal, ULONG(VXSPL_ORD_PRTQUERY));
    EXPECT_EQ(r.last.ulType, 0u);
    EXPECT_EQ(r.last.ulCommand, 0x8001u);
    // Although the input is left at its defaults, the query still offers a real output buffer of
    // 4096 bytes.
    EXPECT_EQ(r.last.cbOutOnEntry, 4096u);
    EXPECT_NE(r.last.pOutData, 0u);
    std::string shown = host.since(at);
    EXPECT_EQ(CalyxScriptFailures(), failures) << shown;
    size_t set = shown.find("dialog 8810 \"Checking for Bad Parameters\"\n");
    size_t query = shown.find("dialog 8800 \"Checking for Bad Parameters\"\n");
    ASSERT_NE(set, std::string::npos) << shown;
    ASSERT_NE(query, std::string::npos) << shown;
    // The search starts at the dialog's own position, so a box shown before that dialog cannot
    // satisfy the check.
    EXPECT_NE(shown.find("box \"PrtSet Check Bad Params Results\" 0x4000\n", set), std::string::npos) << shown;
    EXPECT_NE(shown.find("box \"PrtQuery Check Bad Params Results\" 0x4000\n", query), std::string::npos) << shown;
}

TEST(BadParamDialogs, TheTypedAddressIsPassedAsItIsAndTheLengthIsRemembered) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // The first case types its own length, but later ones expect what an earlier one left, so the
    // run begins from zero and the rows below must keep their order.
    cbInDataBadQuery = cbInDataBadSet = 0;
    struct {
        ULONG menu;
        std::string steps;
        ULONG ordinal, type, command;
        uintptr_t pIn;
        ULONG cbIn;
    } cases[] = {
        // A null address with a length.
        {8809, "set 8805 0\nset 8806 10\npress 8807\n", VXSPL_ORD_PRTQUERY, 0, 0x8001, 0, 10},
        // Any other number is an address the program never reads through.
        {8809, "expect field 8806 10\nselect 8803 4\nselect 8804 10\nset 8805 12345\npress 8807\n",
         VXSPL_ORD_PRTQUERY, 4, 0x8015, 12345, 10},
        {8819, "select 8813 1\nselect 8814 13\nset 8815 -1\nset 8816 4096\npress 8817\n", VXSPL_ORD_PRTSET, 2, 0x10,
         0xFFFFFFFF, 4096},
        {8819, "expect field 8816 4096\nexpect field 8815 0\nselect 8814 26\npress 8817\n", VXSPL_ORD_PRTSET, 1,
         0xF, 0, 4096},
        {8809, "expect field 8806 10\nset 8806 x\npress 8807\n", VXSPL_ORD_PRTQUERY, 0, 0x8001, 0, 0},
    };
    ULONG failures = CalyxScriptFailures();
    size_t at = host.mark();
    // The length carries over within each check while the address does not. Case 1 leaves 10 for
    // case 2; case 3 leaves 4096 for case 4, whose address field starts at 0 again. A typed -1
    // arrives as 0xFFFFFFFF, and the x in case 5 counts as 0.
    for (auto &c : cases) {
        RunMenu(c.menu, c.steps);
        FAKESPLRECORD r = host.spooler();
        EXPECT_EQ(r.last.ordinal, c.ordinal) << c.steps;
        EXPECT_EQ(r.last.ulType, c.type) << c.steps;
        EXPECT_EQ(r.last.ulCommand, c.command) << c.steps;
        EXPECT_EQ(r.last.pInData, c.pIn) << c.steps;
        EXPECT_EQ(r.last.cbInData, c.cbIn) << c.steps;
    }
    EXPECT_EQ(CalyxScriptFailures(), failures) << host.since(at);
    // The two checks remember their lengths separately: the x in the last query set its length to
    // 0, while the set check still holds 4096.
    EXPECT_EQ(cbInDataBadQuery, 0u);
    EXPECT_EQ(cbInDataBadSet, 4096u);
    cbInDataBadSet = 0;
}

TEST(BadParamDialogs, TheBoxesShowTheSpoolersCodeAndTheLogIsLeftAlone) {
    REQUIRE_STAND_INS();
    WorkerHost &host = WorkerHost::get();
    // Puts exactly one known line in the log. Draining the queue before the mark keeps the effects
    // of publishing out of the output examined below.
    numlines = 0;
    LogPrintf("kept");
    LogPublish();
    CalyxDrainMessages();
    size_t at = host.mark();
    // A port named RC= and a number brings that number back as the call's code, as the boxes below
    // show. Row 23 of the set commands is 0x26.
    RunMenu(8819, "set 8812 RC=50\nselect 8814 23\nset 8816 0\npress 8817\n");
    RunMenu(8809, "set 8802 RC=50\npress 8807\n");
    RunMenu(8809, "set 8802 RC=234\nselect 8804 8\npress 8807\n");
    RunMenu(8819, "press 8818\n");
    CalyxDrainMessages();
    std::string shown = host.since(at);
    // The match runs on to the end line of dialog 8810, so it also proves that the box is closed
    // before the dialog ends and that nothing comes between them.
    EXPECT_NE(shown.find("box \"PrtSet Check Bad Params Results\" 0x4000\n"
                         "  |PrtSet rc=50\n"
                         "  |{ERROR_NOT_SUPPORTED}\n"
                         "  |ComputerName=\n"
                         "  |PortName=RC=50\n"
                         "  |ulType=1\n"
                         "  |{TYPE_SHORT_WAIT}\n"
                         "  |ulCommand=26 H\n"
                         "  |{BIDI_ADD_VIRTUAL_PORT}\n"
                         "  |cbInData = 0\n"
                         "  -> ok\n"
                         "end 8810 0\n"),
              std::string::npos)
        << shown;
    // The same code 50 that has its own name in the set box falls under OTHER_ERRORS in the query
    // box.
    EXPECT_NE(shown.find("  |BIDI_READ_PASSTHRU\n  |{OTHER_ERRORS}\n  |cbInData = 0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  |rc = 234\n"
                         "  |ComputerName=\n"
                         "  |DeviceName=RC=234\n"
                         "  |ulType =0\n"
                         "  |{TYPE_CACHE_ONLY}\n"
                         "  |ulCommand = 8013(32787)\n"
                         "  |BIDI_Q_JOBS_COMPLETE\n"
                         "  |{ERROR_MORE_DATA}\n"
                         "  |cbInData = 0\n"),
              std::string::npos)
        << shown;
    // Cancel made no call: three boxes for four dialogs.
    size_t boxes = 0;
    // Each search resumes one character after the last hit, so a box is counted once and the loop
    // moves on.
    for (size_t at2 = shown.find("box \""); at2 != std::string::npos; at2 = shown.find("box \"", at2 + 1))
        ++boxes;
    EXPECT_EQ(boxes, 3u) << shown;
    // Both counters still stand at the one line written above, so the checks neither cleared the
    // log nor added to it.
    EXPECT_EQ(numlines, 1);
    EXPECT_EQ(nlines, 1);
    // Puts back a plain port name, so that an RC= name typed above cannot steer the calls of a
    // later test.
    strcpy(vszPortName, "LPT1");
}

} // namespace
