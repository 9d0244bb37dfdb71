// The kernel's files and devices, and the parallel-port device behind
// LPT1 to LPT3, in this process: DosOpen reaches VXLPT.SYS through the
// module loader, and the port's virtual printer is set up directly.
#include <calyx/devdrv.h>
#include <calyx/kernel.h>

#include <vprinter.h>

#include "temp_root.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the kernel's Dos calls against a throwaway host directory that stands for drive C. Each
// test gets a Port fixture whose SetUp hands that directory to the kernel; the test then opens a
// handle and works it through device controls, reads and writes. Two helpers play the outside
// world: Printer changes the virtual printer and Lpt changes the port driver's settings, both
// while a handle is open. Results come back through the calls themselves or through Slurp from the
// host files. Mode, time-outs and waiting replies belong to the port and not to the handle, so the
// order of steps inside a test matters.
std::string Slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A drive C of each test's own.
class Port : public ::testing::Test {
protected:
    // The host directory behind drive C. The printer's output and the port's settings are files
    // below it, so root plus a path shows what a call left on disk.
    std::string root;

    TempRoot temp{"prnprobe-lpt"};

    // A missing directory must not reach the kernel, so the first assertion ends the set-up;
    // googletest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        root = temp.path();
        ASSERT_EQ(CalyxSetHostRoot(root.c_str()), NO_ERROR);
    }

    // The default mode 0x42042 contains 2 for read-write and 0x40 for deny none, so several such
    // openings can exist together. A failure is recorded but does not stop the caller, which then
    // goes on with whatever is in h, 0 at the start.
    HFILE Open(const char *name = "LPT1", ULONG mode = 0x42042) {
        HFILE h = 0;
        ULONG action = 0;
        EXPECT_EQ(DosOpen(name, &h, &action, 0, 0, 0x10, mode, nullptr), NO_ERROR) << name;
        EXPECT_EQ(action, static_cast<ULONG>(FILE_EXISTED)) << name;
        return h;
    }

    // Sends a one-byte parameter packet of 0 with the caller's data packet. Callers that do not
    // care about the returned length leave pcb out, and the count lands in a local instead.
    static APIRET Ioctl(HFILE h, ULONG fn, void *data, ULONG cbMax, ULONG *pcb = nullptr) {
        BYTE parm = 0;
        ULONG cbParm = 1, cbData = 0;
        return DosDevIOCtl(h, IOCTL_PRINTER, fn, &parm, 1, &cbParm, data, cbMax, pcb ? pcb : &cbData);
    }
    static APIRET SetMode(HFILE h, USHORT mode) { return Ioctl(h, PRT_SETCOMMMODE, &mode, sizeof mode); }
    // Starts from 0, which is no valid mode, so a failed query cannot pass for a real mode in the
    // caller's comparison.
    static USHORT Mode(HFILE h) {
        USHORT mode = 0;
        EXPECT_EQ(Ioctl(h, PRT_QUERYCOMMMODE, &mode, sizeof mode), NO_ERROR);
        return mode;
    }
    // The two times and the channel travel in one packet, so a caller that wants to change one of
    // them has to give the other two again.
    static APIRET SetTimeouts(HFILE h, ULONG idle, ULONG req, ULONG channel) {
        PPTIMEOUTCHANNEL tc = {idle, req, channel};
        return Ioctl(h, PRT_SETIDLETIMEOUT, &tc, sizeof tc);
    }
    // The assertion returns from this helper alone; the test that called it is marked as failed
    // but carries on.
    static void Printer(const char *key, const char *value) {
        ASSERT_EQ(vprn::SetKey("LPT1", key, value), NO_ERROR) << key;
    }
    static void Lpt(const char *key, const std::string &value) {
        ASSERT_EQ(LptSet("LPT1", key, value.c_str()), NO_ERROR) << key;
    }
    // Finds the driver's set function in the same module that serves the port, so a setting
    // reaches the driver instance that the open handles use. The lookup runs on the first call and
    // its result is kept, a null after a failure included; each later call then answers
    // ERROR_PROC_NOT_FOUND.
    static APIRET LptSet(PCSZ port, PCSZ key, PCSZ value) {
        static PFNLPTSET pfn = [] {
            HMODULE hmod = 0;
            char fail[64];
            PFN p = nullptr;
            if (DosLoadModule(fail, sizeof fail, LPT_DRIVER_MODULE, &hmod) != NO_ERROR ||
                DosQueryProcAddr(hmod, 0, LPTDRV_SET, &p) != NO_ERROR)
                return static_cast<PFNLPTSET>(nullptr);
            return reinterpret_cast<PFNLPTSET>(reinterpret_cast<void (*)(void)>(p));
        }();
        return pfn ? pfn(port, key, value) : ERROR_PROC_NOT_FOUND;
    }
    // The buffer is one byte larger than asked for, so a read of 0 bytes still passes a valid
    // pointer. The string is built from the returned count, which keeps zero bytes inside the data
    // and shows short reads.
    static std::string Read(HFILE h, ULONG cb, APIRET *prc) {
        std::vector<char> buf(cb + 1, 0);
        ULONG got = 0;
        *prc = DosRead(h, buf.data(), cb, &got);
        return std::string(buf.data(), got);
    }
    std::string PrinterOutput() const { return Slurp(root + "/SPOOL/PRINTERS/LPT1.OUT"); }
};

// ---------------------------------------------------------------------------
// Device names, handles and sharing

TEST_F(Port, DeviceNamesReachThePortWhateverTheOpenFlagsSay) {
    for (const char *name : {"LPT1", "lpt2", "LPT3:", "\\DEV\\LPT1"}) {
        // For a file these flags would mean fail in either case, open only what exists, and
        // replace or create. A device has nothing to create or truncate, so each of them must
        // report FILE_EXISTED.
        for (ULONG flags : {0x00u, 0x01u, 0x12u}) {
            HFILE h = 0;
            ULONG action = 0;
            ASSERT_EQ(DosOpen(name, &h, &action, 0, 0, flags, 0x42, nullptr), NO_ERROR) << name << flags;
            EXPECT_EQ(action, static_cast<ULONG>(FILE_EXISTED));
            EXPECT_EQ(Mode(h), PARPORT_MODE_COMPATIBILITY);
            EXPECT_EQ(DosClose(h), NO_ERROR);
        }
    }
    // LPT4 is no device: it is a file of that name in the root, and a
    // file that is not there cannot be opened without CREATE_IF_NEW.
    HFILE h = 0;
    // Flag 0x01 opens an existing file and creates nothing, so the name falls through to the file
    // system and fails there.
    ULONG action = 0;
    EXPECT_EQ(DosOpen("LPT4", &h, &action, 0, 0, 0x01, 0x42, nullptr), ERROR_OPEN_FAILED);
}

TEST_F(Port, HandlesAreTheLowestFreeNumberAndDieWithTheirClose) {
    // Expecting 3 and 4 requires that tests run earlier in this process have closed their handles,
    // since the kernel's handle numbers outlive a fixture.
    HFILE a = Open(), b = Open();
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(b, 4u);
    EXPECT_EQ(DosClose(a), NO_ERROR);
    // A second close must fail and not hit something else: the number is free again and the next
    // opening may receive it, as the Open below does.
    EXPECT_EQ(DosClose(a), ERROR_INVALID_HANDLE);
    USHORT mode = 0;
    EXPECT_EQ(Ioctl(a, PRT_QUERYCOMMMODE, &mode, 2), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Open(), 3u);
    EXPECT_EQ(DosClose(3), NO_ERROR);
    EXPECT_EQ(DosClose(b), NO_ERROR);
    // The last value has 3 in its low 32 bits, the number of a handle used above.
    for (HFILE bad : {HFILE(0), HFILE(1), HFILE(99), HFILE(0x100000003ull)})
        EXPECT_EQ(DosClose(bad), ERROR_INVALID_HANDLE) << bad;
}

TEST_F(Port, OpenModesAreCheckedAndSharingIsHonoured) {
    HFILE h = 0;
    ULONG action = 0;
    // No sharing mode, an access beyond read-write, unknown open flags.
    EXPECT_EQ(DosOpen("LPT1", &h, &action, 0, 0, 0x10, 0x02, nullptr), ERROR_INVALID_PARAMETER);
    // The low digit of the mode is the access and the next one the sharing: 0x02 has sharing 0,
    // and 0x43 has access 3, one past read-write.
    EXPECT_EQ(DosOpen("LPT1", &h, &action, 0, 0, 0x10, 0x43, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosOpen("LPT1", &h, &action, 0, 0, 0x20, 0x42, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosOpen("LPT1", nullptr, &action, 0, 0, 0x10, 0x42, nullptr), ERROR_INVALID_PARAMETER);
    // Address 16 is not readable memory. The kernel has to answer with an error code where
    // following the pointer would end the process.
    EXPECT_EQ(DosOpen(reinterpret_cast<PCSZ>(16), &h, &action, 0, 0, 0x10, 0x42, nullptr),
              ERROR_INVALID_PARAMETER);

    HFILE excl = Open("LPT1", 0x12); // read-write, deny both
    EXPECT_EQ(DosOpen("LPT1", &h, &action, 0, 0, 0x10, 0x40, nullptr), ERROR_SHARING_VIOLATION);
    HFILE other = Open("LPT2", 0x12); // another port is another device
    EXPECT_EQ(DosClose(excl), NO_ERROR);
    // Sharing is checked in both directions: this opening tolerates further readers but no
    // writers, so 0x41 is refused and 0x40 succeeds.
    HFILE ro = Open("LPT1", 0x20);                                                    // read, deny writers
    EXPECT_EQ(DosOpen("LPT1", &h, &action, 0, 0, 0x10, 0x41, nullptr), ERROR_SHARING_VIOLATION); // a writer
    HFILE reader = Open("LPT1", 0x40);
    char c = 'x';
    // Starts at 9 so that the 0 checked after the refused write is known to have been stored by
    // the call.
    ULONG n = 9;
    EXPECT_EQ(DosWrite(ro, &c, 1, &n), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    // The write-only opening that follows would clash with the deny-writers mode of ro, so these
    // handles have to go first.
    for (HFILE x : {ro, reader, other})
        EXPECT_EQ(DosClose(x), NO_ERROR);
    HFILE wo = Open("LPT1", 0x41);
    EXPECT_EQ(DosRead(wo, &c, 1, &n), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosClose(wo), NO_ERROR);
}

// ---------------------------------------------------------------------------
// Modes

TEST_F(Port, ModesAreNegotiatedWithThePortAndThePrinter) {
    // The rows run in order on one handle, and the last column is the mode in force afterwards. A
    // refusal leaves the earlier mode standing: 0 and 6 leave 1, and the failed EPP request leaves
    // 2 from the nibble row before it.
    HFILE h = Open();
    struct {
        USHORT mode;
        APIRET rc;
        USHORT after;
    } cases[] = {
        {0, ERROR_INVALID_PARAMETER, 1},
        {6, ERROR_INVALID_PARAMETER, 1},
        {PARPORT_MODE_NIBBLE, NO_ERROR, 2},
        {PARPORT_MODE_EPP, ERROR_GEN_FAILURE, 2}, // the printer does not do EPP
        {PARPORT_MODE_ECP, NO_ERROR, 4},
        {PARPORT_MODE_BYTE, NO_ERROR, 3},
        {PARPORT_MODE_COMPATIBILITY, NO_ERROR, 1},
    };
    for (auto &c : cases) {
        EXPECT_EQ(SetMode(h, c.mode), c.rc) << c.mode;
        EXPECT_EQ(Mode(h), c.after) << c.mode;
    }
    // A port without ECP; a printer that does EPP after all.
    Lpt("modes", "0x17");
    // In these masks bit n - 1 stands for mode n. 0x17 is binary 10111, which lacks bit 3 and so
    // mode 4, ECP; 0x1F has bits 0 to 4 and so includes EPP.
    Lpt("printer.modes", "0x1F");
    // The printer's mask now includes ECP, so this refusal comes from the port. The code differs
    // from the ERROR_GEN_FAILURE of a printer that declines a mode.
    EXPECT_EQ(SetMode(h, PARPORT_MODE_ECP), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(SetMode(h, PARPORT_MODE_EPP), NO_ERROR);
    // A printer that does not answer cannot negotiate; going back always works.
    Printer("responding", "0");
    EXPECT_EQ(SetMode(h, PARPORT_MODE_NIBBLE), ERROR_NOT_READY);
    // The failed negotiation has not dropped the port back to compatibility mode; the EPP set
    // before it still holds.
    EXPECT_EQ(Mode(h), PARPORT_MODE_EPP);
    EXPECT_EQ(SetMode(h, PARPORT_MODE_COMPATIBILITY), NO_ERROR);
    // The mode belongs to the port: another opening sees it.
    Printer("responding", "1");
    // This needs the printer to answer again. Byte mode is chosen because it differs from the mode
    // a fresh port starts in, so the second handle cannot show it by chance.
    ASSERT_EQ(SetMode(h, PARPORT_MODE_BYTE), NO_ERROR);
    HFILE h2 = Open("LPT1");
    EXPECT_EQ(Mode(h2), PARPORT_MODE_BYTE);
    DosClose(h2);
    DosClose(h);
}

TEST_F(Port, ReadsNeedAReverseMode) {
    HFILE h = Open();
    Lpt("replytext", "data");
    APIRET rc = 0;
    // The port is still in compatibility mode, which carries data towards the printer only, so the
    // waiting reply is not delivered.
    EXPECT_EQ(Read(h, 16, &rc), "");
    EXPECT_EQ(rc, ERROR_NOT_SUPPORTED);
    for (USHORT mode : {PARPORT_MODE_NIBBLE, PARPORT_MODE_BYTE, PARPORT_MODE_ECP}) {
        ASSERT_EQ(SetMode(h, mode), NO_ERROR);
        // A read takes the reply away, so each round sets it anew. The first round also expects a
        // single "data", although the key was already set before the loop.
        Lpt("replytext", "data");
        EXPECT_EQ(Read(h, 16, &rc), "data") << mode;
        EXPECT_EQ(rc, NO_ERROR);
    }
    DosClose(h);
}

// ---------------------------------------------------------------------------
// Time-outs and channels

TEST_F(Port, TimeoutsAndTheChannelAreThePorts) {
    HFILE h = Open();
    PPTIMEOUTCHANNEL tc = {};
    // Nothing has been set on this drive C yet, so these are the port's starting values.
    ASSERT_EQ(Ioctl(h, PRT_QUERYIDLETIMEOUT, &tc, sizeof tc), NO_ERROR);
    EXPECT_EQ(tc.ulIdleTimeOut, 1000u);
    EXPECT_EQ(tc.ulReqTimeOut, 5000u);
    EXPECT_EQ(tc.ulLogChannel, 1u);
    EXPECT_EQ(SetTimeouts(h, 15000, 250, 127), NO_ERROR);
    // The whole packet is refused because of its channel. The query below still finds 15000, 250
    // and 127, so the valid times 1 and 2 were not taken over either.
    EXPECT_EQ(SetTimeouts(h, 1, 2, 128), ERROR_INVALID_PARAMETER); // ECP has 7-bit channel addresses
    ULONG cb = 0;
    tc = {};
    ASSERT_EQ(Ioctl(h, PRT_QUERYIDLETIMEOUT, &tc, sizeof tc, &cb), NO_ERROR);
    // The packet is three 4-byte fields, 12 bytes.
    EXPECT_EQ(cb, 12u);
    EXPECT_EQ(tc.ulIdleTimeOut, 15000u);
    EXPECT_EQ(tc.ulReqTimeOut, 250u);
    EXPECT_EQ(tc.ulLogChannel, 127u);
    DosClose(h);
}

TEST_F(Port, ARequestTimeoutBoundsAReadFromAPrinterThatDoesNotAnswer) {
    HFILE h = Open();
    // Negotiation needs an answering printer, so the mode has to be set before "responding" goes
    // to 0.
    ASSERT_EQ(SetMode(h, PARPORT_MODE_NIBBLE), NO_ERROR);
    ASSERT_EQ(SetTimeouts(h, 10, 30, 1), NO_ERROR);
    Lpt("replytext", "late");
    Printer("responding", "0");
    APIRET rc = 0;
    EXPECT_EQ(Read(h, 16, &rc), "");
    EXPECT_EQ(rc, ERROR_TIMEOUT);
    // Nothing was taken from the printer while it did not answer.
    Printer("responding", "1");
    EXPECT_EQ(Read(h, 16, &rc), "late");
    EXPECT_EQ(rc, NO_ERROR);
    // A printer with nothing to send says so at once.
    EXPECT_EQ(Read(h, 16, &rc), "");
    // Silence and an empty printer are told apart by the code alone: both give no bytes, but the
    // first is ERROR_TIMEOUT and the second NO_ERROR.
    EXPECT_EQ(rc, NO_ERROR);
    DosClose(h);
}

TEST_F(Port, APrinterAnswerOnItsWayIsWaitedForWithinTheRequestTimeout) {
    HFILE h = Open();
    ASSERT_EQ(SetMode(h, PARPORT_MODE_NIBBLE), NO_ERROR);
    // The delay is set before the question is written, so the answer becomes due 500 ms after it.
    // The time-outs lie well to either side, 5 ms for the read that must fail and 5000 ms for the
    // one that must succeed.
    Printer("delay", "500");
    std::string ask = "@VXPL ECHO hello\n";
    ULONG n = 0;
    ASSERT_EQ(DosWrite(h, ask.data(), static_cast<ULONG>(ask.size()), &n), NO_ERROR);
    EXPECT_EQ(n, ask.size());
    // Too short a request time-out: no bytes, and the answer stays.
    ASSERT_EQ(SetTimeouts(h, 1000, 5, 1), NO_ERROR);
    APIRET rc = 0;
    EXPECT_EQ(Read(h, 64, &rc), "");
    EXPECT_EQ(rc, ERROR_TIMEOUT);
    ASSERT_EQ(SetTimeouts(h, 1000, 5000, 1), NO_ERROR);
    // The echoed text ends in a carriage return and a line feed, although the question ended in a
    // line feed alone.
    EXPECT_EQ(Read(h, 64, &rc), "hello\r\n");
    EXPECT_EQ(rc, NO_ERROR);
    DosClose(h);
}

TEST_F(Port, TheIdleTimeoutEndsAReadWhoseRestComesTooLate) {
    HFILE h = Open();
    ASSERT_EQ(SetMode(h, PARPORT_MODE_NIBBLE), NO_ERROR);
    // The request time-out covers the wait for the first byte and the idle time-out the gap after
    // data has come. Here 10 ms of idle time is far below the 600 ms delay, while the request
    // limit is far above it.
    ASSERT_EQ(SetTimeouts(h, 10, 5000, 1), NO_ERROR);
    Printer("delay", "600");
    std::string ask = "@VXPL INFO STATUS\n";
    ULONG n = 0;
    ASSERT_EQ(DosWrite(h, ask.data(), static_cast<ULONG>(ask.size()), &n), NO_ERROR);
    Lpt("replytext", "first");
    APIRET rc = 0;
    // The gap after "first" ends the read with the bytes it has and code 0; a time-out error is
    // for a read that got nothing.
    EXPECT_EQ(Read(h, 64, &rc), "first"); // the status is still 600 ms away
    EXPECT_EQ(rc, NO_ERROR);
    // With an idle time-out long enough the rest is waited for.
    ASSERT_EQ(SetTimeouts(h, 5000, 5000, 1), NO_ERROR);
    Lpt("replytext", "then ");
    // "then " is ready at once and the status joins it in the same read, because the 5000 ms idle
    // limit outlasts the remaining delay.
    EXPECT_EQ(Read(h, 64, &rc), "then @VXPL STATUS ONLINE=1 BUSY=0\r\n");
    EXPECT_EQ(rc, NO_ERROR);
    DosClose(h);
}

TEST_F(Port, ReadsTakeWhatFitsAndLeaveTheRest) {
    HFILE h = Open();
    ASSERT_EQ(SetMode(h, PARPORT_MODE_BYTE), NO_ERROR);
    Lpt("reply", "00 01 7F 80 FF 41");
    APIRET rc = 0;
    // A read of no bytes succeeds and takes nothing, as the next read still starts at the first
    // byte.
    EXPECT_EQ(Read(h, 0, &rc), "");
    EXPECT_EQ(rc, NO_ERROR);
    // The length is given because the text holds a zero byte, where a plain C string would end.
    EXPECT_EQ(Read(h, 4, &rc), std::string("\x00\x01\x7F\x80", 4));
    // Six bytes were queued and four are gone, so a request for four gets two. The literal is
    // split because "\xFFA" would be read as one hexadecimal escape.
    EXPECT_EQ(Read(h, 4, &rc), std::string("\xFF" "A", 2));
    // A request beyond what one transfer moves is served in part, and a
    // length larger than any buffer is no reason to fail.
    std::vector<char> big(70000, 0);
    // Two hexadecimal digits make a byte, so 132000 digits are 66000 bytes, more than the 65536
    // that one transfer moves.
    Lpt("reply", std::string(2 * 66000, '5'));
    ULONG got = 0;
    EXPECT_EQ(DosRead(h, big.data(), static_cast<ULONG>(big.size()), &got), NO_ERROR);
    EXPECT_EQ(got, 65536u);
    EXPECT_EQ(DosRead(h, big.data(), 0xFFFFFFFFu, &got), NO_ERROR); // the buffer holds what one read moves
    // The 464 bytes left over from the first transfer.
    EXPECT_EQ(got, 66000u - 65536u);
    EXPECT_EQ(DosWrite(h, big.data(), static_cast<ULONG>(big.size()), &got), NO_ERROR);
    EXPECT_EQ(got, 65536u);
    EXPECT_EQ(DosWrite(h, reinterpret_cast<PVOID>(16), 0xFFFFFFFFu, &got), ERROR_INVALID_PARAMETER);
    // A buffer that is not the caller's takes nothing from the printer.
    Lpt("replytext", "kept");
    got = 5;
    EXPECT_EQ(DosRead(h, reinterpret_cast<PVOID>(16), 4, &got), ERROR_INVALID_PARAMETER);
    // The reply is still there, so the buffer was checked before anything was taken from the
    // printer.
    EXPECT_EQ(Read(h, 8, &rc), "kept");
    DosClose(h);
}

TEST_F(Port, LogicalChannelsAreECPs) {
    HFILE h = Open();
    Lpt("replytext.5", "five");
    Lpt("replytext.1", "one");
    // The channel is set while ECP is off. It is stored but has no effect until the mode changes,
    // which is why the first read gets the text of channel 1.
    ASSERT_EQ(SetTimeouts(h, 100, 100, 5), NO_ERROR);
    ASSERT_EQ(SetMode(h, PARPORT_MODE_NIBBLE), NO_ERROR);
    APIRET rc = 0;
    EXPECT_EQ(Read(h, 16, &rc), "one"); // outside ECP there is one channel
    ASSERT_EQ(SetMode(h, PARPORT_MODE_ECP), NO_ERROR);
    EXPECT_EQ(Read(h, 16, &rc), "five");
    // The printer answers on the channel it was asked on.
    std::string ask = "@VXPL ECHO on five\n";
    ULONG n = 0;
    ASSERT_EQ(DosWrite(h, ask.data(), static_cast<ULONG>(ask.size()), &n), NO_ERROR);
    EXPECT_EQ(Read(h, 32, &rc), "on five\r\n");
    ASSERT_EQ(SetTimeouts(h, 100, 100, 1), NO_ERROR);
    // The answer went to channel 5 and the text of channel 1 was read earlier, so nothing is left
    // here.
    EXPECT_EQ(Read(h, 32, &rc), "");
    DosClose(h);
}

// ---------------------------------------------------------------------------
// Writes

TEST_F(Port, WritesReachThePrinterAsOneJobPerOpening) {
    // One job covers everything written between this open and its close, whatever the number of
    // writes: 9 + 4 bytes, and the empty write adds nothing.
    HFILE h = Open();
    ULONG n = 0;
    ASSERT_EQ(DosWrite(h, "page one\f", 9, &n), NO_ERROR);
    EXPECT_EQ(n, 9u);
    ASSERT_EQ(DosWrite(h, "more", 4, &n), NO_ERROR);
    EXPECT_EQ(DosWrite(h, "", 0, &n), NO_ERROR);
    EXPECT_EQ(n, 0u);
    // The output is already in the file while the handle is open, so a reader need not wait for
    // the close.
    EXPECT_EQ(PrinterOutput(), "page one\fmore");
    vprn::State st;
    ASSERT_EQ(vprn::Load("LPT1", st), NO_ERROR);
    EXPECT_EQ(st.num("job.bytes"), 13u);
    EXPECT_NE(st.num("job.current"), 0u);
    DosClose(h);
    // st is a snapshot, so it is loaded again to see what the close changed.
    ASSERT_EQ(vprn::Load("LPT1", st), NO_ERROR);
    EXPECT_EQ(st.num("job.current"), 0u); // the close ended the job
    // The device ID the printer answers comes back on the reverse channel.
    h = Open();
    // The new opening finds the port in compatibility mode, where the answer could not be read.
    ASSERT_EQ(SetMode(h, PARPORT_MODE_NIBBLE), NO_ERROR);
    ASSERT_EQ(DosWrite(h, "@VXPL INFO ID\r\n", 15, &n), NO_ERROR);
    APIRET rc = 0;
    EXPECT_EQ(Read(h, 200, &rc), "@VXPL ID " + st.str("port.deviceid") + "\r\n");
    DosClose(h);
}

TEST_F(Port, APrinterTakesWhatItCanInTheTimeItIsGiven) {
    HFILE h = Open();
    std::string data(300, 'x');
    ULONG n = 0;
    // A forced short write: code 0, fewer bytes.
    Lpt("shortwrite", "7");
    // A caller cannot rely on the return code alone to know that all its data went out; it has to
    // compare the count as well.
    EXPECT_EQ(DosWrite(h, data.data(), 300, &n), NO_ERROR);
    EXPECT_EQ(n, 7u);
    Lpt("shortwrite", "-");
    // 1000 bytes a second for 50 ms: 50 bytes.
    Lpt("rate", "1000");
    ASSERT_EQ(SetTimeouts(h, 10, 50, 1), NO_ERROR);
    EXPECT_EQ(DosWrite(h, data.data(), 300, &n), NO_ERROR);
    EXPECT_EQ(n, 50u);
    // At 1000 bytes a second 20 bytes take 20 ms, which fits into the 50 ms, so the write is
    // complete.
    EXPECT_EQ(DosWrite(h, data.data(), 20, &n), NO_ERROR);
    EXPECT_EQ(n, 20u);
    // Too little time for a single byte: a time-out.
    ASSERT_EQ(SetTimeouts(h, 10, 0, 1), NO_ERROR);
    EXPECT_EQ(DosWrite(h, data.data(), 20, &n), ERROR_TIMEOUT);
    EXPECT_EQ(n, 0u);
    Lpt("rate", "0");
    ASSERT_EQ(SetTimeouts(h, 10, 30, 1), NO_ERROR);
    // A busy printer, and one that does not answer, take nothing.
    for (const char *key : {"busy", "responding"}) {
        // The two keys have opposite senses: busy stops the printer at 1 and responding at 0. The
        // ternary below puts each back, so the second round and the off-line case start from a
        // working printer.
        Printer(key, key[0] == 'b' ? "1" : "0");
        EXPECT_EQ(DosWrite(h, data.data(), 20, &n), ERROR_TIMEOUT) << key;
        EXPECT_EQ(n, 0u);
        Printer(key, key[0] == 'b' ? "0" : "1");
    }
    // Off line, the printer refuses the data.
    Printer("online", "0");
    // Being off line is an immediate refusal with its own code, unlike the waits above that run
    // into the request time-out.
    EXPECT_EQ(DosWrite(h, data.data(), 20, &n), ERROR_WRITE_FAULT);
    EXPECT_EQ(n, 0u);
    // The file holds exactly the bytes the calls reported as written; the timed-out and refused
    // writes left none behind.
    EXPECT_EQ(PrinterOutput(), std::string(7 + 50 + 20, 'x'));
    DosClose(h);
}

// ---------------------------------------------------------------------------
// Device ID

TEST_F(Port, TheDeviceIdIsThePrintersBehindItsBigEndianLength) {
    HFILE h = Open();
    vprn::State st;
    ASSERT_EQ(vprn::Load("LPT1", st), NO_ERROR);
    std::string id = st.str("port.deviceid");
    BYTE buf[1024];
    ULONG cb = 0;
    // The filler 0xEE makes bytes that the call did not write stand out from zeros.
    memset(buf, 0xEE, sizeof buf);
    ASSERT_EQ(Ioctl(h, PRT_QUERYDEVICEID, buf, 1023, &cb), NO_ERROR);
    // The returned count and the length in the first two bytes both include those two bytes, so
    // each is two more than the text.
    EXPECT_EQ(cb, id.size() + 2);
    EXPECT_EQ((buf[0] << 8) | buf[1], static_cast<int>(id.size() + 2));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf + 2), id.size()), id);

    // A printer's own ID follows it; the port can say something else.
    Printer("port.deviceid", "MFG:VXLABS;MDL:VXJET 1;");
    ASSERT_EQ(Ioctl(h, PRT_QUERYDEVICEID, buf, 1023, &cb), NO_ERROR);
    // The ID has 23 characters, and 23 + 2 is 25.
    EXPECT_EQ(buf[1], 25);
    // This sets the port's own answer, which takes precedence over the printer's ID set just
    // above.
    Lpt("deviceid", std::string(1000, 'A'));
    ASSERT_EQ(Ioctl(h, PRT_QUERYDEVICEID, buf, 1023, &cb), NO_ERROR);
    EXPECT_EQ(buf[0], 0x03);
    EXPECT_EQ(buf[1], 0xEA); // 1002
    EXPECT_EQ(cb, 1002u);
    // Longer than the buffer: cut, with the length kept.
    Lpt("deviceid", std::string(1100, 'B'));
    ASSERT_EQ(Ioctl(h, PRT_QUERYDEVICEID, buf, 1023, &cb), NO_ERROR);
    // The length still says 1100 + 2, while the returned count is the 1023 bytes that fit. A
    // caller must not use the length to bound a copy.
    EXPECT_EQ((buf[0] << 8) | buf[1], 1102);
    EXPECT_EQ(cb, 1023u);
    // A length that claims what it likes.
    Lpt("deviceid.length", "0");
    // The reported length can be set apart from the text, which lets a caller be tried with a
    // length that does not match.
    ASSERT_EQ(Ioctl(h, PRT_QUERYDEVICEID, buf, 1023, &cb), NO_ERROR);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], 0);

    // The packets and the category are checked.
    BYTE parm = 0;
    ULONG cbParm = 1;
    EXPECT_EQ(DosDevIOCtl(h, 8, PRT_QUERYDEVICEID, &parm, 1, &cbParm, buf, 1023, &cb), ERROR_INVALID_CATEGORY);
    EXPECT_EQ(DosDevIOCtl(h, IOCTL_PRINTER, 0x99, &parm, 1, &cbParm, buf, 1023, &cb), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(DosDevIOCtl(h, IOCTL_PRINTER, PRT_QUERYDEVICEID, nullptr, 0, &cbParm, buf, 1023, &cb),
              ERROR_INVALID_PARAMETER);
    // One byte cannot hold the two-byte length, so the call fails where a merely short buffer
    // would get a cut ID.
    EXPECT_EQ(Ioctl(h, PRT_QUERYDEVICEID, buf, 1, &cb), ERROR_INVALID_PARAMETER);
    USHORT mode = 0;
    EXPECT_EQ(Ioctl(h, PRT_QUERYCOMMMODE, &mode, 1), ERROR_INVALID_PARAMETER);
    // One byte short of the 12-byte time-out packet.
    EXPECT_EQ(Ioctl(h, PRT_SETIDLETIMEOUT, buf, 11), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Ioctl(h, PRT_QUERYCOMMMODE, reinterpret_cast<PVOID>(16), 2), ERROR_INVALID_PARAMETER);

    // A printer that does not answer gives no ID within the request time-out.
    ASSERT_EQ(SetTimeouts(h, 10, 20, 1), NO_ERROR);
    Printer("responding", "0");
    EXPECT_EQ(Ioctl(h, PRT_QUERYDEVICEID, buf, 1023, &cb), ERROR_TIMEOUT);
    // Nor does a port that has no reverse mode.
    Printer("responding", "1");
    // 0x11 has bits 0 and 4, compatibility and EPP, so nibble, byte and ECP are gone. The printer
    // answers again, which leaves the port as the reason for the refusal.
    Lpt("modes", "0x11");
    EXPECT_EQ(Ioctl(h, PRT_QUERYDEVICEID, buf, 1023, &cb), ERROR_NOT_SUPPORTED);
    DosClose(h);
}

TEST_F(Port, TheToolRefusesWhatThePortDoesNotKnow) {
    // The code tells which part was wrong: the port, the key or the value.
    EXPECT_EQ(LptSet("LPT4", "mode", "1"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(LptSet("LPT1", "colour", "1"), ERROR_INVALID_NAME);
    EXPECT_EQ(LptSet("LPT1", "mode", "0"), ERROR_INVALID_DATA);
    EXPECT_EQ(LptSet("LPT1", "mode", "6"), ERROR_INVALID_DATA);
    EXPECT_EQ(LptSet("LPT1", "channel", "128"), ERROR_INVALID_DATA);
    // The channel is part of the key here, so 128 is a bad name, while as the value of "channel"
    // just above it is bad data.
    EXPECT_EQ(LptSet("LPT1", "reply.128", "41"), ERROR_INVALID_NAME);
    // A reply is written as pairs of hexadecimal digits, and a single digit is half a byte.
    EXPECT_EQ(LptSet("LPT1", "reply", "4"), ERROR_INVALID_DATA);
    EXPECT_EQ(LptSet("LPT1", "replytext", "bad \\x4"), ERROR_INVALID_DATA);
    EXPECT_EQ(LptSet("LPT1", "deviceid", "two\nlines"), ERROR_INVALID_DATA);
    EXPECT_EQ(LptSet("LPT1", "replytext.2", "A\\x00\\r\\n\\\\"), NO_ERROR);
    EXPECT_NE(Slurp(root + "/SPOOL/LPT/LPT1.TXT").find("reply.2 = 41000D0A5C"), std::string::npos);
    // A dash removes the setting, so its line disappears from the file.
    EXPECT_EQ(LptSet("LPT1", "reply.2", "-"), NO_ERROR);
    EXPECT_EQ(Slurp(root + "/SPOOL/LPT/LPT1.TXT").find("reply.2"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Files

TEST_F(Port, FilesFollowTheOpenActionsAndLiveOnDriveC) {
    HFILE h = 0;
    ULONG action = 0, n = 0;
    // A bare name is a file in the root of drive C.
    EXPECT_EQ(DosOpen("OUT.DAT", &h, &action, 0, 0, 0x01, 0x41, nullptr), ERROR_OPEN_FAILED);
    // 0x12 creates a missing file and replaces an existing one. Mode 0x41 gives write access only,
    // which is why the read below is denied.
    ASSERT_EQ(DosOpen("OUT.DAT", &h, &action, 0, 0, 0x12, 0x41, nullptr), NO_ERROR);
    EXPECT_EQ(action, static_cast<ULONG>(FILE_CREATED));
    ASSERT_EQ(DosWrite(h, "abcdef", 6, &n), NO_ERROR);
    EXPECT_EQ(DosRead(h, &n, 1, &n), ERROR_ACCESS_DENIED);
    // Writing two bytes from offset 2 overwrites the "cd" of "abcdef" and leaves the rest, giving
    // "abXYef".
    EXPECT_EQ(DosSetFilePtr(h, 2, FILE_BEGIN, &n), NO_ERROR);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(DosWrite(h, "XY", 2, &n), NO_ERROR);
    EXPECT_EQ(DosSetFilePtr(h, -1, FILE_BEGIN, &n), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(DosSetFilePtr(h, 0, 7, &n), ERROR_INVALID_FUNCTION);
    DosClose(h);
    EXPECT_EQ(Slurp(root + "/OUT.DAT"), "abXYef");
    // 0x10 creates a new file or fails, so this also shows that the lower-case name with a drive
    // finds OUT.DAT.
    EXPECT_EQ(DosOpen("C:\\out.dat", &h, &action, 0, 0, 0x10, 0x41, nullptr), ERROR_OPEN_FAILED);
    // 0x11 opens the existing file and keeps its contents; the seek to the end answers 6, the
    // size, and the next write appends.
    ASSERT_EQ(DosOpen("C:\\out.dat", &h, &action, 0, 0, 0x11, 0x41, nullptr), NO_ERROR);
    EXPECT_EQ(action, static_cast<ULONG>(FILE_EXISTED));
    EXPECT_EQ(DosSetFilePtr(h, 0, FILE_END, &n), NO_ERROR);
    EXPECT_EQ(n, 6u);
    DosWrite(h, "!", 1, &n);
    DosClose(h);
    EXPECT_EQ(Slurp(root + "/OUT.DAT"), "abXYef!");
    ASSERT_EQ(DosOpen("\\OUT.DAT", &h, &action, 0, 0, 0x12, 0x42, nullptr), NO_ERROR);
    EXPECT_EQ(action, static_cast<ULONG>(FILE_TRUNCATED));
    char buf[8];
    EXPECT_EQ(DosRead(h, buf, sizeof buf, &n), NO_ERROR);
    EXPECT_EQ(n, 0u);
    // A file is no device.
    USHORT mode = 0;
    EXPECT_EQ(Ioctl(h, PRT_QUERYCOMMMODE, &mode, 2), ERROR_INVALID_FUNCTION);
    DosClose(h);
    // Flag 0x12 creates the file but not a missing directory on the way to it.
    EXPECT_EQ(DosOpen("NODIR\\OUT.DAT", &h, &action, 0, 0, 0x12, 0x41, nullptr), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosOpen("D:\\OUT.DAT", &h, &action, 0, 0, 0x12, 0x41, nullptr), ERROR_INVALID_DRIVE);
    // This name is a directory and cannot be opened as a file.
    EXPECT_EQ(DosOpen("\\CALYX", &h, &action, 0, 0, 0x01, 0x40, nullptr), ERROR_ACCESS_DENIED);
    // A file open for writing by another handle that denies writers.
    ASSERT_EQ(DosOpen("OUT.DAT", &h, &action, 0, 0, 0x01, 0x20, nullptr), NO_ERROR);
    HFILE h2 = 0;
    // Sharing goes by the file and not by the spelling, so the lower-case name meets the
    // deny-writers opening above.
    EXPECT_EQ(DosOpen("out.dat", &h2, &action, 0, 0, 0x01, 0x41, nullptr), ERROR_SHARING_VIOLATION);
    DosClose(h);
}

// ---------------------------------------------------------------------------
// System information and sessions

std::string g_hookName, g_hookInputs;
// Copies both strings, so they can be compared after the call has returned. TRUE tells the kernel
// that the session has been taken care of.
BOOL APIENTRY RecordSession(PCSZ name, PCSZ inputs) {
    g_hookName = name;
    g_hookInputs = inputs;
    return TRUE;
}

TEST_F(Port, TheBootDriveIsC) {
    ULONG v[2] = {0, 0};
    ASSERT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, v, sizeof v[0]), NO_ERROR);
    // Drives count from 1 for A, so C is 3.
    EXPECT_EQ(v[0], 3u);
    // Two values are asked for with room for one.
    EXPECT_EQ(DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE + 1, v, sizeof v[0]), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQuerySysInfo(0, 1, v, sizeof v), ERROR_INVALID_PARAMETER);
}

TEST_F(Port, OnlyTheSystemEditorStartsAndAHookCanTakeItOver) {
    STARTDATA sd = {};
    sd.Length = sizeof sd;
    char editor[] = "C:\\CALYX\\E.EXE", other[] = "C:\\CALYX\\X.EXE", args[] = "OUT1284.DAT";
    sd.PgmInputs = reinterpret_cast<PBYTE>(args);
    ULONG id = 0;
    PID pid = 0;
    CalyxSetSessionHook(RecordSession);
    sd.PgmName = other;
    EXPECT_EQ(DosStartSession(&sd, &id, &pid), ERROR_FILE_NOT_FOUND);
    // The program name is refused before the hook is called, so the hook's record is still empty.
    EXPECT_EQ(g_hookName, "");
    sd.PgmName = editor;
    EXPECT_EQ(DosStartSession(&sd, &id, &pid), NO_ERROR);
    EXPECT_EQ(g_hookName, editor);
    EXPECT_EQ(g_hookInputs, "OUT1284.DAT");
    EXPECT_EQ(DosStartSession(nullptr, &id, &pid), ERROR_INVALID_PARAMETER);
    // The hook belongs to the process and not to the fixture. Left in place it would swallow the
    // session that the next test needs to start for real.
    CalyxSetSessionHook(nullptr);
}

TEST_F(Port, TheEditorIsTheUsersWithTheHostFileAsItsArgument) {
    // A stand-in editor that writes down what it was given.
    std::string editor = root + "/editor.sh", seen = root + "/seen";
    // The script writes to a .tmp file and renames it, so the polling loop cannot see a
    // half-written name. The stream is a temporary and closes at the end of the statement, before
    // the script is run.
    std::ofstream(editor) << "#!/bin/sh\necho \"$1\" > " << seen << ".tmp && mv " << seen << ".tmp " << seen
                          << "\n";
    chmod(editor.c_str(), 0755);
    const char *was = getenv("VISUAL");
    // A copy, because the pointer from getenv may no longer hold the old value once setenv has
    // run.
    std::string saved = was ? was : "";
    setenv("VISUAL", editor.c_str(), 1);
    STARTDATA sd = {};
    sd.Length = sizeof sd;
    char name[] = "C:\\CALYX\\E.EXE", args[] = "OUT1284.DAT";
    sd.PgmName = name;
    sd.PgmInputs = reinterpret_cast<PBYTE>(args);
    ULONG id = 0;
    PID pid = 0;
    ASSERT_EQ(DosStartSession(&sd, &id, &pid), NO_ERROR);
    EXPECT_NE(pid, 0u);
    std::string got;
    // The editor runs on its own after the call returns, so the test polls for its output, up to
    // 500 times 10 ms or about five seconds.
    for (int i = 0; i < 500 && got.empty(); ++i) {
        got = Slurp(seen);
        if (got.empty())
            DosSleep(10);
    }
    // The bare name given to the session arrives as the full host path; the line feed is from
    // echo.
    EXPECT_EQ(got, root + "/OUT1284.DAT\n");
    setenv("VISUAL", (root + "/no-such-editor").c_str(), 1);
    EXPECT_EQ(DosStartSession(&sd, &id, &pid), ERROR_FILE_NOT_FOUND);
    // The environment is shared by later tests in this process, so an unset variable is removed
    // again and not left empty.
    if (was)
        setenv("VISUAL", saved.c_str(), 1);
    else
        unsetenv("VISUAL");
}

} // namespace
