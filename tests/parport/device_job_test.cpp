// The parallel port as a port driver uses it, in this process: the printer
// job of an opening (its start record, pages, a completed or cancelled
// end), one printer job per port whoever holds it, and BIDI records
// answered on the reverse channel.
#include <calyx/bidi.h>
#include <calyx/devdrv.h>
#include <calyx/kernel.h>

#include <npap.h>
#include <vprinter.h>

#include "temp_root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr ULONG kDenyNoneReadWrite = OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE;

std::string Slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Put16(std::vector<uint8_t> &b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t> &b, uint32_t v) {
    Put16(b, v);
    Put16(b, v >> 16);
}
uint32_t Get32(const uint8_t *p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::vector<uint8_t> Record(char kind, uint16_t seq, uint32_t command, const std::vector<uint8_t> &in = {}) {
    std::vector<uint8_t> r(PRTBIDI_MARK, PRTBIDI_MARK + 4);
    r.push_back(static_cast<uint8_t>(kind));
    r.push_back(0);
    Put16(r, seq);
    Put32(r, command);
    Put32(r, static_cast<uint32_t>(in.size()));
    r.insert(r.end(), in.begin(), in.end());
    return r;
}

class PortJob : public ::testing::Test {
protected:
    std::string root;
    TempRoot temp{"prnprobe-lptjob"};

    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        root = temp.path();
        ASSERT_EQ(CalyxSetHostRoot(root.c_str()), NO_ERROR);
    }

    HFILE Open(ULONG mode = kDenyNoneReadWrite) {
        HFILE h = 0;
        ULONG action = 0;
        EXPECT_EQ(DosOpen("LPT1", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, mode, nullptr), NO_ERROR);
        return h;
    }
    static APIRET Ioctl(HFILE h, ULONG fn, void *data, ULONG cb) {
        BYTE parm = 0;
        ULONG cbParm = 1, cbData = 0;
        return DosDevIOCtl(h, IOCTL_PRINTER, fn, &parm, 1, &cbParm, data, cb, &cbData);
    }
    static APIRET Start(HFILE h, ULONG spoolerJob = 0, const std::string &names = std::string()) {
        PRTJOBSTART rec;
        memset(&rec, 0, sizeof rec);
        rec.ulSpoolerJobID = spoolerJob;
        memcpy(rec.achNames, names.data(), names.size());
        return Ioctl(h, PRT_STARTJOB, &rec, static_cast<ULONG>(2 * sizeof(ULONG) + names.size() + 1));
    }
    static ULONG Job(HFILE h) {
        ULONG job = 99;
        EXPECT_EQ(Ioctl(h, PRT_QUERYJOB, &job, sizeof job), NO_ERROR);
        return job;
    }
    static APIRET End(HFILE h, ULONG flags) { return Ioctl(h, PRT_ENDJOB, &flags, sizeof flags); }
    static APIRET Write(HFILE h, const void *data, size_t cb, ULONG *pcb = nullptr) {
        ULONG n = 0;
        APIRET rc = DosWrite(h, data, static_cast<ULONG>(cb), &n);
        if (pcb != nullptr)
            *pcb = n;
        return rc;
    }
    static APIRET Write(HFILE h, const std::string &s, ULONG *pcb = nullptr) {
        return Write(h, s.data(), s.size(), pcb);
    }
    static void SetMode(HFILE h, USHORT mode) { ASSERT_EQ(Ioctl(h, PRT_SETCOMMMODE, &mode, sizeof mode), NO_ERROR); }

    vprn::State Printer() {
        vprn::State st;
        EXPECT_EQ(vprn::Load("LPT1", st), NO_ERROR);
        return st;
    }
    std::string Out() { return Slurp(root + "/SPOOL/PRINTERS/LPT1.OUT"); }
    // The port's settings file, written whole.
    void PortFile(const std::string &text) {
        std::filesystem::create_directories(root + "/SPOOL/LPT");
        std::ofstream(root + "/SPOOL/LPT/LPT1.TXT") << text;
    }
    // The values of the printer's alerts of a type.
    std::vector<uint32_t> Alerts(uint32_t type) {
        vprn::State st = Printer();
        std::vector<uint32_t> out;
        for (unsigned i : st.indices("alert"))
            if (st.num("alert", i, "type") == type)
                out.push_back(st.num("alert", i, "value"));
        return out;
    }

    // Reads what the reverse channel holds (a reverse mode is set).
    static std::vector<uint8_t> ReadAll(HFILE h) {
        std::vector<uint8_t> got;
        for (;;) {
            uint8_t buf[4096];
            ULONG n = 0;
            APIRET rc = DosRead(h, buf, sizeof buf, &n);
            EXPECT_EQ(rc, NO_ERROR);
            if (rc != NO_ERROR || n == 0)
                return got;
            got.insert(got.end(), buf, buf + n);
        }
    }
};

TEST_F(PortJob, AJobStartsWithItsRecordCountsPagesAndEndsCompletedOrCancelled) {
    HFILE h = Open();
    EXPECT_EQ(Job(h), 0u);
    std::string names("ALICE\0A4\0VXDRV\0", 15);
    ASSERT_EQ(Start(h, 7, names), NO_ERROR);
    ULONG job = Job(h);
    ASSERT_NE(job, 0u);
    vprn::State st = Printer();
    EXPECT_EQ(st.num("job.current"), job);
    EXPECT_EQ(st.num("job.spoolerid"), 7u);
    EXPECT_EQ(st.str("job.user"), "ALICE");
    ASSERT_EQ(Write(h, "page"), NO_ERROR);
    ULONG page = 1;
    ASSERT_EQ(Ioctl(h, PRT_NEWPAGE, &page, sizeof page), NO_ERROR);
    ASSERT_EQ(Ioctl(h, PRT_NEWPAGE, &page, sizeof page), NO_ERROR);
    EXPECT_EQ(Printer().num("job.pages"), 2u);
    EXPECT_EQ(Out(), "page");

    // A completed end: the job is the printer's last completed one, no
    // cancel alert.
    ASSERT_EQ(End(h, 0), NO_ERROR);
    EXPECT_EQ(Job(h), 0u);
    st = Printer();
    EXPECT_EQ(st.num("job.current"), 0u);
    auto done = st.indices("jobdone");
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(st.num("jobdone", done.back(), "id"), job);
    EXPECT_EQ(st.num("jobdone", done.back(), "sheets"), 2u);
    EXPECT_TRUE(Alerts(PRTALERT_TYPE_JOB_CANCELLED).empty());

    // The next write starts another job; a cancelled end tells the printer.
    ASSERT_EQ(Write(h, "more"), NO_ERROR);
    ULONG second = Job(h);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, job);
    ASSERT_EQ(End(h, PRTJOB_CANCELLED), NO_ERROR);
    EXPECT_EQ(Alerts(PRTALERT_TYPE_JOB_CANCELLED), std::vector<uint32_t>{second});
    EXPECT_EQ(Printer().num("job.current"), 0u);
    EXPECT_EQ(DosClose(h), NO_ERROR);
}

TEST_F(PortJob, JobControlRefusesWhatItCannotUse) {
    HFILE h = Open();
    ULONG word = 1;
    BYTE shortRecord[4] = {};
    EXPECT_EQ(Ioctl(h, PRT_STARTJOB, shortRecord, sizeof shortRecord), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Ioctl(h, PRT_NEWPAGE, &word, sizeof word), ERROR_INVALID_FUNCTION); // no job to count a page of
    ULONG flags = 0x10;
    EXPECT_EQ(End(h, flags), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(End(h, 0), NO_ERROR); // no job: nothing to end
    EXPECT_EQ(Ioctl(h, PRT_QUERYJOB, &word, 2), ERROR_INVALID_PARAMETER);
    // Names without their NULs end at the data's end.
    PRTJOBSTART rec;
    memset(&rec, 'x', sizeof rec);
    rec.ulSpoolerJobID = 3;
    rec.ulInterpreter = 0;
    ASSERT_EQ(Ioctl(h, PRT_STARTJOB, &rec, sizeof rec), NO_ERROR);
    EXPECT_EQ(Printer().str("job.user"), std::string(259, 'x'));
    EXPECT_EQ(DosClose(h), NO_ERROR);
    EXPECT_EQ(Printer().num("job.current"), 0u); // the close ends the job
}

TEST_F(PortJob, APortHasOnePrinterJobWhoeverHoldsIt) {
    HFILE a = Open(), b = Open();
    ASSERT_EQ(Write(a, "first"), NO_ERROR);
    ULONG job = Job(a);
    // The second opening neither starts a job nor ends the first one.
    ULONG n = 9;
    EXPECT_EQ(Write(b, "second", &n), ERROR_DEVICE_IN_USE);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(Start(b), ERROR_DEVICE_IN_USE);
    EXPECT_EQ(Job(b), 0u);
    EXPECT_EQ(Printer().num("job.current"), job);
    ASSERT_EQ(Write(a, " and more"), NO_ERROR);
    EXPECT_EQ(Out(), "first and more");
    // Once the first job ends the port is free.
    EXPECT_EQ(DosClose(a), NO_ERROR);
    EXPECT_EQ(Write(b, "second"), NO_ERROR);
    EXPECT_EQ(Out(), "second");
    EXPECT_EQ(DosClose(b), NO_ERROR);
}

TEST_F(PortJob, AJobOfAnotherProcessHoldsThePortWhileThatProcessRuns) {
    // A printer job the device recorded for another process.
    uint32_t job = 0;
    ASSERT_EQ(vprn::JobBegin("LPT1", vprn::JobStart(), &job), NO_ERROR);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const struct {
        pid_t owner;
        APIRET rc;
    } cases[] = {
        {getppid(), ERROR_DEVICE_IN_USE}, // a process that runs
        {child, NO_ERROR},                // one that ended: its job is finished
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owner);
        PortFile("job.owner = " + std::to_string(c.owner) + ":" + std::to_string(job) + "\n");
        HFILE h = Open();
        EXPECT_EQ(Start(h), c.rc);
        EXPECT_EQ(Printer().num("job.current") == job, c.rc != NO_ERROR);
        EXPECT_EQ(DosClose(h), NO_ERROR);
    }
}

TEST_F(PortJob, ABidiRecordIsAnsweredOnTheReverseChannelAndIsNoJobData) {
    HFILE h = Open();
    // A query record, taken three bytes a write: no write takes a byte
    // past the record's end.
    PortFile("mode = 2\nshortwrite = 3\n");
    std::vector<uint8_t> rec = Record(PRTBIDI_QUERY, 41, BIDI_Q_DEVICE);
    std::vector<uint8_t> withTail = rec;
    withTail.insert(withTail.end(), {'t', 'a', 'i', 'l'});
    size_t done = 0;
    int writes = 0;
    while (done < rec.size()) {
        ULONG n = 0;
        ASSERT_EQ(Write(h, withTail.data() + done, withTail.size() - done, &n), NO_ERROR);
        ASSERT_GT(n, 0u);
        ASSERT_LE(n, 3u);
        done += n;
        ++writes;
    }
    EXPECT_EQ(done, rec.size());
    EXPECT_EQ(writes, static_cast<int>((rec.size() + 2) / 3));
    std::vector<uint8_t> reply = ReadAll(h);
    ASSERT_GE(reply.size(), static_cast<size_t>(PRTBIDI_HEADER));
    EXPECT_EQ(memcmp(reply.data(), PRTBIDI_MARK, 4), 0);
    EXPECT_EQ(reply[4], PRTBIDI_REPLY);
    EXPECT_EQ(reply[6] | reply[7] << 8, 41);
    EXPECT_EQ(Get32(reply.data() + 8), ULONG(NO_ERROR));
    ASSERT_EQ(Get32(reply.data() + 12), reply.size() - PRTBIDI_HEADER);
    vprn::BidiAnswer direct;
    ASSERT_EQ(vprn::Query("LPT1", BIDI_Q_DEVICE, {}, direct), NO_ERROR);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + PRTBIDI_HEADER, reply.end()), vprn::npap::EncodeAnswer(direct));
    // The record started no printer job and printed nothing.
    EXPECT_EQ(Job(h), 0u);
    EXPECT_EQ(Printer().num("job.current"), 0u);
    EXPECT_EQ(Out(), "");

    // The printer's code comes back in the reply; a record of another kind
    // is not understood.
    PortFile("mode = 2\n");
    const std::string echo = "round trip";
    const struct {
        char kind;
        ULONG command;
        std::string in;
        ULONG rc;
        size_t answer; // bytes of the answer after the header (0: none)
    } cases[] = {
        {PRTBIDI_QUERY, BIDI_Q_JOBID, "", VXERR_SPL_INV_JOB_ID, 0},
        {'Z', BIDI_Q_DEVICE, "", ERROR_INVALID_FUNCTION, 0},
        {PRTBIDI_SET, BIDI_SEND_PASSTHRU, echo, NO_ERROR, 0},
        {PRTBIDI_QUERY, BIDI_READ_PASSTHRU, "", NO_ERROR, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        rec = Record(c.kind, 42, c.command, std::vector<uint8_t>(c.in.begin(), c.in.end()));
        ULONG n = 0;
        ASSERT_EQ(Write(h, rec.data(), rec.size(), &n), NO_ERROR);
        EXPECT_EQ(n, rec.size());
        reply = ReadAll(h);
        ASSERT_GE(reply.size(), static_cast<size_t>(PRTBIDI_HEADER));
        EXPECT_EQ(Get32(reply.data() + 8), c.rc);
        EXPECT_EQ(reply.size() > PRTBIDI_HEADER, c.answer != 0);
        if (c.answer != 0) {
            vprn::BidiAnswer a;
            ASSERT_TRUE(vprn::npap::DecodeAnswer(std::vector<uint8_t>(reply.begin() + PRTBIDI_HEADER, reply.end()), a));
            EXPECT_EQ(std::string(a.raw.begin(), a.raw.end()), echo);
        }
    }
    // A record claiming more than any record carries is refused whole.
    rec = Record(PRTBIDI_QUERY, 43, BIDI_Q_DEVICE);
    rec[12] = 0x01;
    rec[13] = 0x00;
    rec[14] = 0x01; // 65537 bytes
    ULONG n = 9;
    EXPECT_EQ(Write(h, rec.data(), rec.size(), &n), ERROR_INVALID_DATA);
    EXPECT_EQ(n, 0u);
    // Data after it is job data again.
    EXPECT_EQ(Write(h, "text"), NO_ERROR);
    EXPECT_EQ(Out(), "text");
    EXPECT_EQ(DosClose(h), NO_ERROR);
}

} // namespace
