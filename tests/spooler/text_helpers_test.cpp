// The shared text helpers: the time-stamp conversion, both status decoders,
// the error box and the "(Null)" rule.
#include "../shell/program_fixture.h"
#include "shell/helpers.h"

#include <cstring>
#include <string>

namespace {

// Calls the text helpers directly and compares what they produce with literal values. The time
// tests turn second counts into DATETIME fields, and the status tests go through two small
// wrappers that give a decoder a fresh buffer holding some starting text. The error box tests
// raise real boxes on the shared program window and read the last one back from the script driver,
// so they compare box counts before and after rather than absolute ones.
struct Stamp {
    ULONG time;
    int hours, minutes, seconds, day, month, year;
};

TEST(ConvertTime, GivesTheCalendarDateOfTheDayCount) {
    // The columns run hours, minutes, seconds, then day before month. Each stamp is a day count
    // times 86400 plus the time of day: day 10957 is 1 January 2000, and 31 + 28 days later, day
    // 11016, is 29 February. The last row has the top bit set, so the stamp must be handled as
    // unsigned to land in 2106.
    const Stamp cases[] = {
        {0, 0, 0, 0, 1, 1, 1970},
        {86400, 0, 0, 0, 2, 1, 1970},
        {86399, 23, 59, 59, 1, 1, 1970},
        {11016u * 86400, 0, 0, 0, 29, 2, 2000},  // a leap day of a century year divisible by 400
        {11322u * 86400, 0, 0, 0, 31, 12, 2000}, // the last day of a leap year
        {10957u * 86400, 0, 0, 0, 1, 1, 2000},
        {58u * 86400 + 3661, 1, 1, 1, 28, 2, 1970},
        {59u * 86400, 0, 0, 0, 1, 3, 1970},      // no 29 February in a common year
        {789u * 86400, 0, 0, 0, 29, 2, 1972},
        {47540u * 86400, 0, 0, 0, 28, 2, 2100},  // 2100 is a common year
        {47541u * 86400, 0, 0, 0, 1, 3, 2100},
        {1700000000, 22, 13, 20, 14, 11, 2023},
        {0xFFFFFFFFu, 6, 28, 15, 7, 2, 2106},
    };
    for (const Stamp &c : cases) {
        DATETIME dt;
        memset(&dt, 0, sizeof dt);
        PrnprobeConvertTime(c.time, &dt);
        EXPECT_EQ(dt.hours, c.hours) << c.time;
        EXPECT_EQ(dt.minutes, c.minutes) << c.time;
        EXPECT_EQ(dt.seconds, c.seconds) << c.time;
        EXPECT_EQ(dt.day, c.day) << c.time;
        EXPECT_EQ(dt.month, c.month) << c.time;
        EXPECT_EQ(dt.year, c.year) << c.time;
    }
}

// The 0xAB fill marks every byte, so a field still holding the pattern was not written. Seconds
// must come out as 5, the remainder of 400 whole days plus 5, which shows that the conversion did
// run. The USHORT cast keeps the two-byte pattern from comparing as a negative number.
TEST(ConvertTime, LeavesHundredthsTimezoneAndWeekdayAlone) {
    DATETIME dt;
    memset(&dt, 0xAB, sizeof dt);
    PrnprobeConvertTime(86400 * 400 + 5, &dt);
    EXPECT_EQ(dt.hundredths, 0xAB);
    EXPECT_EQ(static_cast<USHORT>(dt.timezone), 0xABAB);
    EXPECT_EQ(dt.weekday, 0xAB);
    EXPECT_EQ(dt.seconds, 5);
}

// The tables are indexed by month number 1 to 12 with a zero in slot 0, while the expected arrays
// start at January, hence m - 1. For March, slot 3 holds 59 in a common year and 60 in a leap
// year.
TEST(ConvertTime, MonthTablesCountTheDaysBeforeEachMonth) {
    const USHORT common[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const USHORT leap[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    EXPECT_EQ(rgusDays[0], 0);
    EXPECT_EQ(rgusLpDays[0], 0);
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(rgusDays[m], common[m - 1]) << m;
        EXPECT_EQ(rgusLpDays[m], leap[m - 1]) << m;
    }
}

// The decoder appends to the text already in the buffer, so start must be terminated and fit. A cb
// above 400 would overstate the local array.
std::string JobStatus(const char *start, USHORT fs, ULONG cb = 400) {
    char buf[400];
    strcpy(buf, start);
    ShowJobStatus(buf, cb, fs);
    return buf;
}

std::string ExtStatus(const char *start, ULONG fl, ULONG cb = 400) {
    char buf[400];
    strcpy(buf, start);
    ShowExtJobStatus(buf, cb, fl);
    return buf;
}

// The low two bits are one number from 0 to 3 that picks the queue state, so exactly one state
// name appears even for 0. The other bits are separate flags: 0x0019 has low bits 1, giving
// PAUSED, then 0x0008 and 0x0010 add INTERV and ERROR. The order is not purely by bit value, since
// 0x8000 is reported ahead of 0x0008.
TEST(JobStatus, DecodesTheQueueStateAndFlagsInTheirOrder) {
    struct Case {
        USHORT fs;
        const char *added;
    } cases[] = {
        {0, " PRJ_QS_QUEUED"},
        {1, " PRJ_QS_PAUSED "},
        {2, " PRJ_QS_SPOOLING "},
        {3, " PRJ_QS_PRINTING "},
        {0x8004, " PRJ_QS_QUEUED PRJ_COMPLETE PRJ_DELETED "},
        {0x0008 | 0x0010 | 0x0001, " PRJ_QS_PAUSED PRJ_INTERV PRJ_ERROR "},
        {0x0020 | 0x0040 | 0x0080, " PRJ_QS_QUEUED PRJ_DESTOFFLINE PRJ_DESTPAUSED PRJ_NOTIFY "},
        {0x0100 | 0x0200 | 0x0400 | 0x0800,
         " PRJ_QS_QUEUED PRJ_DESTNOPAPER PRJ_DESTFORMCHG PRJ_DESTCRTCHG PRJ_DESTPENCHG "},
        {0x4002, " PRJ_QS_SPOOLING PRJ_JOBFILEINUSE "},
        {0x1000, " PRJ_QS_QUEUED "}, // bits 0x1000 and 0x2000 add nothing
        {0x3000, " PRJ_QS_QUEUED "},
    };
    for (auto &c : cases)
        EXPECT_EQ(JobStatus("  Status      = X", c.fs), std::string("  Status      = X") + c.added) << c.fs;
}

// With all bits set the low two make 3, so PRINTING is the single state shown. The size compared
// leaves out the terminator, so a buffer for a full decoding needs one byte more than the
// constant, plus whatever text precedes it.
TEST(JobStatus, EveryFlagSetAddsTheLongestDecoding) {
    std::string all = JobStatus("", 0xFFFF);
    EXPECT_EQ(all.size(), static_cast<size_t>(JOBSTATUS_MAX_CHARS));
    EXPECT_EQ(all, " PRJ_QS_PRINTING PRJ_COMPLETE PRJ_DELETED PRJ_INTERV PRJ_ERROR PRJ_DESTOFFLINE "
                   "PRJ_DESTPAUSED PRJ_NOTIFY PRJ_DESTNOPAPER PRJ_DESTFORMCHG PRJ_DESTCRTCHG "
                   "PRJ_DESTPENCHG PRJ_JOBFILEINUSE ");
    EXPECT_EQ(ExtStatus("", 0xFFFFFFFF).size(), static_cast<size_t>(EXTJOBSTATUS_MAX_CHARS));
}

// With no known bit set the leading blank is still added, because there is no state name that must
// appear. Only the low six bits have names: 0x80000001 shows just the name for 0x01.
TEST(JobStatus, ExtendedStatusNamesEachBitAndIgnoresHigherOnes) {
    struct Case {
        ULONG fl;
        const char *added;
    } cases[] = {
        {0, " "},
        {0x21, " PRJ4_INPRINTER PRJ4_PIPELINE_JOB "},
        {0x02 | 0x04, " PRJ4_STACKED PRJ4_HELDINPRINTER "},
        {0x08 | 0x10, " PRJ4_JOBSTARTED PRJ4_BYTES_SENT "},
        {0xFFC0, " "},
        {0x80000001, " PRJ4_INPRINTER "},
    };
    for (auto &c : cases)
        EXPECT_EQ(ExtStatus("E =", c.fl), std::string("E =") + c.added) << c.fl;
}

TEST(JobStatus, ADecodingIsCutAtTheEndOfTheBuffer) {
    // A 128-character log slot that already holds 120 characters keeps 7 more.
    std::string start(120, 'x');
    // The eight extra bytes are a guard behind the 128 the decoder is told about. The size
    // includes the terminator: 120 characters, 7 more and the zero make 128, so a name may be cut
    // in its middle.
    char slot[128 + 8];
    memset(slot, '#', sizeof slot);
    strcpy(slot, start.c_str());
    ShowJobStatus(slot, 128, 0xFFFF);
    EXPECT_EQ(std::string(slot), start + " PRJ_QS");
    EXPECT_EQ(slot[128], '#'); // nothing written past the slot
    strcpy(slot, start.c_str());
    ShowExtJobStatus(slot, 128, 0x3F);
    EXPECT_EQ(std::string(slot), start + " PRJ4_I");
    // A buffer that is not terminated inside its size is ended at its last byte.
    memset(slot, 'y', sizeof slot);
    // No terminator lies within the first 16 bytes, so there is no room to append. The zero goes
    // into byte 15, leaving 15 characters.
    ShowJobStatus(slot, 16, 3);
    EXPECT_EQ(std::string(slot), std::string(15, 'y'));
    ShowJobStatus(nullptr, 16, 3); // and no buffer at all is no crash
    // A size of zero has no room even for a terminator; this call is only required to return.
    ShowExtJobStatus(slot, 0, 3);
}

// Only a null pointer is replaced; an empty string stays empty.
TEST(NullRule, ANullTextIsShownAsNull) {
    EXPECT_STREQ(ShowText(nullptr), "(Null)");
    EXPECT_STREQ(ShowText(""), "");
    EXPECT_STREQ(ShowText("LPT1"), "LPT1");
}

struct Box {
    std::string title, text;
};

Box LastBox() {
    char title[256], text[512];
    CalyxScriptLastBox(title, sizeof title, text, sizeof text);
    return {title, text};
}

TEST(ErrorBox, PutsTheCodeInPlaceOfPercentSAndKeepsTheTrailingBlank) {
    ProgramWindow &w = ProgramWindow::get();
    struct Case {
        USHORT id;
        const char *code;
        const char *shown;
    } cases[] = {
        {6, "2152", "Function failed, rc = 2152 "},
        {3, "2150", "SplSetQueue failed, rc = 2150 "},
        {5, "87", "SplSetJob failed, rc = 87 "},
        {11, "2150", "SplQueryQueue failed, rc = 2150 "},
        {12, "87", "No DRIVDATA - must OpenDC First rc = 87 "},
        {6, "", "Function failed, rc = %s "}, // an empty text leaves the string as it is
    };
    for (auto &c : cases) {
        // Without buffers the call serves only for its return value, a running count of boxes. It
        // must rise by exactly one for each ErrorMessage.
        ULONG before = CalyxScriptLastBox(nullptr, 0, nullptr, 0);
        // The answer has to be queued before the box opens, since ErrorMessage returns the button
        // chosen, here MBID_OK.
        ASSERT_EQ(CalyxScriptFeed("answer ok\n"), 0u);
        EXPECT_EQ(ErrorMessage(w.client, c.id, c.code), static_cast<ULONG>(MBID_OK));
        EXPECT_EQ(CalyxScriptLastBox(nullptr, 0, nullptr, 0), before + 1);
        Box b = LastBox();
        EXPECT_EQ(b.title, "PrnprobeErr");
        EXPECT_EQ(b.text, c.shown);
    }
}

TEST(ErrorBox, AMissingStringShowsAnEmptyTextAndALongCodeIsCut) {
    ProgramWindow &w = ProgramWindow::get();
    ErrorMessage(w.client, 9999, "17");
    EXPECT_EQ(LastBox().text, "");
    std::string longCode(300, '7');
    ErrorMessage(w.client, 6, longCode.c_str());
    // The text stops at 127 characters: the 22 of the prefix leave room for 105 of the 300 digits,
    // and the trailing blank is lost. LastBox reads into 512 bytes, so its own buffer is not what
    // cuts it.
    Box b = LastBox();
    EXPECT_EQ(b.text.size(), 127u);
    EXPECT_EQ(b.text, "Function failed, rc = " + std::string(127 - 22, '7'));
}

} // namespace
