// The status packet walk and the alert structure.
#include "bidi_test_util.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

namespace {

using Bytes = std::vector<BYTE>;

// A packet: three status bytes, then the ten sections in order, each
// given as its bytes (count first); sections not given are empty.
ReplyBuffer Packet(BYTE status, BYTE alerts1, BYTE alerts2, std::vector<Bytes> sections = {}) {
    Bytes all = {status, alerts1, alerts2};
    // A section not given becomes a single count byte of 0. The sections have no offsets and are
    // found only by walking over the ones before, so all ten counts must be present for later
    // sections to line up.
    sections.resize(10, Bytes{0});
    for (const Bytes &s : sections)
        all.insert(all.end(), s.begin(), s.end());
    ReplyBuffer b;
    b.raw(0, all);
    return b;
}

// Two lines per section, so section i starts at index 2 * i. The tests below cut slices out of
// this list by that rule; a line added or removed here shifts all of them. The uneven trailing
// spaces are part of the expected text.
const V kEmptySections = {
    "Input Alert count = 0",        "{No Input alerts active}",
    "Output Alert Count = 0",       "{No Output alerts active}",
    "Jam Alert count = 0 ",         "{No Jam alerts active}",
    "Operator Alert count = 0 ",    "{No operator alerts active}",
    "Warning Alert count = 0 ",     "{No warning alerts active}",
    "Service Required Alert count = 0 ", "{No Service required alerts active}",
    "Configuration Alert count = 0 ",    "{No Configuration change alerts active}",
    "Supplies Levels count = 0 ",   "{No Supplies Levels}",
    "Supplies Alert count = 0 ",    "{No supplies alerts active}",
    "Printer Statistics count = 0 ", "{No supplies Levels}",
};

// The first list is taken by value and returned, so the caller's list, kEmptySections included, is
// left unchanged.
V Concat(V a, const V &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StatusPacket, ThreeZeroBytesAndTenEmptySections) {
    EXPECT_EQ(Body(BIDI_Q_STATUS, Packet(0, 0, 0)),
              Concat({"BIDI_Q_STATUS ", "PrinterStatus=0 ", "deviceAlerts1=0 ", "deviceAlerts2=0 "},
                     kEmptySections));
}

// Bit 0 of the status byte says whether the other bits mean anything: 0x0E has three bits set but
// gives no labels, while 0x0F gives four. The bits tested in the upper halves, as in 0xF1 and
// 0xF0, have no labels and appear only in the hexadecimal value.
TEST(StatusPacket, StatusAndDeviceAlertBits) {
    struct Case {
        BYTE status, alerts1, alerts2;
        V lines; // up to the first section's count line
    } cases[] = {
        {0x0E, 0, 0, {"PrinterStatus=E ", "deviceAlerts1=0 ", "deviceAlerts2=0 "}},
        {0x05,
         0,
         0,
         {"PrinterStatus=5 ", "{Prot. conv. can determine printer status}", "{Printer Offline}",
          "deviceAlerts1=0 ", "deviceAlerts2=0 "}},
        {0x0F,
         0x0F,
         0x0F,
         {"PrinterStatus=F ", "{Prot. conv. can determine printer status}", "{Power on initialization}",
          "{Printer Offline}", "{Printer Busy}", "deviceAlerts1=F ", "{Printing supply alert}", "{Paper Jam alert}",
          "{Output alert}", "{Input alert}", "deviceAlerts2=F ", "{Config change alert}", "{Warning alert}",
          "{Device Service Required alert} ", "{Operator Intervention required alert}"}},
        {0xF1,
         0xF0,
         0x30,
         {"PrinterStatus=F1 ", "{Prot. conv. can determine printer status}", "deviceAlerts1=F0 ",
          "deviceAlerts2=30 "}},
    };
    for (const Case &c : cases) {
        V body = Body(BIDI_Q_STATUS, Packet(c.status, c.alerts1, c.alerts2));
        // The body is the title, the lines of the row and the twenty lines of the empty sections.
        // This count catches an extra label, which the slice compared next could miss.
        ASSERT_EQ(body.size(), 1 + c.lines.size() + kEmptySections.size());
        EXPECT_EQ(V(body.begin() + 1, body.begin() + 1 + static_cast<long>(c.lines.size())), c.lines);
    }
}

TEST(StatusPacket, InputAndOutputEntriesWithUnalignedStatus) {
    // Input entries start at offset 4: the 16-bit status lies at 5 (odd).
    ReplyBuffer b = Packet(0, 0, 0,
                           {{2, 7, 0x13, 0x80, 9, 0x2A, 0x00},
                            {1, 3, 0x08, 0x80}});
    V body = Body(BIDI_Q_STATUS, b);
    // The status is stored low byte first: 0x13, 0x80 is 0x8013 = 32787. It splits into 0x8000 for
    // the active alert, 0x10 for the broken tray and level 3. 0x002A = 42 splits into 0x20, 0x08
    // and level 2, and the output status 0x8008 = 32776 has level 0.
    V expect = {"BIDI_Q_STATUS ", "PrinterStatus=0 ", "deviceAlerts1=0 ", "deviceAlerts2=0 ",
                "Input Alert count = 2", "Input ID = 7  Status = 32787 ", "{Unavailable/broken}", "{Alert Active}",
                "Level = 3 ", "Input ID = 9  Status = 42 ", "{Tray Missing}", "{Busy/Temporarily Unavailable}",
                "Level = 2 ", "Output Alert Count = 1", "Output ID = 3  Status = 32776", "{Tray Missing}",
                "{AlertActive}", "Level = 0 "};
    // Skips the two lines each of the input and output sections, which are filled here.
    expect = Concat(expect, V(kEmptySections.begin() + 4, kEmptySections.end()));
    EXPECT_EQ(body, expect);
}

TEST(StatusPacket, JamsSupplyLevelsAndStatistics) {
    std::vector<Bytes> sections(10, Bytes{0});
    // Jam entries are two bytes, location and ID, both shown in hexadecimal. Location 4 has a
    // label and 0x0C has none, which must not disturb the walk to the next entry.
    sections[2] = {2, 4, 1, 0x0C, 0xAB};
    // Location, ID and then a 16-bit status, low byte first: 0x8006 is the alert bit plus level 6.
    sections[7] = {1, 2, 5, 0x06, 0x80};
    // A code and a 32-bit value with its low byte first, so five bytes per entry: 0x10, 0x27, 0, 0
    // is 0x2710 = 10000. All bits set show as -1. Code 9 has no label.
    sections[9] = {2, 1, 0x10, 0x27, 0x00, 0x00, 0x09, 0xFF, 0xFF, 0xFF, 0xFF};
    V body = Body(BIDI_Q_STATUS, Packet(0, 0, 0, sections));
    V jam = {"Jam Alert count = 2 ", "JamLocationCode = 4 ID = 1 ", "{Duplex}", "JamLocationCode = C ID = AB "};
    V supply = {"Supplies Levels count = 1 ", "SuppliesLocation = 2 ID = 5 ", "{AlertActive}", "Level = 6 "};
    V stats = {"Printer Statistics count = 2 ", "PrinterStatsCode = 1 Value = 10000 ",
               "{Total Counter Units Printed In PrinterLife}", "PrinterStatsCode = 9 Value = -1 "};
    V expect = {"BIDI_Q_STATUS ", "PrinterStatus=0 ", "deviceAlerts1=0 ", "deviceAlerts2=0 "};
    // The expected text is put together in section order: sections 0 and 1 empty, the jams, 3 to 6
    // empty, the supply levels, 8 empty, then the statistics.
    expect = Concat(expect, V(kEmptySections.begin(), kEmptySections.begin() + 4));
    expect = Concat(expect, jam);
    expect = Concat(expect, V(kEmptySections.begin() + 6, kEmptySections.begin() + 14));
    expect = Concat(expect, supply);
    expect = Concat(expect, V(kEmptySections.begin() + 16, kEmptySections.begin() + 18));
    expect = Concat(expect, stats);
    EXPECT_EQ(body, expect);
}

// These five sections share one entry form: code, message length, message bytes. The length moves
// the walk on, while a zero inside the message ends only the shown text: the supplies row has
// length 2 but prints just R. The closing space after the message is missing in the warning
// section alone. Service code 3 has no label, yet its message still follows.
TEST(StatusPacket, MessageSectionsWithTheirLabelsAndLengths) {
    struct Case {
        int section; // 3..6 and 8
        Bytes bytes;
        V lines;
    } cases[] = {
        // Length 0: no message line, and the next entry two bytes later.
        {3,
         {2, 1, 0, 2, 5, 'H', 'E', 'L', 'L', 'O'},
         {"Operator Alert count = 2 ", "OpAlertCode = 1 Msglen = 0 ", "{Cover or Door Open}",
          "OpAlertCode = 2 Msglen = 5 ", "{Waste Toner Box Full}", "Msg = HELLO "}},
        {4,
         {1, 6, 3, 'L', 'o', 'w'},
         {"Warning Alert count = 1 ", "WarningAlertCode = 6 Msglen = 3 ", "{Fusing Supplies Low}", "Msg = Low"}},
        {5,
         {1, 3, 1, 'E'},
         {"Service Required Alert count = 1 ", "ServiceAlertCode = 3 Msglen = 1 ", "Msg = E "}},
        {6,
         {1, 0xFE, 2, 'O', 'K'},
         {"Configuration Alert count = 1 ", "ConfigChangeAlertCode = FE Msglen = 2 ",
          "{Configuration Change(Printer unable to classify change)}", "Msg = OK "}},
        {8,
         {1, 3, 2, 'R', 0},
         {"Supplies Alert count = 1 ", "SuppliesAlertCode = 3 Msglen = 2 ", "{Ribbon Out}", "Msg = R "}},
    };
    // Where each section's two lines stand in kEmptySections.
    const int first[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18};
    for (const Case &c : cases) {
        std::vector<Bytes> sections(10, Bytes{0});
        sections[c.section] = c.bytes;
        V body = Body(BIDI_Q_STATUS, Packet(0, 0, 0, sections));
        V expect = {"BIDI_Q_STATUS ", "PrinterStatus=0 ", "deviceAlerts1=0 ", "deviceAlerts2=0 "};
        // The empty lines of the sections before the tested one, then its own lines, then the rest
        // from two lines further on, where the next section begins.
        expect = Concat(expect, V(kEmptySections.begin(), kEmptySections.begin() + first[c.section]));
        expect = Concat(expect, c.lines);
        expect = Concat(expect, V(kEmptySections.begin() + first[c.section] + 2, kEmptySections.end()));
        EXPECT_EQ(body, expect) << c.section;
    }
}

TEST(StatusPacket, TheWalkStopsWhereTheNextByteLiesPastTheBuffer) {
    // Operator alerts of 255 messages of 255 bytes each: the walk runs off
    // the 4096-byte buffer in the sixteenth message.
    Bytes op = {255};
    for (int i = 0; i < 255; ++i) {
        op.push_back(1);
        op.push_back(255);
        op.insert(op.end(), 255, 'm');
    }
    ReplyBuffer b;
    Bytes all = {0, 0, 0, 0, 0, 0};
    all.insert(all.end(), op.begin(), op.end());
    // Cuts 7 + 255 * 257 = 65542 bytes down to the buffer size. The count byte still promises 255
    // messages, so only the check against the buffer end can stop the walk. Messages start at 7,
    // and the sixteenth at 7 + 15 * 257 = 3862; its text would need bytes up to 4118.
    all.resize(4096);
    b.raw(0, all);
    V body = Body(BIDI_Q_STATUS, b);
    // Title, three status lines, three empty sections, the count, then 15
    // whole messages of three lines and the sixteenth's code and label.
    ASSERT_EQ(body.size(), 1u + 3 + 6 + 1 + 15 * 3 + 2);
    EXPECT_EQ(body.back(), "{Cover or Door Open}");
    // The last three lines are the fifteenth message's text, then the sixteenth's code line and
    // label. The text that does not fit is dropped whole, not shown in part.
    EXPECT_EQ(body[body.size() - 3], "Msg = " + std::string(255, 'm') + " ");
}

// An entry whose fixed part is cut writes nothing, not even its ID: the status at offsets 5 and 6
// needs a size of 7. With it the entry adds four lines: ID with status, two labels and the level.
TEST(StatusPacket, ACutPacketKeepsTheLinesWrittenBeforeTheCut) {
    struct Case {
        size_t size;
        size_t lines;
    } cases[] = {
        {1, 2},  // PrinterStatus
        {4, 5},  // and the input count line
        {6, 5},  // the first entry's status is cut
        {7, 9},  // the first entry whole
    };
    Bytes packet = {0, 0, 0, 2, 7, 0x13, 0x80, 9, 0x2A};
    for (const Case &c : cases) {
        ReplyBuffer b(c.size);
        for (size_t i = 0; i < c.size; ++i)
            b.u8(i, packet[i]);
        Lines l;
        BIDILINESINK s = l.sink();
        // The reported length stays at 9 while the buffer given is shorter, so the walk must be
        // bounded by the buffer size and not by cbNeeded.
        DecodePrtQuery(&s, nullptr, BIDI_Q_STATUS, b.bytes.data(), b.bytes.size(), 9, 0, "SRV", "LPT1", 1);
        EXPECT_EQ(l.all.size(), kHeaderLines + c.lines) << c.size;
    }
}

// ---------------------------------------------------------------------------

ReplyBuffer Alert(ULONG portName, ULONG category, ULONG type, BYTE interpreter, USHORT severity, ULONG msg) {
    ReplyBuffer b;
    // The structure takes 28 bytes. Its two strings, at 0 and 24, are 32-bit addresses and not
    // offsets as in the other answers, which is why the tests below deal with readable ranges.
    b.u32(0, portName).u32(4, category).u32(8, type).u8(12, interpreter).u8(13, 0).u16(14, severity);
    b.u32(16, 100).u32(20, 42).u32(24, msg);
    return b;
}

// An address of 0 means there is no string and prints NULL, without the range check's "not
// readable" text.
TEST(Alert, LabelsAndNullStrings) {
    EXPECT_EQ(Body(BIDI_WAIT_ALERT, Alert(0, 1, 3, 0xFE, 2, 0)),
              (V{"BIDI_WAIT_ALERT ", "'PRTALERT' = ", "pszPortName  - NULL ", "ulCategory  - 1", "{Core Alert}",
                 "ulType -3 ", "{Paper Jam alert}", "interpreterID -254", "{Not applicable}", "bReserved -0",
                 "usServerity -2 ", "{Error,printing stopped}", "alertValue -100 ", "PrinterJobID -42 ",
                 "pszAlertMsg -NULL "}));
}

// The first row has values without any label in all four fields, so a default label added to one
// of them would show up here.
TEST(Alert, LabelGroupsForEachField) {
    struct Case {
        ULONG category, type;
        BYTE interpreter;
        USHORT severity;
        V labels; // the lines between the value lines, in order
    } cases[] = {
        {2, 0, 1, 4, {}},
        {0xD000, 17, 0, 0, {"{Extended Alert}", "{Timed alert}", "{Current Interpreter}", "{Informational}"}},
        {0xDFFF, 0xFFFFFFFF, 0xFF, 0xFF, {"{Max Extended Alert}", "{Other alert type}", "{Unknown}", "{Unknown}"}},
        {0, 18, 2, 0xFE, {"{Other}"}},
    };
    for (const Case &c : cases) {
        V body = Body(BIDI_WAIT_ALERT, Alert(0, c.category, c.type, c.interpreter, c.severity, 0));
        V labels;
        for (const std::string &l : body)
            if (l.front() == '{')
                labels.push_back(l);
        EXPECT_EQ(labels, c.labels) << c.category;
        // There are eleven lines besides the labels: title, structure name and nine fields. The
        // total shows that an unlabelled value adds no other line.
        EXPECT_EQ(body.size(), 11 + c.labels.size());
    }
}

// The addresses lie neither in the returned buffer nor in a range given by the caller, so they
// must be printed and not followed; reading them could crash the process.
TEST(Alert, AnAddressOutsideEveryCheckedRangeIsShownAsANumber) {
    V body = Body(BIDI_WAIT_ALERT, Alert(0x00001000, 1, 0, 0, 0, 0xDEADBEEF));
    EXPECT_EQ(body[2], "pszPortName  - (address 0x00001000 not readable) ");
    EXPECT_EQ(body.back(), "pszAlertMsg -(address 0xDEADBEEF not readable) ");
}

TEST(Alert, AddressesInsideARangeTheHostVouchesForAreRead) {
    // A low page, as the host's spooler hands out for alert strings.
    void *page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    // The alert holds only 32 bits of an address. MAP_32BIT asks for memory low enough to fit;
    // where there is none, the test has nothing to work with and is skipped.
    if (page == MAP_FAILED)
        GTEST_SKIP() << "no low memory on this machine";
    char *p = static_cast<char *>(page);
    strcpy(p, "LPT1");
    // Bytes 4090 to 4095 are the last of the range, so the read must stop at the range end after
    // six characters.
    memset(p + 4090, 'Z', 6); // a message that runs to the end of the range without its zero
    auto addr = [&](size_t off) { return static_cast<ULONG>(reinterpret_cast<uintptr_t>(p + off)); };
    BIDIADDRRANGE range = {reinterpret_cast<uintptr_t>(p), 4096};
    BIDIDECODEENV env = {nullptr, nullptr, &range, 1};
    V body = Body(BIDI_WAIT_ALERT, Alert(addr(0), 1, 0, 0, 0, addr(4090)), &env);
    EXPECT_EQ(body[2], "pszPortName  - LPT1 ");
    EXPECT_EQ(body.back(), "pszAlertMsg -ZZZZZZ ");
    // Without the range the same addresses are only numbers.
    V plain = Body(BIDI_WAIT_ALERT, Alert(addr(0), 1, 0, 0, 0, addr(4090)));
    EXPECT_NE(plain[2].find("not readable"), std::string::npos);
    munmap(page, 4096);
}

// Here the page itself is the reply buffer, and no range is passed: the returned buffer counts as
// readable by itself. The port name directly follows the 28-byte structure, and the message is the
// very last byte.
TEST(Alert, AnAddressInsideTheReturnedBufferIsRead) {
    void *page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (page == MAP_FAILED)
        GTEST_SKIP() << "no low memory on this machine";
    BYTE *buf = static_cast<BYTE *>(page);
    ULONG base = static_cast<ULONG>(reinterpret_cast<uintptr_t>(buf));
    ReplyBuffer a = Alert(base + 28, 1, 0, 0, 0, base + 4095);
    memcpy(buf, a.bytes.data(), 28);
    memcpy(buf + 28, "LPT2", 5);
    // No zero can follow inside the buffer, so the message must end after this one character.
    buf[4095] = 'Q';
    Lines l;
    BIDILINESINK s = l.sink();
    // cbNeeded is only 28, yet both strings lie behind it. The readable area is the full buffer
    // size of 4096.
    DecodePrtQuery(&s, nullptr, BIDI_WAIT_ALERT, buf, 4096, 28, 0, "SRV", "LPT1", 1);
    ASSERT_GT(l.all.size(), kHeaderLines + 2);
    EXPECT_EQ(l.all[kHeaderLines + 2], "pszPortName  - LPT2 ");
    EXPECT_EQ(l.all.back(), "pszAlertMsg -Q ");
    munmap(page, 4096);
}

} // namespace
