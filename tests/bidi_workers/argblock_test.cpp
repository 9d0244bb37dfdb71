// The argument block of a Prt worker: one zero-filled allocation holding
// the six fields, the input copy and the two names, sized exactly.
#include "bidi/prtworker.h"

#include <calyx/kernel.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One set of arguments for the block builder. A null name and an empty name are separate cases,
// although both must end up as an empty string in the block.
struct BlockCase {
    const char *what;
    const char *computer; // null: absent
    const char *device;   // null: absent
    std::vector<unsigned char> input;
};

// Builds the table afresh on every call. The long name is static because the rows keep only its
// c_str() pointer, which would dangle once a local string was gone.
std::vector<BlockCase> Cases() {
    static const std::string long259(259, 'N');
    return {
        {"no names, no input", nullptr, nullptr, {}},
        {"empty names count 0", "", "", {}},
        {"names without input", "SRV", "LPT1", {}},
        {"input with zeros and high bytes", "SRV", "LPT1", {'A', 0, 0xFF, 0x80, 'B', 0}},
        {"259-character names", long259.c_str(), long259.c_str(), {1, 2, 3}},
        {"device only", nullptr, "QUEUE7", {'X', 'K', 'E', 'N', 'U', 'L', 'L', 0}},
    };
}

// The parameter is an index into Cases(), not a case, so each test fetches its own copy of the
// row.
class ArgBlockLayout : public ::testing::TestWithParam<size_t> {};

TEST_P(ArgBlockLayout, HoldsFieldsInputAndNamesInOrderAndSizedExactly) {
    BlockCase c = Cases()[GetParam()];
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> input = c.input;
    ULONG cbIn = static_cast<ULONG>(input.size());
    PPRTSETS p = nullptr;
    ULONG cb = 0;
    ASSERT_EQ(BuildPrtArgBlock(const_cast<PSZ>(c.computer), const_cast<PSZ>(c.device), 2, BIDI_Q_JOBID,
                               cbIn ? input.data() : nullptr, cbIn, &p, &cb),
              0u);
    ASSERT_NE(p, nullptr);
    size_t cchComputer = c.computer ? strlen(c.computer) : 0;
    size_t cchDevice = c.device ? strlen(c.device) : 0;
    // The 2 counts the zeros that end the two names. For "SRV", "LPT1" and six input bytes, the
    // block is sizeof(PRTSETS) + 6 + 3 + 4 + 2, that is 15 bytes more than the fields.
    EXPECT_EQ(cb, sizeof(PRTSETS) + cbIn + cchComputer + cchDevice + 2);

    const unsigned char *base = reinterpret_cast<const unsigned char *>(p);
    EXPECT_EQ(static_cast<const unsigned char *>(p->pInData), base + sizeof(PRTSETS));
    EXPECT_EQ(p->cbInData, cbIn);
    if (cbIn != 0) {
        EXPECT_EQ(memcmp(p->pInData, input.data(), cbIn), 0);
    }
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(p->pszComputerName), base + sizeof(PRTSETS) + cbIn);
    // The device name starts right behind the computer name's zero, with no gap for alignment.
    EXPECT_EQ(p->pszDeviceName, p->pszComputerName + cchComputer + 1);
    EXPECT_EQ(std::string(p->pszComputerName), std::string(c.computer ? c.computer : ""));
    EXPECT_EQ(std::string(p->pszDeviceName), std::string(c.device ? c.device : ""));
    // The device name's zero is the block's last byte.
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(p->pszDeviceName) + cchDevice, base + cb - 1);
    EXPECT_EQ(base[cb - 1], 0);
    EXPECT_EQ(p->ulType, 2u);
    EXPECT_EQ(p->ulCommand, static_cast<ULONG>(BIDI_Q_JOBID));
    // Without input, the input area has no length, so its pointer coincides with the start of the
    // computer name. Users of the block must go by cbInData and not by a null pointer.
    if (cbIn == 0) {
        EXPECT_EQ(p->pInData, static_cast<PVOID>(p->pszComputerName));
    }

    // The six fields' padding is zero too: the block was zero-filled first.
    for (size_t at = offsetof(PRTSETS, cbInData) + sizeof(ULONG); at < sizeof(PRTSETS); ++at)
        EXPECT_EQ(base[at], 0) << "padding byte " << at;

    // One allocation of the kernel's, released as a whole.
    EXPECT_EQ(DosFreeMem(p), 0u);
}

// The range takes its end from the table, so a case added to Cases() is run without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, ArgBlockLayout, ::testing::Range<size_t>(0, Cases().size()));

TEST(ArgBlock, TheCallersInputIsCopiedNotReferenced) {
    unsigned char input[4] = {'A', 'B', 'C', 0};
    PPRTSETS p = nullptr;
    ASSERT_EQ(BuildPrtArgBlock(nullptr, nullptr, 1, 1, input, sizeof input, &p, nullptr), 0u);
    // Changing the caller's buffer after the call would show through if the block merely pointed
    // at it.
    input[0] = 'Z';
    EXPECT_EQ(static_cast<const char *>(p->pInData)[0], 'A');
    EXPECT_NE(p->pInData, static_cast<PVOID>(input));
    EXPECT_EQ(DosFreeMem(p), 0u);
}

TEST(ArgBlock, LengthsThatCannotBeHonouredAreRefusedBeforeAnythingIsRead) {
    // Address 0x1 would fault if it were read, so the second case also proves that the size is
    // checked first. Only 15 values lie between 0xFFFFFFF0 and the largest ULONG, fewer than the
    // bytes of the six fields.
    struct {
        PVOID pInData;
        ULONG cbInData;
        APIRET rc;
    } cases[] = {
        {nullptr, 4, ERROR_INVALID_PARAMETER},               // a count without data
        {reinterpret_cast<PVOID>(0x1), 0xFFFFFFF0u, ERROR_NOT_ENOUGH_MEMORY}, // more than a ULONG can size
    };
    for (auto &c : cases) {
        // Both results start with marker values. On a refusal the block pointer must be set to
        // null, while the size must still be 77.
        PPRTSETS p = reinterpret_cast<PPRTSETS>(0x1234);
        ULONG cb = 77;
        EXPECT_EQ(BuildPrtArgBlock(nullptr, nullptr, 0, 0, c.pInData, c.cbInData, &p, &cb), c.rc);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(cb, 77u);
        // Starting a thread with the same arguments must hand on the builder's code.
        EXPECT_EQ(StartPrtThread(nullptr, nullptr, 0, 0, c.pInData, c.cbInData, PrtSetThread), c.rc);
    }
    // The place for the block pointer is required even when the lengths are fine, whereas the
    // place for the size may be null, as in the test above.
    EXPECT_EQ(BuildPrtArgBlock(nullptr, nullptr, 0, 0, nullptr, 0, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

} // namespace
