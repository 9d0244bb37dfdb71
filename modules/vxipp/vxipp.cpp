// VXIPP.PDR, the port driver of network printers that speak IPP.
//
// Each port names a printer URI (ipp:// or ipps://, a host, an optional
// port, a resource path), kept with the port's other keys in the settings
// file C:\CALYX\VXIPP.INI ("PORT.KEY = value"; the driver has no factory
// ports).  A URI is checked whenever it is set; one that is not a printer
// URI is refused with ERROR_INVALID_NAME.
//
//  - The job stream: SplPdOpen is a Create-Job followed by the start of a
//    Send-Document (the last document of the job) whose body is streamed:
//    every SplPdWrite sends its piece as it comes, so the job is never held
//    whole; SplPdClose ends the document and reads the printer's answer;
//    SplPdAbortDoc drops the document and sends Cancel-Job; SplPdResetAbort
//    starts a new job.  The printer's job id is kept with the handle
//    (BIDI_Q_JOBID, and job commands without an id reach that job).
//  - BIDI queries are answered from Get-Printer-Attributes and Get-Jobs
//    (ipp_map.cpp holds the table of fields and attributes); the set
//    commands IPP has (cancel, hold, release a job; pause and resume the
//    printer through BIDI_SET_PORTSTATUS) are sent as their operations;
//    anything else answers ERROR_INVALID_FUNCTION.
//  - Every exchange is bounded by the wait the call stands for (the port's
//    SHORTWAIT or LONGWAIT): a printer that does not answer in time gives
//    ERROR_TIMEOUT, a refused connection ERROR_BAD_NETPATH, a host name
//    that cannot be resolved ERROR_BAD_NET_NAME, a printer that wants
//    credentials it was not given (or refuses them) ERROR_ACCESS_DENIED,
//    any other failed exchange ERROR_WRITE_FAULT.
//  - Credentials, when a printer asks for them, come from the environment
//    (VXIPP_USER, VXIPP_PASSWORD) or from C:\CALYX\VXIPP.AUTH ("PORT.USER",
//    "PORT.PASSWORD", or "*.USER" and "*.PASSWORD" for every port), which is
//    read only when no one but its owner may read it.  They are never
//    written anywhere and never shown.
#include "ipp_map.h"
#include "safemem.h"
#include "portconfig.h"

#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/portdrv.h>
#include <calyx/res.h>
#include <calyx/spl.h>
#include <calyx/splpdr.h>
#include <calyx/win.h>

#include <cups/cups.h>

#include <pthread.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Answer = vprn::BidiAnswer;

constexpr ULONG kMaxInput = 65536;
constexpr ULONG kDefaultShortWait = 1000; // ms
constexpr ULONG kDefaultLongWait = 5000;  // ms
constexpr ULONG kMaxWait = 60000;         // ms, the bound of any wait
constexpr ULONG kPortNameChars = 259;
constexpr size_t kUriChars = 1023;
constexpr ULONG kIcon = 8803;

const char kModulePath[] = "C:\\CALYX\\DLL\\VXIPP.PDR";

// ---------------------------------------------------------------------------
// Printer URIs.

struct Target {
    std::string uri, host, resource;
    int port = 631;
    bool tls = false;
};

// A printer URI: ipp or ipps, a host, a port from 1 to 65535 (631 when
// absent), a resource path other than "/"; no user name or password in it (credentials
// belong in the tester's settings) and no blank or control character.
APIRET ParseUri(const std::string &uri, Target &t) {
    if (uri.empty() || uri.size() > kUriChars)
        return ERROR_INVALID_NAME;
    for (unsigned char c : uri)
        if (c <= ' ' || c >= 0x7F)
            return ERROR_INVALID_NAME;
    // The scheme in any case.
    std::string lower = uri;
    for (size_t i = 0; i < lower.size() && lower[i] != ':'; ++i)
        lower[i] = static_cast<char>(tolower(static_cast<unsigned char>(lower[i])));
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    http_uri_status_t st = httpSeparateURI(HTTP_URI_CODING_ALL, lower.c_str(), scheme, sizeof scheme, user, sizeof user,
                                           host, sizeof host, &port, resource, sizeof resource);
    if (st < HTTP_URI_STATUS_OK)
        return ERROR_INVALID_NAME;
    if (strcasecmp(scheme, "ipp") != 0 && strcasecmp(scheme, "ipps") != 0)
        return ERROR_INVALID_NAME;
    if (user[0] != '\0' || host[0] == '\0' || port < 1 || port > 65535 || resource[0] != '/' ||
        resource[1] == '\0')
        return ERROR_INVALID_NAME;
    // The port, when given, is digits only.
    const char *afterHost = strstr(lower.c_str() + strlen(scheme) + 3, host);
    if (afterHost != nullptr && afterHost[strlen(host)] == ':') {
        const char *d = afterHost + strlen(host) + 1;
        if (*d < '0' || *d > '9')
            return ERROR_INVALID_NAME;
    }
    t.uri = lower;
    t.host = host;
    t.port = port;
    t.resource = resource;
    t.tls = strcasecmp(scheme, "ipps") == 0;
    return NO_ERROR;
}

// ---------------------------------------------------------------------------
// Settings.

std::string settingsPath() { return vprn::HostPath("C:\\CALYX\\VXIPP.INI"); }

const std::vector<std::string> &settingsHeader() {
    static const std::vector<std::string> h = {
        "Ports of the port driver VXIPP.PDR: PORT.KEY = value.  URI is the printer's IPP",
        "URI; SHORTWAIT and LONGWAIT are the milliseconds a query waits for the printer.",
    };
    return h;
}

void addDefaults(vprn::KeyValues &kv, const std::string &port) {
    kv.emplace(port + ".DESCRIPTION", "IPP printer on " + port);
    kv.emplace(port + ".SHORTWAIT", std::to_string(kDefaultShortWait));
    kv.emplace(port + ".LONGWAIT", std::to_string(kDefaultLongWait));
    kv.emplace(port + ".URI", "");
}

// The file is read again only when it changed (it is always replaced
// whole, through a rename, so a change gives it a new inode); the shared
// lock keeps writers out between the look and the read.
bool readSettings(vprn::KeyValues &kv) {
    std::string path = settingsPath();
    if (path.empty())
        return false;
    static std::mutex cacheLock;
    static std::string cachedPath;
    static struct stat cachedStat;
    static vprn::KeyValues cached;
    vprn::FileLock lock(path, false);
    struct stat st;
    bool have = stat(path.c_str(), &st) == 0;
    std::lock_guard<std::mutex> g(cacheLock);
    if (have && path == cachedPath && st.st_ino == cachedStat.st_ino && st.st_size == cachedStat.st_size &&
        st.st_mtim.tv_sec == cachedStat.st_mtim.tv_sec && st.st_mtim.tv_nsec == cachedStat.st_mtim.tv_nsec) {
        kv = cached;
        return true;
    }
    kv.clear();
    vprn::ReadKeyValues(path, kv);
    cachedPath = have ? path : "";
    cachedStat = st;
    cached = kv;
    return true;
}

APIRET changeSettings(const std::function<APIRET(vprn::KeyValues &)> &fn) {
    std::string path = settingsPath();
    if (path.empty())
        return ERROR_NOT_READY;
    vprn::FileLock lock(path, true);
    vprn::KeyValues kv;
    vprn::ReadKeyValues(path, kv);
    APIRET rc = fn(kv);
    if (rc != NO_ERROR)
        return rc;
    return vprn::WriteKeyValues(path, kv, settingsHeader());
}

std::vector<std::string> portsOf(const vprn::KeyValues &kv) {
    std::vector<std::string> ports;
    for (const auto &[k, v] : kv) {
        std::string p = k.substr(0, k.find('.'));
        if (vprn::ValidPortName(p) && std::find(ports.begin(), ports.end(), p) == ports.end())
            ports.push_back(p);
    }
    return ports;
}

bool installed(const vprn::KeyValues &kv, const std::string &port) {
    auto ports = portsOf(kv);
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

void removePortKeys(vprn::KeyValues &kv, const std::string &port) {
    std::string prefix = port + ".";
    for (auto it = kv.lower_bound(prefix); it != kv.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = kv.erase(it);
}

// What a call needs of a port: its printer and its waits.
struct PortConfig {
    Target target;
    bool uriValid = false;
    ULONG shortWait = kDefaultShortWait, longWait = kDefaultLongWait;
};

ULONG waitOf(const vprn::KeyValues &kv, const std::string &key, ULONG def) {
    auto it = kv.find(key);
    uint64_t v = 0;
    if (it == kv.end() || !vprn::ParseNumber(it->second, v))
        return def;
    return static_cast<ULONG>(std::min<uint64_t>(v, kMaxWait));
}

// ---------------------------------------------------------------------------
// Credentials.

struct Credentials {
    std::string user, password;
};

Credentials credentialsOf(const std::string &port) {
    Credentials c;
    const char *u = getenv("VXIPP_USER");
    const char *p = getenv("VXIPP_PASSWORD");
    if (u != nullptr && *u != '\0')
        c.user = u;
    if (p != nullptr)
        c.password = p;
    if (!c.user.empty() && p != nullptr)
        return c;
    std::string path = vprn::HostPath("C:\\CALYX\\VXIPP.AUTH");
    struct stat st;
    // A file others may read is not a place for a password: it is ignored.
    if (path.empty() || stat(path.c_str(), &st) != 0 || (st.st_mode & 077) != 0 || st.st_uid != geteuid())
        return c;
    vprn::KeyValues kv;
    vprn::ReadKeyValues(path, kv);
    auto pick = [&](const char *key, std::string &out) {
        if (!out.empty())
            return;
        auto it = kv.find(port + "." + key);
        if (it == kv.end())
            it = kv.find(std::string("*.") + key);
        if (it != kv.end())
            out = it->second;
    };
    pick("USER", c.user);
    pick("PASSWORD", c.password);
    return c;
}

// The password callback of the library: the port's password, once per
// request (a second call means the printer refused it).
struct AuthState {
    std::string password;
    bool given = false;
    bool have = false;
};

const char *passwordCb(const char *, http_t *, const char *, const char *, void *data) {
    AuthState *a = static_cast<AuthState *>(data);
    if (a == nullptr || !a->have || a->given)
        return nullptr;
    a->given = true;
    return a->password.c_str();
}

// ---------------------------------------------------------------------------
// Talking to the printer.

struct Deadline {
    Clock::time_point until;
    bool fired = false;
};

int timeoutCb(http_t *, void *data) {
    Deadline *d = static_cast<Deadline *>(data);
    if (Clock::now() + std::chrono::milliseconds(5) < d->until)
        return 1; // not yet: wait on
    d->fired = true;
    return 0;
}

double secondsLeft(const Deadline &d) {
    double s = std::chrono::duration<double>(d.until - Clock::now()).count();
    return std::max(s, 0.001);
}

// Ends blocked exchanges at their deadlines: one thread of the driver's
// watches every exchange under way and shuts the socket of one whose
// deadline has come, so that whatever the library waits for (an answer,
// room to write, the go-ahead for a request body) ends at once.
class WatchService {
public:
    static WatchService &Get() {
        static WatchService s;
        return s;
    }
    uint64_t Arm(int fd, Deadline *dl) {
        std::lock_guard<std::mutex> g(m_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { Loop(); });
        uint64_t token = ++next_;
        entries_[token] = Entry{fd, dl};
        cv_.notify_all();
        return token;
    }
    // After Disarm the service no longer touches the socket or the deadline.
    void Disarm(uint64_t token) {
        std::lock_guard<std::mutex> g(m_);
        entries_.erase(token);
    }
    ~WatchService() {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    struct Entry {
        int fd;
        Deadline *dl;
    };
    void Loop() {
        std::unique_lock<std::mutex> g(m_);
        while (!stop_) {
            auto now = Clock::now();
            Clock::time_point next = now + std::chrono::seconds(60);
            for (auto it = entries_.begin(); it != entries_.end();) {
                if (it->second.dl->until <= now) {
                    it->second.dl->fired = true;
                    shutdown(it->second.fd, SHUT_RDWR);
                    it = entries_.erase(it);
                } else {
                    next = std::min(next, it->second.dl->until);
                    ++it;
                }
            }
            cv_.wait_until(g, next);
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::map<uint64_t, Entry> entries_;
    uint64_t next_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// One exchange watched for as long as the object lives.
class Watchdog {
public:
    Watchdog(int fd, Deadline &dl) : token_(fd >= 0 ? WatchService::Get().Arm(fd, &dl) : 0) {}
    ~Watchdog() {
        if (token_ != 0)
            WatchService::Get().Disarm(token_);
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    uint64_t token_;
};

// A connection to one printer, every exchange on it bounded by a deadline.
class Link {
public:
    explicit Link(const std::string &port) : port_(port) {}
    ~Link() { Close(); }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    APIRET Open(const Target &t, ULONG waitMs) {
        target_ = t;
        SetWait(waitMs);
        char service[16];
        snprintf(service, sizeof service, "%d", t.port);
        http_addrlist_t *addrs = httpAddrGetList(t.host.c_str(), AF_UNSPEC, service);
        if (addrs == nullptr)
            return ERROR_BAD_NET_NAME;
        int msec = static_cast<int>(std::max<double>(1, secondsLeft(dl_) * 1000));
        http_ = httpConnect2(t.host.c_str(), t.port, addrs, AF_UNSPEC,
                             t.tls ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_NEVER, 1, msec, nullptr);
        httpAddrFreeList(addrs);
        if (http_ == nullptr)
            return Clock::now() + std::chrono::milliseconds(10) >= dl_.until ? ERROR_TIMEOUT : ERROR_BAD_NETPATH;
        httpSetTimeout(http_, secondsLeft(dl_), timeoutCb, &dl_);
        Credentials c = credentialsOf(port_);
        auth_.have = !c.user.empty();
        auth_.password = c.password;
        user_ = c.user;
        return NO_ERROR;
    }

    // The deadline of the next exchanges.
    void SetWait(ULONG waitMs) {
        dl_.until = Clock::now() + std::chrono::milliseconds(waitMs);
        dl_.fired = false;
        if (http_ != nullptr)
            httpSetTimeout(http_, secondsLeft(dl_), timeoutCb, &dl_);
    }

    void Close() {
        if (http_ != nullptr) {
            httpClose(http_);
            http_ = nullptr;
        }
    }
    // Drops the connection at once (a document cut short).
    void Shut() {
        if (http_ != nullptr)
            httpShutdown(http_);
        Close();
    }

    // A new request of op to the printer, its operation attributes begun;
    // the requesting user is the job's (when given), else the port's
    // credentials' user, else the process's.
    ipp_t *NewRequest(ipp_op_t op, const std::string &jobUser = "") const {
        ipp_t *req = ippNewRequest(op);
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, target_.uri.c_str());
        std::string user = !jobUser.empty() ? jobUser : !user_.empty() ? user_ : cupsUser();
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
        return req;
    }

    // Sends the request (which it frees) and reads the answer: 0 with the
    // response, or the code of what went wrong.
    APIRET Exchange(ipp_t *req, ipp_t **resp) {
        *resp = nullptr;
        if (http_ == nullptr) {
            ippDelete(req);
            return ERROR_BAD_NETPATH;
        }
        Prepare();
        ipp_t *r;
        {
            Watchdog w(httpGetFd(http_), dl_);
            r = cupsDoRequest(http_, req, target_.resource.c_str());
        }
        ipp_status_t st = cupsLastError();
        APIRET rc = CodeOf(r, st);
        if (rc != NO_ERROR) {
            ippDelete(r);
            return rc;
        }
        *resp = r;
        return NO_ERROR;
    }

    // The streamed document: begun with its request, fed piece by piece,
    // ended with the printer's answer.
    APIRET BeginStream(ipp_t *req) {
        Prepare();
        http_status_t s;
        {
            Watchdog w(httpGetFd(http_), dl_);
            s = cupsSendRequest(http_, req, target_.resource.c_str(), CUPS_LENGTH_VARIABLE);
        }
        ippDelete(req);
        if (s == HTTP_STATUS_CONTINUE)
            return NO_ERROR;
        return StreamCode(s);
    }
    APIRET Stream(const void *data, size_t cb) {
        const char *p = static_cast<const char *>(data);
        Watchdog w(httpGetFd(http_), dl_);
        while (cb > 0) {
            size_t n = std::min<size_t>(cb, 65536);
            http_status_t s = cupsWriteRequestData(http_, p, n);
            if (s != HTTP_STATUS_CONTINUE)
                return StreamCode(s);
            p += n;
            cb -= n;
        }
        return NO_ERROR;
    }
    APIRET EndStream() {
        ipp_t *r;
        {
            Watchdog w(httpGetFd(http_), dl_);
            r = cupsGetResponse(http_, target_.resource.c_str());
        }
        APIRET rc = CodeOf(r, cupsLastError());
        ippDelete(r);
        return rc;
    }

    bool TimedOut() const { return dl_.fired; }

private:
    // The library keeps the user and the password callback per thread:
    // every exchange sets both afresh, so that no port's credentials reach
    // another's request.
    void Prepare() {
        auth_.given = false;
        cupsSetPasswordCB2(passwordCb, &auth_);
        cupsSetUser(!user_.empty() ? user_.c_str() : nullptr);
    }

    APIRET StreamCode(http_status_t s) {
        if (dl_.fired)
            return ERROR_TIMEOUT;
        if (s == HTTP_STATUS_UNAUTHORIZED || s == HTTP_STATUS_FORBIDDEN)
            return ERROR_ACCESS_DENIED;
        return ERROR_WRITE_FAULT;
    }

    APIRET CodeOf(ipp_t *r, ipp_status_t st) {
        if (dl_.fired)
            return ERROR_TIMEOUT;
        if (r == nullptr) {
            if (st == IPP_STATUS_ERROR_NOT_AUTHORIZED || st == IPP_STATUS_ERROR_FORBIDDEN ||
                st == IPP_STATUS_ERROR_NOT_AUTHENTICATED || st == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED)
                return ERROR_ACCESS_DENIED;
            return ERROR_WRITE_FAULT;
        }
        st = ippGetStatusCode(r);
        if (st <= IPP_STATUS_OK_EVENTS_COMPLETE)
            return NO_ERROR;
        switch (st) {
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
            return ERROR_ACCESS_DENIED;
        case IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED:
            return ERROR_INVALID_FUNCTION;
        case IPP_STATUS_ERROR_NOT_FOUND:
        case IPP_STATUS_ERROR_NOT_POSSIBLE:
            return VXERR_SPL_INV_JOB_ID;
        case IPP_STATUS_ERROR_BUSY:
        case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return ERROR_NOT_READY;
        default:
            return ERROR_WRITE_FAULT;
        }
    }

    std::string port_;
    Target target_;
    http_t *http_ = nullptr;
    Deadline dl_;
    AuthState auth_;
    std::string user_;
};

// ---------------------------------------------------------------------------
// What the driver keeps per port and per handle in this process.

struct PortRuntime {
    bool bidiActive = true;
    bool initialized = false;
    std::map<std::string, Answer> cache;
    vxipp::AlertMemory alerts;
};

struct Doc {
    std::mutex m;
    std::string port;
    PortConfig config;
    std::unique_ptr<Link> link;
    int jobId = 0;
    bool aborted = false;
    std::string user;     // the job's user (PRTOPENSTRUCT0)
    ULONG spoolerJob = 0; // the spooler's job id (PRTOPENSTRUCT0)
};

std::mutex g_lock;
std::map<std::string, PortRuntime> g_ports;
std::map<HFILE, std::shared_ptr<Doc>> g_docs;
HFILE g_nextHandle = 1;
std::string g_root;

void syncRoot() {
    const char *r = CalyxHostRoot();
    std::string now = r != nullptr ? r : "";
    std::lock_guard<std::mutex> g(g_lock);
    if (now != g_root) {
        g_root = now;
        g_ports.clear();
        g_docs.clear();
    }
}

// The port an entry point was handed, with its settings: 87 for an
// unreadable name, 2 for one that names no port of this driver.
APIRET portArg(PSZ psz, std::string &port, PortConfig *config = nullptr) {
    syncRoot();
    if (!hppd::ReadString(psz, kPortNameChars, port))
        return ERROR_INVALID_PARAMETER;
    port = vprn::UpperName(port);
    vprn::KeyValues kv;
    if (!vprn::ValidPortName(port) || !readSettings(kv) || !installed(kv, port))
        return ERROR_FILE_NOT_FOUND;
    if (config != nullptr) {
        auto it = kv.find(port + ".URI");
        config->uriValid = it != kv.end() && ParseUri(it->second, config->target) == NO_ERROR;
        config->shortWait = waitOf(kv, port + ".SHORTWAIT", kDefaultShortWait);
        config->longWait = waitOf(kv, port + ".LONGWAIT", kDefaultLongWait);
    }
    return NO_ERROR;
}

APIRET inputArg(PVOID p, ULONG cb, std::vector<uint8_t> &in) {
    if (cb > kMaxInput || !hppd::ReadIn(p, cb, in))
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

std::shared_ptr<Doc> docOf(HFILE h) {
    syncRoot();
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_docs.find(h);
    return h == 0 || it == g_docs.end() ? nullptr : it->second;
}

// The IPP job id of the port's open document in this process, 0 for none.
int openJobOf(const std::string &port) {
    std::lock_guard<std::mutex> g(g_lock);
    for (const auto &[h, d] : g_docs)
        if (d->port == port && d->jobId != 0)
            return d->jobId;
    return 0;
}

bool portOpen(const std::string &port) {
    for (const auto &[h, d] : g_docs)
        if (d->port == port)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Document entry points.

ipp_t *ippCopyRequest(ipp_t *req) {
    ipp_t *copy = ippNew();
    ippCopyAttributes(copy, req, 0, nullptr, nullptr);
    ippSetOperation(copy, ippGetOperation(req));
    ippSetRequestId(copy, ippGetRequestId(req));
    ippSetVersion(copy, 2, 0);
    return copy;
}

// Create-Job, then the start of the job's one (and last) document.
APIRET startJob(Doc &d) {
    ipp_t *req = d.link->NewRequest(IPP_OP_CREATE_JOB, d.user);
    std::string name = d.spoolerJob != 0 ? "PrnProbe job " + std::to_string(d.spoolerJob) + " on " + d.port
                                         : "PrnProbe job on " + d.port;
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
    ipp_t *resp = nullptr;
    // A printer busy with another job is asked again until the long wait
    // is over.
    auto until = Clock::now() + std::chrono::milliseconds(d.config.longWait);
    d.link->SetWait(d.config.longWait);
    APIRET rc;
    for (;;) {
        rc = d.link->Exchange(ippCopyRequest(req), &resp);
        if (rc != ERROR_NOT_READY || Clock::now() + std::chrono::milliseconds(100) >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ippDelete(req);
    if (rc == ERROR_NOT_READY)
        rc = ERROR_TIMEOUT;
    if (rc != NO_ERROR)
        return rc;
    ipp_attribute_t *id = ippFindAttribute(resp, "job-id", IPP_TAG_INTEGER);
    d.jobId = id != nullptr ? ippGetInteger(id, 0) : 0;
    ippDelete(resp);
    if (d.jobId <= 0)
        return ERROR_WRITE_FAULT;
    req = d.link->NewRequest(IPP_OP_SEND_DOCUMENT, d.user);
    ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", d.jobId);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/octet-stream");
    ippAddBoolean(req, IPP_TAG_OPERATION, "last-document", 1);
    return d.link->BeginStream(req);
}

// A job operation on a job of the port's printer, on a connection of its own.
APIRET jobOperation(const std::string &port, const PortConfig &config, ipp_op_t op, int jobId, ULONG waitMs) {
    Link link(port);
    APIRET rc = link.Open(config.target, waitMs);
    if (rc != NO_ERROR)
        return rc;
    ipp_t *req = link.NewRequest(op);
    ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ipp_t *resp = nullptr;
    rc = link.Exchange(req, &resp);
    ippDelete(resp);
    return rc;
}

ULONG APIENTRY SplPdOpen(PSZ pszPortName, PHFILE phDevice, PULONG pflDevice, PVOID pPrtOpenStruct) {
    std::string port;
    auto d = std::make_shared<Doc>();
    APIRET rc = portArg(pszPortName, port, &d->config);
    if (rc != NO_ERROR)
        return rc;
    if (!hppd::Writable(phDevice, sizeof(HFILE)) || !hppd::Writable(pflDevice, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    if (pPrtOpenStruct != nullptr) {
        PRTOPENSTRUCT0 os;
        if (!hppd::ReadValue(pPrtOpenStruct, os))
            return ERROR_INVALID_PARAMETER;
        if (os.pszUserName != nullptr && !hppd::ReadString(os.pszUserName, 259, d->user))
            return ERROR_INVALID_PARAMETER;
        d->spoolerJob = os.ulSpoolerJobID;
    }
    if (!d->config.uriValid)
        return ERROR_BAD_NETPATH;
    d->port = port;
    HFILE h;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (portOpen(port))
            return ERROR_DEVICE_IN_USE;
        h = g_nextHandle++;
        if (g_nextHandle > 0x7FFFFFFF)
            g_nextHandle = 1;
        g_docs[h] = d; // the port is taken while the job starts
    }
    {
        std::lock_guard<std::mutex> dg(d->m);
        d->link = std::make_unique<Link>(port);
        rc = d->link->Open(d->config.target, d->config.longWait);
        if (rc == NO_ERROR)
            rc = startJob(*d);
        if (rc != NO_ERROR && d->jobId > 0)
            jobOperation(port, d->config, IPP_OP_CANCEL_JOB, d->jobId, d->config.shortWait);
    }
    if (rc != NO_ERROR) {
        std::lock_guard<std::mutex> g(g_lock);
        g_docs.erase(h);
        return rc;
    }
    hppd::WriteValue(phDevice, h);
    bool bidi;
    {
        std::lock_guard<std::mutex> g(g_lock);
        bidi = g_ports[port].bidiActive;
    }
    hppd::WriteValue(pflDevice, ULONG(PRTPORT_CAPS_BIDI_CAPABLE | (bidi ? PRTPORT_CAPS_BIDI_ACTIVE : 0)));
    return NO_ERROR;
}

ULONG APIENTRY SplPdWrite(HFILE hDevice, PVOID pchData, ULONG cbData, PULONG pcbWritten) {
    auto d = docOf(hDevice);
    if (d == nullptr)
        return ERROR_INVALID_HANDLE;
    if (!hppd::Writable(pcbWritten, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> data;
    if (!hppd::ReadIn(pchData, cbData, data))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> dg(d->m);
    ULONG written = 0;
    APIRET rc = NO_ERROR;
    if (d->aborted) {
        written = cbData; // dropped until SplPdResetAbort
    } else if (d->link == nullptr) {
        rc = ERROR_WRITE_FAULT;
    } else {
        d->link->SetWait(d->config.longWait);
        rc = d->link->Stream(data.data(), data.size());
        if (rc == NO_ERROR)
            written = cbData;
    }
    hppd::WriteValue(pcbWritten, written);
    return rc;
}

ULONG APIENTRY SplPdNewPage(HFILE hDevice, ULONG ulPageNumber) {
    (void)ulPageNumber;
    // The printer finds the pages in the document itself.
    return docOf(hDevice) != nullptr ? NO_ERROR : ERROR_INVALID_HANDLE;
}

ULONG APIENTRY SplPdClose(HFILE hDevice) {
    auto d = docOf(hDevice);
    if (d == nullptr)
        return ERROR_INVALID_HANDLE;
    APIRET rc = NO_ERROR;
    {
        std::lock_guard<std::mutex> dg(d->m);
        if (!d->aborted && d->link != nullptr) {
            d->link->SetWait(d->config.longWait);
            rc = d->link->EndStream();
        }
        d->link.reset();
    }
    std::lock_guard<std::mutex> g(g_lock);
    g_docs.erase(hDevice);
    return rc;
}

ULONG APIENTRY SplPdAbortDoc(HFILE hDevice, PVOID pchData, ULONG cbData, ULONG ulFlags) {
    (void)ulFlags;
    auto d = docOf(hDevice);
    if (d == nullptr)
        return ERROR_INVALID_HANDLE;
    std::vector<uint8_t> data;
    if (!hppd::ReadIn(pchData, cbData, data))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> dg(d->m);
    if (d->aborted)
        return NO_ERROR;
    // The document is cut off where it stands and the job cancelled; a
    // reset sequence has no meaning to an IPP printer and is dropped.
    if (d->link != nullptr)
        d->link->Shut();
    d->link.reset();
    d->aborted = true;
    APIRET rc = NO_ERROR;
    if (d->jobId > 0) {
        rc = jobOperation(d->port, d->config, IPP_OP_CANCEL_JOB, d->jobId, d->config.longWait);
        // A job the printer already ended is as good as cancelled.
        if (rc == VXERR_SPL_INV_JOB_ID)
            rc = NO_ERROR;
    }
    return rc;
}

ULONG APIENTRY SplPdResetAbort(HFILE hDevice) {
    auto d = docOf(hDevice);
    if (d == nullptr)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> dg(d->m);
    if (!d->aborted)
        return NO_ERROR;
    // What follows is a new job at the printer.
    d->jobId = 0;
    d->link = std::make_unique<Link>(d->port);
    APIRET rc = d->link->Open(d->config.target, d->config.longWait);
    if (rc == NO_ERROR)
        rc = startJob(*d);
    if (rc != NO_ERROR) {
        d->link.reset();
        return rc;
    }
    d->aborted = false;
    return NO_ERROR;
}

// ---------------------------------------------------------------------------
// BIDI entry points.

// The driver's own answers: the converter information (the driver speaks
// the protocol itself) and the port-driver answer.
Answer ownAnswer(const std::string &port, ULONG command) {
    Answer a;
    if (command == BIDI_Q_CONVERTER_INFO) {
        vprn::Writer b;
        for (ULONG v : {0x00010000u, 0u, 0u, 0u, 0u, 0u})
            b.U32(v);
        a.kind = Answer::Single;
        a.single.fixed = b.b;
        a.single.strings = {{4, "VXIPP"}, {8, "IPP of the VXIPP port driver"}};
    } else {
        std::string text = "VXIPP 1.0 " + port + " IPP";
        a.kind = Answer::Raw;
        a.raw.assign(text.begin(), text.end());
        a.raw.push_back(0);
    }
    return a;
}

bool ownQuery(ULONG c) { return c == BIDI_Q_CONVERTER_INFO || c == BIDI_Q_PORTDRV; }

// The printer's attributes a query needs, or its jobs.
APIRET askPrinter(const std::string &port, const PortConfig &config, ULONG command, ULONG waitMs, ipp_t **resp) {
    Link link(port);
    APIRET rc = link.Open(config.target, waitMs);
    if (rc != NO_ERROR)
        return rc;
    ipp_t *req = link.NewRequest(vxipp::JobsQuery(command) ? IPP_OP_GET_JOBS : IPP_OP_GET_PRINTER_ATTRIBUTES);
    if (command == BIDI_Q_JOBS_COMPLETE || command == BIDI_Q_JOBS_QUEUED)
        ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                     command == BIDI_Q_JOBS_COMPLETE ? "completed" : "not-completed");
    auto names = vxipp::RequestedAttributes(command == BIDI_Q_JOBID ? BIDI_Q_PORT : command);
    if (command == BIDI_Q_JOBS_COMPLETE || command == BIDI_Q_JOBS_QUEUED) {
        // The attributes of both lists, so that a job answers alike in each.
        names = vxipp::RequestedAttributes(BIDI_Q_JOBS_COMPLETE);
    }
    if (command == BIDI_WAIT_ALERT)
        names.push_back("printer-state-message");
    std::vector<const char *> ptrs;
    for (const auto &n : names)
        ptrs.push_back(n.c_str());
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(ptrs.size()),
                  nullptr, ptrs.data());
    return link.Exchange(req, resp);
}

Answer answerOf(ULONG command, ipp_t *resp, const std::vector<uint8_t> &in) {
    switch (command) {
    case BIDI_Q_PORT: return vxipp::PortAnswer(resp);
    case BIDI_Q_SW: return vxipp::SwAnswer(resp);
    case BIDI_Q_DEVICE: return vxipp::DeviceAnswer(resp);
    case BIDI_Q_INTERPRETER: return vxipp::InterpreterAnswer(resp, in);
    case BIDI_Q_INPUTBINS: return vxipp::InputBinsAnswer(resp, in);
    case BIDI_Q_OUTPUTBINS: return vxipp::OutputBinsAnswer(resp, in);
    case BIDI_Q_STATUS: return vxipp::StatusAnswer(resp, in);
    case BIDI_Q_JOBS_COMPLETE: return vxipp::JobsAnswer(resp, in, true);
    default: return vxipp::JobsAnswer(resp, in, false);
    }
}

void sleepUntil(Clock::time_point t, std::chrono::milliseconds most) {
    auto now = Clock::now();
    if (t > now)
        std::this_thread::sleep_for(std::min<Clock::duration>(t - now, most));
}

APIRET fill(const Answer &answer, PVOID pOutData, ULONG cbOut, PULONG pcbOutData) {
    std::vector<uint8_t> out;
    uint32_t needed = 0;
    APIRET rc = vprn::Fit(answer, cbOut, out, &needed);
    if (!hppd::WriteOut(pOutData, out.data(), out.size()))
        return ERROR_INVALID_PARAMETER;
    hppd::WriteValue(pcbOutData, ULONG(needed));
    return rc;
}

ULONG APIENTRY SplPdQuery(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData, ULONG cbInData,
                          PVOID pOutData, PULONG pcbOutData) {
    ULONG cbOut = 0;
    if (!hppd::ReadValue(pcbOutData, cbOut) || !hppd::Writable(pcbOutData, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    if (cbOut != 0 && !hppd::Writable(pOutData, cbOut))
        return ERROR_INVALID_PARAMETER;
    std::string port;
    PortConfig config;
    APIRET rc = portArg(pszPortName, port, &config);
    if (rc != NO_ERROR)
        return rc;
    if (ulType > TYPE_WITHOUT_WRAPPER)
        return ERROR_INVALID_PARAMETER;
    bool mapped = vxipp::MappedQuery(ulCommand) || ulCommand == BIDI_Q_JOBID;
    if (!mapped && !ownQuery(ulCommand))
        return ERROR_INVALID_FUNCTION;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    std::string key = std::to_string(ulCommand) + ":" + std::string(in.begin(), in.end());
    {
        std::lock_guard<std::mutex> g(g_lock);
        PortRuntime &rt = g_ports[port];
        if (!rt.bidiActive)
            return ERROR_BIDI_NO_SUPPORT;
        if (ownQuery(ulCommand))
            return fill(ownAnswer(port, ulCommand), pOutData, cbOut, pcbOutData);
        if (ulType == TYPE_CACHE_ONLY) {
            auto it = rt.cache.find(key);
            if (it == rt.cache.end()) {
                hppd::WriteValue(pcbOutData, ULONG(0));
                return ERROR_INFO_NOT_AVAIL;
            }
            return fill(it->second, pOutData, cbOut, pcbOutData);
        }
    }
    if (ulCommand == BIDI_Q_JOBID) {
        // The printer's id of the job this driver has open on the port.
        int job = openJobOf(port);
        if (job == 0) {
            hppd::WriteValue(pcbOutData, ULONG(0));
            return VXERR_SPL_INV_JOB_ID;
        }
        vprn::Writer b;
        b.U32(0);
        b.U32(static_cast<uint32_t>(job));
        Answer a;
        a.kind = Answer::Single;
        a.single.fixed = b.b;
        return fill(a, pOutData, cbOut, pcbOutData);
    }
    if (!config.uriValid)
        return ERROR_BAD_NETPATH;
    ULONG wait = ulType == TYPE_SHORT_WAIT ? config.shortWait : config.longWait;
    auto until = Clock::now() + std::chrono::milliseconds(wait);
    Answer answer;
    if (ulCommand == BIDI_WAIT_ALERT) {
        // An alert is a state reason not reported yet; the printer is asked
        // again until one comes or the wait is over.
        ULONG mask = vxipp::InputWord(in, 0, 0xFFFFFFFF);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) {
                hppd::WriteValue(pcbOutData, ULONG(0));
                return ERROR_TIMEOUT;
            }
            ipp_t *resp = nullptr;
            rc = askPrinter(port, config, ulCommand, static_cast<ULONG>(left), &resp);
            if (rc != NO_ERROR) {
                hppd::WriteValue(pcbOutData, ULONG(0));
                return rc;
            }
            bool got;
            {
                std::lock_guard<std::mutex> g(g_lock);
                got = vxipp::NextAlert(resp, port, mask, g_ports[port].alerts, answer);
            }
            ippDelete(resp);
            if (got)
                break;
            sleepUntil(until, std::chrono::milliseconds(200));
        }
    } else {
        ipp_t *resp = nullptr;
        rc = askPrinter(port, config, ulCommand, wait, &resp);
        if (rc != NO_ERROR) {
            hppd::WriteValue(pcbOutData, ULONG(0));
            return rc;
        }
        answer = answerOf(ulCommand, resp, in);
        ippDelete(resp);
        std::lock_guard<std::mutex> g(g_lock);
        g_ports[port].cache[key] = answer;
    }
    return fill(answer, pOutData, cbOut, pcbOutData);
}

APIRET removePort(const std::string &port, bool tellSpooler) {
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (portOpen(port))
            return ERROR_DEVICE_IN_USE;
    }
    if (tellSpooler) {
        APIRET rc = CalyxSplPdrPortRemoved(port.c_str(), "VXIPP");
        if (rc != NO_ERROR && rc != NERR_SpoolerNotRunning)
            return rc;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_ports.erase(port);
    }
    return changeSettings([&](vprn::KeyValues &kv) {
        removePortKeys(kv, port);
        return APIRET(NO_ERROR);
    });
}

ULONG APIENTRY SplPdSet(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData, ULONG cbInData) {
    std::string port;
    PortConfig config;
    APIRET rc = portArg(pszPortName, port, &config);
    if (rc != NO_ERROR)
        return rc;
    if (ulType > TYPE_WITHOUT_WRAPPER)
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    switch (ulCommand) {
    case BIDI_INIT_PORTDRV: {
        std::lock_guard<std::mutex> g(g_lock);
        g_ports[port].initialized = true;
        return NO_ERROR;
    }
    case BIDI_SET_PORTDRV:
        return NO_ERROR;
    case BIDI_INIT_PROTCNV:
        return in.size() >= sizeof(PRTPORT) ? NO_ERROR : ERROR_INVALID_PARAMETER;
    case BIDI_TERM:
    case BIDI_SHUTDOWN: {
        std::lock_guard<std::mutex> g(g_lock);
        PortRuntime &rt = g_ports[port];
        rt.bidiActive = false;
        if (ulCommand == BIDI_SHUTDOWN) {
            rt.cache.clear();
            rt.alerts = vxipp::AlertMemory();
            rt.initialized = false;
        }
        return NO_ERROR;
    }
    case BIDI_INIT: {
        std::lock_guard<std::mutex> g(g_lock);
        g_ports[port].bidiActive = true;
        return NO_ERROR;
    }
    case BIDI_DEL_PORT:
        return removePort(port, true);
    case BIDI_CANCELJOB:
    case BIDI_HOLDJOB:
    case BIDI_RELEASEJOB:
    case BIDI_SET_PORTSTATUS:
        break;
    default:
        return ERROR_INVALID_FUNCTION;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_ports[port].bidiActive)
            return ERROR_BIDI_NO_SUPPORT;
    }
    if (!config.uriValid)
        return ERROR_BAD_NETPATH;
    ULONG wait = ulType == TYPE_SHORT_WAIT ? config.shortWait : config.longWait;
    if (ulCommand == BIDI_SET_PORTSTATUS) {
        // Off line pauses the printer, on line resumes it, where it allows.
        if (in.size() < 4)
            return ERROR_INVALID_PARAMETER;
        ipp_op_t op = (vxipp::InputWord(in, 0, 0) & PRTPORT_STAT_OFFLINE) != 0 ? IPP_OP_PAUSE_PRINTER
                                                                              : IPP_OP_RESUME_PRINTER;
        Link link(port);
        if ((rc = link.Open(config.target, wait)) != NO_ERROR)
            return rc;
        ipp_t *resp = nullptr;
        rc = link.Exchange(link.NewRequest(op), &resp);
        ippDelete(resp);
        return rc;
    }
    // SETJOBIN: the job id first; 0 (or no input) is the job this driver
    // has open on the port.
    int job = static_cast<int>(vxipp::InputWord(in, 0, 0));
    if (job == 0)
        job = openJobOf(port);
    if (job <= 0)
        return VXERR_SPL_INV_JOB_ID;
    ipp_op_t op = ulCommand == BIDI_CANCELJOB ? IPP_OP_CANCEL_JOB
                  : ulCommand == BIDI_HOLDJOB ? IPP_OP_HOLD_JOB
                                              : IPP_OP_RELEASE_JOB;
    return jobOperation(port, config, op, job, wait);
}

ULONG APIENTRY SplPdSendCmd(PSZ pszPortName, ULONG flOptions, ULONG ulCommand, PVOID pInData, ULONG cbInData) {
    (void)ulCommand;
    std::string port;
    APIRET rc = portArg(pszPortName, port);
    if (rc != NO_ERROR)
        return rc;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    const ULONG known = FLG_MUSTCOMPLETE | FLG_SYNCH | FLG_MORECMDS | FLG_DATACHANNEL | FLG_SNMPCHANNEL |
                        FLG_RESERVEDCHANNEL;
    if ((flOptions & ~known) != 0)
        return ERROR_INVALID_PARAMETER;
    ULONG channel = flOptions & (FLG_DATACHANNEL | FLG_SNMPCHANNEL | FLG_RESERVEDCHANNEL);
    if ((channel & FLG_RESERVEDCHANNEL) != 0 || channel == (FLG_DATACHANNEL | FLG_SNMPCHANNEL))
        return ERROR_INVALID_PATH;
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_ports[port].bidiActive)
            return ERROR_BIDI_NO_SUPPORT;
    }
    // IPP carries no raw printer commands.
    return ERROR_INVALID_FUNCTION;
}

// ---------------------------------------------------------------------------
// Port management.

ULONG APIENTRY SplPdEnumPort(HAB hab, PVOID pBuf, ULONG cbBuf, PULONG pulReturned, PULONG pulTotal,
                             PULONG pcbRequired) {
    (void)hab;
    syncRoot();
    if (!hppd::Writable(pulReturned, sizeof(ULONG)) || !hppd::Writable(pulTotal, sizeof(ULONG)) ||
        !hppd::Writable(pcbRequired, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    if ((pBuf == nullptr && cbBuf != 0) || !hppd::Writable(pBuf, cbBuf))
        return ERROR_INVALID_PARAMETER;
    vprn::KeyValues kv;
    if (!readSettings(kv))
        return ERROR_NOT_READY;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto &p : portsOf(kv)) {
        auto it = kv.find(p + ".DESCRIPTION");
        entries.emplace_back(p, it != kv.end() ? it->second : "IPP printer on " + p);
    }
    auto sizeOf = [](const std::pair<std::string, std::string> &e) {
        return sizeof(PORTNAMES) + e.first.size() + 1 + e.second.size() + 1;
    };
    size_t required = 0, fit = 0, used = 0;
    bool full = false;
    for (const auto &e : entries) {
        required += sizeOf(e);
        if (!full && used + sizeOf(e) <= cbBuf) {
            used += sizeOf(e);
            ++fit;
        } else {
            full = true;
        }
    }
    std::vector<uint8_t> out(used);
    size_t strAt = fit * sizeof(PORTNAMES);
    char *base = static_cast<char *>(pBuf);
    for (size_t i = 0; i < fit; ++i) {
        PORTNAMES pn;
        pn.pszPortName = base + strAt;
        memcpy(out.data() + strAt, entries[i].first.c_str(), entries[i].first.size() + 1);
        strAt += entries[i].first.size() + 1;
        pn.pszPortDesc = base + strAt;
        memcpy(out.data() + strAt, entries[i].second.c_str(), entries[i].second.size() + 1);
        strAt += entries[i].second.size() + 1;
        memcpy(out.data() + i * sizeof(PORTNAMES), &pn, sizeof pn);
    }
    if (!hppd::WriteOut(pBuf, out.data(), out.size()))
        return ERROR_INVALID_PARAMETER;
    hppd::WriteValue(pulReturned, static_cast<ULONG>(fit));
    hppd::WriteValue(pulTotal, static_cast<ULONG>(entries.size()));
    hppd::WriteValue(pcbRequired, static_cast<ULONG>(required));
    if (fit == entries.size())
        return NO_ERROR;
    return fit > 0 ? ERROR_MORE_DATA : NERR_BufTooSmall;
}

ULONG APIENTRY SplPdGetPortIcon(HAB hab, PULONG idIcon) {
    (void)hab;
    if (!hppd::Writable(idIcon, sizeof(ULONG)))
        return FALSE;
    hppd::WriteValue(idIcon, kIcon);
    return TRUE;
}

bool managedPortArg(PSZ psz, std::string &port) {
    if (!hppd::ReadString(psz, kPortNameChars, port))
        return false;
    port = vprn::UpperName(port);
    return vprn::ValidPortName(port);
}

// Installs the port (its URI too when one is given) and, called by a
// program (with an anchor block), tells the spooler of it.
APIRET installPort(HAB hab, const std::string &port, const std::string *uri) {
    if (uri != nullptr) {
        Target t;
        if (ParseUri(*uri, t) != NO_ERROR)
            return ERROR_INVALID_NAME;
    }
    bool wasInstalled = false;
    APIRET rc = changeSettings([&](vprn::KeyValues &kv) {
        wasInstalled = installed(kv, port);
        addDefaults(kv, port);
        if (uri != nullptr)
            kv[port + ".URI"] = *uri;
        return APIRET(NO_ERROR);
    });
    if (rc != NO_ERROR || hab == NULLHANDLE)
        return rc;
    rc = CalyxSplPdrPortInstalled(port.c_str(), "VXIPP", kModulePath);
    if (rc == NO_ERROR || rc == NERR_SpoolerNotRunning)
        return NO_ERROR;
    if (!wasInstalled)
        changeSettings([&](vprn::KeyValues &kv) {
            removePortKeys(kv, port);
            return APIRET(NO_ERROR);
        });
    return rc;
}

ULONG APIENTRY SplPdInstallPort(HAB hab, PSZ pszPortName) {
    syncRoot();
    std::string port;
    if (!managedPortArg(pszPortName, port))
        return ERROR_INVALID_PARAMETER;
    return installPort(hab, port, nullptr);
}

ULONG APIENTRY SplPdRemovePort(HAB hab, PSZ pszPortName) {
    syncRoot();
    std::string port;
    vprn::KeyValues kv;
    if (!managedPortArg(pszPortName, port) || !readSettings(kv) || !installed(kv, port))
        return ERROR_INVALID_PARAMETER;
    return removePort(port, hab != NULLHANDLE);
}

// Setting a port completes its keys and checks its URI: a port whose URI
// is not a printer URI is refused (ERROR_INVALID_NAME), its other keys
// completed all the same.
ULONG setPort(const std::string &port, PULONG flModified) {
    ULONG modified = FALSE;
    bool valid = false;
    APIRET rc = changeSettings([&](vprn::KeyValues &kv) {
        size_t before = kv.size();
        addDefaults(kv, port);
        modified = kv.size() != before ? TRUE : FALSE;
        Target t;
        valid = ParseUri(kv[port + ".URI"], t) == NO_ERROR;
        return APIRET(NO_ERROR);
    });
    if (rc != NO_ERROR)
        return rc;
    hppd::WriteValue(flModified, modified);
    return valid ? NO_ERROR : ERROR_INVALID_NAME;
}

// ---------------------------------------------------------------------------
// The settings dialog of a port (SplPdSetPort with an anchor block).

enum : ULONG {
    IDD_IPP_SETTINGS = 100,
    DID_IPP_DESCRIPTION = 101,
    DID_IPP_SHORTWAIT = 102,
    DID_IPP_LONGWAIT = 103,
    DID_IPP_URI = 108,
};

struct SettingField {
    ULONG id;
    const char *key;
    bool number;
    const char *problem; // the box shown when the field is refused
};

const SettingField kSettingFields[] = {
    {DID_IPP_DESCRIPTION, "DESCRIPTION", false, nullptr},
    {DID_IPP_URI, "URI", false,
     "The URI is a printer URI: ipp:// or ipps://, a host, an optional port and a resource path, without a user "
     "name or password."},
    {DID_IPP_SHORTWAIT, "SHORTWAIT", true, "The short wait is a number of milliseconds from 0 to 60000."},
    {DID_IPP_LONGWAIT, "LONGWAIT", true, "The long wait is a number of milliseconds from 0 to 60000."},
};

const DLGCONTROL kSettingsControls[] = {
    {CTL_LABEL, -1, "Description:", 0, 0},
    {CTL_ENTRY, DID_IPP_DESCRIPTION, nullptr, 259, 0},
    {CTL_LABEL, -1, "Printer URI:", 0, 0},
    {CTL_ENTRY, DID_IPP_URI, nullptr, kUriChars, 0},
    {CTL_LABEL, -1, "Short wait (ms):", 0, 0},
    {CTL_ENTRY, DID_IPP_SHORTWAIT, nullptr, 9, 0},
    {CTL_LABEL, -1, "Long wait (ms):", 0, 0},
    {CTL_ENTRY, DID_IPP_LONGWAIT, nullptr, 9, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

const DLGRESOURCE kDialogs[] = {
    {IDD_IPP_SETTINGS, "VXIPP port settings", 260, 130, kSettingsControls,
     sizeof kSettingsControls / sizeof kSettingsControls[0]},
};

const CALYXRESOURCES kResources = {nullptr, 0, kDialogs, sizeof kDialogs / sizeof kDialogs[0], nullptr, 0};

using hppd::SettingsEdit;

std::string trimmed(std::string t) {
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    while (!t.empty() && t.front() == ' ')
        t.erase(0, 1);
    return t;
}

bool acceptField(const SettingField &f, const std::string &text, std::string &value) {
    std::string t = trimmed(text);
    if (f.number) {
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(t) > kMaxWait)
            return false;
        value = std::to_string(std::stoul(t));
        return true;
    }
    if (f.id == DID_IPP_URI) {
        Target target;
        if (ParseUri(t, target) != NO_ERROR)
            return false;
    }
    value = t;
    return true;
}

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        SettingsEdit *edit = static_cast<SettingsEdit *>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, edit);
        std::string title = edit->port + " - VXIPP port settings";
        WinSetWindowText(hwnd, title.c_str());
        for (const SettingField &f : kSettingFields)
            WinSetDlgItemText(hwnd, f.id, edit->values[f.key].c_str());
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            SettingsEdit *edit = static_cast<SettingsEdit *>(WinQueryWindowPtr(hwnd, QWL_USER));
            std::map<std::string, std::string> accepted;
            for (const SettingField &f : kSettingFields) {
                char buf[kUriChars + 2] = {0};
                WinQueryDlgItemText(hwnd, f.id, sizeof buf, buf);
                std::string value;
                if (!acceptField(f, buf, value)) {
                    // The dialog stays open on the refused field.
                    WinMessageBox(HWND_DESKTOP, hwnd, f.problem, "VXIPP port settings", 0,
                                  MB_OK | MB_ERROR | MB_MOVEABLE);
                    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, f.id));
                    return 0;
                }
                accepted[f.key] = value;
            }
            edit->values = accepted;
            WinDismissDlg(hwnd, DID_OK);
            return 0;
        }
        break;
    default:
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

ULONG APIENTRY SplPdSetPort(HAB hab, PSZ pszPortName, PULONG flModified);

// This module's own handle, for its dialog template: loading its own file
// by name gives it (and a reference, which the caller drops).
HMODULE ownModule() {
    char fail[64] = {0};
    HMODULE hmod = 0;
    if (DosLoadModule(fail, sizeof fail, "VXIPP.PDR", &hmod) != NO_ERROR)
        return 0;
    PFN pfn = nullptr;
    if (DosQueryProcAddr(hmod, PDR_ORD_SPLPDSETPORT, nullptr, &pfn) != NO_ERROR ||
        pfn != reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(SplPdSetPort))) {
        DosFreeModule(hmod);
        return 0;
    }
    return hmod;
}

// With the caller's anchor block the settings are shown in the driver's
// dialog: OK stores them (a URI that is not a printer URI keeps the dialog
// open), *flModified TRUE when anything changed; Cancel changes nothing.
ULONG setPortDialog(HAB hab, const std::string &port, PULONG flModified) {
    (void)hab;
    HMODULE hmod = ownModule();
    if (hmod == 0)
        return setPort(port, flModified);
    return hppd::EditPortSettings(hmod, SettingsDlgProc, IDD_IPP_SETTINGS, port, kSettingFields, readSettings,
                                  addDefaults, changeSettings, flModified);
}

ULONG APIENTRY SplPdSetPort(HAB hab, PSZ pszPortName, PULONG flModified) {
    syncRoot();
    std::string port;
    if (!hppd::ReadString(pszPortName, kPortNameChars, port) || !hppd::Writable(flModified, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    port = vprn::UpperName(port);
    vprn::KeyValues kv;
    if (!vprn::ValidPortName(port) || !readSettings(kv) || !installed(kv, port))
        return ERROR_INVALID_PARAMETER;
    return hab != NULLHANDLE ? setPortDialog(hab, port, flModified) : setPort(port, flModified);
}

bool sameComputer(const std::string &name) {
    std::string n = name;
    while (!n.empty() && n[0] == '\\')
        n.erase(0, 1);
    if (n.empty())
        return true;
    char host[256] = {0};
    gethostname(host, sizeof host - 1);
    return strcasecmp(n.c_str(), host) == 0 || strcasecmp(n.c_str(), "LOCAL") == 0;
}

ULONG APIENTRY SplPdRemoteSetPort(HAB hab, PSZ pszComputerName, PSZ pszPortName, PULONG flModified) {
    syncRoot();
    std::string computer;
    if (pszComputerName != nullptr && !hppd::ReadString(pszComputerName, kPortNameChars, computer))
        return ERROR_INVALID_PARAMETER;
    if (!sameComputer(computer))
        return ERROR_BAD_NETPATH;
    return SplPdSetPort(hab, pszPortName, flModified);
}

ULONG APIENTRY SplPdGetPortConfig(HAB hab, PSZ pszPortName, ULONG ulReserved, PVOID pReserved, PVOID pBuf,
                                  PULONG pcbBuf) {
    (void)hab;
    (void)ulReserved;
    (void)pReserved;
    syncRoot();
    std::string port;
    if (!hppd::ReadString(pszPortName, kPortNameChars, port))
        return ERROR_INVALID_PARAMETER;
    port = vprn::UpperName(port);
    ULONG cb = 0;
    if (!hppd::ReadValue(pcbBuf, cb) || !hppd::Writable(pcbBuf, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    if ((pBuf == nullptr && cb != 0) || !hppd::Writable(pBuf, cb))
        return ERROR_INVALID_PARAMETER;
    vprn::KeyValues kv;
    if (!vprn::ValidPortName(port) || !readSettings(kv) || !installed(kv, port))
        return ERROR_INVALID_PARAMETER;
    return hppd::PackPortConfig(kv, port, pBuf, cb, pcbBuf);
}

// The driver's own entry beyond the port-driver set: installs (or moves) a
// port onto a printer URI.  ERROR_INVALID_NAME for a URI that is not a
// printer URI (nothing changes), ERROR_INVALID_PARAMETER for a bad port
// name.  With an anchor block the spooler learns of the port.
ULONG APIENTRY VxIppSetPortUri(HAB hab, PSZ pszPortName, PSZ pszUri) {
    syncRoot();
    std::string port, uri;
    if (!managedPortArg(pszPortName, port) || !hppd::ReadString(pszUri, kUriChars + 1, uri))
        return ERROR_INVALID_PARAMETER;
    return installPort(hab, port, &uri);
}

// The driver's own entries the spooler uses to follow a job it handed to
// the printer.  VxIppDocJob: the printer's job id of an open document (0
// while it has none).  VxIppJobState: the printer's state of one of its jobs
// (the IPP job-state, 3 pending to 9 completed), asked within the port's
// short wait; VXERR_SPL_INV_JOB_ID when the printer does not know the job.
ULONG APIENTRY VxIppDocJob(HFILE hDevice, PULONG pulPrinterJob) {
    auto d = docOf(hDevice);
    if (d == nullptr)
        return ERROR_INVALID_HANDLE;
    if (!hppd::Writable(pulPrinterJob, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> dg(d->m);
    hppd::WriteValue(pulPrinterJob, ULONG(d->aborted || d->jobId < 0 ? 0 : d->jobId));
    return NO_ERROR;
}

ULONG APIENTRY VxIppJobState(PSZ pszPortName, ULONG ulPrinterJob, PULONG pulState) {
    std::string port;
    PortConfig config;
    APIRET rc = portArg(pszPortName, port, &config);
    if (rc != NO_ERROR)
        return rc;
    if (!hppd::Writable(pulState, sizeof(ULONG)) || ulPrinterJob == 0 || ulPrinterJob > 0x7FFFFFFF)
        return ERROR_INVALID_PARAMETER;
    if (!config.uriValid)
        return ERROR_BAD_NETPATH;
    Link link(port);
    rc = link.Open(config.target, config.shortWait);
    if (rc != NO_ERROR)
        return rc;
    ipp_t *req = link.NewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", static_cast<int>(ulPrinterJob));
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t *resp = nullptr;
    rc = link.Exchange(req, &resp);
    if (rc != NO_ERROR) {
        ippDelete(resp);
        return rc;
    }
    ipp_attribute_t *state = ippFindAttribute(resp, "job-state", IPP_TAG_ENUM);
    ULONG value = state != nullptr ? static_cast<ULONG>(ippGetInteger(state, 0)) : 0;
    ippDelete(resp);
    if (value < IPP_JSTATE_PENDING || value > IPP_JSTATE_COMPLETED)
        return ERROR_WRITE_FAULT; // an answer without a job state
    hppd::WriteValue(pulState, value);
    return NO_ERROR;
}

// ---------------------------------------------------------------------------
// The driver's threads.  The IPP library keeps large buffers on the stack
// (tens of kilobytes in one call), more than a caller's thread may have (a
// program's worker thread can have 64 KB), so every entry point runs on a
// thread of the driver's own with a full-sized stack while the caller
// waits, unless the caller's thread has half a megabyte of stack left.
// Idle threads are kept for the next call.

class Runner {
public:
    static Runner &Get() {
        static Runner r;
        return r;
    }
    void Run(const std::function<void()> &fn) {
        // A thread with room enough on its stack runs the call itself.
        if (t_onRunner || StackLeft() >= kStackNeed) {
            fn();
            return;
        }
        Worker *w = nullptr;
        {
            std::lock_guard<std::mutex> g(m_);
            if (!idle_.empty()) {
                w = idle_.back();
                idle_.pop_back();
            } else {
                all_.push_back(std::make_unique<Worker>());
                w = all_.back().get();
                w->thread = std::thread([w] { Loop(*w); });
            }
        }
        {
            std::unique_lock<std::mutex> g(w->m);
            w->job = &fn;
            w->done = false;
            w->cv.notify_all();
            w->cv.wait(g, [w] { return w->done; });
        }
        std::lock_guard<std::mutex> g(m_);
        idle_.push_back(w);
    }
    ~Runner() {
        for (auto &w : all_) {
            {
                std::lock_guard<std::mutex> g(w->m);
                w->stop = true;
            }
            w->cv.notify_all();
            if (w->thread.joinable())
                w->thread.join();
        }
    }

private:
    static constexpr size_t kStackNeed = 512 * 1024;

    // The bytes of stack the calling thread has left (0 when unknown).
    static size_t StackLeft() {
        thread_local uintptr_t low = 0;
        thread_local bool known = false;
        if (!known) {
            known = true;
            pthread_attr_t attr;
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                void *addr = nullptr;
                size_t size = 0;
                if (pthread_attr_getstack(&attr, &addr, &size) == 0)
                    low = reinterpret_cast<uintptr_t>(addr);
                pthread_attr_destroy(&attr);
            }
        }
        char here = 0;
        uintptr_t sp = reinterpret_cast<uintptr_t>(&here);
        return low != 0 && sp > low ? sp - low : 0;
    }

    struct Worker {
        std::thread thread;
        std::mutex m;
        std::condition_variable cv;
        const std::function<void()> *job = nullptr;
        bool done = false;
        bool stop = false;
    };
    static void Loop(Worker &w) {
        t_onRunner = true;
        std::unique_lock<std::mutex> g(w.m);
        for (;;) {
            w.cv.wait(g, [&w] { return w.stop || w.job != nullptr; });
            if (w.job == nullptr)
                return;
            const std::function<void()> *job = w.job;
            g.unlock();
            (*job)();
            g.lock();
            w.job = nullptr;
            w.done = true;
            w.cv.notify_all();
        }
    }
    static thread_local bool t_onRunner;
    std::mutex m_;
    std::vector<std::unique_ptr<Worker>> all_;
    std::vector<Worker *> idle_;
};

thread_local bool Runner::t_onRunner = false;

// An entry point run on a driver thread.
template <auto Fn> struct OnDriverThread;
template <class R, class... A, R(APIENTRY *Fn)(A...)> struct OnDriverThread<Fn> {
    static R APIENTRY Call(A... a) {
        R r{};
        Runner::Get().Run([&] { r = Fn(a...); });
        return r;
    }
};
#define DRIVER_ENTRY(ord, name, fn) CALYX_EXPORT_ENTRY(ord, name, OnDriverThread<fn>::Call)

const CALYXEXPORT kEntries[] = {
    DRIVER_ENTRY(PDR_ORD_SPLPDOPEN, "SPLPDOPEN", SplPdOpen),
    DRIVER_ENTRY(PDR_ORD_SPLPDCLOSE, "SPLPDCLOSE", SplPdClose),
    DRIVER_ENTRY(PDR_ORD_SPLPDWRITE, "SPLPDWRITE", SplPdWrite),
    DRIVER_ENTRY(PDR_ORD_SPLPDNEWPAGE, "SPLPDNEWPAGE", SplPdNewPage),
    DRIVER_ENTRY(PDR_ORD_SPLPDABORTDOC, "SPLPDABORTDOC", SplPdAbortDoc),
    DRIVER_ENTRY(PDR_ORD_SPLPDRESETABORT, "SPLPDRESETABORT", SplPdResetAbort),
    DRIVER_ENTRY(PDR_ORD_SPLPDQUERY, "SPLPDQUERY", SplPdQuery),
    DRIVER_ENTRY(PDR_ORD_SPLPDSET, "SPLPDSET", SplPdSet),
    DRIVER_ENTRY(PDR_ORD_SPLPDSENDCMD, "SPLPDSENDCMD", SplPdSendCmd),
    DRIVER_ENTRY(PDR_ORD_SPLPDENUMPORT, "SPLPDENUMPORT", SplPdEnumPort),
    DRIVER_ENTRY(PDR_ORD_SPLPDGETPORTICON, "SPLPDGETPORTICON", SplPdGetPortIcon),
    DRIVER_ENTRY(PDR_ORD_SPLPDINSTALLPORT, "SPLPDINSTALLPORT", SplPdInstallPort),
    DRIVER_ENTRY(PDR_ORD_SPLPDREMOVEPORT, "SPLPDREMOVEPORT", SplPdRemovePort),
    // The settings dialog runs on the caller's (window) thread.
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDSETPORT, "SPLPDSETPORT", SplPdSetPort),
    CALYX_EXPORT_ENTRY(PDR_ORD_SPLPDREMOTESETPORT, "SPLPDREMOTESETPORT", SplPdRemoteSetPort),
    DRIVER_ENTRY(PDR_ORD_SPLPDGETPORTCONFIG, "SPLPDGETPORTCONFIG", SplPdGetPortConfig),
    DRIVER_ENTRY(17, "VXIPPSETPORTURI", VxIppSetPortUri),
    DRIVER_ENTRY(18, "VXIPPDOCJOB", VxIppDocJob),
    DRIVER_ENTRY(19, "VXIPPJOBSTATE", VxIppJobState),
};

} // namespace

CALYX_EXPORT_TABLE(kEntries);

// The driver's resources: the port settings dialog.
CALYX_EXTERN_C CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) { return &kResources; }
