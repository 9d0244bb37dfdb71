// ulType: cache only, short and long waits, cache update, without wrapper;
// a slow or silent printer; alerts waited for.
#include "prt_fixture.h"

#include <chrono>
#include <thread>

namespace prt {
namespace {

using namespace std::chrono_literals;

TEST_F(PrtTest, CacheOnlyAnswersWhatThePortDriverHasHeard) {
    // Nothing of the interpreters is known before a query reached the printer.
    Result none = Query("LPT1", TYPE_CACHE_ONLY, BIDI_Q_INTERPRETER);
    EXPECT_EQ(none.rc, ERROR_INFO_NOT_AVAIL);
    EXPECT_EQ(none.cb, 0u);
    EXPECT_EQ(none.route, ULONG(PRT_ROUTE_PORTDRIVER));
    Result asked = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_INTERPRETER);
    ASSERT_EQ(asked.rc, NO_ERROR);
    Result cached = Query("LPT1", TYPE_CACHE_ONLY, BIDI_Q_INTERPRETER);
    ASSERT_EQ(cached.rc, NO_ERROR);
    EXPECT_EQ(cached.buf, asked.buf);
    // The spooler started the port on its first use: the port driver asked
    // the printer for the port, its software and the device then.
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_ONLY, BIDI_Q_DEVICE).rc, NO_ERROR);
    // A cached answer belongs to its input: another interpreter is not known.
    uint32_t two = 2;
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_ONLY, BIDI_Q_INTERPRETER, &two, 4).rc, ERROR_INFO_NOT_AVAIL);
}

TEST_F(PrtTest, WaitsAnswerFromTheCacheAndCacheUpdateAsksAgain) {
    ASSERT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_DEVICE).str(48), "VXLASER 24");
    SetPrinter("LPT1", "device.name", "VXLASER 40");
    struct {
        ULONG type;
        const char *name;
    } steps[] = {
        {TYPE_SHORT_WAIT, "VXLASER 24"},   // still the cached answer
        {TYPE_LONG_WAIT, "VXLASER 24"},    // likewise
        {TYPE_CACHE_ONLY, "VXLASER 24"},   // likewise
        {TYPE_CACHE_UPDATE, "VXLASER 40"}, // asks the printer, refreshes the cache
        {TYPE_CACHE_ONLY, "VXLASER 40"},
        {TYPE_SHORT_WAIT, "VXLASER 40"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.type);
        Result r = Query("LPT1", s.type, BIDI_Q_DEVICE);
        ASSERT_EQ(r.rc, NO_ERROR);
        EXPECT_EQ(r.str(48), s.name);
    }
}

TEST_F(PrtTest, StatusIsAskedForEveryTimeButCacheOnlyKeepsTheLastOne) {
    uint32_t all = 0xFF;
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_STATUS, &all, 4).u8(0), ULONG(PRTSTATUS_PROTCNV_KNOWS));
    SetPrinter("LPT1", "online", "0");
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_STATUS, &all, 4).u8(0),
              ULONG(PRTSTATUS_PROTCNV_KNOWS | PRTSTATUS_OFFLINE));
    SetPrinter("LPT1", "online", "1");
    // The cache holds the last answer heard, off line.
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_ONLY, BIDI_Q_STATUS, &all, 4).u8(0),
              ULONG(PRTSTATUS_PROTCNV_KNOWS | PRTSTATUS_OFFLINE));
    EXPECT_EQ(Query("LPT1", TYPE_LONG_WAIT, BIDI_Q_STATUS, &all, 4).u8(0), ULONG(PRTSTATUS_PROTCNV_KNOWS));
}

TEST_F(PrtTest, ASlowPrinterTimesOutAShortWaitAndAnswersALongOne) {
    // The printer answers after 600 ms: beyond the short wait, within the long.
    SetPrinter("LPT1", "delay", "600");
    Result fonts = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_FONTS);
    EXPECT_EQ(fonts.rc, ERROR_TIMEOUT);
    EXPECT_EQ(fonts.cb, 0u);
    Result storage = Query("LPT1", TYPE_LONG_WAIT, BIDI_Q_STORAGE);
    ASSERT_EQ(storage.rc, NO_ERROR);
    EXPECT_EQ(storage.u32(0), 2u);
    // The late answer to the fonts query has arrived in the meantime.
    std::this_thread::sleep_for(200ms);
    Result late = Query("LPT1", TYPE_CACHE_ONLY, BIDI_Q_FONTS);
    ASSERT_EQ(late.rc, NO_ERROR);
    EXPECT_EQ(late.u32(0), 3u);
}

TEST_F(PrtTest, APrinterThatDoesNotAnswerTimesOutEveryWait) {
    SetPrinter("LPT1", "responding", "0");
    for (ULONG type : {TYPE_SHORT_WAIT, TYPE_CACHE_UPDATE}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Query("LPT1", type, BIDI_Q_FONTS).rc, ERROR_TIMEOUT);
    }
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_ONLY, BIDI_Q_FONTS).rc, ERROR_INFO_NOT_AVAIL);
    // What was heard at the start is still answered from the cache.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORT).rc, NO_ERROR);
}

TEST_F(PrtTest, WithoutWrapperAsksThePrinterStraightUnlessItNeedsTheWrapper) {
    ASSERT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_DEVICE).str(48), "VXLASER 24");
    SetPrinter("LPT1", "device.name", "XKE DIRECT");
    // Straight from the printer, and the cache is left as it was.
    EXPECT_EQ(Query("LPT1", TYPE_WITHOUT_WRAPPER, BIDI_Q_DEVICE).str(48), "XKE DIRECT");
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_ONLY, BIDI_Q_DEVICE).str(48), "VXLASER 24");
    SetPrinter("LPT1", "sw.job", "0x40");
    Result r = Query("LPT1", TYPE_WITHOUT_WRAPPER, BIDI_Q_DEVICE);
    EXPECT_EQ(r.rc, ERROR_INFO_NOT_AVAIL);
    EXPECT_EQ(r.cb, 0u);
}

TEST_F(PrtTest, UnknownTypesAreRefused) {
    for (ULONG type : {5u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Query("LPT1", type, BIDI_Q_PORT).rc, ERROR_INVALID_PARAMETER);
        EXPECT_EQ(Query("VXQUEUE1", type, BIDI_GET_GRE_VERSION).rc, ERROR_INVALID_PARAMETER);
        EXPECT_EQ(Set("LPT1", type, BIDI_INIT), ERROR_INVALID_PARAMETER);
    }
}

TEST_F(PrtTest, ALongWaitForAnAlertWaitsUntilThePrinterSendsOne) {
    uint32_t jams = PRTALERT_Q_JAMS;
    Result r;
    std::thread waiter([&] { r = Query("LPT1", TYPE_LONG_WAIT, BIDI_WAIT_ALERT, &jams, 4); });
    std::this_thread::sleep_for(200ms);
    SetPrinter("LPT1", "jam.0.location", "1");
    SetPrinter("LPT1", "jam.0.id", "2");
    waiter.join();
    ASSERT_EQ(r.rc, NO_ERROR);
    ASSERT_EQ(r.cb, sizeof(PRTALERT));
    EXPECT_EQ(r.u32(4), ULONG(PRTALERT_CATEGORY_CORE));
    EXPECT_EQ(r.u32(8), ULONG(PRTALERT_TYPE_JAM));
    EXPECT_EQ(r.u16(14), 2u);
    // The two strings come as addresses in the spooler's low arena.
    ULONG base = 0, cb = 0;
    ASSERT_TRUE(CalyxBidiAddressArena(&base, &cb));
    for (size_t field : {size_t(0), size_t(24)}) {
        uint32_t addr = r.u32(field);
        ASSERT_GE(addr, base);
        ASSERT_LT(addr, base + cb);
    }
    EXPECT_STREQ(reinterpret_cast<const char *>(uintptr_t(r.u32(0))), "LPT1");
    EXPECT_STREQ(reinterpret_cast<const char *>(uintptr_t(r.u32(24))), "Paper jam");
    // The alert was taken; no other jam alert waits.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT, &jams, 4).rc, ERROR_TIMEOUT);
}

TEST_F(PrtTest, AlertsOfOtherKindsDoNotEndTheWait) {
    SetPrinter("LPT1", "online", "0"); // an off-line alert, for every waiter
    uint32_t supplies = PRTALERT_Q_SUPPLIES;
    Result r = Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT, &supplies, 4);
    ASSERT_EQ(r.rc, NO_ERROR);
    EXPECT_EQ(r.u32(8), ULONG(PRTALERT_TYPE_OFFLINE));
    SetPrinter("LPT1", "jam.0.location", "3");
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT, &supplies, 4).rc, ERROR_TIMEOUT);
    // READ_ALERT shows the oldest alert without taking it.
    Result peek = Query("LPT1", TYPE_SHORT_WAIT, BIDI_READ_ALERT);
    ASSERT_EQ(peek.rc, NO_ERROR);
    EXPECT_EQ(peek.u32(4), ULONG(PRTALERT_TYPE_JAM));
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_READ_ALERT).u32(4), ULONG(PRTALERT_TYPE_JAM));
}

TEST_F(PrtTest, BidiCanBeStoppedAndStartedAgain) {
    for (ULONG stop : {BIDI_TERM, BIDI_SHUTDOWN}) {
        SCOPED_TRACE(stop);
        ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, stop), NO_ERROR);
        EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORT).rc, ERROR_BIDI_NO_SUPPORT);
        EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_STARTJOB, "\1\0\0\0\0\0\0\0", 8), ERROR_BIDI_NO_SUPPORT);
        ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_INIT), NO_ERROR);
        EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORT).rc, NO_ERROR);
    }
    // A printer that left BIDI mode (reset type 4) is refused at the printer.
    uint32_t exitBidi = 4;
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_RESET, &exitBidi, 4), NO_ERROR);
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_UPDATE, BIDI_Q_PORT).rc, ERROR_BIDI_NO_SUPPORT);
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_INIT), NO_ERROR);
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_UPDATE, BIDI_Q_PORT).rc, NO_ERROR);
}

} // namespace
} // namespace prt
