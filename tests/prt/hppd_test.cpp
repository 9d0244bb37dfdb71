// HPPD.PDR loaded the way the port-driver tests load it: its export table,
// and the entry points called directly.
#include "prt_fixture.h"

#include <calyx/module.h>

namespace prt {
namespace {

// Loads the port driver as a module for each test, looks up its entry points and calls them with
// no spooler call in between. The tests cover the export table, port listing and configuration,
// raw commands, pass-through sessions and document handles. Many follow the same pattern: a call
// with a short buffer or a bad argument must return its own error code, then the valid call must
// work. Length arguments are both input and output, so they are set again before reuse.
class HppdTest : public PrtTest {
protected:
    // Stays 0 until the load succeeds, which is how TearDown knows whether there is a module to
    // free.
    HMODULE hmod = 0;

    void SetUp() override {
        // The base fixture is set up before the module is loaded, and TearDown undoes the two in
        // reverse order.
        PrtTest::SetUp();
        char fail[128] = {0};
        // On failure the loader puts the name of the module at fault into this buffer, and the
        // assertion prints it.
        ASSERT_EQ(DosLoadModule(fail, sizeof fail, "C:\\CALYX\\DLL\\HPPD.PDR", &hmod), NO_ERROR) << fail;
    }
    void TearDown() override {
        // The framework calls TearDown even when an assertion in SetUp has failed, so the handle
        // can still be 0 here.
        if (hmod != 0)
            DosFreeModule(hmod);
        PrtTest::TearDown();
    }
    template <class T> T entry(const char *name) {
        PFN pfn = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_EQ(DosQueryProcAddr(hmod, 0, name, &pfn), NO_ERROR) << name;
        // The step through void (*)(void) is the neutral form that compilers accept for casts
        // between unrelated function types without a warning.
        return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
    }
};

TEST_F(HppdTest, ExportsEveryPortDriverEntryPointByNameAndOrdinal) {
    const struct {
        const char *name;
        ULONG ordinal;
    } entries[] = {
        {"SPLPDOPEN", PDR_ORD_SPLPDOPEN},
        {"SPLPDCLOSE", PDR_ORD_SPLPDCLOSE},
        {"SPLPDWRITE", PDR_ORD_SPLPDWRITE},
        {"SPLPDNEWPAGE", PDR_ORD_SPLPDNEWPAGE},
        {"SPLPDABORTDOC", PDR_ORD_SPLPDABORTDOC},
        {"SPLPDRESETABORT", PDR_ORD_SPLPDRESETABORT},
        {"SPLPDQUERY", PDR_ORD_SPLPDQUERY},
        {"SPLPDSET", PDR_ORD_SPLPDSET},
        {"SPLPDSENDCMD", PDR_ORD_SPLPDSENDCMD},
        {"SPLPDENUMPORT", PDR_ORD_SPLPDENUMPORT},
        {"SPLPDGETPORTICON", PDR_ORD_SPLPDGETPORTICON},
        {"SPLPDINSTALLPORT", PDR_ORD_SPLPDINSTALLPORT},
        {"SPLPDREMOVEPORT", PDR_ORD_SPLPDREMOVEPORT},
        {"SPLPDSETPORT", PDR_ORD_SPLPDSETPORT},
        {"SPLPDREMOTESETPORT", PDR_ORD_SPLPDREMOTESETPORT},
        {"SPLPDGETPORTCONFIG", PDR_ORD_SPLPDGETPORTCONFIG},
    };
    for (const auto &e : entries) {
        SCOPED_TRACE(e.name);
        PFN byName = nullptr, byOrdinal = nullptr;
        // Ordinal 0 makes the lookup go by name; the next call passes an ordinal and no name. Both
        // must give the same address.
        ASSERT_EQ(DosQueryProcAddr(hmod, 0, e.name, &byName), NO_ERROR);
        ASSERT_EQ(DosQueryProcAddr(hmod, e.ordinal, nullptr, &byOrdinal), NO_ERROR);
        EXPECT_NE(byName, nullptr);
        EXPECT_EQ(byName, byOrdinal);
        // Starts at a value that is not a valid type, so a call that succeeds without filling it
        // in is caught.
        ULONG type = 99;
        EXPECT_EQ(DosQueryProcType(hmod, 0, e.name, &type), NO_ERROR);
        EXPECT_EQ(type, ULONG(PT_32BIT));
    }
    PFN none = nullptr;
    EXPECT_NE(DosQueryProcAddr(hmod, 0, "SPLPDNOTHING", &none), NO_ERROR);
}

TEST_F(HppdTest, EnumeratesItsPortsWithTheSizeNegotiation) {
    auto enumPort = entry<PFNSPLPDENUMPORT>("SPLPDENUMPORT");
    // The counts start at 9 so that the 0 and 3 expected below must have been written by the call.
    ULONG returned = 9, total = 9, needed = 0;
    EXPECT_EQ(enumPort(0, nullptr, 0, &returned, &total, &needed), NERR_BufTooSmall);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(total, 3u);
    // Strictly greater, because the name and description strings follow the array of three
    // structures in the same buffer.
    ASSERT_GT(needed, 3 * sizeof(PORTNAMES));
    std::vector<uint8_t> buf(needed);
    ASSERT_EQ(enumPort(0, buf.data(), needed, &returned, &total, &needed), NO_ERROR);
    ASSERT_EQ(returned, 3u);
    const PORTNAMES *names = reinterpret_cast<const PORTNAMES *>(buf.data());
    EXPECT_STREQ(names[0].pszPortName, "LPT1");
    EXPECT_STREQ(names[0].pszPortDesc, "Test printer on LPT1");
    EXPECT_STREQ(names[2].pszPortName, "VXNET1");
    // Each description pointer must point into the caller's own buffer and not into the driver's
    // memory.
    for (ULONG i = 0; i < returned; ++i) {
        EXPECT_GE(reinterpret_cast<const uint8_t *>(names[i].pszPortDesc), buf.data());
        EXPECT_LT(reinterpret_cast<const uint8_t *>(names[i].pszPortDesc), buf.data() + buf.size());
    }
    // Exactly enough for one entry: the structure, 5 bytes for LPT1 with its null, and 20 + 1 for
    // the description. One whole entry fits, so the result is ERROR_MORE_DATA and not
    // NERR_BufTooSmall.
    ULONG one = sizeof(PORTNAMES) + 5 + strlen("Test printer on LPT1") + 1;
    EXPECT_EQ(enumPort(0, buf.data(), one, &returned, &total, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(returned, 1u);
    EXPECT_EQ(enumPort(0, buf.data(), needed, nullptr, &total, &needed), ERROR_INVALID_PARAMETER);
    // An address as low as 64 is no usable buffer; the driver has to report it instead of writing
    // there.
    EXPECT_EQ(enumPort(0, reinterpret_cast<PVOID>(64), 100, &returned, &total, &needed), ERROR_INVALID_PARAMETER);
}

TEST_F(HppdTest, InstallsConfiguresAndRemovesPorts) {
    auto install = entry<PFNSPLPDINSTALLPORT>("SPLPDINSTALLPORT");
    auto remove = entry<PFNSPLPDREMOVEPORT>("SPLPDREMOVEPORT");
    auto setPort = entry<PFNSPLPDSETPORT>("SPLPDSETPORT");
    auto remoteSet = entry<PFNSPLPDREMOTESETPORT>("SPLPDREMOTESETPORT");
    auto config = entry<PFNSPLPDGETPORTCONFIG>("SPLPDGETPORTCONFIG");
    auto enumPort = entry<PFNSPLPDENUMPORT>("SPLPDENUMPORT");
    CHAR lpt7[] = "lpt7", bad[] = "LPT/7", lpt1[] = "LPT1", far[] = "\\\\FARAWAY";
    ASSERT_EQ(install(0, lpt7), NO_ERROR);
    EXPECT_EQ(install(0, bad), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(install(0, reinterpret_cast<PSZ>(8)), ERROR_INVALID_PARAMETER);
    ULONG returned, total, needed;
    // The return code is ignored, since with no buffer only the total is of interest. It goes from
    // 3 to 4, so the two refused installs added nothing.
    enumPort(0, nullptr, 0, &returned, &total, &needed);
    EXPECT_EQ(total, 4u);

    std::vector<uint8_t> buf(4096);
    ULONG cb = 16;
    EXPECT_EQ(config(0, lpt7, 0, nullptr, buf.data(), &cb), NERR_BufTooSmall);
    // The needed length is kept because cb is about to be overwritten with the buffer's size; the
    // successful call must report the same number.
    ULONG want = cb;
    cb = static_cast<ULONG>(buf.size());
    ASSERT_EQ(config(0, lpt7, 0, nullptr, buf.data(), &cb), NO_ERROR);
    EXPECT_EQ(cb, want);
    const CONFIGINFOLIST *list = reinterpret_cast<const CONFIGINFOLIST *>(buf.data());
    ASSERT_EQ(list->ulItems, 4u);
    std::vector<std::string> keys;
    for (ULONG i = 0; i < list->ulItems; ++i)
        keys.push_back(list->PortConfig[i].pszKeyName);
    // A newly installed port already has these four keys, listed in alphabetical order.
    EXPECT_EQ(keys, (std::vector<std::string>{"DESCRIPTION", "LONGWAIT", "PROTOCOL", "SHORTWAIT"}));
    EXPECT_STREQ(static_cast<const char *>(list->PortConfig[3].pBuf), "500");
    // The length counts the terminating null: three digits and one more byte.
    EXPECT_EQ(list->PortConfig[3].cbBuf, 4u);

    // The fixture's LPT1 lacks the protocol key: setting the port adds it.
    ULONG modified = 7;
    ASSERT_EQ(setPort(0, lpt1, &modified), NO_ERROR);
    EXPECT_EQ(modified, ULONG(TRUE));
    // With no server name the remote call works on the local port. The key was added just above,
    // so this time nothing changes and the flag is FALSE.
    ASSERT_EQ(remoteSet(0, nullptr, lpt1, &modified), NO_ERROR);
    EXPECT_EQ(modified, ULONG(FALSE));
    EXPECT_EQ(remoteSet(0, far, lpt1, &modified), ERROR_BAD_NETPATH);
    EXPECT_EQ(setPort(0, lpt1, nullptr), ERROR_INVALID_PARAMETER);

    ASSERT_EQ(remove(0, lpt7), NO_ERROR);
    // The port is already gone, so a second removal is an invalid parameter, and so is asking for
    // its configuration.
    EXPECT_EQ(remove(0, lpt7), ERROR_INVALID_PARAMETER);
    cb = static_cast<ULONG>(buf.size());
    EXPECT_EQ(config(0, lpt7, 0, nullptr, buf.data(), &cb), ERROR_INVALID_PARAMETER);
    auto icon = entry<PFNSPLPDGETPORTICON>("SPLPDGETPORTICON");
    ULONG id = 5;
    EXPECT_EQ(icon(0, &id), ULONG(FALSE));
    // The id is cleared from 5 to 0 along with the FALSE result, so no stale value is left for the
    // caller.
    EXPECT_EQ(id, 0u);
}

TEST_F(HppdTest, SendCommandNeedsAnInitialisedPortAndAValidChannel) {
    auto sendCmd = entry<PFNSPLPDSENDCMD>("SPLPDSENDCMD");
    auto set = entry<PFNSPLPDSET>("SPLPDSET");
    auto query = entry<PFNSPLPDQUERY>("SPLPDQUERY");
    CHAR port[] = "VXNET1", unknown[] = "LPT8";
    // Must come before the BIDI_INIT_PORTDRV call below, since it checks the refusal on a port
    // that has not been initialised.
    EXPECT_EQ(sendCmd(port, FLG_MUSTCOMPLETE, BIDI_Q_DEVICE, nullptr, 0), VXERR_SPL_CNV_NOT_INIT);
    ASSERT_EQ(set(port, TYPE_SHORT_WAIT, BIDI_INIT_PORTDRV, nullptr, 0), NO_ERROR);
    EXPECT_EQ(sendCmd(port, FLG_RESERVEDCHANNEL, BIDI_Q_DEVICE, nullptr, 0), ERROR_INVALID_PATH);
    // Naming two channels at once fails just as the reserved channel does, with a path error; the
    // unknown flag after it is a parameter error instead.
    EXPECT_EQ(sendCmd(port, FLG_DATACHANNEL | FLG_SNMPCHANNEL, BIDI_Q_DEVICE, nullptr, 0), ERROR_INVALID_PATH);
    EXPECT_EQ(sendCmd(port, 0x1000, BIDI_Q_DEVICE, nullptr, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sendCmd(unknown, FLG_MUSTCOMPLETE, BIDI_Q_DEVICE, nullptr, 0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sendCmd(port, FLG_MUSTCOMPLETE, BIDI_Q_DEVICE, reinterpret_cast<PVOID>(4), 8), ERROR_INVALID_PARAMETER);
    // A query sent raw leaves the printer's answer held for READ_PASSTHRU.
    ASSERT_EQ(sendCmd(port, FLG_MUSTCOMPLETE, BIDI_Q_DEVICE, nullptr, 0), NO_ERROR);
    std::vector<uint8_t> out(4096);
    ULONG cb = static_cast<ULONG>(out.size());
    ASSERT_EQ(query(port, TYPE_SHORT_WAIT, BIDI_READ_PASSTHRU, nullptr, 0, out.data(), &cb), NO_ERROR);
    ASSERT_GT(cb, sizeof(PRTDEVCHAR));
    // The name is found by an offset from the start of the buffer, low byte first: bytes 40 01
    // would mean 0x140, or 320.
    uint32_t nameAt = out[48] | out[49] << 8;
    EXPECT_STREQ(reinterpret_cast<const char *>(out.data() + nameAt), "VXLASER 24");
    // A set sent raw is carried out.
    PRTSW sw = {PRTSW_JOB_CANCEL, 0};
    ASSERT_EQ(sendCmd(port, FLG_SYNCH, BIDI_SET_SW, &sw, sizeof sw), NO_ERROR);
    // The earlier query left its answer's length in cb, so the full capacity is restored.
    cb = static_cast<ULONG>(out.size());
    ASSERT_EQ(query(port, TYPE_CACHE_UPDATE, BIDI_Q_SW, nullptr, 0, out.data(), &cb), NO_ERROR);
    EXPECT_EQ(out[0], PRTSW_JOB_CANCEL);
}

TEST_F(HppdTest, PassThroughEchoesWithinASession) {
    auto set = entry<PFNSPLPDSET>("SPLPDSET");
    auto query = entry<PFNSPLPDQUERY>("SPLPDQUERY");
    CHAR port[] = "VXNET1", hello[] = "hello printer";
    std::vector<uint8_t> out(64);
    // Resets cb to the full 64 bytes on each call and returns the query's code; the length read
    // comes back through the reference.
    auto read = [&](ULONG type, ULONG &cb) {
        cb = static_cast<ULONG>(out.size());
        return query(port, type, BIDI_READ_PASSTHRU, nullptr, 0, out.data(), &cb);
    };
    ULONG cb;
    // The same read fails in three ways: no session yet gives VXERR_SPL_INV_HSPL, an open session
    // with nothing sent times out, and a session that has ended gives VXERR_SPL_SESSION_TERM.
    EXPECT_EQ(read(TYPE_SHORT_WAIT, cb), VXERR_SPL_INV_HSPL);
    ULONG wait = 0;
    ASSERT_EQ(set(port, TYPE_SHORT_WAIT, BIDI_START_PASSTHRU, &wait, 4), NO_ERROR);
    EXPECT_EQ(read(TYPE_SHORT_WAIT, cb), ERROR_TIMEOUT);
    ASSERT_EQ(set(port, TYPE_SHORT_WAIT, BIDI_SEND_PASSTHRU, hello, sizeof hello), NO_ERROR);
    ASSERT_EQ(read(TYPE_SHORT_WAIT, cb), NO_ERROR);
    // sizeof includes the terminating null, so 14 bytes are sent and 14 must come back.
    EXPECT_EQ(cb, sizeof hello);
    EXPECT_STREQ(reinterpret_cast<const char *>(out.data()), "hello printer");
    ASSERT_EQ(set(port, TYPE_SHORT_WAIT, BIDI_END_PASSTHRU, nullptr, 0), NO_ERROR);
    EXPECT_EQ(read(TYPE_SHORT_WAIT, cb), VXERR_SPL_SESSION_TERM);
    EXPECT_EQ(set(port, TYPE_SHORT_WAIT, BIDI_END_PASSTHRU, nullptr, 0), VXERR_SPL_INV_HSPL);
}

TEST_F(HppdTest, DocumentEntryPointsCheckHandlesAndPointers) {
    auto open = entry<PFNSPLPDOPEN>("SPLPDOPEN");
    auto write = entry<PFNSPLPDWRITE>("SPLPDWRITE");
    auto close = entry<PFNSPLPDCLOSE>("SPLPDCLOSE");
    auto newPage = entry<PFNSPLPDNEWPAGE>("SPLPDNEWPAGE");
    auto abortDoc = entry<PFNSPLPDABORTDOC>("SPLPDABORTDOC");
    auto resetAbort = entry<PFNSPLPDRESETABORT>("SPLPDRESETABORT");
    auto query = entry<PFNSPLPDQUERY>("SPLPDQUERY");
    CHAR port[] = "VXNET1", data[] = "abc";
    ULONG written = 0, flags = 0;
    // Zero, an arbitrary number and all bits set: none was returned by an open, so every entry
    // point that takes a handle must refuse it.
    for (HFILE h : {HFILE(0), HFILE(12345), ~HFILE(0)}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(write(h, data, 3, &written), ERROR_INVALID_HANDLE);
        EXPECT_EQ(close(h), ERROR_INVALID_HANDLE);
        EXPECT_EQ(newPage(h, 2), ERROR_INVALID_HANDLE);
        EXPECT_EQ(abortDoc(h, nullptr, 0, 1), ERROR_INVALID_HANDLE);
        EXPECT_EQ(resetAbort(h), ERROR_INVALID_HANDLE);
    }
    HFILE h = 0;
    EXPECT_EQ(open(port, reinterpret_cast<PHFILE>(2), &flags, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(open(reinterpret_cast<PSZ>(2), &h, &flags, nullptr), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(open(port, &h, &flags, nullptr), NO_ERROR);
    EXPECT_EQ(write(h, data, 3, reinterpret_cast<PULONG>(3)), ERROR_INVALID_PARAMETER);
    // A null pointer with a length of 5 is refused, while null with length 0 is accepted by the
    // abort below.
    EXPECT_EQ(abortDoc(h, nullptr, 5, 1), ERROR_INVALID_PARAMETER);
    // Abort, then reset: the data after the reset is a new printer job.
    ASSERT_EQ(write(h, data, 3, &written), NO_ERROR);
    ASSERT_EQ(abortDoc(h, nullptr, 0, 1), NO_ERROR);
    ASSERT_EQ(resetAbort(h), NO_ERROR);
    ASSERT_EQ(write(h, data, 3, &written), NO_ERROR);
    ASSERT_EQ(close(h), NO_ERROR);
    // A handle stops being valid once it is closed, so a second close fails like an unknown
    // handle.
    EXPECT_EQ(close(h), ERROR_INVALID_HANDLE);
    std::vector<uint8_t> out(4096);
    ULONG cb = static_cast<ULONG>(out.size());
    ASSERT_EQ(query(port, TYPE_SHORT_WAIT, BIDI_Q_JOBS_COMPLETE, nullptr, 0, out.data(), &cb), NO_ERROR);
    // The low byte of the job count: one for the aborted job and one for the data written after
    // the reset.
    EXPECT_EQ(out[0], 2);
    // The query entry point checks its own arguments.
    cb = 4096;
    EXPECT_EQ(query(port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, reinterpret_cast<PVOID>(16), &cb),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(query(port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), reinterpret_cast<PULONG>(16)),
              ERROR_INVALID_PARAMETER);
    cb = 4096;
    // 9 is not one of the query types, so it is refused although the command and the buffers are
    // valid.
    EXPECT_EQ(query(port, 9, BIDI_Q_PORT, nullptr, 0, out.data(), &cb), ERROR_INVALID_PARAMETER);
    cb = 4096;
    // The spooler answers this command itself, so the port driver, asked directly, rejects it as
    // an unknown function.
    EXPECT_EQ(query(port, TYPE_SHORT_WAIT, BIDI_GET_GRE_VERSION, nullptr, 0, out.data(), &cb), ERROR_INVALID_FUNCTION);
}

} // namespace
} // namespace prt
