// The spooler's inside: the objects it keeps, the store that keeps them
// (an SQLite database and spool files under the host root, mirrored in
// memory), and the helpers every call shares (argument checks, answer
// packing).
//
// Every exported call takes the one spooler lock, makes sure the store is
// open for the current host root and up to date with what other processes
// committed, and answers from the objects in memory.  The database is the
// one source of truth: opening reads the small tables (queues, devices,
// drivers, ports, queue processors, driver properties); the jobs of a
// queue are read when a call first needs them, one job by its identifier.
// What other processes changed is read from the change log (the table
// `changes`, one row per changed job, one per change of the small tables),
// row by row.  A change runs in one write transaction (BEGIN IMMEDIATE):
// the objects in memory are brought up to date inside it, changed, written
// back row by row and committed; if anything fails the transaction is
// rolled back and what it touched is read again from the database.
//
// Whether another process committed is told by a counter all processes of
// the root share (SPOOL\SPOOL.SEQ, mapped): a writer makes it odd before
// its COMMIT and even after; a reader that finds the value it saw last
// knows its objects are current without asking the database.  A process
// that forks while it has the store open must not use the spooler in the
// child before an exec (SQLite connections do not survive fork); the tests
// close the store before they fork.
#ifndef VXSPL_SPOOLER_H
#define VXSPL_SPOOLER_H

#include <calyx/spl.h>

#include "callermem.h"

#include <stdint.h>
#include <string.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vxspl {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// Objects.

// The members the job lists' answers read come first, next to each other
// (an answer of tens of thousands of jobs is bound by the memory it reads).
struct Job {
    uint16_t id = 0;
    uint16_t priority = PRJ_DEF_PRIORITY;
    uint16_t status = PRJ_QS_QUEUED;
    uint32_t submitted = 0;
    uint32_t size = 0;
    std::string user;
    std::string comment, document;
    int64_t seq = 0; // order in the queue
    std::string queue;
    std::string notify, datatype, parms, statusText, qproc, qprocParms, driver;
    Bytes drivdata;
    std::string printer, port;
    uint32_t pagesSpooled = 0, pagesSent = 0, pagesPrinted = 0, timePrinted = 0, extStatus = 0;
    uint32_t startPage = 0, endPage = 0;
    int64_t ownerPid = 0; // the process spooling it, while it spools
    // A job this process is spooling: it has no row yet (its row is written
    // when the document ends), its file has a name of its own, and it is
    // owned by its spooler handle, not by the store.
    bool transient = false;
    std::string spoolName; // drive-C name of the file while transient
};

struct Queue;

// The jobs of a queue, in queue order.  They are read from the store the
// first time they are needed (opening the store reads none); from then on
// the store keeps them up to date with what other processes change.
class JobList {
public:
    using Vec = std::vector<Job *>;
    using iterator = Vec::iterator;
    using const_iterator = Vec::const_iterator;
    iterator begin() { return v().begin(); }
    iterator end() { return v().end(); }
    const_iterator begin() const { return v().begin(); }
    const_iterator end() const { return v().end(); }
    size_t size() const { return v().size(); }
    bool empty() const { return v().empty(); }
    Job *&back() { return v().back(); }
    Job *back() const { return v().back(); }
    Job *&front() { return v().front(); }
    Job *front() const { return v().front(); }
    Job *&at(size_t i) { return v().at(i); }
    Job *at(size_t i) const { return v().at(i); }
    Job *&operator[](size_t i) { return v()[i]; }
    Job *operator[](size_t i) const { return v()[i]; }
    iterator erase(const_iterator it) { return v().erase(it); }
    iterator erase(const_iterator a, const_iterator b) { return v().erase(a, b); }
    iterator insert(const_iterator at, Job *j) { return v().insert(at, j); }
    // Adds a job at the end; a job of the same identifier that was read
    // from its row meanwhile gives its place up to it.
    void push_back(Job *j);
    // For the store: whether the jobs were read, and the list as it is.
    bool loaded() const { return loaded_; }
    Vec &raw() { return v_; }
    void setUnread(Queue *owner) {
        owner_ = owner;
        loaded_ = false;
        v_.clear();
    }
    void setRead() { loaded_ = true; }

private:
    Vec &v() const { return loaded_ ? v_ : load(); }
    Vec &load() const;
    mutable Vec v_;
    Queue *owner_ = nullptr;
    mutable bool loaded_ = true;
};

struct Queue {
    std::string name;
    int64_t seq = 0;
    uint16_t priority = PRQ_DEF_PRIORITY, startTime = 0, untilTime = 0, type = 0, status = PRQ_ACTIVE;
    std::string sepfile, prproc, parms, comment, printers, driver;
    Bytes drivdata;
    std::string remoteComputer, remoteQueue;
    uint32_t settings = 0, timeoutBackup = 0, maxJobs = 0, maxPages = 0, maxKB = 0;
    std::string ports, backupComputer, backupQueue, queueSetup;
    JobList jobs; // in queue order
};

struct Device {
    std::string name;
    int64_t seq = 0;
    std::string port, comment, drivers;
    uint16_t timeout = 0, status = PRD_ACTIVE;
};

struct Driver {
    std::string name;
    int64_t seq = 0;
    std::string path, devices; // device names the driver offers, separated by commas
    Bytes drivdata;             // the driver's default job settings
};

struct Prop {
    std::string key;
    Bytes value;
};

// The driver properties of one printer ("" for the driver's defaults).
struct PropSet {
    std::string printer, driver;
    std::vector<Prop> props;
};

struct Port {
    std::string name;
    int64_t seq = 0;
    std::optional<std::string> driver, path;
};

struct QProc {
    std::string name;
    int64_t seq = 0;
    std::string path, datatypes;
};

bool SameName(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------
// The store.

class Store;

// The jobs this process has read, by identifier.  A look-up of one that was
// not read reads its row; going through all of them reads every job first.
class JobTable {
public:
    using Map = std::unordered_map<uint16_t, std::unique_ptr<Job>>;
    using iterator = Map::iterator;
    explicit JobTable(Store *s) : store_(s) {}
    iterator find(uint16_t id);
    iterator begin();
    iterator end() { return m_.end(); }
    size_t size();
    bool empty() { return size() == 0; }
    size_t count(uint16_t id) { return find(id) != end() ? 1 : 0; }
    std::unique_ptr<Job> &at(uint16_t id) {
        auto it = find(id);
        return it != end() ? it->second : m_.at(id);
    }
    std::unique_ptr<Job> &operator[](uint16_t id) { return m_[id]; }
    iterator erase(iterator it) { return m_.erase(it); }
    size_t erase(uint16_t id) { return m_.erase(id); }
    void clear() { m_.clear(); }
    // The jobs read so far, without reading any.
    Map &cached() { return m_; }

private:
    Store *store_;
    Map m_;
};

class Store {
public:
    Store();
    ~Store();

    // Makes sure the store is open for the current host root and that the
    // objects in memory match the database.  0, or NERR_SpoolerNotRunning
    // (also while the spooler is disabled, unless evenDisabled).
    APIRET Enter(bool evenDisabled = false);
    // Closes the database (CalyxSplClose).
    void Close();

    // A write transaction.  Begin takes the database's write lock and
    // brings the objects up to date; Commit makes the change durable;
    // Rollback undoes it (and reads the objects again if any was changed).
    APIRET Begin();
    APIRET Commit();
    void Rollback();

    // Lays the factory defaults (inside a write transaction).
    APIRET LayDefaults();
    // Removes every object (inside a write transaction).
    APIRET Wipe();
    // Removes every spool file.
    void RemoveSpoolFiles();

    // Look-ups; null when absent.
    Queue *FindQueue(std::string_view name);
    Job *FindJob(uint16_t id);
    Job *FindJobIn(Queue &q, ULONG id);
    Device *FindDevice(std::string_view name);
    Driver *FindDriver(std::string_view name);
    Port *FindPort(std::string_view name);
    QProc *FindQProc(std::string_view name);
    PropSet *FindProps(std::string_view printer, std::string_view driver);

    // Object lists, in creation order.
    std::vector<std::unique_ptr<Queue>> queues;
    JobTable jobs{this};
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<Driver>> drivers;
    std::vector<std::unique_ptr<Port>> ports;
    std::vector<std::unique_ptr<QProc>> qprocs;
    std::vector<std::unique_ptr<PropSet>> propsets;

    // Changes, inside a write transaction: each writes its object's row.
    APIRET SaveQueue(const Queue &q);
    APIRET DropQueue(const std::string &name);
    APIRET SaveJob(const Job &j);
    APIRET DropJob(uint16_t id);
    APIRET SaveDevice(const Device &d);
    APIRET DropDevice(const std::string &name);
    APIRET SaveDriver(const Driver &d);
    APIRET SavePort(const Port &p);
    APIRET SaveQProc(const QProc &p);
    APIRET SaveProps(const PropSet &ps);
    // These two also forget the object in memory: the port; the printer
    // driver with every property set kept for it.
    APIRET DropPort(const std::string &name);
    APIRET DropDriver(const std::string &name);

    // A new object's place in the creation order.
    int64_t NextSeq();
    // A free job identifier (1 to 65535), or 0 when every one is taken.
    uint16_t NewJobId();

    // Jobs this process is spooling (owned by their spooler handles): shown
    // with the others in their queues, kept there across Reload.
    void AddTransient(Job *j);
    void RemoveTransient(Job *j);
    // A transient job that got its row: the store owns it from now on.
    void AdoptTransient(std::unique_ptr<Job> j);

    // The spool file of a job: its host path and its drive-C name.
    std::string SpoolPath(uint16_t id) const;
    static std::string SpoolCalyxName(uint16_t id);
    // The file name (in the spool folder) of a document being spooled.
    static std::string TransientName(uint16_t id);
    const std::string &SpoolDir() const { return spoolDir_; }

    // Reads the objects again from the database: the small tables whole,
    // the jobs when they are needed.
    APIRET Reload();
    // Reads the jobs of a queue (JobList does, when first used).
    void LoadJobsOf(Queue &q);
    // Reads every job (JobTable does, when gone through).
    void LoadAllJobs();
    // Reads one job's row into the jobs read; null when it has none.
    Job *LoadJob(uint16_t id);

    // The writer registry (SPOOL\WRITERS, one file per process): a process
    // notes the name of a spool file before the file gets that name, and
    // is done with it once the change that owns it committed or was undone.
    // Only the files a process that died had noted are ever removed as
    // abandoned.
    void NoteWriting(const std::string &fileName);
    void DoneWriting();

    // The cause of the last failure of the store (a code and a text naming
    // it: the disk is full, the folder is read-only, the lock is held too
    // long, the store is missing or unreadable).
    void Problem(APIRET rc, const std::string &cause);
    APIRET ProblemCode() const { return problemRc_; }
    const std::string &ProblemText() const { return problem_; }
    const std::string &DbPath() const { return dbPath_; }

    // Whether the spool file of a committed job is gone; if so the job is
    // marked in error (in its own change) and true is answered.
    bool SpoolFileGone(Job &j);


    sqlite3 *db() const { return db_; }

    // Changes whenever the objects in memory may have changed (a row was
    // written, the objects were read again); answers built from the
    // objects are kept while it stays the same.
    uint64_t Generation() const { return gen_; }

private:
    // Brings what was read up to date with the change log; a process that
    // fell behind what the log still holds reads everything again.
    APIRET catchUp();
    APIRET readSmallTables();
    APIRET readQueues();
    void applyJobRow(uint16_t id);
    void placeJob(Job *j);
    void resortPlaced();
    std::vector<std::pair<Queue *, size_t>> resort_;
    void unplaceJob(Job *j);
    APIRET logChange(int table, int64_t key);
    int64_t lastChange_ = 0, logged_ = 0;
    bool jobsDirty_ = false;
    std::vector<uint16_t> touchedJobs_;
    APIRET enter();
    APIRET open(const std::string &root);
    APIRET createSchema();
    APIRET removeOrphans();
    APIRET keepLostFiles(int &lockFd);
    APIRET unreadable(int sqliteRc);
    APIRET openToRead(APIRET why);
    bool readOnly_ = false, folderReadOnly_ = false;
    APIRET readOnlyRc_ = 0;
    APIRET failed(int sqliteRc);
    std::string dbPath_;
    std::string problem_;
    APIRET problemRc_ = 0;
    int writerFd_ = -1;
    int writing_ = 0;
    bool changedElsewhere();
    bool staleCheck();
    APIRET openCounter();
    void bumpCounter();
    sqlite3_stmt *stmt(const char *sql);
    APIRET runChange(sqlite3_stmt *st);
    APIRET exec(const char *sql);

    sqlite3 *db_ = nullptr;
    std::string root_;
    std::string spoolDir_;
    long pid_ = 0;
    int64_t dataVersion_ = -1;
    bool inWrite_ = false;
    bool dirty_ = false;
    uint64_t gen_ = 1;
    // The change counter every process of the root shares (SPOOL.SEQ,
    // mapped): odd while a commit is under way, bumped to even after it.
    uint64_t *counter_ = nullptr;
    uint64_t counterSeen_ = ~0ull;
    std::unordered_map<const char *, sqlite3_stmt *> stmts_;
    std::vector<Job *> transient_;
    void attachTransients();
};

// SplDisable and SplEnable: the spooler of a root is disabled while the
// file SPOOL.OFF lies in its spool folder (every process of the root sees
// it).
bool SpoolerDisabled(const std::string &spoolDir);

// The job a print device is printing now, or null (printing.cpp).
const Job *PrintingJob(Store &s, const std::string &device);
// The status text of a print device: "Paused", "Printing" (pj, its job),
// "Offline" or "Out of paper" (a job waits for it for that reason), "Idle".
const char *DeviceStatusText(Store &s, const Device &d, const Job *pj);

// The spooler: its lock and its store.
std::mutex &Lock();
Store &TheStore();
// Has the store closed when the process ends (once; atend.cpp).
void CloseStoreAtEnd();
// Why the store failed, with its path (store_error.cpp).
void NoteStoreFailure(const std::string &path, const std::string &cause);
void NoteSystemFailure(const std::string &path, int err);
void NoteSqliteFailure(sqlite3 *db, int rc, const std::string &path);
std::string StoreFailure();

// Runs a change in a write transaction: commits when fn answers 0, rolls
// back otherwise.
template <class F> APIRET Change(F &&fn) {
    Store &s = TheStore();
    APIRET rc = s.Begin();
    if (rc != NO_ERROR)
        return rc;
    rc = fn(s);
    if (rc == NO_ERROR)
        return s.Commit();
    s.Rollback();
    return rc;
}

// ---------------------------------------------------------------------------
// Argument checks.

// The computer name: null or empty is this machine, so is its own name (with
// or without the leading double backslash); any other gives
// ERROR_BAD_NETPATH; an unreadable or over-long one ERROR_INVALID_PARAMETER.
APIRET CheckComputer(PCSZ psz);
// An object name: 1 to SPL_TEXT_MAX characters; null, empty, unreadable or
// over-long gives ERROR_INVALID_PARAMETER.
APIRET ReadName(PCSZ psz, std::string &out);
// A text field of a record: null gives nothing (the field is kept);
// unreadable or over-long gives ERROR_INVALID_PARAMETER.
APIRET ReadText(PCSZ psz, std::optional<std::string> &out, size_t cchMax = SPL_TEXT_MAX);
// A DRIVDATA the caller points at: 40 to SPL_MAX_DRIVDATA bytes by its cb.
APIRET ReadDrivData(const void *p, Bytes &out, size_t cbLimit = SPL_MAX_DRIVDATA);
// A name the spooler can keep for a new object: 1 to cchMax characters,
// printable, without blanks, commas, backslashes, slashes or colons.
bool ValidNewName(const std::string &name, size_t cchMax);

// The items of a comma-separated list, trimmed of blanks, empty ones left out.
std::vector<std::string> SplitList(const std::string &list);
// "DRIVER.Device" -> "DRIVER".
std::string DriverPart(const std::string &driverDotDevice);

// The user the spooler files jobs under when the caller names none.
std::string DefaultUser();
uint32_t Now();

// ---------------------------------------------------------------------------
// Answers.

inline size_t Round8(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }

// First pass over an answer: counts its bytes.
struct Sizer {
    size_t fixed = 0, blobs = 0, strings = 0;
    void put(const void *, size_t n) { fixed += n; }
    PSZ str(const std::string &s) {
        strings += s.size() + 1;
        return nullptr;
    }
    PSZ str(const std::optional<std::string> &s) { return s ? str(*s) : nullptr; }
    PDRIVDATA blob(const Bytes &b) {
        if (!b.empty())
            blobs += Round8(b.size());
        return nullptr;
    }
    PVOID bytes(const Bytes &b) {
        strings += b.size();
        return nullptr;
    }
    size_t total() const { return fixed + blobs + strings; }
};

// Second pass: writes the records at the front, the driver data after them
// and the texts last; pointers are made for the caller's buffer at base.
struct Writer {
    uint8_t *buf;
    uintptr_t base;
    size_t fixedPos = 0, blobPos, strPos;
    Writer(uint8_t *b, uintptr_t bs, size_t fixedSize, size_t blobSize)
        : buf(b), base(bs), blobPos(fixedSize), strPos(fixedSize + blobSize) {}
    void put(const void *p, size_t n) {
        memcpy(buf + fixedPos, p, n);
        fixedPos += n;
    }
    PSZ str(const std::string &s) {
        memcpy(buf + strPos, s.data(), s.size());
        buf[strPos + s.size()] = 0;
        PSZ r = reinterpret_cast<PSZ>(base + strPos);
        strPos += s.size() + 1;
        return r;
    }
    PSZ str(const std::optional<std::string> &s) { return s ? str(*s) : nullptr; }
    PDRIVDATA blob(const Bytes &b) {
        if (b.empty())
            return nullptr;
        size_t n = Round8(b.size());
        memcpy(buf + blobPos, b.data(), b.size());
        memset(buf + blobPos + b.size(), 0, n - b.size());
        PDRIVDATA r = reinterpret_cast<PDRIVDATA>(base + blobPos);
        blobPos += n;
        return r;
    }
    PVOID bytes(const Bytes &b) {
        if (!b.empty())
            memcpy(buf + strPos, b.data(), b.size());
        PVOID r = reinterpret_cast<PVOID>(base + strPos);
        strPos += b.size();
        return r;
    }
};

// A second pass that lays only the records, with pointers made for another
// base: comparing its records with a Writer's tells where the pointers are.
struct RecordWriter {
    uint8_t *buf;
    uintptr_t base;
    size_t fixedPos = 0, blobPos, strPos;
    RecordWriter(uint8_t *b, uintptr_t bs, size_t fixedSize, size_t blobSize)
        : buf(b), base(bs), blobPos(fixedSize), strPos(fixedSize + blobSize) {}
    void put(const void *p, size_t n) {
        memcpy(buf + fixedPos, p, n);
        fixedPos += n;
    }
    PSZ str(const std::string &s) {
        PSZ r = reinterpret_cast<PSZ>(base + strPos);
        strPos += s.size() + 1;
        return r;
    }
    PSZ str(const std::optional<std::string> &s) { return s ? str(*s) : nullptr; }
    PDRIVDATA blob(const Bytes &b) {
        if (b.empty())
            return nullptr;
        PDRIVDATA r = reinterpret_cast<PDRIVDATA>(base + blobPos);
        blobPos += Round8(b.size());
        return r;
    }
    PVOID bytes(const Bytes &b) {
        PVOID r = reinterpret_cast<PVOID>(base + strPos);
        strPos += b.size();
        return r;
    }
};

// A scratch area for building answers, reused from call to call.
uint8_t *Staging(size_t cb);

// A query: emit(v) emits the whole answer.  Answers 0, NERR_BufTooSmall
// (with the size needed) or ERROR_INVALID_PARAMETER (a bad buffer or
// needed-size address).
template <class F> APIRET DeliverQuery(PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded, F &&emit) {
    Sizer s;
    emit(s);
    size_t need = s.total();
    if (need > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (cbBuf < need || pBuf == nullptr)
        return NERR_BufTooSmall;
    // The answer is built straight into the caller's buffer once it is
    // known to be writable.
    APIRET probe = ProbeCallerBuffer(pBuf, need);
    if (probe == ERROR_INVALID_PARAMETER)
        return ERROR_INVALID_PARAMETER;
    if (probe == NO_ERROR) {
        Writer w(static_cast<uint8_t *>(pBuf), reinterpret_cast<uintptr_t>(pBuf), s.fixed, s.blobs);
        emit(w);
        return NO_ERROR;
    }
    uint8_t *stage = Staging(need);
    if (stage == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    Writer w(stage, reinterpret_cast<uintptr_t>(pBuf), s.fixed, s.blobs);
    emit(w);
    return WriteCaller(pBuf, stage, need);
}

// An enumeration of n entries: emit(v, i) emits entry i (its records and
// what they point to).  Whole entries are written while they fit.
template <class F>
APIRET DeliverEnum(size_t n, PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                   F &&emit) {
    Sizer all;
    size_t fit = 0;
    Sizer fitSize;
    bool full = false;
    for (size_t i = 0; i < n; ++i) {
        Sizer one;
        emit(one, i);
        all.fixed += one.fixed;
        all.blobs += one.blobs;
        all.strings += one.strings;
        if (!full && all.total() <= cbBuf) {
            fit = i + 1;
            fitSize = all;
        } else {
            full = true;
        }
    }
    size_t need = all.total();
    if (need > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (pBuf == nullptr)
        fit = 0;
    if (WriteCallerUlong(pcReturned, static_cast<ULONG>(fit)) != NO_ERROR ||
        WriteCallerUlong(pcTotal, static_cast<ULONG>(n)) != NO_ERROR ||
        WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (fit > 0) {
        size_t cb = fitSize.total();
        uint8_t *stage = Staging(cb);
        if (stage == nullptr)
            return ERROR_NOT_ENOUGH_MEMORY;
        Writer w(stage, reinterpret_cast<uintptr_t>(pBuf), fitSize.fixed, fitSize.blobs);
        for (size_t i = 0; i < fit; ++i)
            emit(w, i);
        if (WriteCaller(pBuf, stage, cb) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
    }
    if (n == 0 || fit == n)
        return NO_ERROR;
    return fit == 0 ? NERR_BufTooSmall : ERROR_MORE_DATA;
}

// ---------------------------------------------------------------------------
// Kept answers.  The answers asked for again and again (a queue with its
// jobs, the jobs of a queue, every queue) are built once per generation of
// the objects, for a fixed base address, with the offsets of the pointers
// they hold; a later call copies them into the caller's buffer in one
// kernel copy and moves the pointers onto the buffer.

struct KeptAnswer {
    uint64_t gen = 0;
    size_t count = 0;
    size_t size = 0;              // bytes of the answer
    std::vector<uint8_t> bytes;   // built for kKeptBase (emptied once in fd)
    std::vector<uint32_t> relocs; // offsets of the pointers in bytes
    // The same bytes in a memory file: the kernel copies them into the
    // caller's buffer with pread, which answers EFAULT for a bad buffer
    // instead of faulting.  -1 when there is none.
    int fd = -1;
    KeptAnswer() = default;
    KeptAnswer(KeptAnswer &&o) noexcept
        : gen(o.gen), count(o.count), size(o.size), bytes(std::move(o.bytes)), relocs(std::move(o.relocs)), fd(o.fd) {
        o.fd = -1;
    }
    KeptAnswer &operator=(KeptAnswer &&o) noexcept;
    KeptAnswer(const KeptAnswer &) = delete;
    KeptAnswer &operator=(const KeptAnswer &) = delete;
    ~KeptAnswer();
};

constexpr uintptr_t kKeptBase = static_cast<uintptr_t>(0x100000000000ull);
constexpr uintptr_t kKeptBase2 = kKeptBase + static_cast<uintptr_t>(0x100000000ull);
constexpr size_t kKeptMax = 64u << 20; // larger answers are built afresh

// The sizes of an answer in a generation, noted by the size query so that
// the fetch that follows needs no second pass to know them.
struct AnswerSize {
    uint64_t gen = 0;
    size_t count = 0, fixed = 0, blobs = 0, strings = 0;
};
bool FindAnswerSize(const std::string &key, uint64_t gen, size_t count, AnswerSize &out);
void NoteAnswerSize(const std::string &key, const AnswerSize &a);

// The kept answer for key in the current generation, built with emit(v, i)
// over n entries when it is not kept yet; null when it cannot be kept.
template <class F> const KeptAnswer *Kept(const std::string &key, size_t n, bool fetch, F &&emit);
const KeptAnswer *FindKept(const std::string &key, uint64_t gen);
// Notes that key was asked for in generation gen; true when it was before.
bool AskedBefore(const std::string &key, uint64_t gen);
const KeptAnswer *StoreKept(const std::string &key, KeptAnswer &&k);
// Copies a kept answer into pBuf (which holds at least its bytes), with
// the counts, and moves its pointers onto pBuf.
APIRET LayKept(const KeptAnswer &k, PVOID pBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded);

template <class F> const KeptAnswer *Kept(const std::string &key, size_t n, bool fetch, F &&emit) {
    uint64_t gen = TheStore().Generation();
    if (const KeptAnswer *k = FindKept(key, gen))
        return k;
    // An answer is kept from the second time it is fetched (into a buffer)
    // in one generation: asking the size and fetching once after a change
    // costs no more than building the answer once.
    if (!fetch || !AskedBefore(key, gen))
        return nullptr;
    Sizer s;
    for (size_t i = 0; i < n; ++i)
        emit(s, i);
    size_t total = s.total();
    if (total > kKeptMax)
        return nullptr;
    KeptAnswer k;
    k.gen = gen;
    k.count = n;
    k.size = total;
    k.bytes.resize(total);
    std::vector<uint8_t> other(s.fixed);
    Writer a(k.bytes.data(), kKeptBase, s.fixed, s.blobs);
    RecordWriter b(other.data(), kKeptBase2, s.fixed, s.blobs);
    for (size_t i = 0; i < n; ++i) {
        emit(a, i);
        emit(b, i);
    }
    // Only the pointers differ between the two passes' records, each by
    // the distance between the bases; pointers lie on 8-byte boundaries.
    size_t words = s.fixed & ~static_cast<size_t>(7);
    for (size_t off = 0; off < words; off += 8) {
        uint64_t x, y;
        memcpy(&x, k.bytes.data() + off, 8);
        memcpy(&y, other.data() + off, 8);
        if (x == y)
            continue;
        if (y - x != kKeptBase2 - kKeptBase)
            return nullptr;
        k.relocs.push_back(static_cast<uint32_t>(off));
    }
    if (words != s.fixed && memcmp(k.bytes.data() + words, other.data() + words, s.fixed - words) != 0)
        return nullptr;
    return StoreKept(key, std::move(k));
}

// A query answered from a kept answer of one entry.
template <class F>
APIRET DeliverQueryKept(const std::string &key, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded, F &&emit) {
    const KeptAnswer *k = Kept(key, 1, pBuf != nullptr && cbBuf > 0, [&](auto &v, size_t) { emit(v); });
    if (k == nullptr) {
        // Built afresh: its sizes from the size query of this generation,
        // or one pass; then straight into the caller's buffer.
        uint64_t gen = TheStore().Generation();
        AnswerSize a;
        if (!FindAnswerSize(key, gen, 1, a)) {
            Sizer s;
            emit(s);
            a = AnswerSize{gen, 1, s.fixed, s.blobs, s.strings};
            NoteAnswerSize(key, a);
        }
        size_t need = a.fixed + a.blobs + a.strings;
        if (need > 0xFFFFFFFFu)
            return ERROR_NOT_ENOUGH_MEMORY;
        if (WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        if (cbBuf < need || pBuf == nullptr)
            return NERR_BufTooSmall;
        APIRET probe = ProbeCallerBuffer(pBuf, need);
        if (probe == ERROR_INVALID_PARAMETER)
            return ERROR_INVALID_PARAMETER;
        if (probe == NO_ERROR) {
            Writer w(static_cast<uint8_t *>(pBuf), reinterpret_cast<uintptr_t>(pBuf), a.fixed, a.blobs);
            emit(w);
            return NO_ERROR;
        }
        return DeliverQuery(pBuf, cbBuf, pcbNeeded, emit);
    }
    size_t need = k->size;
    if (need > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    if (pBuf == nullptr || cbBuf < need)
        return WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR ? ERROR_INVALID_PARAMETER
                                                                                  : NERR_BufTooSmall;
    return LayKept(*k, pBuf, nullptr, nullptr, pcbNeeded);
}

// An enumeration answered from a kept answer when the buffer holds it all.
template <class F>
APIRET DeliverEnumKept(const std::string &key, size_t n, PVOID pBuf, ULONG cbBuf, PULONG pcReturned,
                       PULONG pcTotal, PULONG pcbNeeded, F &&emit) {
    const KeptAnswer *k = Kept(key, n, pBuf != nullptr && cbBuf > 0, emit);
    if (k == nullptr) {
        // Built afresh.  The size query notes the sizes; a fetch into a
        // buffer that holds the whole answer then takes one pass, straight
        // into the caller's buffer.
        uint64_t gen = TheStore().Generation();
        AnswerSize a;
        bool known = FindAnswerSize(key, gen, n, a);
        if (!known && pBuf == nullptr) {
            Sizer s;
            for (size_t i = 0; i < n; ++i)
                emit(s, i);
            a = AnswerSize{gen, n, s.fixed, s.blobs, s.strings};
            NoteAnswerSize(key, a);
            known = true;
        }
        size_t need = a.fixed + a.blobs + a.strings;
        if (known && need <= 0xFFFFFFFFu && (pBuf == nullptr || cbBuf >= need)) {
            if (WriteCallerUlong(pcReturned, pBuf == nullptr ? 0 : static_cast<ULONG>(n)) != NO_ERROR ||
                WriteCallerUlong(pcTotal, static_cast<ULONG>(n)) != NO_ERROR ||
                WriteCallerUlong(pcbNeeded, static_cast<ULONG>(need)) != NO_ERROR)
                return ERROR_INVALID_PARAMETER;
            if (pBuf == nullptr)
                return n == 0 ? NO_ERROR : NERR_BufTooSmall;
            APIRET probe = ProbeCallerBuffer(pBuf, need);
            if (probe == ERROR_INVALID_PARAMETER)
                return ERROR_INVALID_PARAMETER;
            if (probe == NO_ERROR) {
                Writer w(static_cast<uint8_t *>(pBuf), reinterpret_cast<uintptr_t>(pBuf), a.fixed, a.blobs);
                for (size_t i = 0; i < n; ++i)
                    emit(w, i);
                return NO_ERROR;
            }
        }
        return DeliverEnum(n, pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, emit);
    }
    if (k->size > 0xFFFFFFFFu || (pBuf != nullptr && cbBuf < k->size))
        return DeliverEnum(n, pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, emit);
    if (pBuf == nullptr) {
        if (WriteCallerUlong(pcReturned, 0) != NO_ERROR || WriteCallerUlong(pcTotal, static_cast<ULONG>(n)) != NO_ERROR ||
            WriteCallerUlong(pcbNeeded, static_cast<ULONG>(k->size)) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        return n == 0 ? NO_ERROR : NERR_BufTooSmall;
    }
    return LayKept(*k, pBuf, pcReturned, pcTotal, pcbNeeded);
}

// A fixed-width name record of cb characters (the name cut to cb - 1).
template <class V> void PutNameRecord(V &v, const std::string &name, size_t cb) {
    char rec[64] = {};
    size_t n = name.size() < cb - 1 ? name.size() : cb - 1;
    memcpy(rec, name.data(), n);
    v.put(rec, cb);
}

// Checks shared by every enumeration: the count and size addresses, the
// reserved argument and the buffer.
APIRET CheckEnumArgs(PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                     PVOID pReserved);

} // namespace vxspl

#endif
