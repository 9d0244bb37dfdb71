// Printer and driver tests: create, query at each level, set, control and
// delete a print device; query a printer's driver properties and copy them.
#include "script_run.h"

#include <string>
#include <vector>

using namespace spltest;

namespace {

// Joins expected log lines. The left side is taken by value, so sums can be chained without
// changing their operands. A braced list cannot stand beside an operator, which is why the
// right-hand sides spell out the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Asks the library for the size a query would report, so the expected lines carry no fixed
// numbers. The size depends on the texts stored for the device, so it is asked after the script
// has run and while Root still exists.
ULONG DeviceNeeded(const char *name, ULONG level) {
    return Needed([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryDevice("", name, level, p, cb, pcb); });
}

// Owns the bytes of a level 3 answer. The reference from d() and the texts it points to live in
// buf, so they last as long as the view; on a temporary they may be used within the one
// expression.
struct DeviceView {
    std::vector<BYTE> buf;
    const PRDINFO3 &d() const { return *reinterpret_cast<const PRDINFO3 *>(buf.data()); }
};

// Reads the device straight from the spooler, so a test can check what was really stored and not
// just what the program wrote in its log.
DeviceView Device(const char *name) {
    return {Fetch([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryDevice("", name, 3, p, cb, pcb); })};
}

// One complete query: the menu command, the device name, the level and the button that runs it. It
// produces one log.
std::string QuerySteps(const char *name, const char *level) {
    return std::string("menu 270\nset 380 ") + Q(name) + "\nset 340 " + Q(level) + "\npress 1\n";
}

// The ten lines that follow the call's own line in a level 3 query. Counted with that line, the
// status is at index 5 and its comment at 6, which the control test relies on.
std::vector<std::string> Level3(const char *name, const char *port, const char *status, int fs,
                                const char *comment, const char *drivers, int timeout) {
    return {std::string("Print Device info: name - ") + name,
            "User Name      = (Null)",
            std::string("Logical Address= ") + port,
            "Job ID         = 0",
            F("Status         = %d", fs),
            std::string("Status Comment = ") + status,
            std::string("Comment        = ") + comment,
            std::string("Drivers        = ") + drivers,
            "Time           = 0",
            F("Time Out       = %d", timeout)};
}

TEST(QueryDevice, EachLevelShowsItsFieldsAndFailuresOneLine) {
    Root root;
    // Five queries, five logs. The second name is typed in small letters and must still find
    // PRINTER2; level 1 is refused with 124 and the unknown name with 2152.
    Transcript t = root.Script(QuerySteps("PRINTER1", "3") + QuerySteps("printer2", "0") +
                               QuerySteps("PRINTER3", "2") + QuerySteps("PRINTER1", "1") +
                               QuerySteps("NOSUCHPR", "3"));
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), 5u) << t.out;
    // The line that opens a successful query; the needed size differs by device and by level.
    auto call = [](const char *name, ULONG level) {
        return std::vector<std::string>{F("SplQueryDevice Err=0, cbNeeded=%u", DeviceNeeded(name, level))};
    };
    EXPECT_EQ(t.logs[0], call("PRINTER1", 3) + Level3("PRINTER1", "LPT1", "Idle", 0, "XKE null printer on LPT1",
                                                      "XKENULL.XKE Null Printer", 45));
    // Levels 0 and 2 both give just the name, shown as the spooler stores it and not as it was
    // typed.
    EXPECT_EQ(t.logs[1], call("PRINTER2", 0) + std::vector<std::string>{"Name is PRINTER2"});
    EXPECT_EQ(t.logs[2], call("PRINTER3", 2) + std::vector<std::string>{"Name is PRINTER3"});
    EXPECT_EQ(t.logs[3], std::vector<std::string>{"SplQueryDevice Err=124, cbNeeded=0"});
    EXPECT_EQ(t.logs[4], std::vector<std::string>{"SplQueryDevice Err=2152, cbNeeded=0"});
}

// Fills the create dialog and presses its button. The two expect steps check that name and level
// are empty at each opening, so nothing is left from the device created before. The value typed in
// 1340 turns up in no line of the later query.
std::string CreateSteps(const char *name, const char *level, const char *port = "LPT3") {
    return std::string("menu 220\nexpect field 1330 \"\"\nexpect field 1351 \"\"\nset 1330 ") + Q(name) +
           "\nset 1332 " + Q(port) +
           "\nset 1336 \"Made by a test\"\nset 1337 \"XKETEXT.XKE Text Printer\"\n"
           "set 1339 \"120\"\nset 1340 \"ignored\"\nset 1351 " +
           Q(level) + "\npress 1\n";
}

TEST(CreateDevice, OneLineWithTheCodeAndTheBufferSize) {
    Root root;
    Transcript t = root.Script(CreateSteps("PRINTERX", "3") + CreateSteps("PRINTER1", "3") +
                               CreateSteps("PRINTERY", "2") + CreateSteps("PRINTERZ", "") +
                               CreateSteps("PRINTERW", "3", "NOPORT") + QuerySteps("PRINTERX", "3"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    ASSERT_EQ(t.logs.size(), 6u) << t.out;
    // One line per creation, in script order: a new name succeeds, an existing one gives 2155,
    // level 2 and an empty level both give 124, and an unknown port gives 2152. The size shown is
    // 1024 whatever the outcome.
    const char *lines[] = {"SplCreateDevice Err=0, cbNeeded=1024", "SplCreateDevice Err=2155, cbNeeded=1024",
                           "SplCreateDevice Err=124, cbNeeded=1024", "SplCreateDevice Err=124, cbNeeded=1024",
                           "SplCreateDevice Err=2152, cbNeeded=1024"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.logs[i], std::vector<std::string>{lines[i]}) << i;
    // The query shows that the first creation took effect: port, comment, driver and the time-out
    // of 120 come back as typed.
    EXPECT_EQ(t.logs[5], std::vector<std::string>{F("SplQueryDevice Err=0, cbNeeded=%u",
                                                    DeviceNeeded("PRINTERX", 3))} +
                             Level3("PRINTERX", "LPT3", "Idle", 0, "Made by a test", "XKETEXT.XKE Text Printer",
                                    120));
}

// Goes through the first dialog only and leaves the set dialog open, so the caller adds the steps
// for that one, including the button that closes it.
std::string SetSteps(const char *name, const char *level = "3") {
    return std::string("menu 290\nset 380 ") + Q(name) + "\nset 340 " + Q(level) + "\npress 1\n";
}

// Field 831 follows the boxes. With 812 alone it shows 8, with 813 also checked it shows 0 because
// two parameters mean the whole record, with 813 alone it shows 10, and with none it is empty. For
// a name that does not exist the fields open empty and do not keep PRINTER2's values.
TEST(SetDevice, ShowsTheDeviceAndCountsTheCheckedBoxes) {
    Root root;
    Transcript t = root.Script(SetSteps("PRINTER2") +
                               "expect field 802 \"\"\nexpect field 804 \"PRINTER2\"\nexpect field 820 \"LPT2\"\n"
                               "expect field 821 \"XKE null printer on LPT2\"\n"
                               "expect field 822 \"XKENULL.XKE Null Printer\"\nexpect field 823 \"45\"\n"
                               "expect field 831 \"\"\n"
                               "check 812\nexpect field 831 \"8\"\n"
                               "check 813\nexpect field 831 \"0\"\n"
                               "uncheck 812\nexpect field 831 \"10\"\n"
                               "uncheck 813\nexpect field 831 \"\"\n"
                               "press 2\n" +
                               SetSteps("NOSUCHPR") + "expect field 804 \"\"\nexpect field 820 \"\"\npress 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_NE(t.out.find("end 800 1"), std::string::npos); // Cancel ends dialog 800 with 1
}

// The three openings build on each other: the first sets the comment, the second the time-out, and
// the third, with no box checked, sends the record the program has gathered so far to another
// device.
TEST(SetDevice, OneParameterTheWholeRecordAndTheTypedName) {
    Root root;
    Transcript t = root.Script(SetSteps("PRINTER1") + "check 811\nset 821 \"Comment only\"\npress 1\n" +
                               SetSteps("PRINTER1") + "check 813\nset 823 \"90\"\npress 1\n" +
                               // The name typed in 804 names the device set: PRINTER3 gets the
                               // whole record, with what earlier openings read.
                               SetSteps("PRINTER1") + "set 804 \"PRINTER3\"\nset 821 \"Typed, unchecked\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    // Two logs for each of the three openings.
    ASSERT_EQ(t.logs.size(), 6u) << t.out;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t.logs[i], std::vector<std::string>{"SplSetDevice was sucessful."}) << i;
    DeviceView p1 = Device("PRINTER1"), p3 = Device("PRINTER3");
    EXPECT_STREQ(p1.d().pszComment, "Comment only");
    EXPECT_EQ(p1.d().usTimeOut, 90);
    // The text typed in 821 was not taken over because box 811 stayed unchecked; PRINTER3 gets the
    // comment set in the first opening.
    EXPECT_STREQ(p3.d().pszComment, "Comment only");
    // The 90 was typed for PRINTER1 in the second opening and travels with the whole record.
    EXPECT_EQ(p3.d().usTimeOut, 90);
    EXPECT_STREQ(p3.d().pszLogAddr, "LPT3"); // never read: a null text keeps the device's own
}

TEST(SetDevice, AFailedSetShowsStringSixAndAnotherLevelMakesNoCall) {
    Root root;
    // A failed set shows a box and leaves the dialog open with 810 still checked, so the script
    // corrects the port and presses the button again. The second part asks for level 8, where box
    // and text must have no effect.
    Transcript t = root.Script(SetSteps("PRINTER1") + "check 810\nset 820 \"NOPORT\"\npress 1\n"
                                                      "expect title \"PrnprobeErr\"\n"
                                                      "expect box \"Function failed, rc = 2152 \"\n"
                                                      "set 820 \"LPT3\"\npress 1\n" +
                               SetSteps("PRINTER2", "8") + "check 811\nset 821 \"Not sent\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // The box comes from the refused port; neither the corrected set nor the level 8 one adds
    // another.
    EXPECT_EQ(t.boxes.size(), 1u);
    // The failed attempt adds no log of its own, so the two openings give two logs each.
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    EXPECT_EQ(t.logs[1], std::vector<std::string>{"SplSetDevice was sucessful."});
    EXPECT_EQ(t.logs[3], std::vector<std::string>{"SplSetDevice was sucessful."});
    EXPECT_STREQ(Device("PRINTER1").d().pszLogAddr, "LPT3");
    // The comment is unchanged although the log reports success: at level 8 nothing was sent.
    EXPECT_STREQ(Device("PRINTER2").d().pszComment, "XKE null printer on LPT2");
}

// Steps for one opening of the control dialog. Clicks holds whole lines, each with its line end,
// and may be empty to use the choice left from before. Without a name the dialog keeps the one it
// proposes.
std::string ControlSteps(const std::string &clicks, const char *button = "1", const char *name = nullptr) {
    std::string s = "menu 200\n";
    if (name)
        s += std::string("set 1004 ") + Q(name) + "\n";
    return s + clicks + "press " + button + "\n";
}

// The choice is kept by the program and not by the dialog. After 1006 an opening without clicks
// pauses again; 1007 is then clicked and cancelled, which makes no call, yet the next opening
// without clicks continues the printer.
TEST(ControlDevice, TheChosenRadioButtonStaysChosenAcrossOpenings) {
    Root root;
    Transcript t = root.Script("menu 200\nexpect field 1004 \"PRINTER1\"\nexpect field 1002 \"\"\n"
                               "expect state 1009 disabled\nexpect state 1005 enabled\npress 1\n" + // nothing chosen
                               ControlSteps("check 1006\n") + QuerySteps("PRINTER1", "3") + // pause
                               ControlSteps("") + QuerySteps("PRINTER1", "3") +             // paused again
                               ControlSteps("check 1007\n", "2") +                            // clicked, cancelled
                               QuerySteps("PRINTER1", "3") + ControlSteps("") +               // continues
                               QuerySteps("PRINTER1", "3") + ControlSteps("check 1005\n") +
                               ControlSteps("check 1008\n") + ControlSteps("check 1006\n", "1", "NOSUCHPR"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Twelve openings but eleven logs, because the cancelled one leaves none. Log 5 is therefore
    // the query made after the Cancel.
    ASSERT_EQ(t.logs.size(), 11u) << t.out;
    EXPECT_TRUE(t.logs[0].empty()); // no radio button yet: no call, no line
    const std::string done = "The print job operation was performed.";
    EXPECT_EQ(t.logs[1], std::vector<std::string>{done});
    // Index 5 is the status line, since index 0 holds the line of the call itself.
    EXPECT_EQ(t.logs[2][5], "Status         = 1");
    EXPECT_EQ(t.logs[2][6], "Status Comment = Paused");
    EXPECT_EQ(t.logs[3], std::vector<std::string>{done});
    EXPECT_EQ(t.logs[4][5], "Status         = 1");
    EXPECT_EQ(t.logs[5][5], "Status         = 1"); // Cancel made no call
    EXPECT_EQ(t.logs[6], std::vector<std::string>{done});
    // The continue chosen in the cancelled dialog was carried out by the opening after it.
    EXPECT_EQ(t.logs[7][5], "Status         = 0");
    // Choices 1005 and 1008 both need a job on the printer, and with none they end in the same
    // line.
    EXPECT_EQ(t.logs[8], std::vector<std::string>{"This print device is idle - can't do control ops."});
    EXPECT_EQ(t.logs[9], std::vector<std::string>{"This print device is idle - can't do control ops."});
    EXPECT_EQ(t.logs[10], std::vector<std::string>{"Destination does not exist."});
}

TEST(DeleteDevice, ReportsEachOutcomeAndTheNamesAreProposedAgain) {
    Root root;
    // The delete command opens the same controls with the opposite ones enabled: 1009 works here,
    // while 1005, 1008 and button 1 do not. The expect steps check this at each opening.
    auto del = [](const char *computer, const char *name) {
        return std::string("menu 230\nexpect state 1005 disabled\nexpect state 1008 disabled\n"
                           "expect state 1 disabled\nexpect state 1009 enabled\nset 1002 ") +
               Q(computer) + "\nset 1004 " + Q(name) + "\npress 1009\n";
    };
    // Four attempts in order: a refusal, a deletion, the same name again once it is gone, and a
    // computer that cannot be reached. The last pair of names must then be proposed by the control
    // and the driver dialogs, even though that deletion failed.
    Transcript t = root.Script(del("", "PRINTER1") + del("", "PRINTER3") + del("", "PRINTER3") +
                               del("ELSEWHERE", "PRINTER2") +
                               "menu 200\nexpect field 1002 \"ELSEWHERE\"\nexpect field 1004 \"PRINTER2\"\npress 2\n"
                               "menu 271\nexpect field 1535 \"PRINTER2\"\nexpect field 1515 \"ELSEWHERE\"\n"
                               "press 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    EXPECT_EQ(t.logs[0], std::vector<std::string>{"The operation can't be performed on the print device."});
    EXPECT_EQ(t.logs[1], std::vector<std::string>{"Print Device PRINTER3 was deleted."});
    EXPECT_EQ(t.logs[2], std::vector<std::string>{"Destination does not exist."});
    EXPECT_EQ(t.logs[3], std::vector<std::string>{"Errorcode  =  53"});
}

// The full log for a printer using the XKENULL driver. The byte counts include the ending zero:
// "A4" has 3, "PORTRAIT" 9 and "300" 4. Flags differ between the driver's defaults and properties
// of the printer's own.
std::vector<std::string> XkenullProps(ULONG cbNeeded, const char *printer, int flags) {
    return {F("SplQueryDriver rc=0, cbNeeded=%u", cbNeeded),
            std::string("Printer Name   = ") + printer,
            "Driver Name    = XKENULL",
            F("Flags          = %d", flags),
            "DrivProps count= 3",
            "KeyName        = FORM",
            "Count of bytes = 3",
            "Buffer        = A4",
            "KeyName        = ORIENTATION",
            "Count of bytes = 9",
            "Buffer        = PORTRAIT",
            "KeyName        = RESOLUTION",
            "Count of bytes = 4",
            "Buffer        = 300"};
}

// Size of the level 2 answer for this pair of names, taken from the library as DeviceNeeded does
// for devices.
ULONG DriverNeeded(const char *driver, const char *printer) {
    return Needed(
        [&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryDriver("", driver, printer, 2, p, cb, pcb); });
}

TEST(QueryDriver, ShowsTheProperties) {
    Root root;
    // The four controls 1540 to 1555 belong to the copy target and are disabled for a plain query;
    // the set command below expects 1555 enabled.
    Transcript t = root.Script("menu 271\n"
                               "expect field 1515 \"\"\nexpect field 1525 \"XKENULL\"\nexpect field 1535 \"PRINTER1\"\n"
                               "expect field 1565 \"2\"\n"
                               "expect state 1540 disabled\nexpect state 1545 disabled\n"
                               "expect state 1550 disabled\nexpect state 1555 disabled\n"
                               "press 1\n"
                               "menu 271\nset 1525 \"XKETEXT\"\nset 1535 \"PRINTER3\"\npress 1\n"
                               "menu 271\nset 1525 \"NOSUCHDRV\"\npress 1\n"
                               "menu 271\nset 1525 \"XKENULL\"\nset 1565 \"1\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    EXPECT_EQ(t.logs[0], XkenullProps(DriverNeeded("XKENULL", "PRINTER1"), "PRINTER1", PRDRIV_DEFAULT_PROPS));
    // A driver without properties: the output ends with the count of 0 and no key lines follow.
    EXPECT_EQ(t.logs[1], (std::vector<std::string>{
                             F("SplQueryDriver rc=0, cbNeeded=%u", DriverNeeded("XKETEXT", "PRINTER3")),
                             "Printer Name   = PRINTER3", "Driver Name    = XKETEXT", "Flags          = 1",
                             "DrivProps count= 0"}));
    // On a failed query the call's line stands alone: 2166 for the unknown driver here, 124 for
    // level 1 below.
    EXPECT_EQ(t.logs[2], std::vector<std::string>{"SplQueryDriver rc=2166, cbNeeded=0"});
    EXPECT_EQ(t.logs[3], std::vector<std::string>{"SplQueryDriver rc=124, cbNeeded=0"});
}

// One command queries the source printer and then sets the target, so a log shows the source's
// properties followed by the line of the set.
TEST(SetDriver, CopiesThePropertiesToTheTargetPrinter) {
    Root root;
    // The target computer is remembered, so the third opening finds ELSEWHERE and has to clear it.
    // The closing query reads PRINTER2 to see whether the first copy arrived.
    Transcript t = root.Script("menu 291\nexpect field 1545 \"\"\nexpect state 1555 enabled\n"
                               "set 1555 \"PRINTER2\"\npress 1\n"
                               "menu 291\nset 1545 \"ELSEWHERE\"\nset 1555 \"PRINTER3\"\npress 1\n"
                               "menu 291\nexpect field 1545 \"ELSEWHERE\"\n"
                               "set 1525 \"NOSUCHDRV\"\nset 1545 \"\"\nset 1555 \"PRINTER3\"\npress 1\n"
                               "menu 271\nset 1525 \"XKENULL\"\nset 1535 \"PRINTER2\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    // One size serves the first two logs, because both commands read from PRINTER1 and differ only
    // in the target.
    ULONG cb = DriverNeeded("XKENULL", "PRINTER1");
    EXPECT_EQ(t.logs[0], XkenullProps(cb, "PRINTER1", PRDRIV_DEFAULT_PROPS) +
                             std::vector<std::string>{"/nSplSetDriver rc=0, Target Printer Name=PRINTER2"});
    // The query still succeeds because the unreachable computer is named for the target alone;
    // error 53 appears in the line of the set.
    EXPECT_EQ(t.logs[1], XkenullProps(cb, "PRINTER1", PRDRIV_DEFAULT_PROPS) +
                             std::vector<std::string>{"/nSplSetDriver rc=53, Target Printer Name=PRINTER3"});
    // A query that fails before a buffer is allocated makes no set.
    EXPECT_EQ(t.logs[2], std::vector<std::string>{"SplQueryDriver rc=2166, cbNeeded=0"});
    // PRINTER2 now has properties of its own: no longer the driver's defaults.
    EXPECT_EQ(t.logs[3], XkenullProps(DriverNeeded("XKENULL", "PRINTER2"), "PRINTER2", 0));
}

} // namespace
