// The objects the spooler keeps: jobs, queues, print devices, printer
// drivers, driver properties, ports and queue processors, and the jobs a
// process has read, by identifier.
#ifndef VXSPL_OBJECTS_H
#define VXSPL_OBJECTS_H

#include <calyx/spl.h>

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vxspl {

using Bytes = std::vector<uint8_t>;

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
    // Where the job was last laid in its queue's job image (a hint, checked).
    uint32_t imageSlot = 0;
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
    iterator begin() { return Items().begin(); }
    iterator end() { return Items().end(); }
    const_iterator begin() const { return Items().begin(); }
    const_iterator end() const { return Items().end(); }
    size_t size() const { return Items().size(); }
    bool empty() const { return Items().empty(); }
    Job *&back() { return Items().back(); }
    Job *back() const { return Items().back(); }
    Job *&front() { return Items().front(); }
    Job *front() const { return Items().front(); }
    Job *&at(size_t i) { return Items().at(i); }
    Job *at(size_t i) const { return Items().at(i); }
    Job *&operator[](size_t i) { return Items()[i]; }
    Job *operator[](size_t i) const { return Items()[i]; }
    iterator erase(const_iterator it) { return Items().erase(it); }
    iterator erase(const_iterator a, const_iterator b) { return Items().erase(a, b); }
    iterator insert(const_iterator at, Job *j) { return Items().insert(at, j); }
    // Adds a job at the end; a job of the same identifier that was read
    // from its row meanwhile gives its place up to it.
    void push_back(Job *j);
    // For the store: whether the jobs were read, and the list as it is.
    bool Loaded() const { return loaded_; }
    Vec &Raw() { return v_; }
    void SetUnread(Queue *owner) {
        owner_ = owner;
        loaded_ = false;
        v_.clear();
    }
    void SetRead() { loaded_ = true; }

private:
    Vec &Items() const { return loaded_ ? v_ : Load(); }
    Vec &Load() const;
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
    // The jobs laid out as their level-2 answer (jobimage.cpp), once asked.
    std::shared_ptr<struct JobImage> image;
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
    Map &Cached() { return m_; }

private:
    Store *store_;
    Map m_;
};

} // namespace vxspl

#endif
