// The "Protocol Converter" menu through prnprobe --script: the guard boxes,
// the load texts, the records LEXNPA.CNV leaves in the capture file through
// the program's callback, the settings dialog, and the example script.
#include "script_run.h"

#include <calyx/portdrv.h>
#include <npap.h>

#include <cstring>
#include <filesystem>

using namespace spltest;

namespace {

// Put in front of a script whose commands need a converter. Its load shows one result box, so in
// those transcripts boxes[0] is the load and boxes[1] is the command under test.
const char kLoad[] = "menu 8401\npress 1\n";
// An array rather than a pointer, so that sizeof counts the terminating zero: 26 characters give
// 27 bytes, and the payload is expected to carry them all.
const char kPassthru[] = "This is send passthru data";

// One call of the callback: the two words it was given, the raw bytes that followed them, and the
// same bytes decoded. The words come first in the file, four bytes each.
struct Record {
    ULONG value = 0, command = 0;
    std::vector<uint8_t> input;
    vprn::npap::Packet packet;
};

// The capture file as records whose inputs are NPAP packets; the records
// must fill the file exactly.
std::vector<Record> Records(const std::string &file) {
    std::vector<Record> out;
    size_t at = 0;
    // Eight bytes of words plus the smallest packet must remain, or the fixed reads below would
    // run past the end of the data.
    while (at + 8 + vprn::npap::kOverhead <= file.size()) {
        Record r;
        memcpy(&r.value, file.data() + at, 4);
        memcpy(&r.command, file.data() + at + 4, 4);
        // The payload length has to be read from the raw packet, at offset 16, because Decode
        // needs the packet's full size. A payload of 27 bytes makes the record 8 + kOverhead + 27
        // bytes long.
        ULONG n;
        memcpy(&n, file.data() + at + 8 + 16, 4);
        size_t len = vprn::npap::kOverhead + n;
        // A record cut short leaves "at" at its start, so the check after the loop reports it.
        if (at + 8 + len > file.size())
            break;
        r.input.assign(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + len));
        // A packet that does not decode fails the test but is still added, so the callers' record
        // counts and indices stay right.
        EXPECT_TRUE(vprn::npap::Decode(r.input.data(), r.input.size(), r.packet));
        out.push_back(r);
        at += 8 + len;
    }
    // An empty file passes here with no records, which is why callers check the count as well.
    EXPECT_EQ(at, file.size()) << "the records do not fill the capture file";
    return out;
}

// Puts a newline between lines and none after the last, so the expected texts can be written as
// one string.
std::string BoxText(const Box &b) {
    std::string s;
    for (size_t i = 0; i < b.lines.size(); ++i)
        s += (i ? "\n" : "") + b.lines[i];
    return s;
}

TEST(CnvScript, EverySendAndTranslateCommandIsGuardedBeforeALoad) {
    Root root;
    const ULONG ids[] = {8402, 8403, 8411, 8424, 8427, 8430, 8441, 8448, 8450, 8453, 8455, 8456, 8457,
                         8458, 8459, 8460, 8471, 8472, 8474, 8475, 8476, 8477, 8490, 8499};
    std::string steps;
    // All the commands go into one script that never loads a converter, so each of them has to
    // meet the guard.
    for (ULONG id : ids)
        steps += F("menu %lu\n", static_cast<unsigned long>(id));
    Transcript t = root.Script(steps);
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(t.dialogs.empty()) << t.out;
    // One box for each command and no dialog: the guard answers before a command asks for its
    // input. The count is asserted so that the loop cannot pass over missing boxes.
    ASSERT_EQ(t.boxes.size(), std::size(ids));
    for (const Box &b : t.boxes) {
        EXPECT_EQ(b.title, "Protocol Converter Results");
        EXPECT_EQ(BoxText(b), "rc = 1 No converter loaded");
    }
    // Compares the place of the first box with the place of the first one of this title and style.
    // It therefore checks the style 0x4000 on the first box alone.
    EXPECT_EQ(t.out.find("box \"Protocol Converter Results\" 0x4000"), t.out.find("box "));
    // The settings dialog and the load have no guard.
    t = root.Script("menu 8414\npress 8762\nmenu 8401\npress 2\n");
    EXPECT_TRUE(t.Opened(8750));
    EXPECT_TRUE(t.Opened(9201));
    EXPECT_TRUE(t.boxes.empty());
}

TEST(CnvScript, LoadSaysWhetherTheConverterIsThere) {
    Root root;
    const struct {
        const char *file;
        const char *text;
    } cases[] = {
        {"C:\\CALYX\\DLL\\LEXNPA.CNV",
         "Protocol Converter loaded SUCCESSFULLY!\nCONVERTER = C:\\CALYX\\DLL\\LEXNPA.CNV"},
        {"C:\\CALYX\\DLL\\NOSUCH.CNV",
         "Protocol Converter not loaded\nCALL UNSUCCESSFULL\nTried to load the Converter = C:\\CALYX\\DLL\\NOSUCH.CNV"},
        // A module without the converter's entry points.
        {"C:\\CALYX\\DLL\\HPPD.PDR",
         "Protocol Converter not loaded\nCALL UNSUCCESSFULL\nTried to load the Converter = C:\\CALYX\\DLL\\HPPD.PDR"},
    };
    for (const auto &c : cases) {
        // The field is checked before it is changed, so each round also shows that the dialog
        // opens with the default name, whatever the round before tried to load. Four backslashes
        // in the literal reach the script as two.
        Transcript t = root.Script("menu 8401\nexpect field 9203 \"C:\\\\CALYX\\\\DLL\\\\LEXNPA.CNV\"\nset 9203 " +
                                   Q(c.file) + "\npress 1\n");
        ASSERT_EQ(t.status, 0) << t.err << t.out;
        ASSERT_EQ(t.boxes.size(), 1u);
        EXPECT_EQ(t.boxes[0].title, "Converter Load Results");
        EXPECT_EQ(BoxText(t.boxes[0]), c.text);
        // The dialog ends with 0 whether the load worked or not; the outcome shows in the box
        // alone.
        EXPECT_NE(t.out.find("end 9201 0"), std::string::npos);
    }
    // A failed load leaves the converter in use; unload forgets it.
    Transcript t = root.Script(std::string(kLoad) +
                               "menu 8401\nset 9203 C:\\\\NONE.CNV\npress 1\nmenu 8474\npress 1\n"
                               "menu 8402\nmenu 8474\n");
    // The five boxes are the good load, the failed load, 8474 answered by the first converter, the
    // unload, and 8474 refused. The last 8474 needs no press because the guard stops it before its
    // dialog.
    ASSERT_EQ(t.boxes.size(), 5u) << t.out;
    EXPECT_EQ(BoxText(t.boxes[2]), "rc = 0 This is the return from BIDI_Q_SW");
    EXPECT_EQ(BoxText(t.boxes[3]), "rc = 0 Unload Converter");
    EXPECT_EQ(BoxText(t.boxes[4]), "rc = 1 No converter loaded");
}

TEST(CnvScript, EachSendCommandLeavesItsRecordInTheCaptureFile) {
    Root root;
    // Zeroed whole before one field is set, because every byte of the structure is compared with
    // the payload that 8455 sends.
    PRTPORT port = {};
    port.flBidiProtocol = 1;
    std::string portRecord(reinterpret_cast<const char *>(&port), sizeof port);
    std::string passthru(kPassthru, sizeof kPassthru);
    // The command is expected twice, as the word given to the callback and inside the packet. The
    // input is the exact payload, and empty means that the packet carries none. 8459 sends the
    // same text as 8441.
    const struct {
        ULONG id;
        ULONG command;
        uint8_t kind;
        std::string input;
    } rows[] = {
        {8403, 0xFFFFFFFF, vprn::npap::kSet, ""},
        {8424, BIDI_WAIT_ALERT, vprn::npap::kQuery, ""},
        {8427, BIDI_Q_PORTDRV, vprn::npap::kQuery, ""},
        {8441, BIDI_SEND_PASSTHRU, vprn::npap::kSet, passthru},
        {8448, BIDI_INIT_PORTDRV, vprn::npap::kSet, ""},
        {8450, BIDI_SHUTDOWN, vprn::npap::kSet, ""},
        {8453, BIDI_RESPONSE_FMT, vprn::npap::kSet, ""},
        {8455, BIDI_INIT_PROTCNV, vprn::npap::kSet, portRecord},
        {8456, BIDI_SET_SW, vprn::npap::kSet, ""},
        {8457, BIDI_SET_PORTDRV, vprn::npap::kSet, ""},
        {8458, BIDI_START_PASSTHRU, vprn::npap::kSet, ""},
        {8459, BIDI_END_PASSTHRU, vprn::npap::kSet, passthru},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        // Records are appended, so without this each row would also find the records of the rows
        // before it and the count of one would fail.
        std::remove((root.Dir() + "/LPT1.DAT").c_str());
        Transcript t = root.Script(std::string(kLoad) + F("menu %lu\npress 1\n", static_cast<unsigned long>(r.id)));
        ASSERT_EQ(t.status, 0) << t.err << t.out;
        ASSERT_EQ(t.boxes.size(), 2u);
        EXPECT_EQ(BoxText(t.boxes[1]), "rc = 0 ");
        auto recs = Records(Slurp(root.Dir() + "/LPT1.DAT"));
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].value, ULONG(FLG_DATACHANNEL)); // the converter's options: no reply awaited
        EXPECT_EQ(recs[0].command, r.command);
        EXPECT_EQ(recs[0].packet.kind, r.kind);
        EXPECT_EQ(recs[0].packet.command, r.command);
        EXPECT_EQ(recs[0].packet.type, TYPE_LONG_WAIT);
        EXPECT_EQ(recs[0].packet.flags, 0);
        // Compared as strings with a length, so the zero bytes in the port record and the one
        // ending the pass-through text count too.
        EXPECT_EQ(std::string(recs[0].packet.payload.begin(), recs[0].packet.payload.end()), r.input);
    }
    // Records are appended, never written over; commands that send nothing
    // and a cancelled dialog add none.
    std::remove((root.Dir() + "/LPT1.DAT").c_str());
    // For LPT1, 8441 and 8455 leave one record each, 8430 and 8460 send nothing, and 8450 is
    // cancelled with button 2. The last 8441 goes to COM2, which has a capture file of its own.
    Transcript t = root.Script(std::string(kLoad) +
                               "menu 8441\npress 1\nmenu 8430\npress 1\nmenu 8460\npress 1\nmenu 8450\npress 2\n"
                               "menu 8455\npress 1\nmenu 8441\nset 9211 COM2\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    auto recs = Records(Slurp(root.Dir() + "/LPT1.DAT"));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].command, ULONG(BIDI_SEND_PASSTHRU));
    EXPECT_EQ(recs[1].command, ULONG(BIDI_INIT_PROTCNV));
    // Two packets from one load must differ in sequence number, since a reply is matched to its
    // request by port and number.
    EXPECT_NE(recs[0].packet.seq, recs[1].packet.seq);
    EXPECT_EQ(Records(Slurp(root.Dir() + "/COM2.DAT")).size(), 1u);
}

TEST(CnvScript, PortNamesTheCaptureFileCannotBeNamedAfterRecordNothing) {
    Root root;
    // One name that is too long, one with a directory, the parent directory, and one with a drive.
    // Each would lead outside a plain file name in the root or could not be created.
    const std::string names[] = {std::string(248, 'P'), "SUB\\LPT1", "..", "C:LPT1"};
    for (const auto &name : names) {
        Transcript t = root.Script(std::string(kLoad) + "menu 8441\nset 9211 " + Q(name) + "\npress 1\n");
        ASSERT_EQ(t.status, 0) << t.err << t.out;
        ASSERT_EQ(t.boxes.size(), 2u);
        // The command still reports 0, so a lost record shows only in the missing file.
        EXPECT_EQ(BoxText(t.boxes[1]), "rc = 0 ");
    }
    // No capture file was made anywhere on the drive.
    for (const auto &e : std::filesystem::recursive_directory_iterator(root.Dir()))
        EXPECT_NE(e.path().extension(), ".DAT") << e.path();
    // The longest name that fits still records.
    std::string fits(247, 'P');
    // 247 characters and ".DAT" make 251, one less than the first name refused above.
    Transcript t = root.Script(std::string(kLoad) + "menu 8441\nset 9211 " + fits + "\npress 1\n");
    EXPECT_EQ(Records(Slurp(root.Dir() + "/" + fits + ".DAT")).size(), 1u);
}

TEST(CnvScript, ReadPassthruIsSynchronousOnlyForCacheOnlyAndCacheUpdate) {
    Root root;
    // The stream is a temporary, so the file is written and closed before the script loads the
    // converter. The small waits keep the runs that end in a timeout short.
    std::ofstream(root.Dir() + "/CALYX/LEXNPA.INI") << "LPT1.SHORTWAIT = 50\nLPT1.LONGWAIT = 100\n";
    // Cache only: the converter's cache is empty, nothing is sent.
    Transcript t = root.Script(std::string(kLoad) + "menu 8411\ncheck 9214\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.boxes.size(), 2u);
    EXPECT_EQ(BoxText(t.boxes[1]), "rc = 211 ");
    EXPECT_EQ(Slurp(root.Dir() + "/LPT1.DAT"), "");
    // Cache update and the default type ask the printer, which never hears
    // of it (the request goes to the capture file): the wait runs out.
    for (const char *steps : {"check 9217\npress 1\n", "press 1\n", "check 9215\npress 1\n"}) {
        std::remove((root.Dir() + "/LPT1.DAT").c_str());
        t = root.Script(std::string(kLoad) + "menu 8411\n" + steps);
        ASSERT_EQ(t.status, 0) << t.err << t.out;
        ASSERT_EQ(t.boxes.size(), 2u);
        EXPECT_EQ(BoxText(t.boxes[1]), "rc = 640 ");
        auto recs = Records(Slurp(root.Dir() + "/LPT1.DAT"));
        ASSERT_EQ(recs.size(), 1u);
        // The send commands pass FLG_DATACHANNEL alone. FLG_SYNCH goes together with kWantReply in
        // the packet, as the caller waits for the answer.
        EXPECT_EQ(recs[0].value, ULONG(FLG_DATACHANNEL | FLG_SYNCH));
        EXPECT_EQ(recs[0].packet.command, ULONG(BIDI_READ_PASSTHRU));
        EXPECT_EQ(recs[0].packet.flags, vprn::npap::kWantReply);
    }
}

TEST(CnvScript, TheSettingsDialogKeepsItsThreeFields) {
    Root root;
    // Three menu commands open the same dialog in one run. Leaving with 8761 keeps the edits,
    // which the second opening sees; leaving with 8762 drops them, so the third finds COM1 and not
    // LPT9.
    Transcript t = root.Script("menu 8413\n"
                               "expect field 8752 LPT1\n"
                               "expect field 8758 \"C:\\\\CALYX\\\\DLL\\\\LEXNPA.CNV\"\n"
                               "expect field 8760 \"C:\\\\CALYX\\\\DLL\\\\HPPD.PDR\"\n"
                               "set 8752 COM1\nset 8758 C:\\\\OTHER.CNV\nset 8760 C:\\\\OTHER.PDR\npress 8761\n"
                               "menu 8415\n"
                               "expect field 8752 COM1\n"
                               "expect field 8758 C:\\\\OTHER.CNV\n"
                               "expect field 8760 C:\\\\OTHER.PDR\n"
                               "set 8752 LPT9\npress 8762\n"
                               "menu 8414\nexpect field 8752 COM1\npress 8762\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_NE(t.out.find("dialog 8750 \"SplProtSendCmd Dialog\""), std::string::npos);
    EXPECT_NE(t.out.find("end 8750 8761"), std::string::npos);
    EXPECT_NE(t.out.find("end 8750 8762"), std::string::npos);
    EXPECT_TRUE(t.boxes.empty());
}

TEST(CnvScript, TheExampleRunsClean) {
    Root root;
    Transcript t = root.Script(Slurp(std::string(PRNPROBE_EXAMPLES) + "/converter.pps"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // A lower bound, so steps can be added to the example freely, while one that stops early still
    // fails.
    EXPECT_GE(t.boxes.size(), 6u);
}

} // namespace
