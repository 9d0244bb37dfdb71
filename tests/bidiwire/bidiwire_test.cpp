// The BIDI wire library on its own: what the spooler, the virtual printer
// and the port drivers all rely on.
#include "temp_root.h"

#include <bidiwire/answer.h>
#include <bidiwire/keyvalues.h>

#include <calyx/bidi.h>
#include <calyx/kernel.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace bidiwire;

namespace {

uint32_t word(const std::vector<uint8_t> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

Piece entry(uint32_t id, const std::string &name) {
    Writer w;
    w.U32(id);
    w.U32(0); // the name's offset
    Piece p;
    p.fixed = w.b;
    p.strings = {{4, name}};
    return p;
}

} // namespace

TEST(BidiWireNumbers, DecimalAndHexWithinThirtyTwoBits) {
    struct Case {
        const char *text;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0", true, 0},           {" 42 ", true, 42},          {"0x2A", true, 42},  {"0XfF", true, 255},
        {"4294967295", true, 0xFFFFFFFFu}, {"4294967296", false, 0}, {"0x100000000", false, 0},
        {"", false, 0},           {"12a", false, 0},           {"0x", false, 0},    {"-1", false, 0},
    };
    for (const Case &c : cases) {
        uint64_t v = 7;
        EXPECT_EQ(ParseNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(HexText(42), "0x0000002A");
    EXPECT_EQ(UpperName("lpt1-a$"), "LPT1-A$");
}

TEST(BidiWireHex, RoundTripAndRefusals) {
    std::vector<uint8_t> bytes = {0x00, 0x0A, 0xFF, 0x7F};
    EXPECT_EQ(EncodeHex(bytes), "000AFF7F");
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodeHex("000aff7F", back));
    EXPECT_EQ(back, bytes);
    EXPECT_FALSE(DecodeHex("ABC", back));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(DecodeHex("AB G", back));
    EXPECT_EQ(back, std::vector<uint8_t>({0xAB})); // the bytes before the bad digit
}

TEST(BidiWireKeyValues, WrittenWholeReadTrimmedAndChangedUnderTheLock) {
    TempRoot root("bidiwire");
    ASSERT_TRUE(root.ok());
    std::string path = root.path() + "/deep/er/FILE.TXT";
    KeyValues kv;
    EXPECT_FALSE(ReadKeyValues(path, kv)); // absent reads as empty
    EXPECT_TRUE(kv.empty());
    ASSERT_EQ(WriteKeyValues(path, {{"B", "2"}, {"A", "one"}}, {"first", "second"}), NO_ERROR);
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "# first\n# second\nA = one\nB = 2\n");
    }
    {
        std::ofstream more(path, std::ios::app);
        more << "; a comment\n\n  C\t=  three  \r\nno equals sign\n = nokey\n";
    }
    ASSERT_TRUE(ReadKeyValuesLocked(path, kv));
    EXPECT_EQ(kv, (KeyValues{{"A", "one"}, {"B", "2"}, {"C", "three"}}));

    // A change that fails, or changes nothing, leaves the file as it is.
    EXPECT_EQ(ChangeKeyValues(path, {"h"}, [](KeyValues &k) {
                  k["A"] = "x";
                  return APIRET(ERROR_INVALID_PARAMETER);
              }),
              static_cast<APIRET>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(ChangeKeyValues(path, {"h"}, [](KeyValues &) { return APIRET(NO_ERROR); }), NO_ERROR);
    ReadKeyValues(path, kv);
    EXPECT_EQ(kv["A"], "one");
    EXPECT_EQ(ChangeKeyValues(path, {"h"}, [](KeyValues &k) {
                  k.erase("B");
                  return APIRET(NO_ERROR);
              }),
              NO_ERROR);
    ReadKeyValues(path, kv);
    EXPECT_EQ(kv, (KeyValues{{"A", "one"}, {"C", "three"}}));
    EXPECT_EQ(ChangeKeyValues("", {}, [](KeyValues &) { return APIRET(NO_ERROR); }),
              static_cast<APIRET>(ERROR_NOT_READY));
    EXPECT_EQ(WriteKeyValues("", {}, {}), static_cast<APIRET>(ERROR_PATH_NOT_FOUND));
}

TEST(BidiWireAnswers, ListsFitWholeEntriesAndSingleAnswersFitOrNot) {
    BidiAnswer list;
    list.kind = BidiAnswer::List;
    list.cTotal = 5;
    list.entries = {entry(1, "ONE"), entry(2, ""), entry(3, "THREE")};
    // head 8; entries 8+4, 8, 8+6
    ASSERT_EQ(FullSize(list), 8u + 12 + 8 + 14);

    std::vector<uint8_t> out;
    uint32_t needed = 0;
    EXPECT_EQ(Fit(list, 100, out, &needed), NO_ERROR);
    EXPECT_EQ(needed, 42u);
    ASSERT_EQ(out.size(), 42u);
    EXPECT_EQ(word(out, 0), 5u); // cTotal
    EXPECT_EQ(word(out, 4), 3u); // cReturned
    // Fixed parts first, then the strings in order; "" leaves 0.
    EXPECT_EQ(word(out, 8), 1u);
    EXPECT_EQ(word(out, 12), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&out[32])), "ONE");
    EXPECT_EQ(word(out, 20), 0u);
    EXPECT_EQ(word(out, 28), 36u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&out[36])), "THREE");

    // Room for the head and the first two entries only.
    EXPECT_EQ(Fit(list, 8 + 12 + 8 + 13, out, &needed), static_cast<APIRET>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, 42u);
    ASSERT_EQ(out.size(), 8u + 12 + 8);
    EXPECT_EQ(word(out, 4), 2u);
    // Not even the head.
    EXPECT_EQ(Fit(list, 7, out, &needed), static_cast<APIRET>(NERR_BufTooSmall));
    EXPECT_TRUE(out.empty());

    // The spooler's options: a count-only head and entry-relative offsets.
    list.headCount = true;
    list.entryRelative = true;
    std::vector<uint8_t> packed = Pack(list, 1);
    ASSERT_EQ(packed.size(), 4u + 12);
    EXPECT_EQ(word(packed, 0), 1u);
    EXPECT_EQ(word(packed, 8), 8u); // from the entry's start at 4 to the string at 12

    BidiAnswer single;
    single.kind = BidiAnswer::Single;
    single.single = entry(9, "NAME");
    EXPECT_EQ(Fit(single, 12, out, &needed), static_cast<APIRET>(NERR_BufTooSmall));
    EXPECT_EQ(needed, 13u);
    EXPECT_EQ(Fit(single, 13, out, &needed), NO_ERROR);
    EXPECT_EQ(word(out, 4), 8u);

    // The printer answers the port queries; the port driver's own two are not its.
    for (ULONG c : {BIDI_Q_PORT, BIDI_Q_STATUS, BIDI_WAIT_ALERT, BIDI_READ_PASSTHRU, BIDI_Q_STORAGE})
        EXPECT_TRUE(IsPrinterQuery(c)) << c;
    for (ULONG c : {BIDI_Q_PORTDRV, BIDI_Q_CONVERTER_INFO, BIDI_STARTJOB})
        EXPECT_FALSE(IsPrinterQuery(c)) << c;

    EXPECT_EQ(InputWord({1, 0, 0, 0, 2, 1}, 0, 99), 1u);
    EXPECT_EQ(InputWord({1, 0, 0, 0, 2, 1}, 1, 99), 99u); // only two bytes of word 1
}
