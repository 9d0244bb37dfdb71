// The module loader: finding modules by name and by Calyx path, the
// failure name, reference counts, lookups by ordinal and by name.
#include "temp_root.h"

#include <calyx/kernel.h>
#include <calyx/module.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the module loader from outside through its Dos and Calyx calls, against small test
// modules whose entries return fixed numbers, so a returned value tells which file was loaded. The
// fixture gives each test a fresh host root and a module path holding the test modules' folder,
// and resets the loader's search settings afterwards. Loaded modules are counted for the whole
// process, so a test frees what it loads; the tests that expect a count of 0 or 1 depend on that.
// Two parameterized suites run tables of failing loads and of entry lookups.
const std::string kModules = LOADER_MODULE_DIR;

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempRoot("calyx-loader");
        ASSERT_FALSE(root_.empty());
        ASSERT_EQ(CalyxSetHostRoot(root_.c_str()), NO_ERROR);
        setPath({kModules});
    }
    // The module path and CALYX_LIBPATH belong to the process, so a setting left behind would
    // steer the loads of later tests.
    void TearDown() override {
        CalyxSetModulePath(nullptr);
        unsetenv("CALYX_LIBPATH");
        RemoveTempRoot(root_);
    }
    // Joins the folders with colons in the given order: {a, b} becomes "a:b".
    void setPath(const std::vector<std::string> &dirs) {
        std::string list;
        for (const auto &d : dirs)
            list += (list.empty() ? "" : ":") + d;
        ASSERT_EQ(CalyxSetModulePath(list.c_str()), NO_ERROR);
    }
    // A folder of the host tree, created.
    std::string hostDir(const std::string &rel) {
        std::string d = root_ + "/" + rel;
        fs::create_directories(d);
        return d;
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns one. A failed load is reported and comes back as the handle
    // DosLoadModule left. Each success adds a reference that the caller has to free.
    HMODULE load(const char *name) {
        HMODULE h = NULLHANDLE;
        CHAR fail[80];
        EXPECT_EQ(DosLoadModule(fail, sizeof fail, name, &h), NO_ERROR) << name << " failed at " << fail;
        return h;
    }
    // Suits only entries that take no argument; answers -1 when the lookup gives no address.
    LONG call(HMODULE h, ULONG ordinal) {
        PFN pfn = nullptr;
        EXPECT_EQ(DosQueryProcAddr(h, ordinal, nullptr, &pfn), NO_ERROR);
        return pfn ? pfn() : -1;
    }
    std::string root_;
};

TEST_F(Loader, LoadsByNameAndCallsByOrdinal) {
    HMODULE h = load("VXALPHA");
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(call(h, 1), 101);
    EXPECT_EQ(call(h, 7), 707);
    PFN pfn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(h, 2, nullptr, &pfn), NO_ERROR);
    // PFN is called without arguments but this entry takes a LONG, so the address is cast to the
    // real signature before the call; 200 + 5 gives 205.
    EXPECT_EQ(reinterpret_cast<LONG(APIENTRY *)(LONG)>(reinterpret_cast<void (*)()>(pfn))(5), 205);
    EXPECT_EQ(DosFreeModule(h), NO_ERROR);
}

TEST_F(Loader, NamesMatchFilesWithoutRegardToCase) {
    struct Case {
        const char *name;
        LONG ordinalOne;
    } cases[] = {
        {"VXALPHA", 101}, {"vxalpha", 101}, {"VxAlPhA", 101}, {"VXALPHA.DLL", 101}, {"vxalpha.Dll", 101},
        {"VXLOWER", 7},   {"vxlower", 7},   {"VXLOWER.DLL", 7},
    };
    // Held through the loop so that the module stays loaded and its handle can be compared with
    // the later ones.
    HMODULE alpha = load("VXALPHA");
    for (const auto &c : cases) {
        HMODULE h = load(c.name);
        ASSERT_NE(h, NULLHANDLE) << c.name;
        EXPECT_EQ(call(h, 1), c.ordinalOne) << c.name;
        if (c.ordinalOne == 101) {
            EXPECT_EQ(h, alpha) << c.name << " is the same module";
        }
        EXPECT_EQ(DosFreeModule(h), NO_ERROR);
    }
    EXPECT_EQ(CalyxModuleUseCount(alpha), 1u);
    DosFreeModule(alpha);
}

TEST_F(Loader, LoadsByCalyxPathUnderTheRoot) {
    std::string tools = hostDir("Tools");
    fs::copy_file(kModules + "/VXALPHA.DLL", tools + "/Alpha.Mod");
    HMODULE h = load("c:\\TOOLS\\ALPHA.MOD");
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(call(h, 1), 101);
    CHAR name[64];
    ASSERT_EQ(DosQueryModuleName(h, sizeof name, name), NO_ERROR);
    EXPECT_STREQ(name, "C:\\Tools\\Alpha.Mod");
    // A copy under the root is its own module, not the one on the module path.
    HMODULE other = load("VXALPHA");
    EXPECT_NE(other, h);
    DosFreeModule(other);
    DosFreeModule(h);
}

TEST_F(Loader, CalyxDllPathFallsBackToTheModulePath) {
    // Nothing is laid under the root: C:\CALYX\DLL\X comes from the module path.
    ASSERT_FALSE(fs::exists(root_ + "/CALYX/DLL/VXALPHA.DLL"));
    HMODULE byPath = load("C:\\CALYX\\DLL\\VXALPHA.DLL");
    HMODULE byName = load("VXALPHA");
    EXPECT_EQ(byPath, byName);
    EXPECT_EQ(CalyxModuleUseCount(byName), 2u);
    HMODULE lower = load("\\calyx\\dll\\VXLOWER.DLL");
    EXPECT_EQ(call(lower, 1), 7);
    CHAR name[64];
    ASSERT_EQ(DosQueryModuleName(lower, sizeof name, name), NO_ERROR);
    // The name is given as a C:\CALYX\DLL path although the file lies on the module path, and it
    // keeps the file's lower case.
    EXPECT_STREQ(name, "C:\\CALYX\\DLL\\vxlower.dll");
    DosFreeModule(lower);
    DosFreeModule(byPath);
    DosFreeModule(byName);
}

TEST_F(Loader, DefaultPathIsLibpathThenRootThenBuild) {
    CalyxSetModulePath(nullptr);
    // The root's C:\CALYX\DLL is searched by default.
    fs::copy_file(kModules + "/vxlower.dll", root_ + "/CALYX/DLL/VxRoot.dll");
    HMODULE inRoot = load("VXROOT");
    EXPECT_EQ(call(inRoot, 1), 7);
    DosFreeModule(inRoot);
    // Test modules are found only once CALYX_LIBPATH names their folder.
    HMODULE h = NULLHANDLE;
    CHAR fail[80];
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, "VXALPHA", &h), ERROR_MOD_NOT_FOUND);
    // The variable is set after the default path came into force and still counts for the next
    // load. The missing first folder is passed over.
    setenv("CALYX_LIBPATH", ("/nonexistent:" + kModules).c_str(), 1);
    h = load("VXALPHA");
    EXPECT_EQ(call(h, 1), 101);
    DosFreeModule(h);
    // CALYX_LIBPATH comes before the root.
    fs::copy_file(kModules + "/VXALPHA.DLL", root_ + "/CALYX/DLL/VXLOWER.DLL");
    h = load("VXLOWER");
    // The file named VXLOWER.DLL in the root is a copy of VXALPHA and would answer 101, so 7 shows
    // that CALYX_LIBPATH won.
    EXPECT_EQ(call(h, 1), 7);
    DosFreeModule(h);
}

struct FailCase {
    const char *name;
    APIRET rc;
    // What the failure buffer must hold: the name as requested, or the import that could not be
    // resolved, such as libvxgone.so for VXNEEDS.
    const char *failName;
};

// Found by gtest through argument-dependent lookup, so messages show the module name instead of
// raw bytes.
void PrintTo(const FailCase &c, std::ostream *os) { *os << '"' << c.name << '"'; }

class LoaderFailures : public Loader, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LoaderFailures, AnswersTheCodeAndTheFailingName) {
    const FailCase &c = GetParam();
    std::string junk = hostDir("junk"); // a file that is not a module
    std::ofstream(junk + "/VXJUNK.DLL") << "not a module";
    // With TOOLS present, a module missing from it is a missing file; NOFOLDER is not made, so the
    // same request there is a missing path.
    hostDir("TOOLS");
    setPath({kModules, junk});
    CHAR fail[80];
    memset(fail, 0x55, sizeof fail);
    // Starts non-null so that the check below proves a failed load clears the handle.
    HMODULE h = 0x1234;
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, c.name, &h), c.rc);
    EXPECT_EQ(h, NULLHANDLE);
    EXPECT_STREQ(fail, c.failName);
    CALYXLOADERSTATS st;
    CalyxQueryLoaderStats(&st);
    EXPECT_EQ(st.cLoaded, 0u);
}

// Plain names that are not found give ERROR_MOD_NOT_FOUND, while full paths tell a missing drive,
// folder and file apart. A module that is found can still fail: through its contents (VXJUNK,
// VXBADVER), a missing library (VXNEEDS) or a missing entry (VXUNDEF).
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderFailures,
    ::testing::Values(FailCase{"VXNONE", ERROR_MOD_NOT_FOUND, "VXNONE"},
                      FailCase{"VXNONE.PDR", ERROR_MOD_NOT_FOUND, "VXNONE.PDR"},
                      FailCase{"C:\\CALYX\\DLL\\VXNONE.DLL", ERROR_FILE_NOT_FOUND, "C:\\CALYX\\DLL\\VXNONE.DLL"},
                      FailCase{"C:\\TOOLS\\VXALPHA.DLL", ERROR_FILE_NOT_FOUND, "C:\\TOOLS\\VXALPHA.DLL"},
                      FailCase{"C:\\NOFOLDER\\VXALPHA.DLL", ERROR_PATH_NOT_FOUND, "C:\\NOFOLDER\\VXALPHA.DLL"},
                      FailCase{"D:\\CALYX\\DLL\\VXALPHA.DLL", ERROR_INVALID_DRIVE, "D:\\CALYX\\DLL\\VXALPHA.DLL"},
                      FailCase{"C:\\CALYX", ERROR_FILE_NOT_FOUND, "C:\\CALYX"},
                      FailCase{"VX*", ERROR_INVALID_NAME, "VX*"},
                      FailCase{"..", ERROR_MOD_NOT_FOUND, ".."},
                      FailCase{"", ERROR_INVALID_NAME, ""},
                      FailCase{"VXJUNK", ERROR_BAD_EXE_FORMAT, "VXJUNK"},
                      FailCase{"VXBADVER", ERROR_BAD_EXE_FORMAT, "VXBADVER"},
                      FailCase{"VXNEEDS", ERROR_MOD_NOT_FOUND, "libvxgone.so"},
                      FailCase{"VXUNDEF", ERROR_PROC_NOT_FOUND, "vxNoSuchEntry"}));

TEST_F(Loader, FailureNameKeepsToItsBuffer) {
    struct Case {
        ULONG cb;
        const char *expect;
    } cases[] = {{80, "VXNOSUCHMODULE"}, {15, "VXNOSUCHMODULE"}, {14, "VXNOSUCHMODUL"}, {4, "VXN"}, {1, ""}};
    // The name has 14 characters, so 15 bytes hold it with its NUL, 14 bytes cut it to 13
    // characters and 1 byte leaves an empty string. The filler shows any write past cb.
    for (const auto &c : cases) {
        CHAR fail[32];
        memset(fail, 0x55, sizeof fail);
        HMODULE h;
        EXPECT_EQ(DosLoadModule(fail, c.cb, "VXNOSUCHMODULE", &h), ERROR_MOD_NOT_FOUND);
        EXPECT_STREQ(fail, c.expect) << c.cb;
        for (size_t i = c.cb; i < sizeof fail; ++i)
            ASSERT_EQ(static_cast<unsigned char>(fail[i]), 0x55) << "written past " << c.cb;
    }
    // No buffer, or a size of 0: nothing is written, the code stays.
    CHAR fail[4] = {'x', 'y', 'z', '\0'};
    HMODULE h;
    EXPECT_EQ(DosLoadModule(fail, 0, "VXNOSUCHMODULE", &h), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(fail, "xyz");
    EXPECT_EQ(DosLoadModule(nullptr, 80, "VXNOSUCHMODULE", &h), ERROR_MOD_NOT_FOUND);
    // Success leaves the buffer as it was.
    h = NULLHANDLE;
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, "VXALPHA", &h), NO_ERROR);
    EXPECT_STREQ(fail, "xyz");
    DosFreeModule(h);
}

TEST_F(Loader, BadArgumentsAnswerCodes) {
    HMODULE h;
    CHAR fail[80];
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, "VXALPHA", nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, nullptr, &h), ERROR_INVALID_PARAMETER);
    std::string longName(300, 'A');
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, longName.c_str(), &h), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(strlen(fail), sizeof fail - 1);
    std::string longPath = "C:\\CALYX\\DLL\\" + std::string(250, 'B');
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, longPath.c_str(), &h), ERROR_FILENAME_EXCED_RANGE);

    HMODULE alpha = load("VXALPHA");
    PFN pfn = reinterpret_cast<PFN>(1);
    ULONG type = 99;
    CHAR name[64];
    // A null handle, one 1000 above a live handle and one with all bits set: each must be refused
    // and leave alpha's count alone.
    for (HMODULE bad : {HMODULE(NULLHANDLE), HMODULE(alpha + 1000), HMODULE(~uintptr_t(0))}) {
        EXPECT_EQ(DosQueryProcAddr(bad, 1, nullptr, &pfn), ERROR_INVALID_HANDLE);
        EXPECT_EQ(pfn, nullptr);
        EXPECT_EQ(DosQueryProcType(bad, 1, nullptr, &type), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosQueryModuleName(bad, sizeof name, name), ERROR_INVALID_HANDLE);
        EXPECT_EQ(DosFreeModule(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(CalyxModuleResources(bad), nullptr);
    }
    EXPECT_EQ(DosQueryProcAddr(alpha, 1, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQueryProcType(alpha, 1, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosQueryModuleName(alpha, sizeof name, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CalyxModuleUseCount(alpha), 1u);
    DosFreeModule(alpha);
}

TEST_F(Loader, ReferenceCountsDecideTheUnload) {
    HMODULE first = load("VXALPHA");
    HMODULE second = load("vxalpha");
    ASSERT_EQ(first, second);
    EXPECT_EQ(CalyxModuleUseCount(first), 2u);
    std::string file = kModules + "/VXALPHA.DLL";

    EXPECT_EQ(DosFreeModule(first), NO_ERROR);
    EXPECT_EQ(CalyxModuleUseCount(first), 1u);
    EXPECT_EQ(call(first, 1), 101) << "still loaded after the first free";
    // RTLD_NOLOAD opens the library only if it is already in the process, and then adds a
    // reference of its own. Without the dlclose that reference would keep the file mapped and the
    // check after the last free would fail.
    void *still = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr);
    if (still)
        dlclose(still);

    EXPECT_EQ(DosFreeModule(first), NO_ERROR);
    EXPECT_EQ(CalyxModuleUseCount(first), 0u);
    PFN pfn;
    EXPECT_EQ(DosQueryProcAddr(first, 1, nullptr, &pfn), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFreeModule(first), ERROR_INVALID_HANDLE) << "a third free";
    EXPECT_EQ(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "unloaded after the last free";

    HMODULE again = load("VXALPHA");
    EXPECT_NE(again, first) << "a freed handle is not handed out again";
    EXPECT_EQ(call(again, 1), 101);
    DosFreeModule(again);
}

struct LookupCase {
    ULONG ordinal;
    // When not null it decides the lookup and the ordinal is ignored: {3, "ALPHASEVEN"} finds 707,
    // and {1, "alphaone"} fails although ordinal 1 exists. Names match in exact case.
    const char *name;
    APIRET rc;
    LONG result; // of the entry, called without arguments
};

void PrintTo(const LookupCase &c, std::ostream *os) {
    *os << c.ordinal << ",";
    // Streaming a null char pointer is undefined behaviour, so null is spelled out.
    if (c.name)
        *os << '"' << c.name << '"';
    else
        *os << "null";
}

class LoaderLookups : public Loader, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LoaderLookups, ByOrdinalAndByName) {
    const LookupCase &c = GetParam();
    HMODULE h = load("VXALPHA");
    PFN pfn = reinterpret_cast<PFN>(1);
    EXPECT_EQ(DosQueryProcAddr(h, c.ordinal, c.name, &pfn), c.rc);
    ULONG type = 99;
    EXPECT_EQ(DosQueryProcType(h, c.ordinal, c.name, &type), c.rc);
    if (c.rc == NO_ERROR) {
        ASSERT_NE(pfn, nullptr);
        EXPECT_EQ(pfn(), c.result);
        EXPECT_EQ(type, ULONG(PT_32BIT));
    } else {
        EXPECT_EQ(pfn, nullptr);
        // A failed lookup clears the address but leaves the type as it was.
        EXPECT_EQ(type, 99u);
    }
    DosFreeModule(h);
}

// 65536 + 1 has 1 in its low 16 bits, so cutting the ordinal to 16 bits would wrongly find
// ALPHAONE. Ordinal 9 has no name and shares the entry of 7.
INSTANTIATE_TEST_SUITE_P(Table, LoaderLookups,
                         ::testing::Values(LookupCase{1, nullptr, NO_ERROR, 101},
                                           LookupCase{7, nullptr, NO_ERROR, 707},
                                           LookupCase{9, nullptr, NO_ERROR, 707},
                                           LookupCase{3, nullptr, ERROR_INVALID_ORDINAL, 0},
                                           LookupCase{0, nullptr, ERROR_INVALID_ORDINAL, 0},
                                           LookupCase{65536 + 1, nullptr, ERROR_INVALID_ORDINAL, 0},
                                           LookupCase{0, "ALPHAONE", NO_ERROR, 101},
                                           LookupCase{3, "ALPHASEVEN", NO_ERROR, 707},
                                           LookupCase{1, "alphaone", ERROR_PROC_NOT_FOUND, 0},
                                           LookupCase{1, "ALPHAONE ", ERROR_PROC_NOT_FOUND, 0},
                                           LookupCase{0, "", ERROR_PROC_NOT_FOUND, 0},
                                           LookupCase{0, "NOSUCHENTRY", ERROR_PROC_NOT_FOUND, 0}));

TEST_F(Loader, NameAndOrdinalGiveTheSameAddress) {
    HMODULE h = load("VXALPHA");
    PFN byOrdinal = nullptr, byName = nullptr;
    ASSERT_EQ(DosQueryProcAddr(h, 2, nullptr, &byOrdinal), NO_ERROR);
    ASSERT_EQ(DosQueryProcAddr(h, 0, "ALPHATWO", &byName), NO_ERROR);
    EXPECT_EQ(byOrdinal, byName);
    DosFreeModule(h);
}

TEST_F(Loader, TablesOfImportedLibrariesAreNotTheModules) {
    // VXBARE has no table or resources; the library it imports has both.
    HMODULE h = load("VXBARE");
    ASSERT_NE(h, NULLHANDLE);
    PFN pfn;
    // dlsym on a library handle also searches the libraries it imports, so a table found that way
    // may belong to an import. These codes show that the loader tells the two apart.
    EXPECT_EQ(DosQueryProcAddr(h, 1, nullptr, &pfn), ERROR_INVALID_ORDINAL);
    EXPECT_EQ(DosQueryProcAddr(h, 0, "TABLESONE", &pfn), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(CalyxModuleResources(h), nullptr);
    DosFreeModule(h);
}

TEST_F(Loader, ModuleResourcesForTheWindowSystem) {
    HMODULE h = load("VXALPHA");
    PFNCALYXRESOURCES fn = CalyxModuleResources(h);
    ASSERT_NE(fn, nullptr);
    // The strings lie in the module's own memory, so they are read before the free.
    const CALYXRESOURCES *res = fn();
    ASSERT_NE(res, nullptr);
    ASSERT_EQ(res->cStrings, 1u);
    EXPECT_EQ(res->strings[0].id, 5u);
    EXPECT_STREQ(res->strings[0].text, "Alpha string five");
    DosFreeModule(h);
    EXPECT_EQ(CalyxModuleResources(h), nullptr) << "gone with the module";
}

TEST_F(Loader, ModuleNameKeepsToItsBuffer) {
    HMODULE h = load("VXALPHA");
    const char *expect = "C:\\CALYX\\DLL\\VXALPHA.DLL";
    // 24 characters and the NUL make 25. One byte less is refused with nothing written, unlike the
    // failure name, which is cut to fit.
    ULONG exact = static_cast<ULONG>(strlen(expect) + 1);
    CHAR name[64];
    ASSERT_EQ(DosQueryModuleName(h, exact, name), NO_ERROR);
    EXPECT_STREQ(name, expect);
    memset(name, 0x55, sizeof name);
    EXPECT_EQ(DosQueryModuleName(h, exact - 1, name), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(static_cast<unsigned char>(name[0]), 0x55) << "nothing written";
    EXPECT_EQ(DosQueryModuleName(h, 0, name), ERROR_BUFFER_OVERFLOW);
    DosFreeModule(h);
}

TEST_F(Loader, LoadsAndFreesFromManyThreads) {
    // This reference keeps VXALPHA loaded throughout, while vxlower may be loaded and unloaded
    // again and again as the threads' references come and go.
    HMODULE keep = load("VXALPHA");
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                HMODULE h = NULLHANDLE;
                CHAR fail[80];
                // Neighbouring threads start on different modules and each thread alternates, so
                // both modules are in demand at once.
                const char *name = (t + i) % 2 ? "VXALPHA" : "vxlower";
                if (DosLoadModule(fail, sizeof fail, name, &h) != NO_ERROR) {
                    ++bad;
                    continue;
                }
                PFN pfn = nullptr;
                if (DosQueryProcAddr(h, 1, nullptr, &pfn) != NO_ERROR || pfn() != ((t + i) % 2 ? 101 : 7))
                    ++bad;
                if (DosFreeModule(h) != NO_ERROR)
                    ++bad;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(CalyxModuleUseCount(keep), 1u);
    CALYXLOADERSTATS st;
    CalyxQueryLoaderStats(&st);
    EXPECT_EQ(st.cLoaded, 1u) << "only the kept module is left";
    DosFreeModule(keep);
}

TEST_F(Loader, StatsCountEveryCall) {
    // The call counters run on across tests, so only differences are checked. The failed load and
    // the second free, of a handle already released, count as calls too.
    CALYXLOADERSTATS before, after;
    CalyxQueryLoaderStats(&before);
    HMODULE h = load("VXALPHA");
    HMODULE none;
    CHAR fail[8];
    DosLoadModule(fail, sizeof fail, "VXNONE", &none);
    DosFreeModule(h);
    DosFreeModule(h);
    CalyxQueryLoaderStats(&after);
    EXPECT_EQ(after.cLoadCalls - before.cLoadCalls, 2u);
    EXPECT_EQ(after.cFreeCalls - before.cFreeCalls, 2u);
    EXPECT_EQ(after.cLoaded, before.cLoaded);
}

} // namespace
