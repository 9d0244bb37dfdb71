// Job tests: copy, hold, release and delete, enumeration at each level,
// query at each level, the spool file name and both set dialogs.
#include "script_run.h"

#include <string>
#include <vector>

using namespace spltest;

namespace {

// Sums run left to right, each appending the right list to a copy of the left one. Lookup through
// the operand types would search only std, so this has to be declared here, ahead of its first
// use. A bare brace list can't stand to the right of +, which is why short lists are spelled out
// as std::vector<std::string>{...}.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Steps that open the dialog behind menu cmd, fill in the queue and the job, and press button 1.
// Field 340 is typed only when a level is given; the spool file query (273) passes none, so a null
// level must stay allowed.
std::string JobSteps(ULONG cmd, const char *queue, ULONG job, const char *level = nullptr) {
    std::string s = F("menu %u\nset 380 %s\nset 360 \"%u\"\n", cmd, Q(queue).c_str(), job);
    if (level)
        s += std::string("set 340 ") + Q(level) + "\n";
    return s + "press 1\n";
}

// The size the spooler itself reports for this job and level, used as the expected Needed value in
// the logs. Asking for it keeps structure sizes and text lengths out of the tests, but the job
// must still exist when this is called.
ULONG JobNeeded(const char *queue, ULONG job, ULONG level) {
    return Needed([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryJob("", queue, job, level, p, cb, pcb); });
}

// The ten lines levels 2 to 4 of a query start with (spool text "twelve bytes").
std::vector<std::string> HeadLines(ULONG job, const char *queue, const char *status, const char *doc,
                                   const char *comment = "") {
    // The stamp comes from the spooler, so the job must still be in the queue when these lines are
    // built. The other values are fixed: callers must submit as carol with the 12-character text,
    // and the job must stand first in its queue, or the caller has to replace the position line
    // itself.
    ULONG stamp = Submitted(queue, job);
    return {F("Job ID      = %u", job),
            "  Job Priority= 50",
            "  User Name   = carol",
            "  Position    = 1",
            std::string("  Status      = ") + status,
            F("  Submitted   = %u", stamp),
            DateLine("  Submitted    = %d:%d:%d  %d/%d/%d ", stamp),
            "  Size        = 12",
            std::string("  Comment     = ") + comment,
            std::string("  Document    = ") + doc};
}

std::vector<std::string> Job4Tail(ULONG job, const char *status = "") {
    // The number is padded with zeros to five digits, so job 7 would give C:\SPOOL\00007.SPL. The
    // Status line here comes on top of the numeric one from HeadLines, so a level-4 listing holds
    // two lines with that label.
    return {F("  SpoolFileName= C:\\SPOOL\\%05u.SPL", job),
            "  PortName    = LPT1",
            std::string("  Status      = ") + status,
            "  PagesSpooled = 1",
            "  PagesSent    = 0",
            "  PagesPrinted = 0",
            "  TimePrinted   = 0",
            "  ExtendJobStatus = 0 ",
            "  ulStartPage = 0",
            "  ulEndPage = 0"};
}

TEST(QueryJob, EveryLevelShowsItsFields) {
    Root root;
    ULONG job = root.Submit("VXQUEUE1", "twelve bytes", "--doc Memo --user carol");
    ASSERT_NE(job, 0u);
    // Level 3 prints these twelve lines after the ten common ones. They describe VXQUEUE1 with its
    // driver and printer, except for the notify name, which equals the user the job was submitted
    // for.
    std::vector<std::string> level3 = {"  Notify Name = carol",
                                       "  Data Type   = VX_Q_RAW",
                                       "  Parms       = ",
                                       "  Status      = ",
                                       "  Queue       = VXQUEUE1",
                                       "  QProc Name  = VXQPROC",
                                       "  QProc Parms = ",
                                       "  Driver Name = XKENULL.XKE Null Printer",
                                       "  Printer Name= PRINTER1",
                                       "  pDriverData->cb           - 56",
                                       "  pDriverData->lVersion     - 1",
                                       "  pDriverData->szDeviceName - XKE Null Printer"};
    // Rows and logs are paired by index, so the script must run the rows in this order. Level 0
    // prints the job number without the common head. The empty list of level 1 is never compared,
    // because the loop below gives that level its own expectation.
    struct Case {
        ULONG level;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {F("The job identifier is %u", job)}},
        {2, HeadLines(job, "VXQUEUE1", "0 PRJ_QS_QUEUED", "Memo")},
        {3, HeadLines(job, "VXQUEUE1", "0 PRJ_QS_QUEUED", "Memo") + level3},
        {4, HeadLines(job, "VXQUEUE1", "0 PRJ_QS_QUEUED", "Memo") + Job4Tail(job)},
        {1, {}},
    };
    std::string script;
    for (auto &c : cases)
        script += JobSteps(272, "VXQUEUE1", job, std::to_string(c.level).c_str());
    Transcript t = root.Script(script);
    EXPECT_EQ(t.status, 0) << t.err;
    // This has to end the test on a mismatch: the loop runs over the logs and uses the same index
    // for cases, so one log too many would read past the array.
    ASSERT_EQ(t.logs.size(), sizeof cases / sizeof cases[0]) << t.out;
    for (size_t i = 0; i < t.logs.size(); ++i) {
        ULONG level = cases[i].level;
        std::vector<std::string> want;
        // A failed query writes spaces round its equals signs and a good one doesn't, so the two
        // results can't share one format string.
        if (level == 1) // not a job level: the first call's line alone
            want = {"SplQueryJob Err = 124, Needed = 0"};
        else
            want = std::vector<std::string>{F("SplQueryJob Err=0, Needed=%u", JobNeeded("VXQUEUE1", job, level))} +
                   cases[i].lines;
        EXPECT_EQ(t.logs[i], want) << "level " << level;
    }
}

TEST(QueryJob, MissingJobsGiveOneLineAndAJobWithoutDriverDataEndsWithABlank) {
    Root root;
    // A queue without a printer driver gives its jobs no driver data.
    Transcript made = root.Script("menu 226\nset 1104 \"NODRV\"\nset 1138 \"PRINTER1\"\nset 1151 \"3\"\npress 1\n");
    ASSERT_EQ(made.Log(), std::vector<std::string>{"SplCreateQueue Err=0, level=3"});
    // --hold submits the job paused, which turns the status line into 1 PRJ_QS_PAUSED. The blank
    // after that name is part of the expected output, while 0 PRJ_QS_QUEUED has none.
    ULONG job = root.Submit("NODRV", "twelve bytes", "--doc Plain --user carol --hold");
    ASSERT_NE(job, 0u);
    // One query that works, one for a job number not handed out in this test, and one for a
    // missing queue. The third keeps the real job number and still gives 2150, not 2151, so the
    // missing queue is what gets reported.
    Transcript t = root.Script(JobSteps(272, "NODRV", job, "3") + JobSteps(272, "NODRV", job + 40, "3") +
                               JobSteps(272, "NOSUCHQ", job, "2"));
    ASSERT_EQ(t.logs.size(), 3u) << t.out;
    std::vector<std::string> want = {F("SplQueryJob Err=0, Needed=%u", JobNeeded("NODRV", job, 3))};
    // The create steps filled in only the name, the printer and the level, so the processor and
    // driver names are empty. A line holding a single blank takes the place of the three
    // pDriverData lines.
    want = want + HeadLines(job, "NODRV", "1 PRJ_QS_PAUSED ", "Plain") +
           std::vector<std::string>{"  Notify Name = carol", "  Data Type   = VX_Q_RAW", "  Parms       = ",
                                    "  Status      = ", "  Queue       = NODRV", "  QProc Name  = ",
                                    "  QProc Parms = ", "  Driver Name = ", "  Printer Name= PRINTER1", " "};
    EXPECT_EQ(t.logs[0], want);
    EXPECT_EQ(t.logs[1], std::vector<std::string>{"SplQueryJob Err = 2151, Needed = 0"});
    EXPECT_EQ(t.logs[2], std::vector<std::string>{"SplQueryJob Err = 2150, Needed = 0"});
}

TEST(JobControl, EachActionReportsItsOutcome) {
    Root root;
    ULONG job = root.Submit("VXQUEUE1", "x");
    ASSERT_NE(job, 0u);
    // The rows are one sequence on the same job, so their order matters. A hold works once and
    // then gives 2164, and so does a release. The deletes with a wrong computer or queue come
    // before the real one, whose success shows that they left the job in place; repeating it gives
    // 2151.
    struct Case {
        ULONG cmd;
        const char *computer, *queue;
        ULONG job;
        std::string line;
    } cases[] = {
        {252, "", "VXQUEUE1", job, F("Job %u was held.", job)},
        {252, "", "VXQUEUE1", job, "2164 - This operation can't be performed on the print Job."},
        {282, "", "VXQUEUE1", job, F("Job %u was released.", job)},
        {282, "", "VXQUEUE1", job, "2164 - This operation can't be performed on the print Job."},
        {252, "", "VXQUEUE1", job + 7, "2151 - Job does not exist."},
        {232, "ELSEWHERE", "VXQUEUE1", job, "Errorcode = 53"},
        {232, "", "NOSUCHQ", job, "Errorcode = 2150"},
        {232, "", "VXQUEUE1", job, F("Job %u was deleted.", job)},
        {232, "", "VXQUEUE1", job, "2151 - Job does not exist."},
    };
    std::string script;
    // Field 320 is filled in every row, even with an empty name, so that ELSEWHERE can't carry
    // over into the rows after it.
    for (auto &c : cases)
        script += F("menu %u\nset 320 %s\nset 380 %s\nset 360 \"%u\"\npress 1\n", c.cmd, Q(c.computer).c_str(),
                    Q(c.queue).c_str(), c.job);
    Transcript t = root.Script(script);
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), sizeof cases / sizeof cases[0]) << t.out;
    // Codes 2151 and 2164 come with a text of their own in these dialogs, while 53 and 2150 appear
    // as a bare Errorcode line.
    for (size_t i = 0; i < t.logs.size(); ++i)
        EXPECT_EQ(t.logs[i], std::vector<std::string>{cases[i].line}) << i;
}

TEST(EnumJob, EachLevelListsTheQueuesJobs) {
    Root root;
    ULONG j1 = root.Submit("VXQUEUE1", "twelve bytes", "--doc First --user carol");
    ULONG j2 = root.Submit("VXQUEUE1", "twelve bytes", "--doc Second --user carol");
    ASSERT_TRUE(j1 && j2);
    // With no buffer the call can do no more than report a size, so its return code is dropped and
    // only the byte count is used.
    auto needed = [](ULONG level) {
        ULONG r = 0, t = 0, cb = 0;
        SplEnumJob("", "VXQUEUE1", level, nullptr, 0, &r, &t, &cb, nullptr);
        return cb;
    };
    // This dialog's level-2 listing has wider labels than HeadLines and shows the status as a
    // number without its name, so it needs lines of its own. Positions count from 1 in the order
    // of submission.
    auto enum2 = [](ULONG job, const char *doc, USHORT pos) {
        ULONG stamp = Submitted("VXQUEUE1", job);
        return std::vector<std::string>{F("Job ID       = %u", job),
                                        "  Job Priority = 50",
                                        "  User Name    = carol",
                                        F("  Position     = %u", pos),
                                        "  Status       = 0",
                                        F("  Submitted    = %u", stamp),
                                        DateLine("  Submitted    = %d:%d:%d  %d/%d/%d ", stamp),
                                        "  Size         = 12",
                                        "  Comment      = ",
                                        std::string("  Document     = ") + doc};
    };
    // HeadLines always writes position 1. The second job stands at 2, so its fourth line, index 3,
    // is replaced.
    std::vector<std::string> head4b = HeadLines(j2, "VXQUEUE1", "0 PRJ_QS_QUEUED", "Second");
    head4b[3] = "  Position    = 2";
    // Only the first opening names the queue. The other three depend on the dialog keeping
    // VXQUEUE1 and change just the level.
    Transcript t = root.Script("menu 242\nset 380 \"VXQUEUE1\"\npress 1\n" // level 2 proposed
                               "menu 242\nset 340 \"0\"\npress 1\n"
                               "menu 242\nset 340 \"4\"\npress 1\n"
                               "menu 242\nset 340 \"3\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    // Each listing starts with two calls. The first finds two jobs but returns none, with code
    // 2123, and yields the size; the second returns both. The two lines share one cbNeeded, which
    // is asked for per level because the records differ in size.
    auto calls = [&](ULONG level) {
        ULONG cb = needed(level);
        return std::vector<std::string>{
            F("SplEnumJob ulErrJob = 2123, Total Jobs = 2, Returned Jobs = 0, cbNeeded = %u", cb),
            F("SplEnumJob Err = 0, Total Jobs = 2, Returned Jobs = 2, cbNeeded = %u", cb)};
    };
    EXPECT_EQ(t.logs[0], calls(2) + enum2(j1, "First", 1) + enum2(j2, "Second", 2));
    // Level 0 carries nothing but job numbers, so each job takes a single line.
    std::vector<std::string> ids = {F("Job ID = %u", j1), F("Job ID = %u", j2)};
    EXPECT_EQ(t.logs[1], calls(0) + ids);
    EXPECT_EQ(t.logs[2], calls(4) + HeadLines(j1, "VXQUEUE1", "0 PRJ_QS_QUEUED", "First") + Job4Tail(j1) +
                             head4b + Job4Tail(j2));
    EXPECT_EQ(t.logs[3], calls(3)); // level 3 adds nothing to the call lines
}

TEST(EnumJob, AnUnknownQueueListsTheQueuesAndAnEmptyOneStillMakesTheSecondCall) {
    Root root;
    Transcript t = root.Script("menu 242\nset 380 \"NOSUCHQ\"\npress 1\n"
                               "menu 242\nset 380 \"VXQUEUE2\"\npress 1\n"
                               "menu 242\nset 340 \"1\"\npress 1\n");
    ASSERT_EQ(t.logs.size(), 3u) << t.out;
    ULONG r = 0, tot = 0, cb = 0;
    // Asks for the size the dialog should report for its own queue listing, so cb fits both
    // SplEnumQueue lines below. The level has to match the dialog's, as another one could need
    // another size.
    SplEnumQueue("", 5, nullptr, 0, &r, &tot, &cb, nullptr);
    // Code 2150 ends the job listing after one call and leads to a list of queues instead. The
    // total of 2 is the pair of queues present in a new root.
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{
                             "SplEnumJob ulErrJob = 2150, Total Jobs = 0, Returned Jobs = 0, cbNeeded = 0",
                             F("SplEnumQueue Err = 2123, Total = 2, Returned = 0, cbNeeded = %u", cb),
                             F("SplEnumQueue Err = 0, Total = 2, Returned = 2, cbNeeded = %u", cb),
                             "Invalid Queue Name entered. Queues are:",
                             "             VXQUEUE1",
                             "             VXQUEUE2",
                         }));
    // For an empty queue the first call succeeds and writes nothing. The one line here is the
    // second call's, recognisable by the label Err where the first call would write ulErrJob.
    EXPECT_EQ(t.logs[1], std::vector<std::string>{
                             "SplEnumJob Err = 0, Total Jobs = 0, Returned Jobs = 0, cbNeeded = 0"});
    // The queue name is kept from the step before. Level 1 makes the first call fail with 124, yet
    // unlike 2150 this doesn't stop the second call, so both lines appear.
    EXPECT_EQ(t.logs[2], (std::vector<std::string>{
                             "SplEnumJob ulErrJob = 124, Total Jobs = 0, Returned Jobs = 0, cbNeeded = 0",
                             "SplEnumJob Err = 124, Total Jobs = 0, Returned Jobs = 0, cbNeeded = 0"}));
}

TEST(QueryJobFile, ShowsTheSpoolFileNameOrNothing) {
    Root root;
    ULONG job = root.Submit("VXQUEUE2", "x");
    ASSERT_NE(job, 0u);
    // The lookups use the right queue, then a number not yet given out, then the real number in
    // the wrong queue. The last two both end in 2151, so a job is found only through its own
    // queue.
    Transcript t = root.Script(JobSteps(273, "VXQUEUE2", job) + JobSteps(273, "VXQUEUE2", job + 1) +
                               JobSteps(273, "VXQUEUE1", job));
    ASSERT_EQ(t.logs.size(), 3u) << t.out;
    // Two blanks follow the name in the output. When the name is empty they join the blank in
    // front of it, which makes the three blanks of the failing cases.
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{"SplQueryJobFile Err = 0",
                                                   F("File Name is C:\\SPOOL\\%05u.SPL  ", job)}));
    EXPECT_EQ(t.logs[1], (std::vector<std::string>{"SplQueryJobFile Err = 2151", "File Name is   "}));
    EXPECT_EQ(t.logs[2], (std::vector<std::string>{"SplQueryJobFile Err = 2151", "File Name is   "}));
}

TEST(CopyJob, MakesANewJobInTheTargetQueueAndStoresTheSourceNames) {
    Root root;
    ULONG job = root.Submit("VXQUEUE1", "twelve bytes", "--doc Original --user carol");
    ASSERT_NE(job, 0u);
    // Each opening first checks that the fields are empty, although the copy before it had filled
    // them. The arguments follow the field order: source queue in 1425, target computer in 1435,
    // target queue in 1445 and the job in 1455.
    auto copy = [](const char *src, const char *trgComputer, const char *trg, ULONG id) {
        return F("menu 212\nexpect field 1415 \"\"\nexpect field 1425 \"\"\nexpect field 1455 \"\"\n"
                 "set 1415 \"\"\nset 1425 %s\nset 1435 %s\nset 1445 %s\nset 1455 \"%u\"\npress 1\n",
                 Q(src).c_str(), Q(trgComputer).c_str(), Q(trg).c_str(), id);
    };
    // The query dialog (272) is opened with nothing typed, so the queue and job it shows must have
    // been left there by the copies. Button 2 leaves it without a query, which keeps the number of
    // logs at four.
    Transcript t = root.Script(copy("VXQUEUE1", "", "VXQUEUE2", job) + copy("VXQUEUE1", "", "VXQUEUE2", job + 9) +
                               copy("VXQUEUE1", "", "NOSUCHQ", job) + copy("VXQUEUE1", "ELSEWHERE", "VXQUEUE2", job) +
                               "menu 272\nexpect field 380 \"VXQUEUE1\"\n" + F("expect field 360 \"%u\"\n", job) +
                               "press 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    ULONG r = 0, tot = 0, cb = 0;
    // Level 0 answers with bare USHORT job numbers, so 64 bytes have room for 32. The count must
    // be checked before the first number is read, and a count of exactly 1 also shows that the
    // three failed copies added nothing to the target queue.
    std::vector<BYTE> ids(64);
    ASSERT_EQ(SplEnumJob("", "VXQUEUE2", 0, ids.data(), ids.size(), &r, &tot, &cb, nullptr), 0u);
    ASSERT_EQ(r, 1u);
    USHORT copied = *reinterpret_cast<const USHORT *>(ids.data());
    EXPECT_NE(copied, job);
    EXPECT_EQ(t.logs[0], std::vector<std::string>{F("New job ID is %u", copied)});
    EXPECT_EQ(t.logs[1], std::vector<std::string>{"Return code SplCopyJob = 2151"});
    EXPECT_EQ(t.logs[2], std::vector<std::string>{"Return code SplCopyJob = 2150"});
    EXPECT_EQ(t.logs[3], std::vector<std::string>{"Return code SplCopyJob = 53"});
}

// Button 1 here closes only the input step and brings up the set dialog, so whatever a caller
// appends acts on that second dialog. Level 3 leads to dialog 900, level 4 to the one with fields
// 9042 and up.
std::string SetJobSteps(ULONG job, const char *level) {
    return F("menu 292\nset 380 \"VXQUEUE1\"\nset 360 \"%u\"\nset 340 %s\npress 1\n", job, Q(level).c_str());
}

struct JobView {
    // The record's text pointers lead into this buffer, so a view must outlive their use. Moving a
    // view leaves the bytes where they are, but a copy's pointers would still lead into the
    // original's buffer.
    std::vector<BYTE> buf;
    const PRJINFO3 &j3() const { return *reinterpret_cast<const PRJINFO3 *>(buf.data()); }
};

// Reads the job back from the spooler, so a test needn't rely on what the program logged. The
// level is fixed at 3 because j3 reads the bytes as PRJINFO3.
JobView Job3(ULONG job) {
    return {Fetch([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryJob("", "VXQUEUE1", job, 3, p, cb, pcb); })};
}

TEST(SetJob, ShowsTheJobAndCountsTheCheckedBoxes) {
    Root root;
    ULONG job = root.Submit("VXQUEUE1", "twelve bytes", "--doc Memo --user carol");
    ASSERT_NE(job, 0u);
    // Field 931 shows the parameter to be sent: NULL before a box is touched, the box's number
    // when one is checked, 0 for two, and empty once the last is cleared. So 9914 gives 13, adding
    // 917 gives 0, and removing 9914 leaves 16. The final opening asks for a job that wasn't
    // submitted; its fields stay empty, and 931 is empty too instead of NULL.
    Transcript t = root.Script(SetJobSteps(job, "3") + "expect field 902 \"\"\n" + F("expect field 904 \"%u\"\n", job) +
                               "expect field 920 \"carol\"\nexpect field 921 \"VX_Q_RAW\"\nexpect field 922 \"\"\n"
                               "expect field 923 \"1\"\nexpect field 924 \"\"\nexpect field 925 \"Memo\"\n"
                               "expect field 9924 \"\"\nexpect field 926 \"50\"\nexpect field 927 \"\"\n"
                               "expect field 931 \"NULL\"\n"
                               "check 9914\nexpect field 931 \"13\"\n"
                               "check 917\nexpect field 931 \"0\"\n"
                               "uncheck 9914\nexpect field 931 \"16\"\n"
                               "uncheck 917\nexpect field 931 \"\"\n"
                               "check 913\nexpect field 931 \"6\"\n"
                               "press 2\n" // Cancel ends dialog 900 with 1
                               "menu 292\nset 360 \"99\"\npress 1\n"
                               "expect field 920 \"\"\nexpect field 931 \"\"\npress 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_NE(t.out.find("end 900 1"), std::string::npos) << t.out;
}

TEST(SetJob, OneParameterOrTheWholeRecordReachesTheJob) {
    Root root;
    ULONG job = root.Submit("VXQUEUE1", "twelve bytes", "--doc Memo --user carol");
    ULONG other = root.Submit("VXQUEUE1", "twelve bytes", "--doc Other --user carol");
    ASSERT_TRUE(job && other);
    // The first two openings send one parameter each to job, and the program's record keeps both
    // values. Opening other doesn't replace them, so the whole record gives it the comment and
    // priority 70 that were meant for job. Text typed beside an unchecked box isn't taken up, so
    // the document stays Other.
    Transcript t = root.Script(SetJobSteps(job, "3") + "check 914\nset 924 \"A comment\"\npress 1\n" +
                               SetJobSteps(job, "3") + "check 916\nset 926 \"70\"\npress 1\n" +
                               // No box: the whole record with what was read before.
                               SetJobSteps(other, "3") + "set 925 \"Typed, not checked\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    // Each opening publishes twice, once for the set dialog and once for the input dialog behind
    // it, so three openings make six logs.
    ASSERT_EQ(t.logs.size(), 6u) << t.out;
    for (auto &l : t.logs)
        EXPECT_EQ(l, std::vector<std::string>{"SplSetJob is sucessful."});
    JobView a = Job3(job), b = Job3(other);
    EXPECT_STREQ(a.j3().pszComment, "A comment");
    EXPECT_EQ(a.j3().uPriority, 70);
    EXPECT_STREQ(b.j3().pszComment, "A comment");
    EXPECT_EQ(b.j3().uPriority, 70);
    EXPECT_STREQ(b.j3().pszDocument, "Other");
}

TEST(SetJob, AFailedSetShowsStringFiveAndKeepsTheDialog) {
    Root root;
    ULONG job = root.Submit("VXQUEUE1", "x", "--user carol");
    ASSERT_NE(job, 0u);
    // No menu step stands between the two presses. The refusal leaves the dialog open with box 916
    // still checked, so a new value and another press are enough. 100 is refused and 99 accepted,
    // one on each side of the limit.
    Transcript t = root.Script(SetJobSteps(job, "3") + "check 916\nset 926 \"100\"\npress 1\n"
                                                       "expect box \"SplSetJob failed, rc = 87 \"\n"
                                                       "expect title \"PrnprobeErr\"\n"
                                                       "set 926 \"99\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.Log(), std::vector<std::string>{"SplSetJob is sucessful."});
    EXPECT_EQ(Job3(job).j3().uPriority, 99);
}

TEST(SetJob4, ShowsTheJobThenSendsTheTypedRecordToTheTypedJob) {
    Root root;
    ULONG job = root.Submit("VXQUEUE1", "twelve bytes", "--doc Memo --user carol");
    ULONG other = root.Submit("VXQUEUE1", "twelve bytes", "--doc Other --user carol");
    ASSERT_TRUE(job && other);
    // Field 9100 shows the stamp as a signed number, hence the cast to int below.
    ULONG stamp = Submitted("VXQUEUE1", job);
    // Field 9042 decides which job is set: job is opened, but the number of other is typed over
    // it. The file name needs four backslashes in the source, since C++ halves them and the script
    // halves them again. The second opening types 999, a number not in use, to get a failure.
    Transcript t = root.Script(SetJobSteps(job, "4") + F("expect field 9042 \"%u\"\n", job) +
                               "expect field 9097 \"50\"\nexpect field 9099 \"1\"\nexpect field 9050 \"0\"\n" +
                               F("expect field 9100 \"%d\"\n", static_cast<int>(stamp)) +
                               "expect field 9101 \"12\"\nexpect field 9098 \"carol\"\nexpect field 9102 \"\"\n"
                               "expect field 9103 \"Memo\"\n" +
                               F("expect field 9104 \"C:\\\\SPOOL\\\\%05u.SPL\"\n", job) +
                               "expect field 9105 \"LPT1\"\nexpect field 9107 \"1\"\nexpect field 9114 \"0\"\n" +
                               F("set 9042 \"%u\"\n", other) + "set 9102 \"Level four\"\nset 9097 \"60\"\npress 1\n" +
                               SetJobSteps(job, "4") + "set 9042 \"999\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    // cbBuf is the size of the bare structure and doesn't include the texts it points to.
    int cb = static_cast<int>(sizeof(PRJINFO4));
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{"SplSetJob rc = 0, ComputerName=, QueueName = VXQUEUE1",
                                                   F("          JobId=%u, Level=4, cbBuf=%d,Parmnum=0", other, cb)}));
    // The input dialog publishes the same lines again, so each opening takes two logs and the
    // failing one starts at index 2.
    EXPECT_EQ(t.logs[1], t.logs[0]);
    // A failed level-4 set only writes its code, and the dialog ends.
    EXPECT_EQ(t.logs[2], (std::vector<std::string>{"SplSetJob rc = 2151, ComputerName=, QueueName = VXQUEUE1",
                                                   F("          JobId=999, Level=4, cbBuf=%d,Parmnum=0", cb)}));
    // The typed values reached other, while the empty comment of job shows that opening a job
    // doesn't make it the target.
    EXPECT_STREQ(Job3(other).j3().pszComment, "Level four");
    EXPECT_EQ(Job3(other).j3().uPriority, 60);
    EXPECT_STREQ(Job3(job).j3().pszComment, "");
}

} // namespace
