// Queue tests: create, query at every level, hold, release, purge and
// delete, and the set dialogs at levels 3, 6 and 8.
#include "script_run.h"

#include <string>
#include <vector>

using namespace spltest;

namespace {

// The size the spooler reports for this queue and level, used for the expected cbNeeded. Levels
// that list jobs need more room as jobs are added, so call this while the queue is still in the
// state the script saw.
ULONG QueueNeeded(const char *queue, ULONG level) {
    return Needed([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryQueue("", queue, level, p, cb, pcb); });
}

// A copy of a queue's level-3 (or 8) answer with its texts.
struct QueueView {
    // The texts of the answer lie in this buffer and the record points to them, so keep the view
    // alive while reading a string. The level isn't stored with the bytes; the caller has to
    // remember it.
    std::vector<BYTE> buf;
    // Correct only for an answer fetched at level 3, because the cast checks neither the level nor
    // the size.
    const PRQINFO3 &q3() const { return *reinterpret_cast<const PRQINFO3 *>(buf.data()); }
    // For level 8 only, whose record has a layout of its own. Level 6 has no accessor, so the
    // tests that need it cast buf themselves.
    const PRQINFO8 &q8() const { return *reinterpret_cast<const PRQINFO8 *>(buf.data()); }
};

// Reads a queue straight from the spooler, so a test can check what was really stored and not just
// what the program logged. The default level suits q3; pass 8 before using q8, and 6 before
// casting to PRQINFO6.
QueueView Queue(const char *name, ULONG level = 3) {
    return {Fetch([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryQueue("", name, level, p, cb, pcb); })};
}

// Fills in the whole create dialog and presses button 1. The fixed values come back in
// TestQueueLines and in the level-6 checks of the first create test, so a change here must be made
// there as well. The level is text, which lets a test type something that isn't a number. The
// separator path is escaped twice, once for C++ and once for the script.
std::string CreateSteps(const char *level, const char *name, const char *priority = "3",
                        const char *printers = "PRINTER1") {
    return std::string("menu 226\n") + "set 1102 \"\"\nset 1104 " + Q(name) + "\nset 1130 " + Q(priority) +
           "\nset 1131 \"60\"\nset 1132 \"600\"\nset 1133 \"C:\\\\SEP\\\\PAGE.SEP\"\n"
           "set 1134 \"VXQPLAIN\"\nset 1135 \"COPIES=2\"\nset 1136 \"Test queue\"\nset 1137 \"1\"\n"
           "set 1138 " +
           Q(printers) +
           "\nset 1139 \"XKETEXT.XKE Text Printer\"\nset 1140 \"ignored\"\n"
           "set 1141 \"REMOTEPC\"\nset 1142 \"REMOTEQ\"\nset 1151 " +
           Q(level) + "\npress 1\n";
}

TEST(CreateQueue, OneLineWithTheCodeAndTheLevelWhateverTheOutcome) {
    Root root;
    // Each row uses a queue name of its own, so the one refusal for an existing queue is the 2154
    // for VXQUEUE1. Priority 12 gives 87 and an unknown printer 2152. The level is read as a
    // signed number: abc becomes 0 and -1 stays -1, and both are refused with 124, as is 5,
    // although a query accepts level 5.
    struct Case {
        std::string steps;
        const char *line;
    } cases[] = {
        {CreateSteps("6", "TESTQ6"), "SplCreateQueue Err=0, level=6"},
        {CreateSteps("3", "TESTQ3"), "SplCreateQueue Err=0, level=3"},
        {CreateSteps("6", "VXQUEUE1"), "SplCreateQueue Err=2154, level=6"},
        {CreateSteps("6", "BADPRIO", "12"), "SplCreateQueue Err=87, level=6"},
        {CreateSteps("6", "NOPRN", "3", "NOSUCHPRINTER"), "SplCreateQueue Err=2152, level=6"},
        {CreateSteps("5", "LEVEL5"), "SplCreateQueue Err=124, level=5"},
        {CreateSteps("abc", "LEVEL0"), "SplCreateQueue Err=124, level=0"},
        {CreateSteps("-1", "LEVELM1"), "SplCreateQueue Err=124, level=-1"},
    };
    std::string script;
    for (auto &c : cases)
        script += c.steps;
    Transcript t = root.Script(script);
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    // Must stop the test when the counts differ, because the loop below uses the log index on
    // cases.
    ASSERT_EQ(t.logs.size(), sizeof cases / sizeof cases[0]) << t.out;
    for (size_t i = 0; i < t.logs.size(); ++i)
        EXPECT_EQ(t.logs[i], std::vector<std::string>{cases[i].line}) << i;
    // The level-6 request carried every field typed, the remote names too.
    QueueView v = Queue("TESTQ6", 6);
    // Without this check a failed or short answer would be read as a full PRQINFO6.
    ASSERT_GE(v.buf.size(), sizeof(PRQINFO6));
    const PRQINFO6 &q = *reinterpret_cast<const PRQINFO6 *>(v.buf.data());
    EXPECT_EQ(q.uPriority, 3);
    EXPECT_EQ(q.uStartTime, 60);
    EXPECT_EQ(q.uUntilTime, 600);
    EXPECT_EQ(q.fsType, 1);
    EXPECT_STREQ(q.pszSepFile, "C:\\SEP\\PAGE.SEP");
    EXPECT_STREQ(q.pszPrProc, "VXQPLAIN");
    EXPECT_STREQ(q.pszParms, "COPIES=2");
    EXPECT_STREQ(q.pszComment, "Test queue");
    EXPECT_STREQ(q.pszPrinters, "PRINTER1");
    EXPECT_STREQ(q.pszRemoteComputerName, "REMOTEPC");
    EXPECT_STREQ(q.pszRemoteQueueName, "REMOTEQ");
    // ... while the level-3 create left them out.
    QueueView v3 = Queue("TESTQ3", 6);
    // The same steps typed REMOTEPC for this queue too, but a level-3 record has no place for it.
    // The query is made at level 6, where the missing name comes back as an empty string; a null
    // pointer would fail this comparison.
    EXPECT_STREQ(reinterpret_cast<const PRQINFO6 *>(v3.buf.data())->pszRemoteComputerName, "");
}

TEST(CreateQueue, TheDialogStartsEmptyAndCancelCreatesNothing) {
    Root root;
    // The first create leaves values behind that the second opening must not show. This dialog
    // therefore starts afresh each time, unlike the job listing dialog, which keeps its queue.
    // Button 2 then drops a request that was ready to send.
    Transcript t = root.Script(CreateSteps("6", "FIRSTQ") +
                               "menu 226\nexpect field 1104 \"\"\nexpect field 1136 \"\"\nexpect field 1151 \"\"\n"
                               "set 1104 \"CANCELLEDQ\"\nset 1151 \"3\"\npress 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Only the first create writes a log; cancelling adds none.
    EXPECT_EQ(t.logs.size(), 1u);
    ULONG cb = 0;
    // A missing queue is reported as such even though no buffer is passed, so no space has to be
    // set aside. The cast gives both sides the same unsigned type for the comparison.
    EXPECT_EQ(SplQueryQueue("", "CANCELLEDQ", 3, nullptr, 0, &cb), static_cast<APIRET>(NERR_QNotFound));
}

// The lines of the level-3 part of the created queue.
std::vector<std::string> TestQueueLines(int cJobs) {
    // These are the values typed by CreateSteps, in the order the query prints them, thirteen
    // lines in all. The job count shows up twice, in the fsStatus line and in the closing line,
    // and both must follow cJobs.
    return {"Queue info: name- TESTQ",
            "  priority - 3  starttime - 60  endtime - 600 fsType - 1",
            F("  fsStatus - 0  cJobs - %d ", cJobs),
            "  pszSepFile    - C:\\SEP\\PAGE.SEP",
            "  pszPrProc     - VXQPLAIN",
            "  pszParms      - COPIES=2",
            "  pszComment    - Test queue",
            "  pszPrinters   - PRINTER1",
            "  pszDriverName - XKETEXT.XKE Text Printer",
            "  pDriverData->cb           - 56",
            "  pDriverData->lVersion     - 1",
            "  pDriverData->szDeviceName - XKE Text Printer",
            F("Job count in this queue is %d", cJobs)};
}

// It sits in the unnamed namespace, so it belongs to this source file alone and can't clash at
// link time with an operator of the same form elsewhere.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Steps for one query: menu 276, the queue in 380, the level in 340. Both are set each time, so a
// query doesn't depend on what an earlier one left in the dialog.
std::string QuerySteps(const char *queue, const char *level) {
    return std::string("menu 276\nset 380 ") + Q(queue) + "\nset 340 " + Q(level) + "\npress 1\n";
}

TEST(QueryQueue, EveryLevelShowsItsFields) {
    Root root;
    // The queue is created at level 6 because levels 6 and 8 print the remote names, which a
    // level-3 create would leave empty.
    ASSERT_EQ(root.Script(CreateSteps("6", "TESTQ")).Log(),
              std::vector<std::string>{"SplCreateQueue Err=0, level=6"});
    ULONG job = root.Submit("TESTQ", "twelve bytes", "--doc Letter --user bob");
    ASSERT_NE(job, 0u);
    ULONG stamp = Submitted("TESTQ", job);
    // Level 4 adds each job in this short form, without indentation and with the status as a bare
    // number.
    std::vector<std::string> job2 = {F("Job ID    = %u", job),
                                     "Priority  = 50",
                                     "User Name = bob",
                                     "Position  = 1",
                                     "Status    = 0",
                                     F("Submitted = %u", stamp),
                                     DateLine("Submitted    = %d:%d:%d  %d/%d/%d ", stamp),
                                     "Size      = 12",
                                     "Comment   = ",
                                     "Document  = Letter"};
    // Level 7 adds each job in the long form instead: status with its name, spool file, port and
    // page counts. Apart from the user and the document, these are the lines a level-4 job query
    // prints.
    std::vector<std::string> job4 = {F("Job ID      = %u", job),
                                     "  Job Priority= 50",
                                     "  User Name   = bob",
                                     "  Position    = 1",
                                     "  Status      = 0 PRJ_QS_QUEUED",
                                     F("  Submitted   = %u", stamp),
                                     DateLine("  Submitted    = %d:%d:%d  %d/%d/%d ", stamp),
                                     "  Size        = 12",
                                     "  Comment     = ",
                                     "  Document    = Letter",
                                     F("  SpoolFileName= C:\\SPOOL\\%05u.SPL", job),
                                     "  PortName    = LPT1",
                                     "  Status      = ",
                                     "  PagesSpooled = 1",
                                     "  PagesSent    = 0",
                                     "  PagesPrinted = 0",
                                     "  TimePrinted   = 0",
                                     "  ExtendJobStatus = 0 ",
                                     "  ulStartPage = 0",
                                     "  ulEndPage = 0"};
    // The levels fall into groups. Level 3 is the base; 4 and 7 add jobs after it, and 6 adds the
    // remote names. Level 5 prints the queue name alone and 8 has a format of its own. Levels 0, 1
    // and 2 succeed but print only the call line, so their lists are empty.
    struct Case {
        const char *level;
        std::vector<std::string> lines; // after the call line
    } cases[] = {
        {"3", TestQueueLines(1)},
        {"4", TestQueueLines(1) + job2},
        {"6", TestQueueLines(1) + std::vector<std::string>{"  pszRemoteComputerName - REMOTEPC",
                                                           "  pszRemoteQueueName    - REMOTEQ"}},
        {"7", TestQueueLines(1) + job4},
        {"5", {" Queue Name - TESTQ"}},
        {"8",
         {"Queue info Level 8: name- TESTQ", "  fsType - 1  fsStatus - 0  flSettings - 0",
          "  ulTimeoutToBackup=0 ulMaxJobs=0", "  ulMaxPagesPerJob=0 ulMaxKBPerJob=0", "  pszComment    - Test queue",
          "  pszPorts    - LPT1", "  pszDriverName - XKETEXT.XKE Text Printer",
          "  pszRemoteComputerName - REMOTEPC", "  pszRemoteQueueName    - REMOTEQ",
          "  pszBackupComputerName  - ", "  pszBackupQueueName    - ", "  pszQueueSetup    - "}},
        {"0", {}},
        {"1", {}},
        {"2", {}},
    };
    std::string script;
    for (auto &c : cases)
        script += QuerySteps("TESTQ", c.level);
    Transcript t = root.Script(script);
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), sizeof cases / sizeof cases[0]) << t.out;
    for (size_t i = 0; i < t.logs.size(); ++i) {
        // The script needs the level as text and the size query needs it as a number, so the text
        // is kept and converted here.
        ULONG level = static_cast<ULONG>(atoi(cases[i].level));
        // The size is asked for after the script has run. That works because queries change
        // nothing, so the queue still holds the same single job.
        std::vector<std::string> want = {F("SplQueryQueue Err=0, cbNeeded=%u", QueueNeeded("TESTQ", level))};
        want = want + cases[i].lines;
        EXPECT_EQ(t.logs[i], want) << "level " << level;
    }
}

TEST(QueryQueue, AQueueWithoutJobsEndsWithACountOfNoneAndFailuresGiveOneLine) {
    Root root;
    ASSERT_EQ(root.Script(CreateSteps("6", "TESTQ")).logs.size(), 1u);
    // Levels 4 and 7 would list jobs, but this queue has none. The other three queries fail for
    // different reasons: a missing queue gives 2150, level 9 gives 124 and an empty name gives 87.
    Transcript t = root.Script(QuerySteps("TESTQ", "4") + QuerySteps("TESTQ", "7") + QuerySteps("NOSUCHQ", "3") +
                               QuerySteps("TESTQ", "9") + QuerySteps("", "3"));
    ASSERT_EQ(t.logs.size(), 5u) << t.out;
    std::vector<std::string> head = {F("SplQueryQueue Err=0, cbNeeded=%u", QueueNeeded("TESTQ", 4))};
    // With no jobs, level 4 prints exactly the level-3 lines and stops after the count.
    EXPECT_EQ(t.logs[0], head + TestQueueLines(0));
    EXPECT_EQ(t.logs[1].back(), "Job count in this queue is 0");
    // One call line and the thirteen lines of TestQueueLines make 14, so no job line can have
    // slipped in.
    EXPECT_EQ(t.logs[1].size(), 14u);
    EXPECT_EQ(t.logs[2], std::vector<std::string>{"SplQueryQueue Err=2150, cbNeeded=0"});
    EXPECT_EQ(t.logs[3], std::vector<std::string>{"SplQueryQueue Err=124, cbNeeded=0"});
    EXPECT_EQ(t.logs[4], std::vector<std::string>{"SplQueryQueue Err=87, cbNeeded=0"});
}

// The computer name goes in field 320 in every call, even when empty, so one row's computer can't
// affect the next. An empty name is what the tests use for the spooler under test.
std::string ControlSteps(ULONG cmd, const char *computer, const char *queue) {
    return F("menu %u\nset 320 %s\nset 380 %s\npress 1\n", cmd, Q(computer).c_str(), Q(queue).c_str());
}

TEST(QueueControl, EachActionReportsItsOutcome) {
    Root root;
    // The two jobs are needed for the refusal below: deleting VXQUEUE1 gives 2163 while it still
    // holds them.
    ASSERT_NE(root.Submit("VXQUEUE1", "a"), 0u);
    ASSERT_NE(root.Submit("VXQUEUE1", "b"), 0u);
    // The rows change one queue step by step, so their order counts. The delete is refused at
    // first, works once the purge has removed the jobs, and then gives 2150 because the queue is
    // gone. Releasing vxqueue1 shows that the spooler ignores case and that the message repeats
    // the name as typed. Codes 53 and 87 have no text here and appear as a bare Errorcode.
    struct Case {
        ULONG cmd;
        const char *computer, *queue, *line;
    } cases[] = {
        {256, "", "VXQUEUE1", "Queue VXQUEUE1 was held."},
        {256, "", "NOSUCHQ", "2150 - Queue does not exist."},
        {236, "", "VXQUEUE1", "2163 - This operation can't be performed on the print queue."},
        {286, "", "vxqueue1", "Queue vxqueue1 was released."},
        {286, "", "NOSUCHQ", "2150 - Queue does not exist."},
        {266, "", "NOSUCHQ", "2150 - Queue does not exist."},
        {236, "", "NOSUCHQ", "2150 - Queue does not exist."},
        {256, "ELSEWHERE", "VXQUEUE1", "Errorcode = 53"},
        {236, "ELSEWHERE", "VXQUEUE1", "Errorcode = 53"},
        {266, "", "", "Errorcode = 87"},
        {266, "", "VXQUEUE1", "Queue VXQUEUE1 was purged."},
        {236, "", "VXQUEUE1", "Queue VXQUEUE1 was deleted."},
        {236, "", "VXQUEUE1", "2150 - Queue does not exist."},
    };
    std::string script;
    for (auto &c : cases)
        script += ControlSteps(c.cmd, c.computer, c.queue);
    Transcript t = root.Script(script);
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), sizeof cases / sizeof cases[0]) << t.out;
    for (size_t i = 0; i < t.logs.size(); ++i)
        EXPECT_EQ(t.logs[i], std::vector<std::string>{cases[i].line}) << i;
}

TEST(QueueControl, HoldAndReleaseReachTheSpooler) {
    Root root;
    // The hold and the release are run as separate scripts, so the status can be read from the
    // spooler after each one.
    root.Script(ControlSteps(256, "", "VXQUEUE2"));
    // The mask leaves out other bits in fsStatus, which could otherwise make the comparison fail.
    EXPECT_EQ(Queue("VXQUEUE2").q3().fsStatus & PRQ_STATUS_MASK, PRQ_PAUSED);
    root.Script(ControlSteps(286, "", "VXQUEUE2"));
    EXPECT_EQ(Queue("VXQUEUE2").q3().fsStatus & PRQ_STATUS_MASK, PRQ_ACTIVE);
}

// Button 1 on input dialog 300 opens the set dialog, so steps appended by a caller act on that
// one. The level chooses the fields offered there and the record that is sent.
std::string SetSteps(const char *queue, const char *level) {
    return std::string("menu 296\nset 380 ") + Q(queue) + "\nset 340 " + Q(level) + "\npress 1\n";
}

TEST(SetQueue, ShowsTheQueueAndCountsTheCheckedBoxes) {
    Root root;
    // Field 751 holds the number of the parameter to send: NULL at first, the number of a single
    // checked box, 0 for two and empty for none. Thus 716 gives 9, adding 710 gives 0, and
    // clearing 716 leaves 2. At level 6, box 721 gives 15, adding 722 gives 0, and clearing 721
    // leaves 16.
    Transcript t = root.Script(SetSteps("VXQUEUE1", "3") +
                               "expect field 702 \"\"\n"
                               "expect field 704 \"VXQUEUE1\"\n"
                               "expect field 730 \"5\"\nexpect field 731 \"0\"\nexpect field 732 \"0\"\n"
                               "expect field 733 \"\"\nexpect field 734 \"VXQPROC\"\nexpect field 735 \"\"\n"
                               "expect field 736 \"Null printer queue\"\nexpect field 737 \"4\"\n"
                               "expect field 738 \"PRINTER1\"\nexpect field 739 \"XKENULL.XKE Null Printer\"\n"
                               "expect field 741 \"\"\n"
                               "expect field 751 \"NULL\"\n"
                               "check 716\nexpect field 751 \"9\"\n"
                               "check 710\nexpect field 751 \"0\"\n"
                               "uncheck 716\nexpect field 751 \"2\"\n"
                               "uncheck 710\nexpect field 751 \"\"\n"
                               "check 720\nexpect field 751 \"\"\n"   // 720 is never counted
                               "check 721\nexpect field 751 \"\"\n"   // 721 and 722 count at level 6 only
                               "check 719\nexpect field 751 \"13\"\n" // the last checked in table order
                               "check 713\nexpect field 751 \"0\"\n"
                               "press 2\n" +
                               SetSteps("VXQUEUE1", "6") +
                               "expect field 741 \"\"\n"
                               "check 721\nexpect field 751 \"15\"\n"
                               "check 722\nexpect field 751 \"0\"\n"
                               "uncheck 721\nexpect field 751 \"16\"\n"
                               "check 720\nexpect field 751 \"16\"\n"
                               "press 2\n" +
                               SetSteps("NOSUCHQ", "3") + // a failed query leaves the fields empty
                               "expect field 704 \"\"\nexpect field 730 \"\"\nexpect field 751 \"\"\n"
                               "press 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Each opening shows input dialog 300 and then set dialog 700. The last pair matters most: the
    // set dialog still opens for a queue that doesn't exist.
    EXPECT_EQ(t.dialogs, (std::vector<ULONG>{300, 700, 300, 700, 300, 700}));
}

TEST(SetQueue, OneParameterGoesAloneAndATypedNumberOverridesTheCount) {
    Root root;
    // In the second opening both boxes are checked, so 751 would send more than one value. The 2
    // typed over it is the number box 710 has by itself, so the priority goes out and the comment
    // stays behind.
    Transcript t = root.Script(SetSteps("VXQUEUE1", "3") + "check 716\nset 736 \"Only the comment\"\npress 1\n" +
                               // Two boxes give 0, but the tester types 2: only the priority is sent.
                               SetSteps("VXQUEUE1", "3") +
                               "check 710\nset 730 \"7\"\ncheck 716\nset 736 \"Not sent\"\n"
                               "expect field 751 \"0\"\nset 751 \"2\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.logs.size(), 4u) << t.out; // the set dialog and the input dialog each publish
    for (auto &l : t.logs)
        EXPECT_EQ(l, std::vector<std::string>{"SplSetQueue is sucessful."});
    QueueView v = Queue("VXQUEUE1");
    // Priority 7 comes from the second set. The comment is still the one from the first, which
    // proves that the text typed next to box 716 the second time wasn't sent.
    EXPECT_EQ(v.q3().uPriority, 7);
    EXPECT_STREQ(v.q3().pszComment, "Only the comment");
    EXPECT_EQ(v.q3().fsType, PRQ_TYPE_APPDEFAULT); // untouched
}

TEST(SetQueue, TheWholeRecordCarriesWhatEarlierOpeningsRead) {
    Root root;
    // First a one-parameter set stores the comment in the record; then a
    // set with no box checked sends the whole record: the kept comment, and
    // zero for every field never read (the type among them).
    Transcript t = root.Script(SetSteps("VXQUEUE2", "3") + "check 716\nset 736 \"Kept comment\"\npress 1\n" +
                               SetSteps("VXQUEUE1", "3") + "set 736 \"Typed but unchecked\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    QueueView v = Queue("VXQUEUE1");
    EXPECT_STREQ(v.q3().pszComment, "Kept comment");
    // VXQUEUE1 starts with type 4, as the display test shows, so 0 here is the effect of the whole
    // record.
    EXPECT_EQ(v.q3().fsType, 0);
    // The record's priority is zero as well, but the queue ends up with the default, so a zero
    // priority isn't stored as it stands.
    EXPECT_EQ(v.q3().uPriority, PRQ_DEF_PRIORITY);
    EXPECT_STREQ(v.q3().pszPrinters, "PRINTER1"); // a null text keeps the queue's own
}

TEST(SetQueue, AFailedSetShowsTheBoxAndKeepsTheDialogOpen) {
    Root root;
    // There is no menu step after the failure, so the second press can only work if the dialog is
    // still open. Box 710 is still checked as well, which means that only the new priority, 9, is
    // sent.
    Transcript t = root.Script(SetSteps("VXQUEUE1", "3") +
                               "check 710\nset 730 \"12\"\npress 1\n" // priority 12 is refused
                               "expect title \"PrnprobeErr\"\n"
                               "expect box \"SplSetQueue failed, rc = 87 \"\n"
                               "expect field 730 \"12\"\n" // still dialog 700
                               "set 730 \"9\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Must hold before boxes[0] is read. A single box also shows that the second press raised no
    // further one.
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].lines, std::vector<std::string>{"SplSetQueue failed, rc = 87 "});
    EXPECT_EQ(t.Log(), std::vector<std::string>{"SplSetQueue is sucessful."});
    EXPECT_EQ(Queue("VXQUEUE1").q3().uPriority, 9);
}

TEST(SetQueue, RemoteNamesAreSetAtLevelSix) {
    Root root;
    // Boxes 721 and 722 count at level 6 only, so both openings use it. The first sets the remote
    // computer by itself. The second finds that name in field 741, which shows it was read back,
    // and then sets the remote queue.
    Transcript t = root.Script(SetSteps("VXQUEUE1", "6") + "check 721\nset 741 \"FARPC\"\npress 1\n" +
                               SetSteps("VXQUEUE1", "6") + "expect field 741 \"FARPC\"\n"
                                                           "check 722\nset 742 \"FARQ\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    QueueView v = Queue("VXQUEUE1", 6);
    const PRQINFO6 &q = *reinterpret_cast<const PRQINFO6 *>(v.buf.data());
    // The first name must survive the second set, since that one sent a single parameter.
    EXPECT_STREQ(q.pszRemoteComputerName, "FARPC");
    EXPECT_STREQ(q.pszRemoteQueueName, "FARQ");
}

TEST(SetQueue8, ShowsTheSettingsAndSetsTheSetupTextOrTheWholeRecord) {
    Root root;
    // The first opening checks 615, so parameter 17, the setup text, goes alone and the typed
    // comment is dropped. The second checks nothing and sends all that stands in the fields. That
    // differs from level 3, where text typed without its box isn't sent. The 9 typed into 751 has
    // no effect, as both the comment and the job limit arrive.
    Transcript t = root.Script(SetSteps("VXQUEUE1", "8") +
                               "expect field 704 \"VXQUEUE1\"\nexpect field 618 \"4\"\nexpect field 619 \"0\"\n"
                               "expect field 637 \"0\"\nexpect field 636 \"0\"\nexpect field 736 \"Null printer queue\"\n"
                               "expect field 639 \"LPT1\"\nexpect field 739 \"XKENULL.XKE Null Printer\"\n"
                               "expect field 751 \"NULL\"\n"
                               "check 615\nexpect field 751 \"17\"\n"
                               "uncheck 615\nexpect field 751 \"\"\n"
                               "check 615\nset 646 \"DUPLEX=ON\"\nset 736 \"Not sent\"\npress 1\n" +
                               // No box: the whole record, whatever 751 says.
                               SetSteps("VXQUEUE1", "8") +
                               "expect field 646 \"DUPLEX=ON\"\n"
                               "set 751 \"9\"\nset 636 \"25\"\nset 736 \"Whole record\"\npress 1\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Two openings, each published once by the set dialog and once by the input dialog, make four
    // logs.
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    EXPECT_EQ(t.Log(), std::vector<std::string>{"SplSetQueue is sucessful."});
    QueueView v = Queue("VXQUEUE1", 8);
    // The setup text was only read back in the second opening and not typed again, so sending the
    // whole record must have carried it along unchanged.
    EXPECT_STREQ(v.q8().pszQueueSetup, "DUPLEX=ON");
    EXPECT_STREQ(v.q8().pszComment, "Whole record");
    EXPECT_EQ(v.q8().ulMaxJobs, 25u);
}

TEST(SetQueue8, AFailedSetShowsStringThree) {
    Root root;
    // Button 2 is needed at the end because the refusal leaves the set dialog open.
    Transcript t = root.Script(SetSteps("VXQUEUE1", "8") + "set 637 \"64\"\npress 1\n" // no such setting bit
                                                           "expect box \"SplSetQueue failed, rc = 87 \"\n"
                                                           "press 2\n");
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // The set dialog publishes nothing when its only attempt fails and it is then cancelled, so
    // the one log left has no lines.
    ASSERT_EQ(t.logs.size(), 1u); // the input dialog's publish only
    EXPECT_TRUE(t.Log().empty());
}

} // namespace
