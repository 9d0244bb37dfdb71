// The spooler's store: the SQLite database SPOOL\SPOOL.DB under the host
// root (write-ahead log, one transaction per change) and the objects it
// holds, mirrored in memory.
#include "spooler.h"

#include <calyx/kernel.h>

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace vxspl {

namespace {

// Rows are written with every column; the column orders below are the
// orders of the SELECTs in Reload.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER)",
    "CREATE TABLE IF NOT EXISTS queues(name TEXT PRIMARY KEY COLLATE NOCASE, seq INTEGER, priority INTEGER,"
    " start_time INTEGER, until_time INTEGER, type INTEGER, status INTEGER, sepfile TEXT, prproc TEXT,"
    " parms TEXT, comment TEXT, printers TEXT, driver TEXT, drivdata BLOB, remote_computer TEXT,"
    " remote_queue TEXT, settings INTEGER, timeout_backup INTEGER, max_jobs INTEGER, max_pages INTEGER,"
    " max_kb INTEGER, ports TEXT, backup_computer TEXT, backup_queue TEXT, queue_setup TEXT)",
    "CREATE TABLE IF NOT EXISTS jobs(id INTEGER PRIMARY KEY, queue TEXT COLLATE NOCASE, seq INTEGER,"
    " priority INTEGER, user TEXT, status INTEGER, submitted INTEGER, size INTEGER, comment TEXT,"
    " document TEXT, notify TEXT, datatype TEXT, parms TEXT, status_text TEXT, qproc TEXT,"
    " qproc_parms TEXT, driver TEXT, drivdata BLOB, printer TEXT, port TEXT, pages_spooled INTEGER,"
    " pages_sent INTEGER, pages_printed INTEGER, time_printed INTEGER, ext_status INTEGER,"
    " start_page INTEGER, end_page INTEGER, owner_pid INTEGER)",
    "CREATE TABLE IF NOT EXISTS devices(name TEXT PRIMARY KEY COLLATE NOCASE, seq INTEGER, port TEXT,"
    " comment TEXT, drivers TEXT, timeout INTEGER, status INTEGER)",
    "CREATE TABLE IF NOT EXISTS drivers(name TEXT PRIMARY KEY COLLATE NOCASE, seq INTEGER, path TEXT,"
    " devices TEXT, drivdata BLOB)",
    "CREATE TABLE IF NOT EXISTS driver_props(printer TEXT COLLATE NOCASE, driver TEXT COLLATE NOCASE,"
    " idx INTEGER, key TEXT, value BLOB, PRIMARY KEY(printer, driver, idx))",
    "CREATE TABLE IF NOT EXISTS ports(name TEXT PRIMARY KEY COLLATE NOCASE, seq INTEGER, driver TEXT,"
    " path TEXT)",
    "CREATE TABLE IF NOT EXISTS qprocs(name TEXT PRIMARY KEY COLLATE NOCASE, seq INTEGER, path TEXT,"
    " datatypes TEXT)",
};

constexpr int kSchemaVersion = 1;

void bindText(sqlite3_stmt *st, int i, const std::string &s) {
    sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}
void bindOptText(sqlite3_stmt *st, int i, const std::optional<std::string> &s) {
    if (s)
        bindText(st, i, *s);
    else
        sqlite3_bind_null(st, i);
}
void bindBlob(sqlite3_stmt *st, int i, const Bytes &b) {
    if (b.empty())
        sqlite3_bind_null(st, i);
    else
        sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}
void bindInt(sqlite3_stmt *st, int i, int64_t v) { sqlite3_bind_int64(st, i, v); }

std::string colText(sqlite3_stmt *st, int i) {
    const unsigned char *p = sqlite3_column_text(st, i);
    return p ? std::string(reinterpret_cast<const char *>(p), static_cast<size_t>(sqlite3_column_bytes(st, i)))
             : std::string();
}
std::optional<std::string> colOptText(sqlite3_stmt *st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return colText(st, i);
}
Bytes colBlob(sqlite3_stmt *st, int i) {
    const void *p = sqlite3_column_blob(st, i);
    int n = sqlite3_column_bytes(st, i);
    if (p == nullptr || n <= 0)
        return {};
    const uint8_t *b = static_cast<const uint8_t *>(p);
    return Bytes(b, b + n);
}
int64_t colInt(sqlite3_stmt *st, int i) { return sqlite3_column_int64(st, i); }

bool processGone(int64_t pid) {
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return true;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool makeDir(const std::string &path) { return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

} // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

Store::Store() = default;

Store::~Store() {
    // The store lives until the process ends; closing the database here
    // would race with other static destructors, and the operating system
    // releases its locks.
}

sqlite3_stmt *Store::stmt(const char *sql) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    stmts_.emplace(sql, st);
    return st;
}

// Runs a prepared change to its end and makes the statement ready again.
APIRET Store::runChange(sqlite3_stmt *st) {
    int r = sqlite3_step(st);
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        NoteSqliteFailure(db_, r, spoolDir_ + "/SPOOL.DB");
    return r == SQLITE_DONE ? NO_ERROR : NERR_SpoolerNotRunning;
}

APIRET Store::exec(const char *sql) {
    int r = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (r != SQLITE_OK)
        NoteSqliteFailure(db_, r, spoolDir_ + "/SPOOL.DB");
    return r == SQLITE_OK ? NO_ERROR : NERR_SpoolerNotRunning;
}

void Store::Close() {
    for (auto &kv : stmts_)
        sqlite3_finalize(kv.second);
    stmts_.clear();
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    root_.clear();
    spoolDir_.clear();
    if (counter_ != nullptr)
        munmap(counter_, 4096);
    counter_ = nullptr;
    counterSeen_ = ~0ull;
    ++gen_;
    dataVersion_ = -1;
    inWrite_ = false;
    dirty_ = false;
    queues.clear();
    jobs.clear();
    devices.clear();
    drivers.clear();
    ports.clear();
    qprocs.clear();
    propsets.clear();
    transient_.clear();
}

APIRET Store::Enter(bool evenDisabled) {
    APIRET rc = enter();
    if (rc == NO_ERROR && !evenDisabled && SpoolerDisabled(spoolDir_))
        return NERR_SpoolerNotRunning;
    return rc;
}

APIRET Store::enter() {
    const char *root = CalyxHostRoot();
    if (root == nullptr || *root == '\0')
        return NERR_SpoolerNotRunning;
    if (db_ != nullptr && pid_ != static_cast<long>(CallerPid())) {
        // A child of a process that had the store open: the parent's
        // connection is not this process's to use or to close.
        stmts_.clear();
        db_ = nullptr;
        root_.clear();
        counter_ = nullptr;
    }
    if (db_ == nullptr || root_ != root) {
        Close();
        APIRET rc = open(root);
        if (rc != NO_ERROR) {
            Close();
            return rc;
        }
        return NO_ERROR;
    }
    if (staleCheck())
        return Reload();
    return NO_ERROR;
}

// Whether another process may have committed since the objects were read.
// The shared counter answers without touching the database; while it is
// odd (a commit under way, or a writer that died in one) the database's
// own data version decides.
bool Store::staleCheck() {
    if (counter_ == nullptr)
        return changedElsewhere();
    uint64_t c = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
    if ((c & 1) != 0)
        return changedElsewhere();
    if (c == counterSeen_)
        return false;
    counterSeen_ = c;
    changedElsewhere(); // keep the data version in step
    return true;
}

APIRET Store::openCounter() {
    std::string path = spoolDir_ + "/SPOOL.SEQ";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        NoteSystemFailure(path, errno);
        return NERR_SpoolerNotRunning;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || (st.st_size < 4096 && ftruncate(fd, 4096) != 0)) {
        close(fd);
        return NERR_SpoolerNotRunning;
    }
    void *p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED)
        return NERR_SpoolerNotRunning;
    counter_ = static_cast<uint64_t *>(p);
    counterSeen_ = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
    return NO_ERROR;
}

// Called with the write lock held, around COMMIT: to odd before, to even
// after.  Writers take turns under the lock, so plain load and store do.
void Store::bumpCounter() {
    if (counter_ == nullptr)
        return;
    uint64_t c = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
    __atomic_store_n(counter_, c + 1, __ATOMIC_RELEASE);
}

bool Store::changedElsewhere() {
    sqlite3_stmt *st = stmt("PRAGMA data_version");
    if (st == nullptr || sqlite3_step(st) != SQLITE_ROW)
        return true;
    int64_t v = colInt(st, 0);
    sqlite3_reset(st);
    if (v == dataVersion_)
        return false;
    dataVersion_ = v;
    return true;
}

APIRET Store::open(const std::string &root) {
    char spool[CCHMAXPATH * 4];
    if (CalyxMapPath("C:\\SPOOL", spool, sizeof spool) != NO_ERROR)
        return NERR_SpoolerNotRunning;
    if (!makeDir(spool)) {
        NoteSystemFailure(spool, errno);
        return NERR_SpoolerNotRunning;
    }
    spoolDir_ = spool;
    std::string dbPath = spoolDir_ + "/SPOOL.DB";
    char mapped[CCHMAXPATH * 4];
    if (CalyxMapPath("C:\\SPOOL\\SPOOL.DB", mapped, sizeof mapped) == NO_ERROR)
        dbPath = mapped;
    if (int r = sqlite3_open_v2(dbPath.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                nullptr);
        r != SQLITE_OK) {
        NoteSqliteFailure(db_, r, dbPath);
        return NERR_SpoolerNotRunning;
    }
    pid_ = static_cast<long>(CallerPid());
    root_ = root;
    CloseStoreAtEnd();
    if (openCounter() != NO_ERROR)
        return NERR_SpoolerNotRunning;
    sqlite3_busy_timeout(db_, 15000);
    // Write-ahead log: readers never wait for the writer, and a change is
    // safe once its commit returned, whatever happens to the process
    // afterwards.  NORMAL synchronisation keeps that against the process
    // being killed; only a crash of the whole machine can lose the last
    // commits.
    // Another process laying a fresh store at the same moment can hold the
    // lock the switch to the log needs; it is asked again until it is done.
    bool wal = false;
    for (int tries = 0; tries < 1500 && !wal; ++tries) {
        sqlite3_stmt *st = nullptr;
        int r = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (r == SQLITE_OK && (r = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char *mode = sqlite3_column_text(st, 0);
            wal = mode != nullptr && strcasecmp(reinterpret_cast<const char *>(mode), "wal") == 0;
        }
        sqlite3_finalize(st);
        // Only a lock held elsewhere is worth waiting for; a file that is
        // no database (or no file) will not become one.
        int primary = r & 0xFF;
        if (!wal && primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_ROW &&
            primary != SQLITE_OK && primary != SQLITE_DONE)
            break;
        if (!wal)
            usleep(10000);
    }
    if (!wal) {
        NoteSqliteFailure(db_, sqlite3_errcode(db_), dbPath);
        return NERR_SpoolerNotRunning;
    }
    if (exec("PRAGMA synchronous=NORMAL") != NO_ERROR)
        return NERR_SpoolerNotRunning;
    APIRET rc = createSchema();
    if (rc != NO_ERROR)
        return rc;
    // Everything is read now; the counter seen was taken before, so any
    // later commit elsewhere is noticed.
    changedElsewhere();
    if ((rc = Reload()) != NO_ERROR)
        return rc;
    return removeOrphans();
}

APIRET Store::createSchema() {
    if (exec("BEGIN IMMEDIATE") != NO_ERROR)
        return NERR_SpoolerNotRunning;
    inWrite_ = true;
    for (const char *sql : kSchema) {
        if (exec(sql) != NO_ERROR) {
            Rollback();
            return NERR_SpoolerNotRunning;
        }
    }
    sqlite3_stmt *st = stmt("SELECT value FROM meta WHERE key='schema'");
    bool fresh = st == nullptr || sqlite3_step(st) != SQLITE_ROW;
    if (st != nullptr)
        sqlite3_reset(st);
    if (fresh) {
        sqlite3_stmt *put = stmt("INSERT OR REPLACE INTO meta(key, value) VALUES('schema', ?1)");
        if (put == nullptr) {
            Rollback();
            return NERR_SpoolerNotRunning;
        }
        bindInt(put, 1, kSchemaVersion);
        if (sqlite3_step(put) != SQLITE_DONE) {
            Rollback();
            return NERR_SpoolerNotRunning;
        }
        APIRET rc = Reload();
        if (rc == NO_ERROR)
            rc = LayDefaults();
        if (rc != NO_ERROR) {
            Rollback();
            return rc;
        }
    }
    return Commit();
}

// Jobs left spooling by a process that is gone, and spool files that no
// job owns (a process killed between writing a file and committing).
APIRET Store::removeOrphans() {
    APIRET rc = Begin();
    if (rc != NO_ERROR)
        return rc;
    std::vector<uint16_t> dead;
    for (auto &kv : jobs) {
        const Job &j = *kv.second;
        if ((j.status & PRJ_QSTATUS) == PRJ_QS_SPOOLING && processGone(j.ownerPid))
            dead.push_back(j.id);
    }
    for (uint16_t id : dead) {
        if (DropJob(id) != NO_ERROR) {
            Rollback();
            return NERR_SpoolerNotRunning;
        }
        unlink(SpoolPath(id).c_str());
    }
    if (DIR *d = opendir(spoolDir_.c_str())) {
        while (struct dirent *e = readdir(d)) {
            const char *n = e->d_name;
            size_t len = strlen(n);
            // Sddddd-pid.TMP: a document being spooled by that process.
            unsigned tmpId = 0;
            long owner = 0;
            char tail[8] = {};
            if (sscanf(n, "S%5u-%ld.%4s", &tmpId, &owner, tail) == 3 && strcasecmp(tail, "TMP") == 0) {
                if (processGone(owner))
                    unlink((spoolDir_ + "/" + n).c_str());
                continue;
            }
            if (len != 9 || strcasecmp(n + 5, ".SPL") != 0)
                continue;
            char *end = nullptr;
            long id = strtol(n, &end, 10);
            if (end != n + 5 || id < 1 || id > 65535)
                continue;
            if (jobs.find(static_cast<uint16_t>(id)) == jobs.end())
                unlink((spoolDir_ + "/" + n).c_str());
        }
        closedir(d);
    }
    if (dead.empty()) {
        Rollback();
        return NO_ERROR;
    }
    return Commit();
}

APIRET Store::Begin() {
    if (db_ == nullptr)
        return NERR_SpoolerNotRunning;
    if (!inWrite_) {
        if (exec("BEGIN IMMEDIATE") != NO_ERROR)
            return NERR_SpoolerNotRunning;
        inWrite_ = true;
    }
    dirty_ = false;
    if (staleCheck()) {
        APIRET rc = Reload();
        if (rc != NO_ERROR) {
            exec("ROLLBACK");
            inWrite_ = false;
            return rc;
        }
    }
    return NO_ERROR;
}

APIRET Store::Commit() {
    bool changed = dirty_;
    if (changed && counter_ != nullptr) {
        // To odd: readers that look now ask the database itself.
        uint64_t c = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
        __atomic_store_n(counter_, (c | 1) == c ? c + 2 : c + 1, __ATOMIC_RELEASE);
    }
    APIRET rc = exec("COMMIT");
    if (changed) {
        bumpCounter(); // to even: the commit is done (or undone)
        if (counter_ != nullptr)
            counterSeen_ = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
        ++gen_;
    }
    if (rc != NO_ERROR) {
        Rollback();
        return NERR_SpoolerNotRunning;
    }
    inWrite_ = false;
    dirty_ = false;
    return NO_ERROR;
}

void Store::Rollback() {
    exec("ROLLBACK");
    inWrite_ = false;
    ++gen_;
    if (dirty_) {
        dirty_ = false;
        Reload();
    }
}

// ---------------------------------------------------------------------------
// Reading everything.

APIRET Store::Reload() {
    std::vector<std::unique_ptr<Queue>> nq;
    std::unordered_map<uint16_t, std::unique_ptr<Job>> nj;
    std::vector<std::unique_ptr<Device>> nd;
    std::vector<std::unique_ptr<Driver>> ndr;
    std::vector<std::unique_ptr<Port>> np;
    std::vector<std::unique_ptr<QProc>> nqp;
    std::vector<std::unique_ptr<PropSet>> nps;

    sqlite3_stmt *st = stmt("SELECT name, seq, priority, start_time, until_time, type, status, sepfile, prproc,"
                            " parms, comment, printers, driver, drivdata, remote_computer, remote_queue, settings,"
                            " timeout_backup, max_jobs, max_pages, max_kb, ports, backup_computer, backup_queue,"
                            " queue_setup FROM queues ORDER BY seq");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    int r;
    while ((r = sqlite3_step(st)) == SQLITE_ROW) {
        auto q = std::make_unique<Queue>();
        q->name = colText(st, 0);
        q->seq = colInt(st, 1);
        q->priority = static_cast<uint16_t>(colInt(st, 2));
        q->startTime = static_cast<uint16_t>(colInt(st, 3));
        q->untilTime = static_cast<uint16_t>(colInt(st, 4));
        q->type = static_cast<uint16_t>(colInt(st, 5));
        q->status = static_cast<uint16_t>(colInt(st, 6));
        q->sepfile = colText(st, 7);
        q->prproc = colText(st, 8);
        q->parms = colText(st, 9);
        q->comment = colText(st, 10);
        q->printers = colText(st, 11);
        q->driver = colText(st, 12);
        q->drivdata = colBlob(st, 13);
        q->remoteComputer = colText(st, 14);
        q->remoteQueue = colText(st, 15);
        q->settings = static_cast<uint32_t>(colInt(st, 16));
        q->timeoutBackup = static_cast<uint32_t>(colInt(st, 17));
        q->maxJobs = static_cast<uint32_t>(colInt(st, 18));
        q->maxPages = static_cast<uint32_t>(colInt(st, 19));
        q->maxKB = static_cast<uint32_t>(colInt(st, 20));
        q->ports = colText(st, 21);
        q->backupComputer = colText(st, 22);
        q->backupQueue = colText(st, 23);
        q->queueSetup = colText(st, 24);
        nq.push_back(std::move(q));
    }
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;

    st = stmt("SELECT id, queue, seq, priority, user, status, submitted, size, comment, document, notify, datatype,"
              " parms, status_text, qproc, qproc_parms, driver, drivdata, printer, port, pages_spooled, pages_sent,"
              " pages_printed, time_printed, ext_status, start_page, end_page, owner_pid FROM jobs ORDER BY seq");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    std::vector<Job *> ordered;
    while ((r = sqlite3_step(st)) == SQLITE_ROW) {
        auto j = std::make_unique<Job>();
        int64_t id = colInt(st, 0);
        if (id < 1 || id > 65535)
            continue;
        j->id = static_cast<uint16_t>(id);
        j->queue = colText(st, 1);
        j->seq = colInt(st, 2);
        j->priority = static_cast<uint16_t>(colInt(st, 3));
        j->user = colText(st, 4);
        j->status = static_cast<uint16_t>(colInt(st, 5));
        j->submitted = static_cast<uint32_t>(colInt(st, 6));
        j->size = static_cast<uint32_t>(colInt(st, 7));
        j->comment = colText(st, 8);
        j->document = colText(st, 9);
        j->notify = colText(st, 10);
        j->datatype = colText(st, 11);
        j->parms = colText(st, 12);
        j->statusText = colText(st, 13);
        j->qproc = colText(st, 14);
        j->qprocParms = colText(st, 15);
        j->driver = colText(st, 16);
        j->drivdata = colBlob(st, 17);
        j->printer = colText(st, 18);
        j->port = colText(st, 19);
        j->pagesSpooled = static_cast<uint32_t>(colInt(st, 20));
        j->pagesSent = static_cast<uint32_t>(colInt(st, 21));
        j->pagesPrinted = static_cast<uint32_t>(colInt(st, 22));
        j->timePrinted = static_cast<uint32_t>(colInt(st, 23));
        j->extStatus = static_cast<uint32_t>(colInt(st, 24));
        j->startPage = static_cast<uint32_t>(colInt(st, 25));
        j->endPage = static_cast<uint32_t>(colInt(st, 26));
        j->ownerPid = colInt(st, 27);
        ordered.push_back(j.get());
        nj[j->id] = std::move(j);
    }
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;

    st = stmt("SELECT name, seq, port, comment, drivers, timeout, status FROM devices ORDER BY seq");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    while ((r = sqlite3_step(st)) == SQLITE_ROW) {
        auto d = std::make_unique<Device>();
        d->name = colText(st, 0);
        d->seq = colInt(st, 1);
        d->port = colText(st, 2);
        d->comment = colText(st, 3);
        d->drivers = colText(st, 4);
        d->timeout = static_cast<uint16_t>(colInt(st, 5));
        d->status = static_cast<uint16_t>(colInt(st, 6));
        nd.push_back(std::move(d));
    }
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;

    st = stmt("SELECT name, seq, path, devices, drivdata FROM drivers ORDER BY seq");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    while ((r = sqlite3_step(st)) == SQLITE_ROW) {
        auto d = std::make_unique<Driver>();
        d->name = colText(st, 0);
        d->seq = colInt(st, 1);
        d->path = colText(st, 2);
        d->devices = colText(st, 3);
        d->drivdata = colBlob(st, 4);
        ndr.push_back(std::move(d));
    }
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;

    st = stmt("SELECT printer, driver, idx, key, value FROM driver_props ORDER BY printer, driver, idx");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    while ((r = sqlite3_step(st)) == SQLITE_ROW) {
        std::string printer = colText(st, 0), driver = colText(st, 1);
        if (nps.empty() || !SameName(nps.back()->printer, printer) || !SameName(nps.back()->driver, driver)) {
            auto ps = std::make_unique<PropSet>();
            ps->printer = printer;
            ps->driver = driver;
            nps.push_back(std::move(ps));
        }
        // A set with no properties keeps one row with a null key.
        if (sqlite3_column_type(st, 3) != SQLITE_NULL)
            nps.back()->props.push_back(Prop{colText(st, 3), colBlob(st, 4)});
    }
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;

    st = stmt("SELECT name, seq, driver, path FROM ports ORDER BY seq");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    while ((r = sqlite3_step(st)) == SQLITE_ROW) {
        auto p = std::make_unique<Port>();
        p->name = colText(st, 0);
        p->seq = colInt(st, 1);
        p->driver = colOptText(st, 2);
        p->path = colOptText(st, 3);
        np.push_back(std::move(p));
    }
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;

    st = stmt("SELECT name, seq, path, datatypes FROM qprocs ORDER BY seq");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    while ((r = sqlite3_step(st)) == SQLITE_ROW) {
        auto p = std::make_unique<QProc>();
        p->name = colText(st, 0);
        p->seq = colInt(st, 1);
        p->path = colText(st, 2);
        p->datatypes = colText(st, 3);
        nqp.push_back(std::move(p));
    }
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;

    ++gen_;
    queues = std::move(nq);
    jobs = std::move(nj);
    devices = std::move(nd);
    drivers = std::move(ndr);
    ports = std::move(np);
    qprocs = std::move(nqp);
    propsets = std::move(nps);
    for (Job *j : ordered) {
        if (Queue *q = FindQueue(j->queue))
            q->jobs.push_back(j);
    }
    attachTransients();
    return NO_ERROR;
}

void Store::attachTransients() {
    for (Job *j : transient_) {
        Queue *q = FindQueue(j->queue);
        if (q == nullptr || std::find(q->jobs.begin(), q->jobs.end(), j) != q->jobs.end())
            continue;
        auto at = std::upper_bound(q->jobs.begin(), q->jobs.end(), j,
                                   [](const Job *a, const Job *b) { return a->seq < b->seq; });
        q->jobs.insert(at, j);
    }
}

void Store::AddTransient(Job *j) {
    transient_.push_back(j);
    attachTransients();
    ++gen_;
}

void Store::RemoveTransient(Job *j) {
    transient_.erase(std::remove(transient_.begin(), transient_.end(), j), transient_.end());
    for (auto &q : queues)
        q->jobs.erase(std::remove(q->jobs.begin(), q->jobs.end(), j), q->jobs.end());
    ++gen_;
}

void Store::AdoptTransient(std::unique_ptr<Job> j) {
    transient_.erase(std::remove(transient_.begin(), transient_.end(), j.get()), transient_.end());
    j->transient = false;
    j->spoolName.clear();
    uint16_t id = j->id;
    jobs[id] = std::move(j);
    ++gen_;
}

// ---------------------------------------------------------------------------
// Look-ups.

Queue *Store::FindQueue(std::string_view name) {
    for (auto &q : queues)
        if (SameName(q->name, name))
            return q.get();
    return nullptr;
}

Job *Store::FindJob(uint16_t id) {
    auto it = jobs.find(id);
    if (it != jobs.end())
        return it->second.get();
    for (Job *j : transient_)
        if (j->id == id)
            return j;
    return nullptr;
}

Job *Store::FindJobIn(Queue &q, ULONG id) {
    if (id < 1 || id > 65535)
        return nullptr;
    Job *j = FindJob(static_cast<uint16_t>(id));
    return j != nullptr && SameName(j->queue, q.name) ? j : nullptr;
}

Device *Store::FindDevice(std::string_view name) {
    for (auto &d : devices)
        if (SameName(d->name, name))
            return d.get();
    return nullptr;
}

Driver *Store::FindDriver(std::string_view name) {
    for (auto &d : drivers)
        if (SameName(d->name, name))
            return d.get();
    return nullptr;
}

Port *Store::FindPort(std::string_view name) {
    for (auto &p : ports)
        if (SameName(p->name, name))
            return p.get();
    return nullptr;
}

QProc *Store::FindQProc(std::string_view name) {
    for (auto &p : qprocs)
        if (SameName(p->name, name))
            return p.get();
    return nullptr;
}

PropSet *Store::FindProps(std::string_view printer, std::string_view driver) {
    for (auto &ps : propsets)
        if (SameName(ps->printer, printer) && SameName(ps->driver, driver))
            return ps.get();
    return nullptr;
}

int64_t Store::NextSeq() {
    int64_t m = 0;
    for (auto &q : queues)
        m = std::max(m, q->seq);
    for (auto &d : devices)
        m = std::max(m, d->seq);
    for (auto &d : drivers)
        m = std::max(m, d->seq);
    for (auto &p : ports)
        m = std::max(m, p->seq);
    for (auto &p : qprocs)
        m = std::max(m, p->seq);
    for (auto &q : queues)
        if (!q->jobs.empty())
            m = std::max(m, q->jobs.back()->seq);
    return m + 1;
}

uint16_t Store::NewJobId() {
    // The next identifier to try is a hint every process shares (the second
    // word of SPOOL.SEQ): identifiers go round 1 to 65535 rather than being
    // taken again as soon as a job ends.  Uniqueness comes from the write
    // lock this runs under and the objects being current.
    uint64_t next = counter_ != nullptr ? __atomic_load_n(counter_ + 1, __ATOMIC_ACQUIRE) : 0;
    if (next < 1 || next > 65535) {
        next = 1;
        for (auto &kv : jobs)
            next = std::max<uint64_t>(next, kv.first + 1u);
        if (next > 65535)
            next = 1;
    }
    for (int tries = 0; tries < 65535; ++tries) {
        uint16_t id = static_cast<uint16_t>(next);
        next = next >= 65535 ? 1 : next + 1;
        if (FindJob(id) == nullptr) {
            if (counter_ != nullptr)
                __atomic_store_n(counter_ + 1, next, __ATOMIC_RELEASE);
            return id;
        }
    }
    return 0;
}

std::string Store::SpoolPath(uint16_t id) const {
    char name[16];
    snprintf(name, sizeof name, "/%05u.SPL", static_cast<unsigned>(id));
    return spoolDir_ + name;
}

std::string Store::TransientName(uint16_t id) {
    char name[48];
    snprintf(name, sizeof name, "S%05u-%ld.TMP", static_cast<unsigned>(id), static_cast<long>(CallerPid()));
    return name;
}

std::string Store::SpoolCalyxName(uint16_t id) {
    char name[32];
    snprintf(name, sizeof name, "C:\\SPOOL\\%05u.SPL", static_cast<unsigned>(id));
    return name;
}

void Store::RemoveSpoolFiles() {
    if (DIR *d = opendir(spoolDir_.c_str())) {
        while (struct dirent *e = readdir(d)) {
            size_t len = strlen(e->d_name);
            if (len > 4 && strcasecmp(e->d_name + len - 4, ".SPL") == 0)
                unlink((spoolDir_ + "/" + e->d_name).c_str());
        }
        closedir(d);
    }
}

// ---------------------------------------------------------------------------
// Writing rows.

APIRET Store::SaveQueue(const Queue &q) {
    sqlite3_stmt *st = stmt("INSERT OR REPLACE INTO queues(name, seq, priority, start_time, until_time, type, status,"
                            " sepfile, prproc, parms, comment, printers, driver, drivdata, remote_computer,"
                            " remote_queue, settings, timeout_backup, max_jobs, max_pages, max_kb, ports,"
                            " backup_computer, backup_queue, queue_setup) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8,"
                            " ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25)");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, q.name);
    bindInt(st, 2, q.seq);
    bindInt(st, 3, q.priority);
    bindInt(st, 4, q.startTime);
    bindInt(st, 5, q.untilTime);
    bindInt(st, 6, q.type);
    bindInt(st, 7, q.status);
    bindText(st, 8, q.sepfile);
    bindText(st, 9, q.prproc);
    bindText(st, 10, q.parms);
    bindText(st, 11, q.comment);
    bindText(st, 12, q.printers);
    bindText(st, 13, q.driver);
    bindBlob(st, 14, q.drivdata);
    bindText(st, 15, q.remoteComputer);
    bindText(st, 16, q.remoteQueue);
    bindInt(st, 17, q.settings);
    bindInt(st, 18, q.timeoutBackup);
    bindInt(st, 19, q.maxJobs);
    bindInt(st, 20, q.maxPages);
    bindInt(st, 21, q.maxKB);
    bindText(st, 22, q.ports);
    bindText(st, 23, q.backupComputer);
    bindText(st, 24, q.backupQueue);
    bindText(st, 25, q.queueSetup);
    return runChange(st);
}

APIRET Store::DropQueue(const std::string &name) {
    sqlite3_stmt *st = stmt("DELETE FROM queues WHERE name=?1");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, name);
    return runChange(st);
}

APIRET Store::SaveJob(const Job &j) {
    sqlite3_stmt *st =
        stmt("INSERT OR REPLACE INTO jobs(id, queue, seq, priority, user, status, submitted, size, comment, document,"
             " notify, datatype, parms, status_text, qproc, qproc_parms, driver, drivdata, printer, port,"
             " pages_spooled, pages_sent, pages_printed, time_printed, ext_status, start_page, end_page, owner_pid)"
             " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20,"
             " ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28)");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindInt(st, 1, j.id);
    bindText(st, 2, j.queue);
    bindInt(st, 3, j.seq);
    bindInt(st, 4, j.priority);
    bindText(st, 5, j.user);
    bindInt(st, 6, j.status);
    bindInt(st, 7, j.submitted);
    bindInt(st, 8, j.size);
    bindText(st, 9, j.comment);
    bindText(st, 10, j.document);
    bindText(st, 11, j.notify);
    bindText(st, 12, j.datatype);
    bindText(st, 13, j.parms);
    bindText(st, 14, j.statusText);
    bindText(st, 15, j.qproc);
    bindText(st, 16, j.qprocParms);
    bindText(st, 17, j.driver);
    bindBlob(st, 18, j.drivdata);
    bindText(st, 19, j.printer);
    bindText(st, 20, j.port);
    bindInt(st, 21, j.pagesSpooled);
    bindInt(st, 22, j.pagesSent);
    bindInt(st, 23, j.pagesPrinted);
    bindInt(st, 24, j.timePrinted);
    bindInt(st, 25, j.extStatus);
    bindInt(st, 26, j.startPage);
    bindInt(st, 27, j.endPage);
    bindInt(st, 28, j.ownerPid);
    return runChange(st);
}

APIRET Store::DropJob(uint16_t id) {
    sqlite3_stmt *st = stmt("DELETE FROM jobs WHERE id=?1");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindInt(st, 1, id);
    int r = sqlite3_step(st);
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;
    auto it = jobs.find(id);
    if (it != jobs.end()) {
        Job *j = it->second.get();
        if (Queue *q = FindQueue(j->queue))
            q->jobs.erase(std::remove(q->jobs.begin(), q->jobs.end(), j), q->jobs.end());
        jobs.erase(it);
    }
    return NO_ERROR;
}

APIRET Store::SaveDevice(const Device &d) {
    sqlite3_stmt *st = stmt("INSERT OR REPLACE INTO devices(name, seq, port, comment, drivers, timeout, status)"
                            " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, d.name);
    bindInt(st, 2, d.seq);
    bindText(st, 3, d.port);
    bindText(st, 4, d.comment);
    bindText(st, 5, d.drivers);
    bindInt(st, 6, d.timeout);
    bindInt(st, 7, d.status);
    return runChange(st);
}

APIRET Store::DropDevice(const std::string &name) {
    sqlite3_stmt *st = stmt("DELETE FROM devices WHERE name=?1");
    sqlite3_stmt *props = nullptr;
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, name);
    int r = sqlite3_step(st);
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;
    props = stmt("DELETE FROM driver_props WHERE printer=?1");
    if (props == nullptr)
        return NERR_SpoolerNotRunning;
    bindText(props, 1, name);
    r = sqlite3_step(props);
    sqlite3_reset(props);
    return r == SQLITE_DONE ? NO_ERROR : NERR_SpoolerNotRunning;
}

APIRET Store::SaveDriver(const Driver &d) {
    sqlite3_stmt *st =
        stmt("INSERT OR REPLACE INTO drivers(name, seq, path, devices, drivdata) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, d.name);
    bindInt(st, 2, d.seq);
    bindText(st, 3, d.path);
    bindText(st, 4, d.devices);
    bindBlob(st, 5, d.drivdata);
    return runChange(st);
}

APIRET Store::SavePort(const Port &p) {
    sqlite3_stmt *st = stmt("INSERT OR REPLACE INTO ports(name, seq, driver, path) VALUES(?1, ?2, ?3, ?4)");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, p.name);
    bindInt(st, 2, p.seq);
    bindOptText(st, 3, p.driver);
    bindOptText(st, 4, p.path);
    return runChange(st);
}

APIRET Store::DropPort(const std::string &name) {
    sqlite3_stmt *st = stmt("DELETE FROM ports WHERE name=?1");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, name);
    int r = sqlite3_step(st);
    sqlite3_reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;
    for (auto it = ports.begin(); it != ports.end(); ++it)
        if (SameName((*it)->name, name)) {
            ports.erase(it);
            break;
        }
    return NO_ERROR;
}

APIRET Store::DropDriver(const std::string &name) {
    for (const char *sql : {"DELETE FROM drivers WHERE name=?1", "DELETE FROM driver_props WHERE driver=?1"}) {
        sqlite3_stmt *st = stmt(sql);
        if (st == nullptr)
            return NERR_SpoolerNotRunning;
        dirty_ = true;
        bindText(st, 1, name);
        int r = sqlite3_step(st);
        sqlite3_reset(st);
        if (r != SQLITE_DONE)
            return NERR_SpoolerNotRunning;
    }
    for (auto it = drivers.begin(); it != drivers.end(); ++it)
        if (SameName((*it)->name, name)) {
            drivers.erase(it);
            break;
        }
    propsets.erase(std::remove_if(propsets.begin(), propsets.end(),
                                  [&](const std::unique_ptr<PropSet> &ps) { return SameName(ps->driver, name); }),
                   propsets.end());
    return NO_ERROR;
}

APIRET Store::SaveQProc(const QProc &p) {
    sqlite3_stmt *st = stmt("INSERT OR REPLACE INTO qprocs(name, seq, path, datatypes) VALUES(?1, ?2, ?3, ?4)");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, p.name);
    bindInt(st, 2, p.seq);
    bindText(st, 3, p.path);
    bindText(st, 4, p.datatypes);
    return runChange(st);
}

APIRET Store::SaveProps(const PropSet &ps) {
    sqlite3_stmt *del = stmt("DELETE FROM driver_props WHERE printer=?1 AND driver=?2");
    if (del == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(del, 1, ps.printer);
    bindText(del, 2, ps.driver);
    int r = sqlite3_step(del);
    sqlite3_reset(del);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;
    sqlite3_stmt *put = stmt("INSERT INTO driver_props(printer, driver, idx, key, value) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (put == nullptr)
        return NERR_SpoolerNotRunning;
    if (ps.props.empty()) {
        bindText(put, 1, ps.printer);
        bindText(put, 2, ps.driver);
        bindInt(put, 3, 0);
        sqlite3_bind_null(put, 4);
        sqlite3_bind_null(put, 5);
        r = sqlite3_step(put);
        sqlite3_reset(put);
        return r == SQLITE_DONE ? NO_ERROR : NERR_SpoolerNotRunning;
    }
    for (size_t i = 0; i < ps.props.size(); ++i) {
        put = stmt("INSERT INTO driver_props(printer, driver, idx, key, value) VALUES(?1, ?2, ?3, ?4, ?5)");
        bindText(put, 1, ps.printer);
        bindText(put, 2, ps.driver);
        bindInt(put, 3, static_cast<int64_t>(i));
        bindText(put, 4, ps.props[i].key);
        bindBlob(put, 5, ps.props[i].value);
        r = sqlite3_step(put);
        sqlite3_reset(put);
        if (r != SQLITE_DONE)
            return NERR_SpoolerNotRunning;
    }
    return NO_ERROR;
}

APIRET Store::Wipe() {
    const char *const kWipe[] = {"DELETE FROM queues",  "DELETE FROM jobs",         "DELETE FROM devices",
                                 "DELETE FROM drivers", "DELETE FROM driver_props", "DELETE FROM ports",
                                 "DELETE FROM qprocs",  "DELETE FROM meta WHERE key='next_job'"};
    dirty_ = true;
    for (const char *sql : kWipe)
        if (exec(sql) != NO_ERROR)
            return NERR_SpoolerNotRunning;
    queues.clear();
    jobs.clear();
    devices.clear();
    drivers.clear();
    ports.clear();
    qprocs.clear();
    propsets.clear();
    transient_.clear();
    if (counter_ != nullptr)
        __atomic_store_n(counter_ + 1, 1, __ATOMIC_RELEASE);
    return NO_ERROR;
}

// ---------------------------------------------------------------------------
// The spooler's single store and lock.

std::mutex &Lock() {
    static std::mutex m;
    return m;
}

Store &TheStore() {
    static Store *s = new Store; // never destroyed: see ~Store
    return *s;
}

namespace {

struct KeptSlot {
    std::string key;
    KeptAnswer answer;
};

std::vector<KeptSlot> &keptSlots() {
    static auto *v = new std::vector<KeptSlot>;
    return *v;
}

constexpr size_t kKeptSlots = 16;

} // namespace

KeptAnswer &KeptAnswer::operator=(KeptAnswer &&o) noexcept {
    if (this != &o) {
        if (fd >= 0)
            close(fd);
        gen = o.gen;
        count = o.count;
        size = o.size;
        bytes = std::move(o.bytes);
        relocs = std::move(o.relocs);
        fd = o.fd;
        o.fd = -1;
    }
    return *this;
}

KeptAnswer::~KeptAnswer() {
    if (fd >= 0)
        close(fd);
}

const KeptAnswer *FindKept(const std::string &key, uint64_t gen) {
    for (KeptSlot &s : keptSlots())
        if (s.answer.gen == gen && s.key == key)
            return &s.answer;
    return nullptr;
}

bool AskedBefore(const std::string &key, uint64_t gen) {
    static auto *asked = new std::vector<std::pair<std::string, uint64_t>>;
    for (auto &a : *asked)
        if (a.first == key) {
            bool before = a.second == gen;
            a.second = gen;
            return before;
        }
    if (asked->size() >= 64)
        asked->clear();
    asked->emplace_back(key, gen);
    return false;
}

const KeptAnswer *StoreKept(const std::string &key, KeptAnswer &&k) {
    std::vector<KeptSlot> &slots = keptSlots();
    // Answers of older generations are of no more use.
    slots.erase(std::remove_if(slots.begin(), slots.end(),
                               [&](const KeptSlot &s) { return s.answer.gen != k.gen || s.key == key; }),
                slots.end());
    size_t bytes = k.size;
    for (const KeptSlot &s : slots)
        bytes += s.answer.size;
    if (slots.size() >= kKeptSlots || bytes > kKeptMax)
        slots.clear();
    int fd = memfd_create("vxspl-answer", MFD_CLOEXEC);
    if (fd >= 0) {
        size_t done = 0;
        while (done < k.bytes.size()) {
            ssize_t w = pwrite(fd, k.bytes.data() + done, k.bytes.size() - done, static_cast<off_t>(done));
            if (w <= 0)
                break;
            done += static_cast<size_t>(w);
        }
        if (done == k.bytes.size()) {
            k.fd = fd;
            std::vector<uint8_t>().swap(k.bytes); // the memory file holds them
        } else {
            close(fd);
        }
    }
    slots.push_back(KeptSlot{key, std::move(k)});
    return &slots.back().answer;
}

APIRET LayKept(const KeptAnswer &k, PVOID pBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded) {
    ULONG count = static_cast<ULONG>(k.count), need = static_cast<ULONG>(k.size);
    CallerPiece pieces[4] = {{pcReturned, &count, pcReturned ? sizeof count : 0},
                             {pcTotal, &count, pcTotal ? sizeof count : 0},
                             {pcbNeeded, &need, sizeof need},
                             {pBuf, k.bytes.data(), k.fd < 0 ? k.size : 0}};
    if (WriteCallerPieces(pieces, 4) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    uint8_t *b = static_cast<uint8_t *>(pBuf);
    if (k.fd >= 0 && reinterpret_cast<uintptr_t>(pBuf) % 64 != 0) {
        // The kernel copies slowly into a buffer that does not start on a
        // cache line: there every page of the buffer is tried first, then
        // the answer is copied here.
        uint8_t *bytes = Staging(k.size);
        if (bytes == nullptr)
            return ERROR_NOT_ENOUGH_MEMORY;
        size_t got = 0;
        while (got < k.size) {
            ssize_t r = pread(k.fd, bytes + got, k.size - got, static_cast<off_t>(got));
            if (r <= 0 && errno != EINTR)
                return ERROR_NOT_ENOUGH_MEMORY;
            if (r > 0)
                got += static_cast<size_t>(r);
        }
        if (ProbeCallerWritable(pBuf, bytes, k.size) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        memcpy(b, bytes, k.size);
    } else if (k.fd >= 0) {
        // The kernel's copy from the memory file stops at a page the
        // caller cannot write and says so.
        size_t done = 0;
        while (done < k.size) {
            ssize_t r = pread(k.fd, b + done, k.size - done, static_cast<off_t>(done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return ERROR_INVALID_PARAMETER;
            done += static_cast<size_t>(r);
        }
    }
    // The buffer took the whole answer, so it is the caller's writable
    // memory: the pointers move onto it in place.
    uint64_t delta = reinterpret_cast<uintptr_t>(pBuf) - kKeptBase;
    for (uint32_t off : k.relocs) {
        uint64_t v;
        memcpy(&v, b + off, 8);
        v += delta;
        memcpy(b + off, &v, 8);
    }
    return NO_ERROR;
}

uint8_t *Staging(size_t cb) {
    // On a cache-line boundary: the kernel's copies in and out are fastest
    // there.
    struct Area {
        void *p = nullptr;
        size_t cap = 0;
        ~Area() { free(p); }
    };
    thread_local Area area;
    if (cb > area.cap) {
        size_t n = area.cap == 0 ? 4096 : area.cap;
        while (n < cb)
            n *= 2;
        void *p = nullptr;
        if (posix_memalign(&p, 64, n) != 0)
            return nullptr;
        free(area.p);
        area.p = p;
        area.cap = n;
    }
    return static_cast<uint8_t *>(area.p);
}

} // namespace vxspl
