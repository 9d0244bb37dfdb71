// The store keeps what it cannot account for: a store that is emptied or
// deleted while spool files exist moves them aside and says where; a store
// that cannot be read is left alone; a job whose file went is shown in
// error, never as a success; recovery removes only what a writer that died
// noted it was about to name.
#include "spl_fixture.h"

#include <calyx/gpi.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

using Store = SplTest;

std::string ReadFile(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> Entries(const std::string &dir, const std::string &prefix = "") {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n.compare(0, prefix.size(), prefix) == 0)
                out.push_back(n);
        }
        closedir(d);
    }
    return out;
}

// Runs vxspl on the test's root; answers its exit status, with its standard
// output and error.
int Tool(const std::string &root, const std::string &args, std::string &out, std::string &err) {
    std::string o = root + "/.out", e = root + "/.err";
    std::string cmd = std::string("'") + VXSPL_TOOL + "' --root '" + root + "' " + args + " > '" + o + "' 2> '" + e + "'";
    int st = system(cmd.c_str());
    out = ReadFile(o);
    err = ReadFile(e);
    unlink(o.c_str());
    unlink(e.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::set<USHORT> JobIds(const char *queue) {
    std::set<USHORT> ids;
    ULONG r = 0, t = 0, need = 0;
    SplEnumJob(nullptr, queue, 2, nullptr, 0, &r, &t, &need, nullptr);
    std::vector<unsigned char> buf(need + 1);
    if (SplEnumJob(nullptr, queue, 2, buf.data(), need, &r, &t, &need, nullptr) != NO_ERROR)
        return ids;
    auto *j = reinterpret_cast<const PRJINFO2 *>(buf.data());
    for (ULONG i = 0; i < r; ++i)
        ids.insert(j[i].uJobId);
    return ids;
}

std::string SplName(ULONG id) {
    char n[16];
    snprintf(n, sizeof n, "%05lu.SPL", static_cast<unsigned long>(id));
    return n;
}

TEST_F(Store, AStoreEmptiedOrDeletedMovesTheSpoolFilesAsideAndSaysWhere) {
    struct Case {
        const char *what;
        void (*damage)(const std::string &db);
    };
    const Case cases[] = {
        {"empty", [](const std::string &db) { ASSERT_EQ(truncate(db.c_str(), 0), 0); }},
        {"missing", [](const std::string &db) {
             ASSERT_EQ(unlink(db.c_str()), 0);
             unlink((db + "-wal").c_str());
             unlink((db + "-shm").c_str());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(CalyxSplReset(), NO_ERROR);
        ULONG a = Submit("VXQUEUE1", 100), b = Submit("VXQUEUE2", 200);
        ASSERT_NE(a, 0u);
        ASSERT_NE(b, 0u);
        std::string spool = root_ + "/SPOOL", db = spool + "/SPOOL.DB";
        std::string bytesA = ReadFile(spool + "/" + SplName(a));
        ASSERT_EQ(bytesA.size(), 100u);
        CalyxSplClose();
        c.damage(db);

        std::string out, err;
        EXPECT_EQ(Tool(root_, "jobs VXQUEUE1", out, err), 0) << err;
        // The message names the store and the folder the files went to.
        EXPECT_NE(err.find(db), std::string::npos) << err;
        EXPECT_NE(err.find(c.what), std::string::npos) << err;
        size_t at = err.find(spool + "/RECOVERED-");
        ASSERT_NE(at, std::string::npos) << err;
        std::string folder = err.substr(at, err.find(' ', at) - at);
        EXPECT_EQ(ReadFile(folder + "/" + SplName(a)), bytesA);
        EXPECT_EQ(ReadFile(folder + "/" + SplName(b)).size(), 200u);
        EXPECT_FALSE(Exists(spool + "/" + SplName(a)));
        // A fresh store was laid: its queues are there, without jobs.
        EXPECT_TRUE(JobIds("VXQUEUE1").empty());
        ULONG c2 = Submit("VXQUEUE1", 10);
        EXPECT_NE(c2, 0u);
        // Opening again finds nothing more to move.
        CalyxSplClose();
        EXPECT_EQ(Tool(root_, "jobs VXQUEUE1", out, err), 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(JobIds("VXQUEUE1"), std::set<USHORT>{static_cast<USHORT>(c2)});
    }
}

TEST_F(Store, AFreshRootOrAnEmptyStoreWithoutSpoolFilesIsLaidSilently) {
    std::string out, err;
    EXPECT_EQ(Tool(root_, "queues", out, err), 0);
    EXPECT_EQ(err, "");
    ASSERT_EQ(truncate((root_ + "/SPOOL/SPOOL.DB").c_str(), 0), 0);
    EXPECT_EQ(Tool(root_, "queues", out, err), 0);
    EXPECT_EQ(err, "");
    EXPECT_NE(out.find("VXQUEUE1"), std::string::npos);
    EXPECT_TRUE(Entries(root_ + "/SPOOL", "RECOVERED-").empty());
}

TEST_F(Store, AStoreThatCannotBeReadIsLeftAsItIsWithItsFiles) {
    ULONG a = Submit("VXQUEUE1", 64);
    ASSERT_NE(a, 0u);
    CalyxSplClose();
    std::string spool = root_ + "/SPOOL", db = spool + "/SPOOL.DB";
    unlink((db + "-wal").c_str());
    unlink((db + "-shm").c_str());
    std::string garbage(8192, 'x');
    {
        std::ofstream f(db, std::ios::binary | std::ios::trunc);
        f << garbage;
    }
    std::string out, err;
    EXPECT_EQ(Tool(root_, "jobs VXQUEUE1", out, err), 1);
    EXPECT_NE(err.find(db), std::string::npos) << err;
    EXPECT_NE(err.find("not a database"), std::string::npos) << err;
    ULONG r = 0, t = 0, need = 0;
    EXPECT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 2, nullptr, 0, &r, &t, &need, nullptr), NERR_SpoolerNotRunning);
    EXPECT_EQ(ReadFile(db), garbage);
    EXPECT_EQ(ReadFile(spool + "/" + SplName(a)).size(), 64u);
    EXPECT_TRUE(Entries(spool, "RECOVERED-").empty());
}

TEST_F(Store, AJobWhoseFileWentShowsAnErrorAndIsNotCopied) {
    ULONG a = Submit("VXQUEUE1", 300), b = Submit("VXQUEUE1", 300);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_EQ(unlink((root_ + "/SPOOL/" + SplName(a)).c_str()), 0);
    char file[CCHMAXPATH] = "";
    EXPECT_EQ(SplQueryJobFile(nullptr, "VXQUEUE1", a, file), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SplQueryJobFile(nullptr, "VXQUEUE1", b, file), NO_ERROR);
    ULONG copy = 0;
    EXPECT_EQ(SplCopyJob(nullptr, "VXQUEUE1", a, nullptr, "VXQUEUE2", &copy), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(copy, 0u);
    EXPECT_TRUE(JobIds("VXQUEUE2").empty());
    // The error shows in the job's status, in a query and in the list, and
    // stays after the store is opened again; the other job is untouched.
    CalyxSplClose();
    ULONG need = 0;
    PRJINFO2 rec[8];
    ASSERT_EQ(SplQueryJob(nullptr, "VXQUEUE1", a, 2, rec, sizeof rec, &need), NO_ERROR);
    EXPECT_NE(rec[0].fsStatus & PRJ_ERROR, 0);
    ULONG r = 0, t = 0;
    std::vector<unsigned char> buf(4096);
    ASSERT_EQ(SplEnumJob(nullptr, "VXQUEUE1", 2, buf.data(), 4096, &r, &t, &need, nullptr), NO_ERROR);
    auto *j = reinterpret_cast<const PRJINFO2 *>(buf.data());
    ASSERT_EQ(r, 2u);
    for (ULONG i = 0; i < r; ++i)
        EXPECT_EQ((j[i].fsStatus & PRJ_ERROR) != 0, j[i].uJobId == a) << j[i].uJobId;
    EXPECT_EQ(SplCopyJob(nullptr, "VXQUEUE1", b, nullptr, "VXQUEUE2", &copy), NO_ERROR);
}

TEST_F(Store, RecoveryRemovesOnlyWhatAWriterThatDiedNoted) {
    ULONG kept = Submit("VXQUEUE1", 50);
    ASSERT_NE(kept, 0u);
    CalyxSplClose();
    std::string spool = root_ + "/SPOOL";
    // A process that is gone.
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    int st = 0;
    ASSERT_EQ(waitpid(dead, &st, 0), dead);
    auto put = [](const std::string &path, const std::string &text) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << text;
    };
    // The dead writer noted a file that got no row (abandoned), the file
    // of a committed job (kept) and a document of its own (abandoned).
    std::string tmp = "S00777-" + std::to_string(dead) + ".TMP";
    put(spool + "/" + SplName(40000), "half");
    put(spool + "/" + tmp, "half");
    // A file nobody noted, and one a live process noted: both stay.
    put(spool + "/" + SplName(40001), "mine");
    put(spool + "/" + SplName(40002), "live");
    mkdir((spool + "/WRITERS").c_str(), 0777);
    put(spool + "/WRITERS/" + std::to_string(dead), SplName(40000) + "\n" + SplName(kept) + "\n" + tmp + "\n");
    put(spool + "/WRITERS/" + std::to_string(getpid()), SplName(40002) + "\n");
    EXPECT_EQ(JobIds("VXQUEUE1"), std::set<USHORT>{static_cast<USHORT>(kept)});
    EXPECT_FALSE(Exists(spool + "/" + SplName(40000)));
    EXPECT_FALSE(Exists(spool + "/" + tmp));
    EXPECT_FALSE(Exists(spool + "/WRITERS/" + std::to_string(dead)));
    EXPECT_EQ(ReadFile(spool + "/" + SplName(kept)).size(), 50u);
    EXPECT_EQ(ReadFile(spool + "/" + SplName(40001)), "mine");
    EXPECT_EQ(ReadFile(spool + "/" + SplName(40002)), "live");
    EXPECT_TRUE(Exists(spool + "/WRITERS/" + std::to_string(getpid())));
}

// Another process holding the write lock: reads go on with what was
// committed; a change waits a bounded time (about two seconds) and fails
// with ERROR_BUSY, leaving the store as it was.
TEST_F(Store, ReadsDoNotWaitForAWriterAndAChangeGivesUpWithACode) {
    ULONG a = Submit("VXQUEUE1", 10);
    ASSERT_NE(a, 0u);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ + "/SPOOL/SPOOL.DB").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE jobs SET status=1", nullptr, nullptr, nullptr), SQLITE_OK);
    CalyxSplClose(); // a fresh opening while the lock is held
    PRJINFO2 rec[4];
    ULONG need = 0;
    ASSERT_EQ(SplQueryJob(nullptr, "VXQUEUE1", a, 2, rec, sizeof rec, &need), NO_ERROR);
    EXPECT_EQ(rec[0].fsStatus & PRJ_QSTATUS, PRJ_QS_QUEUED);
    EXPECT_EQ(SplHoldJob(nullptr, "VXQUEUE1", a), static_cast<APIRET>(ERROR_BUSY));
    char cause[256] = "";
    EXPECT_EQ(CalyxSplLastProblem(cause, sizeof cause), static_cast<APIRET>(ERROR_BUSY));
    EXPECT_NE(std::string(cause).find("lock"), std::string::npos) << cause;
    ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(SplQueryJob(nullptr, "VXQUEUE1", a, 2, rec, sizeof rec, &need), NO_ERROR);
    EXPECT_EQ(rec[0].fsStatus & PRJ_QSTATUS, PRJ_QS_QUEUED);
    EXPECT_EQ(SplHoldJob(nullptr, "VXQUEUE1", a), NO_ERROR);
}

// A full disk, in a small file system of its own (a mount namespace; the
// test is skipped where none can be made): reads still answer, changes
// fail at once with ERROR_DISK_FULL and a message, nothing is changed, and
// with room again everything works.
TEST_F(Store, OnAFullDiskReadsAnswerAndChangesFailWithTheCause) {
    std::string script = root_ + "/full.sh", log = root_ + "/full.log";
    std::string tool = VXSPL_TOOL;
    {
        std::ofstream f(script);
        f << "M=" << root_ << "/mnt\n"
          << "V='" << tool << "'\n"
          << "mkdir -p $M && mount -t tmpfs -o size=1m tmpfs $M || exit 77\n"
          << "echo small > $M/small\n"
          << "$V --root $M/r submit VXQUEUE1 $M/small || exit 10\n"
          << "dd if=/dev/zero of=$M/fill bs=4k 2>/dev/null\n"
          << "echo jobs=$($V --root $M/r jobs VXQUEUE1 | grep -c small)\n"
          << "$V --root $M/r submit VXQUEUE1 $M/small; echo submit=$?\n"
          << "$V --root $M/r hold VXQUEUE1 1; echo hold=$?\n"
          << "$V --root $M/r jobs VXQUEUE1 | grep ' 1 ' | grep -c queued | sed 's/^/still=/'\n"
          << "rm $M/fill\n"
          << "$V --root $M/r submit VXQUEUE1 $M/small >/dev/null; echo again=$?\n"
          << "$V --root $M/r hold VXQUEUE1 1 >/dev/null; echo heldnow=$?\n"
          << "umount $M\n";
    }
    int st = system(("unshare -m sh '" + script + "' > '" + log + "' 2>&1").c_str());
    std::string out = ReadFile(log);
    if (WIFEXITED(st) && (WEXITSTATUS(st) == 77 || WEXITSTATUS(st) == 1) && out.find("jobs=") == std::string::npos)
        GTEST_SKIP() << "no small file system can be mounted here: " << out;
    EXPECT_NE(out.find("jobs=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find(": the disk of the spool folder is full, rc = 112\nvxspl: " + root_ +
                       "/mnt/r/SPOOL/SPOOL.DB: the disk is full\nsubmit=1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("vxspl: SplHoldJob failed, rc = 112 (the disk is full)\nvxspl: " + root_ +
                       "/mnt/r/SPOOL/SPOOL.DB: the disk is full\nhold=1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("still=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("again=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("heldnow=0\n"), std::string::npos) << out;
}

struct Listed {
    USHORT id, status;
};

std::vector<Listed> Listing(const char *queue) {
    std::vector<Listed> out;
    ULONG r = 0, t = 0, need = 0;
    SplEnumJob(nullptr, queue, 2, nullptr, 0, &r, &t, &need, nullptr);
    std::vector<unsigned char> buf(need + 8);
    if (need == 0 || SplEnumJob(nullptr, queue, 2, buf.data(), need, &r, &t, &need, nullptr) != NO_ERROR)
        return out;
    auto *j = reinterpret_cast<const PRJINFO2 *>(buf.data());
    for (ULONG i = 0; i < r; ++i)
        out.push_back({j[i].uJobId, static_cast<USHORT>(j[i].fsStatus & PRJ_QSTATUS)});
    return out;
}

// A process that keeps the store open (its jobs read) sees what another
// process changed: new jobs, changed ones, and a store laid afresh.
TEST_F(Store, AProcessThatKeepsTheStoreOpenSeesWhatAnotherChanged) {
    ULONG a = Submit("VXQUEUE1", 10), b = Submit("VXQUEUE1", 10);
    ASSERT_NE(b, 0u);
    ASSERT_EQ(Listing("VXQUEUE1").size(), 2u);
    std::string file = root_ + "/doc.txt", out, err;
    {
        std::ofstream f(file);
        f << "from another process";
    }
    ASSERT_EQ(Tool(root_, "submit VXQUEUE1 '" + file + "'", out, err), 0) << err;
    USHORT c = static_cast<USHORT>(atoi(out.c_str()));
    ASSERT_EQ(Tool(root_, "hold VXQUEUE1 " + std::to_string(a), out, err), 0) << err;
    std::vector<Listed> now = Listing("VXQUEUE1");
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].id, a);
    EXPECT_EQ(now[0].status, PRJ_QS_PAUSED);
    EXPECT_EQ(now[1].id, b);
    EXPECT_EQ(now[1].status, PRJ_QS_QUEUED);
    EXPECT_EQ(now[2].id, c);
    // The one job asked for by its identifier is current too.
    PRJINFO2 rec[4];
    ULONG need = 0;
    ASSERT_EQ(SplQueryJob(nullptr, "VXQUEUE1", a, 2, rec, sizeof rec, &need), NO_ERROR);
    EXPECT_EQ(rec[0].fsStatus & PRJ_QSTATUS, PRJ_QS_PAUSED);
    // This process's own change, then the other's reset.
    ASSERT_EQ(SplReleaseJob(nullptr, "VXQUEUE1", a), NO_ERROR);
    ASSERT_EQ(Tool(root_, "jobs VXQUEUE1", out, err), 0);
    EXPECT_NE(out.find(std::to_string(a) + "    1 queued"), std::string::npos) << out;
    ASSERT_EQ(Tool(root_, "reset", out, err), 0) << err;
    EXPECT_TRUE(Listing("VXQUEUE1").empty());
    EXPECT_EQ(SplQueryJob(nullptr, "VXQUEUE1", a, 2, rec, sizeof rec, &need), NERR_JobNotFound);
}

// A process that fell behind further than the change log reaches reads
// everything again rather than missing a change.
TEST_F(Store, AProcessFurtherBehindThanTheLogReadsEverythingAgain) {
    ULONG a = Submit("VXQUEUE1", 10);
    ASSERT_NE(a, 0u);
    ASSERT_EQ(Listing("VXQUEUE1").size(), 1u);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ + "/SPOOL/SPOOL.DB").c_str(), &db), SQLITE_OK);
    // Another writer's row, its change logged, and the log's older rows gone.
    // Job a changed too, but the log no longer tells.
    std::string held = "UPDATE jobs SET status=1 WHERE id=" + std::to_string(a) + ";INSERT INTO changes(tbl, key) VALUES(2, " +
                       std::to_string(a) + ");";
    ASSERT_EQ(sqlite3_exec(db, ("BEGIN IMMEDIATE;" + held + "COMMIT").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "BEGIN IMMEDIATE;"
                           "INSERT INTO jobs(id, queue, seq, priority, user, status, size, owner_pid)"
                           " VALUES(4000, 'VXQUEUE1', 999999, 50, 'other', 1, 5, 0);"
                           "INSERT INTO changes(tbl, key) VALUES(2, 4000);"
                           "INSERT INTO changes(tbl, key) VALUES(2, 4000);"
                           "DELETE FROM changes WHERE n < (SELECT MAX(n) FROM changes);"
                           "COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The processes' shared change counter moves on, as a writer's commit
    // moves it.
    int fd = open((root_ + "/SPOOL/SPOOL.SEQ").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    uint64_t counter = 0;
    ASSERT_EQ(pread(fd, &counter, sizeof counter, 0), static_cast<ssize_t>(sizeof counter));
    counter += 2;
    ASSERT_EQ(pwrite(fd, &counter, sizeof counter, 0), static_cast<ssize_t>(sizeof counter));
    close(fd);
    std::vector<Listed> now = Listing("VXQUEUE1");
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[1].id, 4000);
    EXPECT_EQ(now[1].status, PRJ_QS_PAUSED);
    EXPECT_EQ(now[0].id, a);
    EXPECT_EQ(now[0].status, PRJ_QS_PAUSED);
}

// Several files in one submission: one job each, identifiers in order; a
// file that cannot be read is told and the others still go.
TEST_F(Store, SubmitTakesSeveralFilesAndGoesOnPastOneItCannotRead) {
    std::string f1 = root_ + "/first.txt", f2 = root_ + "/second.txt", gone = root_ + "/no-such-file", out, err;
    {
        std::ofstream(f1) << "one";
        std::ofstream(f2) << "second file";
    }
    ASSERT_EQ(Tool(root_, "submit VXQUEUE1 '" + f1 + "' '" + f2 + "'", out, err), 0) << err;
    EXPECT_EQ(out, "1\n2\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(Tool(root_, "submit VXQUEUE1 '" + f2 + "' '" + gone + "' '" + f1 + "' --doc Batch", out, err), 1);
    EXPECT_EQ(out, "3\n4\n");
    EXPECT_EQ(err, "vxspl: cannot read " + gone + ": No such file or directory\n");
    ASSERT_EQ(Tool(root_, "jobs VXQUEUE1", out, err), 0);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 5u) << out;
    EXPECT_NE(lines[1].find(" 3 root"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("first.txt"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(" 11 root"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("second.txt"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(" 11 root"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("Batch"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find(" 3 root"), std::string::npos) << lines[4];
    // Only files that could not be read: nothing is spooled.
    EXPECT_EQ(Tool(root_, "submit VXQUEUE1 '" + gone + "' '" + gone + "'", out, err), 1);
    EXPECT_EQ(out, "");
}

// With every one of the 65535 job identifiers in use a submission fails
// with the code of a full queue, and says why.
TEST_F(Store, WhenEveryJobIdentifierIsInUseSubmissionFailsAsForAFullQueue) {
    ULONG first = Submit("VXQUEUE1", 5);
    ASSERT_EQ(first, 1u);
    CalyxSplClose();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ + "/SPOOL/SPOOL.DB").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "BEGIN; WITH RECURSIVE ids(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM ids WHERE i < 65535)"
                           " INSERT INTO jobs(id, queue, seq, priority, user, status, size, owner_pid)"
                           " SELECT i, 'VXQUEUE2', i, 50, 'user', 0, 0, 0 FROM ids; COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string f = root_ + "/doc.txt", out, err;
    std::ofstream(f) << "data";
    EXPECT_EQ(Tool(root_, "submit VXQUEUE1 '" + f + "' '" + f + "'", out, err), 1);
    EXPECT_EQ(out, "");
    std::string line = "vxspl: " + f +
                       ": the job could not be spooled (starting the document): no job id is free (all 65535 are"
                       " taken), rc = " +
                       std::to_string(PMERR_SPL_QUEUE_FULL) + "\n";
    EXPECT_EQ(err, line + line);
    // In the process: the start of a document fails with the full queue's
    // error, a copy with the full queue's code.
    CalyxTakeLastError();
    EXPECT_EQ(Submit("VXQUEUE1", 5), 0u);
    ULONG copy = 0;
    EXPECT_EQ(SplCopyJob(nullptr, "VXQUEUE1", first, nullptr, "VXQUEUE1", &copy), NERR_QFull);
    // One identifier freed is taken again.
    ASSERT_EQ(SplDeleteJob(nullptr, "VXQUEUE2", 40000), NO_ERROR);
    EXPECT_EQ(Submit("VXQUEUE1", 5), 40000u);
}

// The change log stays bounded however many changes are made.
TEST_F(Store, TheChangeLogKeepsOnlyItsLastRows) {
    ULONG a = Submit("VXQUEUE1", 1);
    ASSERT_NE(a, 0u);
    for (int i = 0; i < 2500; ++i) {
        ASSERT_EQ(SplHoldJob(nullptr, "VXQUEUE1", a), NO_ERROR);
        ASSERT_EQ(SplReleaseJob(nullptr, "VXQUEUE1", a), NO_ERROR);
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ + "/SPOOL/SPOOL.DB").c_str(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*), MAX(n) FROM changes", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_LE(sqlite3_column_int64(st, 0), 4096 + 256);
    EXPECT_GE(sqlite3_column_int64(st, 1), 5000);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A row left spooling by a process that is gone goes with its file; one
// whose process lives stays.  A store of the first schema (no change log,
// no indexes) is brought up to date when opened, its jobs kept.
TEST_F(Store, RowsLeftSpoolingByAGoneProcessGoAndAnOlderStoreIsUpgraded) {
    ULONG kept = Submit("VXQUEUE1", 20);
    ASSERT_NE(kept, 0u);
    CalyxSplClose();
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    int st = 0;
    ASSERT_EQ(waitpid(dead, &st, 0), dead);
    std::string spool = root_ + "/SPOOL";
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((spool + "/SPOOL.DB").c_str(), &db), SQLITE_OK);
    std::string sql = "BEGIN;"
                      "INSERT INTO jobs(id, queue, seq, priority, user, status, size, owner_pid) VALUES(30000,"
                      " 'VXQUEUE1', 5000, 50, 'u', 2, 0, " + std::to_string(dead) + ");"
                      "INSERT INTO jobs(id, queue, seq, priority, user, status, size, owner_pid) VALUES(30001,"
                      " 'VXQUEUE1', 5001, 50, 'u', 2, 0, 1);"
                      "DROP TABLE changes; DROP INDEX jobs_by_queue; DROP INDEX jobs_by_seq; DROP INDEX jobs_by_owner;"
                      "UPDATE meta SET value=1 WHERE key='schema';"
                      "COMMIT";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::ofstream(spool + "/" + SplName(30000)) << "half";
    std::ofstream(spool + "/" + SplName(30001)) << "live";
    EXPECT_EQ(JobIds("VXQUEUE1"), (std::set<USHORT>{static_cast<USHORT>(kept), 30001}));
    EXPECT_FALSE(Exists(spool + "/" + SplName(30000)));
    EXPECT_EQ(ReadFile(spool + "/" + SplName(30001)), "live");
    ASSERT_EQ(sqlite3_open((spool + "/SPOOL.DB").c_str(), &db), SQLITE_OK);
    sqlite3_stmt *q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT value FROM meta WHERE key='schema'),"
                                 " (SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'jobs_by_%')",
                                 -1, &q, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 2);
    EXPECT_EQ(sqlite3_column_int(q, 1), 3);
    sqlite3_finalize(q);
    sqlite3_close(db);
    // And a change is seen by the log again.
    EXPECT_EQ(SplHoldJob(nullptr, "VXQUEUE1", kept), NO_ERROR);
}

// A spool folder that cannot be written (a read-only mount of it, in a
// mount namespace; skipped where none can be made): reads answer, changes
// fail at once with ERROR_ACCESS_DENIED and say why.
TEST_F(Store, InAReadOnlySpoolFolderReadsAnswerAndChangesFailWithTheCause) {
    std::string script = root_ + "/ro.sh", log = root_ + "/ro.log", r = root_ + "/r";
    {
        std::ofstream f(script);
        f << "V='" << VXSPL_TOOL << "'\n"
          << "echo small > " << root_ << "/small\n"
          << "$V --root " << r << " submit VXQUEUE1 " << root_ << "/small || exit 10\n"
          << "mount --bind " << r << "/SPOOL " << r << "/SPOOL && mount -o remount,ro,bind " << r << "/SPOOL || exit 77\n"
          << "echo jobs=$($V --root " << r << " jobs VXQUEUE1 | grep -c small)\n"
          << "$V --root " << r << " hold VXQUEUE1 1; echo hold=$?\n"
          << "$V --root " << r << " submit VXQUEUE1 " << root_ << "/small; echo submit=$?\n"
          << "umount " << r << "/SPOOL\n"
          << "$V --root " << r << " hold VXQUEUE1 1 >/dev/null; echo heldnow=$?\n";
    }
    int st = system(("unshare -m sh '" + script + "' > '" + log + "' 2>&1").c_str());
    std::string out = ReadFile(log);
    if (out.find("jobs=") == std::string::npos && WIFEXITED(st) && WEXITSTATUS(st) != 10)
        GTEST_SKIP() << "no read-only mount can be made here: " << out;
    EXPECT_NE(out.find("jobs=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("vxspl: SplHoldJob failed, rc = 5 (the spool folder or the store is read-only)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("hold=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("the spool folder cannot be written"), std::string::npos) << out;
    EXPECT_NE(out.find("submit=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("heldnow=0\n"), std::string::npos) << out;
}

// Another process that reorders a queue (every job a new place) is seen in
// the new order by a process that had the jobs read.
TEST_F(Store, AQueueReorderedElsewhereIsSeenInItsNewOrder) {
    std::vector<ULONG> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(Submit("VXQUEUE1", 1));
    ASSERT_EQ(Listing("VXQUEUE1").size(), 6u);
    // The other writer reverses the order: the first job gets the last
    // place, and so on; each job's change is logged.
    std::string sql = "BEGIN IMMEDIATE;";
    for (size_t i = 0; i < ids.size(); ++i) {
        sql += "UPDATE jobs SET seq=" + std::to_string(100000 - static_cast<int>(i) * 10) + " WHERE id=" +
               std::to_string(ids[i]) + ";";
        sql += "INSERT INTO changes(tbl, key) VALUES(2, " + std::to_string(ids[i]) + ");";
    }
    sql += "COMMIT";
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ + "/SPOOL/SPOOL.DB").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    int fd = open((root_ + "/SPOOL/SPOOL.SEQ").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    uint64_t counter = 0;
    ASSERT_EQ(pread(fd, &counter, sizeof counter, 0), static_cast<ssize_t>(sizeof counter));
    counter += 2;
    ASSERT_EQ(pwrite(fd, &counter, sizeof counter, 0), static_cast<ssize_t>(sizeof counter));
    close(fd);
    std::vector<Listed> now = Listing("VXQUEUE1");
    ASSERT_EQ(now.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(now[i].id, ids[ids.size() - 1 - i]) << i;
}

} // namespace
