// PARALLEL.PDR on LPT1 to LPT3 in this process: a document goes through the
// parallel-port device as the port's printer job, the device's settings and
// the printer's refusals come back as the driver's codes, BIDI requests go
// as records on the port and answer as HPPD.PDR's direct path does, and a
// document and a program writing to the port do not end each other's job.
#include "script_run.h"

#include <calyx/bidi.h>
#include <calyx/devdrv.h>
#include <calyx/kernel.h>
#include <calyx/portdrv.h>
#include <calyx/spl.h>

#include <vprinter.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace spltest;

namespace {

struct Driver {
    HMODULE hmod = 0;
    PFNSPLPDOPEN open = nullptr;
    PFNSPLPDCLOSE close = nullptr;
    PFNSPLPDWRITE write = nullptr;
    PFNSPLPDNEWPAGE newPage = nullptr;
    PFNSPLPDABORTDOC abortDoc = nullptr;
    PFNSPLPDRESETABORT resetAbort = nullptr;
    PFNSPLPDQUERY query = nullptr;
    PFNSPLPDSET set = nullptr;
    PFNSPLPDSENDCMD sendCmd = nullptr;
};

template <class F> void Bind(HMODULE h, const char *name, F &f) {
    PFN pfn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(h, 0, name, &pfn), NO_ERROR) << name;
    f = reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(pfn));
}

Driver Load(const char *path) {
    Driver d;
    char fail[128] = {0};
    EXPECT_EQ(DosLoadModule(fail, sizeof fail, path, &d.hmod), NO_ERROR) << path;
    Bind(d.hmod, "SPLPDOPEN", d.open);
    Bind(d.hmod, "SPLPDCLOSE", d.close);
    Bind(d.hmod, "SPLPDWRITE", d.write);
    Bind(d.hmod, "SPLPDNEWPAGE", d.newPage);
    Bind(d.hmod, "SPLPDABORTDOC", d.abortDoc);
    Bind(d.hmod, "SPLPDRESETABORT", d.resetAbort);
    Bind(d.hmod, "SPLPDQUERY", d.query);
    Bind(d.hmod, "SPLPDSET", d.set);
    Bind(d.hmod, "SPLPDSENDCMD", d.sendCmd);
    return d;
}

char g_lpt1[] = "LPT1";

class LptRoute : public ::testing::Test {
protected:
    Root root;
    Driver parallel = Load("C:\\CALYX\\DLL\\PARALLEL.PDR");
    Driver hppd = Load("C:\\CALYX\\DLL\\HPPD.PDR");

    void SetPrinter(const std::string &key, const std::string &value) {
        ASSERT_EQ(vprn::SetKey("LPT1", key, value), NO_ERROR) << key;
    }
    void SetPort(const std::string &key, const std::string &value) {
        HMODULE h = 0;
        char fail[128] = {0};
        ASSERT_EQ(DosLoadModule(fail, sizeof fail, LPT_DRIVER_MODULE, &h), NO_ERROR);
        PFNLPTSET set = nullptr;
        Bind(h, LPTDRV_SET, set);
        ASSERT_EQ(set("LPT1", key.c_str(), value.c_str()), NO_ERROR) << key;
    }
    // One of the port's settings (its factory value absent).
    std::string Port(const std::string &key) {
        vprn::KeyValues kv;
        vprn::ReadKeyValues(vprn::HostPath("C:\\SPOOL\\LPT\\LPT1.TXT"), kv);
        auto it = kv.find(key);
        return it != kv.end() ? it->second : "";
    }
    // One of PARALLEL.PDR's settings of LPT1.
    void SetDriver(const std::string &key, const std::string &value) {
        std::string path = vprn::HostPath("C:\\CALYX\\PARALLEL.INI");
        vprn::KeyValues kv;
        ASSERT_TRUE(vprn::ReadKeyValues(path, kv));
        kv["LPT1." + key] = value;
        ASSERT_EQ(vprn::WriteKeyValues(path, kv, {}), NO_ERROR);
    }
    std::string Out() { return Slurp(root.Dir() + "/SPOOL/PRINTERS/LPT1.OUT"); }
    vprn::State Printer() {
        vprn::State st;
        EXPECT_EQ(vprn::Load("LPT1", st), NO_ERROR);
        return st;
    }

    HFILE Open(const Driver &d, APIRET expect = NO_ERROR, PRTOPENSTRUCT0 *os = nullptr) {
        HFILE h = 0;
        ULONG flags = 0;
        EXPECT_EQ(d.open(g_lpt1, &h, &flags, os), expect);
        return h;
    }
    static APIRET Write(const Driver &d, HFILE h, const std::string &text, ULONG *pcb = nullptr) {
        std::string copy = text;
        ULONG n = 0;
        APIRET rc = d.write(h, copy.data(), static_cast<ULONG>(copy.size()), &n);
        if (pcb != nullptr)
            *pcb = n;
        return rc;
    }
    struct Answer {
        APIRET rc;
        ULONG cb;
        std::vector<uint8_t> bytes;
    };
    // The same buffer for every query, so that the addresses of the strings
    // an answer packs are the same for both drivers.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4096);
    Answer Query(const Driver &d, ULONG command, std::vector<uint8_t> in = {}) {
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        ULONG cb = static_cast<ULONG>(buffer.size());
        APIRET rc = d.query(g_lpt1, TYPE_LONG_WAIT, command, in.empty() ? nullptr : in.data(),
                            static_cast<ULONG>(in.size()), buffer.data(), &cb);
        return Answer{rc, cb, buffer};
    }
};

TEST_F(LptRoute, ADocumentArrivesAtThePrinterThroughTheDevice) {
    SetPort("mode", "2"); // a tester left the port in nibble mode
    std::string user = "ALICE", form = "A4", driver = "VXDRV";
    PRTOPENSTRUCT0 os{};
    os.ulSpoolerJobID = 12;
    os.pszUserName = &user[0];
    os.pszFormName = &form[0];
    os.pszDriverName = &driver[0];
    HFILE h = Open(parallel, NO_ERROR, &os);
    // The job record went to the printer through the device, which prints in
    // compatibility mode.
    EXPECT_EQ(Port("mode"), "1");
    vprn::State st = Printer();
    ULONG job = st.num("job.current");
    EXPECT_NE(job, 0u);
    EXPECT_EQ(st.num("job.spoolerid"), 12u);
    EXPECT_EQ(st.str("job.user"), "ALICE");
    ULONG n = 0;
    ASSERT_EQ(Write(parallel, h, "page one\f", &n), NO_ERROR);
    EXPECT_EQ(n, 9u);
    ASSERT_EQ(parallel.newPage(h, 2), NO_ERROR);
    ASSERT_EQ(Write(parallel, h, "page two"), NO_ERROR);
    EXPECT_EQ(Port("written"), "17");
    EXPECT_EQ(Printer().num("job.pages"), 2u);
    ASSERT_EQ(parallel.close(h), NO_ERROR);
    EXPECT_EQ(Out(), "page one\fpage two");
    st = Printer();
    EXPECT_EQ(st.num("job.current"), 0u);
    auto done = st.indices("jobdone");
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(st.num("jobdone", done.back(), "id"), job);
    EXPECT_EQ(parallel.close(h), ERROR_INVALID_HANDLE);
}

TEST_F(LptRoute, AnAbortCancelsTheDevicesJobAndTheResetStartsAnother) {
    HFILE h = Open(parallel);
    ULONG first = Printer().num("job.current");
    ASSERT_EQ(Write(parallel, h, "dropped?"), NO_ERROR);
    std::string reset = "\x1B" "E";
    ASSERT_EQ(parallel.abortDoc(h, &reset[0], 2, 0), NO_ERROR);
    vprn::State st = Printer();
    EXPECT_EQ(st.num("job.current"), 0u);
    bool cancelled = false;
    for (unsigned i : st.indices("alert"))
        cancelled |= st.num("alert", i, "type") == PRTALERT_TYPE_JOB_CANCELLED && st.num("alert", i, "value") == first;
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Out(), "dropped?\x1B" "E");
    ASSERT_EQ(Write(parallel, h, "lost"), NO_ERROR); // dropped until the reset
    ASSERT_EQ(parallel.resetAbort(h), NO_ERROR);
    ULONG second = Printer().num("job.current");
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    ASSERT_EQ(Write(parallel, h, "kept"), NO_ERROR);
    ASSERT_EQ(parallel.close(h), NO_ERROR);
    EXPECT_EQ(Out(), "kept");
}

TEST_F(LptRoute, TheDevicesSettingsAndThePrintersRefusalsAreTheDriversCodes) {
    HFILE h = Open(parallel);
    SetDriver("TIMEOUT", "0"); // a write that stalls gives up at once
    SetPort("reqtimeout", "20");
    const struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> port, printer;
        APIRET rc;
        ULONG written;
    } cases[] = {
        // Short writes are taken up again: the whole data goes.
        {"short writes", {{"shortwrite", "3"}}, {}, NO_ERROR, 10},
        {"off line", {{"shortwrite", "-"}}, {{"online", "0"}}, ERROR_WRITE_FAULT, 0},
        {"no paper",
         {},
         {{"online", "1"}, {"inbin.0.status", "0x8000"}, {"inbin.1.status", "0"}},
         ERROR_OUT_OF_PAPER,
         0},
        {"busy", {}, {{"inbin.1.status", "2"}, {"busy", "1"}}, ERROR_TIMEOUT, 0},
        {"not answering", {}, {{"busy", "0"}, {"responding", "0"}}, ERROR_TIMEOUT, 0},
        {"ready again", {}, {{"responding", "1"}}, NO_ERROR, 10},
    };
    std::string expect;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &[k, v] : c.port)
            SetPort(k, v);
        for (const auto &[k, v] : c.printer)
            SetPrinter(k, v);
        ULONG n = 99;
        EXPECT_EQ(Write(parallel, h, "0123456789", &n), c.rc);
        EXPECT_EQ(n, c.written);
        if (c.rc == NO_ERROR)
            expect += "0123456789";
        EXPECT_EQ(Out(), expect);
    }
    EXPECT_EQ(Port("written"), "20");
    ASSERT_EQ(parallel.close(h), NO_ERROR);
}

TEST_F(LptRoute, BidiRequestsGoThroughTheDeviceAndAnswerAsTheDirectPathDoes) {
    std::vector<uint8_t> mask = {0xFF, 0xFF, 0xFF, 0xFF};
    SetPrinter("jam.1.location", "2");
    const struct {
        ULONG command;
        std::vector<uint8_t> in;
    } queries[] = {
        {BIDI_Q_DEVICE, {}},     {BIDI_Q_SW, {}},           {BIDI_Q_PORT, {}},
        {BIDI_Q_STATUS, mask},   {BIDI_Q_JOBS_COMPLETE, {}}, {BIDI_Q_INPUTBINS, {}},
        {BIDI_Q_JOBID, {}},
    };
    for (const auto &q : queries) {
        SCOPED_TRACE(q.command);
        Answer direct = Query(hppd, q.command, q.in);
        std::string read = Port("read");
        Answer routed = Query(parallel, q.command, q.in);
        EXPECT_EQ(routed.rc, direct.rc);
        EXPECT_EQ(routed.cb, direct.cb);
        EXPECT_EQ(routed.bytes, direct.bytes);
        // The answer came on the reverse channel; the port is back in
        // compatibility mode.
        EXPECT_GT(std::stoul("0" + Port("read")), std::stoul("0" + read));
        EXPECT_EQ(Port("mode"), "1");
    }
    // A set and the pass-through data the printer echoes.
    std::string data = "round trip";
    ASSERT_EQ(parallel.set(g_lpt1, TYPE_LONG_WAIT, BIDI_SEND_PASSTHRU, &data[0], static_cast<ULONG>(data.size())),
              NO_ERROR);
    Answer echo = Query(parallel, BIDI_READ_PASSTHRU);
    ASSERT_EQ(echo.rc, NO_ERROR);
    EXPECT_EQ(std::string(echo.bytes.begin(), echo.bytes.begin() + echo.cb), data);
    // A raw command once the port is initialised.
    ASSERT_EQ(parallel.set(g_lpt1, TYPE_LONG_WAIT, BIDI_INIT_PORTDRV, nullptr, 0), NO_ERROR);
    EXPECT_EQ(parallel.sendCmd(g_lpt1, 0, BIDI_SEND_PASSTHRU, &data[0], static_cast<ULONG>(data.size())), NO_ERROR);
    echo = Query(parallel, BIDI_READ_PASSTHRU);
    ASSERT_EQ(echo.rc, NO_ERROR);
    EXPECT_EQ(std::string(echo.bytes.begin(), echo.bytes.begin() + echo.cb), data);
    EXPECT_EQ(Out(), ""); // none of it was printer-job data

    // A port without a reverse mode cannot carry the answer (the status is
    // never taken from the cache); the direct path does not use the port.
    SetPort("modes", "1");
    EXPECT_EQ(Query(parallel, BIDI_Q_STATUS, mask).rc, ERROR_NOT_SUPPORTED);
    EXPECT_EQ(Query(hppd, BIDI_Q_STATUS, mask).rc, NO_ERROR);
    // A printer that does not take the reverse modes refuses them.
    SetPort("modes", "-");
    SetPort("printer.modes", "1");
    EXPECT_EQ(Query(parallel, BIDI_Q_STATUS, mask).rc, ERROR_GEN_FAILURE);
    SetPort("printer.modes", "-");
    EXPECT_EQ(Query(parallel, BIDI_Q_STATUS, mask).rc, NO_ERROR);
}

TEST_F(LptRoute, ABidiQueryDuringADocumentUsesItsDeviceAndLeavesItsJobAlone) {
    HFILE h = Open(parallel);
    ASSERT_EQ(Write(parallel, h, "before "), NO_ERROR);
    ULONG job = Printer().num("job.current");
    Answer a = Query(parallel, BIDI_Q_JOBID);
    ASSERT_EQ(a.rc, NO_ERROR);
    ASSERT_EQ(Write(parallel, h, "after"), NO_ERROR);
    EXPECT_EQ(Printer().num("job.current"), job);
    ASSERT_EQ(parallel.close(h), NO_ERROR);
    EXPECT_EQ(Out(), "before after");
}

TEST_F(LptRoute, ADocumentAndAProgramWritingToThePortDoNotEndEachOthersJob) {
    auto open = [](ULONG mode, APIRET expect) {
        HFILE h = 0;
        ULONG action = 0;
        EXPECT_EQ(DosOpen("LPT1", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, mode, nullptr), expect) << mode;
        return h;
    };
    HFILE doc = Open(parallel);
    ULONG job = Printer().num("job.current");
    // A program may open the shared port, but its write finds the port's
    // job taken; one that would deny the document its writes cannot open.
    HFILE other = open(OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, NO_ERROR);
    ULONG n = 9;
    EXPECT_EQ(DosWrite(other, "test", 4, &n), ERROR_DEVICE_IN_USE);
    EXPECT_EQ(n, 0u);
    open(OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, ERROR_SHARING_VIOLATION);
    // A second document on the port is refused as before.
    Open(parallel, ERROR_DEVICE_IN_USE);
    ASSERT_EQ(Write(parallel, doc, "document"), NO_ERROR);
    EXPECT_EQ(Printer().num("job.current"), job);
    ASSERT_EQ(parallel.close(doc), NO_ERROR);
    EXPECT_EQ(Out(), "document");

    // Once the program writes it holds the port's job: the document waits.
    ASSERT_EQ(DosWrite(other, "test", 4, &n), NO_ERROR);
    job = Printer().num("job.current");
    Open(parallel, ERROR_DEVICE_IN_USE);
    EXPECT_EQ(Printer().num("job.current"), job);
    ASSERT_EQ(DosWrite(other, " write", 6, &n), NO_ERROR);
    EXPECT_EQ(Out(), "test write");
    EXPECT_EQ(DosClose(other), NO_ERROR);
    // A program that holds the port denying writers keeps the document out;
    // one that only keeps it open does not.
    other = open(OPEN_SHARE_DENYWRITE | OPEN_ACCESS_READONLY, NO_ERROR);
    Open(parallel, ERROR_DEVICE_IN_USE);
    EXPECT_EQ(DosClose(other), NO_ERROR);
    other = open(OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, NO_ERROR);
    doc = Open(parallel);
    ASSERT_EQ(Write(parallel, doc, "again"), NO_ERROR);
    ASSERT_EQ(parallel.close(doc), NO_ERROR);
    EXPECT_EQ(DosClose(other), NO_ERROR);
    EXPECT_EQ(Out(), "again");
}

TEST_F(LptRoute, ThePrintPassPrintsThroughTheDeviceAndWaitsForAProgramsJob) {
    // A program holds the port's printer job: the spooler's job waits in
    // its queue, the program's job goes on.
    HFILE other = 0;
    ULONG action = 0, n = 0;
    ASSERT_EQ(DosOpen("LPT1", &other, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_SHARE_DENYNONE | OPEN_ACCESS_WRITEONLY, nullptr),
              NO_ERROR);
    ASSERT_EQ(DosWrite(other, "mine", 4, &n), NO_ERROR);
    ULONG id = root.Submit("VXQUEUE1", "spooled document");
    ASSERT_NE(id, 0u);
    ULONG printed = 99;
    ASSERT_EQ(CalyxSplPrintPass(nullptr, &printed), NO_ERROR);
    EXPECT_EQ(printed, 0u);
    ASSERT_EQ(DosWrite(other, " too", 4, &n), NO_ERROR);
    EXPECT_EQ(Out(), "mine too");
    EXPECT_EQ(DosClose(other), NO_ERROR);
    // The port free, the job prints, in the pieces the port takes.
    SetPort("shortwrite", "4");
    ASSERT_EQ(CalyxSplPrintPass(nullptr, &printed), NO_ERROR);
    EXPECT_EQ(printed, 1u);
    EXPECT_EQ(Out(), "spooled document");
}

// The same in the program: the parallel-port test's write while a
// document of PARALLEL.PDR has the port shows the busy device's code, and
// neither job is cut short.
TEST(LptRouteScript, ThePortTestsWriteWaitsForTheDocumentsJob) {
    Root root;
    std::ofstream(root.Dir() + "/IN1284.DAT") << "tester data\n";
    const std::string portWrite = "menu 11002\npress 1\nwait\n";
    Transcript t = root.Script("menu 4989\nset 8525 \"C:\\\\CALYX\\\\DLL\\\\PARALLEL.PDR\"\npress 8522\n"
                               "menu 11001\npress 1\nwait\n" +
                               portWrite +
                               "menu 4992\npress 8573\n"
                               "menu 4990\npress 8533\n" +
                               portWrite + "menu 11004\npress 1\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    std::vector<std::string> writes;
    for (const Box &b : t.boxes)
        if (b.title == "1284 Port Results" && !b.lines.empty() && b.lines[0].rfind("DosWrite", 0) == 0)
            writes.push_back(b.lines[0] + "|" + b.lines[1]);
    EXPECT_EQ(writes, (std::vector<std::string>{"DosWrite    rc = 99 :   Handle = 4|  TotalBytesWritten = 0",
                                                "DosWrite    rc = 0 :   Handle = 4|  TotalBytesWritten = 12"}))
        << t.out;
    bool written = false;
    for (const Box &b : t.boxes)
        written |= b.title == "SplPdWrite results" && !b.lines.empty() && b.lines[0] == "SplPdWrite CALL SUCCESSFULL";
    EXPECT_TRUE(written) << t.out;
    EXPECT_EQ(Slurp(root.Dir() + "/SPOOL/PRINTERS/LPT1.OUT"), "tester data\n");
    // Two jobs completed, none was cancelled by the other's start.
    vprn::State st;
    ASSERT_EQ(vprn::Load("LPT1", st), NO_ERROR);
    EXPECT_EQ(st.indices("jobdone").size(), 2u);
    for (unsigned i : st.indices("alert"))
        EXPECT_NE(st.num("alert", i, "type"), ULONG(PRTALERT_TYPE_JOB_CANCELLED));
}

} // namespace
