// The device-capability decoders: device characteristics, interpreters,
// bins, fonts, jobs and storage.
#include "bidi_test_util.h"

#include <gtest/gtest.h>

namespace {

// The device reply has no count header: its record starts at offset 0 and takes 60 bytes, three
// 32-bit text offsets last. The expected lines follow the order of display, which is not the order
// of storage: minorRev, stored at 2, comes before majorRev, stored at 0, and markingTech, stored
// at 16, comes after lengthUnits, stored at 21. The comparison is exact, so trailing spaces count.
TEST(Device, EveryFieldInItsOrderWithLabelsAndSpecials) {
    ReplyBuffer b;
    // Offsets 4 and 8 hold 16 bits all set: they read 65535 and are followed by an {Unknown} line,
    // while the 1 at offset 6 between them gets no extra line.
    b.u16(0, 2).u16(2, 1).u16(4, 0xFFFF).u16(6, 1).u16(8, 0xFFFF).u16(10, 0).u16(12, 3).u16(14, 10);
    // duplexCaps at offset 20 is a set of bits, not a code: 3 has bits 0 and 1 set and gives two
    // label lines, whereas the code 3 in colorCaps at 17 gives one.
    b.u8(16, 4).u8(17, 3).u16(18, 256).u8(20, 3).u8(21, 6).u16(22, 600).u16(24, 1200).u16(26, 20);
    b.u8(28, 0).u8(29, 0xFF).u8(30, 2).u8(31, 3).u8(32, 1).u8(33, 0).u8(34, 14).u8(35, 0);
    // The 32-bit memory field at 44 is shown signed, so 0xFFFFFFFF reads -1. The values at 48, 52
    // and 56 are text offsets from the start of the buffer, and the 0 at 52 is shown as NULL.
    b.u32(36, 65536).u16(40, 4).u16(42, 0).u32(44, 0xFFFFFFFF).u32(48, 60).u32(52, 0).u32(56, 70);
    // The first text may start at 60 because the record ends there. With its zero it fills 60 to
    // 68, so the one at 70 does not overwrite it.
    b.str(60, "VX Laser").str(70, "SN-0042");
    EXPECT_EQ(Body(BIDI_Q_DEVICE, b), (V{"BIDI_Q_DEVICE:",
                                         "PRTDEVCHAR=",
                                         "minorRev  - 1",
                                         "majorRev  - 2",
                                         "LogicalConnections - 65535 ",
                                         "{Unknown}",
                                         "PhysicalConnections - 1 ",
                                         "ActiveConnections - 65535 ",
                                         "{Unknown}",
                                         "usReserved - 0 ",
                                         "extensionRev - 3 ",
                                         "maxJobsComplete - 10 ",
                                         "colorCaps - 3 ",
                                         "{4-primary(CMYK) Color}",
                                         "colorlevels - 256 ",
                                         "duplexCaps - 3 ",
                                         "{Short edge binding duplex Capable}",
                                         "{Long edge binding duplex Capable}",
                                         "lengthUnits - 6 ",
                                         "{millimetres]",
                                         "markingTech - 4",
                                         "{Aqueous Ink Jet}",
                                         "horizRes - 600 ",
                                         "vertRes - 1200 ",
                                         "speed - 20 ",
                                         "speedUnits - 0 ",
                                         "{Impressions or sheets per minute}",
                                         "counterUnits - 255 ",
                                         "{Unknown}",
                                         "interpreters - 2 ",
                                         "inputs - 3 ",
                                         "outputs - 1 ",
                                         "options - 0 ",
                                         "msgLanguage - 14 ",
                                         "{Portugese}",
                                         "ubReserved - 0 ",
                                         "maxReceivePacketSize - 65536 ",
                                         "maxOutstandingCmds - 4 ",
                                         "usReserved1 - 0 ",
                                         "memory - -1 ",
                                         "pszPrinterName - VX Laser ",
                                         "pszRevision - NULL ",
                                         "pszSerialNo - SN-0042 "}));
}

// The line after a labelled field of PRTDEVCHAR, for one value.
std::string LineAfter(size_t off, ULONG value, const std::string &valueLine) {
    // Just one byte is set and the rest of the record stays zero, so a field that follows without
    // a label shows as 0. The cases rely on this when they name the next field line.
    ReplyBuffer b;
    b.u8(off, value);
    V body = Body(BIDI_Q_DEVICE, b);
    // Writing the bound as i + 1 keeps the loop from running on an empty body, where size() - 1
    // would wrap around, and keeps body[i + 1] inside the vector.
    for (size_t i = 0; i + 1 < body.size(); ++i)
        if (body[i] == valueLine)
            return body[i + 1];
    // This text matches no expected line, so a value line that is missing or spelled differently
    // fails the case instead of passing unnoticed.
    return "(no value line)";
}

// Several cases sit on both sides of the end of a label group: lengthUnits 8 has a label and 9 has
// none, markingTech 13 and 14 likewise, and speedUnits 15 and 16. A value without a label adds no
// line at all, so the next field follows directly: after lengthUnits 9 comes "markingTech - 0".
TEST(Device, LabelGroupsGiveOneLabelOnlyForDefinedValues) {
    struct Case {
        size_t off;
        ULONG value;
        const char *valueFmt;
        const char *next; // the label, or the field line that follows when there is none
    } cases[] = {
        {17, 0, "colorCaps - %u ", "{Monochrome}"},
        {17, 5, "colorCaps - %u ", "colorlevels - 0 "},
        {17, 0xFE, "colorCaps - %u ", "{Other}"},
        {20, 0, "duplexCaps - %u ", "lengthUnits - 0 "},
        {20, 4, "duplexCaps - %u ", "{Tumble duplex Capable}"},
        {21, 0, "lengthUnits - %u ", "{.001 inches}"},
        {21, 8, "lengthUnits - %u ", "{1/1440 inch}"},
        {21, 9, "lengthUnits - %u ", "markingTech - 0"},
        {16, 13, "markingTech - %u", "{E-beam}"},
        {16, 14, "markingTech - %u", "horizRes - 0 "},
        {28, 15, "speedUnits - %u ", "{Thousands of lines per minute}"},
        {28, 16, "speedUnits - %u ", "counterUnits - 0 "},
        {29, 9, "counterUnits - %u ", "{Tens of characters}"},
        {34, 15, "msgLanguage - %u ", "{Finish}"},
        {34, 0xFF, "msgLanguage - %u ", "{Unknown}"},
        {34, 16, "msgLanguage - %u ", "ubReserved - 0 "},
    };
    for (const Case &c : cases) {
        char valueLine[64];
        // The finished line is both what LineAfter searches for and what a failure prints. The
        // formats differ in their trailing space, markingTech having none, so they are kept per
        // case.
        snprintf(valueLine, sizeof valueLine, c.valueFmt, c.value);
        EXPECT_EQ(LineAfter(c.off, c.value, valueLine), c.next) << valueLine;
    }
}

// With bit 0 clear, 0 gives no line and 2 gives just the "not supported" line. With bit 0 set,
// 0x83 also has bits 1 and 7 and gives two lines, while 1 alone gives none. 0x129 has bits 3, 5
// and 8 besides bit 0, yet two lines are expected.
TEST(Interpreters, FeaturesAreOnlyDecodedWhenBitZeroSaysTheyAreValid) {
    struct Case {
        ULONG features;
        V lines;
    } cases[] = {
        {0x00000000, {}},
        {0x00000001, {}},
        {0x00000002, {"{Features not supported by printer}"}},
        {0x00000083,
         {"{Interpreter Can save state on switching}", "{Interpreter Supports soft resource fault handling}"}},
        {0x00000129, {"{Interpreter Reports resident font information}", "{Interpreter Reports download font info}"}},
    };
    for (const Case &c : cases) {
        ReplyBuffer b;
        // The list replies begin with two 32-bit counts, total at 0 and returned at 4, so the
        // first entry is at 8. Offset 12 is therefore byte 4 of the interpreter entry.
        b.u32(0, 1).u32(4, 1).u32(12, c.features);
        V body = Body(BIDI_Q_INTERPRETER, b);
        // Index 5 is the features line: title, two counts, structure line and logicalUnit come
        // before it. The assertion stops the test before that index is read from a shorter body.
        ASSERT_GT(body.size(), 5u);
        EXPECT_EQ(body[5], "features -" + std::to_string(c.features));
        V got(body.begin() + 6, body.begin() + 6 + static_cast<long>(c.lines.size()));
        EXPECT_EQ(got, c.lines) << c.features;
        // Finding the next field right after the expected labels shows that no further label was
        // printed, which comparing the slice alone would not reveal.
        EXPECT_EQ(body[6 + c.lines.size()], "bReserved - 0 ") << c.features;
    }
}

TEST(Interpreters, AnEntryWithItsSpecialValues) {
    ReplyBuffer b;
    // Total 3 with returned 1 gives a single entry: the returned count governs how many are
    // decoded, the total is merely shown.
    b.u32(0, 3).u32(4, 1);
    // All ones is tested at three widths: 32 bits for memory, 16 for fontcount and 8 for inputs
    // and outputs. Memory is shown signed, so its label's dash and the sign make "--1"; the
    // narrower fields read 65535 and 255.
    b.u8(8, 2).u8(9, 1).u16(10, 7).u32(12, 0).u32(16, 0xFFFFFFFF).u16(20, 0xFFFF).u8(22, 0xFF).u8(23, 0xFF);
    // The text offset 40 counts from the start of the buffer, not from the entry at 8, which ends
    // before 32.
    b.u16(24, 300).u16(26, 600).u32(28, 40).str(40, "PCL");
    const char *na = "{Printer not able to supply information}";
    EXPECT_EQ(Body(BIDI_Q_INTERPRETER, b),
              (V{"BIDI_Q_INTERPRETER:", "cTotal - 3  ", "cReturned - 1 ", " PRTINTERP", "logicalUnit -2",
                 "features -0", "bReserved - 1 ", "usreserved -7", "memory  --1", na, "fontcount -65535", na,
                 "inputs -255", na, "outputs -255", na, "horizRes -300", "vertRes -600", "pszInterpreter-PCL"}));
}

TEST(Lists, NoEntriesGiveTheTwoCountLinesWhateverTheTotal) {
    struct Case {
        ULONG cmd;
        const char *total;
    } cases[] = {
        {BIDI_Q_INTERPRETER, "cTotal - 5  "}, {BIDI_Q_INPUTBINS, "cTotal - 5"},
        {BIDI_Q_OUTPUTBINS, "cTotal - 5  "},  {BIDI_Q_FONTS, "cTotal - 5"},
        {BIDI_Q_JOBS_COMPLETE, "cTotal - 5"}, {BIDI_Q_JOBS_QUEUED, "cTotal - 5  "},
        {BIDI_Q_STORAGE, "cTotal - 5  "},
    };
    for (const Case &c : cases) {
        ReplyBuffer b;
        b.u32(0, 5).u32(4, 0);
        V body = Body(c.cmd, b);
        // Three lines are the title and the two counts. The assertion also guards the two indexed
        // reads below.
        ASSERT_EQ(body.size(), 3u) << c.cmd;
        EXPECT_EQ(body[1], c.total);
        EXPECT_EQ(body[2], "cReturned - 0 ");
    }
}

// The returned count comes from the reply and cannot be relied on to fit. The decoder is expected
// to stop at the last entry that lies whole in the buffer, without printing part of another.
TEST(Lists, ACountPastTheBufferStopsAfterTheLastWholeEntry) {
    struct Case {
        ULONG cmd;
        size_t cbEntry;
        const char *name;
    } cases[] = {
        {BIDI_Q_INTERPRETER, 24, " PRTINTERP"}, {BIDI_Q_INPUTBINS, 36, "PRTINPUTS ="},
        {BIDI_Q_OUTPUTBINS, 16, "PRTOUTPUTS ="}, {BIDI_Q_FONTS, 24, "PRTFONTS ="},
        {BIDI_Q_JOBS_QUEUED, 20, "PRTJOBS ="},  {BIDI_Q_STORAGE, 24, "PRTSTORAGE ="},
    };
    for (const Case &c : cases) {
        ReplyBuffer b;
        b.u32(0, 0xFFFFFFFF).u32(4, 0xFFFFFFFF);
        V body = Body(c.cmd, b);
        size_t entries = 0;
        for (const std::string &l : body)
            entries += l == c.name;
        // Eight bytes go to the counts and the division drops the remainder: 4088 / 24 is 170
        // entries, 4088 / 36 is 113, 4088 / 16 is 255 and 4088 / 20 is 204. If an entry layout
        // changes size, cbEntry in the table must follow.
        EXPECT_EQ(entries, (4096 - 8) / c.cbEntry) << c.name;
        EXPECT_EQ(body[2], "cReturned - -1 ");
    }
}

TEST(Lists, EachEntryStartsWithItsStructureLine) {
    ReplyBuffer b;
    b.u32(0, 2).u32(4, 2);
    // Font entries are 24 bytes, so the two start at 8 and 32 and end at 56, where the name text
    // is placed. The second entry leaves its name offset 0 and must show NULL rather than repeat
    // the first one's name.
    b.u8(8 + 0, 1).u32(8 + 4, 9).u32(8 + 12, 1).u32(8 + 16, 56);
    b.u8(32 + 0, 2).u32(32 + 4, 10).u32(32 + 12, 4).u32(32 + 16, 0);
    b.str(56, "Courier");
    V body = Body(BIDI_Q_FONTS, b);
    V expect = {"BIDI_Q_FONTS ", "cTotal - 2", "cReturned - 2 ",
                "PRTFONTS =", "interpreterID - 1", "storageTypeID - 0 ", "{First font storage type identifier}",
                "storageMedia  - 9", "reserved  - 0", "fontID   - 0", "Technology  - 1", "{ATM TYPE 1}",
                "pszName  - Courier", "pszDescription  - NULL",
                "PRTFONTS =", "interpreterID - 2", "storageTypeID - 0 ", "{First font storage type identifier}",
                "storageMedia  - 10", "reserved  - 0", "fontID   - 0", "Technology  - 4", "{Bitmap}",
                "pszName  - NULL", "pszDescription  - NULL"};
    EXPECT_EQ(body, expect);
}

TEST(Fonts, SpecialValuesAndStorageLabels) {
    ReplyBuffer b;
    b.u32(0, 1).u32(4, 1);
    // The reserved byte is stored at entry offset 1 but displayed after storageMedia. storageMedia
    // 0xFFFFFFFE reads -2 and has a label of its own; Technology 7 has none, so its line is
    // followed directly by pszName.
    b.u8(8, 0).u8(9, 5).u16(10, 0xFFFF).u32(12, 0xFFFFFFFE).u32(16, 0xFFFFFFFF).u32(20, 7);
    EXPECT_EQ(Body(BIDI_Q_FONTS, b),
              (V{"BIDI_Q_FONTS ", "cTotal - 1", "cReturned - 1 ", "PRTFONTS =", "interpreterID - 0",
                 "storageTypeID - 65535 ", "{Unknown}", "storageMedia  - -2", "{Font Details list aborted}",
                 "reserved  - 5", "fontID   - -1", "{Font Identifier is unknown.}", "Technology  - 7",
                 "pszName  - NULL", "pszDescription  - NULL"}));
}

// Form sizes come in groups with gaps between them, and the table probes group ends, such as 0x1C
// against 0x1D and 0x25 against 0x26. Unlike the device fields, an undefined code still gets a
// line, "{Invalid}".
TEST(InputBins, TheFormSizeTableGroupsAndInvalidCodes) {
    struct Case {
        ULONG code;
        const char *label;
    } cases[] = {
        {0x00, "{Reserved}"},
        {0x01, "{A(8 1/2*11 U.S)}"},
        {0x05, "{E(34*44)]"},
        {0x09, "{Executive(7 1/4*10 1/2)}"},
        {0x0A, "{Invalid}"},
        {0x0B, "{Invalid}"},
        {0x10, "{4AO(1682*2378)}"},
        {0x1C, "{A10(26*37)}"},
        {0x1D, "{Invalid}"},
        {0x20, "{RA0(860*1220)}"},
        {0x25, "{SRA2(450*640)}"},
        {0x26, "{Invalid}"},
        {0x30, "{B0(1000*1414)}"},
        {0x3A, "{B10(31*44)}"},
        {0x40, "{C0(917*1297)}"},
        {0x48, "{C8(57*81)}"},
        {0x49, "{Invalid}"},
        {0x50, "{EnvelopeC3(324*458)}"},
        {0x55, "{EnvelopeB6/C4(125*324)}"},
        {0x5A, "{EnvelopeC7(81*114)}"},
        {0x60, "{PostCard(100*148Japanese mm)}"},
        {0x63, "{Envelope Long4(90*205 Japanese mm)}"},
        {0x64, "{Invalid}"},
        {0x70, "{B0(1030*1456JIS B Series)}"},
        {0x7A, "{B10(32*45)}"},
        {0x80, "{Envelope7-3/4(3 7/8*7 1/2)}"},
        {0x82, "{Envelope 10(4 1/4*9 1/2)}"},
        {0x83, "{Invalid}"},
        {0xFD, "{Invalid}"},
        {0xFE, "{Other}"},
        {0xFF, "{Unknown}"},
    };
    for (const Case &c : cases) {
        ReplyBuffer b;
        b.u32(0, 1).u32(4, 1).u8(8 + 7, c.code);
        V body = Body(BIDI_Q_INPUTBINS, b);
        // Fixed indexes work here because formSize is the one entry field that varies: the others
        // stay zero, so the same lines precede it in each case.
        ASSERT_GT(body.size(), 14u);
        EXPECT_EQ(body[12], "formSize  - " + std::to_string(c.code) + " ");
        EXPECT_EQ(body[13], c.label) << c.code;
    }
}

TEST(InputBins, AnEntryWithSpecialsOnTheRightMarginsOnly) {
    ReplyBuffer b;
    b.u32(0, 4).u32(4, 1);
    size_t e = 8;
    // formSize 0x16 is shown in decimal as 22, followed by its A4 label.
    b.u8(e, 0xFF).u8(e + 4, 2).u8(e + 5, 1).u8(e + 6, 2).u8(e + 7, 0x16).u32(e + 8, 0xFFFFFFFF);
    b.u16(e + 12, 0xFFFF).u16(e + 14, 297).u16(e + 16, 210).u16(e + 18, 0xFFFF);
    // Top and right margins are all ones and get the explaining line; bottom 5 and left 10 do not.
    // The 36-byte entry ends at 44, which is where its text begins.
    b.u16(e + 20, 0xFFFF).u16(e + 22, 5).u16(e + 24, 10).u16(e + 26, 0xFFFF).u32(e + 28, 44).u32(e + 32, 0);
    b.str(44, "Tray 2");
    const char *size = "{Printer not able to supply info. size unknown}";
    const char *margin = "{Printer cannot determine this value.}";
    EXPECT_EQ(Body(BIDI_Q_INPUTBINS, b),
              (V{"BIDI_Q_INPUTBINS:", "cTotal - 4", "cReturned - 1 ", "PRTINPUTS =", "logicalUnit - 255 ",
                 "{Bin returned from physical printer(not interpreter).}", "bReserved  - 0 ", "usReserved - 0 ",
                 "inputID - 2 ", "feedType - 1 ", "{Sheet feed auto}", "formChar  - 2 ", "{Envelope}",
                 "formSize  - 22 ", "{A4(210*297)}", "maxCapacity - -1 ",
                 "{Printer not able to supply information}", "maxCrossFormSize - 65535 ", size,
                 "maxFeedFormSize  - 297 ", "curCrossFormSize - 210 ", "curFeedFormSize  - 65535 ", size,
                 "topMargin  - 65535 ", margin, "botMargin  - 5 ", "leftMargin - 10 ", "rightMargin - 65535 ",
                 margin, "pszInput - Tray 2 ", "pszForm - NULL "}));
}

TEST(OutputBins, FeatureBitsAndSpecials) {
    ReplyBuffer b;
    b.u32(0, 1).u32(4, 1);
    // Both feature bytes are bit sets with one line per set bit here: 0xC1, shown as 193, has bits
    // 0, 6 and 7 and gives three lines, and 0x06 has bits 1 and 2 and gives two.
    b.u8(8, 0xFF).u8(9, 0).u16(10, 0).u8(12, 1).u8(13, 3).u8(14, 0xC1).u8(15, 0x06).u32(16, 0xFFFFFFFF);
    b.u32(20, 24).str(24, "Face down bin");
    EXPECT_EQ(Body(BIDI_Q_OUTPUTBINS, b),
              (V{"BIDI_Q_OUTPUTBINS: ", "cTotal - 1  ", "cReturned - 1 ", "PRTOUTPUTS =", "logicalUnit - 255 ",
                 "{Bin returned from physical printer not interpreter.}", "bReserved - 0 ", "usReserved  - 0 ",
                 "outputID  - 1 ", "positions  - 3 ", "features1 - 193 ", "{Face up}", "{Reserved}",
                 "{Reserved}", "features2   - 6 ", "{Binding available}", "{Punching available}",
                 "maxCapacity - -1 ", "{Printer cannot determine this value.}", "pszOutput   - Face down bin "}));
}

// processTime is a 32-bit field whose "unable" value is 0x0000FFFF. With all 32 bits set it reads
// -1 and gets no such line, although sheets, set to the same 0xFFFFFFFF, does. Testing both fields
// alike in the decoder would break one of these cases.
TEST(Jobs, ProcessTimeIsUnknownOnlyAtSixteenBitsAllSet) {
    struct Case {
        ULONG processTime;
        bool special;
    } cases[] = {{0xFFFF, true}, {0xFFFFFFFF, false}, {12, false}};
    for (const Case &c : cases) {
        ReplyBuffer b;
        b.u32(0, 1).u32(4, 1).u8(8, 1).u16(10, 2).u32(12, 77).u32(16, c.processTime).u32(20, 0xFFFFFFFF);
        b.u32(24, 3);
        const char *unable = "{Interpreter unable to return information.}";
        V expect = {"BIDI_Q_JOBS_COMPLETE ", "cTotal - 1", "cReturned - 1 ", "PRTJOBS =", "interpreterID  - 1 ",
                    "bReserved  - 0 ", "jobStatus  - 2 ", "{Printing}", "jobID  - 77 ",
                    "processTime  - " + std::to_string(static_cast<int32_t>(c.processTime)) + " "};
        // The extra line belongs between processTime and sheets, so it has to be added before the
        // remaining lines are appended.
        if (c.special)
            expect.push_back(unable);
        for (const char *l : {"sheets  - -1 ", unable, "impressions  - 3 "})
            expect.push_back(l);
        EXPECT_EQ(Body(BIDI_Q_JOBS_COMPLETE, b), expect) << c.processTime;
    }
}

TEST(Jobs, QueuedJobsDifferOnlyInTitleAndTotalLine) {
    ReplyBuffer b;
    // Status 4 is set so that the compared lines include a status label; index 7 below is that
    // label, right after the jobStatus line.
    b.u32(0, 1).u32(4, 1).u16(10, 4);
    V complete = Body(BIDI_Q_JOBS_COMPLETE, b);
    V queued = Body(BIDI_Q_JOBS_QUEUED, b);
    ASSERT_EQ(complete.size(), queued.size());
    EXPECT_EQ(queued[0], "BIDI_Q_JOBS_QUEUED ");
    EXPECT_EQ(queued[1], "cTotal - 1  ");
    // Comparison starts at index 2 because the title and the total line differ, the latter by two
    // trailing spaces.
    EXPECT_EQ(V(complete.begin() + 2, complete.end()), V(queued.begin() + 2, queued.end()));
    EXPECT_EQ(queued[7], "{Paused}");
}

TEST(Storage, RawOffsetsInHexAndTheirStrings) {
    ReplyBuffer b;
    b.u32(0, 1).u32(4, 1);
    // A storage entry shows each text twice, first its raw offset in hexadecimal without a prefix,
    // then the text: 0x2C gives "2C" and the string at byte 44. Offset 0 gives "0" and then NULL.
    b.u32(8, 0xFFFFFFFE).u32(12, 3).u32(16, 1024).u32(20, 512).u32(24, 0x2C).u32(28, 0);
    b.str(0x2C, "Flash card");
    EXPECT_EQ(Body(BIDI_Q_STORAGE, b),
              (V{"BIDI_Q_STORAGE ", "cTotal - 1  ", "cReturned - 1 ", "PRTSTORAGE =", "ulType  - -2 ",
                 "{Other type of media}", "ulID  - 3 ", "ulSize  - 1024 ", "ulAvail  - 512 ", "ulpszName  - 2C ",
                 "pszName  - Flash card ", "ulpszDescription  - 0 ", "pszDescription - NULL "}));
}

} // namespace
