// The result log store and the main window that paints and scrolls it.
#include "program_fixture.h"

#include <cstring>
#include <string>

namespace {

// The script face's font: average width 8, em increment 10, line height 16,
// so the widest line is assumed to be 38 * 8 + 28 * 10 = 584 pixels.
constexpr LONG kCxCaps = 10;
// The lines in view are the client height divided by this, rounded down: 480 / 16 = 30.
constexpr LONG kCyChar = 16;
constexpr LONG kTextTotal = 584;

class LogStore : public ::testing::Test {
protected:
    // Only the count is reset. Old text stays in the slots, but the next LogPrintf writes to slot
    // 0 again.
    void SetUp() override { numlines = 0; }
};

TEST_F(LogStore, KeepsTwoHundredFiftySixLinesAndDropsTheRest) {
    for (int i = 0; i < 300; ++i)
        LogPrintf("entry %d", i);
    EXPECT_EQ(numlines, 256);
    EXPECT_STREQ(szLineBuf[255], "entry 255");
    // The stored length leaves out the terminator: "entry " is 6 characters and "255" is 3.
    EXPECT_EQ(iLength[255], 9);
    // A full store answers -1, where a stored line answers 0, and the count stays at 256.
    EXPECT_EQ(LogPrintf("one more"), -1);
    LogPublish();
    EXPECT_EQ(nlines, 256);
}

TEST_F(LogStore, CutsLongLinesAtTheSlotEnd) {
    std::string longLine(300, 'x');
    ASSERT_EQ(LogPrintf("%s", longLine.c_str()), 0);
    // A slot takes 127 characters and the terminator, so 173 of the 300 are dropped.
    EXPECT_EQ(strlen(szLineBuf[0]), 127u);
    EXPECT_EQ(iLength[0], 127);
    // A line completed after formatting keeps its length in step with its text.
    LogPrintf("Status:");
    LogAppendLast(" PRJ_QS_QUEUED ");
    EXPECT_STREQ(szLineBuf[1], "Status: PRJ_QS_QUEUED ");
    // "Status:" has 7 characters and the appended text 15 with its two blanks, which makes 22.
    EXPECT_EQ(iLength[1], 22);
    LogAppendLast(longLine.c_str());
    // Appending obeys the same limit as formatting: after 22 characters only 105 of the 300 still
    // fit.
    EXPECT_EQ(iLength[1], 127);
    EXPECT_EQ(strlen(szLineBuf[1]), 127u);
}

TEST(ReadNumberRules, FollowsTheDecimalConversionOfTypedNumbers) {
    struct Case {
        const char *text;
        long value;
    } cases[] = {{"42", 42}, {"  7", 7}, {"-3", -3}, {"+5", 5}, {"12abc", 12},
                 {"abc", 0}, {"", 0},    {" - 4", 0}, {"0x10", 0},
                 {"-9223372036854775808", static_cast<long>(0x8000000000000000UL)}};
    // Leading blanks and one sign are accepted, then digits up to the first other character, so
    // "12abc" gives 12 and "0x10" stops at the x with 0. A blank after the sign also gives 0. The
    // last value is written as a cast because 9223372036854775808 without its sign does not fit a
    // signed 64-bit literal.
    for (auto &c : cases)
        EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
}

class MainWindow : public ::testing::Test {
protected:
    ProgramWindow &w = ProgramWindow::get();
    void SetUp() override {
        // The window is shared by all tests in the process, so size and positions are put back
        // before each one. Published lines are not cleared; a test that looks at them publishes
        // its own.
        w.size(640, 480);
        w.home();
    }
};

TEST_F(MainWindow, SizeSetsBothRangesAndEnablesOnlyWhatScrolls) {
    struct Case {
        int cx, cy;
        LONG hmax;
        LONG vmax;
    } cases[] = {
        {640, 480, 0, 256 - 30},           // wider than the text: no horizontal range
        {kTextTotal, 480, 0, 226},         // exactly as wide: still none
        {300, 480, kTextTotal - 300, 226}, // narrower: the difference
        {640, 256 * 16, 0, 0},             // 256 lines fit: no vertical range
        {640, 256 * 16 + 15, 0, 0},
        {640, 255 * 16 + 15, 0, 1}, // one line short
        {640, 10, 0, 256},          // not one whole line
        {0, 0, kTextTotal, 256},
    };
    // The vertical maximum is 256 less the whole lines that fit, taken from the capacity of the
    // store and not from what is published. A height of 255 * 16 + 15 = 4095 still holds only 255
    // lines, so the maximum is 1.
    for (auto &c : cases) {
        w.size(c.cx, c.cy);
        EXPECT_EQ(ProgramWindow::last(w.hscroll), c.hmax) << c.cx << "x" << c.cy;
        EXPECT_EQ(ProgramWindow::last(w.vscroll), c.vmax) << c.cx << "x" << c.cy;
        EXPECT_EQ(WinIsWindowEnabled(w.hscroll), c.hmax != 0 ? TRUE : FALSE) << c.cx;
        EXPECT_EQ(WinIsWindowEnabled(w.vscroll), c.vmax != 0 ? TRUE : FALSE) << c.cy;
    }
}

TEST_F(MainWindow, ShrinkingMovesThePositionsToTheNewMaximum) {
    w.size(300, 480);
    // The two bars take different slider commands: the vertical one follows SB_SLIDERTRACK, the
    // horizontal one only SB_SLIDERPOSITION.
    w.vscrollCmd(SB_SLIDERTRACK, 200);
    w.hscrollCmd(SB_SLIDERPOSITION, 250);
    ASSERT_EQ(ProgramWindow::pos(w.vscroll), 200);
    ASSERT_EQ(ProgramWindow::pos(w.hscroll), 250);
    w.size(500, 1600); // 100 lines fit: vertical maximum 156; horizontal 84
    // No scroll command follows the resize, so WM_SIZE itself must pull both positions back into
    // the smaller ranges.
    EXPECT_EQ(ProgramWindow::pos(w.vscroll), 156);
    EXPECT_EQ(ProgramWindow::pos(w.hscroll), 84);
}

TEST_F(MainWindow, VerticalCommandsMoveByLinesAndPagesWithinTheRange) {
    struct Step {
        USHORT cmd;
        SHORT slider;
        LONG expect;
    } steps[] = {
        {SB_LINEUP, 0, 0},          // at the top: stays
        {SB_LINEDOWN, 0, 1},        {SB_LINEDOWN, 0, 2},       {SB_LINEUP, 0, 1},
        {SB_PAGEDOWN, 0, 31},       // 30 lines fit in 480 pixels
        {SB_PAGEUP, 0, 1},          {SB_PAGEUP, 0, 0},          // stops at 0
        {SB_SLIDERTRACK, 220, 220}, {SB_PAGEDOWN, 0, 226},      // stops at the maximum
        {SB_LINEDOWN, 0, 226},      {SB_SLIDERTRACK, 300, 226}, {SB_SLIDERPOSITION, 10, 226},
        {SB_ENDSCROLL, 0, 226},     {99, 0, 226},
    };
    // Each step starts where the one before ended. From 220 a page of 30 would reach 250 and is
    // held at 226. The later SB_SLIDERPOSITION to 10 changes nothing, since the vertical bar does
    // not act on that command.
    for (auto &s : steps) {
        w.vscrollCmd(s.cmd, s.slider);
        EXPECT_EQ(ProgramWindow::pos(w.vscroll), s.expect) << "command " << s.cmd;
    }
}

TEST_F(MainWindow, PagesMoveAtLeastOneLineWhenNoWholeLineFits) {
    // 10 / 16 gives no whole line, and a page of zero lines would never move the log.
    w.size(640, 10);
    w.vscrollCmd(SB_PAGEDOWN);
    EXPECT_EQ(ProgramWindow::pos(w.vscroll), 1);
    w.vscrollCmd(SB_PAGEUP);
    EXPECT_EQ(ProgramWindow::pos(w.vscroll), 0);
}

TEST_F(MainWindow, HorizontalCommandsMoveByEmIncrementsAndFollowOnlyTheReleasedSlider) {
    w.size(300, 480); // range 0 .. 284
    struct Step {
        USHORT cmd;
        SHORT slider;
        LONG expect;
    } steps[] = {
        {SB_LINELEFT, 0, 0},           {SB_LINERIGHT, 0, kCxCaps},   {SB_PAGERIGHT, 0, 9 * kCxCaps},
        {SB_PAGELEFT, 0, kCxCaps},     {SB_SLIDERTRACK, 200, kCxCaps}, // dragging: nothing
        {SB_SLIDERPOSITION, 200, 200}, {SB_PAGERIGHT, 0, 280},       {SB_LINERIGHT, 0, 284},
        {SB_PAGERIGHT, 0, 284},
        {SB_SLIDERPOSITION, -5, 0},
    };
    // The positions build on each other here too. At this width a page is 80 pixels, from 10 to 90
    // and from 200 to 280. One more step of 10 would give 290 and is held at 284, and a slider of
    // -5 is raised to 0.
    for (auto &s : steps) {
        w.hscrollCmd(s.cmd, s.slider);
        EXPECT_EQ(ProgramWindow::pos(w.hscroll), s.expect) << "command " << s.cmd;
    }
}

TEST_F(MainWindow, PaintsEachPublishedLineAtItsBaseline) {
    PublishLines(0);
    EXPECT_TRUE(w.painted().empty()); // background only
    PublishLines(3, "row %d");
    auto items = w.painted();
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].x, kCxCaps);
        // y counts upwards from the bottom of the client, so the first three baselines are 464,
        // 448 and 432.
        EXPECT_EQ(items[i].y, 480 - (i + 1) * kCyChar);
        EXPECT_EQ(std::string(items[i].text), "row " + std::to_string(i));
    }
    // Scrolled: x moves left by the position, y up by whole lines.
    w.size(300, 480);
    // At a width of 640 the horizontal range is empty and this would have no effect, so the client
    // has to be narrowed first.
    w.hscrollCmd(SB_SLIDERPOSITION, 50);
    w.vscrollCmd(SB_SLIDERTRACK, 2);
    items = w.painted();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].x, kCxCaps - 50);
    // Two lines up puts row 0 at 480 + 16 = 496, above the top edge of the client, yet it is still
    // among the painted items. Row 2 takes the top place at 464.
    EXPECT_EQ(items[0].y, 480 - (0 + 1 - 2) * kCyChar);
    EXPECT_EQ(items[2].y, 480 - (2 + 1 - 2) * kCyChar);
}

TEST_F(MainWindow, ANewTestWithFewerLinesPaintsOnlyItsOwnAndKeepsTheScrollPosition) {
    PublishLines(10);
    w.vscrollCmd(SB_LINEDOWN);
    // The vertical position is still 1 here, so "new 0" lies above the client's top edge and is
    // reported all the same.
    PublishLines(2, "new %d");
    auto items = w.painted();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[1].text, "new 1");
    EXPECT_EQ(ProgramWindow::pos(w.vscroll), 1);
    // The stale slots below are still in the store but not painted.
    EXPECT_STREQ(szLineBuf[5], "line 5");
}

TEST_F(MainWindow, CursorKeysScrollAsTheScrollBarsDo) {
    w.size(300, 480);
    // Sends a key to the client and hands back the window procedure's answer, which shows whether
    // the key was taken.
    auto key = [&](USHORT vk, USHORT flags = KC_VIRTUALKEY) {
        return LONGFROMMR(WinSendMsg(w.client, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(0, vk)));
    };
    struct Case {
        USHORT vk;
        LONG v, h;
    } cases[] = {
        {VK_DOWN, 1, 0},  {VK_DOWN, 2, 0},          {VK_UP, 1, 0},
        {VK_PAGEDOWN, 31, 0}, {VK_PAGEUP, 1, 0},    {VK_RIGHT, 1, kCxCaps},
        {VK_RIGHT, 1, 2 * kCxCaps}, {VK_LEFT, 1, kCxCaps},
        {VK_HOME, 1, kCxCaps}, {VK_END, 1, kCxCaps}, // not handled
    };
    // The expected positions add up from key to key. Home and End must leave both bars alone and
    // be answered with FALSE.
    for (auto &c : cases) {
        LONG answer = key(c.vk);
        EXPECT_EQ(ProgramWindow::pos(w.vscroll), c.v) << "key " << c.vk;
        EXPECT_EQ(ProgramWindow::pos(w.hscroll), c.h) << "key " << c.vk;
        bool forwarded = c.vk != VK_HOME && c.vk != VK_END;
        EXPECT_EQ(answer, forwarded ? TRUE : FALSE) << "key " << c.vk;
    }
    // A key-up reaches the scroll bar too, which does not scroll on it.
    EXPECT_EQ(key(VK_DOWN, KC_VIRTUALKEY | KC_KEYUP), FALSE);
    // The position is still the 1 left by the table above, so the key-up did not count as a second
    // VK_DOWN.
    EXPECT_EQ(ProgramWindow::pos(w.vscroll), 1);
}

} // namespace
