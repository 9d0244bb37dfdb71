// Error codes: objects that do not exist, refused operations, and every kind
// of bad input (names, levels, buffers, sizes, parameter numbers, pointers).
#include "spl_fixture.h"

#include <functional>

namespace {

// Gives each test one job in VXQUEUE1 that exists and is waiting, so that a call can be wrong in
// exactly one respect while its other arguments are good. VXQUEUE2 starts without jobs.
class Errors : public SplTest {
protected:
    void SetUp() override {
        SplTest::SetUp();
        job_ = Submit("VXQUEUE1", 64);
        ASSERT_NE(job_, 0u);
    }
    ULONG job_ = 0;
};

// A text that ends exactly at the end of a readable page, with no zero:
// reading one byte further faults.
const char *UnterminatedAtPageEnd() {
    // The static initialiser runs once, and the mapping is never released, so the returned pointer
    // stays valid for the whole process.
    static char *page = [] {
        void *p = mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Takes all access away from the second half of the mapping, so that the byte after the
        // first 4096 faults when it is read.
        mprotect(static_cast<char *>(p) + 4096, 4096, PROT_NONE);
        memset(p, 'Q', 4096);
        return static_cast<char *>(p);
    }();
    // Leaves eight readable characters: a reader looking for the zero gets eight times 'Q' and
    // faults on the ninth byte.
    return page + 4096 - 8;
}

// One call with everything but a name filled in. The code for an unknown name is stored with it
// because it depends on what was named: a queue, a device or a driver.
struct NameCall {
    const char *what;
    std::function<APIRET(PCSZ)> call;
    APIRET notFound;
};

std::vector<NameCall> NameCalls(ULONG job) {
    // Static, so the lambdas can use it without capturing it and it is still there when they run,
    // after this function has returned.
    static char value[] = "comment";
    // Calls that delete or purge can stand in this table because the names tried on them either
    // are malformed or match nothing, so the shared setup survives the whole run.
    return {
        {"SplQueryQueue", [](PCSZ n) { ULONG need; return SplQueryQueue(nullptr, n, 3, nullptr, 0, &need); },
         NERR_QNotFound},
        {"SplSetQueue", [](PCSZ n) { return SplSetQueue(nullptr, n, 3, value, 256, PRQ_COMMENT_PARMNUM); },
         NERR_QNotFound},
        {"SplDeleteQueue", [](PCSZ n) { return SplDeleteQueue(nullptr, n); }, NERR_QNotFound},
        {"SplHoldQueue", [](PCSZ n) { return SplHoldQueue(nullptr, n); }, NERR_QNotFound},
        {"SplReleaseQueue", [](PCSZ n) { return SplReleaseQueue(nullptr, n); }, NERR_QNotFound},
        {"SplPurgeQueue", [](PCSZ n) { return SplPurgeQueue(nullptr, n); }, NERR_QNotFound},
        {"SplEnumJob", [](PCSZ n) {
             ULONG r, t, need;
             return SplEnumJob(nullptr, n, 2, nullptr, 0, &r, &t, &need, nullptr);
         }, NERR_QNotFound},
        {"SplQueryJob", [job](PCSZ n) { ULONG need; return SplQueryJob(nullptr, n, job, 2, nullptr, 0, &need); },
         NERR_QNotFound},
        {"SplHoldJob", [job](PCSZ n) { return SplHoldJob(nullptr, n, job); }, NERR_QNotFound},
        {"SplQueryJobFile", [job](PCSZ n) {
             char file[CCHMAXPATH];
             return SplQueryJobFile(nullptr, n, job, file);
         }, NERR_QNotFound},
        {"SplCopyJob target", [job](PCSZ n) {
             ULONG id;
             // The source queue and job are good here, so the code can come only from the target
             // name.
             return SplCopyJob(nullptr, "VXQUEUE1", job, nullptr, n, &id);
         }, NERR_QNotFound},
        {"SplQueryDevice", [](PCSZ n) { ULONG need; return SplQueryDevice(nullptr, n, 3, nullptr, 0, &need); },
         NERR_DestNotFound},
        {"SplSetDevice", [](PCSZ n) { return SplSetDevice(nullptr, n, 3, value, 32, PRD_COMMENT_PARMNUM); },
         NERR_DestNotFound},
        {"SplControlDevice", [](PCSZ n) { return SplControlDevice(nullptr, n, PRD_PAUSE); }, NERR_DestNotFound},
        {"SplDeleteDevice", [](PCSZ n) { return SplDeleteDevice(nullptr, n); }, NERR_DestNotFound},
        {"SplQueryDriver printer", [](PCSZ n) {
             ULONG need;
             // This call takes two names, so it appears twice: here the driver is good and the
             // printer varies, and in the next entry it is the other way round.
             return SplQueryDriver(nullptr, "XKENULL", n, 2, nullptr, 0, &need);
         }, NERR_DestNotFound},
        {"SplQueryDriver driver", [](PCSZ n) {
             ULONG need;
             return SplQueryDriver(nullptr, n, "PRINTER1", 2, nullptr, 0, &need);
         }, NERR_DriverNotFound},
    };
}

TEST_F(Errors, EveryNameIsCheckedBeforeItIsUsed) {
    // The two neighbouring lengths pin the limit: 259 characters still make a well-formed name
    // that is merely unknown, while 260 make an invalid one.
    const std::string n259(259, 'Q'), n260(260, 'Q'), n5000(5000, 'Q');
    struct Bad {
        const char *what;
        PCSZ name;
        bool notFound; // a well-formed name that names nothing
    } bad[] = {
        {"null", nullptr, false},
        {"empty", "", false},
        {"unknown", "NOSUCHNAME", true},
        {"259 characters", n259.c_str(), true},
        {"260 characters", n260.c_str(), false},
        {"5000 characters", n5000.c_str(), false},
        {"unmapped", static_cast<PCSZ>(UnmappedPage()), false},
        {"unterminated at a page end", UnterminatedAtPageEnd(), false},
    };
    // Crosses 17 calls with 8 names, giving 136 combinations. The trace names both halves, as the
    // expectation line is the same for all of them.
    for (const NameCall &c : NameCalls(job_)) {
        for (const Bad &b : bad) {
            SCOPED_TRACE(std::string(c.what) + ", " + b.what);
            // A malformed name must give the same code everywhere. The call's own not-found code
            // is due only when the name could be read and was well formed.
            EXPECT_EQ(c.call(b.name), b.notFound ? c.notFound : ERROR_INVALID_PARAMETER);
        }
    }
}

TEST_F(Errors, JobsThatDoNotExistAnswerJobNotFound) {
    static char value[] = "x";
    // Covers 0, both sides of the 16-bit limit and the largest value. Ids beyond 16 bits must be
    // looked up whole and not cut: 65536 cut to 16 bits would be 0.
    for (ULONG id : {0u, 999u, 65535u, 65536u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        // The 7 makes the 0 expected after the query meaningful, since a failing call has to clear
        // the needed size and not leave it.
        ULONG need = 7, newId = 0;
        char file[CCHMAXPATH] = "";
        EXPECT_EQ(SplQueryJob(nullptr, "VXQUEUE1", id, 2, nullptr, 0, &need), NERR_JobNotFound);
        EXPECT_EQ(need, 0u);
        EXPECT_EQ(SplSetJob(nullptr, "VXQUEUE1", id, 3, value, 256, PRJ_COMMENT_PARMNUM), NERR_JobNotFound);
        EXPECT_EQ(SplHoldJob(nullptr, "VXQUEUE1", id), NERR_JobNotFound);
        EXPECT_EQ(SplReleaseJob(nullptr, "VXQUEUE1", id), NERR_JobNotFound);
        EXPECT_EQ(SplDeleteJob(nullptr, "VXQUEUE1", id), NERR_JobNotFound);
        EXPECT_EQ(SplCopyJob(nullptr, "VXQUEUE1", id, nullptr, "VXQUEUE2", &newId), NERR_JobNotFound);
        EXPECT_EQ(SplQueryJobFile(nullptr, "VXQUEUE1", id, file), NERR_JobNotFound);
        // The failed call must not have written a path, not even part of one.
        EXPECT_STREQ(file, "");
    }
    // A job is found only in its own queue.
    ULONG need = 0;
    // This job does exist, in VXQUEUE1, so the lookup has to use the queue and the id together.
    EXPECT_EQ(SplQueryJob(nullptr, "VXQUEUE2", job_, 2, nullptr, 0, &need), NERR_JobNotFound);
}

TEST_F(Errors, UnknownLevelsAnswerInvalidLevel) {
    ULONG need, r, t;
    // Large and zeroed, so the calls that take a record are given readable memory and the level is
    // what gets refused.
    char buf[256] = {};
    // Queue levels end at 8, and 90 is a special one, so the values sit just above the range and
    // on either side of 90.
    for (ULONG level : {9u, 10u, 89u, 91u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(SplQueryQueue(nullptr, "VXQUEUE1", level, nullptr, 0, &need), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplEnumQueue(nullptr, level, nullptr, 0, &r, &t, &need, nullptr), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplCreateQueue(nullptr, level, buf, sizeof buf), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", level, buf, sizeof buf, 0), ERROR_INVALID_LEVEL);
    }
    // Level 90 is good for SplEnumQueue alone, so the query has to refuse what the enumeration
    // accepts; that is why it is kept out of the loop above.
    EXPECT_EQ(SplQueryQueue(nullptr, "VXQUEUE1", 90, nullptr, 0, &need), ERROR_INVALID_LEVEL);
    // Level 1 lies in the gap between levels 0 and 2 of jobs and devices, so a plain test against
    // an upper limit would let it through.
    for (ULONG level : {1u, 5u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(level);
        EXPECT_EQ(SplQueryJob(nullptr, "VXQUEUE1", job_, level, nullptr, 0, &need), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplEnumJob(nullptr, "VXQUEUE1", level, nullptr, 0, &r, &t, &need, nullptr), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplQueryDevice(nullptr, "PRINTER1", level, nullptr, 0, &need), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplEnumDevice(nullptr, level, nullptr, 0, &r, &t, &need, nullptr), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplQueryDriver(nullptr, "XKENULL", "PRINTER1", level, nullptr, 0, &need), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplEnumDriver(nullptr, level, nullptr, 0, &r, &t, &need, nullptr), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplEnumPrinter(nullptr, level, SPL_PR_ALL, nullptr, 0, &r, &t, &need, nullptr),
                  ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplSetDevice(nullptr, "PRINTER1", level, buf, sizeof buf, 0), ERROR_INVALID_LEVEL);
        EXPECT_EQ(SplCreateDevice(nullptr, level, buf, sizeof buf), ERROR_INVALID_LEVEL);
    }
    // Level 2 can be queried for a job but not set, so setting needs a list of levels of its own.
    EXPECT_EQ(SplSetJob(nullptr, "VXQUEUE1", job_, 2, buf, sizeof buf, 0), ERROR_INVALID_LEVEL);
    // The first number past the range is used here: ports have levels 0 to 2, and queue processors
    // 0 and 1 in the next call.
    EXPECT_EQ(SplEnumPort(nullptr, 3, nullptr, 0, &r, &t, &need, nullptr), ERROR_INVALID_LEVEL);
    EXPECT_EQ(SplEnumQueueProcessor(nullptr, 2, nullptr, 0, &r, &t, &need, nullptr), ERROR_INVALID_LEVEL);
    EXPECT_EQ(SplSetDriver(nullptr, "XKENULL", "PRINTER1", 0, buf, sizeof buf, 0), ERROR_INVALID_LEVEL);
}

TEST_F(Errors, BadBuffersAndSizeAddressesAreRefused) {
    void *unmapped = UnmappedPage();
    // Readable but not writable, so a check that only tries to read the buffer would accept it and
    // the later write would fault.
    void *readOnly = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(readOnly, MAP_FAILED);
    ULONG need = 0, r = 0, t = 0;
    char buf[4096];
    // Null buffer with a size, null needed-size addresses.
    EXPECT_EQ(SplQueryQueue(nullptr, "VXQUEUE1", 3, nullptr, 100, &need), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplQueryQueue(nullptr, "VXQUEUE1", 3, buf, sizeof buf, nullptr), ERROR_INVALID_PARAMETER);
    // A single claimed byte is enough to make a null buffer wrong. Null with size 0 is the
    // ordinary way to ask for the size.
    EXPECT_EQ(SplQueryJob(nullptr, "VXQUEUE1", job_, 2, nullptr, 1, &need), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplQueryDevice(nullptr, "PRINTER1", 3, nullptr, 1, &need), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplQueryDriver(nullptr, "XKENULL", "PRINTER1", 2, nullptr, 1, &need), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplEnumQueue(nullptr, 3, nullptr, 10, &r, &t, &need, nullptr), ERROR_INVALID_PARAMETER);
    // Each of these three calls nulls one of the three result addresses in turn, with a good
    // buffer, so no check can stand in for another.
    EXPECT_EQ(SplEnumQueue(nullptr, 3, buf, sizeof buf, nullptr, &t, &need, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplEnumQueue(nullptr, 3, buf, sizeof buf, &r, nullptr, &need, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplEnumQueue(nullptr, 3, buf, sizeof buf, &r, &t, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    // The last argument has to be null; even a valid address is refused.
    EXPECT_EQ(SplEnumQueue(nullptr, 3, buf, sizeof buf, &r, &t, &need, buf), ERROR_INVALID_PARAMETER);
    // Buffers that cannot be written, and size addresses that cannot.
    EXPECT_EQ(SplQueryQueue(nullptr, "VXQUEUE1", 3, unmapped, 4096, &need), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplQueryQueue(nullptr, "VXQUEUE1", 3, readOnly, 4096, &need), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplQueryQueue(nullptr, "VXQUEUE1", 3, buf, sizeof buf, static_cast<PULONG>(unmapped)),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 4, readOnly, 4096, &r, &t, &need, nullptr), ERROR_INVALID_PARAMETER);
    // Here the buffer is good and the address for the returned count is not, so the results need
    // the same write check as the buffer.
    EXPECT_EQ(SplEnumDevice(nullptr, 3, buf, sizeof buf, static_cast<PULONG>(readOnly), &t, &need, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplQueryJobFile(nullptr, "VXQUEUE1", job_, static_cast<PSZ>(readOnly)), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplQueryJobFile(nullptr, "VXQUEUE1", job_, nullptr), ERROR_INVALID_PARAMETER);
    munmap(readOnly, 4096);
}

TEST_F(Errors, ComputerNamesOtherThanThisMachineAreUnreachable) {
    char host[256] = {};
    // One byte less than the array is offered, and the array is zeroed, so the name ends in a zero
    // even if it was cut short.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::string unc = std::string("\\\\") + host;
    ULONG need = 0;
    struct Case {
        const char *what;
        PCSZ computer;
        // NERR_BufTooSmall is the sign of success here: the call got past the computer name and on
        // to negotiating the size.
        APIRET rc;
    } cases[] = {
        {"null", nullptr, NERR_BufTooSmall},
        {"empty", "", NERR_BufTooSmall},
        {"this machine", host, NERR_BufTooSmall},
        {"this machine with backslashes", unc.c_str(), NERR_BufTooSmall},
        {"another machine with backslashes", "\\\\NOSUCHHOST", ERROR_BAD_NETPATH},
        {"another machine", "NOSUCHHOST", ERROR_BAD_NETPATH},
        {"unmapped", static_cast<PCSZ>(UnmappedPage()), ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplQueryQueue(c.computer, "VXQUEUE1", 3, nullptr, 0, &need), c.rc);
    }
}

TEST_F(Errors, ParameterNumbersOutOfRangeAreRefused) {
    USHORT number = 3;
    char text[] = "text";
    struct Case {
        const char *what;
        ULONG level, parm;
    } queueCases[] = {
        {"1", 3, 1}, {"7", 3, 7}, {"11", 3, 11}, {"15 at level 3", 3, 15}, {"16 at level 3", 3, 16},
        {"17 at level 3", 3, 17}, {"18", 6, 18}, {"2 at level 8", 8, 2}, {"100", 3, 100}, {"max", 6, 0xFFFFFFFF},
    };
    // The number's address is good in each case and the queue exists, which leaves the pairing of
    // level and parameter number to be refused.
    for (const Case &c : queueCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", c.level, &number, 256, c.parm), ERROR_INVALID_PARAMETER);
    }
    for (ULONG parm : {1u, 2u, 7u, 10u, 15u, 17u, 19u, 1000u}) {
        SCOPED_TRACE(parm);
        EXPECT_EQ(SplSetJob(nullptr, "VXQUEUE1", job_, 3, text, 256, parm), ERROR_INVALID_PARAMETER);
    }
    // The comment number is one that level 3 knows, but level 4 does not take it. The code differs
    // from that for level 2, which is refused as a level.
    EXPECT_EQ(SplSetJob(nullptr, "VXQUEUE1", job_, 4, text, 256, PRJ_COMMENT_PARMNUM), ERROR_INVALID_PARAMETER);
    // The cast gives the list a single element type; a braced list of mixed types would not
    // compile here.
    for (ULONG parm : {1u, 2u, 9u, static_cast<ULONG>(PRD_DRIVER_DATA_PARMNUM), 12u}) {
        SCOPED_TRACE(parm);
        EXPECT_EQ(SplSetDevice(nullptr, "PRINTER1", 3, text, 32, parm), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(SplSetDriver(nullptr, "XKENULL", "PRINTER1", 2, text, 256, 1), ERROR_INVALID_PARAMETER);
}

TEST_F(Errors, ParameterValuesAreChecked) {
    struct Case {
        const char *what;
        ULONG parm;
        USHORT value;
        ULONG cb;
    } queueCases[] = {
        {"priority 10", PRQ_PRIORITY_PARMNUM, 10, 256},
        {"start time 1440", PRQ_STARTTIME_PARMNUM, 1440, 256},
        {"until time 9999", PRQ_UNTILTIME_PARMNUM, 9999, 256},
        {"type 0x100", PRQ_TYPE_PARMNUM, 0x100, 256},
        {"one byte for a number", PRQ_PRIORITY_PARMNUM, 3, 1},
    };
    for (const Case &c : queueCases) {
        SCOPED_TRACE(c.what);
        // The cases are const and the call takes a writable address, so the value is copied first.
        USHORT v = c.value;
        EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, &v, c.cb, c.parm), ERROR_INVALID_PARAMETER);
    }
    // Values the spooler cannot find.
    char noPrinter[] = "PRINTER1,NOSUCH", noDriver[] = "NOSUCH.Device", noProc[] = "NOPROC";
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, noPrinter, 256, PRQ_PRINTERS_PARMNUM), NERR_DestNotFound);
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, noDriver, 256, PRQ_DRIVERNAME_PARMNUM), NERR_DriverNotFound);
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, noProc, 256, PRQ_PROCESSOR_PARMNUM), NERR_QProcNotFound);
    // A text whose zero lies past the stated size.
    char longText[40];
    // The zero lands at index 39. A stated size of 20 ends before it, and a size of 40 just
    // includes it, which is why the same text is refused first and then accepted.
    memset(longText, 'c', sizeof longText - 1);
    longText[sizeof longText - 1] = '\0';
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, longText, 20, PRQ_COMMENT_PARMNUM), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, longText, 40, PRQ_COMMENT_PARMNUM), NO_ERROR);
    // Driver data smaller than its header, or larger than its buffer.
    DRIVDATA dd{};
    // The block states its own length, so that has to be checked from both sides: 8 does not cover
    // the header, and the 400 further down claims more than the sizeof dd bytes handed over.
    dd.cb = 8;
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, &dd, sizeof dd, PRQ_DRIVERDATA_PARMNUM), ERROR_INVALID_PARAMETER);
    dd.cb = 400;
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, &dd, sizeof dd, PRQ_DRIVERDATA_PARMNUM), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, nullptr, 256, PRQ_DRIVERDATA_PARMNUM), ERROR_INVALID_PARAMETER);
    // Jobs: priority and position.
    for (USHORT v : {static_cast<USHORT>(0), static_cast<USHORT>(100)}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(SplSetJob(nullptr, "VXQUEUE1", job_, 3, &v, 256, PRJ_PRIORITY_PARMNUM), ERROR_INVALID_PARAMETER);
    }
    USHORT zero = 0;
    // Positions count from 1, so 0 is no place in the queue.
    EXPECT_EQ(SplSetJob(nullptr, "VXQUEUE1", job_, 3, &zero, 256, PRJ_POSITION_PARMNUM), ERROR_INVALID_PARAMETER);
    // Whole records shorter than the record.
    PRQINFO3 q{};
    // Parameter number 0 stands for the whole record, and a single missing byte is enough to
    // refuse it.
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, &q, sizeof q - 1, 0), ERROR_INVALID_PARAMETER);
    // Level 6 expects the longer PRQINFO6, so the size that suits level 3 is too short here.
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 6, &q, sizeof q, 0), ERROR_INVALID_PARAMETER);
    PRJINFO3 j{};
    EXPECT_EQ(SplSetJob(nullptr, "VXQUEUE1", job_, 3, &j, sizeof j - 1, 0), ERROR_INVALID_PARAMETER);
    PRDINFO3 d{};
    EXPECT_EQ(SplSetDevice(nullptr, "PRINTER1", 3, &d, sizeof d - 1, 0), ERROR_INVALID_PARAMETER);
    // A record whose text pointer points at nothing.
    q.pszComment = static_cast<PSZ>(UnmappedPage());
    EXPECT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 3, &q, sizeof q, 0), ERROR_INVALID_PARAMETER);
}

TEST_F(Errors, RefusedOperationsAnswerTheirCodes) {
    // The waiting job is not printing, so the device is idle and has nothing to delete or restart.
    EXPECT_EQ(SplControlDevice(nullptr, "PRINTER1", PRD_DELETE), NERR_DestIdle);
    EXPECT_EQ(SplControlDevice(nullptr, "PRINTER1", PRD_RESTART), NERR_DestIdle);
    EXPECT_EQ(SplControlDevice(nullptr, "PRINTER1", 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplDeleteDevice(nullptr, "PRINTER1"), NERR_DestInvalidOp) << "a queue prints on it";
    EXPECT_EQ(SplDeleteQueue(nullptr, "VXQUEUE1"), NERR_QInvalidOp) << "it holds a job";
    // The order of these three steps matters: release fails while the job is not held, the hold
    // then succeeds, and a second hold fails because of the first.
    EXPECT_EQ(SplReleaseJob(nullptr, "VXQUEUE1", job_), NERR_JobInvalidOp) << "not held";
    ASSERT_EQ(SplHoldJob(nullptr, "VXQUEUE1", job_), NO_ERROR);
    EXPECT_EQ(SplHoldJob(nullptr, "VXQUEUE1", job_), NERR_JobInvalidOp) << "held already";

    // A job being spooled belongs to its writer.
    std::string q = "VXQUEUE2";
    DEVOPENSTRUC dop{};
    // The structure keeps only the address of the text, so q must outlive the open call.
    dop.pszLogAddress = q.data();
    HSPL h = SplQmOpen("*", 1, reinterpret_cast<PQMOPENDATA>(&dop));
    ASSERT_NE(h, NULLHANDLE);
    // From here until the abort the document is neither ended nor closed, so its job counts as
    // still being spooled.
    ASSERT_TRUE(SplQmStartDoc(h, "open"));
    ULONG id = 0, need = 0, newId = 0;
    // Four elements leave room behind the first record for its texts, which are part of the size
    // the call needs.
    QMJOBINFO info[4];
    // The open handle is the way to learn the id, which is then tried from outside through the job
    // calls.
    ASSERT_EQ(SplQmGetJobID(h, 0, info, sizeof info, &need), NO_ERROR);
    id = info[0].ulJobID;
    EXPECT_EQ(SplDeleteJob(nullptr, "VXQUEUE2", id), NERR_JobInvalidOp);
    EXPECT_EQ(SplHoldJob(nullptr, "VXQUEUE2", id), NERR_JobInvalidOp);
    EXPECT_EQ(SplCopyJob(nullptr, "VXQUEUE2", id, nullptr, "VXQUEUE1", &newId), NERR_JobInvalidOp);
    // No finished job is in this queue; the one still being written is enough to keep it from
    // being deleted.
    EXPECT_EQ(SplDeleteQueue(nullptr, "VXQUEUE2"), NERR_QInvalidOp);
    // Aborting discards the job. That is why the id is unknown afterwards and the queue, now
    // empty, can be deleted.
    EXPECT_TRUE(SplQmAbort(h));
    EXPECT_EQ(SplQueryJob(nullptr, "VXQUEUE2", id, 0, nullptr, 0, &need), NERR_JobNotFound);
    EXPECT_EQ(SplDeleteQueue(nullptr, "VXQUEUE2"), NO_ERROR);
}

TEST_F(Errors, CreatesRefuseBadNamesAndUnknownParts) {
    // Copies the texts into strings because the record wants writable pointers; the copies live
    // until SplCreateQueue has returned. A null name is passed on as a null pointer, which must
    // not be confused with an empty name.
    auto create = [](const char *name, const char *printers, const char *driver, const char *proc) {
        std::string n = name ? name : "", p = printers, d = driver, q = proc;
        PRQINFO6 r{};
        r.pszName = name ? n.data() : nullptr;
        r.pszPrinters = p.data();
        r.pszDriverName = d.data();
        r.pszPrProc = q.data();
        return SplCreateQueue(nullptr, 6, &r, sizeof r);
    };
    EXPECT_EQ(create("VXQUEUE1", "", "", ""), NERR_QExists);
    EXPECT_EQ(create("vxqueue2", "", "", ""), NERR_QExists) << "names match without regard to case";
    // Badly formed names get ERROR_INVALID_NAME, while a null pointer below gets
    // ERROR_INVALID_PARAMETER, as there is no name to judge.
    EXPECT_EQ(create("TOOLONGQUEUE1", "", "", ""), ERROR_INVALID_NAME);
    EXPECT_EQ(create("BAD,NAME", "", "", ""), ERROR_INVALID_NAME);
    EXPECT_EQ(create("BAD NAME", "", "", ""), ERROR_INVALID_NAME);
    EXPECT_EQ(create(nullptr, "", "", ""), ERROR_INVALID_PARAMETER);
    // The three failures reuse one name with a different unknown part each time. None may leave a
    // queue behind, or the final create of NEWQ would answer NERR_QExists.
    EXPECT_EQ(create("NEWQ", "NOSUCH", "", ""), NERR_DestNotFound);
    EXPECT_EQ(create("NEWQ", "", "NOSUCH", ""), NERR_DriverNotFound);
    EXPECT_EQ(create("NEWQ", "", "", "NOSUCH"), NERR_QProcNotFound);
    PRQINFO3 small{};
    // The record is one for level 3 but the level says 6, so the size has to be checked against
    // the level before the longer record is read.
    EXPECT_EQ(SplCreateQueue(nullptr, 6, &small, sizeof small), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplCreateQueue(nullptr, 3, nullptr, sizeof small), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(create("NEWQ", "PRINTER3", "XKETEXT.XKE Text Printer", ""), NO_ERROR);

    // Does for devices what create does for queues: local strings keep the texts alive and
    // writable during the call.
    auto device = [](const char *name, const char *port, const char *drivers) {
        std::string n = name, p = port, d = drivers;
        PRDINFO3 r{};
        r.pszPrinterName = n.data();
        r.pszLogAddr = p.data();
        r.pszDrivers = d.data();
        return SplCreateDevice(nullptr, 3, &r, sizeof r);
    };
    EXPECT_EQ(device("PRINTER1", "LPT1", ""), NERR_DestExists);
    // The port exists, so the name is at fault: nine characters, one more than PRINTER1 has.
    EXPECT_EQ(device("PRINTER10", "LPT1", ""), ERROR_INVALID_NAME);
    // An unknown port is reported with the same code as an unknown device. PRN4 must not exist
    // after this or the next failure, as the last create uses the name again.
    EXPECT_EQ(device("PRN4", "LPT9", ""), NERR_DestNotFound);
    EXPECT_EQ(device("PRN4", "COM1", "NOSUCH.X"), NERR_DriverNotFound);
    EXPECT_EQ(device("PRN4", "COM1", "XKENULL.XKE Null Printer"), NO_ERROR);
}

TEST_F(Errors, QueueManagerCallsRefuseBadHandlesAndData) {
    std::string q = "VXQUEUE1", none = "NOSUCH";
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = q.data();
    PQMOPENDATA data = reinterpret_cast<PQMOPENDATA>(&dop);
    // The element count is tested just outside both ends: 0 and 10 are refused, while 1 and 9 are
    // accepted elsewhere in these tests.
    EXPECT_EQ(SplQmOpen("*", 0, data), NULLHANDLE);
    EXPECT_EQ(SplQmOpen("*", 10, data), NULLHANDLE);
    EXPECT_EQ(SplQmOpen("*", 9, nullptr), NULLHANDLE);
    EXPECT_EQ(SplQmOpen("*", 9, static_cast<PQMOPENDATA>(UnmappedPage())), NULLHANDLE);
    DEVOPENSTRUC unknown{};
    unknown.pszLogAddress = none.data();
    EXPECT_EQ(SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&unknown)), NULLHANDLE);
    // Copies the good structure and spoils one field, so the pointer to the driver data is the
    // sole reason for the refusal.
    DEVOPENSTRUC badDriv = dop;
    badDriv.pdriv = static_cast<PDRIVDATA>(UnmappedPage());
    EXPECT_EQ(SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&badDriv)), NULLHANDLE);

    // None of the three has come from SplQmOpen. They must be looked up as numbers and not
    // followed as addresses, or the larger two would fault.
    for (HSPL h : {static_cast<HSPL>(0), static_cast<HSPL>(12345), static_cast<HSPL>(~0ull)}) {
        SCOPED_TRACE(h);
        ULONG need = 0;
        char buf[64];
        EXPECT_FALSE(SplQmStartDoc(h, "x"));
        EXPECT_FALSE(SplQmWrite(h, 4, buf));
        // SplQmEndDoc returns a number and not a flag, and 0 is its failure value.
        EXPECT_EQ(SplQmEndDoc(h), 0u);
        EXPECT_FALSE(SplQmAbortDoc(h));
        EXPECT_FALSE(SplQmAbort(h));
        EXPECT_FALSE(SplQmClose(h));
        EXPECT_FALSE(SplQmNewPage(h, 1));
        EXPECT_EQ(SplQmGetJobID(h, 0, buf, sizeof buf, &need), static_cast<APIRET>(VXERR_SPL_INV_HSPL));
    }

    HSPL h = SplQmOpen("*", 9, data);
    ASSERT_NE(h, NULLHANDLE);
    ULONG need = 0;
    char buf[256];
    // The handle is good but has no document yet, so the code must differ from the one for a bad
    // handle.
    EXPECT_EQ(SplQmGetJobID(h, 0, buf, sizeof buf, &need), static_cast<APIRET>(VXERR_SPL_INV_JOB_ID));
    EXPECT_FALSE(SplQmEndDoc(h)) << "no document was started";
    ASSERT_TRUE(SplQmStartDoc(h, "doc"));
    EXPECT_FALSE(SplQmStartDoc(h, "again")) << "one document at a time";
    // The length is signed, so a negative one has to be caught before it is used as a size, where
    // it would become enormous.
    EXPECT_FALSE(SplQmWrite(h, -1, buf));
    EXPECT_FALSE(SplQmWrite(h, 10, nullptr));
    EXPECT_FALSE(SplQmWrite(h, 4096, UnmappedPage()));
    // Zero bytes need no buffer, so null is accepted here although it was refused with a length of
    // 10.
    EXPECT_TRUE(SplQmWrite(h, 0, nullptr));
    EXPECT_EQ(SplQmGetJobID(h, 1, buf, sizeof buf, &need), ERROR_INVALID_LEVEL);
    EXPECT_EQ(SplQmGetJobID(h, 0, buf, sizeof buf, nullptr), ERROR_INVALID_PARAMETER);
    // The stated size is 12, not 0, so null is an error here and not a request for the size.
    EXPECT_EQ(SplQmGetJobID(h, 0, nullptr, 12, &need), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplQmGetJobID(h, 0, buf, 12, &need), NERR_BufTooSmall);
    // The need exceeds the fixed record because the texts follow it, so sizeof(QMJOBINFO) alone is
    // no sufficient buffer.
    EXPECT_GT(need, sizeof(QMJOBINFO));
    // The document was started and never ended, yet closing succeeds: the handle can be given up
    // in that state.
    EXPECT_TRUE(SplQmClose(h));
    EXPECT_FALSE(SplQmClose(h)) << "the handle is gone";
}

} // namespace
