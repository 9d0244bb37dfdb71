// Printing in-process: the print pass sends queued jobs through the port
// driver to the virtual printer, in priority and position order; held
// queues and jobs, paused and off-line printers stop it; the job and its
// printer show the printing while it runs; SplControlDevice acts on the
// busy printer.
#include "script_run.h"

#include <calyx/gpi.h>
#include <calyx/splpriv.h>

#include <time.h>

#include <cstring>
#include <functional>

namespace {

using namespace spltest;

// Spools a job of the given bytes and pages on a queue.
ULONG Spool(const char *queue, const std::string &bytes, ULONG pages = 1) {
    // The fields of DEVOPENSTRUC take writable strings, so the names are copied into locals that
    // must live until SplQmOpen has returned.
    std::string q = queue, type = "VX_Q_RAW";
    DEVOPENSTRUC dos{};
    dos.pszLogAddress = &q[0];
    dos.pszDataType = &type[0];
    // The count of 4 covers the fields up to pszDataType; the driver name and driver data between
    // them stay null from the zeroed record.
    HSPL h = SplQmOpen("*", 4, reinterpret_cast<PQMOPENDATA>(&dos));
    if (h == 0)
        return 0;
    SplQmStartDoc(h, "printed");
    SplQmWrite(h, static_cast<LONG>(bytes.size()), const_cast<char *>(bytes.data()));
    // The page marks follow all the bytes, so pages sets only how many pages the job counts, not
    // where its data is split.
    for (ULONG p = 1; p <= pages; ++p)
        SplQmNewPage(h, p);
    // The identifier comes from SplQmEndDoc, while the handle is still open. A result of 0 stands
    // for no job, the same answer as for a failed open.
    ULONG id = SplQmEndDoc(h);
    SplQmClose(h);
    return id;
}

// The hook of the print pass calls this (no lock is held then).
std::function<void(ULONG, ULONG)> g_onPage;
void APIENTRY Hook(ULONG job, ULONG page) {
    if (g_onPage)
        g_onPage(job, page);
}

// Installs a page callback for the life of one block. The callbacks in these tests capture locals
// by reference, so declare those locals before the scope: it is then destroyed first and no page
// can reach a dead variable. There is one global slot, so two scopes must not overlap.
struct HookScope {
    explicit HookScope(std::function<void(ULONG, ULONG)> f) {
        g_onPage = std::move(f);
        CalyxSplSetPrintHook(Hook);
    }
    ~HookScope() {
        CalyxSplSetPrintHook(nullptr);
        g_onPage = nullptr;
    }
};

// Runs one print pass and gives the number of jobs it printed. A null queue means all queues. The
// result code is checked with EXPECT, so a failing pass is reported here and the caller still gets
// a count.
ULONG Pass(const char *queue = nullptr) {
    ULONG printed = 0;
    EXPECT_EQ(CalyxSplPrintPass(queue, &printed), NO_ERROR);
    return printed;
}

// Probes with an empty buffer: a job that exists answers NERR_BufTooSmall, and any other answer
// counts as not there.
bool JobThere(const char *queue, ULONG job) {
    ULONG cb = 0;
    return SplQueryJob("", queue, job, 2, nullptr, 0, &cb) == NERR_BufTooSmall;
}

// The strings of the record point into keep, so the caller owns that buffer and must hold it for
// as long as it uses them. An answer that is too short gives a record of zeros.
PRJINFO4 Job4(const char *queue, ULONG job, std::vector<BYTE> &keep) {
    keep = Fetch([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryJob("", queue, job, 4, p, cb, pcb); });
    PRJINFO4 j{};
    if (keep.size() >= sizeof j)
        memcpy(&j, keep.data(), sizeof j);
    return j;
}

TEST(Printing, JobsGoByPriorityThenPositionAndLeaveTheirQueue) {
    Root root;
    ULONG a = Spool("VXQUEUE1", "first"), b = Spool("VXQUEUE1", "second"), c = Spool("VXQUEUE1", "third");
    ASSERT_TRUE(a && b && c);
    // The third job gets a priority above that of the other two, which keep the one they were
    // spooled with. It overtakes them, while a and b stay in the order of their positions.
    USHORT prio = 90;
    ASSERT_EQ(SplSetJob("", "VXQUEUE1", c, 3, &prio, sizeof prio, PRJ_PRIORITY_PARMNUM), NO_ERROR);
    std::vector<ULONG> order;
    // The hook runs once for each page; with one page in each job the list holds each identifier
    // once.
    HookScope hook([&](ULONG job, ULONG) { order.push_back(job); });
    EXPECT_EQ(Pass(), 3u);
    EXPECT_EQ(order, (std::vector<ULONG>{c, a, b}));
    EXPECT_FALSE(JobThere("VXQUEUE1", a));
    EXPECT_FALSE(JobThere("VXQUEUE1", c));
    // The printer received the last one.
    EXPECT_EQ(Slurp(root.Dir() + "/SPOOL/PRINTERS/LPT1.OUT"), "second");
    EXPECT_EQ(Pass(), 0u);
}

TEST(Printing, WhileAJobPrintsItAndItsPrinterShowIt) {
    Root root;
    // Three pages give three looks at the running job, and the size is compared with the printer's
    // output at the end.
    ULONG id = Spool("VXQUEUE1", std::string(300000, 'x'), 3);
    ASSERT_NE(id, 0u);
    ULONG cb = 0;
    // Nothing is printing yet, so there is no job for the control call to act on.
    EXPECT_EQ(SplControlDevice("", "PRINTER1", PRD_DELETE), static_cast<APIRET>(NERR_DestIdle));
    std::vector<std::pair<ULONG, ULONG>> seen; // pages sent, status
    std::vector<USHORT> busyJob;
    std::vector<std::string> busyStatus;
    HookScope hook([&](ULONG job, ULONG) {
        std::vector<BYTE> keep;
        PRJINFO4 j = Job4("VXQUEUE1", job, keep);
        seen.push_back({j.ulPagesSent, j.fsStatus});
        std::vector<BYTE> d = Fetch([&](PVOID p, ULONG c, PULONG pc) {
            return SplQueryDevice("", "PRINTER1", 3, p, c, pc);
        });
        auto *r = reinterpret_cast<const PRDINFO3 *>(d.data());
        busyJob.push_back(r->uJobId);
        // The text is copied, since d and the string inside it are gone when the hook returns.
        busyStatus.push_back(r->pszStatus ? r->pszStatus : "");
    });
    EXPECT_EQ(Pass(), 1u);
    ASSERT_EQ(seen.size(), 3u);
    // The hook sees a page already counted: at index 0 one page is sent, at index 2 three.
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, i + 1);
        // The mask leaves only the queue state, so other bits in the status cannot disturb the
        // comparison.
        EXPECT_EQ(seen[i].second & PRJ_QSTATUS, PRJ_QS_PRINTING);
        EXPECT_EQ(busyJob[i], id);
        EXPECT_EQ(busyStatus[i], "Printing");
    }
    EXPECT_EQ(SplQueryJob("", "VXQUEUE1", id, 2, nullptr, 0, &cb), static_cast<APIRET>(NERR_JobNotFound));
    EXPECT_EQ(Slurp(root.Dir() + "/SPOOL/PRINTERS/LPT1.OUT").size(), 300000u);
}

TEST(Printing, TheBusyPrinterCanBeControlled) {
    Root root;
    ULONG doomed = Spool("VXQUEUE1", std::string(1000, 'd'), 2);
    ULONG again = Spool("VXQUEUE1", std::string(1000, 'r'), 2);
    ASSERT_TRUE(doomed && again);
    bool restarted = false;
    std::vector<std::pair<ULONG, ULONG>> pages;
    // Both start at a value other than NO_ERROR, so the checks below fail if the hook never makes
    // its calls.
    APIRET del = 1, restart = 1;
    HookScope hook([&](ULONG job, ULONG page) {
        pages.push_back({job, page});
        if (job == doomed && page == 1)
            del = SplControlDevice("", "PRINTER1", PRD_DELETE);
        // A restart brings page 1 of the same job round again. Without the flag the hook would
        // restart it each time and the pass would not end.
        if (job == again && page == 1 && !restarted) {
            restarted = true;
            restart = SplControlDevice("", "PRINTER1", PRD_RESTART);
        }
    });
    // The deleted job is aborted after its page; the restarted one prints
    // again from its start and completes.
    EXPECT_EQ(Pass(), 1u);
    EXPECT_EQ(del, NO_ERROR);
    EXPECT_EQ(restart, NO_ERROR);
    // The first job shows no page 2, as it was deleted at page 1. The second shows page 1 twice,
    // then page 2. Only the second counts as printed.
    EXPECT_EQ(pages, (std::vector<std::pair<ULONG, ULONG>>{{doomed, 1}, {again, 1}, {again, 1}, {again, 2}}));
    EXPECT_FALSE(JobThere("VXQUEUE1", doomed));
    EXPECT_FALSE(JobThere("VXQUEUE1", again));
    EXPECT_EQ(SplControlDevice("", "PRINTER1", PRD_RESTART), static_cast<APIRET>(NERR_DestIdle));
}

TEST(Printing, HeldQueuesHeldJobsAndPausedPrintersWait) {
    Root root;
    ULONG id = Spool("VXQUEUE1", "waiting");
    ASSERT_NE(id, 0u);
    // Each hold is lifted before the next is set, so every pass that prints nothing has one cause:
    // first the queue, then the job, then the printer.
    ASSERT_EQ(SplHoldQueue("", "VXQUEUE1"), NO_ERROR);
    EXPECT_EQ(Pass(), 0u);
    ASSERT_EQ(SplReleaseQueue("", "VXQUEUE1"), NO_ERROR);
    ASSERT_EQ(SplHoldJob("", "VXQUEUE1", id), NO_ERROR);
    EXPECT_EQ(Pass(), 0u);
    ASSERT_EQ(SplReleaseJob("", "VXQUEUE1", id), NO_ERROR);
    ASSERT_EQ(SplControlDevice("", "PRINTER1", PRD_PAUSE), NO_ERROR);
    EXPECT_EQ(Pass(), 0u);
    std::vector<BYTE> keep;
    PRJINFO4 j = Job4("VXQUEUE1", id, keep);
    EXPECT_EQ(j.fsStatus & PRJ_QSTATUS, PRJ_QS_QUEUED);
    // The pause is a flag beside the queue state: the job is still queued and also shows that its
    // destination is paused.
    EXPECT_NE(j.fsStatus & PRJ_DESTPAUSED, 0);
    std::vector<BYTE> d = Fetch([&](PVOID p, ULONG c, PULONG pc) { return SplQueryDevice("", "PRINTER1", 3, p, c, pc); });
    EXPECT_EQ(reinterpret_cast<const PRDINFO3 *>(d.data())->fsStatus & PRD_STATUS_MASK, PRD_PAUSED);
    EXPECT_STREQ(reinterpret_cast<const PRDINFO3 *>(d.data())->pszStatus, "Paused");
    // The other queue's printer is not held up.
    ULONG other = Spool("VXQUEUE2", "elsewhere");
    // This pass covers all queues, so the count of 1 is the job on VXQUEUE2 alone.
    EXPECT_EQ(Pass(), 1u);
    EXPECT_FALSE(JobThere("VXQUEUE2", other));
    ASSERT_EQ(SplControlDevice("", "PRINTER1", PRD_CONT), NO_ERROR);
    EXPECT_EQ(Pass("VXQUEUE1"), 1u);
    EXPECT_FALSE(JobThere("VXQUEUE1", id));
}

TEST(Printing, AQueueOutsideItsHoursWaits) {
    Root root;
    ULONG id = Spool("VXQUEUE1", "later");
    ASSERT_NE(id, 0u);
    // A window of an hour that starts an hour from now.
    time_t now = time(nullptr);
    struct tm parts;
    localtime_r(&now, &parts);
    USHORT minute = static_cast<USHORT>(parts.tm_hour * 60 + parts.tm_min);
    // Times are minutes of the day, 0 to 1439, and the remainder carries them past midnight. At
    // 23:30 the minute is 1410, so the window runs from 30 to 90; at 22:30 it runs from 1410 to
    // 30, across midnight.
    USHORT start = static_cast<USHORT>((minute + 60) % 1440), until = static_cast<USHORT>((minute + 120) % 1440);
    // With a parameter number the buffer holds just that one value, not a whole level 3 record.
    ASSERT_EQ(SplSetQueue("", "VXQUEUE1", 3, &start, sizeof start, PRQ_STARTTIME_PARMNUM), NO_ERROR);
    ASSERT_EQ(SplSetQueue("", "VXQUEUE1", 3, &until, sizeof until, PRQ_UNTILTIME_PARMNUM), NO_ERROR);
    EXPECT_EQ(Pass(), 0u);
    EXPECT_TRUE(JobThere("VXQUEUE1", id));
    // Always available again (equal times).
    ASSERT_EQ(SplSetQueue("", "VXQUEUE1", 3, &start, sizeof start, PRQ_UNTILTIME_PARMNUM), NO_ERROR);
    EXPECT_EQ(Pass(), 1u);
}

TEST(Printing, AnOfflinePrinterSendsTheJobBackToItsQueue) {
    Root root;
    std::string out;
    ASSERT_EQ(root.Tool("printer LPT1 set online 0", &out), 0) << out;
    ULONG id = Spool("VXQUEUE1", "for later");
    ASSERT_NE(id, 0u);
    // The pass itself succeeds with a count of 0; the job is not lost and does not count as
    // printed.
    EXPECT_EQ(Pass(), 0u);
    std::vector<BYTE> keep;
    PRJINFO4 j = Job4("VXQUEUE1", id, keep);
    EXPECT_EQ(j.fsStatus & PRJ_QSTATUS, PRJ_QS_QUEUED);
    // Comparing with both bits demands both; a test for nonzero would pass with either one.
    EXPECT_EQ(j.fsStatus & (PRJ_DESTOFFLINE | PRJ_INTERV), PRJ_DESTOFFLINE | PRJ_INTERV);
    EXPECT_EQ(j.ulPagesSent, 0u);
    std::vector<BYTE> d = Fetch([&](PVOID p, ULONG c, PULONG pc) { return SplQueryDevice("", "PRINTER1", 3, p, c, pc); });
    EXPECT_STREQ(reinterpret_cast<const PRDINFO3 *>(d.data())->pszStatus, "Offline");
    ASSERT_EQ(root.Tool("printer LPT1 set online 1", &out), 0) << out;
    EXPECT_EQ(Pass(), 1u);
    EXPECT_FALSE(JobThere("VXQUEUE1", id));
}

TEST(Printing, AQueueThatKeepsItsJobsKeepsThemComplete) {
    Root root;
    // Level 8 is written back as a whole with parameter number 0, so the current record is read
    // first and one flag is added. Its strings lie in q8, which must stay alive until SplSetQueue
    // returns.
    std::vector<BYTE> q8 = Fetch([&](PVOID p, ULONG cb, PULONG pcb) {
        return SplQueryQueue("", "VXQUEUE1", 8, p, cb, pcb);
    });
    ASSERT_GE(q8.size(), sizeof(PRQINFO8));
    auto *r = reinterpret_cast<PRQINFO8 *>(q8.data());
    r->flSettings |= PRQ8_SETTING_KEEPJOBS;
    ASSERT_EQ(SplSetQueue("", "VXQUEUE1", 8, q8.data(), static_cast<ULONG>(q8.size()), 0), NO_ERROR);
    ULONG id = Spool("VXQUEUE1", "kept", 2);
    EXPECT_EQ(Pass(), 1u);
    std::vector<BYTE> keep;
    PRJINFO4 j = Job4("VXQUEUE1", id, keep);
    EXPECT_NE(j.fsStatus & PRJ_COMPLETE, 0);
    // Both page marks count, although the bytes were written in one piece before them.
    EXPECT_EQ(j.ulPagesPrinted, 2u);
    // A complete job does not print again.
    EXPECT_EQ(Pass(), 0u);
}

} // namespace
