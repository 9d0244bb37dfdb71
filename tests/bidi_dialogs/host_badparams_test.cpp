// The host's spooler takes every argument of PrtQuery and PrtSet as
// untrusted: every combination of the bad-parameter checks' lists with a
// null or foreign input address and a length answers a code, an address
// that is not the caller's is never read (87), and the codes the checks
// contrast (50, 234) come from the spooler's own paths.
#include "prt_fixture.h"

#include <sys/mman.h>

namespace {

using namespace prt;

const ULONG kQueryTypes[] = {0, 1, 2, 3, 4};
const ULONG kQueryCommands[] = {0x8001, 0x800B, 0x800C, 0x800D, 0x800E, 0x800F, 0x8010, 0x8012,
                                0x8013, 0x8014, 0x8015, 0x8016, 0x8017, 0x8018, 0x8019};
const ULONG kSetTypes[] = {1, 2, 4};
const ULONG kSetCommands[] = {1,    2,    3,    4,    5,    6,    8,    9,    0xA,  0xB,  0xC,  0xD,  0xE, 0x10,
                              0x19, 0x1A, 0x1B, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0xF};

// Addresses the checks may type that are not the caller's: low numbers,
// an unmapped page, the top of the 32-bit range.
std::vector<PVOID> ForeignAddresses() {
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return {reinterpret_cast<PVOID>(uintptr_t(1)), reinterpret_cast<PVOID>(uintptr_t(12345)), page,
            reinterpret_cast<PVOID>(uintptr_t(0xFFFFFFFF))};
}

class HostBadParams : public PrtTest {};

TEST_F(HostBadParams, QueriesWithAnAddressThatIsNotTheCallersAnswer87) {
    char device[] = "LPT1";
    std::vector<uint8_t> out(BIDI_QUERY_BUFFER_SIZE);
    std::vector<PVOID> addresses = ForeignAddresses();
    addresses.push_back(nullptr);
    for (ULONG type : kQueryTypes)
        for (ULONG command : kQueryCommands)
            for (PVOID p : addresses)
                for (ULONG cb : {1u, 10u, 4096u, 0xFFFFFFFFu}) {
                    ULONG cbOut = static_cast<ULONG>(out.size());
                    APIRET rc = PrtQuery(nullptr, device, type, command, p, cb, out.data(), &cbOut);
                    EXPECT_EQ(rc, ULONG(ERROR_INVALID_PARAMETER))
                        << "type " << type << " command " << std::hex << command << " address " << p << " cb "
                        << std::dec << cb;
                }
}

TEST_F(HostBadParams, SetsWithAnAddressThatIsNotTheCallersAnswer87) {
    char device[] = "LPT1";
    std::vector<PVOID> addresses = ForeignAddresses();
    addresses.push_back(nullptr);
    for (ULONG type : kSetTypes)
        for (ULONG command : kSetCommands)
            for (PVOID p : addresses)
                for (ULONG cb : {1u, 10u, 4096u, 0xFFFFFFFFu})
                    EXPECT_EQ(PrtSet(nullptr, device, type, command, p, cb), ULONG(ERROR_INVALID_PARAMETER))
                        << "type " << type << " command " << std::hex << command << " address " << p << " cb "
                        << std::dec << cb;
}

// A length of 0 never reads the address: the command is carried out and
// answers its own code.  The waiting commands are left out (they would
// only wait for the printer), and so are the ones that end BIDI on the
// port (they are the set table's business).
TEST_F(HostBadParams, ALengthOfZeroLeavesTheAddressUnreadAndTheCommandAnswers) {
    char device[] = "VXNET1";
    std::vector<uint8_t> out(BIDI_QUERY_BUFFER_SIZE);
    PVOID foreign = reinterpret_cast<PVOID>(uintptr_t(12345));
    for (ULONG type : kQueryTypes)
        for (ULONG command : kQueryCommands) {
            if (command == BIDI_WAIT_ALERT || command == BIDI_READ_PASSTHRU)
                continue;
            ULONG cbOut = static_cast<ULONG>(out.size());
            APIRET rc = PrtQuery(nullptr, device, type, command, foreign, 0, out.data(), &cbOut);
            EXPECT_NE(rc, ULONG(ERROR_INVALID_PARAMETER)) << type << " " << std::hex << command;
        }
    for (ULONG type : kSetTypes)
        for (ULONG command : {BIDI_SEND_PASSTHRU, BIDI_STARTJOB, BIDI_PACKET_SIZE, BIDI_INIT_PROTCNV})
            EXPECT_NE(PrtSet(nullptr, device, type, command, foreign, 0), ULONG(ERROR_NOT_SUPPORTED))
                << type << " " << command;
    // A type outside the lists is refused before anything is read.
    EXPECT_EQ(PrtSet(nullptr, device, 7, BIDI_INIT, foreign, 10), ULONG(ERROR_INVALID_PARAMETER));
}

// 50: a job command the printer's software does not offer.
TEST_F(HostBadParams, ACommandThePrinterDoesNotOfferAnswersNotSupported) {
    SetPrinter("VXNET1", "sw.job", "0");
    SETJOBIN in = {};
    in.ulJobID = 5;
    for (ULONG command : {BIDI_HOLDJOB, BIDI_RELEASEJOB, BIDI_CANCELJOB})
        EXPECT_EQ(Set("VXNET1", TYPE_SHORT_WAIT, command, &in, sizeof in), ULONG(ERROR_NOT_SUPPORTED)) << command;
    // The same commands with an address that is not the caller's never get that far.
    for (ULONG command : {BIDI_HOLDJOB, BIDI_RELEASEJOB, BIDI_CANCELJOB})
        EXPECT_EQ(Set("VXNET1", TYPE_SHORT_WAIT, command, reinterpret_cast<PVOID>(uintptr_t(12345)), sizeof in),
                  ULONG(ERROR_INVALID_PARAMETER))
            << command;
}

TEST_F(HostBadParams, AListLongerThanTheBufferAnswersMoreData) {
    // Fonts enough that a small buffer holds only some of them.
    Result all = Query("VXNET1", TYPE_SHORT_WAIT, BIDI_Q_FONTS, nullptr, 0);
    ASSERT_EQ(all.rc, NO_ERROR);
    ASSERT_GT(all.u32(0), 1u);
    Result part = Query("VXNET1", TYPE_SHORT_WAIT, BIDI_Q_FONTS, nullptr, 0, all.cb - 1);
    EXPECT_EQ(part.rc, ULONG(ERROR_MORE_DATA));
    EXPECT_EQ(part.cb, all.cb);
}

} // namespace
