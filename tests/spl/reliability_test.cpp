// Reliability: a job whose submission was answered survives the writer
// being killed at any moment, and two writers at once neither lose jobs nor
// share identifiers.  The writers are children of the test; the store is
// closed in the test process before each fork, so no child inherits an
// open database.
#include "spl_fixture.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <map>
#include <random>
#include <set>

namespace {

class Reliability : public SplTest {
protected:
    // The ASSERT macros only return from the function they stand in, so the shared body is a void
    // member that both TEST_F cases call with their own prefill.
    void KillRounds(size_t prefill);
    void TwoWriters(size_t prefill);
};

constexpr size_t kJobBytes = 4096;

// A child that submits jobs to queue until it is killed or has made
// `count` of them (0: no limit), writing each acknowledged identifier to fd.
pid_t StartWriter(SplTest *t, const char *queue, int fd, int count) {
    // The parent returns at once with the pid, or -1 on failure, which callers reject. The child
    // never returns: it leaves through _exit, so the test framework's cleanup inherited from the
    // parent does not run twice.
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (int made = 0; count == 0 || made < count;) {
        ULONG id = t->Submit(queue, kJobBytes);
        if (id == 0)
            _exit(3);
        // The identifier goes out only after Submit has returned, so whatever reaches the pipe was
        // answered. Two bytes are far below the atomic pipe limit, so a kill leaves a whole
        // identifier or none.
        USHORT id16 = static_cast<USHORT>(id);
        if (write(fd, &id16, sizeof id16) != sizeof id16)
            _exit(4);
        ++made;
    }
    _exit(0);
}

std::vector<USHORT> ReadIds(int fd) {
    std::vector<USHORT> ids;
    USHORT id;
    ssize_t n;
    // Ends at end of file, which comes only once no process holds the write end; a caller must
    // close its own copy first or this blocks forever.
    while ((n = read(fd, &id, sizeof id)) == sizeof id)
        ids.push_back(id);
    return ids;
}

struct StoredJob {
    USHORT status;
    ULONG size;
};

std::map<USHORT, StoredJob> Stored(const char *queue) {
    std::map<USHORT, StoredJob> out;
    ULONG r = 0, t = 0, need = 0;
    // Called with no buffer to learn the size in `need`; the second call must then succeed, so
    // nobody may be adding jobs in between. An empty queue may answer NO_ERROR here.
    APIRET rc = SplEnumJob(nullptr, queue, 2, nullptr, 0, &r, &t, &need, nullptr);
    EXPECT_TRUE(rc == NO_ERROR || rc == NERR_BufTooSmall) << rc;
    std::vector<unsigned char> buf(need);
    EXPECT_EQ(SplEnumJob(nullptr, queue, 2, buf.data(), need, &r, &t, &need, nullptr), NO_ERROR);
    auto *j = reinterpret_cast<const PRJINFO2 *>(buf.data());
    for (ULONG i = 0; i < r; ++i)
        out[j[i].uJobId] = {j[i].fsStatus, j[i].ulSize};
    return out;
}

std::string IntegrityCheck(const std::string &root) {
    sqlite3 *db = nullptr;
    std::string result = "cannot open";
    // The result stays "cannot open" if preparing or stepping fails as well. A sound database
    // gives the single row "ok"; otherwise the first problem found is returned.
    if (sqlite3_open_v2((root + "/SPOOL/SPOOL.DB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        // The column text belongs to the statement, so it is copied into result before this, and
        // the statement must go before the connection can close.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// A missing file gives -1, which can't equal an expected size.
off_t FileSize(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Lays `count` jobs (identifiers 2 and up) in the queue VXBIG straight into
// the store, each with a spool file (links of one file): a large store the
// writers work beside.
void Prefill(const std::string &root, size_t count) {
    // A failed ASSERT below leaves only this function, so callers test HasFatalFailure afterwards.
    // The last identifier is count + 1, 60001 for 60000 jobs, which still fits a USHORT with room
    // for new ones.
    if (count == 0)
        return;
    std::string name = "VXBIG";
    PRQINFO3 q{};
    q.pszName = name.data();
    ASSERT_EQ(SplCreateQueue(nullptr, 3, &q, sizeof q), NO_ERROR);
    CalyxSplClose();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((root + "/SPOOL/SPOOL.DB").c_str(), &db), SQLITE_OK);
    // One transaction around all the inserts; otherwise each row would be a commit of its own,
    // very slow for 60000 rows.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    // ?1 serves as both id and seq, so laid jobs are ordered by identifier. The size 8 is the
    // length of "laid job", the text written to the shared file below.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO jobs(id, queue, seq, priority, user, status, submitted, size, document,"
                                 " datatype, owner_pid) VALUES(?1, 'VXBIG', ?1, 50, 'user', 0, 0, 8, 'Laid', 'VX_Q_RAW', 0)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    std::string spool = root + "/SPOOL", first = spool + "/first.bin";
    FILE *f = fopen(first.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("laid job", f);
    fclose(f);
    for (size_t i = 0; i < count; ++i) {
        int id = static_cast<int>(i + 2);
        sqlite3_bind_int(st, 1, id);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        // A stepped statement must be reset before the next round can bind a new value.
        sqlite3_reset(st);
        char name5[32];
        snprintf(name5, sizeof name5, "/%05d.SPL", id);
        ASSERT_EQ(link(first.c_str(), (spool + name5).c_str()), 0);
    }
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Drops only the first name; the contents live on through the .SPL links.
    unlink(first.c_str());
}

TEST_F(Reliability, AcknowledgedJobsSurviveTheWriterBeingKilledAtAnyMoment) { KillRounds(0); }

TEST_F(Reliability, AcknowledgedJobsSurviveTheWriterBeingKilledInAStoreOf60000Jobs) { KillRounds(60000); }

void Reliability::KillRounds(size_t prefill) {
    Prefill(root_, prefill);
    if (HasFatalFailure())
        return;
    // The fixed seed repeats the same delays on every run, though where the writer stands when
    // killed still varies.
    std::mt19937 rng(20240611);
    std::set<USHORT> acknowledged;
    // SPL_KILL_ROUNDS asks for a longer run (docs/RELIABILITY.md).
    const char *env = getenv("SPL_KILL_ROUNDS");
    // Unset, non-numeric, zero or negative values fall back to 8 rounds.
    const int kRounds = env != nullptr && atoi(env) > 0 ? atoi(env) : 8;
    for (int round = 0; round < kRounds; ++round) {
        CalyxSplClose();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = StartWriter(this, "VXQUEUE1", fds[1], 0);
        ASSERT_GT(pid, 0);
        close(fds[1]);
        // Kill somewhere between 2 and 120 ms into the run.
        struct timespec ts = {0, static_cast<long>(std::uniform_int_distribution<int>(2, 120)(rng)) * 1000000L};
        // The longest delay, 120 ms, is 120000000 ns, below the one second that tv_nsec must not
        // reach.
        nanosleep(&ts, nullptr);
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // kill also succeeds on a child that has exited but was not yet waited for, so only the
        // wait status shows whether a failed Submit or write (exit code 3 or 4) ended it early.
        EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;
        // The pipe keeps its contents after the writer's death. The set spans all rounds, so an
        // identifier reused after a restart is caught too.
        for (USHORT id : ReadIds(fds[0]))
            EXPECT_TRUE(acknowledged.insert(id).second) << "identifier " << id << " given twice";
        close(fds[0]);
    }
    // Without this, a run where no writer got as far as an answer would pass with nothing checked.
    ASSERT_GT(acknowledged.size(), 0u);

    // The first opening removes what the killed writers left half done.
    std::map<USHORT, StoredJob> stored = Stored("VXQUEUE1");
    EXPECT_EQ(IntegrityCheck(root_), "ok");
    // Checked in one direction only: a writer killed between storing a job and writing its
    // identifier leaves a stored job that was never acknowledged, which is allowed.
    for (USHORT id : acknowledged) {
        SCOPED_TRACE(id);
        auto it = stored.find(id);
        ASSERT_NE(it, stored.end()) << "an acknowledged job is lost";
        EXPECT_EQ(it->second.status & PRJ_QSTATUS, PRJ_QS_QUEUED);
        EXPECT_EQ(it->second.size, kJobBytes);
        char file[CCHMAXPATH] = "";
        ASSERT_EQ(SplQueryJobFile(nullptr, "VXQUEUE1", id, file), NO_ERROR);
        char host[4096];
        ASSERT_EQ(CalyxMapPath(file, host, sizeof host), NO_ERROR);
        EXPECT_EQ(FileSize(host), static_cast<off_t>(kJobBytes));
    }
    for (auto &kv : stored)
        EXPECT_NE(kv.second.status & PRJ_QSTATUS, PRJ_QS_SPOOLING) << "job " << kv.first << " left spooling";
    // Every spool file left belongs to a job.
    std::string cmd = "ls '" + root_ + "/SPOOL' | grep -c '\\.SPL$'";
    // grep -c prints 0 when nothing matches but exits with failure, so the printed number is read
    // and the exit status ignored.
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    unsigned long files = 0;
    ASSERT_EQ(fscanf(p, "%lu", &files), 1);
    pclose(p);
    // Stored covers VXQUEUE1 alone, so the laid jobs of VXBIG, one link each, are added.
    EXPECT_EQ(files, stored.size() + prefill);
    if (prefill != 0) {
        ULONG r = 0, t = 0, need = 0;
        EXPECT_EQ(SplEnumJob(nullptr, "VXBIG", 0, nullptr, 0, &r, &t, &need, nullptr), NERR_BufTooSmall);
        EXPECT_EQ(t, prefill) << "the laid jobs are all there";
    }
    // The killed writers' unfinished documents are gone too.
    cmd = "ls '" + root_ + "/SPOOL' | grep -c '\\.TMP$'";
    p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    unsigned long unfinished = 99;
    ASSERT_EQ(fscanf(p, "%lu", &unfinished), 1);
    pclose(p);
    EXPECT_EQ(unfinished, 0u);
    RecordProperty("rounds", kRounds);
    RecordProperty("acknowledged", static_cast<int>(acknowledged.size()));
    RecordProperty("stored", static_cast<int>(stored.size()));
}

TEST_F(Reliability, TwoWritersAtOnceLoseNothingAndShareNoIdentifier) { TwoWriters(0); }

TEST_F(Reliability, TwoWritersAtOnceLoseNothingInAStoreOf60000Jobs) { TwoWriters(60000); }

void Reliability::TwoWriters(size_t prefill) {
    Prefill(root_, prefill);
    if (HasFatalFailure())
        return;
    const int kEach = 150;
    CalyxSplClose();
    int a[2], b[2];
    ASSERT_EQ(pipe(a), 0);
    ASSERT_EQ(pipe(b), 0);
    pid_t pa = StartWriter(this, "VXQUEUE1", a[1], kEach);
    pid_t pb = StartWriter(this, "VXQUEUE2", b[1], kEach);
    ASSERT_GT(pa, 0);
    ASSERT_GT(pb, 0);
    // The second child was forked while a[1] was open and holds a copy, so a[0] reaches end of
    // file only when both writers have ended.
    close(a[1]);
    close(b[1]);
    // Reading A to its end first can't stall B: its 150 identifiers take 300 bytes, which fit in
    // the pipe's buffer.
    std::vector<USHORT> idsA = ReadIds(a[0]), idsB = ReadIds(b[0]);
    close(a[0]);
    close(b[0]);
    int sa = 0, sb = 0;
    ASSERT_EQ(waitpid(pa, &sa, 0), pa);
    ASSERT_EQ(waitpid(pb, &sb, 0), pb);
    ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << sa;
    ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << sb;
    ASSERT_EQ(idsA.size(), static_cast<size_t>(kEach));
    ASSERT_EQ(idsB.size(), static_cast<size_t>(kEach));

    std::set<USHORT> all(idsA.begin(), idsA.end());
    all.insert(idsB.begin(), idsB.end());
    // A repeat within one writer or between the two shrinks the set; one shared identifier would
    // give 299 instead of 300.
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * kEach)) << "an identifier was given twice";
    std::map<USHORT, StoredJob> inA = Stored("VXQUEUE1"), inB = Stored("VXQUEUE2");
    // These writers finish normally, so the counts must match exactly, unlike after a kill.
    EXPECT_EQ(inA.size(), static_cast<size_t>(kEach));
    EXPECT_EQ(inB.size(), static_cast<size_t>(kEach));
    for (USHORT id : idsA)
        EXPECT_EQ(inA.count(id), 1u) << id;
    for (USHORT id : idsB)
        EXPECT_EQ(inB.count(id), 1u) << id;
    EXPECT_EQ(IntegrityCheck(root_), "ok");
    if (prefill != 0) {
        // Laid jobs hold 2 to prefill + 1, so with 60000 of them the lowest identifier accepted
        // here is 60002.
        for (USHORT id : all)
            EXPECT_GT(id, prefill + 1) << "an identifier of a laid job was given";
    }
}

} // namespace
