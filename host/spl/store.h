// The spooler's store: what keeps the objects of objects.h (an SQLite
// database and spool files under the host root, mirrored in memory), the
// one spooler lock, and the write transactions every change runs in.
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
#ifndef VXSPL_STORE_H
#define VXSPL_STORE_H

#include <calyx/spl.h>

#include "objects.h"

#include <stdint.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vxspl {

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
    // The jobs this process is spooling now.
    const std::vector<Job *> &Transients() const { return transient_; }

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

    sqlite3 *Db() const { return db_; }

    // Changes whenever the objects in memory may have changed (a row was
    // written, the objects were read again); answers built from the
    // objects are kept while it stays the same.
    uint64_t Generation() const { return gen_; }

private:
    // Brings what was read up to date with the change log; a process that
    // fell behind what the log still holds reads everything again.
    APIRET CatchUp();
    APIRET ReadSmallTables();
    APIRET ReadQueues();
    void ApplyJobRow(uint16_t id);
    void PlaceJob(Job *j);
    void ResortPlaced();
    std::vector<std::pair<Queue *, size_t>> resort_;
    void UnplaceJob(Job *j);
    APIRET LogChange(int table, int64_t key);
    int64_t lastChange_ = 0, logged_ = 0;
    bool jobsDirty_ = false;
    std::vector<uint16_t> touchedJobs_;
    APIRET OpenOrCatchUp();
    APIRET OpenRoot(const std::string &root);
    APIRET CreateSchema();
    APIRET RemoveOrphans();
    APIRET KeepLostFiles(int &lockFd);
    APIRET Unreadable(int sqliteRc);
    APIRET OpenToRead(APIRET why);
    bool readOnly_ = false, folderReadOnly_ = false;
    APIRET readOnlyRc_ = 0;
    APIRET Failed(int sqliteRc);
    std::string dbPath_;
    std::string problem_;
    APIRET problemRc_ = 0;
    int writerFd_ = -1;
    int writing_ = 0;
    bool ChangedElsewhere();
    bool StaleCheck();
    APIRET OpenCounter();
    void BumpCounter();
    sqlite3_stmt *Statement(const char *sql);
    APIRET RunChange(sqlite3_stmt *st);
    APIRET Exec(const char *sql);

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
    void AttachTransients();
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

// A job deleted while its printer has it (PRJ4_INPRINTER) is canceled at
// the printer too: JobAtPrinter notes, inside the change that deletes it,
// what the printer knows it by; CancelAtPrinter, after the change and
// without the spooler lock, asks the printer's port driver to cancel it
// and forgets the printer's job id (printing.cpp).
struct PrinterCancel {
    std::string device, spoolPath;
    ULONG printerJob = 0;
};
PrinterCancel JobAtPrinter(Store &s, const Job &j);
void CancelAtPrinter(const PrinterCancel &c);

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

} // namespace vxspl

#endif
