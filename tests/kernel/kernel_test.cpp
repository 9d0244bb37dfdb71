// Kernel services: committed memory, threads and the drive-C mapping.
#include "temp_root.h"

#include <calyx/bidi.h>
#include <calyx/kernel.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Exercises the kernel calls from within the test process: page-rounded memory, threads, the
// mapping of drive-C paths onto a host folder, low-address allocation, and copies that survive bad
// addresses. Checks compare return codes, where 0 is success, as well as the memory or paths
// produced. The path tests share a fixture that lays out a fresh root and turns each mapping into
// a string, while the thread test shares one counter with its workers.
TEST(Memory, CommittedBlocksAreZeroFilledWholePages) {
    for (ULONG cb : {1u, 100u, 4095u, 4096u, 4097u, 10000u}) {
        PVOID p = nullptr;
        ASSERT_EQ(DosAllocMem(&p, cb, PAG_COMMIT | PAG_READ | PAG_WRITE), 0u) << cb;
        // Rounds up to whole pages of 4096 bytes: 1 gives 4096, 4096 stays 4096, 4097 gives 8192
        // and 10000 gives 12288.
        ULONG rounded = (cb + 4095) / 4096 * 4096;
        auto *b = static_cast<unsigned char *>(p);
        for (ULONG i = 0; i < rounded; ++i)
            ASSERT_EQ(b[i], 0) << "byte " << i << " of " << cb;
        b[rounded - 1] = 0xAB; // the whole last page is there
        EXPECT_EQ(DosFreeMem(p), 0u);
    }
}

TEST(Memory, BadRequestsAreRefused) {
    PVOID p = reinterpret_cast<PVOID>(0x1);
    EXPECT_EQ(DosAllocMem(&p, 0, PAG_COMMIT | PAG_READ | PAG_WRITE), 87u);
    EXPECT_EQ(DosAllocMem(nullptr, 16, PAG_COMMIT | PAG_READ | PAG_WRITE), 87u);
    EXPECT_EQ(DosAllocMem(&p, 16, PAG_COMMIT), 87u); // no access asked for
    int local;
    EXPECT_EQ(DosFreeMem(&local), 487u); // not a block of ours
    ASSERT_EQ(DosAllocMem(&p, 16, PAG_COMMIT | PAG_READ | PAG_WRITE), 0u);
    EXPECT_EQ(DosFreeMem(p), 0u);
    EXPECT_EQ(DosFreeMem(p), 487u); // freed twice
}

std::atomic<int> g_ran{0};

// Adds its argument, then 1 more unless DosExit ended the thread first: 5 adds 6 in all, 100 adds
// just 100. The missing 1 is what proves that DosExit does not return.
VOID APIENTRY Worker(ULONG_PTR param) {
    g_ran += static_cast<int>(param);
    if (param == 100)
        DosExit(EXIT_THREAD, 0); // ends only this thread
    g_ran += 1;
}

TEST(Threads, WorkersRunWithTheirArgumentAndAreCountedUntilTheyEnd) {
    TID a = 0, b = 0;
    ASSERT_EQ(DosCreateThread(&a, Worker, 5, CREATE_READY, 16384), 0u);
    ASSERT_EQ(DosCreateThread(&b, Worker, 100, CREATE_READY, 16384), 0u);
    EXPECT_NE(a, b);
    // The sum is final only after both workers have ended, so the wait comes before the reads.
    EXPECT_TRUE(CalyxWaitThreads(5000));
    EXPECT_EQ(CalyxLiveThreads(), 0u);
    EXPECT_EQ(g_ran.load(), 5 + 1 + 100);
    TID t;
    EXPECT_EQ(DosCreateThread(&t, nullptr, 0, 0, 0), 87u);
    EXPECT_EQ(DosCreateThread(nullptr, Worker, 0, 0, 0), 87u);
}

class DriveC : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override {
        root = MakeTempRoot("prnprobe-drivec");
        ASSERT_FALSE(root.empty());
        // Must precede the mkdir calls: setting the root lays out the CALYX folder, and mkdir
        // makes just the last component of a path.
        ASSERT_EQ(CalyxSetHostRoot((root + "/c").c_str()), 0u);
        root += "/c";
        mkdir((root + "/Calyx/Mixed").c_str(), 0755); // CALYX exists already
        mkdir((root + "/CALYX/Mixed").c_str(), 0755);
    }
    void TearDown() override { RemoveTempRoot(root); }
    // Gives the host path, or "rc N" when the mapping fails, so a mismatch in a test shows the
    // code, such as "rc 15" for D:\X.
    std::string map(const char *path, APIRET *rc = nullptr) {
        char out[600] = "";
        APIRET r = CalyxMapPath(path, out, sizeof out);
        if (rc)
            *rc = r;
        return r == 0 ? std::string(out) : std::string("rc ") + std::to_string(r);
    }
};

TEST_F(DriveC, ALaidOutRootHoldsTheCalyxFolders) {
    struct stat st;
    EXPECT_EQ(stat((root + "/CALYX/DLL").c_str(), &st), 0);
    EXPECT_STREQ(CalyxHostRoot(), root.c_str());
}

// Components found on the host take their case from disk, so \calyx\mixed becomes CALYX/Mixed,
// while hppd.pdr does not exist and stays as typed. Either slash works, and repeated or trailing
// ones vanish.
TEST_F(DriveC, PathsMapOntoTheRootIgnoringCase) {
    struct Case {
        const char *calyx;
        std::string host;
    } cases[] = {
        {"C:\\CALYX\\DLL\\HPPD.PDR", root + "/CALYX/DLL/HPPD.PDR"},
        {"c:\\calyx\\dll\\hppd.pdr", root + "/CALYX/DLL/hppd.pdr"}, // existing parts take their case
        {"\\calyx\\mixed", root + "/CALYX/Mixed"},
        {"C:/CALYX//DLL/", root + "/CALYX/DLL"},
        {"C:\\..\\..\\etc\\passwd", root + "/etc/passwd"}, // never above the root
        {"C:\\CALYX\\.\\DLL\\..\\LPT1.DAT", root + "/CALYX/LPT1.DAT"},
        {"C:", root},
    };
    for (auto &c : cases)
        EXPECT_EQ(map(c.calyx), c.host) << c.calyx;
}

TEST_F(DriveC, BadPathsAreRefusedWithTheirCodes) {
    APIRET rc;
    map("D:\\X", &rc);
    EXPECT_EQ(rc, 15u);
    map(std::string(300, 'A').c_str(), &rc);
    EXPECT_EQ(rc, 206u);
    // A bad character anywhere refuses the path, in a component that ".."
    // drops too.
    for (const char *bad : {"C:\\bad|name", "C:\\a<b\\..\\X", "C:\\CALYX\\\"q\"", "C:\\tab\there"}) {
        // The last string holds a real tab, since \t in the literal is an escape, so control
        // characters are covered too.
        map(bad, &rc);
        EXPECT_EQ(rc, 123u) << bad;
    }
    char small[8];
    // The result would need at least /CALYX/DLL and its NUL, 11 bytes, so 8 are too few whatever
    // the root.
    EXPECT_EQ(CalyxMapPath("C:\\CALYX\\DLL", small, sizeof small), 111u);
    EXPECT_EQ(CalyxMapPath(nullptr, small, sizeof small), 87u);
}

TEST(DriveCRoot, AnUnwritableRootIsRefused) {
    EXPECT_NE(CalyxSetHostRoot("/proc/no/such/root"), 0u);
    EXPECT_EQ(CalyxSetHostRoot(""), 87u);
    EXPECT_EQ(CalyxSetHostRoot(nullptr), 87u);
}

} // namespace

namespace {

TEST(LowMemory, ArenaAddressesFitIn32BitsAndStayInsideTheArena) {
    ULONG base = 0, size = 0;
    ASSERT_TRUE(CalyxBidiAddressArena(&base, &size));
    EXPECT_GT(size, 0u);
    for (ULONG cb : {1u, 17u, 4096u}) {
        auto *p = static_cast<char *>(CalyxLowAlloc(cb));
        ASSERT_NE(p, nullptr);
        auto a = reinterpret_cast<uintptr_t>(p);
        EXPECT_LE(a + cb, 0xFFFFFFFFu);
        EXPECT_GE(a, base);
        EXPECT_LE(a + cb, static_cast<uintptr_t>(base) + size);
        EXPECT_EQ(p[cb - 1], 0);
        p[cb - 1] = 'x';
    }
    EXPECT_EQ(CalyxLowAlloc(0), nullptr);
    // The blocks above already took part of the arena, so a request for its full size cannot fit.
    EXPECT_EQ(CalyxLowAlloc(size), nullptr);
}

} // namespace

namespace {

TEST(CheckedCopy, BadAddressesOnEitherSideGiveFalseNotAFault) {
    long page = sysconf(_SC_PAGESIZE);
    void *m = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(m, MAP_FAILED);
    auto *base = static_cast<char *>(m);
    // Mapping two pages and dropping the second leaves a range right after the first that is known
    // to be unmapped.
    ASSERT_EQ(munmap(base + page, page), 0); // the second page is gone
    char buf[64] = "checked";
    // Within the good page, both ways.
    EXPECT_TRUE(CalyxCopyChecked(base, buf, 8));
    char back[8];
    EXPECT_TRUE(CalyxCopyChecked(back, base, 8));
    EXPECT_STREQ(back, "checked");
    // A range running into the missing page, read or written.
    EXPECT_FALSE(CalyxCopyChecked(buf, base + page - 8, 16));
    EXPECT_FALSE(CalyxCopyChecked(base + page - 8, buf, 16));
    // Raw small numbers, as bad callers send them.
    EXPECT_FALSE(CalyxCopyChecked(buf, reinterpret_cast<void *>(16), 4));
    // Eight bytes below the top of the address space: four bytes from here do not wrap, so the
    // address itself has to be refused.
    EXPECT_FALSE(CalyxCopyChecked(reinterpret_cast<void *>(-1L & ~7L), buf, 4));
    EXPECT_FALSE(CalyxCopyChecked(nullptr, buf, 4));
    EXPECT_TRUE(CalyxCopyChecked(nullptr, nullptr, 0));
    // Read-only memory refuses a write.
    ASSERT_EQ(mprotect(base, page, PROT_READ), 0);
    EXPECT_FALSE(CalyxCopyChecked(base, buf, 4));
    munmap(base, page);
}

} // namespace
