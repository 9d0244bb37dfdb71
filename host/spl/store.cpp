// The spooler's store: the SQLite database SPOOL\SPOOL.DB under the host
// root (write-ahead log, one transaction per change, a change log the other
// processes read), and the objects read from it.
#include "spooler.h"

#include "jobimage.h"

#include <calyx/kernel.h>

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include "sqlite_api.h"
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <time.h>

namespace vxspl {

namespace {


void bindText(sqlite3_stmt *st, int i, const std::string &s) {
    sql::bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}
void bindBlob(sqlite3_stmt *st, int i, const Bytes &b) {
    if (b.empty())
        sql::bind_null(st, i);
    else
        sql::bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}
void bindInt(sqlite3_stmt *st, int i, int64_t v) { sql::bind_int64(st, i, v); }

std::string colText(sqlite3_stmt *st, int i) {
    const unsigned char *p = sql::column_text(st, i);
    return p ? std::string(reinterpret_cast<const char *>(p), static_cast<size_t>(sql::column_bytes(st, i)))
             : std::string();
}
Bytes colBlob(sqlite3_stmt *st, int i) {
    const void *p = sql::column_blob(st, i);
    int n = sql::column_bytes(st, i);
    if (p == nullptr || n <= 0)
        return {};
    const uint8_t *b = static_cast<const uint8_t *>(p);
    return Bytes(b, b + n);
}
int64_t colInt(sqlite3_stmt *st, int i) { return sql::column_int64(st, i); }

bool processGone(int64_t pid) {
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return true;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool makeDir(const std::string &path) { return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

// How long a change waits for another process's write lock before it gives
// up: well under the default wait of a script.
constexpr int kBusyMs = 2000;

bool spoolFileName(const char *n) {
    size_t len = strlen(n);
    return len > 4 && (strcasecmp(n + len - 4, ".SPL") == 0 || strcasecmp(n + len - 4, ".TMP") == 0);
}

// ---------------------------------------------------------------------------
// The tables.  Each column is declared once, with its type and the member
// of the object it holds; the schema, the SELECTs, the INSERTs, the binds
// and the reads are made from these lists.

template <class T> struct Column {
    const char *name;
    const char *type;
    std::string T::*text = nullptr;
    std::optional<std::string> T::*optText = nullptr;
    Bytes T::*blob = nullptr;
    uint16_t T::*u16 = nullptr;
    uint32_t T::*u32 = nullptr;
    int64_t T::*i64 = nullptr;

    void bind(sqlite3_stmt *st, int i, const T &o) const {
        if (text)
            sql::bind_text(st, i, (o.*text).data(), static_cast<int>((o.*text).size()), SQLITE_STATIC);
        else if (optText) {
            if (o.*optText)
                sql::bind_text(st, i, (o.*optText)->data(), static_cast<int>((o.*optText)->size()),
                                  SQLITE_STATIC);
            else
                sql::bind_null(st, i);
        } else if (blob) {
            if ((o.*blob).empty())
                sql::bind_null(st, i);
            else
                sql::bind_blob(st, i, (o.*blob).data(), static_cast<int>((o.*blob).size()), SQLITE_STATIC);
        } else if (u16)
            sql::bind_int64(st, i, o.*u16);
        else if (u32)
            sql::bind_int64(st, i, o.*u32);
        else
            sql::bind_int64(st, i, o.*i64);
    }
    void read(sqlite3_stmt *st, int i, T &o) const {
        if (text) {
            const unsigned char *p = sql::column_text(st, i);
            if (p != nullptr)
                (o.*text).assign(reinterpret_cast<const char *>(p), static_cast<size_t>(sql::column_bytes(st, i)));
            else
                (o.*text).clear();
        } else if (optText) {
            if (sql::column_type(st, i) == SQLITE_NULL) {
                (o.*optText).reset();
            } else {
                const unsigned char *p = sql::column_text(st, i);
                o.*optText = std::string(reinterpret_cast<const char *>(p),
                                         static_cast<size_t>(sql::column_bytes(st, i)));
            }
        } else if (blob) {
            const uint8_t *p = static_cast<const uint8_t *>(sql::column_blob(st, i));
            int n = sql::column_bytes(st, i);
            if (p == nullptr || n <= 0)
                (o.*blob).clear();
            else
                (o.*blob).assign(p, p + n);
        } else if (u16)
            o.*u16 = static_cast<uint16_t>(sql::column_int64(st, i));
        else if (u32)
            o.*u32 = static_cast<uint32_t>(sql::column_int64(st, i));
        else
            o.*i64 = sql::column_int64(st, i);
    }
};

template <class T> Column<T> col(const char *n, const char *t, std::string T::*m) {
    Column<T> c{n, t};
    c.text = m;
    return c;
}
template <class T> Column<T> col(const char *n, const char *t, std::optional<std::string> T::*m) {
    Column<T> c{n, t};
    c.optText = m;
    return c;
}
template <class T> Column<T> col(const char *n, const char *t, Bytes T::*m) {
    Column<T> c{n, t};
    c.blob = m;
    return c;
}
template <class T> Column<T> col(const char *n, const char *t, uint16_t T::*m) {
    Column<T> c{n, t};
    c.u16 = m;
    return c;
}
template <class T> Column<T> col(const char *n, const char *t, uint32_t T::*m) {
    Column<T> c{n, t};
    c.u32 = m;
    return c;
}
template <class T> Column<T> col(const char *n, const char *t, int64_t T::*m) {
    Column<T> c{n, t};
    c.i64 = m;
    return c;
}

constexpr const char *kKey = "TEXT PRIMARY KEY COLLATE NOCASE";
constexpr const char *kInt = "INTEGER";
constexpr const char *kText = "TEXT";
constexpr const char *kBlob = "BLOB";

// A table: its columns and the statements made from them.
template <class T> struct Table {
    const char *name;
    std::vector<Column<T>> cols;
    std::string create, select, insert;
    Table(const char *n, std::vector<Column<T>> c) : name(n), cols(std::move(c)) {
        std::string list, marks, defs;
        for (size_t i = 0; i < cols.size(); ++i) {
            const char *sep = i == 0 ? "" : ", ";
            list += sep + std::string(cols[i].name);
            defs += sep + std::string(cols[i].name) + " " + cols[i].type;
            marks += sep + std::string("?") + std::to_string(i + 1);
        }
        create = std::string("CREATE TABLE IF NOT EXISTS ") + name + "(" + defs + ")";
        select = "SELECT " + list + " FROM " + name;
        insert = std::string("INSERT OR REPLACE INTO ") + name + "(" + list + ") VALUES(" + marks + ")";
    }
    void bind(sqlite3_stmt *st, const T &o) const {
        for (size_t i = 0; i < cols.size(); ++i)
            cols[i].bind(st, static_cast<int>(i + 1), o);
    }
    void read(sqlite3_stmt *st, T &o) const {
        for (size_t i = 0; i < cols.size(); ++i)
            cols[i].read(st, static_cast<int>(i), o);
    }
};

const Table<Queue> &queueTable() {
    static const Table<Queue> t(
        "queues", {col("name", kKey, &Queue::name), col("seq", kInt, &Queue::seq),
                   col("priority", kInt, &Queue::priority), col("start_time", kInt, &Queue::startTime),
                   col("until_time", kInt, &Queue::untilTime), col("type", kInt, &Queue::type),
                   col("status", kInt, &Queue::status), col("sepfile", kText, &Queue::sepfile),
                   col("prproc", kText, &Queue::prproc), col("parms", kText, &Queue::parms),
                   col("comment", kText, &Queue::comment), col("printers", kText, &Queue::printers),
                   col("driver", kText, &Queue::driver), col("drivdata", kBlob, &Queue::drivdata),
                   col("remote_computer", kText, &Queue::remoteComputer),
                   col("remote_queue", kText, &Queue::remoteQueue), col("settings", kInt, &Queue::settings),
                   col("timeout_backup", kInt, &Queue::timeoutBackup), col("max_jobs", kInt, &Queue::maxJobs),
                   col("max_pages", kInt, &Queue::maxPages), col("max_kb", kInt, &Queue::maxKB),
                   col("ports", kText, &Queue::ports), col("backup_computer", kText, &Queue::backupComputer),
                   col("backup_queue", kText, &Queue::backupQueue), col("queue_setup", kText, &Queue::queueSetup)});
    return t;
}

// The identifier is read apart (it is checked before a job is made).
const Table<Job> &jobTable() {
    static const Table<Job> t(
        "jobs", {col("id", "INTEGER PRIMARY KEY", &Job::id), col("queue", "TEXT COLLATE NOCASE", &Job::queue),
                 col("seq", kInt, &Job::seq), col("priority", kInt, &Job::priority), col("user", kText, &Job::user),
                 col("status", kInt, &Job::status), col("submitted", kInt, &Job::submitted),
                 col("size", kInt, &Job::size), col("comment", kText, &Job::comment),
                 col("document", kText, &Job::document), col("notify", kText, &Job::notify),
                 col("datatype", kText, &Job::datatype), col("parms", kText, &Job::parms),
                 col("status_text", kText, &Job::statusText), col("qproc", kText, &Job::qproc),
                 col("qproc_parms", kText, &Job::qprocParms), col("driver", kText, &Job::driver),
                 col("drivdata", kBlob, &Job::drivdata), col("printer", kText, &Job::printer),
                 col("port", kText, &Job::port), col("pages_spooled", kInt, &Job::pagesSpooled),
                 col("pages_sent", kInt, &Job::pagesSent), col("pages_printed", kInt, &Job::pagesPrinted),
                 col("time_printed", kInt, &Job::timePrinted), col("ext_status", kInt, &Job::extStatus),
                 col("start_page", kInt, &Job::startPage), col("end_page", kInt, &Job::endPage),
                 col("owner_pid", kInt, &Job::ownerPid)});
    return t;
}

const Table<Device> &deviceTable() {
    static const Table<Device> t(
        "devices", {col("name", kKey, &Device::name), col("seq", kInt, &Device::seq), col("port", kText, &Device::port),
                    col("comment", kText, &Device::comment), col("drivers", kText, &Device::drivers),
                    col("timeout", kInt, &Device::timeout), col("status", kInt, &Device::status)});
    return t;
}

const Table<Driver> &driverTable() {
    static const Table<Driver> t("drivers", {col("name", kKey, &Driver::name), col("seq", kInt, &Driver::seq),
                                             col("path", kText, &Driver::path), col("devices", kText, &Driver::devices),
                                             col("drivdata", kBlob, &Driver::drivdata)});
    return t;
}

const Table<Port> &portTable() {
    static const Table<Port> t("ports", {col("name", kKey, &Port::name), col("seq", kInt, &Port::seq),
                                         col("driver", kText, &Port::driver), col("path", kText, &Port::path)});
    return t;
}

const Table<QProc> &qprocTable() {
    static const Table<QProc> t("qprocs", {col("name", kKey, &QProc::name), col("seq", kInt, &QProc::seq),
                                           col("path", kText, &QProc::path),
                                           col("datatypes", kText, &QProc::datatypes)});
    return t;
}

// The rest of the schema: the driver properties (rows of key and value per
// printer and driver), the change log and the indexes the look-ups use.
const char *const kSchemaRest[] = {
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER)",
    "CREATE TABLE IF NOT EXISTS driver_props(printer TEXT COLLATE NOCASE, driver TEXT COLLATE NOCASE,"
    " idx INTEGER, key TEXT, value BLOB, PRIMARY KEY(printer, driver, idx))",
    // One row per committed change: what a process that has the store open
    // reads again (table 0: everything; 1: the small tables; 2: one job).
    "CREATE TABLE IF NOT EXISTS changes(n INTEGER PRIMARY KEY AUTOINCREMENT, tbl INTEGER, key INTEGER)",
    "CREATE INDEX IF NOT EXISTS jobs_by_queue ON jobs(queue, seq)",
    "CREATE INDEX IF NOT EXISTS jobs_by_seq ON jobs(seq)",
    "CREATE INDEX IF NOT EXISTS jobs_by_owner ON jobs(owner_pid) WHERE owner_pid <> 0",
};

// Version 2 added the change log and the indexes.
constexpr int kSchemaVersion = 2;

enum ChangeTable { kChangedAll = 0, kChangedSmall = 1, kChangedJob = 2 };

// The change log keeps this many of its last rows; a process that fell
// further behind reads everything again.
constexpr int64_t kChangesKept = 4096;

std::vector<std::string> schemaStatements() {
    std::vector<std::string> v = {queueTable().create, jobTable().create,   deviceTable().create,
                                  driverTable().create, portTable().create, qprocTable().create};
    for (const char *s : kSchemaRest)
        v.push_back(s);
    return v;
}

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

sqlite3_stmt *Store::Statement(const char *sql) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) {
        sql::reset(it->second);
        sql::clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt *st = nullptr;
    if (sql::prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
        sql::finalize(st);
        return nullptr;
    }
    stmts_.emplace(sql, st);
    return st;
}

// Runs a prepared change to its end and makes the statement ready again.
APIRET Store::RunChange(sqlite3_stmt *st) {
    int r = sql::step(st);
    sql::reset(st);
    return r == SQLITE_DONE ? NO_ERROR : Failed(r);
}

APIRET Store::Exec(const char *sql) {
    int r = sql::exec(db_, sql, nullptr, nullptr, nullptr);
    return r == SQLITE_OK ? NO_ERROR : Failed(r);
}

// The code of a database answer that is not a success, and the cause it
// names, kept for the message of the call that fails with it.
APIRET Store::Failed(int r) {
    NoteSqliteFailure(db_, r, dbPath_.empty() ? spoolDir_ + "/SPOOL.DB" : dbPath_);
    int sys = db_ != nullptr ? sql::system_errno(db_) : 0;
    APIRET rc = NERR_SpoolerNotRunning;
    const char *cause = "the store cannot be used";
    switch (r & 0xFF) {
    case SQLITE_FULL:
        rc = ERROR_DISK_FULL;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        rc = ERROR_ACCESS_DENIED;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        rc = ERROR_BUSY;
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        if (sys == ENOSPC || sys == EDQUOT)
            rc = ERROR_DISK_FULL;
        else if (sys == EROFS || sys == EACCES || sys == EPERM)
            rc = ERROR_ACCESS_DENIED;
        break;
    default:
        break;
    }
    if (rc == ERROR_DISK_FULL)
        cause = "the disk is full";
    else if (rc == ERROR_ACCESS_DENIED)
        cause = "the spool folder or the store is read-only";
    else if (rc == ERROR_BUSY)
        cause = "another process holds the store's write lock too long";
    Problem(rc, cause);
    return rc;
}

void Store::Problem(APIRET rc, const std::string &cause) {
    problemRc_ = rc;
    problem_ = cause;
}

void Store::Close() {
    for (auto &kv : stmts_)
        sql::finalize(kv.second);
    stmts_.clear();
    if (db_ != nullptr)
        sql::close_v2(db_);
    db_ = nullptr;
    readOnly_ = false;
    folderReadOnly_ = false;
    if (writerFd_ >= 0) {
        close(writerFd_);
        unlink((spoolDir_ + "/WRITERS/" + std::to_string(pid_)).c_str());
    }
    writerFd_ = -1;
    writing_ = 0;
    root_.clear();
    spoolDir_.clear();
    if (counter_ != nullptr)
        munmap(counter_, 4096);
    counter_ = nullptr;
    counterSeen_ = ~0ull;
    ++gen_;
    NoteJobsReset();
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
    APIRET rc = OpenOrCatchUp();
    if (rc == NO_ERROR && !evenDisabled && SpoolerDisabled(spoolDir_))
        return NERR_SpoolerNotRunning;
    return rc;
}

APIRET Store::OpenOrCatchUp() {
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
        writerFd_ = -1;
        writing_ = 0;
    }
    if (db_ == nullptr || root_ != root) {
        Close();
        APIRET rc = OpenRoot(root);
        if (rc != NO_ERROR) {
            Close();
            return rc;
        }
        return NO_ERROR;
    }
    if (StaleCheck())
        return CatchUp();
    return NO_ERROR;
}

// Whether another process may have committed since the objects were read.
// The shared counter answers without touching the database; while it is
// odd (a commit under way, or a writer that died in one) the database's
// own data version decides.
bool Store::StaleCheck() {
    if (counter_ == nullptr)
        return ChangedElsewhere();
    uint64_t c = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
    if ((c & 1) != 0)
        return ChangedElsewhere();
    if (c == counterSeen_)
        return false;
    counterSeen_ = c;
    ChangedElsewhere(); // keep the data version in step
    return true;
}

APIRET Store::OpenCounter() {
    std::string path = spoolDir_ + "/SPOOL.SEQ";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A spool folder that cannot be written is still read: the counter is
    // then a private copy (nothing this process does can reach the file).
    bool folderReadOnly = false;
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        int err = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            errno = err;
        folderReadOnly = true;
    }
    if (fd < 0) {
        NoteSystemFailure(path, errno);
        return NERR_SpoolerNotRunning;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || (st.st_size < 4096 && (folderReadOnly || ftruncate(fd, 4096) != 0))) {
        close(fd);
        NoteSystemFailure(path, folderReadOnly ? EROFS : errno);
        return NERR_SpoolerNotRunning;
    }
    void *p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, folderReadOnly ? MAP_PRIVATE : MAP_SHARED, fd, 0);
    close(fd);
    folderReadOnly_ = folderReadOnly;
    if (p == MAP_FAILED)
        return NERR_SpoolerNotRunning;
    counter_ = static_cast<uint64_t *>(p);
    counterSeen_ = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
    return NO_ERROR;
}

// Called with the write lock held, around COMMIT: to odd before, to even
// after.  Writers take turns under the lock, so plain load and store do.
void Store::BumpCounter() {
    if (counter_ == nullptr)
        return;
    uint64_t c = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
    __atomic_store_n(counter_, c + 1, __ATOMIC_RELEASE);
}

bool Store::ChangedElsewhere() {
    sqlite3_stmt *st = Statement("PRAGMA data_version");
    if (st == nullptr || sql::step(st) != SQLITE_ROW)
        return true;
    int64_t v = colInt(st, 0);
    sql::reset(st);
    if (v == dataVersion_)
        return false;
    dataVersion_ = v;
    return true;
}

APIRET Store::OpenRoot(const std::string &root) {
    char spool[CCHMAXPATH * 4];
    if (CalyxMapPath("C:\\SPOOL", spool, sizeof spool) != NO_ERROR)
        return NERR_SpoolerNotRunning;
    if (!makeDir(spool)) {
        NoteSystemFailure(spool, errno);
        return NERR_SpoolerNotRunning;
    }
    spoolDir_ = spool;
    dbPath_ = spoolDir_ + "/SPOOL.DB";
    char mapped[CCHMAXPATH * 4];
    if (CalyxMapPath("C:\\SPOOL\\SPOOL.DB", mapped, sizeof mapped) == NO_ERROR)
        dbPath_ = mapped;
    pid_ = static_cast<long>(CallerPid());
    root_ = root;
    CloseStoreAtEnd();
    if (OpenCounter() != NO_ERROR)
        return NERR_SpoolerNotRunning;
    // A store that is missing or empty while spool files exist lost what it
    // knew of them: they are moved aside before a fresh store is laid.
    int lockFd = -1;
    APIRET rc = KeepLostFiles(lockFd);
    struct Unlock {
        int &fd;
        ~Unlock() {
            if (fd >= 0)
                close(fd); // releases the lock
        }
    } unlock{lockFd};
    if (rc != NO_ERROR)
        return rc;
    int r = sql::open_v2(dbPath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr);
    if (r != SQLITE_OK)
        return Failed(r);
    sql::busy_timeout(db_, kBusyMs);
    // Write-ahead log: readers never wait for the writer, and a change is
    // safe once its commit returned, whatever happens to the process
    // afterwards.  NORMAL synchronisation keeps that against the process
    // being killed; only a crash of the whole machine can lose the last
    // commits.
    // Another process laying a fresh store at the same moment can hold the
    // lock the switch to the log needs; it is asked again, for a bounded
    // time, while the answer is that the store is busy.
    bool wal = false;
    for (int tries = 0; tries < kBusyMs / 10 && !wal; ++tries) {
        sqlite3_stmt *st = nullptr;
        r = sql::prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (r == SQLITE_OK) {
            r = sql::step(st);
            if (r == SQLITE_ROW) {
                const unsigned char *mode = sql::column_text(st, 0);
                wal = mode != nullptr && strcasecmp(reinterpret_cast<const char *>(mode), "wal") == 0;
            }
        }
        sql::finalize(st);
        if (wal)
            break;
        if ((r & 0xFF) == SQLITE_NOTADB || (r & 0xFF) == SQLITE_CORRUPT)
            return Unreadable(r);
        if ((r & 0xFF) != SQLITE_BUSY && (r & 0xFF) != SQLITE_LOCKED && r != SQLITE_ROW) {
            rc = Failed(r);
            // On a full disk or in a folder that cannot be written the log
            // cannot be made: the store, whole since its last connection
            // closed, is still read as it is.
            if (rc == ERROR_DISK_FULL || (rc == ERROR_ACCESS_DENIED || folderReadOnly_))
                return OpenToRead(folderReadOnly_ ? ERROR_ACCESS_DENIED : rc);
            return rc;
        }
        usleep(10000);
    }
    if (!wal)
        return Failed(SQLITE_BUSY);
    if ((rc = Exec("PRAGMA synchronous=NORMAL")) != NO_ERROR)
        return rc;
    if ((rc = CreateSchema()) != NO_ERROR)
        return rc;
    if (lockFd >= 0) {
        close(lockFd);
        lockFd = -1;
    }
    // Everything is read now; the counter seen was taken before, so any
    // later commit elsewhere is noticed.
    ChangedElsewhere();
    if ((rc = Reload()) != NO_ERROR)
        return rc;
    return RemoveOrphans();
}

// The store opened only to be read, as it stands in its file (no log can
// be made); every change fails with ERROR_DISK_FULL until it is opened again.
APIRET Store::OpenToRead(APIRET why) {
    for (auto &kv : stmts_)
        sql::finalize(kv.second);
    stmts_.clear();
    sql::close_v2(db_);
    db_ = nullptr;
    std::string uri = "file:";
    for (char c : dbPath_) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    int r = sql::open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (r != SQLITE_OK)
        return Failed(r);
    readOnly_ = true;
    readOnlyRc_ = why;
    sqlite3_stmt *st = nullptr;
    r = sql::prepare_v2(db_, "SELECT value FROM meta WHERE key='schema'", -1, &st, nullptr);
    if (r == SQLITE_OK)
        r = sql::step(st);
    int64_t version = r == SQLITE_ROW ? sql::column_int64(st, 0) : 0;
    sql::finalize(st);
    if (r != SQLITE_ROW || version < kSchemaVersion) {
        Problem(why, why == ERROR_DISK_FULL ? "the disk is full" : "the spool folder or the store is read-only");
        return why;
    }
    ChangedElsewhere();
    return Reload();
}

// A store that cannot be read is left as it is, with the spool files.
APIRET Store::Unreadable(int r) {
    NoteSqliteFailure(db_, r, dbPath_);
    std::string cause = "the store " + dbPath_ + " cannot be read (" + sql::errstr(r) +
                        "); it and the spool files are left as they are";
    Problem(NERR_SpoolerNotRunning, cause);
    return NERR_SpoolerNotRunning;
}

APIRET Store::KeepLostFiles(int &lockFd) {
    struct stat st;
    bool missing = stat(dbPath_.c_str(), &st) != 0;
    if (missing && errno != ENOENT)
        return NO_ERROR; // sqlite tells what is wrong
    if (!missing && st.st_size != 0)
        return NO_ERROR;
    // Processes that find the store missing at once take turns; the one
    // that comes second finds the store laid.
    lockFd = ::open((spoolDir_ + "/SPOOL.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd >= 0) {
        for (int waited = 0; flock(lockFd, LOCK_EX | LOCK_NB) != 0 && waited < kBusyMs; waited += 10)
            usleep(10000);
    }
    missing = stat(dbPath_.c_str(), &st) != 0;
    if (!missing && st.st_size != 0)
        return NO_ERROR;
    std::vector<std::string> lost;
    if (DIR *d = opendir(spoolDir_.c_str())) {
        while (struct dirent *e = readdir(d))
            if (spoolFileName(e->d_name))
                lost.push_back(e->d_name);
        closedir(d);
    }
    if (lost.empty())
        return NO_ERROR;
    // The log of the lost store may hold what it knew: it goes with them.
    struct stat wst;
    if (stat((dbPath_ + "-wal").c_str(), &wst) == 0 && wst.st_size > 0)
        lost.push_back(dbPath_.substr(dbPath_.rfind('/') + 1) + "-wal");
    char stamp[32];
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmv);
    std::string folder;
    for (int n = 0; n < 1000; ++n) {
        std::string name = spoolDir_ + "/RECOVERED-" + stamp + (n == 0 ? "" : "-" + std::to_string(n));
        if (mkdir(name.c_str(), 0777) == 0) {
            folder = name;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    std::string what = missing ? "missing" : "empty";
    if (folder.empty()) {
        std::string cause = "the store " + dbPath_ + " is " + what + " and " + std::to_string(lost.size()) +
                            " spool files exist; no recovery folder could be made, so they are left as they are";
        fprintf(stderr, "spooler: %s\n", cause.c_str());
        Problem(NERR_SpoolerNotRunning, cause);
        return NERR_SpoolerNotRunning;
    }
    for (const std::string &n : lost) {
        std::string from = (n.find('/') == std::string::npos ? spoolDir_ + "/" : std::string()) + n;
        if (rename(from.c_str(), (folder + "/" + n).c_str()) != 0) {
            std::string cause = "the store " + dbPath_ + " is " + what + "; moving its spool files to " + folder +
                                " failed (" + strerror(errno) + "), so the rest are left as they are";
            fprintf(stderr, "spooler: %s\n", cause.c_str());
            Problem(NERR_SpoolerNotRunning, cause);
            return NERR_SpoolerNotRunning;
        }
    }
    std::string cause = "the store " + dbPath_ + " was " + what + "; the " + std::to_string(lost.size()) +
                        (lost.size() == 1 ? " spool file it had was" : " spool files it had were") + " moved to " +
                        folder + " and a fresh store was laid";
    fprintf(stderr, "spooler: %s\n", cause.c_str());
    Problem(NO_ERROR, cause);
    return NO_ERROR;
}

APIRET Store::CreateSchema() {
    // A store laid before needs no write: it is only read here, so that
    // opening never waits for another process's change.
    {
        sqlite3_stmt *st = nullptr;
        int r = sql::prepare_v2(db_, "SELECT value FROM meta WHERE key='schema'", -1, &st, nullptr);
        if (r == SQLITE_OK)
            r = sql::step(st);
        int64_t version = r == SQLITE_ROW ? sql::column_int64(st, 0) : 0;
        sql::finalize(st);
        if (r == SQLITE_ROW && version >= kSchemaVersion)
            return NO_ERROR;
        if ((r & 0xFF) == SQLITE_NOTADB || (r & 0xFF) == SQLITE_CORRUPT)
            return Unreadable(r);
    }
    APIRET rc = Exec("BEGIN IMMEDIATE");
    if (rc != NO_ERROR)
        return rc;
    inWrite_ = true;
    // A store of an earlier version gets what was added since.
    for (const std::string &sql : schemaStatements()) {
        if ((rc = Exec(sql.c_str())) != NO_ERROR) {
            Rollback();
            return rc;
        }
    }
    sqlite3_stmt *st = Statement("SELECT value FROM meta WHERE key='schema'");
    bool fresh = st == nullptr || sql::step(st) != SQLITE_ROW;
    int64_t version = fresh ? 0 : sql::column_int64(st, 0);
    if (st != nullptr)
        sql::reset(st);
    if (!fresh && version < kSchemaVersion) {
        sqlite3_stmt *put = Statement("UPDATE meta SET value=?1 WHERE key='schema'");
        if (put == nullptr) {
            Rollback();
            return NERR_SpoolerNotRunning;
        }
        bindInt(put, 1, kSchemaVersion);
        if ((rc = RunChange(put)) != NO_ERROR) {
            Rollback();
            return rc;
        }
        dirty_ = true;
    }
    if (fresh) {
        sqlite3_stmt *put = Statement("INSERT OR REPLACE INTO meta(key, value) VALUES('schema', ?1)");
        if (put == nullptr) {
            Rollback();
            return NERR_SpoolerNotRunning;
        }
        bindInt(put, 1, kSchemaVersion);
        int r = sql::step(put);
        sql::reset(put);
        if (r != SQLITE_DONE) {
            rc = Failed(r);
            Rollback();
            return rc;
        }
        rc = Reload();
        if (rc == NO_ERROR)
            rc = LayDefaults();
        if (rc != NO_ERROR) {
            Rollback();
            return rc;
        }
    }
    return Commit();
}

// What writers that died left behind: each noted in its file of the
// registry the spool files it was about to name; those that no committed
// job owns are removed, with the jobs it left spooling.  Nothing else is
// ever taken for abandoned.  When no writer died, this is one look at a
// folder that is empty or absent.
APIRET Store::RemoveOrphans() {
    std::string dir = spoolDir_ + "/WRITERS";
    std::vector<long> dead;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d)) {
            char *end = nullptr;
            long pid = strtol(e->d_name, &end, 10);
            if (end == e->d_name || *end != '\0' || pid <= 0)
                continue;
            if (pid != pid_ && processGone(pid))
                dead.push_back(pid);
        }
        closedir(d);
    }
    // Rows a process that is gone left spooling (the index on the owner
    // holds only the rows that have one, so this costs nothing when there
    // are none).
    std::vector<uint16_t> leftSpooling;
    if (sqlite3_stmt *st = Statement("SELECT id, owner_pid, status FROM jobs WHERE owner_pid <> 0")) {
        while (sql::step(st) == SQLITE_ROW) {
            int64_t id = colInt(st, 0), owner = colInt(st, 1), status = colInt(st, 2);
            if (id >= 1 && id <= 65535 && (status & PRJ_QSTATUS) == PRJ_QS_SPOOLING && owner != pid_ &&
                processGone(owner))
                leftSpooling.push_back(static_cast<uint16_t>(id));
        }
        sql::reset(st);
    }
    if (dead.empty() && leftSpooling.empty())
        return NO_ERROR;
    APIRET rc = Begin();
    if (rc != NO_ERROR)
        return rc;
    for (uint16_t id : leftSpooling) {
        Job *j = FindJob(id);
        if (j == nullptr || (j->status & PRJ_QSTATUS) != PRJ_QS_SPOOLING || j->ownerPid == pid_ ||
            !processGone(j->ownerPid))
            continue;
        if ((rc = DropJob(id)) != NO_ERROR) {
            Rollback();
            return rc;
        }
        unlink(SpoolPath(id).c_str());
    }
    for (long pid : dead) {
        std::string reg = dir + "/" + std::to_string(pid);
        std::string names;
        if (FILE *f = fopen(reg.c_str(), "re")) {
            char line[256];
            while (fgets(line, sizeof line, f) != nullptr)
                names += line;
            fclose(f);
        }
        size_t at = 0;
        while (at < names.size()) {
            size_t nl = names.find('\n', at);
            std::string n = names.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            at = nl == std::string::npos ? names.size() : nl + 1;
            if (n.empty() || n.find('/') != std::string::npos || !spoolFileName(n.c_str()))
                continue;
            unsigned id = 0;
            char tail[8] = {};
            long owner = 0;
            if (sscanf(n.c_str(), "S%5u-%ld.%4s", &id, &owner, tail) == 3) {
                if (owner == pid)
                    unlink((spoolDir_ + "/" + n).c_str());
                continue;
            }
            if (n.size() != 9 || sscanf(n.c_str(), "%5u", &id) != 1 || id < 1 || id > 65535)
                continue;
            Job *j = FindJob(static_cast<uint16_t>(id));
            if (j != nullptr && (j->status & PRJ_QSTATUS) == PRJ_QS_SPOOLING && j->ownerPid == pid) {
                if ((rc = DropJob(j->id)) != NO_ERROR) {
                    Rollback();
                    return rc;
                }
                j = nullptr;
            }
            if (j == nullptr)
                unlink((spoolDir_ + "/" + n).c_str());
        }
        unlink(reg.c_str());
    }
    return Commit();
}

void Store::NoteWriting(const std::string &fileName) {
    if (writerFd_ < 0) {
        std::string dir = spoolDir_ + "/WRITERS";
        std::string reg = dir + "/" + std::to_string(pid_);
        writerFd_ = ::open(reg.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (writerFd_ < 0 && errno == ENOENT && makeDir(dir))
            writerFd_ = ::open(reg.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    }
    ++writing_;
    if (writerFd_ >= 0) {
        std::string line = fileName + "\n";
        ssize_t w = write(writerFd_, line.data(), line.size());
        (void)w;
    }
}

void Store::DoneWriting() {
    if (writing_ > 0 && --writing_ == 0 && writerFd_ >= 0) {
        close(writerFd_);
        writerFd_ = -1;
        unlink((spoolDir_ + "/WRITERS/" + std::to_string(pid_)).c_str());
    }
}

bool Store::SpoolFileGone(Job &j) {
    if (j.transient)
        return false;
    struct stat st;
    if (stat(SpoolPath(j.id).c_str(), &st) == 0 || errno != ENOENT)
        return false;
    if ((j.status & PRJ_ERROR) == 0) {
        uint16_t id = j.id;
        Change([&](Store &s) -> APIRET {
            Job *k = s.FindJob(id);
            if (k == nullptr || k->transient)
                return NERR_JobNotFound;
            k->status = static_cast<uint16_t>(k->status | PRJ_ERROR);
            return s.SaveJob(*k);
        });
    }
    return true;
}

APIRET Store::Begin() {
    if (db_ == nullptr)
        return NERR_SpoolerNotRunning;
    problemRc_ = 0;
    problem_.clear();
    if (readOnly_) {
        const char *cause =
            readOnlyRc_ == ERROR_DISK_FULL ? "the disk is full" : "the spool folder or the store is read-only";
        Problem(readOnlyRc_, cause);
        NoteStoreFailure(dbPath_, cause);
        return readOnlyRc_;
    }
    if (!inWrite_) {
        APIRET rc = Exec("BEGIN IMMEDIATE");
        if (rc != NO_ERROR)
            return rc;
        inWrite_ = true;
    }
    dirty_ = false;
    jobsDirty_ = false;
    touchedJobs_.clear();
    if (StaleCheck()) {
        APIRET rc = CatchUp();
        if (rc != NO_ERROR) {
            Exec("ROLLBACK");
            inWrite_ = false;
            return rc;
        }
    }
    return NO_ERROR;
}

APIRET Store::Commit() {
    // A change of the small tables (made here or by any other file's rows)
    // is logged once, for the other processes to read them again.
    if (dirty_) {
        APIRET rc = LogChange(kChangedSmall, 0);
        if (rc != NO_ERROR) {
            Rollback();
            return rc;
        }
    }
    bool changed = dirty_ || jobsDirty_;
    // Every 256 changes the log drops what lies further back than it keeps.
    if (changed && lastChange_ / 256 != logged_ / 256) {
        sqlite3_stmt *prune = Statement("DELETE FROM changes WHERE n <= ?1");
        if (prune != nullptr) {
            bindInt(prune, 1, lastChange_ - kChangesKept);
            RunChange(prune);
        }
    }
    if (changed && counter_ != nullptr) {
        // To odd: readers that look now ask the database itself.
        uint64_t c = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
        __atomic_store_n(counter_, (c | 1) == c ? c + 2 : c + 1, __ATOMIC_RELEASE);
    }
    APIRET rc = Exec("COMMIT");
    if (changed) {
        BumpCounter(); // to even: the commit is done (or undone)
        if (counter_ != nullptr)
            counterSeen_ = __atomic_load_n(counter_, __ATOMIC_ACQUIRE);
        ++gen_;
    }
    if (rc != NO_ERROR) {
        Rollback();
        return rc;
    }
    ChangedElsewhere(); // this commit is not another process's
    logged_ = lastChange_;
    inWrite_ = false;
    dirty_ = false;
    jobsDirty_ = false;
    for (uint16_t id : touchedJobs_)
        NoteJobChanged(id); // the jobs the change looked up or wrote
    touchedJobs_.clear();
    return NO_ERROR;
}

// What the undone change may have altered in memory is read again: the
// small tables and the jobs it looked up or wrote.
void Store::Rollback() {
    Exec("ROLLBACK");
    inWrite_ = false;
    ++gen_;
    lastChange_ = logged_;
    for (uint16_t id : touchedJobs_)
        NoteJobChanged(id); // the jobs the change looked up or wrote
    if (dirty_ || jobsDirty_ || !touchedJobs_.empty()) {
        dirty_ = false;
        jobsDirty_ = false;
        std::vector<uint16_t> ids;
        ids.swap(touchedJobs_);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        if (ReadSmallTables() != NO_ERROR || ReadQueues() != NO_ERROR) {
            Reload();
            return;
        }
        for (uint16_t id : ids)
            ApplyJobRow(id);
        ResortPlaced();
    }
}

APIRET Store::LogChange(int table, int64_t key) {
    sqlite3_stmt *st = Statement("INSERT INTO changes(tbl, key) VALUES(?1, ?2)");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    bindInt(st, 1, table);
    bindInt(st, 2, key);
    APIRET rc = RunChange(st);
    if (rc == NO_ERROR) {
        lastChange_ = sql::last_insert_rowid(db_);
    }
    return rc;
}

// ---------------------------------------------------------------------------
// Reading.

namespace {

bool readAll(sqlite3_stmt *st, const std::function<void(sqlite3_stmt *)> &row) {
    if (st == nullptr)
        return false;
    int r;
    while ((r = sql::step(st)) == SQLITE_ROW)
        row(st);
    sql::reset(st);
    return r == SQLITE_DONE;
}

} // namespace

APIRET Store::ReadSmallTables() {
    std::vector<std::unique_ptr<Device>> nd;
    std::vector<std::unique_ptr<Driver>> ndr;
    std::vector<std::unique_ptr<Port>> np;
    std::vector<std::unique_ptr<QProc>> nqp;
    std::vector<std::unique_ptr<PropSet>> nps;
    static const std::string dsel = deviceTable().select + " ORDER BY seq";
    static const std::string drsel = driverTable().select + " ORDER BY seq";
    static const std::string psel = portTable().select + " ORDER BY seq";
    static const std::string qpsel = qprocTable().select + " ORDER BY seq";
    bool ok = readAll(Statement(dsel.c_str()), [&](sqlite3_stmt *st) {
        auto d = std::make_unique<Device>();
        deviceTable().read(st, *d);
        nd.push_back(std::move(d));
    });
    ok = ok && readAll(Statement(drsel.c_str()), [&](sqlite3_stmt *st) {
        auto d = std::make_unique<Driver>();
        driverTable().read(st, *d);
        ndr.push_back(std::move(d));
    });
    ok = ok && readAll(Statement("SELECT printer, driver, idx, key, value FROM driver_props ORDER BY printer, driver, idx"),
                       [&](sqlite3_stmt *st) {
                           std::string printer = colText(st, 0), driver = colText(st, 1);
                           if (nps.empty() || !SameName(nps.back()->printer, printer) ||
                               !SameName(nps.back()->driver, driver)) {
                               auto ps = std::make_unique<PropSet>();
                               ps->printer = printer;
                               ps->driver = driver;
                               nps.push_back(std::move(ps));
                           }
                           // A set with no properties keeps one row with a null key.
                           if (sql::column_type(st, 3) != SQLITE_NULL)
                               nps.back()->props.push_back(Prop{colText(st, 3), colBlob(st, 4)});
                       });
    ok = ok && readAll(Statement(psel.c_str()), [&](sqlite3_stmt *st) {
        auto p = std::make_unique<Port>();
        portTable().read(st, *p);
        np.push_back(std::move(p));
    });
    ok = ok && readAll(Statement(qpsel.c_str()), [&](sqlite3_stmt *st) {
        auto p = std::make_unique<QProc>();
        qprocTable().read(st, *p);
        nqp.push_back(std::move(p));
    });
    if (!ok)
        return NERR_SpoolerNotRunning;
    ++gen_;
    devices = std::move(nd);
    drivers = std::move(ndr);
    ports = std::move(np);
    qprocs = std::move(nqp);
    propsets = std::move(nps);
    return NO_ERROR;
}

// The queues' rows, read into the queue objects there are (their jobs
// stay), new queues with their jobs unread.
APIRET Store::ReadQueues() {
    static const std::string sel = queueTable().select + " ORDER BY seq";
    std::vector<std::unique_ptr<Queue>> nq;
    std::vector<std::unique_ptr<Queue>> old;
    old.swap(queues);
    bool ok = readAll(Statement(sel.c_str()), [&](sqlite3_stmt *st) {
        std::string name = colText(st, 0);
        std::unique_ptr<Queue> q;
        for (auto &o : old)
            if (o && SameName(o->name, name)) {
                q = std::move(o);
                break;
            }
        if (!q) {
            q = std::make_unique<Queue>();
            q->jobs.SetUnread(q.get());
        }
        queueTable().read(st, *q);
        nq.push_back(std::move(q));
    });
    if (!ok) {
        queues.swap(old);
        return NERR_SpoolerNotRunning;
    }
    ++gen_;
    queues = std::move(nq);
    // Jobs of a queue that is gone are forgotten with it.
    for (auto &o : old) {
        if (!o)
            continue;
        for (Job *j : o->jobs.Raw())
            if (!j->transient) {
                NoteJobChanged(j->id);
                jobs.erase(j->id);
            }
    }
    return NO_ERROR;
}

APIRET Store::Reload() {
    // The log's end first: a change committed while the rows are read is
    // read again later, which does no harm.
    sqlite3_stmt *st = Statement("SELECT COALESCE(MAX(n), 0) FROM changes");
    int64_t last = 0;
    if (st == nullptr || sql::step(st) != SQLITE_ROW)
        return NERR_SpoolerNotRunning;
    last = colInt(st, 0);
    sql::reset(st);
    NoteJobsReset();
    jobs.clear();
    resort_.clear();
    for (auto &q : queues)
        q->jobs.SetUnread(q.get());
    APIRET rc = ReadSmallTables();
    if (rc == NO_ERROR)
        rc = ReadQueues();
    if (rc != NO_ERROR)
        return rc;
    lastChange_ = logged_ = last;
    ++gen_;
    return NO_ERROR;
}

APIRET Store::CatchUp() {
    sqlite3_stmt *st = Statement("SELECT n, tbl, key FROM changes WHERE n > ?1 ORDER BY n");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    bindInt(st, 1, lastChange_);
    int64_t first = -1, last = lastChange_;
    bool all = false, small = false;
    std::vector<uint16_t> ids;
    int r;
    while ((r = sql::step(st)) == SQLITE_ROW) {
        int64_t n = colInt(st, 0);
        if (first < 0)
            first = n;
        last = n;
        int64_t tbl = colInt(st, 1);
        if (tbl == kChangedJob) {
            int64_t id = colInt(st, 2);
            if (id >= 1 && id <= 65535)
                ids.push_back(static_cast<uint16_t>(id));
        } else if (tbl == kChangedSmall) {
            small = true;
        } else {
            all = true;
        }
        if (ids.size() > 65535)
            all = true;
    }
    sql::reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;
    if (first < 0)
        return NO_ERROR; // nothing logged since (the data version moved for other reasons)
    // The log no longer holds every change since the last one seen.
    if (first != lastChange_ + 1) {
        sqlite3_stmt *lo = Statement("SELECT COALESCE(MIN(n), 0) FROM changes");
        if (lo != nullptr && sql::step(lo) == SQLITE_ROW && colInt(lo, 0) > lastChange_ + 1)
            all = true;
        if (lo != nullptr)
            sql::reset(lo);
    }
    if (all)
        return Reload();
    if (small) {
        APIRET rc = ReadSmallTables();
        if (rc == NO_ERROR)
            rc = ReadQueues();
        if (rc != NO_ERROR)
            return Reload();
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (uint16_t id : ids)
        ApplyJobRow(id);
    ResortPlaced();
    lastChange_ = logged_ = last;
    ++gen_;
    return NO_ERROR;
}

namespace {

bool bySeq(const Job *a, const Job *b) { return a->seq < b->seq; }

} // namespace

// Takes a job out of the queue lists it is in (those read).
void Store::UnplaceJob(Job *j) {
    for (auto &q : queues) {
        if (!q->jobs.Loaded())
            continue;
        auto &v = q->jobs.Raw();
        auto it = std::find(v.begin(), v.end(), j);
        if (it != v.end()) {
            v.erase(it);
            return;
        }
    }
}

// Puts a job in its queue's list (when that was read) by its order.
// Jobs read again in a batch may all have new places: each goes at the end
// of its list, and the lists they went to are put in order once the batch
// is read (a place found among jobs not read again yet could be wrong).
void Store::PlaceJob(Job *j) {
    Queue *q = FindQueue(j->queue);
    if (q == nullptr || !q->jobs.Loaded())
        return;
    q->jobs.Raw().push_back(j);
    for (auto &r : resort_)
        if (r.first == q) {
            ++r.second;
            return;
        }
    resort_.emplace_back(q, 1);
}

// One job placed in a list that is otherwise in order moves into its place
// by a binary search; several are put in order with the rest.
void Store::ResortPlaced() {
    for (auto &r : resort_) {
        auto &v = r.first->jobs.Raw();
        if (r.second == 1 && !v.empty()) {
            Job *j = v.back();
            v.pop_back();
            v.insert(std::upper_bound(v.begin(), v.end(), j, bySeq), j);
        } else {
            std::stable_sort(v.begin(), v.end(), bySeq);
        }
    }
    resort_.clear();
}

// Reads a job's row again: the job is updated in place (moved in its
// queue when its place changed), made when its queue's jobs were read,
// forgotten when the row is gone.
void Store::ApplyJobRow(uint16_t id) {
    static const std::string sel = jobTable().select + " WHERE id=?1";
    sqlite3_stmt *st = Statement(sel.c_str());
    if (st == nullptr)
        return;
    bindInt(st, 1, id);
    NoteJobChanged(id);
    bool have = sql::step(st) == SQLITE_ROW;
    auto it = jobs.Cached().find(id);
    Job *known = it != jobs.Cached().end() ? it->second.get() : nullptr;
    if (!have) {
        sql::reset(st);
        if (known != nullptr) {
            UnplaceJob(known);
            jobs.Cached().erase(it);
        }
        return;
    }
    if (known != nullptr) {
        std::string oldQueue = known->queue;
        int64_t oldSeq = known->seq;
        jobTable().read(st, *known);
        sql::reset(st);
        if (!SameName(oldQueue, known->queue) || oldSeq != known->seq) {
            UnplaceJob(known);
            PlaceJob(known);
        }
        return;
    }
    auto j = std::make_unique<Job>();
    jobTable().read(st, *j);
    sql::reset(st);
    Queue *q = FindQueue(j->queue);
    if (q == nullptr || !q->jobs.Loaded())
        return; // read when its queue's jobs are needed
    Job *raw = j.get();
    jobs.Cached()[id] = std::move(j);
    PlaceJob(raw);
}

Job *Store::LoadJob(uint16_t id) {
    static const std::string sel = jobTable().select + " WHERE id=?1";
    if (db_ == nullptr)
        return nullptr;
    sqlite3_stmt *st = Statement(sel.c_str());
    if (st == nullptr)
        return nullptr;
    bindInt(st, 1, id);
    if (sql::step(st) != SQLITE_ROW) {
        sql::reset(st);
        return nullptr;
    }
    auto j = std::make_unique<Job>();
    jobTable().read(st, *j);
    sql::reset(st);
    Job *raw = j.get();
    NoteJobChanged(id);
    jobs.Cached()[id] = std::move(j);
    // Its queue's list, when read, has it already (it is kept current).
    return raw;
}

void Store::LoadJobsOf(Queue &q) {
    static const std::string sel = jobTable().select + " WHERE queue=?1 ORDER BY seq";
    q.jobs.SetRead();
    q.image.reset(); // laid anew from the jobs read now
    auto &v = q.jobs.Raw();
    v.clear();
    sqlite3_stmt *st = db_ != nullptr ? Statement(sel.c_str()) : nullptr;
    if (st != nullptr) {
        bindText(st, 1, q.name);
        auto &m = jobs.Cached();
        int r;
        while ((r = sql::step(st)) == SQLITE_ROW) {
            int64_t id = colInt(st, 0);
            if (id < 1 || id > 65535)
                continue;
            auto it = m.find(static_cast<uint16_t>(id));
            if (it != m.end()) {
                v.push_back(it->second.get());
                continue;
            }
            // A job this process spools whose row is being written: the
            // object it has is the one.
            bool mine = false;
            for (Job *t : transient_)
                mine = mine || t->id == id;
            if (mine)
                continue;
            auto j = std::make_unique<Job>();
            jobTable().read(st, *j);
            v.push_back(j.get());
            m.emplace(static_cast<uint16_t>(id), std::move(j));
        }
        sql::reset(st);
    }
    // Jobs this process spools show with the others.
    for (Job *j : transient_)
        if (SameName(j->queue, q.name))
            v.insert(std::upper_bound(v.begin(), v.end(), j, bySeq), j);
}

void Store::LoadAllJobs() {
    for (auto &q : queues)
        if (!q->jobs.Loaded())
            LoadJobsOf(*q);
}

void Store::AttachTransients() {
    for (Job *j : transient_) {
        Queue *q = FindQueue(j->queue);
        if (q == nullptr || !q->jobs.Loaded())
            continue;
        auto &v = q->jobs.Raw();
        if (std::find(v.begin(), v.end(), j) != v.end())
            continue;
        v.insert(std::upper_bound(v.begin(), v.end(), j, bySeq), j);
    }
}

void Store::AddTransient(Job *j) {
    transient_.push_back(j);
    AttachTransients();
    NoteJobChanged(j->id);
    ++gen_;
}

void Store::RemoveTransient(Job *j) {
    transient_.erase(std::remove(transient_.begin(), transient_.end(), j), transient_.end());
    UnplaceJob(j);
    NoteJobChanged(j->id);
    ++gen_;
}

void Store::AdoptTransient(std::unique_ptr<Job> j) {
    transient_.erase(std::remove(transient_.begin(), transient_.end(), j.get()), transient_.end());
    j->transient = false;
    j->spoolName.clear();
    uint16_t id = j->id;
    jobs[id] = std::move(j);
    NoteJobChanged(id);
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
    if (inWrite_)
        touchedJobs_.push_back(id); // read again should the change be undone
    auto &m = jobs.Cached();
    auto it = m.find(id);
    if (it != m.end())
        return it->second.get();
    for (Job *j : transient_)
        if (j->id == id)
            return j;
    return LoadJob(id);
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
    for (Job *j : transient_)
        m = std::max(m, j->seq);
    // The last job's place, from the index on the jobs' order.
    if (sqlite3_stmt *st = db_ != nullptr ? Statement("SELECT MAX(seq) FROM jobs") : nullptr) {
        if (sql::step(st) == SQLITE_ROW)
            m = std::max(m, colInt(st, 0));
        sql::reset(st);
    }
    return m + 1;
}

uint16_t Store::NewJobId() {
    // The next identifier to try is a hint every process shares (the second
    // word of SPOOL.SEQ): identifiers go round 1 to 65535 rather than being
    // taken again as soon as a job ends.  Uniqueness comes from the write
    // lock the commit runs under (the identifier is checked again there).
    if (db_ == nullptr)
        return 0;
    uint64_t next = counter_ != nullptr ? __atomic_load_n(counter_ + 1, __ATOMIC_ACQUIRE) : 0;
    if (next < 1 || next > 65535) {
        next = 1;
        if (sqlite3_stmt *st = Statement("SELECT COALESCE(MAX(id), 0) FROM jobs")) {
            if (sql::step(st) == SQLITE_ROW)
                next = static_cast<uint64_t>(colInt(st, 0)) + 1;
            sql::reset(st);
        }
        if (next > 65535)
            next = 1;
    }
    auto spooledHere = [&](uint64_t id) {
        for (Job *j : transient_)
            if (j->id == id)
                return true;
        return false;
    };
    // The rows from the hint upward, in identifier order: the first gap is
    // free.  Past 65535 the search goes round once from 1.
    sqlite3_stmt *st = Statement("SELECT id FROM jobs WHERE id >= ?1 ORDER BY id");
    if (st == nullptr)
        return 0;
    const uint64_t start = next;
    bool wrapped = false;
    uint64_t candidate = next;
    for (;;) {
        bindInt(st, 1, static_cast<int64_t>(candidate));
        bool found = false;
        int r;
        while ((r = sql::step(st)) == SQLITE_ROW) {
            uint64_t id = static_cast<uint64_t>(colInt(st, 0));
            if (wrapped && candidate >= start)
                break;
            while (candidate < id && spooledHere(candidate))
                ++candidate;
            if (id > candidate) {
                found = true;
                break;
            }
            if (id >= candidate)
                candidate = id + 1;
            if (candidate > 65535)
                break;
        }
        sql::reset(st);
        if (r != SQLITE_ROW && r != SQLITE_DONE)
            return 0;
        while (!found && candidate <= 65535 && spooledHere(candidate))
            ++candidate;
        if (wrapped && candidate >= start)
            return 0;
        if (found || (r == SQLITE_DONE && candidate <= 65535)) {
            uint16_t id = static_cast<uint16_t>(candidate);
            uint64_t after = candidate >= 65535 ? 1 : candidate + 1;
            if (counter_ != nullptr)
                __atomic_store_n(counter_ + 1, after, __ATOMIC_RELEASE);
            return id;
        }
        if (wrapped)
            return 0;
        wrapped = true;
        candidate = 1;
    }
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

namespace {

// Binds every column of an object's row to the table's INSERT.
template <class T> APIRET saveRow(sqlite3_stmt *st, const Table<T> &t, const T &o) {
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    t.bind(st, o);
    return NO_ERROR;
}

} // namespace

APIRET Store::SaveQueue(const Queue &q) {
    static const std::string sql = queueTable().insert;
    sqlite3_stmt *st = Statement(sql.c_str());
    if (saveRow(st, queueTable(), q) != NO_ERROR)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    return RunChange(st);
}

APIRET Store::DropQueue(const std::string &name) {
    sqlite3_stmt *st = Statement("DELETE FROM queues WHERE name=?1");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, name);
    return RunChange(st);
}

APIRET Store::SaveJob(const Job &j) {
    static const std::string sql = jobTable().insert;
    sqlite3_stmt *st = Statement(sql.c_str());
    if (saveRow(st, jobTable(), j) != NO_ERROR)
        return NERR_SpoolerNotRunning;
    jobsDirty_ = true;
    touchedJobs_.push_back(j.id);
    APIRET rc = RunChange(st);
    return rc != NO_ERROR ? rc : LogChange(kChangedJob, j.id);
}

APIRET Store::DropJob(uint16_t id) {
    sqlite3_stmt *st = Statement("DELETE FROM jobs WHERE id=?1");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    jobsDirty_ = true;
    touchedJobs_.push_back(id);
    bindInt(st, 1, id);
    APIRET rc = RunChange(st);
    if (rc == NO_ERROR)
        rc = LogChange(kChangedJob, id);
    if (rc != NO_ERROR)
        return rc;
    NoteJobChanged(id);
    auto it = jobs.Cached().find(id);
    if (it != jobs.Cached().end()) {
        UnplaceJob(it->second.get());
        jobs.Cached().erase(it);
    }
    return NO_ERROR;
}

APIRET Store::SaveDevice(const Device &d) {
    static const std::string sql = deviceTable().insert;
    sqlite3_stmt *st = Statement(sql.c_str());
    if (saveRow(st, deviceTable(), d) != NO_ERROR)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    return RunChange(st);
}

APIRET Store::DropDevice(const std::string &name) {
    sqlite3_stmt *st = Statement("DELETE FROM devices WHERE name=?1");
    sqlite3_stmt *props = nullptr;
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, name);
    int r = sql::step(st);
    sql::reset(st);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;
    props = Statement("DELETE FROM driver_props WHERE printer=?1");
    if (props == nullptr)
        return NERR_SpoolerNotRunning;
    bindText(props, 1, name);
    r = sql::step(props);
    sql::reset(props);
    return r == SQLITE_DONE ? NO_ERROR : NERR_SpoolerNotRunning;
}

APIRET Store::SaveDriver(const Driver &d) {
    static const std::string sql = driverTable().insert;
    sqlite3_stmt *st = Statement(sql.c_str());
    if (saveRow(st, driverTable(), d) != NO_ERROR)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    return RunChange(st);
}

APIRET Store::SavePort(const Port &p) {
    static const std::string sql = portTable().insert;
    sqlite3_stmt *st = Statement(sql.c_str());
    if (saveRow(st, portTable(), p) != NO_ERROR)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    return RunChange(st);
}

APIRET Store::DropPort(const std::string &name) {
    sqlite3_stmt *st = Statement("DELETE FROM ports WHERE name=?1");
    if (st == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(st, 1, name);
    APIRET rc = RunChange(st);
    if (rc != NO_ERROR)
        return rc;
    for (auto it = ports.begin(); it != ports.end(); ++it)
        if (SameName((*it)->name, name)) {
            ports.erase(it);
            break;
        }
    return NO_ERROR;
}

APIRET Store::DropDriver(const std::string &name) {
    for (const char *sql : {"DELETE FROM drivers WHERE name=?1", "DELETE FROM driver_props WHERE driver=?1"}) {
        sqlite3_stmt *st = Statement(sql);
        if (st == nullptr)
            return NERR_SpoolerNotRunning;
        dirty_ = true;
        bindText(st, 1, name);
        int r = sql::step(st);
        sql::reset(st);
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
    static const std::string sql = qprocTable().insert;
    sqlite3_stmt *st = Statement(sql.c_str());
    if (saveRow(st, qprocTable(), p) != NO_ERROR)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    return RunChange(st);
}

APIRET Store::SaveProps(const PropSet &ps) {
    sqlite3_stmt *del = Statement("DELETE FROM driver_props WHERE printer=?1 AND driver=?2");
    if (del == nullptr)
        return NERR_SpoolerNotRunning;
    dirty_ = true;
    bindText(del, 1, ps.printer);
    bindText(del, 2, ps.driver);
    int r = sql::step(del);
    sql::reset(del);
    if (r != SQLITE_DONE)
        return NERR_SpoolerNotRunning;
    sqlite3_stmt *put = Statement("INSERT INTO driver_props(printer, driver, idx, key, value) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (put == nullptr)
        return NERR_SpoolerNotRunning;
    if (ps.props.empty()) {
        bindText(put, 1, ps.printer);
        bindText(put, 2, ps.driver);
        bindInt(put, 3, 0);
        sql::bind_null(put, 4);
        sql::bind_null(put, 5);
        r = sql::step(put);
        sql::reset(put);
        return r == SQLITE_DONE ? NO_ERROR : NERR_SpoolerNotRunning;
    }
    for (size_t i = 0; i < ps.props.size(); ++i) {
        put = Statement("INSERT INTO driver_props(printer, driver, idx, key, value) VALUES(?1, ?2, ?3, ?4, ?5)");
        bindText(put, 1, ps.printer);
        bindText(put, 2, ps.driver);
        bindInt(put, 3, static_cast<int64_t>(i));
        bindText(put, 4, ps.props[i].key);
        bindBlob(put, 5, ps.props[i].value);
        r = sql::step(put);
        sql::reset(put);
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
        if (Exec(sql) != NO_ERROR)
            return NERR_SpoolerNotRunning;
    APIRET rc = LogChange(kChangedAll, 0);
    if (rc != NO_ERROR)
        return rc;
    NoteJobsReset();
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
// The lists that read their jobs when first used.

JobList::Vec &JobList::Load() const {
    if (!loaded_) {
        loaded_ = true;
        if (owner_ != nullptr)
            TheStore().LoadJobsOf(*owner_);
    }
    return v_;
}

void JobList::push_back(Job *j) {
    Vec &v = Items();
    if (std::find(v.begin(), v.end(), j) != v.end())
        return;
    auto &m = TheStore().jobs.Cached();
    auto it = m.find(j->id);
    if (it != m.end() && it->second.get() != j)
        v.erase(std::remove(v.begin(), v.end(), it->second.get()), v.end());
    v.push_back(j);
}

JobTable::iterator JobTable::find(uint16_t id) {
    auto it = m_.find(id);
    if (it != m_.end() || store_->Db() == nullptr)
        return it;
    if (store_->LoadJob(id) == nullptr)
        return m_.end();
    return m_.find(id);
}

JobTable::iterator JobTable::begin() {
    store_->LoadAllJobs();
    return m_.begin();
}

size_t JobTable::size() {
    store_->LoadAllJobs();
    return m_.size();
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

} // namespace vxspl

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY CalyxSplLastProblem(PSZ pszText, ULONG cbText) {
    std::lock_guard<std::mutex> guard(vxspl::Lock());
    const vxspl::Store &s = vxspl::TheStore();
    if (pszText != nullptr && cbText > 0) {
        size_t n = std::min<size_t>(s.ProblemText().size(), cbText - 1);
        std::string text = s.ProblemText().substr(0, n);
        if (vxspl::WriteCaller(pszText, text.c_str(), n + 1) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
    }
    return s.ProblemCode();
}
