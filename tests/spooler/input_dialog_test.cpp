// The common input dialog: per command its label, level preset, job-id
// enabling and focus; what OK stores and which test or second dialog it
// runs; Cancel; the shared names proposed to the next command.
#include "script_run.h"

#include <string>
#include <vector>

using namespace spltest;

namespace {

// Drives the common input dialog, number 300, by script and checks what it shows on opening, what
// it keeps after OK and what Cancel leaves alone. Stored values are checked by opening a later
// command and reading what it proposes. They last across the steps of a script, so the order of
// commands matters, and tests that need a clean start make a new Root. Each row of this type holds
// the expected opening state of one command.
struct Preset {
    ULONG cmd;
    const char *label;
    const char *level; // as shown in 340
    // Decides the expected state of items 350 and 360 together.
    bool jobId;
};

// In the order run: 451 comes after 247 (level 0 kept), 12000 after the
// DEVICE create command, whose row presets level 3 before its own dialog.
const Preset kPresets[] = {
    {232, "Queue Name:", "3", true},   {252, "Queue Name:", "3", true},   {282, "Queue Name:", "3", true},
    {272, "Queue Name:", "3", true},   {273, "Queue Name:", "3", true},   {292, "Queue Name:", "3", true},
    {242, "Queue Name:", "2", false},  {236, "Queue Name:", "3", false},  {256, "Queue Name:", "3", false},
    {266, "Queue Name:", "3", false},  {286, "Queue Name:", "3", false},  {276, "Queue Name:", "6", false},
    {296, "Queue Name:", "3", false},  {246, "Queue Name:", "6", false},  {240, "Device Name:", "3", false},
    {270, "Device Name:", "3", false}, {290, "Device Name:", "3", false}, {241, "Driver:", "0", false},
    {244, "Port:", "0", false},        {247, "Queue Name:", "0", false},  {451, "Queue Name:", "0", false},
    {12000, "Queue Name:", "3", false},
};

TEST(InputDialog, EveryCommandShowsItsLabelLevelAndJobIdField) {
    Root root;
    std::string s;
    // The rows share one script. Cancel does not undo a preset level, which is why 451 shows the 0
    // that 247 set before it.
    for (const Preset &p : kPresets) {
        if (p.cmd == 12000)
            s += "menu 220\npress 2\n"; // sets level 3, then its own dialog is cancelled
        s += F("menu %u\n", p.cmd);
        s += "expect field 370 " + Q(p.label) + "\n";
        s += "expect field 340 " + Q(p.level) + "\n";
        s += "expect field 320 \"\"\n";
        // Command 244 proposes a port; the others start empty, because no row presses OK and so no
        // name has been stored.
        s += "expect field 380 " + Q(p.cmd == 244 ? "LPT1" : "") + "\n";
        s += std::string("expect state 350 ") + (p.jobId ? "enabled" : "disabled") + "\n";
        s += std::string("expect state 360 ") + (p.jobId ? "enabled" : "disabled") + "\n";
        // The number is checked just where the field is enabled; it is 0 because no job id has
        // been stored yet.
        if (p.jobId)
            s += "expect field 360 \"0\"\n";
        s += "expect state 330 enabled\nexpect state 340 enabled\n";
        s += "press 2\n";
    }
    Transcript t = root.Script(s);
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_TRUE(t.logs.empty()) << "Cancel publishes nothing";
    // One dialog for each of the 22 rows, plus the one command 220 opens ahead of 12000, makes 23.
    EXPECT_EQ(t.dialogs.size(), sizeof kPresets / sizeof kPresets[0] + 1);
}

TEST(InputDialog, OkStoresTheNamesLevelAndJobIdForTheNextDialogs) {
    Root root;
    // The text typed for the job id loses its blanks, plus sign and trailing letters, so the next
    // dialog shows 17. The typed level 0 is used by this OK, but the preset of 232 then replaces
    // it.
    Transcript t = root.Script("menu 272\n"
                               "set 320 \"\"\n"
                               "set 380 \"VXQUEUE2\"\n"
                               "set 360 \"  +17xyz\"\n" // atoi rules: blanks, sign, digits
                               "set 340 \"0\"\n"
                               "press 1\n"
                               "menu 232\n"
                               "expect field 380 \"VXQUEUE2\"\n"
                               "expect field 360 \"17\"\n"
                               "expect field 340 \"3\"\n" // the preset overrides the stored level
                               "press 2\n"
                               "menu 451\n"
                               "expect field 340 \"3\"\n" // 451 keeps what 232 preset as it opened
                               "expect field 380 \"VXQUEUE2\"\n"
                               "press 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // The one log comes from the OK of 272; the two cancelled dialogs add none.
    ASSERT_EQ(t.logs.size(), 1u);
    // No job was submitted in this Root, so the query for job 17 ends in 2151.
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"SplQueryJob Err = 2151, Needed = 0"}));
}

TEST(InputDialog, NumbersFollowTheAtoiRules) {
    // The same text is typed as level and as job id, and both must come back as stored. Twelve
    // digits are cut to the first nine, so 123456789012 returns as 123456789.
    struct Case {
        const char *typed;
        const char *stored;
    } cases[] = {{"abc", "0"}, {"", "0"}, {"12abc", "12"}, {"  7", "7"}, {"-0", "0"}, {"123456789012", "123456789"},
                 {"-1", "-1"}}; // shown again as the signed number it was typed as
    for (auto &c : cases) {
        // A new Root for each case keeps the numbers of the previous one out. Command 12000 has to
        // open before 273, which presets level 3 as it opens and would hide the stored level.
        Root root;
        // 12000 keeps the stored level; 273 shows the stored job id.
        Transcript t = root.Script(std::string("menu 272\nset 360 ") + Q(c.typed) + "\nset 340 " + Q(c.typed) +
                                   "\npress 1\nmenu 12000\nexpect field 340 " + Q(c.stored) +
                                   "\npress 2\nmenu 273\nexpect field 360 " + Q(c.stored) + "\npress 2\n");
        EXPECT_EQ(t.status, 0) << c.typed << "\n" << t.out;
        EXPECT_EQ(t.Failures(), 0u) << c.typed << "\n" << t.out;
    }
}

TEST(InputDialog, PortEnumerationProposesThePortButStoresTheQueueName) {
    Root root;
    // The name typed here is stored as the queue name: a second 244 proposes LPT1 again, while 236
    // proposes VXQUEUE2.
    Transcript t = root.Script("menu 244\n"
                               "expect field 380 \"LPT1\"\n"
                               "set 380 \"VXQUEUE2\"\n"
                               "press 1\n"
                               "menu 244\n"
                               "expect field 380 \"LPT1\"\n" // the port name is untouched
                               "press 2\n"
                               "menu 236\n"
                               "expect field 380 \"VXQUEUE2\"\n"
                               "press 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
}

TEST(InputDialog, SetCommandsOpenTheirSecondDialogByLevel) {
    // The level is compared as a parsed number. For 292 just 4 opens 9096: x4 reads as 0 and 40
    // stays 40, so both open 900. For 296 level 8 opens 600 and the other levels listed open 700;
    // 290 opens 800 at both levels tried.
    struct Case {
        ULONG cmd;
        const char *level;
        ULONG second;
    } cases[] = {
        {292, "4", 9096}, {292, "3", 900}, {292, "0", 900}, {292, "x4", 900}, {292, "40", 900},
        {296, "8", 600},  {296, "3", 700}, {296, "6", 700}, {296, "abc", 700}, {290, "3", 800},
        {290, "8", 800},
    };
    for (auto &c : cases) {
        Root root;
        // The second dialog is cancelled; the input dialog still ends and publishes.
        Transcript t = root.Script(F("menu %u\nset 380 \"VXQUEUE1\"\nset 340 %s\npress 1\npress 2\n", c.cmd,
                                     Q(c.level).c_str()));
        EXPECT_EQ(t.status, 0) << c.cmd << " " << c.level << "\n" << t.err << t.out;
        // Checks the order as well: dialog 300 first, then the one chosen by the level.
        EXPECT_EQ(t.dialogs, (std::vector<ULONG>{300, c.second})) << c.cmd << " " << c.level << "\n" << t.out;
        EXPECT_EQ(t.logs.size(), 1u) << t.out;
    }
}

TEST(InputDialog, TheSecondDialogsGetTheNameAsTheirEntryName) {
    Root root;
    // After press 1 the expectations apply to the second dialog, which is now open. Field 820
    // shows LPT2, the port of PRINTER2, so the dialog has looked up the device and not just copied
    // its name.
    Transcript t = root.Script("menu 290\nset 380 \"PRINTER2\"\npress 1\n"
                               "expect field 804 \"PRINTER2\"\n"
                               "expect field 820 \"LPT2\"\n"
                               "press 2\n"
                               "menu 296\nset 380 \"VXQUEUE2\"\npress 1\n"
                               "expect field 704 \"VXQUEUE2\"\n"
                               "press 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
}

TEST(InputDialog, QueueManagerOpenStoresTheNameAndOpensTheOpenDialog) {
    Root root;
    // Each pair of presses is OK in the input dialog and then Cancel in the open dialog. The
    // second command types no name and relies on the one the first stored.
    Transcript t = root.Script("menu 451\nset 380 \"VXQUEUE2\"\npress 1\npress 2\n"
                               "menu 12000\nexpect field 380 \"VXQUEUE2\"\npress 1\npress 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Each input dialog runs the open dialog 4500 on OK; cancelling it
    // still lets the input dialog refresh the log.
    EXPECT_EQ(t.dialogs, (std::vector<ULONG>{300, 4500, 300, 4500}));
    EXPECT_EQ(t.logs.size(), 2u);
}

TEST(InputDialog, CancelLeavesThePreviousLogOnScreen) {
    Root root;
    // The first command fails on purpose, to put a known line on screen. The cancelled 256 must
    // neither replace that line nor store VXQUEUE1, so the last dialog still proposes NOSUCHQ.
    Transcript t = root.Script("menu 236\nset 380 \"NOSUCHQ\"\npress 1\n"
                               "menu 256\nset 380 \"VXQUEUE1\"\npress 2\n"
                               "expect log \"2150 - Queue does not exist.\"\n"
                               "menu 236\nexpect field 380 \"NOSUCHQ\"\npress 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Three dialogs were opened, but just the first ended in OK and published a log.
    ASSERT_EQ(t.logs.size(), 1u);
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"2150 - Queue does not exist."}));
}

} // namespace
