// The run-time spooler binding: each wrapper loads, resolves by ordinal,
// calls and frees; 182 for an ordinal the library lacks (and the library is
// still freed); the loader's code and no free when the library is absent.
#include "temp_root.h"

#include "privspl/binding.h"

#include <calyx/kernel.h>
#include <calyx/module.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "recorder.h"

namespace fs = std::filesystem;

namespace {

// Runs the wrappers of the spooler binding against three arrangements of modules: a reduced VXSPL
// that records what it is handed, a directory that holds no modules, and the host's own modules.
// The fixture gives each test its own host root and undoes the module path and the environment
// afterwards, because both outlive a test. Two tests walk one table of wrappers and compare loader
// counters taken before and after each call; the others check arguments, threads, results and
// exported ordinals. A test that reads the record has to call UseReduced first, and the handle it
// stores is kept until TearDown.
struct Wrapper {
    const char *name;
    std::function<ULONG()> call;
};

// Every wrapper, called with arguments of no consequence.
std::vector<Wrapper> AllWrappers() {
    // The buffers are static because the lambdas capture nothing and run after this function has
    // returned.
    static CHAR sz[] = "X";
    static ULONG ul = 0;
    static BYTE buf[16];
    return {
        {"MyPrtQuery", [] { return MyPrtQuery(sz, sz, 0, 0, nullptr, 0, buf, &ul); }},
        {"MyPrtSet", [] { return MyPrtSet(sz, sz, 0, 0, nullptr, 0); }},
        {"MyPrtAbortDoc", [] { return MyPrtAbortDoc(0, nullptr, 0, 0); }},
        {"MyPrtNewPage", [] { return MyPrtNewPage(0, 1); }},
        {"MySplQmNewPage", [] { return ULONG(MySplQmNewPage(0, 1)); }},
        {"MySplQmGetJobID", [] { return MySplQmGetJobID(0, 0, buf, sizeof buf, &ul); }},
        {"MySplEnable", [] { return MySplEnable(nullptr, nullptr, nullptr); }},
        {"MySplDisable", [] { return MySplDisable(nullptr, nullptr); }},
        {"MySplCreatePort", [] { return MySplCreatePort("", "LPT5", "PARALLEL", 0, buf, 0); }},
        {"MySplDeletePort", [] { return MySplDeletePort("", "LPT5"); }},
        {"MySplQueryPath", [] { return MySplQueryPath("", "", 0, nullptr, 0, &ul); }},
        {"MySplQueryPort", [] { return MySplQueryPort("", "LPT1", 2, nullptr, 0, &ul); }},
        {"MySplSetPort", [] { return MySplSetPort("", "LPT1", 2, buf, 4, 3); }},
        {"MySplGetPortFromQ", [] { return MySplGetPortFromQ("", "VXQUEUE1", 1, nullptr, 0, &ul); }},
        {"MySplRegisterControlPanel", [] { return MySplRegisterControlPanel("P", "C:\\P.DLL", 0, nullptr, 0); }},
        {"MySplGetControlPanelList",
         [] { return MySplGetControlPanelList("", "LPT1", "", 0, reinterpret_cast<PSZ>(buf), 0, &ul); }},
        {"MySplQueryControlPanel", [] { return MySplQueryControlPanel("", "LPT1", "", "P", 0, &ul); }},
        {"MySplDisplayControlPanel", [] { return MySplDisplayControlPanel("", "LPT1", "", "P", 0, 0); }},
        {"MyDevPostEscape",
         [] { return ULONG(MyDevPostEscape("XKENULL", "", "", "", DEVPE_QUERYSIZE, 0, nullptr, 0, nullptr)); }},
        {"MyGre32Entry4", [] { return ULONG(MyGre32Entry4(sz, &ul, nullptr, GREF_UNLOADDRIVER)); }},
    };
}

// The wrappers of the entry points the reduced VXSPL does not export.
const char *const kMissingFromReduced[] = {
    "MyPrtAbortDoc",          "MyPrtNewPage",      "MySplQmGetJobID",           "MySplDisable",
    "MySplCreatePort",        "MySplDeletePort",   "MySplQueryPath",            "MySplQueryPort",
    "MySplSetPort",           "MySplGetPortFromQ", "MySplRegisterControlPanel", "MySplGetControlPanelList",
    "MySplQueryControlPanel", "MySplDisplayControlPanel",
};

CALYXLOADERSTATS Stats() {
    CALYXLOADERSTATS st;
    CalyxQueryLoaderStats(&st);
    return st;
}

class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempRoot("calyx-binding");
        ASSERT_FALSE(root_.empty());
        ASSERT_EQ(CalyxSetHostRoot(root_.c_str()), NO_ERROR);
        fs::create_directories(root_ + "/empty");
    }
    // Runs for tests that never called UseReduced too, hence the check for a handle. The module
    // path and CALYX_LIBPATH belong to the process, so a value left behind could decide which
    // VXSPL the next test loads.
    void TearDown() override {
        if (hReduced_ != NULLHANDLE)
            DosFreeModule(hReduced_);
        CalyxSetModulePath(nullptr);
        unsetenv("CALYX_LIBPATH");
        RemoveTempRoot(root_);
    }
    // Puts the reduced VXSPL first on the module path (the host's modules
    // stay behind it) and holds one reference to it, so that its record
    // lives between calls.
    VXTESTRECORD *UseReduced() {
        setenv("CALYX_LIBPATH", PRIVSPL_REDUCED_DIR, 1);
        CHAR fail[80];
        // The checks here are EXPECT_ because the ASSERT_ macros return without a value and do not
        // compile in a function that returns one; the callers assert on the null pointer instead.
        EXPECT_EQ(DosLoadModule(fail, sizeof fail, "VXSPL", &hReduced_), NO_ERROR);
        PFN pfn = nullptr;
        EXPECT_EQ(DosQueryProcAddr(hReduced_, VXTEST_ORD_RECORD, nullptr, &pfn), NO_ERROR);
        if (pfn == nullptr)
            return nullptr;
        // The pointer leads to storage inside the module, so it is good only while hReduced_ is
        // held. The cast passes through void (*)(), the type GCC exempts from its function cast
        // warning.
        return reinterpret_cast<PFNVXTESTRECORD>(reinterpret_cast<void (*)()>(pfn))();
    }
    std::string root_;
    HMODULE hReduced_ = NULLHANDLE;
};

TEST_F(Binding, MissingOrdinalAnswers182AndTheLibraryIsStillFreed) {
    VXTESTRECORD *rec = UseReduced();
    ASSERT_NE(rec, nullptr);
    // The host's other modules are still found behind the reduced spooler.
    EXPECT_EQ(MyDevPostEscape(nullptr, "", "", "", DEVPE_QUERYSIZE, 0, nullptr, 0, nullptr), ERROR_INVALID_PARAMETER);
    for (const auto &w : AllWrappers()) {
        // Names are compared as text, so an entry of kMissingFromReduced that matches no wrapper
        // would silently test nothing. Of the 20 wrappers 14 are tested here; the other six are
        // the four that the reduced VXSPL exports, MyDevPostEscape and MyGre32Entry4.
        bool missing = false;
        for (const char *m : kMissingFromReduced)
            missing |= strcmp(m, w.name) == 0;
        if (!missing)
            continue;
        // The counters run on from earlier loads, such as the one in UseReduced, so only the
        // differences say what this wrapper did.
        CALYXLOADERSTATS before = Stats();
        ULONG calls = rec->cCalls;
        EXPECT_EQ(w.call(), ULONG(ERROR_INVALID_ORDINAL)) << w.name;
        CALYXLOADERSTATS after = Stats();
        EXPECT_EQ(rec->cCalls, calls) << w.name << ": no entry point was called";
        EXPECT_EQ(after.cLoadCalls - before.cLoadCalls, 1u) << w.name;
        EXPECT_EQ(after.cFreeCalls - before.cFreeCalls, 1u) << w.name << ": the library is freed";
        EXPECT_EQ(CalyxModuleUseCount(hReduced_), 1u) << w.name << ": the count ends where it started";
    }
}

TEST_F(Binding, ArgumentsReachTheEntryPointUntouched) {
    VXTESTRECORD *rec = UseReduced();
    ASSERT_NE(rec, nullptr);
    CHAR szComputer[] = "\\\\VXHOST";
    CHAR szDevice[] = "LPT1";
    BYTE in[8] = {1, 2, 3};
    BYTE out[64];
    ULONG cbOut = sizeof out;
    struct Case {
        const char *what;
        std::function<ULONG()> call;
        ULONG ordinal;
        // Expected values in the widened form in which the module's record keeps them. Pointers
        // are compared as addresses, so a copied buffer would not pass.
        std::vector<uintptr_t> args;
        // The code the entry is told to answer. It varies between cases to show that the wrapper
        // hands it back as it is; a wrapper that mapped errors to one code would fail.
        ULONG result;
    } cases[] = {
        {"PrtQuery", [&] { return MyPrtQuery(szComputer, szDevice, 1, 0xA003, in, 3, out, &cbOut); },
         VXSPL_ORD_PRTQUERY,
         {uintptr_t(szComputer), uintptr_t(szDevice), 1, 0xA003, uintptr_t(in), 3, uintptr_t(out),
          uintptr_t(&cbOut)},
         0},
        {"PrtQuery with nulls and zero counts",
         [&] { return MyPrtQuery(nullptr, nullptr, 0, 0, nullptr, 0, nullptr, nullptr); }, VXSPL_ORD_PRTQUERY,
         {0, 0, 0, 0, 0, 0, 0, 0}, 2123},
        {"PrtSet", [&] { return MyPrtSet(szComputer, szDevice, 0, 16, in, 0xFFFFFFFF); }, VXSPL_ORD_PRTSET,
         {uintptr_t(szComputer), uintptr_t(szDevice), 0, 16, uintptr_t(in), 0xFFFFFFFF}, 87},
        {"SplQmNewPage", [&] { return ULONG(MySplQmNewPage(0x77, 5)); }, VXSPL_ORD_SPLQMNEWPAGE, {0x77, 5}, TRUE},
        {"SplQmNewPage false", [&] { return ULONG(MySplQmNewPage(0, 0)); }, VXSPL_ORD_SPLQMNEWPAGE, {0, 0},
         FALSE},
        {"SplEnable with nulls", [&] { return MySplEnable(nullptr, nullptr, nullptr); }, VXSPL_ORD_SPLENABLE,
         {0, 0, 0}, 0x4009},
    };
    for (const auto &c : cases) {
        rec->result = c.result;
        // The count must rise by exactly one. Neighbouring cases use the same ordinal, so a
        // matching ordinal alone could be left from the case before.
        ULONG calls = rec->cCalls;
        EXPECT_EQ(c.call(), c.result) << c.what << ": the entry point's own result";
        EXPECT_EQ(rec->cCalls, calls + 1) << c.what;
        EXPECT_EQ(rec->ordinal, c.ordinal) << c.what;
        // Stops the test on a wrong count, because the loop below would then compare slots left
        // over from an earlier call.
        ASSERT_EQ(rec->cArgs, c.args.size()) << c.what;
        for (size_t i = 0; i < c.args.size(); ++i)
            EXPECT_EQ(rec->args[i], c.args[i]) << c.what << " argument " << i;
        EXPECT_EQ(CalyxModuleUseCount(hReduced_), 1u) << c.what;
    }
}

TEST_F(Binding, AbsentLibraryAnswersTheLoadersCodeWithoutAFree) {
    ASSERT_EQ(CalyxSetModulePath((root_ + "/empty").c_str()), NO_ERROR);
    for (const auto &w : AllWrappers()) {
        CALYXLOADERSTATS before = Stats();
        EXPECT_EQ(w.call(), ULONG(ERROR_MOD_NOT_FOUND)) << w.name;
        CALYXLOADERSTATS after = Stats();
        // A load that fails is counted as well, so a difference of one shows that the wrapper
        // tried once and did not retry.
        EXPECT_EQ(after.cLoadCalls - before.cLoadCalls, 1u) << w.name;
        EXPECT_EQ(after.cFreeCalls, before.cFreeCalls) << w.name << ": nothing to free";
        EXPECT_EQ(after.cLoaded, 0u) << w.name;
    }
}

TEST_F(Binding, WrappersRunOnManyThreadsAtOnce) {
    VXTESTRECORD *rec = UseReduced();
    ASSERT_NE(rec, nullptr);
    // Written before the threads start, because this store does not take the lock under which the
    // module's entries read the field. 0 makes MySplQmNewPage answer FALSE.
    rec->result = 0;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each round mixes a call that succeeds with one whose ordinal is absent, so both ways out
        // of a wrapper run while other threads load and free.
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                if (MySplQmNewPage(1, 1) != FALSE)
                    ++wrong;
                if (MySplCreatePort("", "LPT9", "PARALLEL", 0, nullptr, 0) != ERROR_INVALID_ORDINAL)
                    ++wrong;
            }
        });
    }
    // The record is read below without the module's lock, which is sound only once every thread
    // has ended.
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    // 4 threads times 50 rounds gives 200; the MySplCreatePort calls add nothing, as they reach no
    // entry. The absolute figure needs a record that starts at zero, so the module has to be
    // loaded afresh for this test.
    EXPECT_EQ(rec->cCalls, 200u);
    EXPECT_EQ(CalyxModuleUseCount(hReduced_), 1u);
}

TEST_F(Binding, PortStatusTextsComeFromTheMessageModule) {
    struct Case {
        ULONG id;
        // The buffer size, counting the terminating zero: 8 leaves room for the seven characters
        // of "The pri", and the call then returns 7.
        LONG max;
        const char *text; // null: no string
    } cases[] = {
        {2, 256, "The printer is off line."},
        {3, 256, "The printer is out of paper."},
        {2, 8, "The pri"},
        {16, 256, "The printer is in power-saving mode."},
        {0, 256, nullptr},
        {17, 256, nullptr},
        {999, 256, nullptr},
    };
    for (const auto &c : cases) {
        CHAR buf[256];
        // A filler other than zero makes the comparison depend on the terminator that the call
        // itself writes.
        memset(buf, 'x', sizeof buf);
        LONG cch = MyDPPRTMRIloadString(0, c.id, c.max, buf);
        if (c.text == nullptr) {
            EXPECT_EQ(cch, 0) << c.id;
        } else {
            EXPECT_EQ(cch, LONG(strlen(c.text))) << c.id;
            EXPECT_STREQ(buf, c.text) << c.id;
        }
        EXPECT_EQ(Stats().cLoaded, 0u) << "DPPRTMRI is freed after string " << c.id;
    }
    // A module path without DPPRTMRI: 0, like a missing string.
    ASSERT_EQ(CalyxSetModulePath((root_ + "/empty").c_str()), NO_ERROR);
    CHAR buf[256] = "untouched";
    EXPECT_EQ(MyDPPRTMRIloadString(0, 2, sizeof buf, buf), 0);
    EXPECT_STREQ(buf, "untouched");
}

TEST_F(Binding, GlobalDriverUnloadThroughTheEngine) {
    ULONG flags = 1;
    CHAR szKnown[] = "XKENULL";
    CHAR szKnownDevice[] = "XKENULL.VXLINE";
    CHAR szUnknown[] = "VXNODRV";
    CHAR szEmpty[] = "";
    struct Case {
        const char *what;
        PVOID name;
        PVOID flags;
        // The last case keeps the valid arguments of the first and changes just this number, so
        // its code can only come from the function check.
        ULONG function;
        LONG rc;
    } cases[] = {
        {"known driver", szKnown, &flags, GREF_UNLOADDRIVER, 0},
        {"known driver with a device", szKnownDevice, &flags, GREF_UNLOADDRIVER, 0},
        {"unknown driver", szUnknown, &flags, GREF_UNLOADDRIVER, 2166},
        {"empty name", szEmpty, &flags, GREF_UNLOADDRIVER, ERROR_INVALID_PARAMETER},
        {"no name", nullptr, &flags, GREF_UNLOADDRIVER, ERROR_INVALID_PARAMETER},
        {"no flags", szKnown, nullptr, GREF_UNLOADDRIVER, ERROR_INVALID_PARAMETER},
        {"other engine function", szKnown, &flags, GREF_UNLOADDRIVER + 1, ERROR_INVALID_FUNCTION},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MyGre32Entry4(c.name, c.flags, nullptr, c.function), c.rc) << c.what;
    EXPECT_EQ(Stats().cLoaded, 0u);
}

TEST_F(Binding, DevPostEscapeReachesTheGraphicsLibrary) {
    // The first call below has this buffer but no driver name, the second a name but a null buffer
    // with the size 24; either lack gives the same code.
    BYTE parm[24] = {};
    // The graphics library's own checks answer, not the binding.
    EXPECT_EQ(MyDevPostEscape(nullptr, "", "", "", DEVPE_QUERYSIZE, 24, parm, 0, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MyDevPostEscape("XKENULL", "", "", "", DEVPE_QUERYSIZE, 24, nullptr, 0, nullptr),
              ERROR_INVALID_PARAMETER);
    // Both calls got past the load, since an absent library would have answered
    // ERROR_MOD_NOT_FOUND. A call that the library refuses must still free it.
    EXPECT_EQ(Stats().cLoaded, 0u);
}

TEST_F(Binding, TheSpoolerExportsEveryPrivateOrdinal) {
    // Each row ties three routes to one entry point: its ordinal, its exported name and the
    // address this program was linked with.
    struct Entry {
        ULONG ordinal;
        const char *name;
        PFN linked; // the same entry point, bound at load time
    } entries[] = {
#define LINKED(fn) reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&fn))
        {VXSPL_ORD_SPLQUERYPORT, "SPLQUERYPORT", LINKED(SplQueryPort)},
        {VXSPL_ORD_SPLSETPORT, "SPLSETPORT", LINKED(SplSetPort)},
        {VXSPL_ORD_SPLQUERYPATH, "SPLQUERYPATH", LINKED(SplQueryPath)},
        {VXSPL_ORD_SPLCREATEPORT, "SPLCREATEPORT", LINKED(SplCreatePort)},
        {VXSPL_ORD_SPLDELETEPORT, "SPLDELETEPORT", LINKED(SplDeletePort)},
        {VXSPL_ORD_PRTABORTDOC, "PRTABORTDOC", LINKED(PrtAbortDoc)},
        {VXSPL_ORD_PRTNEWPAGE, "PRTNEWPAGE", LINKED(PrtNewPage)},
        {VXSPL_ORD_PRTQUERY, "PRTQUERY", LINKED(PrtQuery)},
        {VXSPL_ORD_PRTSET, "PRTSET", LINKED(PrtSet)},
        {VXSPL_ORD_SPLQMNEWPAGE, "SPLQMNEWPAGE", LINKED(SplQmNewPage)},
        {VXSPL_ORD_SPLQMGETJOBID, "SPLQMGETJOBID", LINKED(SplQmGetJobID)},
        {VXSPL_ORD_SPLDISABLE, "SPLDISABLE", LINKED(SplDisable)},
        {VXSPL_ORD_SPLENABLE, "SPLENABLE", LINKED(SplEnable)},
        {VXSPL_ORD_SPLREGISTERCONTROLPANEL, "SPLREGISTERCONTROLPANEL", LINKED(SplRegisterControlPanel)},
        {VXSPL_ORD_SPLQUERYCONTROLPANEL, "SPLQUERYCONTROLPANEL", LINKED(SplQueryControlPanel)},
        {VXSPL_ORD_SPLDISPLAYCONTROLPANEL, "SPLDISPLAYCONTROLPANEL", LINKED(SplDisplayControlPanel)},
        {VXSPL_ORD_SPLGETPORTFROMQ, "SPLGETPORTFROMQ", LINKED(SplGetPortFromQ)},
        {VXSPL_ORD_SPLGETCONTROLPANELLIST, "SPLGETCONTROLPANELLIST", LINKED(SplGetControlPanelList)},
#undef LINKED
    };
    CHAR fail[80];
    HMODULE h = NULLHANDLE;
    // UseReduced is not called here, so the host's full VXSPL is wanted; the reduced one exports
    // just four of these ordinals.
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, "VXSPL", &h), NO_ERROR);
    for (const auto &e : entries) {
        // Cleared for each row, so that a failed lookup cannot pass with the pointer of the row
        // before.
        PFN byOrdinal = nullptr, byName = nullptr;
        ULONG type = 0;
        EXPECT_EQ(DosQueryProcAddr(h, e.ordinal, nullptr, &byOrdinal), NO_ERROR) << e.name;
        EXPECT_EQ(DosQueryProcAddr(h, 0, e.name, &byName), NO_ERROR) << e.name;
        EXPECT_EQ(DosQueryProcType(h, e.ordinal, nullptr, &type), NO_ERROR) << e.name;
        EXPECT_EQ(type, ULONG(PT_32BIT)) << e.name;
        EXPECT_EQ(byOrdinal, byName) << e.name;
        // One library image: the module loaded by name is the library the
        // program links.
        EXPECT_EQ(byOrdinal, e.linked) << e.name;
    }
    DosFreeModule(h);
}

} // namespace
