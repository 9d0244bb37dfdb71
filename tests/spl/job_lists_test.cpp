// The job lists' answers (SplEnumJob level 2, SplQueryQueue level 4) after
// every kind of change: each answer, whole or cut short, is checked byte
// for byte against one laid here from SplEnumJob level 0 (the order) and
// SplQueryJob level 2 of each job (its record and texts), and against the
// answer of a store opened afresh.
#include "spl_fixture.h"

#include <stddef.h>
#include <stdio.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records stand at the front of an answer, one every kRec bytes, and the texts they point to
// follow the last one, so this is both the stride between records and the size of an entry without
// its texts.
constexpr size_t kRec = sizeof(PRJINFO2);

// The pointers in r and raw lead into a buffer that is gone once Expected returns. Only the plain
// numbers of r may be read afterwards; the texts come from the three strings. raw is kept beside r
// because the answers are compared with memcmp, and copying a struct need not carry its padding
// along.
struct Entry {
    PRJINFO2 r;           // its fields
    uint8_t raw[kRec];    // its bytes, padding included
    std::string user, comment, document;
};

class JobLists : public SplTest {
protected:
    void SetUp() override {
        SplTest::SetUp();
        buf_.assign(1 << 20, 0xA5);
    }

    uint8_t *buf() { return buf_.data(); }
    // Answers hold absolute addresses, so an expected answer is right only for the buffer the call
    // really fills. The laying methods count from this address.
    uintptr_t base() const { return reinterpret_cast<uintptr_t>(buf_.data()); }

    // The jobs of a queue as the calls that name one job answer them.
    std::vector<Entry> Expected(const char *queue) {
        std::vector<Entry> out;
        ULONG r = 0, t = 0, need = 0;
        // Asks for the size alone. The return code is left unchecked because the call is made for
        // empty and filled queues alike; the second call is the one that must succeed.
        SplEnumJob(nullptr, queue, 0, nullptr, 0, &r, &t, &need, nullptr);
        // The extra element gives an empty queue a real buffer to pass as well.
        std::vector<USHORT> ids(need / sizeof(USHORT) + 1);
        EXPECT_EQ(SplEnumJob(nullptr, queue, 0, ids.data(), need, &r, &t, &need, nullptr), NO_ERROR);
        for (ULONG i = 0; i < r; ++i) {
            std::vector<uint8_t> one(4096);
            ULONG cb = 0;
            EXPECT_EQ(SplQueryJob(nullptr, queue, ids[i], 2, one.data(), static_cast<ULONG>(one.size()), &cb),
                      NO_ERROR);
            Entry e;
            memcpy(&e.r, one.data(), kRec);
            memcpy(e.raw, one.data(), kRec);
            // Positions count from 1, so the entry at index 0 must say 1. This ties the order of
            // level 0 to the number in each record.
            EXPECT_EQ(e.r.uPosition, i + 1);
            // The texts are copied while the buffer they lie in still exists; it ends with this
            // turn of the loop.
            e.user = e.r.pszUserName;
            e.comment = e.r.pszComment;
            e.document = e.r.pszDocument;
            out.push_back(e);
        }
        return out;
    }

    // The first k entries laid as a level-2 answer whose texts start at
    // textsAt (an address).
    static std::vector<uint8_t> Records(const std::vector<Entry> &e, size_t k, uintptr_t textsAt,
                                        std::vector<uint8_t> &texts) {
        std::vector<uint8_t> recs(k * kRec);
        texts.clear();
        // Answers the address the text will have, taken before the text is appended. With textsAt
        // at 1000, a text of two letters gets 1000 and the next gets 1003. An empty text still
        // takes one byte for its terminator.
        auto put = [&](const std::string &s) {
            PSZ p = reinterpret_cast<PSZ>(textsAt + texts.size());
            texts.insert(texts.end(), s.begin(), s.end());
            texts.push_back(0);
            return p;
        };
        for (size_t i = 0; i < k; ++i) {
            uint8_t *rec = recs.data() + i * kRec;
            // The raw copy brings the numbers and the padding; the three text pointers are then
            // overwritten, since they still lead to the buffer of the single query. The texts go
            // in the order user, comment, document, and changing that order changes the expected
            // bytes.
            memcpy(rec, e[i].raw, kRec);
            PSZ p = put(e[i].user);
            memcpy(rec + offsetof(PRJINFO2, pszUserName), &p, sizeof p);
            p = put(e[i].comment);
            memcpy(rec + offsetof(PRJINFO2, pszComment), &p, sizeof p);
            p = put(e[i].document);
            memcpy(rec + offsetof(PRJINFO2, pszDocument), &p, sizeof p);
        }
        return recs;
    }

    std::vector<uint8_t> Level2(const std::vector<Entry> &e, size_t k) {
        std::vector<uint8_t> texts;
        // The texts begin after k records, not after all of them. An answer with fewer entries is
        // therefore no prefix of a longer one: each record left out moves the texts, and the
        // pointers to them, kRec bytes down.
        std::vector<uint8_t> out = Records(e, k, base() + k * kRec, texts);
        out.insert(out.end(), texts.begin(), texts.end());
        return out;
    }

    // SplQueryQueue level 3 of the queue laid where level 4 puts the queue's
    // driver data and texts (after the job records), then the job records
    // and texts put in their places.
    std::vector<uint8_t> Level4(const char *queue, const std::vector<Entry> &e) {
        size_t n = e.size();
        ULONG need3 = 0;
        buf_.assign(buf_.size(), 0xA5);
        // Level 4 is laid as queue record, n job records, the queue's own data, then the job
        // texts. Asking for level 3 at n * kRec puts that data exactly where level 4 will have it,
        // at n * kRec + sizeof(PRQINFO3), so its pointers need no change. The job texts then start
        // need3 bytes after this place. The call overwrites the shared buffer, so a caller must
        // already have copied what it wants from there.
        EXPECT_EQ(SplQueryQueue(nullptr, queue, 3, buf() + n * kRec, 1 << 16, &need3), NO_ERROR);
        std::vector<uint8_t> q3(buf() + n * kRec, buf() + n * kRec + need3);
        std::vector<uint8_t> out(q3.begin(), q3.begin() + sizeof(PRQINFO3));
        std::vector<uint8_t> texts;
        std::vector<uint8_t> recs = Records(e, n, base() + n * kRec + need3, texts);
        out.insert(out.end(), recs.begin(), recs.end());
        out.insert(out.end(), q3.begin() + sizeof(PRQINFO3), q3.end());
        out.insert(out.end(), texts.begin(), texts.end());
        return out;
    }

    // Every answer of a queue's job list, whole and cut short; answers the
    // whole level-2 answer.
    std::vector<uint8_t> Check(const char *queue, const std::string &step) {
        SCOPED_TRACE(step + " (" + queue + ")");
        std::vector<Entry> e = Expected(queue);
        size_t n = e.size();
        std::vector<uint8_t> want = Level2(e, n);
        // The odd starting values show that the call itself writes both counts, even when it
        // returns no entry.
        ULONG r = 99, t = 99, need = 0;
        // With no buffer, a filled queue answers that the room is too small and gives the total
        // and the size needed. An empty queue needs no bytes, so the same call succeeds.
        EXPECT_EQ(SplEnumJob(nullptr, queue, 2, nullptr, 0, &r, &t, &need, nullptr),
                  n == 0 ? NO_ERROR : NERR_BufTooSmall);
        EXPECT_EQ(r, 0u);
        EXPECT_EQ(t, n);
        EXPECT_EQ(need, want.size());
        buf_.assign(buf_.size(), 0xA5);
        EXPECT_EQ(SplEnumJob(nullptr, queue, 2, buf(), static_cast<ULONG>(want.size()), &r, &t, &need, nullptr),
                  NO_ERROR);
        EXPECT_EQ(r, n);
        EXPECT_TRUE(want.empty() || memcmp(buf(), want.data(), want.size()) == 0);
        // The byte right behind the answer must keep its filling; a call that writes one byte too
        // many is caught here.
        EXPECT_EQ(buf()[want.size()], 0xA5);
        // Copied out now because the checks below refill the buffer. The copy holds addresses
        // within buf_, so two such copies can be compared only while buf_ keeps its storage.
        std::vector<uint8_t> whole(buf(), buf() + want.size());
        // Cut short: the whole entries that fit, nothing past them.
        for (size_t cb : {want.size() - 1, want.size() / 2 + 3, kRec + 2, size_t(1)}) {
            // For an empty queue want.size() - 1 wraps round to a huge number, and the test on n
            // skips it. Otherwise kRec + 2 is one byte less than the smallest entry, whose three
            // empty texts take three bytes, so it must return nothing.
            if (n == 0 || cb >= want.size())
                continue;
            size_t k = 0;
            // Finds how many whole entries fit by laying ever longer answers. With one byte
            // missing from the full size the last entry falls out, so k is n - 1.
            while (k < n && Level2(e, k + 1).size() <= cb)
                ++k;
            std::vector<uint8_t> part = Level2(e, k);
            buf_.assign(buf_.size(), 0xA5);
            need = 0;
            EXPECT_EQ(SplEnumJob(nullptr, queue, 2, buf(), static_cast<ULONG>(cb), &r, &t, &need, nullptr),
                      k == 0 ? NERR_BufTooSmall : ERROR_MORE_DATA)
                << cb;
            EXPECT_EQ(r, k);
            EXPECT_EQ(t, n);
            EXPECT_EQ(need, want.size());
            EXPECT_TRUE(part.empty() || memcmp(buf(), part.data(), part.size()) == 0) << cb;
            // The guard stands at the end of the entries that fit, which may lie well before cb,
            // so a started but unfinished entry would show.
            EXPECT_EQ(buf()[part.size()], 0xA5) << cb;
        }
        // The queue with its jobs.
        std::vector<uint8_t> want4 = Level4(queue, e);
        ULONG need4 = 0;
        EXPECT_EQ(SplQueryQueue(nullptr, queue, 4, nullptr, 0, &need4), NERR_BufTooSmall);
        EXPECT_EQ(need4, want4.size());
        // Unlike the level 2 list, this level gives no partial answer: one byte too few is refused
        // outright.
        EXPECT_EQ(SplQueryQueue(nullptr, queue, 4, buf(), static_cast<ULONG>(want4.size() - 1), &need4),
                  NERR_BufTooSmall);
        buf_.assign(buf_.size(), 0xA5);
        EXPECT_EQ(SplQueryQueue(nullptr, queue, 4, buf(), static_cast<ULONG>(want4.size()), &need4), NO_ERROR);
        EXPECT_TRUE(memcmp(buf(), want4.data(), want4.size()) == 0);
        EXPECT_EQ(buf()[want4.size()], 0xA5);
        return whole;
    }

    // The text is copied because the call takes a pointer that is not const. The length counts the
    // terminator, so an empty text is passed as one byte.
    ULONG SetText(const char *queue, ULONG job, ULONG parm, const std::string &text) {
        std::string t = text;
        return SplSetJob(nullptr, queue, job, 3, t.data(), static_cast<ULONG>(t.size() + 1), parm);
    }
    ULONG Move(const char *queue, ULONG job, USHORT pos) {
        return SplSetJob(nullptr, queue, job, 3, &pos, sizeof pos, PRJ_POSITION_PARMNUM);
    }
    // Another process: vxspl on the same root, while this one keeps the
    // store open.
    int Tool(const std::string &args) {
        // The tool and the root are quoted here, but args reaches the shell as it stands, so a
        // caller must quote any path in it. A tool that did not exit by itself gives -1.
        std::string cmd = std::string("'") + VXSPL_TOOL + "' --root '" + root_ + "' " + args + " > /dev/null 2>&1";
        int st = system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    ULONG Last(const char *queue) {
        std::vector<Entry> e = Expected(queue);
        return e.empty() ? 0 : e.back().r.uJobId;
    }

    // After SetUp this is only refilled at its own size. Resizing it could move the storage and
    // make the addresses in expected and saved answers wrong.
    std::vector<uint8_t> buf_;
};

TEST_F(JobLists, AnswersFollowEveryKindOfChangeInTwoQueues) {
    const char *q1 = "VXQUEUE1", *q2 = "VXQUEUE2";
    std::vector<ULONG> a;
    // The names cycle through seven lengths, from no x to six, so the texts of neighbouring jobs
    // differ in size and a wrong offset shows.
    for (int i = 0; i < 40; ++i)
        a.push_back(Submit(q1, 10 + i, ("Document " + std::string(static_cast<size_t>(i % 7), 'x')).c_str()));
    ULONG b1 = Submit(q2, 5, "Other"), b2 = Submit(q2, 6, "Other two");
    ASSERT_NE(a.back(), 0u);
    ASSERT_NE(b2, 0u);
    std::string file = root_ + "/doc.txt";
    {
        FILE *f = fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("another process's job\n", f);
        fclose(f);
    }
    Check(q1, "first answer");
    Check(q2, "first answer");
    // Shared by three steps: one opens it, the next changes another job while it is open, the
    // third ends and closes it.
    HSPL open = NULLHANDLE;
    // The steps run in this order and build on each other, so one cannot be moved or dropped
    // without looking at those after it. A failed ASSERT leaves just its own step; the loop goes
    // on.
    struct Step {
        const char *what;
        std::function<void()> run;
    } steps[] = {
        {"a job held", [&] { EXPECT_EQ(SplHoldJob(nullptr, q1, a[0]), NO_ERROR); }},
        {"a job released", [&] { EXPECT_EQ(SplReleaseJob(nullptr, q1, a[0]), NO_ERROR); }},
        {"a longer comment", [&] { EXPECT_EQ(SetText(q1, a[5], PRJ_COMMENT_PARMNUM, "a much longer comment"), 0u); }},
        {"a shorter comment", [&] { EXPECT_EQ(SetText(q1, a[5], PRJ_COMMENT_PARMNUM, ""), 0u); }},
        {"a new document name", [&] { EXPECT_EQ(SetText(q1, a[39], PRJ_DOCUMENT_PARMNUM, "Renamed"), 0u); }},
        {"the last job moved first", [&] { EXPECT_EQ(Move(q1, a[39], 1), 0u); }},
        {"the first job moved last", [&] { EXPECT_EQ(Move(q1, a[39], 999), 0u); }},
        {"a job moved to the middle", [&] { EXPECT_EQ(Move(q1, a[2], 20), 0u); }},
        {"a job moved between neighbours", [&] {
             // Moving a[2] from place 3 to 20 has left a[10], a[11] and a[12] at places 10, 11 and
             // 12. The first move gives a[11], a[12], a[10], the second a[12], a[11], a[10].
             EXPECT_EQ(Move(q1, a[10], 12), 0u);
             EXPECT_EQ(Move(q1, a[11], 11), 0u);
         }},
        {"a job in the middle deleted", [&] { EXPECT_EQ(SplDeleteJob(nullptr, q1, a[20]), NO_ERROR); }},
        {"the first job deleted", [&] { EXPECT_EQ(SplDeleteJob(nullptr, q1, Expected(q1).front().r.uJobId), NO_ERROR); }},
        {"a change right after a delete", [&] { EXPECT_EQ(SplHoldJob(nullptr, q1, a[30]), NO_ERROR); }},
        {"a job copied to the other queue", [&] {
             ULONG made = 0;
             EXPECT_EQ(SplCopyJob(nullptr, q1, a[7], nullptr, q2, &made), NO_ERROR);
             EXPECT_NE(made, 0u);
         }},
        {"a job added", [&] { EXPECT_NE(Submit(q1, 77, "Added"), 0u); }},
        {"another process adds a job", [&] { EXPECT_EQ(Tool("submit VXQUEUE1 '" + file + "'"), 0); }},
        {"another process holds a job", [&] { EXPECT_EQ(Tool("hold VXQUEUE1 " + std::to_string(a[8])), 0); }},
        {"another process adds to the other queue", [&] { EXPECT_EQ(Tool("submit VXQUEUE2 '" + file + "'"), 0); }},
        {"another process releases, this one holds", [&] {
             EXPECT_EQ(Tool("release VXQUEUE1 " + std::to_string(a[8])), 0);
             // No answer is asked for between the two processes' changes, so the next one must
             // take in both. The hold also prepares the following step, where holding the same job
             // again has to fail.
             EXPECT_EQ(SplHoldJob(nullptr, q1, a[9]), NO_ERROR);
         }},
        {"a change that fails", [&] { EXPECT_EQ(SplHoldJob(nullptr, q1, a[9]), (APIRET)NERR_JobInvalidOp); }},
        {"a copy undone (its file is gone)", [&] {
             char name[32];
             // A job's file is named by its number in five digits, so job 13 has /SPOOL/00013.SPL.
             snprintf(name, sizeof name, "/SPOOL/%05lu.SPL", static_cast<unsigned long>(a[12]));
             ASSERT_EQ(unlink((root_ + name).c_str()), 0);
             ULONG made = 0;
             EXPECT_NE(SplCopyJob(nullptr, q1, a[12], nullptr, q2, &made), (APIRET)NO_ERROR);
         }},
        {"a document being spooled", [&] {
             std::string q = q1, dt = SPL_DEFAULT_DATATYPE;
             DEVOPENSTRUC dop{};
             dop.pszLogAddress = q.data();
             dop.pszDataType = dt.data();
             open = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
             ASSERT_NE(open, NULLHANDLE);
             ASSERT_TRUE(SplQmStartDoc(open, "Spooling now"));
             ASSERT_TRUE(SplQmWrite(open, 5, const_cast<char *>("12345")));
         }},
        {"a change while it spools", [&] { EXPECT_EQ(SplHoldJob(nullptr, q1, a[31]), NO_ERROR); }},
        {"the document ended", [&] {
             EXPECT_NE(SplQmEndDoc(open), 0u);
             SplQmClose(open);
         }},
        {"a document given up", [&] {
             std::string q = q2, dt = SPL_DEFAULT_DATATYPE;
             DEVOPENSTRUC dop{};
             dop.pszLogAddress = q.data();
             dop.pszDataType = dt.data();
             HSPL h = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
             ASSERT_NE(h, NULLHANDLE);
             ASSERT_TRUE(SplQmStartDoc(h, "Given up"));
             // Checked inside the step, because after the abort the list no longer shows the
             // spooling document.
             Check(q2, "while it spools");
             SplQmAbort(h);
         }},
        {"the other queue emptied", [&] {
             // Expected returns a finished copy, so deleting jobs does not disturb the loop over
             // it.
             for (const Entry &e : Expected(q2))
                 EXPECT_EQ(SplDeleteJob(nullptr, q2, e.r.uJobId), NO_ERROR);
         }},
        {"a job added to the empty queue", [&] { EXPECT_NE(Submit(q2, 3, "Alone"), 0u); }},
    };
    for (const Step &s : steps) {
        // Both queues are checked after each step, so a change to one that disturbs the other's
        // answer is caught too.
        s.run();
        Check(q1, s.what);
        Check(q2, s.what);
    }
    // The error the gone file gave shows in the list.
    bool shown = false;
    for (const Entry &e : Expected(q1))
        shown = shown || (e.r.uJobId == a[12] && (e.r.fsStatus & PRJ_ERROR) != 0);
    EXPECT_TRUE(shown);
    (void)b1;
    // A store opened afresh gives the same answers, byte for byte.
    std::vector<uint8_t> before1 = Check(q1, "last"), before2 = Check(q2, "last");
    // The next call opens the store again, so what follows is built from what was stored, not from
    // what this process had kept.
    CalyxSplClose();
    EXPECT_EQ(Check(q1, "opened again"), before1);
    EXPECT_EQ(Check(q2, "opened again"), before2);
}

// A document started right after the last job was deleted, with no answer
// between: its object may take the address and the place of the one gone.
TEST_F(JobLists, ADocumentStartedRightAfterTheLastJobWasDeleted) {
    const char *q1 = "VXQUEUE1";
    // Each round adds three jobs, deletes one and spools one, so the queue grows by three and the
    // rounds meet 3, 6 and 9 jobs before the delete.
    for (int round = 0; round < 3; ++round) {
        ULONG last = 0;
        for (int i = 0; i < 3; ++i)
            last = Submit(q1, 10, "Queued");
        ASSERT_NE(last, 0u);
        // Needed so that an answer with the last job in it has been built before that job goes.
        Check(q1, "before");
        ASSERT_EQ(SplDeleteJob(nullptr, q1, last), NO_ERROR);
        std::string q = q1, dt = SPL_DEFAULT_DATATYPE;
        DEVOPENSTRUC dop{};
        dop.pszLogAddress = q.data();
        dop.pszDataType = dt.data();
        HSPL h = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
        ASSERT_NE(h, NULLHANDLE);
        ASSERT_TRUE(SplQmStartDoc(h, "Spooling"));
        Check(q1, "a document spooling where the deleted job was");
        ASSERT_NE(SplQmEndDoc(h), 0u);
        SplQmClose(h);
        Check(q1, "the document ended");
    }
}

// Many jobs changed at once (more than the image takes in one by one) and
// a long queue renumbered by moves with no room between neighbours.
TEST_F(JobLists, ManyChangesAtOnceAndARenumberedQueue) {
    const char *q1 = "VXQUEUE1";
    std::vector<ULONG> a;
    for (int i = 0; i < 120; ++i)
        a.push_back(Submit(q1, 1, i % 2 ? "Odd" : "Even document"));
    ASSERT_NE(a.back(), 0u);
    Check(q1, "first answer");
    // No answer is asked for inside the loop, so all 120 changes are waiting when the list is next
    // read.
    for (int i = 0; i < 120; i += 1)
        ASSERT_EQ(SplHoldJob(nullptr, q1, a[static_cast<size_t>(i)]), NO_ERROR);
    Check(q1, "every job held");
    // Each move to the front takes the place before the first job; moves
    // between two neighbours run out of room and number the queue again.
    for (int i = 0; i < 12; ++i) {
        // a[0] stays first, and each job moved pushes the earlier ones down. At the end a[71] is
        // second and a[60] thirteenth.
        ASSERT_EQ(Move(q1, a[static_cast<size_t>(60 + i)], 2), 0u);
        Check(q1, "moved to the second place");
    }
    ASSERT_EQ(Tool("release VXQUEUE1 " + std::to_string(a[0])), 0);
    Check(q1, "another process's change after the moves");
}

} // namespace
