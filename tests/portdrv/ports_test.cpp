// Port management through the port driver: the enumeration and its block,
// the icon, the four port calls, the configuration test on the install
// template, the "HAB:" field, and Cancel on every port-driver dialog.
#include "pd_fixture.h"

namespace pdtest {
namespace {

// The dialog is left as proposed, so the call carries the program's own anchor block from vhab.
// The block is 4096 bytes, arrives zeroed, and both size arguments start at that figure. With the
// answers that reset leaves, the driver reports two ports, and the box lists each as a name line
// followed by a description line.
TEST_F(PortDriverTest, EnumerationShowsTheReturnedPortsInOrder) {
    Shown s = Run(4918, "press 8623\n");
    EXPECT_EQ(LastCall(), "SPLPDENUMPORT hab=" + std::to_string(vhab) + " buf=4096 zeroed cb=4096 needed=4096");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->title, "SplPdEnumPort results");
    EXPECT_EQ(s.Last()->lines,
              (std::vector<std::string>{"SplPdEnumPort CALL SUCCESSFULL", "cbBuf = 4096", "ulReturned = 2",
                                        "ulTotal = 2", "cbNeeded = 4096", "'PORTNAMES='", "pszPortName = PDT1",
                                        "pszPortDesc = Test port 1", "pszPortName = PDT2",
                                        "pszPortDesc = Test port 2"}));
}

TEST_F(PortDriverTest, EnumerationAnsweredMoreDataIsOnlyExplained) {
    host.setRc("SPLPDENUMPORT", ERROR_MORE_DATA);
    host.setValue("ports", 3);
    host.setValue("returned", 1);
    // The 9000 appears in the box as cbNeeded, yet the recorded call still reads needed=4096: the
    // module logs the value it was handed, not the one it answers. No port is listed in the box on
    // this code, although one entry was returned.
    host.setValue("needed", 9000);
    Shown s = Run(4918, "press 8623\n");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines,
              (std::vector<std::string>{
                  "CALL UNSUCCESSFULL",
                  "ERROR_MORE_DATA (Part of the information requested was returned, but there was not enough room for "
                  "all the data, pcbNeeded has the size of buffer needed to retrieve all the response data).",
                  "cbBuf = 4096", "ulReturned = 1", "ulTotal = 3", "cbNeeded = 9000"}));
    // One call with the 4096-byte block, no second one with the needed size.
    EXPECT_EQ(LastCall(), "SPLPDENUMPORT hab=" + std::to_string(vhab) + " buf=4096 zeroed cb=4096 needed=4096");
}

TEST_F(PortDriverTest, EnumerationShowsNoMoreEntriesThanTheBlockHolds) {
    // A driver that claims more entries than 4096 bytes can hold: the walk
    // stops at the block's end.  The text is cut at its 800 characters
    // long before, so what matters is that it ends within the block.
    host.setValue("ports", 2);
    // ports stays at 2, so two entries are real while the driver claims 100000. The box must still
    // print the claimed number as it came, and both real entries before the text is cut.
    host.setValue("returned", 100000);
    Shown s = Run(4918, "press 8623\n");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_TRUE(s.Last()->Has("ulReturned = 100000"));
    EXPECT_TRUE(s.Last()->Has("pszPortDesc = Test port 2"));
    // Each line counts one more than its length, for the newline that the split into lines took
    // away, so the sum stands for the length of the whole text and can be compared with the
    // program's own limit.
    size_t chars = 0;
    for (const auto &l : s.Last()->lines)
        chars += l.size() + 1;
    EXPECT_LE(chars, PD_ENUM_TEXT_CHARS);
}

// The return code picks the wording, and the ID is shown just for 1. The 3 set in the last row
// must therefore not appear: 7 gives the code and a remark that it is not a valid one.
TEST_F(PortDriverTest, IconResultsZeroOneAndOther) {
    const struct {
        ULONG rc, id;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 0, {"rc = 0", "No Icon available for this port driver"}},
        {1, 8801, {"rc = 1", "Icon is available", "ID of the Icon = 8801"}},
        {7, 3, {"rc = 7", "rc = 7 {INVALID RETURN CODE}"}},
    };
    // The rows share one fixture with no reset between them, so each pass sets both the code and
    // the ID. Otherwise the answers of the row before would still be in force.
    for (const auto &c : cases) {
        host.setRc("SPLPDGETPORTICON", c.rc);
        host.setValue("icon", c.id);
        Shown s = Run(4928, "press 8633\n");
        ASSERT_NE(s.Last(), nullptr);
        EXPECT_EQ(s.Last()->title, "SplPdGetPortIcon results");
        EXPECT_EQ(s.Last()->lines, c.lines);
    }
}

TEST_F(PortDriverTest, PortCallsShowWhatWentInAndTheModifiedFlag) {
    // A fixed anchor block makes the expected hab text a constant. SetUp puts host.hab back before
    // the next test, so nothing needs restoring here.
    vhab = 1;
    Shown s = Run(4948, "set 8644 VXNET5\npress 8645\n");
    EXPECT_EQ(LastCall(), "SPLPDINSTALLPORT hab=1 \"VXNET5\"");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines, (std::vector<std::string>{"rc = 0", "CALL SUCCESSFULL", "hab = 1",
                                                         "pszPortName = VXNET5 installed successfully"}));
    // No name is typed here. The install dialog left VXNET5 as the program's port name and this
    // dialog proposes it, so the removal reaches the same port.
    s = Run(4968, "press 8655\n");
    EXPECT_EQ(LastCall(), "SPLPDREMOVEPORT hab=1 \"VXNET5\"");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_TRUE(s.Last()->Has("pszPortName = VXNET5 removed successfully"));

    // The flag goes in as 0 and the driver answers through it. That is why the recorded call reads
    // modified=0 while the box reads flModified = 1.
    host.setValue("modified", 1);
    s = Run(4978, "press 8665\n");
    EXPECT_EQ(LastCall(), "SPLPDSETPORT hab=1 \"VXNET5\" modified=0");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines, (std::vector<std::string>{"rc = 0", "CALL SUCCESSFULL", "hab = 1",
                                                         "pszPortName = VXNET5", "flModified = 1"}));
    host.setRc("SPLPDREMOTESETPORT", 87);
    host.setValue("modified", 0);
    s = Run(4997, "set 8674 FARAWAY\nset 8676 LPT3\npress 8677\n");
    EXPECT_EQ(LastCall(), "SPLPDREMOTESETPORT hab=1 \"FARAWAY\" \"LPT3\" modified=0");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->lines,
              (std::vector<std::string>{"rc = 87", "CALL UNSUCCESSFULL",
                                        "{ERROR_INVALID_PARAMETER} An invalid parameter was specified most likely an "
                                        "invalid pszPortName was given",
                                        "hab = 1", "ComputerName = FARAWAY", "pszPortName = LPT3", "flModified = 0"}));
    // Both names are kept although the driver answered 87: what the user typed is stored once the
    // dialog is accepted, whether or not the call then succeeds.
    EXPECT_EQ(strcmp(vszComputerName, "FARAWAY"), 0);
    EXPECT_EQ(strcmp(vszPortName, "LPT3"), 0);
}

TEST_F(PortDriverTest, TheHabFieldReplacesTheProgramsAnchorBlock) {
    vhab = 1;
    // The field is filled from vhab and read back when the button is pressed, so an untouched 1
    // has to survive the trip through text.
    Run(4928, "expect field 8632 1\npress 8633\n");
    EXPECT_EQ(LastCall(), "SPLPDGETPORTICON hab=1");
    EXPECT_EQ(vhab, HAB(1)) << "the default text keeps it";
    // Zero counts as a value here and not as an empty field: it replaces vhab and is handed to the
    // driver.
    Run(4918, "set 8622 0\npress 8623\n");
    EXPECT_EQ(vhab, HAB(0));
    // rfind from position 0 can match only at the start, so this is a prefix test. The buffer
    // figures that follow are left to the enumeration tests.
    EXPECT_EQ(LastCall().rfind("SPLPDENUMPORT hab=0 ", 0), 0u);
    // Each dialog proposes what the one before it left: 0 from the enumeration here, then 77 in
    // the configuration dialog, which has the same field 8642.
    Shown s = Run(4948, "expect field 8642 0\nset 8642 77\npress 8645\n");
    EXPECT_EQ(vhab, HAB(77));
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_TRUE(s.Last()->Has("hab = 77"));
    Run(4999, "expect field 8642 77\nset 8642 1\npress 8645\n");
    EXPECT_EQ(vhab, HAB(1));
    // The expect steps are judged by the script face and not by gtest, so this count is what turns
    // a wrong proposal into a failed test.
    EXPECT_EQ(CalyxScriptFailures(), 0u);
}

TEST_F(PortDriverTest, ConfigurationShowsFiveKeysALineAfterTheFirst) {
    host.setValue("keys", 7);
    // Four backslashes in the source become two in the script, and the script's quoted string
    // reads those two as one, so the field is compared with the plain path in kTestModule.
    Shown s = Run(4999, "expect field 8648 \"C:\\\\CALYX\\\\DLL\\\\PDTEST.PDR\"\nset 8644 LPT2\npress 8645\n");
    ASSERT_FALSE(s.titles.empty());
    // ParseShown adds one title for each dialog, so the check that titles is not empty guards this
    // index too.
    EXPECT_EQ(s.dialogs[0], 8640u);
    EXPECT_EQ(s.titles[0], "SplPdGetPortConfig Dialog");
    EXPECT_EQ(LastCall(), "SPLPDGETPORTCONFIG hab=" + std::to_string(vhab) + " \"LPT2\" reserved=0,null buf=65536 zeroed");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->title, "SplPdGetPortConfig results");
    // The first key shares its line with the label and the rest follow five to a line. Seven keys
    // thus give KEY1, then KEY2 to KEY6, then KEY7 alone, each name with its comma.
    const std::vector<std::string> want = {"rc = 0",
                                           "CALL SUCCESSFULL",
                                           "hab = " + std::to_string(vhab),
                                           "pszPortName = LPT2 Configuration retrieved",
                                           "cbOutBuf = 211",
                                           "ConfigInfoList.ulItems = 7",
                                           "KeyNames = KEY1,",
                                           "KEY2,KEY3,KEY4,KEY5,KEY6,",
                                           "KEY7,"};
    EXPECT_EQ(s.Last()->lines, want);
    // The install dialog keeps its own title and path.
    s = Run(4948, "expect field 8648 \"C:\\\\CALYX\\\\DLL\\\\PDTEST.PDR\"\npress 2\n");
    EXPECT_EQ(s.titles[0], "SplPdInstallPort Dialog");
    EXPECT_EQ(CalyxScriptFailures(), 0u);
}

TEST_F(PortDriverTest, ConfigurationTextEndsAtItsBuffer) {
    host.setValue("keys", 400);
    Shown s = Run(4999, "press 8645\n");
    ASSERT_NE(s.Last(), nullptr);
    size_t chars = 0;
    for (const auto &l : s.Last()->lines)
        chars += l.size() + 1;
    // The lower bound proves that the text really ran into the limit; a list that was too short
    // would meet the upper bound without testing the cut. The margin of 2 is less than one name
    // with its comma ("KEY1," has 5 characters), so no room for another whole name may be left
    // over.
    EXPECT_GE(chars, PD_CONFIG_TEXT_CHARS - 2u);
    EXPECT_LE(chars, PD_CONFIG_TEXT_CHARS);
    EXPECT_TRUE(s.Last()->Has("ConfigInfoList.ulItems = 400"));
    // A count beyond what 64 KB can hold: the walk stops at the buffer's end.
    host.setValue("keys", 3);
    // keys is what the driver writes and keysreported what it claims, here three real items
    // against 2147483647.
    host.setValue("keysreported", 0x7FFFFFFF);
    s = Run(4999, "press 8645\n");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_TRUE(s.Last()->Has("KeyNames = KEY1,"));
    // Items the driver did not write read as empty, none is followed
    // outside the buffer.
    std::string all;
    // Has compares whole lines, but an empty item can stand anywhere among the names on a line, so
    // the lines are joined and searched as one text.
    for (const auto &l : s.Last()->lines)
        all += l + "\n";
    EXPECT_NE(all.find("(Null),"), std::string::npos);
}

TEST_F(PortDriverTest, CancelCallsNothingAndChangesNothing) {
    // These values differ both from what SetUp leaves and from what the steps type, so a dialog
    // that stored a field or cleared one on Cancel would show up below.
    hDrvFile = 5;
    vhab = 1;
    strcpy(vszComputerName, "HERE");
    const struct {
        ULONG menu;
        const char *steps;
    } cases[] = {
        {4989, "set 8502 OTHER\nset 8525 X.PDR\npress 2\n"},
        {4990, "set 8536 X.PDR\npress 2\n"},
        {4991, "set 8542 9\nset 8552 X.PDR\npress 2\n"},
        {4998, "set 8562 9\nset 8566 X.PDR\npress 2\n"},
        {4992, "set 8572 9\nset 8576 X.PDR\npress 2\n"},
        {4993, "set 8682 9\nset 8688 X.PDR\npress 2\n"},
        {4994, "set 8582 OTHER\nselect 8586 4\nset 8594 X.PDR\npress 2\n"},
        {4995, "select 8606 3\npress 2\n"},
        {4996, "set 8732 OTHER\nselect 8736 5\nset 8744 X.PDR\npress 2\n"},
        {4918, "set 8622 0\nset 8626 X.PDR\npress 2\n"},
        {4928, "set 8632 0\nset 8636 X.PDR\npress 2\n"},
        {4948, "set 8642 0\nset 8644 OTHER\nset 8648 X.PDR\npress 2\n"},
        {4968, "set 8652 0\nset 8654 OTHER\nset 8658 X.PDR\npress 2\n"},
        {4978, "set 8662 0\nset 8664 OTHER\nset 8668 X.PDR\npress 2\n"},
        {4997, "set 8672 0\nset 8674 THERE\nset 8676 OTHER\nset 8680 X.PDR\npress 2\n"},
        {4999, "set 8642 0\nset 8644 OTHER\nset 8648 X.PDR\npress 2\n"},
    };
    // The checks run after each command because the rows share the program's state: a value that
    // leaked is reported under the menu number that caused it, not at the end of the table.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        Shown s = Run(c.menu, c.steps);
        EXPECT_TRUE(s.boxes.empty());
        EXPECT_EQ(s.dialogs.size(), 1u);
        EXPECT_EQ(LastCall(), "");
        // SetUp cleared the handle, so a zero here means that Cancel did not even bind the driver.
        // LastCall works all the same, since the fixture loaded the module for itself.
        EXPECT_EQ(hPdrMod, HMODULE(0));
        EXPECT_EQ(hDrvFile, HFILE(5));
        EXPECT_EQ(vhab, HAB(1));
        EXPECT_STREQ(vszPortName, "LPT1");
        EXPECT_STREQ(vszComputerName, "HERE");
        EXPECT_STREQ(vszDllPath, kTestModule);
        EXPECT_STREQ(vszPortDriverName, kTestModule);
    }
}

} // namespace
} // namespace pdtest
