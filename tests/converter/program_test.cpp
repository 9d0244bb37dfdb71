// The converter commands in this process: what each command hands the
// converter (a stand-in that records its calls), how answers are shown,
// the wait thread and its block, and unloading while a wait thread is
// inside the converter.
#include "cnv_fixture.h"

#include <npap.h>

#include <cstring>

namespace {

// sizeof counts the terminator too, so the tests expect 27 input bytes for these 26 characters.
constexpr char kPassthru[] = "This is send passthru data";

// Each test starts with RECCNV.CNV freshly loaded and ends with no converter. The window, the
// record and the box count live for the whole process, so tests compare counters with a value
// taken just before instead of with fixed numbers.
class CnvProgram : public ::testing::Test {
protected:
    CnvHost &host = CnvHost::get();
    CNVRECORD *rec = nullptr;

    void SetUp() override {
        ASSERT_NE(host.client, NULLHANDLE);
        ASSERT_EQ(host.load("C:\\CALYX\\DLL\\RECCNV.CNV"),
                  "Protocol Converter loaded SUCCESSFULLY!\nCONVERTER = C:\\CALYX\\DLL\\RECCNV.CNV");
        // record() takes a module reference of its own, which keeps this pointer valid after the
        // program unloads the converter.
        rec = host.record();
        ASSERT_NE(rec, nullptr);
        // Settings left by the previous test are cleared here; cSend and cXlate run on.
        rec->gate = 0;
        rec->rc = 0;
        rec->cbWrite = rec->cbReport = 0;
        rec->cCallbacks = 0;
    }
    void TearDown() override {
        // The gate must open before settle, since a wait thread held at it would never finish. rec
        // is still null when SetUp stopped early.
        if (rec)
            rec->gate = 0;
        CnvHost::settle();
        // Some tests have unloaded the converter themselves, and a second unload would show the
        // guard box.
        if (hModCnv != 0)
            CnvUnloadCommand();
    }

    // Sets the next answers. cbReport is separate from the byte count so that a test can report a
    // size other than what is written. bytes must fit the 512 of the record's answer, as the copy
    // has no limit of its own.
    void answer(const std::string &bytes, ULONG cbReport, ULONG rc = 0) {
        memcpy(rec->answer, bytes.data(), bytes.size());
        rec->cbWrite = static_cast<ULONG>(bytes.size());
        rec->cbReport = cbReport;
        rec->rc = rc;
    }
};

TEST_F(CnvProgram, EverySendCommandHandsTheConverterItsCommandAndInput) {
    PRTPORT port = {};
    port.flBidiProtocol = 1;
    // The expected input of 8455 is compared byte by byte, so the whole record is zeroed first and
    // one field set.
    std::string portRecord(reinterpret_cast<const char *>(&port), sizeof port);
    const struct {
        ULONG id;
        ULONG command;
        std::string input; // empty: none
        bool answerArea;
    } rows[] = {
        {8403, 0xFFFFFFFF, "", false},
        {8424, BIDI_WAIT_ALERT, "", false},
        {8427, BIDI_Q_PORTDRV, "", false},
        {8441, BIDI_SEND_PASSTHRU, std::string(kPassthru, sizeof kPassthru), false},
        {8448, BIDI_INIT_PORTDRV, "", false},
        {8450, BIDI_SHUTDOWN, "", false},
        {8453, BIDI_RESPONSE_FMT, "", false},
        {8455, BIDI_INIT_PROTCNV, portRecord, false},
        {8456, BIDI_SET_SW, "", false},
        {8457, BIDI_SET_PORTDRV, "", false},
        {8458, BIDI_START_PASSTHRU, "", false},
        {8459, BIDI_END_PASSTHRU, std::string(kPassthru, sizeof kPassthru), false},
        {8411, BIDI_READ_PASSTHRU, "", true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        ULONG before = rec->cSend;
        CnvHost::run(r.id);
        // 8411 makes its call on a wait thread, so the record and the box can be checked only
        // after settling.
        CnvHost::settle();
        ASSERT_EQ(rec->cSend, before + 1);
        EXPECT_STREQ(rec->szPort, "LPT1");
        EXPECT_EQ(rec->ulType, ULONG(TYPE_LONG_WAIT)); // the dialog's click at start
        EXPECT_EQ(rec->ulCommand, r.command);
        EXPECT_TRUE(rec->fPdSendCmd);
        EXPECT_TRUE(rec->fBaseNull);
        ASSERT_EQ(rec->cbIn, r.input.size());
        if (!r.answerArea) { // the wait thread hands its copy of no input
            EXPECT_EQ(bool(rec->fInNull), r.input.empty());
        }
        EXPECT_EQ(std::string(reinterpret_cast<char *>(rec->in), rec->cbIn), r.input);
        EXPECT_EQ(bool(rec->fOutNull), !r.answerArea);
        EXPECT_FALSE(rec->fcbOutNull);
        // A command without an answer area still hands over a size pointer, with 0 in it.
        EXPECT_EQ(rec->cbOutOnEntry, r.answerArea ? 256u : 0u);
        // cbReport is 0 here, so nothing follows the blank after the return code.
        EXPECT_EQ(CnvHost::lastBox(), "rc = 0 ");
    }
    // The port record of 8455: only flBidiProtocol is set.
    CnvHost::run(8455);
    const ULONG *words = reinterpret_cast<const ULONG *>(rec->in);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(words[i], i == 1 ? 1u : 0u) << i;
}

TEST_F(CnvProgram, TheStartAndEndOfAnAlertSessionSendNothing) {
    for (ULONG id : {8430u, 8460u}) {
        ULONG sends = rec->cSend, shown = CnvHost::boxes();
        CnvHost::run(id);
        EXPECT_EQ(rec->cSend, sends) << id;
        EXPECT_EQ(CnvHost::boxes(), shown) << id;
    }
}

TEST_F(CnvProgram, TheDialogsTypeAndPortGoToTheConverterAndCancelSendsNothing) {
    const struct {
        ULONG button;
        ULONG type;
    } types[] = {{9214, 0}, {9215, 1}, {9216, 2}, {9217, 3}, {9218, 4}};
    // Each button selects the type equal to its distance from 9214: 9217 gives 3, for example.
    for (const auto &t : types) {
        CnvHost::run(8441, "check " + std::to_string(t.button) + "\npress 1\n");
        EXPECT_EQ(rec->ulType, t.type) << t.button;
    }
    // The expect step checks what the dialog shows at the start. The cancelled run below expects
    // LPT1 again, so the COM2 entered here must not carry over to the next dialog.
    CnvHost::run(8441, "expect field 9211 LPT1\nset 9211 COM2\npress 1\n");
    EXPECT_STREQ(rec->szPort, "COM2");
    EXPECT_STREQ(szPortName, "COM2");
    // Cancel: nothing sent, no box, and ulType as the dialog set it.
    ULONG sends = rec->cSend, shown = CnvHost::boxes();
    CnvHost::run(8441, "expect field 9211 LPT1\ncheck 9215\npress 2\n");
    EXPECT_EQ(rec->cSend, sends);
    EXPECT_EQ(CnvHost::boxes(), shown);
    // Type 1 comes from button 9215, checked before the cancel.
    EXPECT_EQ(ulType, 1u);
    EXPECT_EQ(CalyxScriptFailures(), 0u);
}

// The size is 4 bytes of command, the text and its terminator: for BIDI_Q_SW that is 4 + 33 + 1 =
// 38.
TEST_F(CnvProgram, EveryTranslateCommandHandsItsTextWithTheTerminator) {
    const struct {
        ULONG id;
        ULONG command;
        const char *text;
        ULONG size;
    } rows[] = {
        {8471, BIDI_READ_PASSTHRU, "This is the return from BIDI_READ_PASSTHRU", 47},
        {8472, BIDI_Q_ALERT_LEVEL, "This is the return from BIDI_Q_ALERT_LEVEL", 47},
        {8474, BIDI_Q_SW, "This is the return from BIDI_Q_SW", 38},
        {8475, BIDI_Q_DEVICE, "This is the return from BIDI_Q_DEVICE", 42},
        {8476, BIDI_Q_INTERPRETER, "This is the return from BIDI_Q_INTERPRETER", 47},
        {8477, BIDI_Q_INPUTBINS, "This is the return from BIDI_Q_INPUTBINS", 45},
        {8490, 0x801D, "This is the return from BIDI_READ_ALERT", 44},
        {8499, 0xFFFFFFFF, "This is the return from BIDI_UNKNOWN", 41},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        // The filler proves the zeros checked below came from this call: had no alert record been
        // handed over, the 0xEE bytes would still be there.
        memset(&rec->alertOnEntry, 0xEE, sizeof rec->alertOnEntry);
        ULONG before = rec->cXlate;
        CnvHost::run(r.id);
        ASSERT_EQ(rec->cXlate, before + 1);
        ASSERT_EQ(rec->cbXlateIn, r.size);
        ULONG command;
        memcpy(&command, rec->xin, 4);
        EXPECT_EQ(command, r.command);
        // Both strings are built with explicit lengths, so the terminator is part of the
        // comparison.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(rec->xin) + 4, r.size - 4),
                  std::string(r.text, strlen(r.text) + 1));
        EXPECT_EQ(rec->ulXlateType, 0u);
        // The three fields joined by OR give 0 only when each of them is 0.
        EXPECT_EQ(rec->alertOnEntry.ulVersion | rec->alertOnEntry.ulFlags | rec->alertOnEntry.ulCommand, 0u);
        EXPECT_EQ(rec->cbXlateOutOnEntry, 256u);
    }
}

// The text shown ends at whichever limit comes first. The last case reports 1000 bytes, but the
// area holds 256, so 256 are shown; 0xFFFFFFFB reads as -5 because the code is printed signed.
TEST_F(CnvProgram, AnAnswerIsShownUpToItsTerminatorItsSizeAndTheArea) {
    const struct {
        std::string bytes;
        ULONG report;
        ULONG rc;
        std::string shown;
    } cases[] = {
        {"ABCDEFGH", 3, 0, "rc = 0 ABC"},               // no terminator: up to the size
        {std::string("AB\0CD", 5), 5, 0, "rc = 0 AB"},  // up to the terminator
        {"ABC", 0, 0, "rc = 0 "},                       // size 0
        {"", 0, 0xFFFFFFFB, "rc = -5 "},                // signed decimal
        {std::string(256, 'X'), 1000, 87, "rc = 87 " + std::string(256, 'X')}, // never past the area
    };
    for (const auto &c : cases) {
        answer(c.bytes, c.report, c.rc);
        CnvHost::run(8474);
        EXPECT_EQ(CnvHost::lastBox(), c.shown);
        std::string title;
        CnvHost::boxes(nullptr, &title);
        EXPECT_EQ(title, "Protocol Converter Results");
    }
    // With no area there is no text to show, even with a size of 100.
    DisplayCnvResults(7, nullptr, 100);
    EXPECT_EQ(CnvHost::lastBox(), "rc = 7 ");
}

// Types 1, 2 and 4 run on a wait thread, 0 and 3 on the window thread. The gate holds the
// converter so that the difference can be seen; either way exactly one box appears.
TEST_F(CnvProgram, ReadPassthruWaitsOnAThreadUnlessTheTypeIsCacheOnlyOrCacheUpdate) {
    answer("HELD", 4);
    const struct {
        const char *steps;
        ULONG type;
        bool thread;
    } cases[] = {
        {"press 1\n", 2, true},       {"check 9215\npress 1\n", 1, true}, {"check 9218\npress 1\n", 4, true},
        {"check 9214\npress 1\n", 0, false}, {"check 9217\npress 1\n", 3, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        rec->gate = 1;
        rec->inside = 0;
        ULONG shown = CnvHost::boxes();
        // With the gate closed, run would never return in these cases, because this same thread is
        // the one that opens it.
        if (!c.thread)
            rec->gate = 0; // the window thread itself waits for the converter
        CnvHost::run(8411, c.steps);
        if (c.thread) {
            // The window thread is back while the converter still works.
            EXPECT_EQ(CnvWaitThreadsRunning(), 1u);
            EXPECT_TRUE(Eventually([&] { return rec->inside.load() == 1; }));
            // No box may appear before the converter has answered.
            EXPECT_EQ(CnvHost::boxes(), shown);
            rec->gate = 0;
            // Settling joins the thread and then handles the message it posted, which is what
            // shows the box.
            CnvHost::settle();
            // Checked for the thread cases only, since the single block of name, area, size and
            // input is the wait thread's.
            EXPECT_TRUE(rec->fBlockLayout);
        } else {
            EXPECT_EQ(CnvHost::boxes(), shown + 1);
        }
        EXPECT_EQ(CnvWaitThreadsRunning(), 0u);
        EXPECT_EQ(CnvHost::boxes(), shown + 1);
        EXPECT_EQ(CnvHost::lastBox(), "rc = 0 HELD");
        EXPECT_EQ(rec->ulType, c.type);
        EXPECT_EQ(rec->ulCommand, ULONG(BIDI_READ_PASSTHRU));
        EXPECT_EQ(rec->cbOutOnEntry, 256u);
        EXPECT_EQ(rec->cbIn, 0u);
    }
}

TEST_F(CnvProgram, UnloadWhileAWaitThreadIsInsideKeepsTheModuleUntilItReturns) {
    answer("LATE", 4, 0);
    rec->gate = 1;
    rec->inside = 0;
    CnvHost::run(8411);
    // Waiting for inside makes sure the unload happens while the thread is running the module's
    // code, not before it got there.
    ASSERT_TRUE(Eventually([&] { return rec->inside.load() == 1; }));
    HMODULE hmod = hModCnv;
    ULONG uses = CalyxModuleUseCount(hmod); // the program's, the thread's, the test's
    EXPECT_EQ(uses, 3u);
    CnvUnloadCommand();
    EXPECT_EQ(CnvHost::lastBox(), "rc = 0 Unload Converter");
    EXPECT_EQ(hModCnv, HMODULE(0));
    // Unloading gives up only the program's reference, 3 to 2; the thread's and the test's remain.
    EXPECT_EQ(CalyxModuleUseCount(hmod), uses - 1);
    // The commands are guarded again at once.
    CnvHost::run(8441, "");
    EXPECT_EQ(CnvHost::lastBox(), "rc = 1 No converter loaded");
    rec->gate = 0;
    CnvHost::settle();
    EXPECT_EQ(CnvHost::lastBox(), "rc = 0 LATE");
    EXPECT_EQ(CalyxModuleUseCount(hmod), 1u); // the test's own
}

TEST_F(CnvProgram, UnloadWithoutAConverterShowsTheGuardText) {
    // This unload removes the converter SetUp loaded; the next one finds none.
    CnvUnloadCommand();
    EXPECT_EQ(CnvHost::lastBox(), "rc = 0 Unload Converter");
    CnvUnloadCommand();
    EXPECT_EQ(CnvHost::lastBox(), "rc = 1 No converter loaded");
}

TEST_F(CnvProgram, AFailedLoadKeepsTheConverterInUse) {
    std::string missing = host.load("C:\\CALYX\\DLL\\NOSUCH.CNV");
    EXPECT_EQ(missing,
              "Protocol Converter not loaded\nCALL UNSUCCESSFULL\nTried to load the Converter = C:\\CALYX\\DLL\\NOSUCH.CNV");
    // host.load unloaded the recorder first; load it again, then fail.
    host.load("C:\\CALYX\\DLL\\RECCNV.CNV");
    HMODULE kept = hModCnv;
    // Run directly, because host.load would unload the converter that must survive. The doubled
    // backslashes are the script's own escapes, the same ones host.load adds.
    CnvHost::run(8401, "set 9203 \"C:\\\\CALYX\\\\DLL\\\\SENDONLY.CNV\"\npress 1\n");
    EXPECT_EQ(CnvHost::lastBox(), "Protocol Converter not loaded\nCALL UNSUCCESSFULL\nTried to load the Converter = "
                                  "C:\\CALYX\\DLL\\SENDONLY.CNV");
    EXPECT_EQ(hModCnv, kept);
    ULONG before = rec->cXlate;
    CnvHost::run(8474);
    // The old converter still takes translate calls after the failed load.
    EXPECT_EQ(rec->cXlate, before + 1);
    // The module without both entries was not kept.
    CHAR fail[100];
    HMODULE probe = 0;
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, "C:\\CALYX\\DLL\\SENDONLY.CNV", &probe), NO_ERROR);
    // The probe's own reference is the only one; a reference left over from the failed load would
    // make it 2.
    EXPECT_EQ(CalyxModuleUseCount(probe), 1u);
    DosFreeModule(probe);
}

// ---------------------------------------------------------------------------
// LEXNPA.CNV itself, with the program's capture file as its wire.

struct CaptureRecord {
    // The two words that stand before the packet in each record, 8 bytes together.
    ULONG value = 0, command = 0;
    std::vector<uint8_t> input;
};

// Records of a capture file whose inputs are NPAP packets (a record still
// being written is left out).
std::vector<CaptureRecord> PacketRecords(const std::string &file, bool whole = true) {
    std::vector<CaptureRecord> out;
    size_t at = 0;
    while (at + 8 + vprn::npap::kOverhead <= file.size()) {
        CaptureRecord r;
        memcpy(&r.value, file.data() + at, 4);
        memcpy(&r.command, file.data() + at + 4, 4);
        ULONG n;
        memcpy(&n, file.data() + at + 8 + 16, 4);
        size_t len = vprn::npap::kOverhead + n;
        // The length is known but the data has not all arrived, so the record is dropped and at
        // stays at its start.
        if (at + 8 + len > file.size())
            break;
        r.input.assign(file.begin() + static_cast<long>(at + 8), file.begin() + static_cast<long>(at + 8 + len));
        out.push_back(r);
        at += 8 + len;
    }
    if (whole) {
        EXPECT_EQ(at, file.size()) << "records do not fill the file";
    }
    return out;
}

// The test plays the wire: it takes the converter's request from the capture file and hands it to
// the virtual printer, whose reply ends the wait. Until then the unloaded converter lives on
// through the thread's reference alone.
TEST(CnvLexnpa, AWaitThreadOutlivesTheUnloadAndGetsTheReplyOffTheWire) {
    CnvHost &host = CnvHost::get();
    ASSERT_NE(host.client, NULLHANDLE);
    host.writeFile("CALYX/LEXNPA.INI", "LPT1.LONGWAIT = 10000\n");
    ASSERT_EQ(host.load("C:\\CALYX\\DLL\\LEXNPA.CNV"),
              "Protocol Converter loaded SUCCESSFULLY!\nCONVERTER = C:\\CALYX\\DLL\\LEXNPA.CNV");
    // An emptied capture makes the converter's request the only record to be found below.
    host.clearCapture();
    // The printer holds a pass-through response.
    std::string echo("ECHO", 5);
    ASSERT_EQ(vprn::Send("LPT1", BIDI_SEND_PASSTHRU, std::vector<uint8_t>(echo.begin(), echo.end())), NO_ERROR);

    ULONG shown = CnvHost::boxes();
    CnvHost::run(8411);
    // The converter's request reaches the capture file, then it waits.
    ASSERT_TRUE(Eventually([&] { return PacketRecords(host.capture(), false).size() == 1; }));
    auto records = PacketRecords(host.capture());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value, ULONG(FLG_DATACHANNEL | FLG_SYNCH));
    EXPECT_EQ(records[0].command, ULONG(BIDI_READ_PASSTHRU));
    vprn::npap::Packet req;
    ASSERT_TRUE(vprn::npap::Decode(records[0].input.data(), records[0].input.size(), req));
    EXPECT_EQ(req.kind, vprn::npap::kQuery);
    EXPECT_EQ(req.type, TYPE_LONG_WAIT);
    EXPECT_EQ(req.command, ULONG(BIDI_READ_PASSTHRU));

    HMODULE hmod = hModCnv;
    CnvUnloadCommand();
    EXPECT_EQ(CnvHost::lastBox(), "rc = 0 Unload Converter");
    // This test holds no module reference of its own, so the count is 1 here and falls to 0 when
    // the thread is done.
    EXPECT_EQ(CalyxModuleUseCount(hmod), 1u); // the wait thread's
    EXPECT_EQ(CnvWaitThreadsRunning(), 1u);

    // The test carries the packet to the printer; its reply ends the wait.
    ASSERT_EQ(vprn::npap::Receive("LPT1", records[0].input), NO_ERROR);
    CnvHost::settle();
    // One box from the unload and one from the late answer.
    EXPECT_EQ(CnvHost::boxes(), shown + 2);
    EXPECT_EQ(CnvHost::lastBox(), "rc = 0 ECHO");
    EXPECT_EQ(CalyxModuleUseCount(hmod), 0u);
}

// Shows that the real converter passes these texts through unchanged with code 0.
TEST(CnvLexnpa, TranslatesThePlainReplyTextsOfTheMenu) {
    CnvHost &host = CnvHost::get();
    ASSERT_NE(host.client, NULLHANDLE);
    host.load("C:\\CALYX\\DLL\\LEXNPA.CNV");
    const struct {
        ULONG id;
        const char *shown;
    } rows[] = {
        {8471, "rc = 0 This is the return from BIDI_READ_PASSTHRU"},
        {8472, "rc = 0 This is the return from BIDI_Q_ALERT_LEVEL"},
        {8490, "rc = 0 This is the return from BIDI_READ_ALERT"},
        {8499, "rc = 0 This is the return from BIDI_UNKNOWN"},
    };
    for (const auto &r : rows) {
        CnvHost::run(r.id);
        EXPECT_EQ(CnvHost::lastBox(), r.shown) << r.id;
    }
    // A plain TEST has no TearDown, so the converter is unloaded here.
    CnvUnloadCommand();
}

} // namespace
