// Enumeration tests: printers by kind, queue processors, drivers, and
// queues, print devices and ports at each level.
#include "script_run.h"

#include <string>
#include <vector>

using namespace spltest;

namespace {

// Runs the enumeration dialogs from scripts and compares the published logs line by line with
// lists built here. Totals and byte counts in those lists come mostly from direct Spl calls made
// in the same Root, so they follow whatever the spooler holds. Helpers turn the counts into the
// lines for the calls a listing makes, builders add the lines of the entries, and this operator+
// joins the pieces. It appends b to its own copy of a, so pieces such as q1 can go into several
// expected logs unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Both start at zero, so a call that fails without writing them still yields defined numbers.
struct Counts {
    ULONG total = 0, needed = 0;
};

// Asks for sizes: with a null buffer of 0 bytes there is no room for entries, but the total and
// the bytes needed are still reported. The call's result is dropped, since an error is the normal
// outcome when there is something to list. Enum functions with extra arguments are wrapped in a
// lambda that takes just these five.
template <class Call> Counts Count(Call call) {
    Counts c;
    ULONG returned = 0;
    call(nullptr, 0, &returned, &c.total, &c.needed);
    return c;
}

// The lambda may capture level by reference because Count runs it before this function returns.
Counts QueueCounts(ULONG level) {
    return Count([&](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
        return SplEnumQueue("", level, p, cb, r, t, n, nullptr);
    });
}

// Opens the dialog of a command, types the level into field 340 and presses OK. The temporary
// string from Q lives until F has finished formatting, so its c_str() stays valid for the call.
std::string EnumSteps(ULONG cmd, const char *level) {
    return F("menu %u\nset 340 %s\npress 1\n", cmd, Q(level).c_str());
}

// Expected head of a queue listing: a first call without room that ends in 2123, then a second
// that returns each entry. With two queues at level 5 that is cTotal=2, cReturned=0, then
// cTotal=2, cReturned=2. The counts are read when this runs, so queues and jobs must be the same
// as when the script ran. It needs at least one queue: with none, the first call succeeds and no
// second line follows.
std::vector<std::string> QueueCalls(ULONG level) {
    Counts c = QueueCounts(level);
    return {F("SplEnumQueue ulErr=2123, ulLevel=%u, cTotal=%u, cReturned=0, cbNeeded=%u", level, c.total, c.needed),
            F("SplEnumQueue ulErr=0, cTotal=%u, cReturned=%u, cbNeeded=%u", c.total, c.total, c.needed)};
}

// Gives twelve lines in log order; the comparison is exact, so trailing blanks count. Element 2
// states 0 jobs, and a caller whose queue holds jobs must replace it.
std::vector<std::string> Queue3(const char *name, const char *comment, const char *printer, int type) {
    return {std::string("Queue info: name - ") + name,
            F("  priority - 5  starttime - 0  endtime - 0 fsType - %X", type),
            "  fsStatus - 0  cJobs - 0 ",
            "  pszSepFile    - ",
            "  pszPrProc     - VXQPROC",
            "  pszParms      - ",
            std::string("  pszComment    - ") + comment,
            std::string("  pszPrinters   - ") + printer,
            "  pszDriverName - XKENULL.XKE Null Printer",
            "  pDriverData->cb -           56",
            "  pDriverData->lVersion -     1",
            "  pDriverData->szDeviceName - XKE Null Printer"};
}

// Level 4 labels and spaces its lines differently from Queue3, so the two lists cannot share text.
// The job count appears twice, in the fsStatus line and in the thirteenth line, after which the
// lines of the jobs follow.
std::vector<std::string> Queue4(const char *name, const char *comment, const char *printer, int type, int jobs) {
    return {std::string("Queue info:     name       - ") + name,
            F("  priority - 5  starttime - 0  endtime - 0 fsRenderLocal - %X", type),
            F("  fsStatus - 0  cJobs - %d ", jobs),
            "  pszSepFile   - ",
            "  pszPrProc    - VXQPROC",
            "  pszParms     - ",
            std::string("  pszComment   - ") + comment,
            std::string("  pszPrinters  - ") + printer,
            "  pszDriverName- XKENULL.XKE Null Printer",
            "  pDriverData->cb          - 56",
            "  pDriverData->lVersion    - 1",
            "  pDriverData->szDeviceName- XKE Null Printer",
            F("Job count in this queue is %d", jobs)};
}

TEST(EnumQueues, EachLevelListsEveryQueue) {
    Root root;
    // The text is twelve characters long, which gives Size = 12 below. Submitting to the second
    // queue leaves VXQUEUE1 empty, so the listings cover a queue with a job and one without.
    ULONG job = root.Submit("VXQUEUE2", "twelve bytes", "--doc Listed --user dave");
    // Without a job id the expected lines below cannot be built, so the test ends here.
    ASSERT_NE(job, 0u);
    // The submit time is not known beforehand, so it is read back and used twice, as a raw number
    // and as a date.
    ULONG stamp = Submitted("VXQUEUE2", job);
    std::vector<std::string> job2 = {F("Job ID      = %u", job),
                                     "  Job Priority= 50",
                                     "  User Name   = dave",
                                     "  Position    = 1",
                                     "  Status      = 0",
                                     F("  Submitted   = %u", stamp),
                                     DateLine("  Submitted    = %d:%d:%d  %d/%d/%d ", stamp),
                                     "  Size        = 12",
                                     "  Comment     = ",
                                     "  Document    = Listed"};
    std::vector<std::string> q1 = Queue3("VXQUEUE1", "Null printer queue", "PRINTER1", 4);
    std::vector<std::string> q2 = Queue3("VXQUEUE2", "Second null printer queue", "PRINTER2", 0);
    // Queue3 writes 0 jobs; the job submitted above makes it 1 for this queue, at levels 3 and 6
    // alike.
    q2[2] = "  fsStatus - 0  cJobs - 1 ";
    // Level 6 adds this pair after the twelve lines of each queue, so it is expected once after q1
    // and once after q2.
    std::vector<std::string> remote = {"  pszRemoteComputerName - ", "  pszRemoteQueueName    - "};
    // The levels do not run in rising order: logs 0 to 7 hold levels 3, 6, 4, 5, 90, 8, 7 and 2. A
    // step added in the middle shifts the index of each log after it.
    Transcript t = root.Script(EnumSteps(246, "3") + EnumSteps(246, "6") + EnumSteps(246, "4") +
                               EnumSteps(246, "5") + EnumSteps(246, "90") + EnumSteps(246, "8") +
                               EnumSteps(246, "7") + EnumSteps(246, "2"));
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), 8u) << t.out;
    EXPECT_EQ(t.logs[0], QueueCalls(3) + q1 + q2);
    EXPECT_EQ(t.logs[1], QueueCalls(6) + q1 + remote + q2 + remote);
    EXPECT_EQ(t.logs[2], QueueCalls(4) + Queue4("VXQUEUE1", "Null printer queue", "PRINTER1", 4, 0) +
                             Queue4("VXQUEUE2", "Second null printer queue", "PRINTER2", 0, 1) + job2);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(t.logs[3], (QueueCalls(5) + std::vector<std::string>{"Queues are:", "             VXQUEUE1",
                                                                  "             VXQUEUE2"}));
    // One pair of lines for each of the two queues, with empty values; the queue names do not
    // appear at this level.
    EXPECT_EQ(t.logs[4], (QueueCalls(90) + std::vector<std::string>{"Remote Names are:", "RemoteComputerName - ",
                                                                   "RemoteQueueName    - ", "RemoteComputerName - ",
                                                                   "RemoteQueueName    - "}));
    EXPECT_EQ(t.logs[5], QueueCalls(8)); // another level: the counts only
    // Level 7: the twenty lines of the job follow the second queue's lines.
    ASSERT_EQ(t.logs[6].size(), 2u + 13 + 13 + 20);
    // Two call lines and 13 for each queue put the last queue line at 2 + 13 + 13 - 1 = 27. The
    // job starts at 28, its fifth line is at 32, and its twentieth and last is at 47.
    EXPECT_EQ(t.logs[6][27], "Job count in this queue is 1");
    EXPECT_EQ(t.logs[6][28], F("Job ID      = %u", job));
    EXPECT_EQ(t.logs[6][32], "  Status      = 0 PRJ_QS_QUEUED");
    EXPECT_EQ(t.logs[6][47], "  ulEndPage = 0");
    // Level 2 is accepted, as the second call succeeds, but like level 8 it adds no entry lines.
    EXPECT_EQ(t.logs[7], QueueCalls(2));
}

TEST(EnumQueues, NoQueuesGiveTheFirstLineOnlyAndLongListingsStopAtTheLastSlot) {
    Root root;
    // Command 236 takes both queues away first, so the listing finds none. Each step publishes a
    // log of its own, and the listing is the third.
    Transcript t = root.Script("menu 236\nset 380 \"VXQUEUE1\"\npress 1\nmenu 236\nset 380 \"VXQUEUE2\"\npress 1\n" +
                               EnumSteps(246, "3"));
    ASSERT_EQ(t.logs.size(), 3u) << t.out;
    // With nothing to list, the first call already ends in 0 and needs no bytes, so there is no
    // line for a second call.
    EXPECT_EQ(t.Log(), std::vector<std::string>{
                           "SplEnumQueue ulErr=0, ulLevel=3, cTotal=0, cReturned=0, cbNeeded=0"});

    // 30 queues of 9 lines each (no driver data) pass the log's 256 lines:
    // the listing stops there.
    for (int i = 0; i < 30; ++i) {
        // The string must stay alive through the create call, because q holds just a pointer to
        // its characters.
        std::string name = F("MANYQ%02d", i);
        // The other members stay zero or null; the listing below still shows priority 5 for such a
        // queue.
        PRQINFO3 q{};
        q.pszName = name.data();
        // A direct call in the same Root, so the next script lists these queues.
        ASSERT_EQ(SplCreateQueue("", 3, &q, sizeof q), 0u) << name;
    }
    t = root.Script(EnumSteps(246, "3"));
    ASSERT_EQ(t.logs.size(), 1u) << t.err;
    // All 30 queues would take 2 + 30 * 9 = 272 lines, 16 more than fit.
    ASSERT_EQ(t.Log().size(), 256u);
    EXPECT_EQ(t.Log()[2], "Queue info: name - MANYQ00");
    // Queue 28 starts at 2 + 28 * 9 = 254, so two of its nine lines still fit and MANYQ29 does not
    // appear.
    EXPECT_EQ(t.Log()[254], "Queue info: name - MANYQ28");
    EXPECT_EQ(t.Log()[255], "  priority - 5  starttime - 0  endtime - 0 fsType - 0");
}

TEST(EnumDevices, EachLevelListsEveryPrintDevice) {
    Root root;
    // The counts are taken before the script runs; they still hold afterwards because its steps
    // just list devices.
    Counts c0 = Count([](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
        return SplEnumDevice("", 0, p, cb, r, t, n, nullptr);
    });
    Counts c2 = Count([](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
        return SplEnumDevice("", 2, p, cb, r, t, n, nullptr);
    });
    Counts c3 = Count([](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
        return SplEnumDevice("", 3, p, cb, r, t, n, nullptr);
    });
    // The same pair of calls as for queues, but these lines name no level, so c has to come from
    // the level being compared.
    auto calls = [](Counts c) {
        return std::vector<std::string>{
            F("SplEnumDevice ulErr=2123, cTotal=%u, cReturned=0, cbNeeded=%u", c.total, c.needed),
            F("SplEnumDevice ulErr=0, cTotal=%u, cReturned=%u, cbNeeded=%u", c.total, c.total, c.needed)};
    };
    // Gives eight lines per device. The number n fills both the name and the port, so PRINTER2 is
    // expected on LPT2. A missing user name is written as (Null).
    auto device = [](int n, const char *comment, const char *drivers) {
        return std::vector<std::string>{F("Device info:pszPrinterName  - PRINTER%d", n),
                                        "  pszUserName - (Null)",
                                        F("  pszLogAddr  - LPT%d", n),
                                        "  uJobId      - 0   fsStatus - 0",
                                        "  pszStatus   - Idle",
                                        std::string("  pszComment  - ") + comment,
                                        std::string("  pszDrivers  - ") + drivers,
                                        "  time - 0  usTimeOut - 45"};
    };
    // Level 1 goes last, so logs 0 to 2 hold levels 0, 2 and 3.
    Transcript t = root.Script(EnumSteps(240, "0") + EnumSteps(240, "2") + EnumSteps(240, "3") +
                               EnumSteps(240, "1"));
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), 4u) << t.out;
    // The empty line that closes the name list is an element of the log and has to be expected, as
    // do the blanks after each name.
    EXPECT_EQ(t.logs[0], (calls(c0) + std::vector<std::string>{"Port names: ", "PRINTER1            ",
                                                              "PRINTER2            ", "PRINTER3            ", ""}));
    EXPECT_EQ(t.logs[1], (calls(c2) + std::vector<std::string>{"Device names: ", "PRINTER1              ",
                                                              "PRINTER2              ", "PRINTER3              ",
                                                              ""}));
    EXPECT_EQ(t.logs[2], calls(c3) + device(1, "XKE null printer on LPT1", "XKENULL.XKE Null Printer") +
                             device(2, "XKE null printer on LPT2", "XKENULL.XKE Null Printer") +
                             device(3, "XKE text printer on LPT3", "XKETEXT.XKE Text Printer"));
    // Level 1 is no device level: both calls answer so, and no entry follows.
    EXPECT_EQ(t.logs[3], (std::vector<std::string>{"SplEnumDevice ulErr=124, cTotal=0, cReturned=0, cbNeeded=0",
                                                   "SplEnumDevice ulErr=124, cTotal=0, cReturned=0, cbNeeded=0"}));
}

TEST(EnumPorts, LevelsZeroAndOneWithNullDriversShownAsNull) {
    Root root;
    Counts c0 = Count([](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
        return SplEnumPort("", 0, p, cb, r, t, n, nullptr);
    });
    Counts c1 = Count([](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
        return SplEnumPort("", 1, p, cb, r, t, n, nullptr);
    });
    // The two lines are worded differently: the first says Bytes Needed, the second just Needed.
    auto calls = [](Counts c) {
        return std::vector<std::string>{
            F("SplEnumPort Err=2123, Total=%u, Returned=0, Bytes Needed=%u", c.total, c.needed),
            F("SplEnumPort Err=0, Total=%u, Returned=%u, Needed=%u", c.total, c.total, c.needed)};
    };
    // The same blanks end each level 1 line whatever its length, so they are a fixed tail and not
    // padding to a column.
    const char *pad = "              ";
    Transcript t = root.Script(EnumSteps(244, "0") + EnumSteps(244, "1") + EnumSteps(244, "2"));
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), 3u) << t.out;
    EXPECT_EQ(t.logs[0], (calls(c0) + std::vector<std::string>{"Port names:", "LPT1            ", "LPT2            ",
                                                              "LPT3            ", "COM1            ",
                                                              "COM2            ", "VXNET1            ", ""}));
    // The COM ports have neither driver nor path, and both are written as (Null).
    EXPECT_EQ(t.logs[1], (calls(c1) + std::vector<std::string>{
                                         "Port names: ",
                                         std::string("Port - LPT1, Driver - PARALLEL Path - C:\\CALYX\\DLL\\PARALLEL.PDR") + pad,
                                         std::string("Port - LPT2, Driver - PARALLEL Path - C:\\CALYX\\DLL\\PARALLEL.PDR") + pad,
                                         std::string("Port - LPT3, Driver - PARALLEL Path - C:\\CALYX\\DLL\\PARALLEL.PDR") + pad,
                                         std::string("Port - COM1, Driver - (Null) Path - (Null)") + pad,
                                         std::string("Port - COM2, Driver - (Null) Path - (Null)") + pad,
                                         std::string("Port - VXNET1, Driver - HPPD Path - C:\\CALYX\\DLL\\HPPD.PDR") + pad,
                                         ""}));
    EXPECT_EQ(t.logs[2].size(), 2u); // another level: the counts only
}

TEST(EnumDrivers, ListsTheDriverNames) {
    Root root;
    Counts c = Count([](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
        return SplEnumDriver("", 0, p, cb, r, t, n, nullptr);
    });
    // The first run leaves field 340 alone and expects its preset 0; the second types 7, a level
    // this call refuses.
    Transcript t = root.Script("menu 241\nexpect field 340 \"0\"\npress 1\n" + EnumSteps(241, "7"));
    EXPECT_EQ(t.status, 0) << t.err;
    ASSERT_EQ(t.logs.size(), 2u) << t.out;
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{
                             F("SplEnumDriver Err=2123, Total=%u, Bytes Needed=%u", c.total, c.needed),
                             F("SplEnumDriver=0, Total=%u, Returned=%u, Bytes Needed=%u", c.total, c.total, c.needed),
                             "Driver name - XKENULL", "Driver name - XKETEXT"}));
    // A refused level ends in 124 and not 2123, and the listing stops after one line. Devices
    // differ: there a refused level gives two lines.
    EXPECT_EQ(t.logs[1], (std::vector<std::string>{"SplEnumDriver Err=124, Total=0, Bytes Needed=0"}));
}

TEST(EnumQueueProcessors, ListsTheNamesFromTheButtonFocusedDialog) {
    Root root;
    Transcript t = root.Script("menu 247\nexpect field 370 \"Queue Name:\"\nexpect field 340 \"0\"\npress 1\n" +
                               EnumSteps(247, "9"));
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.logs.size(), 2u) << t.out;
    ULONG r = 0, tot = 0, cb = 0;
    // This call has no room for entries, so r is not used below. The total stands for the returned
    // count as well, since the dialog is expected to fetch the whole list.
    SplEnumQueueProcessor("", 0, nullptr, 0, &r, &tot, &cb, nullptr);
    // There is one call line here, not two: the sizing call leaves no line in this log.
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{
                             F("SplEnumQueueProcessor Err=0, Total=%u, Returned=%u, Needed=%u", tot, tot, cb),
                             "Queue Processor name - VXQPROC", "Queue Processor name - VXQPLAIN"}));
    // A level the spooler refuses: no needed size, so the second call is made and fails.
    EXPECT_EQ(t.logs[1], (std::vector<std::string>{"SplEnumQueueProcessor Err=124, Total=0, Returned=0, Needed=0"}));
}

TEST(EnumPrinters, TheCheckedKindsAreSummedAndEachEntryTakesTwoLines) {
    Root root;
    // Each row pairs the boxes to check with the flags they must add up to. Boxes 502 and 503
    // occur together, so the rows do not tell which kind belongs to which. The last row checks no
    // box and asks with flags of 0.
    struct Case {
        const char *boxes;
        ULONG fl;
    } cases[] = {{"check 501\n", SPL_PR_QUEUE},
                 {"check 502\ncheck 503\n", SPL_PR_DIRECT_DEVICE | SPL_PR_QUEUED_DEVICE},
                 {"check 501\ncheck 502\ncheck 503\ncheck 504\n", SPL_PR_ALL},
                 {"", 0}};
    // One script runs the rows in order, so log i belongs to cases[i].
    std::string script;
    for (auto &c : cases)
        script += std::string("menu 245\nexpect field 507 \"\"\n") + c.boxes + "press 1\n";
    // Goes last, so the name typed into 507 cannot reach the empty-field expectations of the rows
    // above.
    script += "menu 245\nset 507 \"ELSEWHERE\"\ncheck 501\npress 1\n";
    Transcript t = root.Script(script);
    EXPECT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    ASSERT_EQ(t.logs.size(), 5u) << t.out;
    for (size_t i = 0; i < 4; ++i) {
        // What the spooler lists for these kinds, decoded here on its own.
        ULONG r = 0, tot = 0, cb = 0;
        // Sizing call: cb sets the buffer size below, while r and tot are passed again to the
        // second call.
        SplEnumPrinter("", 0, cases[i].fl, nullptr, 0, &r, &tot, &cb, nullptr);
        // If no size is reported, the buffer still gets 16384 bytes, so the second call has room.
        // It must outlive p, which points into it.
        std::vector<BYTE> buf(cb ? cb : 16384);
        APIRET rc = SplEnumPrinter("", 0, cases[i].fl, buf.data(), buf.size(), &r, &tot, &cb, nullptr);
        // rc and r go into the expected text instead of being asserted, so the log must agree with
        // the direct call whatever that returns.
        std::vector<std::string> want = {F("SplEnumPrinter = %u, Queue count returned = %u", rc, r),
                                         F("Total count = %u, Bytes needed = %u", tot, cb)};
        const PRINTERINFO *p = reinterpret_cast<const PRINTERINFO *>(buf.data());
        // Walks r, the entries placed in the buffer, and not tot, which can be larger when the
        // room is short.
        for (ULONG k = 0; k < r; ++k) {
            // An flType of exactly 1 is labelled a queue; other values, such as 2 and 4, are
            // labelled printers.
            want.push_back(F("%s - %s  flType - %X  Local name - %s", p[k].flType == 1 ? "Queue Name" : "Printer Name",
                             p[k].pszPrintDestinationName, p[k].flType, p[k].pszLocalName));
            want.push_back(F("Computer Name - %s Description - %s",
                             p[k].pszComputerName ? p[k].pszComputerName : "(Null)", p[k].pszDescription));
        }
        EXPECT_EQ(t.logs[i], want) << i;
    }
    // Fixed lines back up the computed ones. Index 2 is the first line after the two lines of
    // counts.
    EXPECT_EQ(t.logs[0][2], "Queue Name - VXQUEUE1  flType - 1  Local name - VXQUEUE1");
    // Searched for instead of indexed, so these two checks do not depend on the order of the
    // printers. Find gives -1 when the line is missing.
    EXPECT_NE(Find(t.logs[1], "Printer Name - PRINTER3  flType - 2  Local name - PRINTER3"), -1);
    EXPECT_NE(Find(t.logs[1], "Printer Name - PRINTER1  flType - 4  Local name - PRINTER1"), -1);
    // A failing first call that needs no bytes still leads to the second call.
    EXPECT_EQ(t.logs[4], (std::vector<std::string>{"SplEnumPrinter = 53, Queue count returned = 0",
                                                   "Total count = 0, Bytes needed = 0"}));
}

} // namespace
