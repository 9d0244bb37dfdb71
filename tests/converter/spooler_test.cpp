// The spooler's BIDI path through LEXNPA.CNV: a port whose settings name
// the converter answers every printer query as the port driver answers it
// alone, and LEXNPA's entry points refuse what they cannot use.
#include "prt_fixture.h"

#include <calyx/module.h>
#include <calyx/protcnv.h>
#include <npap.h>

using namespace prt;

namespace {

// Lays the words out low byte first, as the commands read their input: Words({0xFF}) gives FF 00
// 00 00, and Words({0, 0, 10}) gives twelve bytes.
std::vector<uint8_t> Words(std::initializer_list<ULONG> words) {
    std::vector<uint8_t> b;
    for (ULONG w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
}

class CnvSpooler : public PrtTest {
protected:
    // The base comes first because the INI file goes under its root. Both ports get the same
    // waits, so a test can compare a port that has a converter with one that has none.
    void SetUp() override {
        PrtTest::SetUp();
        std::ofstream ini(root + "/CALYX/LEXNPA.INI");
        for (const char *p : {"LPT1", "LPT2"})
            ini << p << ".SHORTWAIT = " << kShortWait << "\n" << p << ".LONGWAIT = " << kLongWait << "\n";
    }
    // A test may end with a reply still pending, as the request with the long delay does. It is
    // dropped here so that the next test cannot meet it.
    void TearDown() override {
        vprn::npap::ForgetReplies();
        PrtTest::TearDown();
    }
    // Names the converter through the ordinary port setting, as a module name without path or
    // extension. The name must fit the field, since strcpy does not check. A failed assertion ends
    // this helper only; the calling test goes on.
    void useConverter(const char *port, const char *name) {
        SPLSETPORTIN sp;
        // The whole structure is sent, so the bytes that are not set below must be zero.
        memset(&sp, 0, sizeof sp);
        sp.ulLevel = 2;
        sp.ulParmNum = PRPO_PROTOCOL_CNV;
        strcpy(sp.u.protocolConverter, name);
        ASSERT_EQ(Set(port, TYPE_SHORT_WAIT, BIDI_SPLSETPORT, &sp, sizeof sp), NO_ERROR);
    }
};

// One query of the comparison. cbOut is the size of the answer area; 0 asks only for the size
// needed.
struct Case {
    const char *name;
    ULONG type, command;
    std::vector<uint8_t> in;
    ULONG cbOut;
};

TEST_F(CnvSpooler, EveryPrinterQueryAnswersThroughTheConverterAsItDoesWithout) {
    QBINS bins = {0, 0};
    std::vector<uint8_t> allBins(reinterpret_cast<uint8_t *>(&bins), reinterpret_cast<uint8_t *>(&bins) + 8);
    // The order matters. The cached interpreters are asked for once before the query that fetches
    // them and once after it, with different results. The checks at the end pick cases by index,
    // so a case added in the middle shifts them.
    const Case cases[] = {
        {"port from the cache", TYPE_CACHE_ONLY, BIDI_Q_PORT, {}, 4096},
        {"interpreters not cached yet", TYPE_CACHE_ONLY, BIDI_Q_INTERPRETER, Words({0}), 4096},
        {"port", TYPE_SHORT_WAIT, BIDI_Q_PORT, {}, 4096},
        {"software", TYPE_LONG_WAIT, BIDI_Q_SW, {}, 4096},
        {"device, cache update", TYPE_CACHE_UPDATE, BIDI_Q_DEVICE, {}, 4096},
        {"device, size asked", TYPE_SHORT_WAIT, BIDI_Q_DEVICE, {}, 0},
        {"device, buffer too small", TYPE_SHORT_WAIT, BIDI_Q_DEVICE, {}, 10},
        {"interpreters", TYPE_SHORT_WAIT, BIDI_Q_INTERPRETER, Words({0}), 4096},
        {"interpreters now cached", TYPE_CACHE_ONLY, BIDI_Q_INTERPRETER, Words({0}), 4096},
        {"input bins", TYPE_SHORT_WAIT, BIDI_Q_INPUTBINS, allBins, 4096},
        {"part of the input bins", TYPE_SHORT_WAIT, BIDI_Q_INPUTBINS, allBins, 60},
        {"output bins", TYPE_LONG_WAIT, BIDI_Q_OUTPUTBINS, allBins, 4096},
        {"fonts", TYPE_SHORT_WAIT, BIDI_Q_FONTS, Words({0, 0}), 4096},
        {"status", TYPE_SHORT_WAIT, BIDI_Q_STATUS, Words({0xFF}), 4096},
        {"jobs complete", TYPE_SHORT_WAIT, BIDI_Q_JOBS_COMPLETE, Words({0, 0, 10}), 4096},
        {"job id without a job", TYPE_SHORT_WAIT, BIDI_Q_JOBID, {}, 4096},
        {"response format", TYPE_SHORT_WAIT, BIDI_Q_RESPONSE_FMT, {}, 4096},
        {"storage", TYPE_SHORT_WAIT, BIDI_Q_STORAGE, Words({0}), 4096},
        {"software without wrapper", TYPE_WITHOUT_WRAPPER, BIDI_Q_SW, {}, 4096},
        {"alert level", TYPE_SHORT_WAIT, BIDI_Q_ALERT_LEVEL, {}, 4096},
        {"port driver", TYPE_SHORT_WAIT, BIDI_Q_PORTDRV, {}, 4096},
    };
    // Runs the same list in the same order for both ways, so that what the earlier queries leave
    // in the cache is the same in each.
    auto runAll = [&](const char *port) {
        std::vector<Result> out;
        for (const auto &c : cases)
            out.push_back(Query(port, c.type, c.command, c.in.empty() ? nullptr : c.in.data(),
                                static_cast<ULONG>(c.in.size()), c.cbOut));
        return out;
    };
    // The direct run has to come before the converter is set, on the same port, so that port names
    // and printer state in the answers match.
    std::vector<Result> direct = runAll("LPT1");
    // The converter's information tells which way a query went.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_CONVERTER_INFO).str(4), "HPPD");

    // Without a fresh start the interpreters would still be cached from the direct run, and the
    // second case would answer differently.
    CalyxPrtReset(); // a spooler started afresh, as for the direct run
    useConverter("LPT1", "LEXNPA");
    std::vector<Result> viaConverter = runAll("LPT1");
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_CONVERTER_INFO).str(4), "LEXNPA");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Failures are compared as strictly as successes: the code, the size reported and the
        // bytes of the buffer must all agree.
        EXPECT_EQ(viaConverter[i].rc, direct[i].rc);
        EXPECT_EQ(viaConverter[i].cb, direct[i].cb);
        EXPECT_EQ(viaConverter[i].buf, direct[i].buf);
        // The route is the port driver's even with a converter, so it cannot tell the two runs
        // apart; the information queries above do that.
        EXPECT_EQ(viaConverter[i].route, ULONG(PRT_ROUTE_PORTDRIVER));
    }
    // A spread of codes, so that the comparison means something.
    EXPECT_EQ(direct[1].rc, ULONG(ERROR_INFO_NOT_AVAIL));
    // With no answer area the call gives NERR_BufTooSmall, while 60 bytes for the input bins give
    // ERROR_MORE_DATA. If the queries all failed alike, the comparison above would still pass, and
    // these lines would not.
    EXPECT_EQ(direct[5].rc, ULONG(NERR_BufTooSmall));
    EXPECT_EQ(direct[10].rc, ULONG(ERROR_MORE_DATA));
    EXPECT_EQ(direct[15].rc, ULONG(VXERR_SPL_INV_JOB_ID));
    EXPECT_EQ(direct[3].rc, ULONG(NO_ERROR));
}

TEST_F(CnvSpooler, AlertsPassThroughAndTimeOutsAreTheSame) {
    // LPT1 keeps its port driver's protocol and LPT2 gets the converter, so one loop body holds
    // both to the same results.
    useConverter("LPT2", "LEXNPA");
    auto mask = Words({0xFFFFFFFF});
    for (const char *port : {"LPT1", "LPT2"}) {
        SCOPED_TRACE(port);
        // An alert the printer queues: the same alert comes out, its
        // strings at addresses the caller can read.
        SetPrinter(port, "jam.1.location", "2");
        Result a = Query(port, TYPE_SHORT_WAIT, BIDI_WAIT_ALERT, mask.data(), 4);
        ASSERT_EQ(a.rc, NO_ERROR);
        EXPECT_EQ(a.cb, sizeof(PRTALERT));
        EXPECT_EQ(a.u32(offsetof(PRTALERT, ulType)), ULONG(PRTALERT_TYPE_JAM));
        // The first word of the alert is a 32-bit address and not an offset. It is widened through
        // uintptr_t and read directly, so the string must lie in this process where 32 bits can
        // reach it.
        const char *name = reinterpret_cast<const char *>(static_cast<uintptr_t>(a.u32(0)));
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, port);
        // Clearing the jam must queue no alert of its own, or the wait below would return it
        // instead of running out.
        SetPrinter(port, "jam.1", "-");
        // No alert waiting: the wait runs out.
        EXPECT_EQ(Query(port, TYPE_SHORT_WAIT, BIDI_WAIT_ALERT, mask.data(), 4).rc, ULONG(ERROR_TIMEOUT));
        // Pass-through data the printer echoes.
        std::string data = "round trip";
        ASSERT_EQ(Set(port, TYPE_SHORT_WAIT, BIDI_SEND_PASSTHRU, data.data(), static_cast<ULONG>(data.size())),
                  NO_ERROR);
        Result echo = Query(port, TYPE_SHORT_WAIT, BIDI_READ_PASSTHRU);
        EXPECT_EQ(echo.rc, NO_ERROR);
        // Only the first cb bytes are the answer; the buffer itself may be longer.
        EXPECT_EQ(std::string(echo.buf.begin(), echo.buf.begin() + echo.cb), data);
        // A printer slower than the short wait.
        SetPrinter(port, "delay", std::to_string(kShortWait * 3));
        // The delay is three times the short wait, so the answer cannot arrive in time on either
        // port.
        EXPECT_EQ(Query(port, TYPE_SHORT_WAIT, BIDI_Q_STATUS, mask.data(), 4).rc, ULONG(ERROR_TIMEOUT));
        SetPrinter(port, "delay", "0");
    }
    // Shows that LPT2 really went through the converter. If the load had failed, the port would
    // have fallen back to its driver and the loop would have passed all the same.
    EXPECT_EQ(Query("LPT2", TYPE_SHORT_WAIT, BIDI_Q_CONVERTER_INFO).str(4), "LEXNPA");
}

TEST_F(CnvSpooler, APortNamingNoLoadableConverterKeepsItsPortDriversProtocol) {
    // Setting the name succeeds although no such module exists. The failure shows only in the
    // information query, which still names HPPD.
    useConverter("LPT1", "NOSUCH");
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_CONVERTER_INFO).str(4), "HPPD");
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORT).rc, NO_ERROR);
}

TEST_F(CnvSpooler, ThePrinterAnswersNpapRequestsOnItsSide) {
    namespace npap = vprn::npap;
    // Builds the packet a converter would send, already encoded. The sequence number is chosen by
    // the caller because replies are collected by port and number.
    auto request = [](uint8_t kind, uint16_t seq, ULONG command, uint8_t flags, std::vector<uint8_t> payload = {}) {
        npap::Packet p;
        p.kind = kind;
        p.seq = seq;
        p.command = command;
        p.type = TYPE_SHORT_WAIT;
        p.flags = flags;
        p.payload = std::move(payload);
        return npap::Encode(p);
    };
    std::vector<uint8_t> bytes;
    npap::Packet reply;
    vprn::BidiAnswer a, expected;
    // A query that wants a reply gets one, with the answer whole.
    ASSERT_EQ(npap::Receive("LPT2", request(npap::kQuery, 7, BIDI_Q_DEVICE, npap::kWantReply)), NO_ERROR);
    // The reply is ready as soon as Receive returns, since no delay is set on the printer at this
    // point.
    ASSERT_TRUE(npap::TakeReply("LPT2", 7, bytes));
    ASSERT_TRUE(npap::Decode(bytes.data(), bytes.size(), reply));
    EXPECT_EQ(reply.kind, npap::kReply);
    EXPECT_EQ(reply.rc, NO_ERROR);
    ASSERT_TRUE(npap::DecodeAnswer(reply.payload, a));
    ASSERT_EQ(vprn::Query("LPT2", BIDI_Q_DEVICE, {}, expected), NO_ERROR);
    // Both answers are packed before they are compared, so the reply must lead to the same bytes
    // as asking the printer directly.
    EXPECT_EQ(vprn::Pack(a), vprn::Pack(expected));
    EXPECT_EQ(reply.needed, vprn::FullSize(expected));
    EXPECT_FALSE(npap::TakeReply("LPT2", 7, bytes)); // taken once
    // A query that wants none leaves its answer held; a set is carried out.
    ASSERT_EQ(npap::Receive("LPT2", request(npap::kQuery, 8, BIDI_Q_SW, 0)), NO_ERROR);
    EXPECT_FALSE(npap::TakeReply("LPT2", 8, bytes));
    std::string data = "set by packet";
    // The answer to request 8 is still held when this data arrives, so two items now wait to be
    // read.
    ASSERT_EQ(npap::Receive("LPT2", request(npap::kSet, 9, BIDI_SEND_PASSTHRU, 0,
                                            std::vector<uint8_t>(data.begin(), data.end()))),
              NO_ERROR);
    vprn::BidiAnswer held;
    // Held items come out in the order they went in: first the software answer of request 8, then
    // the text set by request 9.
    ASSERT_EQ(vprn::Query("LPT2", BIDI_READ_PASSTHRU, {}, held), NO_ERROR);
    ASSERT_EQ(vprn::Query("LPT2", BIDI_Q_SW, {}, expected), NO_ERROR);
    EXPECT_EQ(vprn::Pack(held), vprn::Pack(expected));
    ASSERT_EQ(vprn::Query("LPT2", BIDI_READ_PASSTHRU, {}, held), NO_ERROR);
    EXPECT_EQ(std::string(held.raw.begin(), held.raw.end()), data);
    // The printer's codes come back in the reply.
    ASSERT_EQ(npap::Receive("LPT2", request(npap::kQuery, 10, BIDI_Q_JOBID, npap::kWantReply)), NO_ERROR);
    ASSERT_TRUE(npap::TakeReply("LPT2", 10, bytes));
    ASSERT_TRUE(npap::Decode(bytes.data(), bytes.size(), reply));
    // Receive itself returned NO_ERROR, because the packet was delivered. The printer's refusal
    // travels only in the reply's rc.
    EXPECT_EQ(reply.rc, ULONG(VXERR_SPL_INV_JOB_ID));
    // A damaged packet is refused; a printer that does not respond says
    // nothing; a slow one answers after its delay.
    std::vector<uint8_t> damaged = request(npap::kQuery, 11, BIDI_Q_SW, npap::kWantReply);
    // One bit changed after encoding is enough for the packet to be refused.
    damaged.back() ^= 1;
    EXPECT_EQ(npap::Receive("LPT2", damaged), ULONG(ERROR_INVALID_DATA));
    SetPrinter("LPT2", "responding", "0");
    ASSERT_EQ(npap::Receive("LPT2", request(npap::kQuery, 12, BIDI_Q_SW, npap::kWantReply)), NO_ERROR);
    // Starts as true so that the false below must have been written by TakeReply.
    bool pending = true;
    EXPECT_FALSE(npap::TakeReply("LPT2", 12, bytes, &pending));
    EXPECT_FALSE(pending);
    SetPrinter("LPT2", "responding", "1");
    SetPrinter("LPT2", "delay", "60000");
    ASSERT_EQ(npap::Receive("LPT2", request(npap::kQuery, 13, BIDI_Q_SW, npap::kWantReply)), NO_ERROR);
    // TakeReply returns false here as it did for the silent printer; only pending tells a reply
    // that is still to come from one that never will. The delay of 60000 is far too long for it to
    // fall due during the test.
    EXPECT_FALSE(npap::TakeReply("LPT2", 13, bytes, &pending));
    EXPECT_TRUE(pending);
}

// ---------------------------------------------------------------------------
// LEXNPA's entry points called directly.

class Lexnpa : public CnvSpooler {
protected:
    // Stays 0 until the load succeeds. TearDown runs even when an assertion in SetUp fails, so it
    // has to check this before freeing the module.
    HMODULE hmod = 0;
    PFNSPLPROTSENDCMD send = nullptr;
    PFNSPLPROTXLATECMD xlate = nullptr;

    void SetUp() override {
        CnvSpooler::SetUp();
        CHAR fail[100];
        // The two entries are found in different ways, one by ordinal and one by name with ordinal
        // 0, so both ways into the module are exercised.
        PFN a = nullptr, b = nullptr;
        ASSERT_EQ(DosLoadModule(fail, sizeof fail, "C:\\CALYX\\DLL\\LEXNPA.CNV", &hmod), NO_ERROR);
        ASSERT_EQ(DosQueryProcAddr(hmod, CNV_ORD_SPLPROTSENDCMD, nullptr, &a), NO_ERROR);
        ASSERT_EQ(DosQueryProcAddr(hmod, 0, "SPLPROTXLATECMD", &b), NO_ERROR);
        // The entries come back as a general function pointer and must be cast to their real type
        // before they are called. The step through void (*)(void) is the generic function type
        // that GCC's cast warning accepts.
        send = reinterpret_cast<PFNSPLPROTSENDCMD>(reinterpret_cast<void (*)(void)>(a));
        xlate = reinterpret_cast<PFNSPLPROTXLATECMD>(reinterpret_cast<void (*)(void)>(b));
    }
    void TearDown() override {
        if (hmod)
            DosFreeModule(hmod);
        CnvSpooler::TearDown();
    }

    // Calls the translate entry with its input laid out as it expects: the command as a four-byte
    // word, then the reply. On return, out holds just the bytes reported.
    ULONG Xlate(ULONG command, const std::vector<uint8_t> &reply, std::vector<uint8_t> &out, ULONG cbOut = 256,
                PDALERTINFO *info = nullptr) {
        std::vector<uint8_t> in = Words({command});
        in.insert(in.end(), reply.begin(), reply.end());
        // Filled with a value other than zero, so that bytes the entry counts but does not write
        // show up in a comparison.
        out.assign(cbOut, 0xCC);
        ULONG cb = cbOut;
        PDALERTINFO scratch = {};
        char port[] = "LPT1";
        ULONG rc = xlate(port, 0, in.data(), static_cast<ULONG>(in.size()), info ? info : &scratch, out.data(), &cb);
        // When the area is too small, cb may come back as the size needed. With cbOut 4 and a
        // larger need, out must stay at 4 bytes and not grow.
        out.resize(std::min(cb, cbOut));
        return rc;
    }
};

// A valid send entry that delivers nothing. The refusals below can then be put down to the one
// argument that is wrong, and a query sent through it never gets a reply.
ULONG APIENTRY NoSend(PSZ, ULONG, ULONG, PVOID, ULONG) { return 0; }

TEST_F(Lexnpa, TranslatesReplyPacketsIntoTheAnswersOfTheCommand) {
    vprn::BidiAnswer sw;
    ASSERT_EQ(vprn::Query("LPT1", BIDI_Q_SW, {}, sw), NO_ERROR);
    vprn::npap::Packet reply;
    reply.kind = vprn::npap::kReply;
    reply.command = BIDI_Q_SW;
    reply.needed = static_cast<uint32_t>(vprn::FullSize(sw));
    reply.payload = vprn::npap::EncodeAnswer(sw);
    std::vector<uint8_t> out;
    PDALERTINFO info = {};
    ASSERT_EQ(Xlate(BIDI_Q_SW, vprn::npap::Encode(reply), out, 256, &info), NO_ERROR);
    // The translated bytes must equal the printer's own answer packed directly, so a caller cannot
    // tell that a packet lay between.
    EXPECT_EQ(out, vprn::Pack(sw));
    EXPECT_EQ(info.ulVersion, 1u);
    EXPECT_EQ(info.ulCommand, ULONG(BIDI_Q_SW));
    EXPECT_EQ(info.ulFlags, 0u);
    // Too small an area: nothing, and the size needed.
    EXPECT_EQ(Xlate(BIDI_Q_SW, vprn::npap::Encode(reply), out, 4), ULONG(NERR_BufTooSmall));
    // The printer's code comes back as the code.
    reply.rc = VXERR_SPL_INV_JOB_ID;
    reply.payload.clear();
    // The packet still names BIDI_Q_SW while the call asks for BIDI_Q_JOBID; the code in the reply
    // comes back all the same.
    EXPECT_EQ(Xlate(BIDI_Q_JOBID, vprn::npap::Encode(reply), out), ULONG(VXERR_SPL_INV_JOB_ID));
    EXPECT_TRUE(out.empty());
    // A damaged packet is refused, not passed through.
    reply.rc = 0;
    // The code is back to 0 and the bit is changed after encoding, so the refusal can come only
    // from the damage.
    std::vector<uint8_t> damaged = vprn::npap::Encode(reply);
    damaged[6] ^= 0x40;
    EXPECT_EQ(Xlate(BIDI_Q_SW, damaged, out), ULONG(ERROR_INVALID_DATA));
    // A plain text passes through up to its terminator; alerts are flagged.
    std::string text("PLAIN\0rest", 10);
    // The string is built with a length of 10 to keep the zero inside it. Ten bytes go in and five
    // come out; the terminator is not counted.
    ASSERT_EQ(Xlate(BIDI_READ_ALERT, std::vector<uint8_t>(text.begin(), text.end()), out, 256, &info), NO_ERROR);
    EXPECT_EQ(std::string(out.begin(), out.end()), "PLAIN");
    EXPECT_EQ(info.ulFlags, ULONG(PDALERT_IS_ALERT));
}

TEST_F(Lexnpa, RefusesWhatItCannotUse) {
    char port[] = "LPT1";
    ULONG cb = 0;
    PFN pfnSend = reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(NoSend));
    // Twenty bytes, too few for the port record that BIDI_INIT_PROTCNV takes.
    std::vector<uint8_t> shortRecord(20, 0), out(16);
    EXPECT_EQ(send(nullptr, 0, BIDI_SET_SW, pfnSend, nullptr, nullptr, 0, nullptr, &cb),
              ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(send(port, 5, BIDI_SET_SW, pfnSend, nullptr, nullptr, 0, nullptr, &cb), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(send(port, 0, BIDI_SET_SW, nullptr, nullptr, nullptr, 0, nullptr, &cb), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(send(port, 0, BIDI_INIT_PROTCNV, pfnSend, nullptr, shortRecord.data(), 20, nullptr, &cb),
              ULONG(ERROR_INVALID_PARAMETER));
    // Address 16 cannot be read, and a length of 8 says there is data there. The entry has to
    // refuse the pointer instead of following it.
    EXPECT_EQ(send(port, 0, BIDI_SET_SW, pfnSend, nullptr, reinterpret_cast<PVOID>(16), 8, nullptr, &cb),
              ULONG(ERROR_INVALID_PARAMETER));
    // A query returns its size through the last argument, so it cannot do without one.
    EXPECT_EQ(send(port, 0, BIDI_Q_PORT, pfnSend, nullptr, nullptr, 0, out.data(), nullptr),
              ULONG(ERROR_INVALID_PARAMETER));
    cb = 16;
    std::vector<uint8_t> in = Words({BIDI_Q_SW});
    PDALERTINFO info;
    // Three bytes cannot hold the four-byte command word that the input must begin with.
    EXPECT_EQ(xlate(port, 0, in.data(), 3, &info, out.data(), &cb), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(xlate(port, 9, in.data(), 4, &info, out.data(), &cb), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(xlate(port, 0, in.data(), 4, &info, out.data(), nullptr), ULONG(ERROR_INVALID_PARAMETER));
    // A send entry that takes the bytes and never answers: the wait runs out.
    EXPECT_EQ(send(port, TYPE_SHORT_WAIT, BIDI_Q_SW, pfnSend, nullptr, nullptr, 0, out.data(), &cb),
              ULONG(ERROR_TIMEOUT));
    // The count went in as 16 and comes back as 0, so after a timeout a caller takes nothing in
    // out for an answer.
    EXPECT_EQ(cb, 0u);
}

} // namespace
