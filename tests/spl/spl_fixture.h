// A fresh host root per test, and small helpers for the spooler's calls.
#ifndef TESTS_SPL_FIXTURE_H
#define TESTS_SPL_FIXTURE_H

#include "temp_root.h"

#include <calyx/kernel.h>
#include <calyx/spl.h>
#include <calyx/splpriv.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

class SplTest : public ::testing::Test {
public:
    void SetUp() override {
        root_ = MakeTempRoot("spltest");
        ASSERT_FALSE(root_.empty());
        ASSERT_EQ(CalyxSetHostRoot(root_.c_str()), NO_ERROR);
    }
public:
    void TearDown() override {
        CalyxSplClose();
        if (!RemoveTempRoot(root_))
            ADD_FAILURE() << "could not remove " << root_;
    }

    // Spools one job of `bytes` bytes (the digit '7') and answers its id.
    ULONG Submit(const char *queue, size_t bytes = 4096, const char *doc = "Test document",
                 const char *spoolerParams = "") {
        std::string q = queue, dt = SPL_DEFAULT_DATATYPE, parms = spoolerParams;
        DEVOPENSTRUC dop{};
        dop.pszLogAddress = q.data();
        dop.pszDataType = dt.data();
        dop.pszSpoolerParams = parms.data();
        HSPL h = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
        if (h == NULLHANDLE)
            return 0;
        std::vector<char> data(bytes, '7');
        if (!SplQmStartDoc(h, doc) || (bytes > 0 && !SplQmWrite(h, static_cast<LONG>(bytes), data.data()))) {
            SplQmAbort(h);
            return 0;
        }
        ULONG id = SplQmEndDoc(h);
        SplQmClose(h);
        return id;
    }

protected:
    std::string root_;
};

// A buffer of cb bytes followed by guard bytes that must stay untouched.
struct Guarded {
    static constexpr size_t kGuard = 64;
    explicit Guarded(size_t cb) : size(cb), bytes(cb + kGuard, 0xA5) {}
    void *data() { return bytes.data(); }
    bool guardIntact() const {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != 0xA5)
                return false;
        return true;
    }
    bool untouched() const {
        for (unsigned char b : bytes)
            if (b != 0xA5)
                return false;
        return true;
    }
    // True when p is null or points inside the answer.
    bool inside(const void *p) const {
        if (p == nullptr)
            return true;
        const unsigned char *c = static_cast<const unsigned char *>(p);
        return c >= bytes.data() && c < bytes.data() + size;
    }
    size_t size;
    std::vector<unsigned char> bytes;
};

// An address that is never mapped: a page reserved without access.
inline void *UnmappedPage() {
    static void *p = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p;
}

#endif
