// The script language on its own: the lexer, the step table's checks and
// the compact store the runner takes its steps from.
#include "script/lang.h"
#include "temp_root.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

using namespace vxwin::script;

namespace {

// The line number 7 is arbitrary. An empty result stands for success, so a refusal has to fill in
// its reason to be seen as one.
std::string parseError(const std::string &line) {
    Step s;
    bool empty = false;
    std::string why;
    if (ParseLine(7, line, s, empty, why))
        return "";
    return why;
}

// Several numbers are picked to catch a value cut to 32 bits: 4294967299 is 2^32 + 3 and would
// pass as "menu 3", and 4294967296 would pass as control 0. 18446744073709551616 is 2^64, which no
// 64-bit integer holds.
TEST(ScriptLang, NumbersAreRangeChecked) {
    struct Case {
        const char *line, *why;
    } cases[] = {
        {"wait 9999999999", "'9999999999' is out of range (0 to 3600000)"},
        {"wait 3600001", "'3600001' is out of range (0 to 3600000)"},
        {"wait -5", "'wait' takes an optional number of milliseconds"},
        {"wait 5ms", "'wait' takes an optional number of milliseconds"},
        {"menu 4294967299", "'4294967299' is out of range (0 to 4294967295)"},
        {"menu 99999999999999999999999", "'99999999999999999999999' is out of range (0 to 4294967295)"},
        {"press -1", "'-1' is out of range (0 to 4294967295)"},
        {"press x1", "'x1' is not a control or command id"},
        {"select 5 32767", "'32767' is out of range (0 to 32766)"},
        {"select 5 1 -2", "'-2' is out of range (0 to 32766)"},
        {"expect field 18446744073709551616 x", "'expect field' takes a control id and one word"},
        {"expect state 4294967296 enabled", "'4294967296' is out of range (0 to 4294967295)"},
    };
    for (auto &c : cases)
        EXPECT_EQ(parseError(c.line), c.why) << c.line;
    // The largest values that are in range parse.
    for (const char *ok : {"wait 3600000", "wait 0", "menu 4294967295", "select 1 0 32766", "press 0"})
        EXPECT_EQ(parseError(ok), "") << ok;
}

TEST(ScriptLang, LinesWithANulOrOverTheLimitAreRefused) {
    // The length is given because a plain C string would end at the NUL: six characters of "menu
    // 3", the NUL and the x make 8.
    EXPECT_EQ(parseError(std::string("menu 3\0x", 8)), "a NUL character in the line");
    // The opening text is 7 bytes and the closing quote 1, so this line is kMaxLine + 8 bytes
    // long.
    std::string longLine = "set 1 \"" + std::string(kMaxLine, 'a') + "\"";
    EXPECT_EQ(parseError(longLine), "the line is longer than 65536 bytes");
    // "set 1 " is 6 bytes, so the line is exactly kMaxLine long: the limit itself is still
    // allowed.
    std::string fits = "set 1 " + std::string(kMaxLine - 6, 'a');
    EXPECT_EQ(parseError(fits), "");
}

TEST(ScriptLang, EveryRowOfTheTableIsFoundByItsName) {
    for (const StepRow &r : StepTable()) {
        // Addresses are compared, not names, so FindStep must return the row inside the table
        // itself, and two rows sharing a name would fail here.
        EXPECT_EQ(FindStep(r.name), &r);
        EXPECT_NE(r.check, nullptr);
        EXPECT_NE(r.run, nullptr);
    }
    EXPECT_EQ(FindStep("frobnicate"), nullptr);
    EXPECT_EQ(parseError("frobnicate 1"), "unknown step 'frobnicate'");
}

TEST(ScriptLang, TheProgramGivesBackEachStepWithItsLineAndSource) {
    Program p;
    int next = 0, bad = 0;
    std::string why;
    ASSERT_TRUE(p.AddText("# a comment\n  menu 3   \n\nset 320 \"two words\" # note\n", 1, next, bad, why)) << why;
    EXPECT_EQ(next, 6);
    // Steps fed later continue the numbering.
    ASSERT_TRUE(p.AddText("press 1", next, next, bad, why));
    // The line numbers jump from 6 to 1000 and then go up by 300, more than one byte can hold, to
    // 60700 for the last step.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(p.AddLine(1000 + i * 300, "close", why));
    Step s;
    ASSERT_TRUE(p.Next(s));
    EXPECT_EQ(s.line, 2);
    EXPECT_EQ(s.source, "menu 3");
    EXPECT_EQ(s.row, FindStep("menu"));
    ASSERT_TRUE(p.Next(s));
    EXPECT_EQ(s.line, 4);
    // The source keeps the quotes and the trailing note and loses only the outer blanks, while the
    // arguments below have neither quotes nor note.
    EXPECT_EQ(s.source, "set 320 \"two words\" # note");
    ASSERT_EQ(s.args.size(), 2u);
    EXPECT_EQ(s.args[1], "two words");
    ASSERT_TRUE(p.Next(s));
    EXPECT_EQ(s.line, 6);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(p.Next(s));
        EXPECT_EQ(s.line, 1000 + i * 300);
    }
    EXPECT_FALSE(p.Next(s));
    EXPECT_TRUE(p.Empty());
    // A bad line is reported with its number; the lines before it stay.
    EXPECT_FALSE(p.AddText("menu 3\nwait 9999999999\n", 10, next, bad, why));
    // Numbering starts at 10 here, so the second line is 11. The program had been drained before
    // this and still takes new steps.
    EXPECT_EQ(bad, 11);
    ASSERT_TRUE(p.Next(s));
    EXPECT_EQ(s.line, 10);
}

TEST(ScriptLang, AScriptIsReadLineByLineWithItsBadLineNumbered) {
    TempRoot dir("prnprobe-lang");
    ASSERT_TRUE(dir.ok());
    int fd = open((dir.path() + "/s.pps").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "press 1\n";
    // The short lines before this one take 40000 bytes, and this one alone is over the 65536
    // limit.
    text += "set 1 \"" + std::string(100000, 'x') + "\"\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The write left the file offset at the end, where a reader starting from the current position
    // would find nothing.
    lseek(fd, 0, SEEK_SET);
    Program p;
    int bad = 0;
    std::string why;
    EXPECT_FALSE(ReadScript(fd, p, bad, why));
    EXPECT_EQ(bad, 5001);
    EXPECT_EQ(why, "the line is longer than 65536 bytes");
    close(fd);
}

} // namespace
