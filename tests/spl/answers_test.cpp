// The spooler's answers: size negotiation for every query and enumeration
// level, and the records each level lays into the buffer.
#include "spl_fixture.h"

#include <functional>

namespace {

using QueryCall = std::function<APIRET(PVOID, ULONG, PULONG)>;
using EnumCall = std::function<APIRET(PVOID, ULONG, PULONG, PULONG, PULONG)>;

// One query with its object and level already bound, leaving the three arguments that size
// negotiation varies: buffer, size and needed size. The label goes into the failure trace.
struct QueryCase {
    const char *what;
    QueryCall call;
};

// The enumeration counterpart of QueryCase. After the buffer and its size come the addresses for
// the entries returned, the entries in total and the bytes needed.
struct EnumCase {
    const char *what;
    EnumCall call;
};

// Puts three jobs into VXQUEUE1 in a known order and none into VXQUEUE2. The tests rely on this:
// positions 1 to 3, the sizes 100, 200 and 300, the titles, and one full queue beside an empty
// one.
class Answers : public SplTest {
protected:
    void SetUp() override {
        SplTest::SetUp();
        job1_ = Submit("VXQUEUE1", 100, "First");
        job2_ = Submit("VXQUEUE1", 200, "Second");
        job3_ = Submit("VXQUEUE1", 300, "Third");
        // A fatal failure in SetUp keeps the test body from running, so a failed submission is not
        // mistaken for a wrong answer later on.
        ASSERT_NE(job1_, 0u);
        ASSERT_NE(job3_, 0u);
    }
    ULONG job1_ = 0, job2_ = 0, job3_ = 0;
};

// Builds the table of queries that are to negotiate their size. The lambdas hold the level and the
// job id by value, because they are called after the loops and this function have ended.
std::vector<QueryCase> QueryCases(ULONG job) {
    std::vector<QueryCase> cases;
    // The labels are indexed by level and static, so the pointers kept in the cases stay valid
    // after the return.
    static const char *const kQueueLevels[] = {"queue 0", "queue 1", "queue 2", "queue 3", "queue 4",
                                               "queue 5", "queue 6", "queue 7", "queue 8"};
    for (ULONG level = 0; level <= 8; ++level)
        cases.push_back({kQueueLevels[level], [level](PVOID p, ULONG cb, PULONG need) {
                             return SplQueryQueue("", "VXQUEUE1", level, p, cb, need);
                         }});
    // Jobs have no level 1. The empty label only keeps the index equal to the level: level 3 picks
    // "job 3" from slot 3.
    static const char *const kJobLevels[] = {"job 0", "", "job 2", "job 3", "job 4"};
    for (ULONG level : {0u, 2u, 3u, 4u})
        cases.push_back({kJobLevels[level], [level, job](PVOID p, ULONG cb, PULONG need) {
                             return SplQueryJob(nullptr, "VXQUEUE1", job, level, p, cb, need);
                         }});
    // Devices skip level 1 as well, so slot 1 is again a filler that the loop never picks.
    static const char *const kDeviceLevels[] = {"device 0", "", "device 2", "device 3"};
    for (ULONG level : {0u, 2u, 3u})
        cases.push_back({kDeviceLevels[level], [level](PVOID p, ULONG cb, PULONG need) {
                             return SplQueryDevice(nullptr, "PRINTER1", level, p, cb, need);
                         }});
    cases.push_back({"driver 2", [](PVOID p, ULONG cb, PULONG need) {
                         return SplQueryDriver(nullptr, "XKENULL", "PRINTER1", 2, p, cb, need);
                     }});
    return cases;
}

// Takes each query through four buffers: none, one byte short, exact, and 100 bytes too large. The
// size learned from the first call is what the other three are measured against.
TEST_F(Answers, EveryQueryNegotiatesItsSize) {
    for (const QueryCase &c : QueryCases(job2_)) {
        SCOPED_TRACE(c.what);
        ULONG need = 0;
        ASSERT_EQ(c.call(nullptr, 0, &need), NERR_BufTooSmall);
        // Guards the subtraction below: with a need of 0, need - 1 would wrap round to the largest
        // ULONG.
        ASSERT_GT(need, 0u);

        Guarded shortBuf(need - 1);
        // A fresh variable starting at 0 shows that the failing call reported the size itself;
        // reusing need would hide a call that left it alone.
        ULONG need2 = 0;
        // A query is all or nothing. Unlike an enumeration it may not return part of its answer,
        // so the short buffer must keep its fill pattern.
        EXPECT_EQ(c.call(shortBuf.data(), need - 1, &need2), NERR_BufTooSmall);
        EXPECT_EQ(need2, need);
        EXPECT_TRUE(shortBuf.untouched()) << "a buffer one byte short must not be written";

        Guarded exact(need);
        ULONG need3 = 0;
        EXPECT_EQ(c.call(exact.data(), need, &need3), NO_ERROR);
        EXPECT_EQ(need3, need);
        EXPECT_TRUE(exact.guardIntact());

        // With room to spare, the texts must still be packed into the first need bytes. An answer
        // that placed them at the far end of the buffer would disturb the 0xA5 fill that the loop
        // looks for.
        Guarded roomy(need + 100);
        EXPECT_EQ(c.call(roomy.data(), need + 100, &need3), NO_ERROR);
        EXPECT_EQ(need3, need);
        bool pastAnswerUntouched = true;
        for (size_t i = need; i < roomy.bytes.size(); ++i)
            pastAnswerUntouched = pastAnswerUntouched && roomy.bytes[i] == 0xA5;
        EXPECT_TRUE(pastAnswerUntouched) << "nothing is written past the answer";
    }
}

// Builds the enumeration table the way QueryCases does, with levels captured by value and static
// labels. The last argument of each call stays null, as the spooler refuses anything else there.
std::vector<EnumCase> EnumCases() {
    std::vector<EnumCase> cases;
    static const char *const kQueue[] = {"queues 0", "queues 1", "queues 2", "queues 3", "queues 4",
                                         "queues 5", "queues 6", "queues 7", "queues 8"};
    for (ULONG level = 0; level <= 8; ++level)
        cases.push_back({kQueue[level], [level](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
                             return SplEnumQueue(nullptr, level, p, cb, r, t, n, nullptr);
                         }});
    // Level 90 exists for enumerating queues but not for querying a single one, so it has no
    // partner in QueryCases.
    cases.push_back({"queues 90", [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
                         return SplEnumQueue(nullptr, 90, p, cb, r, t, n, nullptr);
                     }});
    static const char *const kJob[] = {"jobs 0", "", "jobs 2", "jobs 3", "jobs 4"};
    for (ULONG level : {0u, 2u, 3u, 4u})
        cases.push_back({kJob[level], [level](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
                             return SplEnumJob(nullptr, "VXQUEUE1", level, p, cb, r, t, n, nullptr);
                         }});
    static const char *const kDevice[] = {"devices 0", "", "devices 2", "devices 3"};
    for (ULONG level : {0u, 2u, 3u})
        cases.push_back({kDevice[level], [level](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
                             return SplEnumDevice(nullptr, level, p, cb, r, t, n, nullptr);
                         }});
    cases.push_back({"drivers 0", [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
                         return SplEnumDriver(nullptr, 0, p, cb, r, t, n, nullptr);
                     }});
    static const char *const kPort[] = {"ports 0", "ports 1", "ports 2"};
    for (ULONG level : {0u, 1u, 2u})
        cases.push_back({kPort[level], [level](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
                             return SplEnumPort(nullptr, level, p, cb, r, t, n, nullptr);
                         }});
    static const char *const kQProc[] = {"queue processors 0", "queue processors 1"};
    for (ULONG level : {0u, 1u})
        cases.push_back({kQProc[level], [level](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
                             return SplEnumQueueProcessor(nullptr, level, p, cb, r, t, n, nullptr);
                         }});
    // SPL_PR_ALL asks for the kinds together, so the total counts queues and devices, not just one
    // sort of entry.
    cases.push_back({"printers", [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
                         return SplEnumPrinter(nullptr, 0, SPL_PR_ALL, p, cb, r, t, n, nullptr);
                     }});
    return cases;
}

// Runs the same negotiation for lists, where a buffer that is too small may still receive whole
// entries. The status tells the cases apart: NERR_BufTooSmall when none fits, ERROR_MORE_DATA when
// some do.
TEST_F(Answers, EveryEnumerationNegotiatesItsSizeAndFillsWholeEntries) {
    for (const EnumCase &c : EnumCases()) {
        SCOPED_TRACE(c.what);
        // The returned count starts at 99 so that the 0 expected below must have been written by
        // the call.
        ULONG ret = 99, total = 0, need = 0;
        ASSERT_EQ(c.call(nullptr, 0, &ret, &total, &need), NERR_BufTooSmall);
        EXPECT_EQ(ret, 0u);
        // The one-byte-short step needs at least two entries: with a single one, no count could be
        // above 0 and yet below the total.
        ASSERT_GE(total, 2u);
        ASSERT_GT(need, 0u);

        Guarded exact(need);
        ULONG ret2 = 0, total2 = 0, need2 = 0;
        EXPECT_EQ(c.call(exact.data(), need, &ret2, &total2, &need2), NO_ERROR);
        EXPECT_EQ(ret2, total);
        EXPECT_EQ(total2, total);
        EXPECT_EQ(need2, need);
        EXPECT_TRUE(exact.guardIntact());

        // One byte short: every entry but the last fits.
        Guarded shortBuf(need - 1);
        EXPECT_EQ(c.call(shortBuf.data(), need - 1, &ret2, &total2, &need2), ERROR_MORE_DATA);
        EXPECT_GT(ret2, 0u);
        EXPECT_LT(ret2, total);
        EXPECT_EQ(total2, total);
        // A partial answer still reports the size of the full list, so a caller can allocate once
        // and ask again.
        EXPECT_EQ(need2, need);
        EXPECT_TRUE(shortBuf.guardIntact());

        // Room for nothing: nothing written.
        Guarded tiny(1);
        // One byte holds no entry. The returned count must drop to 0 here, though ret2 still has
        // the partial count from the call before.
        EXPECT_EQ(c.call(tiny.data(), 1, &ret2, &total2, &need2), NERR_BufTooSmall);
        EXPECT_EQ(ret2, 0u);
        EXPECT_TRUE(tiny.untouched());
    }
}

TEST_F(Answers, AnEmptyEnumerationAnswersZeroWithNothingNeeded) {
    ASSERT_EQ(SplPurgeQueue(nullptr, "VXQUEUE2"), NO_ERROR);
    // Starting at 5 proves that all three zeros are written and not merely left over.
    ULONG ret = 5, total = 5, need = 5;
    // With nothing to return, a null buffer of size 0 is big enough, so this call succeeds where
    // the same call on a queue with jobs answers NERR_BufTooSmall.
    EXPECT_EQ(SplEnumJob(nullptr, "VXQUEUE2", 2, nullptr, 0, &ret, &total, &need, nullptr), NO_ERROR);
    EXPECT_EQ(ret, 0u);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(need, 0u);
    std::vector<char> big(16384);
    EXPECT_EQ(SplEnumJob(nullptr, "VXQUEUE2", 2, big.data(), 16384, &ret, &total, &need, nullptr), NO_ERROR);
    EXPECT_EQ(ret, 0u);
}

// Queries into an exact buffer; the answer's texts must lie inside it.
template <class T> T *QueryInto(Guarded &g, const QueryCall &call) {
    // The first call only learns the size; the second fills a buffer of exactly that size, so a
    // text laid even one byte too far would leave the buffer.
    ULONG need = 0;
    EXPECT_EQ(call(nullptr, 0, &need), NERR_BufTooSmall);
    g = Guarded(need);
    EXPECT_EQ(call(g.data(), need, &need), NO_ERROR);
    // The result points into g and owns nothing, so the caller must keep g alive, and not assign
    // to it, for as long as the record is read.
    return reinterpret_cast<T *>(g.data());
}

TEST_F(Answers, QueueLevel3CarriesTheDefaultsAndTheDriverData) {
    Guarded g(0);
    auto *q = QueryInto<PRQINFO3>(g, [](PVOID p, ULONG cb, PULONG n) {
        // The name is given in lower case, while the record must come back with the stored
        // spelling, VXQUEUE1.
        return SplQueryQueue(nullptr, "vxqueue1", 3, p, cb, n);
    });
    // Fields with no value set are included, so each has to be a pointer into the answer and not
    // null or a pointer to the spooler's own memory.
    for (const void *p : {(const void *)q->pszName, (const void *)q->pszSepFile, (const void *)q->pszPrProc,
                          (const void *)q->pszParms, (const void *)q->pszComment, (const void *)q->pszPrinters,
                          (const void *)q->pszDriverName, (const void *)q->pDriverData})
        EXPECT_TRUE(g.inside(p));
    EXPECT_STREQ(q->pszName, "VXQUEUE1");
    EXPECT_STREQ(q->pszPrinters, "PRINTER1");
    EXPECT_STREQ(q->pszDriverName, "XKENULL.XKE Null Printer");
    EXPECT_STREQ(q->pszPrProc, "VXQPROC");
    EXPECT_EQ(q->uPriority, PRQ_DEF_PRIORITY);
    EXPECT_EQ(q->cJobs, 3);
    ASSERT_NE(q->pDriverData, nullptr);
    EXPECT_GE(q->pDriverData->cb, DRIVDATA_HEADER_SIZE);
    EXPECT_STREQ(q->pDriverData->szDeviceName, "XKE Null Printer");
    // The driver data must lie a multiple of 8 bytes from the start of the answer. Remainders are
    // compared because the buffer itself may start anywhere: if it begins at remainder 3, the
    // driver data must have remainder 3 too.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q->pDriverData) % 8, reinterpret_cast<uintptr_t>(g.data()) % 8);
}

TEST_F(Answers, QueueLevels4And7CarryTheJobsAfterTheQueueRecord) {
    Guarded g4(0), g7(0);
    auto *q4 = QueryInto<PRQINFO3>(g4, [](PVOID p, ULONG cb, PULONG n) {
        return SplQueryQueue(nullptr, "VXQUEUE1", 4, p, cb, n);
    });
    // Fatal, because the loop below indexes three job records that are there only if the count is
    // right.
    ASSERT_EQ(q4->cJobs, 3);
    // The job records start directly behind the queue record, so q + 1 is the first of them. Texts
    // come after the records, not between them.
    auto *j2 = reinterpret_cast<PRJINFO2 *>(q4 + 1);
    const char *docs[] = {"First", "Second", "Third"};
    const ULONG sizes[] = {100, 200, 300};
    for (int i = 0; i < 3; ++i) {
        // Positions count from 1 while the array counts from 0, so j2[0] is at position 1.
        EXPECT_EQ(j2[i].uPosition, i + 1);
        EXPECT_STREQ(j2[i].pszDocument, docs[i]);
        EXPECT_EQ(j2[i].ulSize, sizes[i]);
        EXPECT_EQ(j2[i].fsStatus, PRJ_QS_QUEUED);
        EXPECT_TRUE(g4.inside(j2[i].pszUserName));
    }
    EXPECT_EQ(j2[0].uJobId, job1_);

    auto *q7 = QueryInto<PRQINFO3>(g7, [](PVOID p, ULONG cb, PULONG n) {
        return SplQueryQueue(nullptr, "VXQUEUE1", 7, p, cb, n);
    });
    // Level 7 has the same queue record as level 4 but follows it with PRJINFO4 records. Stepping
    // with the wrong type would land inside a record, which reading index 2 would expose.
    auto *j4 = reinterpret_cast<PRJINFO4 *>(q7 + 1);
    EXPECT_EQ(j4[2].uJobId, job3_);
    EXPECT_STREQ(j4[2].pszPortName, "LPT1");
    // A search backwards from position 0 can match at position 0 alone, so this is a test for the
    // prefix; the rest of the file name is left open.
    EXPECT_EQ(std::string(j4[2].pszSpoolFileName).rfind("C:\\SPOOL\\", 0), 0u);
    EXPECT_EQ(j4[2].ulPagesSpooled, 1u);
}

TEST_F(Answers, QueueLevels0125And8) {
    Guarded g0(0), g2(0), g5(0), g8(0);
    // At level 0 the answer is the characters of the name themselves, with no record and no
    // pointer in front.
    const char *name = QueryInto<const char>(g0, [](PVOID p, ULONG cb, PULONG n) {
        return SplQueryQueue(nullptr, "VXQUEUE1", 0, p, cb, n);
    });
    EXPECT_STREQ(name, "VXQUEUE1");
    auto *q1 = QueryInto<PRQINFO1>(g2, [](PVOID p, ULONG cb, PULONG n) {
        return SplQueryQueue(nullptr, "VXQUEUE1", 2, p, cb, n);
    });
    ASSERT_EQ(q1->cJobs, 3);
    // Level 2 appends bare job ids to the queue record, 16 bits each, so they are stepped over as
    // USHORT and widened for the comparison.
    auto *ids = reinterpret_cast<USHORT *>(q1 + 1);
    EXPECT_EQ(ids[0], job1_);
    EXPECT_EQ(ids[1], job2_);
    EXPECT_EQ(ids[2], job3_);
    // Level 5 differs from level 0 by one step: the buffer starts with a pointer, and the name
    // lies where it points.
    auto *p5 = QueryInto<PSZ>(g5, [](PVOID p, ULONG cb, PULONG n) {
        return SplQueryQueue(nullptr, "VXQUEUE1", 5, p, cb, n);
    });
    EXPECT_STREQ(*p5, "VXQUEUE1");
    auto *q8 = QueryInto<PRQINFO8>(g8, [](PVOID p, ULONG cb, PULONG n) {
        return SplQueryQueue(nullptr, "VXQUEUE1", 8, p, cb, n);
    });
    EXPECT_STREQ(q8->pszPorts, "LPT1");
    EXPECT_STREQ(q8->pszDriverName, "XKENULL.XKE Null Printer");
    EXPECT_EQ(q8->ulMaxJobs, 0u);
}

TEST_F(Answers, JobLevel3CarriesDriverDataAndNames) {
    Guarded g(0);
    // A lambda cannot capture a data member by name, so the id is copied into a local first.
    ULONG job = job2_;
    auto *j = QueryInto<PRJINFO3>(g, [job](PVOID p, ULONG cb, PULONG n) {
        return SplQueryJob(nullptr, "VXQUEUE1", job, 3, p, cb, n);
    });
    EXPECT_EQ(j->uJobId, job2_);
    EXPECT_EQ(j->uPosition, 2);
    EXPECT_STREQ(j->pszQueue, "VXQUEUE1");
    EXPECT_STREQ(j->pszDataType, "VX_Q_RAW");
    EXPECT_STREQ(j->pszQProcName, "VXQPROC");
    EXPECT_STREQ(j->pszPrinterName, "PRINTER1");
    ASSERT_NE(j->pDriverData, nullptr);
    // The driver data must be the answer's own copy, which a pointer to the job's stored data
    // would not be.
    EXPECT_TRUE(g.inside(j->pDriverData));
    EXPECT_STREQ(j->pDriverData->szDeviceName, "XKE Null Printer");
}

TEST_F(Answers, EnumeratedQueuesAtLevel4AreEachFollowedByTheirJobs) {
    ULONG ret = 0, total = 0, need = 0;
    ASSERT_EQ(SplEnumQueue(nullptr, 4, nullptr, 0, &ret, &total, &need, nullptr), NERR_BufTooSmall);
    Guarded g(need);
    ASSERT_EQ(SplEnumQueue(nullptr, 4, g.data(), need, &ret, &total, &need, nullptr), NO_ERROR);
    // Fatal, since the second queue record is read below.
    ASSERT_EQ(ret, 2u);
    auto *q = reinterpret_cast<PRQINFO3 *>(g.data());
    EXPECT_STREQ(q->pszName, "VXQUEUE1");
    ASSERT_EQ(q->cJobs, 3);
    // Records differ in length, so the next queue is found by stepping over this one's jobs. With
    // three jobs it starts sizeof(PRQINFO3) + 3 * sizeof(PRJINFO2) bytes into the buffer; q + 1
    // would be the first job.
    auto *next = reinterpret_cast<PRQINFO3 *>(reinterpret_cast<PRJINFO2 *>(q + 1) + q->cJobs);
    EXPECT_STREQ(next->pszName, "VXQUEUE2");
    EXPECT_EQ(next->cJobs, 0);
}

// At level 0 the lists are plain arrays of fixed-width names. The width counts the closing zero,
// which is why each constant has 1 added.
TEST_F(Answers, FixedNameRecordsHaveTheirWidths) {
    struct Case {
        const char *what;
        EnumCall call;
        size_t width;
        const char *first;
    } cases[] = {
        {"drivers", [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
             return SplEnumDriver(nullptr, 0, p, cb, r, t, n, nullptr);
         }, DRIVNLEN + 1, "XKENULL"},
        {"queue processors", [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
             return SplEnumQueueProcessor(nullptr, 0, p, cb, r, t, n, nullptr);
         }, QPNLEN + 1, "VXQPROC"},
        {"devices", [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
             return SplEnumDevice(nullptr, 0, p, cb, r, t, n, nullptr);
         }, PDLEN + 1, "PRINTER1"},
        {"ports", [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
             return SplEnumPort(nullptr, 0, p, cb, r, t, n, nullptr);
         }, PDLEN + 1, "LPT1"},
        {"queues", [](PVOID p, ULONG cb, PULONG r, PULONG t, PULONG n) {
             return SplEnumQueue(nullptr, 0, p, cb, r, t, n, nullptr);
         }, QNLEN + 1, "VXQUEUE1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ULONG ret = 0, total = 0, need = 0;
        c.call(nullptr, 0, &ret, &total, &need);
        // With no texts behind the entries the size is a plain product: two queues need 2 * (QNLEN
        // + 1) bytes.
        EXPECT_EQ(need, total * c.width);
        std::vector<char> buf(need);
        ASSERT_EQ(c.call(buf.data(), need, &ret, &total, &need), NO_ERROR);
        EXPECT_STREQ(buf.data(), c.first);
        // The last byte of the first field must be zero, so even a name that fills its field ends
        // inside it.
        EXPECT_EQ(buf[c.width - 1], '\0');
    }
}

TEST_F(Answers, PortsWithoutADriverAnswerNullAtLevel1) {
    ULONG ret = 0, total = 0, need = 0;
    SplEnumPort(nullptr, 1, nullptr, 0, &ret, &total, &need, nullptr);
    Guarded g(need);
    ASSERT_EQ(SplEnumPort(nullptr, 1, g.data(), need, &ret, &total, &need, nullptr), NO_ERROR);
    auto *p = reinterpret_cast<PRPORTINFO1 *>(g.data());
    // The checks sit inside conditions, so without these flags a list lacking either port would
    // pass with nothing compared.
    bool sawNull = false, sawParallel = false;
    for (ULONG i = 0; i < ret; ++i) {
        if (strcmp(p[i].pszPortName, "COM1") == 0) {
            EXPECT_EQ(p[i].pszPortDriverName, nullptr);
            EXPECT_EQ(p[i].pszPortDriverPathName, nullptr);
            sawNull = true;
        }
        if (strcmp(p[i].pszPortName, "LPT1") == 0) {
            EXPECT_STREQ(p[i].pszPortDriverName, "PARALLEL");
            EXPECT_STREQ(p[i].pszPortDriverPathName, "C:\\CALYX\\DLL\\PARALLEL.PDR");
            sawParallel = true;
        }
    }
    EXPECT_TRUE(sawNull);
    EXPECT_TRUE(sawParallel);
}

TEST_F(Answers, DriverPropertiesFollowTheDriverRecord) {
    Guarded g(0);
    auto *d = QueryInto<PRDRIVINFO2>(g, [](PVOID p, ULONG cb, PULONG n) {
        return SplQueryDriver(nullptr, "XKENULL", "PRINTER1", 2, p, cb, n);
    });
    EXPECT_STREQ(d->pszPrinterName, "PRINTER1");
    EXPECT_STREQ(d->pszDriverName, "XKENULL");
    EXPECT_EQ(d->usFlags, PRDRIV_DEFAULT_PROPS);
    ASSERT_EQ(d->cDriverProps, 3);
    // The properties form an array right behind the driver record, and their values are reached
    // through pBuf, which must also stay inside the answer.
    auto *props = reinterpret_cast<DRIVPROPS *>(d + 1);
    EXPECT_STREQ(props[0].pszKeyName, "FORM");
    // The size counts the closing zero: 'A', '4' and the zero make 3.
    EXPECT_EQ(props[0].cbBuf, 3u);
    EXPECT_TRUE(g.inside(props[0].pBuf));
    EXPECT_STREQ(static_cast<const char *>(props[0].pBuf), "A4");

    Guarded g2(0);
    // A driver without properties still answers with a full record; the count of 0 is what tells a
    // reader not to look behind it.
    auto *none = QueryInto<PRDRIVINFO2>(g2, [](PVOID p, ULONG cb, PULONG n) {
        return SplQueryDriver(nullptr, "XKETEXT", "PRINTER3", 2, p, cb, n);
    });
    EXPECT_EQ(none->cDriverProps, 0);
}

TEST_F(Answers, ThePrinterListFiltersByKind) {
    // Two queues; PRINTER1 and PRINTER2 serve queues, PRINTER3 none.
    struct Case {
        ULONG flType;
        ULONG count;
    } cases[] = {
        {0, 0},
        {SPL_PR_QUEUE, 2},
        {SPL_PR_DIRECT_DEVICE, 1},
        {SPL_PR_QUEUED_DEVICE, 2},
        {SPL_PR_QUEUE | SPL_PR_DIRECT_DEVICE, 3},
        {SPL_PR_LOCAL_ONLY, 0},
        {SPL_PR_ALL, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flType);
        ULONG ret = 0, total = 0, need = 0;
        // The buffer is large enough for the whole list, so the filter alone decides the count and
        // no size call is needed.
        std::vector<char> buf(16384);
        ASSERT_EQ(SplEnumPrinter(nullptr, 0, c.flType, buf.data(), 16384, &ret, &total, &need, nullptr), NO_ERROR);
        // Counts add up over the bits asked for: queues and direct devices give 2 + 1 = 3, and all
        // kinds give 2 + 1 + 2 = 5, with the local-only bit adding none.
        EXPECT_EQ(total, c.count);
        auto *pi = reinterpret_cast<PRINTERINFO *>(buf.data());
        for (ULONG i = 0; i < ret; ++i)
            EXPECT_NE(pi[i].flType & c.flType, 0u);
    }
    ULONG ret = 0, total = 0, need = 0;
    std::vector<char> buf(16384);
    ASSERT_EQ(SplEnumPrinter(nullptr, 0, SPL_PR_DIRECT_DEVICE, buf.data(), 16384, &ret, &total, &need, nullptr),
              NO_ERROR);
    EXPECT_STREQ(reinterpret_cast<PRINTERINFO *>(buf.data())->pszPrintDestinationName, "PRINTER3");
    // A bit the call does not know is refused, whereas a mask of 0 is accepted above and simply
    // selects nothing.
    EXPECT_EQ(SplEnumPrinter(nullptr, 0, 0x8, buf.data(), 16384, &ret, &total, &need, nullptr),
              ERROR_INVALID_PARAMETER);
}

// An answer fetched again and again is kept and copied in; it must read the
// same as one built afresh, wherever the buffer lies, and a change must
// show at once.
TEST_F(Answers, KeptAnswersReadLikeFreshOnesAndFollowChanges) {
    // Turns the records into strings before comparing. The records hold absolute addresses, so two
    // correct answers in different buffers differ byte for byte.
    auto documents = [](const unsigned char *buf, ULONG count) {
        std::vector<std::string> out;
        auto *j = reinterpret_cast<const PRJINFO2 *>(buf);
        for (ULONG i = 0; i < count; ++i)
            out.push_back(std::to_string(j[i].uJobId) + ":" + j[i].pszDocument + ":" + j[i].pszUserName + ":" +
                          std::to_string(j[i].uPosition));
        return out;
    };
    ULONG r = 0, t = 0, need = 0;
    ASSERT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 2, nullptr, 0, &r, &t, &need, nullptr), NERR_BufTooSmall);
    std::vector<unsigned char> fresh(need);
    ASSERT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 2, fresh.data(), need, &r, &t, &need, nullptr), NO_ERROR);
    const std::vector<std::string> expected = documents(fresh.data(), r);
    ASSERT_EQ(expected.size(), 3u);

    // Buffers on a page boundary and off it, fetched several times each.
    void *page = nullptr;
    // The extra 64 bytes cover the largest offset used below, 40, so a shifted answer still ends
    // inside the allocation.
    ASSERT_EQ(DosAllocMem(&page, need + 64, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    // Offset 0 comes back after 24, so an answer last laid out for a shifted buffer has to be
    // fitted to the first address again.
    for (size_t offset : {0u, 8u, 24u, 0u, 40u}) {
        SCOPED_TRACE(offset);
        unsigned char *buf = static_cast<unsigned char *>(page) + offset;
        for (int round = 0; round < 3; ++round) {
            // Wipes the previous round's answer; otherwise a call that wrote nothing would pass
            // from the second round on.
            memset(buf, 0xEE, need);
            ULONG r2 = 0, t2 = 0, n2 = 0;
            ASSERT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 2, buf, need, &r2, &t2, &n2, nullptr), NO_ERROR);
            EXPECT_EQ(r2, 3u);
            EXPECT_EQ(n2, need);
            EXPECT_EQ(documents(buf, r2), expected);
            auto *j = reinterpret_cast<const PRJINFO2 *>(buf);
            // A pointer left over from another buffer could still lead to the right text and pass
            // the comparison above, so the address itself must lie within this buffer.
            EXPECT_GE(reinterpret_cast<const unsigned char *>(j[2].pszDocument), buf);
            EXPECT_LT(reinterpret_cast<const unsigned char *>(j[2].pszDocument), buf + need);
        }
    }
    // A kept answer into memory that cannot be written.
    void *readOnly = mmap(nullptr, need, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(readOnly, MAP_FAILED);
    EXPECT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 2, readOnly, need, &r, &t, &need, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 2, static_cast<char *>(readOnly) + 8, need, &r, &t, &need, nullptr),
              ERROR_INVALID_PARAMETER);
    munmap(readOnly, need);

    // A change: the next answer has it.
    std::string doc = "Changed document";
    ASSERT_EQ(SplSetJob(nullptr, "VXQUEUE1", job2_, 3, doc.data(), 256, PRJ_DOCUMENT_PARMNUM), NO_ERROR);
    ULONG need2 = 0;
    SplEnumJob(nullptr, "VXQUEUE1", 2, nullptr, 0, &r, &t, &need2, nullptr);
    // Only one title changed, so the size grows by the difference in length: 16 - 6 = 10 bytes.
    // The closing zeros cancel out.
    EXPECT_EQ(need2, need + doc.size() - strlen("Second"));
    std::vector<unsigned char> after(need2);
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 2, after.data(), need2, &r, &t, &need2, nullptr), NO_ERROR);
        // Index 1 is the second job, the one that was renamed. Repeating the fetch checks the
        // first answer after the change as well as those that follow it.
        EXPECT_STREQ(reinterpret_cast<const PRJINFO2 *>(after.data())[1].pszDocument, "Changed document");
    }
    DosFreeMem(page);
}

} // namespace
