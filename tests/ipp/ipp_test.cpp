// VXIPP.PDR against ippeveprinter: the BIDI answers decoded by the
// program's decoders against what ipptool reads from the same printer, a
// job through the driver arriving whole, cancel and hold reaching the
// printer, a stopped or absent printer, and URIs that are not printer URIs.
#include "ipp_fixture.h"

#include "bidi/bidi.h"

#include <calyx/kernel.h>
#include <calyx/portdrv.h>
#include <calyx/spl.h>
#include <calyx/splpriv.h>

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

using ipptest::Printer;

typedef ULONG(APIENTRY FNSETURI)(HAB, PSZ, PSZ);

Printer *g_printer = nullptr;
std::string g_startError;

class IppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        g_printer = new Printer;
        g_startError = g_printer->Start(IPP_TEST_DATA "/printer.conf");
    }
    void TearDown() override {
        delete g_printer;
        g_printer = nullptr;
    }
};

const auto *g_env = ::testing::AddGlobalTestEnvironment(new IppEnvironment);

// One drive C per test, VXIPP.PDR bound by name, port IPP1 on the printer.
class IppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A printer that cannot be started fails every test.
        ASSERT_TRUE(g_startError.empty()) << g_startError;
        root_ = MakeTempRoot("prnprobe-ipproot");
        ASSERT_FALSE(root_.empty());
        CalyxSplClose();
        ASSERT_EQ(CalyxSetHostRoot(root_.c_str()), NO_ERROR);
        char fail[128] = {0};
        ASSERT_EQ(DosLoadModule(fail, sizeof fail, "VXIPP.PDR", &hmod_), NO_ERROR) << fail;
        Bind("SPLPDOPEN", open_);
        Bind("SPLPDWRITE", write_);
        Bind("SPLPDCLOSE", close_);
        Bind("SPLPDABORTDOC", abort_);
        Bind("SPLPDQUERY", query_);
        Bind("SPLPDSET", set_);
        Bind("SPLPDSETPORT", setPort_);
        Bind("VXIPPSETPORTURI", setUri_);
        ASSERT_EQ(SetUri("IPP1", g_printer->Uri()), NO_ERROR);
    }
    void TearDown() override {
        if (hmod_ != 0)
            DosFreeModule(hmod_);
        CalyxSplClose();
        RemoveTempRoot(root_);
    }

    template <class T> void Bind(const char *name, T &fn) {
        PFN pfn = nullptr;
        ASSERT_EQ(DosQueryProcAddr(hmod_, 0, name, &pfn), NO_ERROR) << name;
        fn = reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
    }

    APIRET SetUri(const std::string &port, const std::string &uri, HAB hab = 0) {
        return setUri_(hab, const_cast<PSZ>(port.c_str()), const_cast<PSZ>(uri.c_str()));
    }

    // A query with the result window's 4096-byte buffer.
    APIRET Query(ULONG command, std::vector<BYTE> &out, const std::vector<ULONG> &in = {},
                 ULONG type = TYPE_LONG_WAIT, const char *port = "IPP1") {
        out.assign(BIDI_QUERY_BUFFER_SIZE, 0);
        ULONG cb = static_cast<ULONG>(out.size());
        std::vector<ULONG> input = in;
        return query_(const_cast<PSZ>(port), type, command, input.empty() ? nullptr : input.data(),
                      static_cast<ULONG>(input.size() * sizeof(ULONG)), out.data(), &cb);
    }

    // The lines the result window shows for a query.
    std::vector<std::string> Decoded(ULONG command, const std::vector<ULONG> &in = {}) {
        std::vector<BYTE> out;
        APIRET rc = Query(command, out, in);
        EXPECT_EQ(rc, NO_ERROR) << "query " << command;
        struct Sink {
            std::vector<std::string> lines;
            static void add(void *pv, const char *l) { static_cast<Sink *>(pv)->lines.push_back(l); }
        } sink;
        BIDILINESINK s{Sink::add, &sink};
        DecodePrtQuery(&s, nullptr, command, out.data(), out.size(), BIDI_QUERY_BUFFER_SIZE, rc, "", "IPP1",
                       TYPE_LONG_WAIT);
        return sink.lines;
    }

    APIRET Set(ULONG command, const std::vector<ULONG> &in, const char *port = "IPP1") {
        std::vector<ULONG> input = in;
        return set_(const_cast<PSZ>(port), TYPE_LONG_WAIT, command, input.empty() ? nullptr : input.data(),
                    static_cast<ULONG>(input.size() * sizeof(ULONG)));
    }

    std::string root_;
    HMODULE hmod_ = 0;
    PFNSPLPDOPEN open_ = nullptr;
    PFNSPLPDWRITE write_ = nullptr;
    PFNSPLPDCLOSE close_ = nullptr;
    PFNSPLPDABORTDOC abort_ = nullptr;
    PFNSPLPDQUERY query_ = nullptr;
    PFNSPLPDSET set_ = nullptr;
    PFNSPLPDSETPORT setPort_ = nullptr;
    FNSETURI *setUri_ = nullptr;
};

bool HasLine(const std::vector<std::string> &lines, const std::string &text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &l) { return l.find(text) != std::string::npos; });
}

std::string Joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const auto &l : lines)
        s += l + "\n";
    return s;
}

std::vector<std::string> Split(const std::string &list) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : list) {
        if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

TEST_F(IppTest, EachMappedQueryDecodesToWhatIpptoolReads) {
    std::string attrs = g_printer->Ipptool("get-printer-attributes.test");
    std::string deviceId = Printer::Value(attrs, "printer-device-id");
    std::string makeModel = Printer::Value(attrs, "printer-make-and-model");
    ASSERT_FALSE(deviceId.empty()) << attrs;
    ASSERT_FALSE(makeModel.empty());

    auto port = Decoded(BIDI_Q_PORT);
    EXPECT_TRUE(HasLine(port, "pszDeviceID  - " + deviceId)) << Joined(port);

    // What the printer's operations allow.
    std::vector<BYTE> sw;
    ASSERT_EQ(Query(BIDI_Q_SW, sw), NO_ERROR);
    ULONG flJob = 0;
    memcpy(&flJob, sw.data(), 4);
    std::string ops = Printer::Value(attrs, "operations-supported");
    EXPECT_EQ((flJob & PRTSW_JOB_CANCEL) != 0, ops.find("Cancel-Job") != std::string::npos) << ops;
    EXPECT_EQ((flJob & PRTSW_JOB_HOLD_RELEASE) != 0, ops.find("Hold-Job") != std::string::npos) << ops;

    auto device = Decoded(BIDI_Q_DEVICE);
    EXPECT_TRUE(HasLine(device, makeModel)) << Joined(device);
    EXPECT_TRUE(HasLine(device, "speed - " + Printer::Value(attrs, "pages-per-minute") + " ")) << Joined(device);
    // Both duplex edges are in sides-supported.
    ASSERT_NE(Printer::Value(attrs, "sides-supported").find("two-sided-long-edge"), std::string::npos);
    EXPECT_TRUE(HasLine(device, "duplexCaps - 3 ")) << Joined(device);
    EXPECT_TRUE(HasLine(device, "horizRes - 600 ")) << Joined(device);
    // auto is no bin: the two trays.
    EXPECT_TRUE(HasLine(device, "inputs - 2 ")) << Joined(device);
    EXPECT_TRUE(HasLine(device, "outputs - " + std::to_string(Split(Printer::Value(attrs, "output-bin-supported")).size()) + " "))
        << Joined(device);

    auto inputs = Decoded(BIDI_Q_INPUTBINS, {0, 0});
    std::string ready = Printer::Value(attrs, "media-col-ready");
    for (const char *tray : {"tray-1", "tray-2"}) {
        ASSERT_NE(Printer::Value(attrs, "media-source-supported").find(tray), std::string::npos);
        EXPECT_TRUE(HasLine(inputs, tray)) << Joined(inputs);
    }
    for (const char *form : {"iso_a4_210x297mm", "na_letter_8.5x11in"}) {
        ASSERT_NE(ready.find(form), std::string::npos) << ready;
        EXPECT_TRUE(HasLine(inputs, form)) << Joined(inputs);
    }
    // One bin asked for by its id: only the second tray.
    auto second = Decoded(BIDI_Q_INPUTBINS, {0, 2});
    EXPECT_TRUE(HasLine(second, "tray-2"));
    EXPECT_FALSE(HasLine(second, "tray-1"));

    auto outputs = Decoded(BIDI_Q_OUTPUTBINS, {0, 0});
    for (const std::string &bin : Split(Printer::Value(attrs, "output-bin-supported")))
        EXPECT_TRUE(HasLine(outputs, bin)) << bin << "\n" << Joined(outputs);

    auto interps = Decoded(BIDI_Q_INTERPRETER, {0});
    auto formats = Split(Printer::Value(attrs, "document-format-supported"));
    ASSERT_FALSE(formats.empty());
    for (const std::string &f : formats)
        EXPECT_TRUE(HasLine(interps, f)) << f << "\n" << Joined(interps);

    // The status packet: the printer's state and a supply entry per marker,
    // the low one (at or below its low level) named among the supply alerts.
    std::vector<BYTE> status;
    ASSERT_EQ(Query(BIDI_Q_STATUS, status, {0xFF}), NO_ERROR);
    auto names = Split(Printer::Value(attrs, "marker-names"));
    auto levels = Split(Printer::Value(attrs, "marker-levels"));
    auto lows = Split(Printer::Value(attrs, "marker-low-levels"));
    ASSERT_EQ(names.size(), 2u);
    ASSERT_EQ(levels.size(), 2u);
    ASSERT_EQ(lows.size(), 2u);
    auto st = Decoded(BIDI_Q_STATUS, {0xFF});
    std::string packet(status.begin(), status.end());
    for (size_t i = 0; i < names.size(); ++i) {
        bool low = std::stoi(levels[i]) <= std::stoi(lows[i]);
        EXPECT_EQ(packet.find(names[i]) != std::string::npos, low) << names[i];
        if (low) {
            EXPECT_TRUE(HasLine(st, names[i])) << Joined(st);
        }
    }
    EXPECT_EQ(status[0] & PRTSTATUS_OFFLINE, Printer::Value(attrs, "printer-state") == "stopped" ? PRTSTATUS_OFFLINE : 0);
    EXPECT_EQ(status[1] & 0x01, 0x01) << "a supply alert is on";
}

// Finds the spool file whose bytes are these, within the bound.
bool SpooledWhole(const std::string &bytes) {
    return ipptest::WaitFor(
        [&] {
            DIR *d = opendir(g_printer->Spool().c_str());
            if (d == nullptr)
                return false;
            bool found = false;
            while (dirent *e = readdir(d)) {
                std::string path = g_printer->Spool() + "/" + e->d_name;
                struct stat st;
                if (e->d_name[0] == '.' || stat(path.c_str(), &st) != 0 || static_cast<size_t>(st.st_size) != bytes.size())
                    continue;
                if (ipptest::ReadFile(path) == bytes)
                    found = true;
            }
            closedir(d);
            return found;
        },
        std::chrono::seconds(10));
}

// A document the printer takes: a PDF header, then random bytes.
std::string RandomDocument(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(gen());
    const char head[] = "%PDF-1.7\n";
    memcpy(&s[0], head, sizeof head - 1);
    return s;
}

TEST_F(IppTest, AJobThroughTheDriverArrivesWholeAndIsListed) {
    std::string data = RandomDocument(300000, 7);
    HFILE h = 0;
    ULONG flags = 0;
    // The job's user and the spooler's id reach the printer's job.
    PRTOPENSTRUCT0 os;
    memset(&os, 0, sizeof os);
    os.ulSpoolerJobID = 42;
    os.pszUserName = const_cast<PSZ>("tester7");
    ASSERT_EQ(open_(const_cast<PSZ>("IPP1"), &h, &flags, &os), NO_ERROR);
    // The job's IPP id is known while it is open.
    std::vector<BYTE> out;
    ASSERT_EQ(Query(BIDI_Q_JOBID, out), NO_ERROR);
    ULONG jobId = 0;
    memcpy(&jobId, out.data() + 4, 4);
    EXPECT_GT(jobId, 0u);
    // In pieces of odd sizes.
    size_t at = 0, piece = 1;
    while (at < data.size()) {
        size_t n = std::min(data.size() - at, piece * 7919);
        ULONG written = 0;
        ASSERT_EQ(write_(h, data.data() + at, static_cast<ULONG>(n), &written), NO_ERROR);
        EXPECT_EQ(written, n);
        at += n;
        ++piece;
    }
    ASSERT_EQ(close_(h), NO_ERROR) << g_printer->Log();
    EXPECT_TRUE(SpooledWhole(data)) << "the printer's spool folder holds no file with the job's bytes";

    // The job is among the printer's jobs, completed or not yet.
    std::string jobs = g_printer->Ipptool("get-completed-jobs.test") + g_printer->Ipptool("get-jobs.test");
    ASSERT_NE(jobs.find("job-id (integer) = " + std::to_string(jobId)), std::string::npos) << jobs;
    std::string job = g_printer->Ipptool(IPP_TEST_DATA "/job-state.test", "-d job_id=" + std::to_string(jobId));
    EXPECT_EQ(Printer::Value(job, "job-originating-user-name"), "tester7") << job;
    EXPECT_EQ(Printer::Value(job, "job-name"), "PrnProbe job 42 on IPP1") << job;
    bool listed = ipptest::WaitFor(
        [&] {
            auto done = Decoded(BIDI_Q_JOBS_COMPLETE, {0, jobId, 0});
            auto queued = Decoded(BIDI_Q_JOBS_QUEUED, {0, jobId, 0});
            return HasLine(done, std::to_string(jobId)) || HasLine(queued, std::to_string(jobId));
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(listed);
    // The handle is gone.
    EXPECT_EQ(close_(h), static_cast<ULONG>(ERROR_INVALID_HANDLE));
}

TEST_F(IppTest, CancelAndHoldReachThePrinter) {
    HFILE h = 0;
    ULONG flags = 0;
    ASSERT_EQ(open_(const_cast<PSZ>("IPP1"), &h, &flags, nullptr), NO_ERROR);
    std::vector<BYTE> out;
    ASSERT_EQ(Query(BIDI_Q_JOBID, out), NO_ERROR);
    ULONG jobId = 0;
    memcpy(&jobId, out.data() + 4, 4);
    ULONG written = 0;
    ASSERT_EQ(write_(h, const_cast<char *>("%PDF-1.7\n"), 9, &written), NO_ERROR);

    // Hold: sent as Hold-Job; this printer has no such operation and says
    // so, which the driver answers as a command it cannot do.
    EXPECT_EQ(Set(BIDI_HOLDJOB, {jobId, 0}), static_cast<APIRET>(ERROR_INVALID_FUNCTION));
    EXPECT_NE(g_printer->Log().find("Hold-Job"), std::string::npos) << "Hold-Job did not reach the printer";

    // Cancel, with the open job's id taken for 0.
    EXPECT_EQ(Set(BIDI_CANCELJOB, {0, 0}), NO_ERROR);
    std::string state = g_printer->Ipptool(IPP_TEST_DATA "/job-state.test", "-d job_id=" + std::to_string(jobId));
    EXPECT_NE(Printer::Value(state, "job-state").find("canceled"), std::string::npos) << state;
    abort_(h, nullptr, 0, 0);
    close_(h);

    // A job the printer does not know.
    EXPECT_EQ(Set(BIDI_CANCELJOB, {999999, 0}), static_cast<APIRET>(VXERR_SPL_INV_JOB_ID));
    // No job open and none named.
    EXPECT_EQ(Set(BIDI_RELEASEJOB, {0, 0}), static_cast<APIRET>(VXERR_SPL_INV_JOB_ID));

    // An aborted document cancels its job.
    ASSERT_EQ(open_(const_cast<PSZ>("IPP1"), &h, &flags, nullptr), NO_ERROR);
    ASSERT_EQ(Query(BIDI_Q_JOBID, out), NO_ERROR);
    memcpy(&jobId, out.data() + 4, 4);
    ASSERT_EQ(write_(h, const_cast<char *>("%PDF-1.7\n"), 9, &written), NO_ERROR);
    EXPECT_EQ(abort_(h, nullptr, 0, 0), NO_ERROR);
    EXPECT_EQ(close_(h), NO_ERROR);
    bool canceled = ipptest::WaitFor(
        [&] {
            std::string s = g_printer->Ipptool(IPP_TEST_DATA "/job-state.test", "-d job_id=" + std::to_string(jobId));
            std::string v = Printer::Value(s, "job-state");
            return v.find("canceled") != std::string::npos || v.find("aborted") != std::string::npos;
        },
        std::chrono::seconds(5));
    EXPECT_TRUE(canceled);
}

TEST_F(IppTest, AlertsComeFromTheStateReasons) {
    std::string attrs = g_printer->Ipptool("get-printer-attributes.test");
    ASSERT_EQ(Printer::Value(attrs, "printer-state-reasons"), "none");
    ipptest::Run("sed -i 's/^IPP1.SHORTWAIT = .*/IPP1.SHORTWAIT = 250/' '" + root_ + "/CALYX/VXIPP.INI'");
    // No reason, no alert: the wait runs out.
    std::vector<BYTE> out;
    EXPECT_EQ(Query(BIDI_WAIT_ALERT, out, {0xFFFFFFFF}, TYPE_SHORT_WAIT), static_cast<APIRET>(ERROR_TIMEOUT));
    // And the status packet shows no jam, input or output alert.
    ASSERT_EQ(Query(BIDI_Q_STATUS, out, {0xFF}, TYPE_SHORT_WAIT), NO_ERROR);
    EXPECT_EQ(out[1] & 0x0E, 0);
}

TEST_F(IppTest, CommandsIppCannotDoAnswerTheUnsupportedCode) {
    std::vector<BYTE> out;
    for (ULONG c : {ULONG(BIDI_Q_FONTS), ULONG(BIDI_Q_STORAGE), ULONG(BIDI_READ_PASSTHRU), ULONG(BIDI_Q_RESPONSE_FMT)})
        EXPECT_EQ(Query(c, out, {0, 0}), static_cast<APIRET>(ERROR_INVALID_FUNCTION)) << c;
    for (ULONG c : {ULONG(BIDI_SEND_PASSTHRU), ULONG(BIDI_RESET), ULONG(BIDI_SET_SW), ULONG(BIDI_ENABLE_ALERT)})
        EXPECT_EQ(Set(c, {0, 0}), static_cast<APIRET>(ERROR_INVALID_FUNCTION)) << c;
    // Pausing a printer that has no Pause-Printer.
    EXPECT_EQ(Set(BIDI_SET_PORTSTATUS, {PRTPORT_STAT_OFFLINE}), static_cast<APIRET>(ERROR_INVALID_FUNCTION));
    // A port the driver does not have.
    EXPECT_EQ(Query(BIDI_Q_PORT, out, {}, TYPE_LONG_WAIT, "NOSUCH"), static_cast<APIRET>(ERROR_FILE_NOT_FOUND));
}

TEST_F(IppTest, AStoppedPrinterTimesOutAndAnAbsentOneIsUnreachable) {
    // Short waits, so that the test is quick.
    ipptest::Run("sed -i 's/^IPP1.SHORTWAIT = .*/IPP1.SHORTWAIT = 300/; s/^IPP1.LONGWAIT = .*/IPP1.LONGWAIT = 400/' '" +
                 root_ + "/CALYX/VXIPP.INI'");
    std::vector<BYTE> out;
    HFILE h = 0;
    ULONG flags = 0;
    g_printer->Process().Signal(SIGSTOP);
    APIRET stopped = Query(BIDI_Q_STATUS, out, {0xFF}, TYPE_SHORT_WAIT);
    APIRET stoppedLong = Query(BIDI_Q_DEVICE, out, {}, TYPE_LONG_WAIT);
    APIRET stoppedAlert = Query(BIDI_WAIT_ALERT, out, {0xFFFFFFFF}, TYPE_SHORT_WAIT);
    APIRET stoppedOpen = open_(const_cast<PSZ>("IPP1"), &h, &flags, nullptr);
    APIRET stoppedSet = set_(const_cast<PSZ>("IPP1"), TYPE_SHORT_WAIT, BIDI_CANCELJOB, nullptr, 0);
    g_printer->Process().Signal(SIGCONT);
    // The Create-Job the printer read after it went on again left a job
    // without a document, which keeps the printer busy: it is cancelled
    // through the driver once the printer lists it.
    auto queued = [&](std::vector<ULONG> &ids) {
        ids.clear();
        std::vector<BYTE> jobs;
        if (Query(BIDI_Q_JOBS_QUEUED, jobs, {0, 0, 0}) != NO_ERROR)
            return false;
        ULONG n = 0;
        memcpy(&n, jobs.data() + 4, 4);
        for (ULONG i = 0; i < n; ++i) {
            ULONG id = 0;
            memcpy(&id, jobs.data() + 8 + i * sizeof(PRTJOBS) + 4, 4);
            ids.push_back(id);
        }
        return !ids.empty();
    };
    std::vector<ULONG> orphans;
    if (ipptest::WaitFor([&] { return queued(orphans); }, std::chrono::seconds(3))) {
        for (ULONG id : orphans)
            EXPECT_EQ(Set(BIDI_CANCELJOB, {id, 0}), NO_ERROR);
    }
    EXPECT_EQ(stopped, static_cast<APIRET>(ERROR_TIMEOUT));
    EXPECT_EQ(stoppedLong, static_cast<APIRET>(ERROR_TIMEOUT));
    EXPECT_EQ(stoppedAlert, static_cast<APIRET>(ERROR_TIMEOUT));
    EXPECT_EQ(stoppedOpen, static_cast<APIRET>(ERROR_TIMEOUT));
    // Without a job to name the set fails before the printer is asked.
    EXPECT_EQ(stoppedSet, static_cast<APIRET>(VXERR_SPL_INV_JOB_ID));
    // Answering again.
    EXPECT_EQ(Query(BIDI_Q_STATUS, out, {0xFF}, TYPE_SHORT_WAIT), NO_ERROR);

    // Nobody listens on this port.
    int dead = ipptest::FreePort();
    ASSERT_GT(dead, 0);
    ASSERT_EQ(SetUri("IPP2", "ipp://127.0.0.1:" + std::to_string(dead) + "/ipp/print"), NO_ERROR);
    EXPECT_EQ(Query(BIDI_Q_STATUS, out, {0xFF}, TYPE_SHORT_WAIT, "IPP2"), static_cast<APIRET>(ERROR_BAD_NETPATH));
    EXPECT_EQ(open_(const_cast<PSZ>("IPP2"), &h, &flags, nullptr), static_cast<ULONG>(ERROR_BAD_NETPATH));
    // A cache-only query never reaches the printer.
    EXPECT_EQ(Query(BIDI_Q_DEVICE, out, {}, TYPE_CACHE_ONLY, "IPP2"), static_cast<APIRET>(ERROR_INFO_NOT_AVAIL));
}

TEST_F(IppTest, OnlyPrinterUrisAreTaken) {
    const char *bad[] = {"",
                         "http://127.0.0.1:631/ipp/print",
                         "lpd://127.0.0.1/queue",
                         "ipp://",
                         "ipp:///ipp/print",
                         "ipp://127.0.0.1",
                         "ipp://user:secret@127.0.0.1/ipp/print",
                         "ipp://127.0.0.1:0/ipp/print",
                         "ipp://127.0.0.1:99999/ipp/print",
                         "ipp://127.0.0.1:x1/ipp/print",
                         "ipp://127.0.0.1/ipp print",
                         "not a uri"};
    for (const char *uri : bad) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(SetUri("IPPBAD", uri), static_cast<APIRET>(ERROR_INVALID_NAME));
    }
    // Nothing was installed by the refused ones.
    std::vector<BYTE> out;
    EXPECT_EQ(Query(BIDI_Q_PORT, out, {}, TYPE_CACHE_ONLY, "IPPBAD"), static_cast<APIRET>(ERROR_FILE_NOT_FOUND));
    const char *good[] = {"ipp://127.0.0.1:631/ipp/print", "ipps://127.0.0.1/ipp/print", "IPP://127.0.0.1/printers/x"};
    for (const char *uri : good) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(SetUri("IPPGOOD", uri), NO_ERROR);
    }
    // A port whose URI was spoilt by hand is refused when it is set.
    ipptest::Run("sed -i 's|^IPPGOOD.URI = .*|IPPGOOD.URI = http://elsewhere/|' '" + root_ + "/CALYX/VXIPP.INI'");
    ULONG modified = 0;
    EXPECT_EQ(setPort_(0, const_cast<PSZ>("IPPGOOD"), &modified), static_cast<ULONG>(ERROR_INVALID_NAME));
    EXPECT_EQ(setPort_(0, const_cast<PSZ>("IPP1"), &modified), NO_ERROR);

    // The tool refuses them too, and lists the good ones.
    std::string tool = VXSPL_TOOL " --root '" + root_ + "' ";
    std::string text;
    EXPECT_EQ(ipptest::Run(tool + "ipp add IPPT http://127.0.0.1/x 2>&1", &text), 1);
    EXPECT_NE(text.find("is not a printer URI"), std::string::npos) << text;
    EXPECT_EQ(ipptest::Run(tool + "ipp add IPPT " + g_printer->Uri() + " --queue IPPTQ 2>&1", &text), 0) << text;
    EXPECT_EQ(ipptest::Run(tool + "ipp list 2>&1", &text), 0);
    EXPECT_NE(text.find("IPPT         " + g_printer->Uri()), std::string::npos) << text;
    EXPECT_EQ(ipptest::Run(tool + "ports 2>&1", &text), 0);
    EXPECT_NE(text.find(g_printer->Uri()), std::string::npos) << text;
    EXPECT_EQ(ipptest::Run(tool + "queues 2>&1", &text), 0);
    EXPECT_NE(text.find("IPPTQ"), std::string::npos) << text;
}

TEST_F(IppTest, TheSpoolerRoutesQueriesToTheIppPort) {
    std::string tool = VXSPL_TOOL " --root '" + root_ + "' ";
    std::string text;
    ASSERT_EQ(ipptest::Run(tool + "ipp add IPPS " + g_printer->Uri() + " --printer IPPSPRN 2>&1", &text), 0) << text;
    CalyxSplClose();
    std::vector<BYTE> out(BIDI_QUERY_BUFFER_SIZE);
    ULONG cb = static_cast<ULONG>(out.size());
    APIRET rc = PrtQuery(nullptr, const_cast<PSZ>("IPPSPRN"), TYPE_LONG_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), &cb);
    ASSERT_EQ(rc, NO_ERROR);
    std::string attrs = g_printer->Ipptool("get-printer-attributes.test");
    std::string packed(out.begin(), out.begin() + cb);
    EXPECT_NE(packed.find(Printer::Value(attrs, "printer-device-id")), std::string::npos);
}

TEST_F(IppTest, AJobSpooledToAQueueOnTheIppPortPrintsWhole) {
    std::string tool = VXSPL_TOOL " --root '" + root_ + "' ";
    std::string text;
    ASSERT_EQ(ipptest::Run(tool + "ipp add IPPQP " + g_printer->Uri() + " --printer IPPQPRN --queue IPPQ 2>&1", &text), 0)
        << text;
    std::string data = RandomDocument(200000, 11);
    std::string file = root_ + "/job.pdf";
    std::ofstream(file, std::ios::binary) << data;
    ASSERT_EQ(ipptest::Run(tool + "submit IPPQ '" + file + "' 2>&1", &text), 0) << text;
    std::string id = text.substr(0, text.find('\n'));
    ASSERT_EQ(ipptest::Run(tool + "jobs IPPQ 2>&1", &text), 0);
    EXPECT_NE(text.find(" " + id + " "), std::string::npos) << text;
    ASSERT_EQ(ipptest::Run(tool + "print IPPQ 2>&1", &text), 0) << text;
    EXPECT_TRUE(SpooledWhole(data)) << "the printer's spool folder holds no file with the job's bytes\n" << text
                                    << g_printer->Log().substr(g_printer->Log().size() > 3000 ? g_printer->Log().size() - 3000 : 0);
    // The printer has the job: it is printing (at the printer) until the
    // printer completes it; every pass asks.  Once completed, it has left
    // its queue, counted once among the jobs printed.
    int printed = text.find("1 printed") != std::string::npos ? 1 : 0;
    bool gone = ipptest::WaitFor(
        [&] {
            std::string listed;
            ipptest::Run(tool + "jobs IPPQ 2>&1", &listed);
            if (listed.find(" " + id + " ") == std::string::npos)
                return true;
            EXPECT_NE(listed.find("printing"), std::string::npos) << listed;
            std::string pass;
            ipptest::Run(tool + "print IPPQ 2>&1", &pass);
            printed += pass.find("1 printed") != std::string::npos ? 1 : 0;
            return false;
        },
        std::chrono::seconds(15));
    ASSERT_TRUE(gone) << "the job did not complete";
    EXPECT_EQ(printed, 1);
}

// The program itself, in script mode: the result windows of the BIDI
// queries show what the printer told ipptool.
TEST_F(IppTest, TheResultWindowShowsThePrintersAnswers) {
    std::string tool = VXSPL_TOOL " --root '" + root_ + "' ";
    std::string text;
    ASSERT_EQ(ipptest::Run(tool + "ipp add IPPW " + g_printer->Uri() + " 2>&1", &text), 0) << text;
    CalyxSplClose();
    std::string attrs = g_printer->Ipptool("get-printer-attributes.test");
    std::string script = root_ + "/query.pps";
    std::ofstream(script) << "menu 8335\nset 9032 IPPW\npress 1\nwait\n"
                          << "expect window \"pszDeviceID  - " << Printer::Value(attrs, "printer-device-id") << "\"\n"
                          << "menu 8337\nset 9032 IPPW\npress 1\nwait\n"
                          << "expect window \"pszPrinterName - " << Printer::Value(attrs, "printer-make-and-model") << " \"\n"
                          << "expect window \"{Electrophotographic}\"\n";
    int status = ipptest::Run(std::string(PRNPROBE_BIN) + " --root '" + root_ + "' --script '" + script + "' 2>&1", &text);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("  |PrtQuery rc=0\n  |ComputerName=\n  |DeviceName=IPPW\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  |pszDeviceID  - " + Printer::Value(attrs, "printer-device-id") + "\n"), std::string::npos)
        << text;
}

// The port's settings dialog (SplPdSetPort with the program's anchor
// block) refuses a URI that is not a printer URI and stores a good one.
TEST_F(IppTest, TheSettingsDialogTakesOnlyAPrinterUri) {
    std::string script = root_ + "/setport.pps";
    std::string moved = "ipp://127.0.0.1:" + std::to_string(g_printer->Port()) + "/ipp/other";
    std::ofstream(script) << "menu 4978\nset 8668 \"C:\\\\CALYX\\\\DLL\\\\VXIPP.PDR\"\nset 8664 IPP1\npress 8665\n"
                          << "expect field 108 \"" << g_printer->Uri() << "\"\n"
                          << "set 108 http://127.0.0.1/ipp/print\npress 1\nanswer ok\n"
                          << "set 108 " << moved << "\nset 102 250\npress 1\n";
    std::string text;
    int status = ipptest::Run(std::string(PRNPROBE_BIN) + " --root '" + root_ + "' --script '" + script + "' 2>&1", &text);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("The URI is a printer URI"), std::string::npos) << text;
    EXPECT_NE(text.find("flModified = 1"), std::string::npos) << text;
    EXPECT_NE(text.find("dialog 100 "), std::string::npos) << text;
    std::string ini = ipptest::ReadFile(root_ + "/CALYX/VXIPP.INI");
    EXPECT_NE(ini.find("IPP1.URI = " + moved + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("IPP1.SHORTWAIT = 250\n"), std::string::npos) << ini;
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Jobs a queue on the IPP port hands to the printer: followed by the print
// pass from the printer's job state.

// What the spooler shows of a job (found false when it is no longer there).
struct SpooledJob {
    bool found = false;
    USHORT status = 0;
    std::string text;
};

SpooledJob JobOf(const char *queue, ULONG id) {
    CalyxSplClose(); // read what the tool wrote
    SpooledJob j;
    std::vector<BYTE> buf(8192);
    ULONG needed = 0;
    if (SplQueryJob(nullptr, queue, id, 3, buf.data(), static_cast<ULONG>(buf.size()), &needed) != NO_ERROR)
        return j;
    const PRJINFO3 *info = reinterpret_cast<const PRJINFO3 *>(buf.data());
    j.found = true;
    j.status = info->fsStatus;
    j.text = info->pszStatus != nullptr ? info->pszStatus : "";
    return j;
}

// The printer's jobs not yet ended, as its queued-jobs list gives them.
std::vector<ULONG> PrinterQueue(const std::function<APIRET(std::vector<BYTE> &)> &query) {
    std::vector<ULONG> ids;
    std::vector<BYTE> jobs;
    if (query(jobs) != NO_ERROR)
        return ids;
    ULONG n = 0;
    memcpy(&n, jobs.data() + 4, 4);
    for (ULONG i = 0; i < n; ++i) {
        ULONG id = 0;
        memcpy(&id, jobs.data() + 8 + i * sizeof(PRTJOBS) + 4, 4);
        ids.push_back(id);
    }
    return ids;
}

// The printer's jobs not yet ended, as ipptool reads them.
std::vector<ULONG> NotCompleted() {
    std::vector<ULONG> ids;
    std::istringstream in(g_printer->Ipptool("get-jobs.test"));
    std::string line;
    const std::string key = "job-id (integer) = ";
    while (std::getline(in, line)) {
        size_t at = line.find(key);
        if (at != std::string::npos)
            ids.push_back(static_cast<ULONG>(std::stoul(line.substr(at + key.size()))));
    }
    return ids;
}

// A job the printer has not ended (it prints it, or waits with it) stays
// printing with the printer's word for it, until the printer completes it;
// one the printer cancels is held here with an error, never sent again
// unasked.
TEST_F(IppTest, AJobAtThePrinterStaysPrintingUntilThePrinterEndsIt) {
    std::string tool = VXSPL_TOOL " --root '" + root_ + "' ";
    std::string text;
    ASSERT_EQ(ipptest::Run(tool + "ipp add IPPSLOW " + g_printer->Uri() + " --printer SLOWPRN --queue SLOWQ 2>&1", &text),
              0)
        << text;
    std::string hold = g_printer->Spool() + "/slow.hold";
    std::vector<ULONG> before = NotCompleted();
    // Whatever the test leaves at the printer is cancelled when it ends,
    // and the printer's print command let go.
    struct AtEnd {
        std::function<void()> fn;
        ~AtEnd() { fn(); }
    } cleanup{[this, before, hold] {
        unlink(hold.c_str());
        for (ULONG p : NotCompleted())
            if (std::find(before.begin(), before.end(), p) == before.end())
                Set(BIDI_CANCELJOB, {p, 0});
    }};
    std::string file = root_ + "/slow.pdf";
    std::ofstream(file, std::ios::binary) << RandomDocument(20000, 5);
    // Does the printer's job come to the state within 5 seconds?
    auto reaches = [](ULONG printerJob, const char *state) {
        return ipptest::WaitFor(
            [&] {
                std::string s =
                    g_printer->Ipptool(IPP_TEST_DATA "/job-state.test", "-d job_id=" + std::to_string(printerJob));
                return Printer::Value(s, "job-state") == state;
            },
            std::chrono::seconds(5));
    };

    for (const char *ending : {"completed", "canceled", "deleted", "restarted"}) {
        SCOPED_TRACE(ending);
        std::ofstream(hold) << "in print\n";
        ASSERT_EQ(ipptest::Run(tool + "submit SLOWQ '" + file + "' 2>&1", &text), 0) << text;
        ULONG id = static_cast<ULONG>(std::stoul(text));
        ULONG printerJob = 0;
        // The printer prints it (its command runs while slow.hold lies
        // there): passes find it printing at the printer.
        bool processing = ipptest::WaitFor(
            [&] {
                std::string pass;
                ipptest::Run(tool + "print SLOWQ 2>&1", &pass);
                EXPECT_NE(pass.find("0 printed"), std::string::npos) << pass;
                for (ULONG p : NotCompleted())
                    if (std::find(before.begin(), before.end(), p) == before.end())
                        printerJob = p;
                return JobOf("SLOWQ", id).text == "Printing at the printer";
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(processing) << JobOf("SLOWQ", id).text;
        SpooledJob j = JobOf("SLOWQ", id);
        ASSERT_TRUE(j.found);
        EXPECT_EQ(j.status & PRJ_QSTATUS, PRJ_QS_PRINTING);
        EXPECT_EQ(j.status & (PRJ_COMPLETE | PRJ_ERROR), 0);
        ASSERT_NE(printerJob, 0u);
        std::string state = g_printer->Ipptool(IPP_TEST_DATA "/job-state.test", "-d job_id=" + std::to_string(printerJob));
        EXPECT_EQ(Printer::Value(state, "job-state"), "processing") << state;

        if (std::string(ending) == "completed") {
            // Let go, the printer completes it, and the next pass with it.
            unlink(hold.c_str());
            ASSERT_TRUE(reaches(printerJob, "completed"));
            ASSERT_EQ(ipptest::Run(tool + "print SLOWQ 2>&1", &text), 0) << text;
            EXPECT_NE(text.find("1 printed"), std::string::npos) << text;
            EXPECT_FALSE(JobOf("SLOWQ", id).found) << "the completed job is still in its queue";
        } else if (std::string(ending) == "restarted") {
            // The printer's job restarted here: the printer's copy is
            // canceled and the job waits in its queue to be sent anew.
            CalyxSplClose();
            ASSERT_EQ(SplControlDevice(nullptr, "SLOWPRN", PRD_RESTART), NO_ERROR);
            unlink(hold.c_str());
            EXPECT_TRUE(reaches(printerJob, "canceled"))
                << "the printer still prints the restarted job";
            j = JobOf("SLOWQ", id);
            ASSERT_TRUE(j.found) << "the restarted job was lost";
            EXPECT_EQ(j.status & PRJ_QSTATUS, PRJ_QS_QUEUED);
            CalyxSplClose();
            EXPECT_EQ(SplDeleteJob(nullptr, "SLOWQ", id), NO_ERROR);
        } else if (std::string(ending) == "deleted") {
            // Deleted here while the printer has it: the printer cancels
            // it too, and nothing is left of it on either side.
            CalyxSplClose();
            ASSERT_EQ(SplDeleteJob(nullptr, "SLOWQ", id), NO_ERROR);
            unlink(hold.c_str());
            EXPECT_TRUE(reaches(printerJob, "canceled"))
                << "the printer still has the deleted job";
            EXPECT_FALSE(JobOf("SLOWQ", id).found);
            char pj[32];
            snprintf(pj, sizeof pj, "/SPOOL/%05u.SPL.PJ", static_cast<unsigned>(id));
            EXPECT_NE(access((root_ + pj).c_str(), F_OK), 0) << "the printer's job id was kept";
            ASSERT_EQ(ipptest::Run(tool + "print SLOWQ 2>&1", &text), 0) << text;
            EXPECT_NE(text.find("0 printed"), std::string::npos) << text;
            EXPECT_EQ(NotCompleted().size(), before.size()) << "the deleted job was sent again";
        } else {
            // Canceled at the printer.
            ASSERT_EQ(Set(BIDI_CANCELJOB, {printerJob, 0}), NO_ERROR);
            unlink(hold.c_str());
            ASSERT_TRUE(reaches(printerJob, "canceled"));
            for (int pass = 0; pass < 2; ++pass) {
                ASSERT_EQ(ipptest::Run(tool + "print SLOWQ 2>&1", &text), 0) << text;
                EXPECT_NE(text.find("0 printed"), std::string::npos) << text;
            }
            j = JobOf("SLOWQ", id);
            ASSERT_TRUE(j.found) << "the canceled job was lost";
            EXPECT_EQ(j.status & PRJ_QSTATUS, PRJ_QS_PAUSED);
            EXPECT_NE(j.status & PRJ_ERROR, 0);
            EXPECT_EQ(j.status & PRJ_COMPLETE, 0);
            EXPECT_EQ(j.text, "Canceled at the printer");
            std::vector<ULONG> now = NotCompleted();
            EXPECT_EQ(now.size(), before.size()) << "the job was sent again";
        }
    }
}

struct StopCase {
    const char *what;
    size_t bytes;
    ULONG pages;
    USHORT bits;      // the job's error bits afterwards
    const char *text; // its status text
};

ULONG SpoolOn(const char *queue, const std::string &bytes, ULONG pages) {
    CalyxSplClose();
    std::string q = queue, type = "VX_Q_RAW";
    DEVOPENSTRUC dos{};
    dos.pszLogAddress = &q[0];
    dos.pszDataType = &type[0];
    HSPL h = SplQmOpen("*", 4, reinterpret_cast<PQMOPENDATA>(&dos));
    if (h == 0)
        return 0;
    SplQmStartDoc(h, "stopped");
    SplQmWrite(h, static_cast<LONG>(bytes.size()), const_cast<char *>(bytes.data()));
    for (ULONG p = 1; p <= pages; ++p)
        SplQmNewPage(h, p);
    ULONG id = SplQmEndDoc(h);
    SplQmClose(h);
    return id;
}

void APIENTRY StopThePrinter(ULONG, ULONG page) {
    if (page == 1)
        g_printer->Process().Signal(SIGSTOP);
}

// The printer stops after the first page: the rest of the document (a
// second page of many megabytes) or its end (a one-page job) is not taken
// within the port's wait, and the job is not printed.
TEST_F(IppTest, APrinterThatStopsMidJobLeavesTheJobWithAnErrorStatus) {
    std::string tool = VXSPL_TOOL " --root '" + root_ + "' ";
    std::string text;
    ASSERT_EQ(ipptest::Run(tool + "ipp add IPPX " + g_printer->Uri() + " --printer IPPXPRN --queue IPPXQ 2>&1", &text), 0)
        << text;
    ipptest::Run("sed -i 's/^IPPX.SHORTWAIT = .*/IPPX.SHORTWAIT = 300/; s/^IPPX.LONGWAIT = .*/IPPX.LONGWAIT = 400/' '" +
                 root_ + "/CALYX/VXIPP.INI'");
    const StopCase cases[] = {
        // A write the printer does not take: off line, as with any port.
        {"the write of the second page", 48u << 20, 2, PRJ_DESTOFFLINE | PRJ_INTERV, "The printer is off line"},
        // The close: the printer did not take the job.
        {"the end of the document", 20000, 1, PRJ_ERROR | PRJ_INTERV, "The printer did not take the job"},
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ULONG> before =
            PrinterQueue([&](std::vector<BYTE> &out) { return Query(BIDI_Q_JOBS_QUEUED, out, {0, 0, 0}); });
        ULONG id = SpoolOn("IPPXQ", RandomDocument(c.bytes, 3), c.pages);
        ASSERT_NE(id, 0u);
        CalyxSplSetPrintHook(StopThePrinter);
        ULONG printed = 99;
        APIRET rc = CalyxSplPrintPass("IPPXQ", &printed);
        CalyxSplSetPrintHook(nullptr);
        g_printer->Process().Signal(SIGCONT);
        EXPECT_EQ(rc, NO_ERROR);
        EXPECT_EQ(printed, 0u);
        SpooledJob j = JobOf("IPPXQ", id);
        ASSERT_TRUE(j.found) << "the job was lost";
        EXPECT_EQ(j.status & PRJ_COMPLETE, 0);
        EXPECT_NE(j.status & PRJ_INTERV, 0);
        EXPECT_NE(j.status & (PRJ_ERROR | PRJ_DESTOFFLINE), 0) << j.status;
        EXPECT_NE(j.status & PRJ_QSTATUS, PRJ_QS_PRINTING);
        EXPECT_NE(j.text, "Printed");
        EXPECT_FALSE(j.text.empty());
        EXPECT_EQ(j.status & (PRJ_ERROR | PRJ_DESTOFFLINE | PRJ_DESTNOPAPER | PRJ_INTERV), c.bits);
        EXPECT_EQ(j.text, c.text);
        // What the printer kept of the job is cancelled, and the job
        // dropped here, so that the printer is free for what follows.
        CalyxSplClose();
        EXPECT_EQ(SplDeleteJob(nullptr, "IPPXQ", id), NO_ERROR);
        ipptest::WaitFor(
            [&] {
                std::vector<ULONG> now =
                    PrinterQueue([&](std::vector<BYTE> &out) { return Query(BIDI_Q_JOBS_QUEUED, out, {0, 0, 0}); });
                bool left = false;
                for (ULONG p : now)
                    if (std::find(before.begin(), before.end(), p) == before.end()) {
                        Set(BIDI_CANCELJOB, {p, 0});
                        left = true;
                    }
                return !left;
            },
            std::chrono::seconds(5));
    }
}

} // namespace
