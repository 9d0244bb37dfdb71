// Files and devices: DosOpen, DosRead, DosWrite, DosClose, DosSetFilePtr
// and DosDevIOCtl.
//
// A handle is a small number (from 3 up, the lowest free one) that names
// either a host file under the drive-C root or an opening of a device
// through its driver module.  Sharing modes are checked between the handles
// of the process that name the same file (device and inode) or device.
#include <calyx/devdrv.h>
#include <calyx/kernel.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Keeps the process's table of open files and devices and carries out the Dos calls on it. DosOpen
// checks its arguments, turns the name into a driver instance or a host descriptor, and files the
// result with enter, which applies the sharing rules and picks the number. The other calls turn a
// number back into a Handle and go to the driver or to the host call. One mutex guards both the
// handle and the driver table; reads, writes and driver calls run without it.
constexpr ULONG kFirstHandle = 3; // 0 to 2 are the standard handles, not kept here
constexpr ULONG kMaxHandles = 1024;

struct Driver {
    HMODULE hmod = 0;
    PFNDEVOPEN open = nullptr;
    PFNDEVCLOSE close = nullptr;
    PFNDEVREAD read = nullptr;
    PFNDEVWRITE write = nullptr;
    PFNDEVIOCTL ioctl = nullptr;
};

// One of fd and drv is in use, and code tests drv to tell which. access and share hold the masked
// bits from the open mode and are compared with later openings of the same identity.
struct Handle {
    int fd = -1;              // a host file
    const Driver *drv = nullptr; // or a device opening
    ULONG instance = 0;
    ULONG access = 0; // OPEN_ACCESS_*
    ULONG share = 0;  // OPEN_SHARE_*
    std::string identity; // what sharing compares: "dev:LPT1" or "file:<dev>:<ino>"
};

std::mutex g_lock;
std::map<ULONG, std::shared_ptr<Handle>> g_handles;
// Handles point straight at these entries. That works because std::map does not move its elements
// on insertion and no entry is erased.
std::map<std::string, Driver> g_drivers; // by module name, loaded once and kept

// The devices the kernel knows and the driver modules behind them.
struct DeviceName {
    const char *name;
    const char *module;
};
const DeviceName kDevices[] = {
    {"LPT1", LPT_DRIVER_MODULE},
    {"LPT2", LPT_DRIVER_MODULE},
    {"LPT3", LPT_DRIVER_MODULE},
};

// The device a name stands for: "LPT1", "lpt1:", "\DEV\LPT1".
const DeviceName *deviceOf(const char *name, std::string &upper) {
    // Strips an optional "\DEV\" prefix and one trailing colon, then compares in upper case:
    // "\dev\lpt1:" becomes "lpt1:", "lpt1", "LPT1". DosOpen asks here before mapping a path, so a
    // plain file called LPT1 cannot be opened by that bare name. upper is set only on a match.
    std::string s = name;
    if (s.size() > 5 && (s[0] == '\\' || s[0] == '/') && strncasecmp(s.c_str() + 1, "DEV", 3) == 0 &&
        (s[4] == '\\' || s[4] == '/'))
        s = s.substr(5);
    if (!s.empty() && s.back() == ':')
        s.pop_back();
    for (char &c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    for (const DeviceName &d : kDevices)
        if (s == d.name) {
            upper = s;
            return &d;
        }
    return nullptr;
}

APIRET loadDriver(const char *module, const Driver **pdrv) {
    // Held across the load so that two threads opening a device for the first time do not both
    // load the module. The mutex is not recursive: code that runs during DosLoadModule must not
    // call the file functions here.
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_drivers.find(module);
    if (it != g_drivers.end()) {
        *pdrv = &it->second;
        return NO_ERROR;
    }
    Driver d;
    char fail[128] = {0};
    APIRET rc = DosLoadModule(fail, sizeof fail, module, &d.hmod);
    if (rc != NO_ERROR)
        return rc;
    PFN pfn[5] = {};
    // The order must match the pfn indexes used below. A driver has to export all five; if one is
    // missing, the module is freed and nothing is stored, so a later open tries again.
    const char *names[5] = {DEVDRV_OPEN, DEVDRV_CLOSE, DEVDRV_READ, DEVDRV_WRITE, DEVDRV_IOCTL};
    for (int i = 0; i < 5; ++i) {
        if ((rc = DosQueryProcAddr(d.hmod, 0, names[i], &pfn[i])) != NO_ERROR) {
            DosFreeModule(d.hmod);
            return rc;
        }
    }
    // Passing through void (*)(void) keeps GCC's cast-function-type warning quiet when changing
    // one function pointer type into another.
    d.open = reinterpret_cast<PFNDEVOPEN>(reinterpret_cast<void (*)(void)>(pfn[0]));
    d.close = reinterpret_cast<PFNDEVCLOSE>(reinterpret_cast<void (*)(void)>(pfn[1]));
    d.read = reinterpret_cast<PFNDEVREAD>(reinterpret_cast<void (*)(void)>(pfn[2]));
    d.write = reinterpret_cast<PFNDEVWRITE>(reinterpret_cast<void (*)(void)>(pfn[3]));
    d.ioctl = reinterpret_cast<PFNDEVIOCTL>(reinterpret_cast<void (*)(void)>(pfn[4]));
    auto res = g_drivers.emplace(module, d);
    *pdrv = &res.first->second;
    return NO_ERROR;
}

// Sharing between a new opening (access, share) and one that exists.
bool compatible(ULONG access, ULONG share, const Handle &other) {
    auto reads = [](ULONG a) { return a == OPEN_ACCESS_READONLY || a == OPEN_ACCESS_READWRITE; };
    auto writes = [](ULONG a) { return a == OPEN_ACCESS_WRITEONLY || a == OPEN_ACCESS_READWRITE; };
    auto deniesRead = [](ULONG s) { return s == OPEN_SHARE_DENYREADWRITE || s == OPEN_SHARE_DENYREAD; };
    auto deniesWrite = [](ULONG s) { return s == OPEN_SHARE_DENYREADWRITE || s == OPEN_SHARE_DENYWRITE; };
    // Sharing is checked both ways: what the existing handle denies against what the new one
    // wants, then the reverse. With a DENYWRITE reader open, a new READWRITE opening fails even if
    // it denies nothing, while a second DENYWRITE reader gets in.
    if ((deniesRead(other.share) && reads(access)) || (deniesWrite(other.share) && writes(access)))
        return false;
    if ((deniesRead(share) && reads(other.access)) || (deniesWrite(share) && writes(other.access)))
        return false;
    return true;
}

// Files in the table under the lock: the sharing check and a free number.
APIRET enter(std::shared_ptr<Handle> h, ULONG *pnum) {
    // The check and the insertion share one lock, so two conflicting openings cannot both pass.
    std::lock_guard<std::mutex> g(g_lock);
    for (auto &kv : g_handles)
        if (kv.second->identity == h->identity && !compatible(h->access, h->share, *kv.second))
            return ERROR_SHARING_VIOLATION;
    ULONG n = kFirstHandle;
    // The map is ordered by number, so the first gap is the lowest free handle: with 3, 4 and 6 in
    // use the walk stops at 6 with n = 5. An empty table gives 3, and the highest number given out
    // is 3 + 1024 - 1 = 1026.
    for (auto &kv : g_handles) {
        if (kv.first != n)
            break;
        ++n;
    }
    if (n >= kFirstHandle + kMaxHandles)
        return ERROR_TOO_MANY_OPEN_FILES;
    g_handles[n] = std::move(h);
    *pnum = n;
    return NO_ERROR;
}

std::shared_ptr<Handle> lookup(HFILE hf) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_handles.find(static_cast<ULONG>(hf));
    // HFILE can be wider than the ULONG key. Without the range test 0x100000003 would be cut to 3
    // and find somebody else's handle.
    if (hf > 0xFFFFFFFFu || it == g_handles.end())
        return nullptr;
    return it->second;
}

// Stores a result through a caller's pointer and returns false if the copy fails. T is deduced
// from both arguments, so the value must have exactly the pointed-to type; hence the casts at the
// calls.
template <class T> bool put(T *dst, T value) { return CalyxCopyChecked(dst, &value, sizeof value) != FALSE; }

APIRET errnoCode(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EFAULT:
        return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace

CALYX_EXTERN_C APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                                      ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PVOID) {
    char name[260];
    if (pszFileName == nullptr || phf == nullptr || pulAction == nullptr)
        return ERROR_INVALID_PARAMETER;
    // The name is the caller's: copied a byte at a time so a bad address
    // or a name without its end cannot run off.
    size_t len = 0;
    // Room for 259 characters and the terminator. At len 260 no terminator has been found, and the
    // name is refused rather than cut short.
    for (;; ++len) {
        if (len == sizeof name)
            return ERROR_FILENAME_EXCED_RANGE;
        if (!CalyxCopyChecked(&name[len], pszFileName + len, 1))
            return ERROR_INVALID_PARAMETER;
        if (name[len] == '\0')
            break;
    }
    if (len == 0)
        return ERROR_FILE_NOT_FOUND;
    // Access sits in the low three bits and sharing in bits 4 to 6. A mode without sharing bits is
    // refused, since 0 lies below OPEN_SHARE_DENYREADWRITE.
    ULONG access = fsOpenMode & 0x7;
    ULONG share = fsOpenMode & 0x70;
    if (access > OPEN_ACCESS_READWRITE || share < OPEN_SHARE_DENYREADWRITE || share > OPEN_SHARE_DENYNONE)
        return ERROR_INVALID_PARAMETER;
    // The low digit says what to do if the file exists, the next one if it does not: 0x11 opens an
    // existing file or creates a new one.
    ULONG ifExists = fsOpenFlags & 0x0F, ifNew = fsOpenFlags & 0xF0;
    if (ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || (ifNew != 0 && ifNew != OPEN_ACTION_CREATE_IF_NEW) ||
        (fsOpenFlags & 0xFFFFFF00u) != 0)
        return ERROR_INVALID_PARAMETER;
    ULONG hfOut = 0, actionOut = 0;
    // Tries both result pointers before anything is opened, so a bad one leaves nothing to undo.
    // It also means a failed open leaves the handle at 0.
    if (!put(phf, static_cast<HFILE>(0)) || !put(pulAction, static_cast<ULONG>(0)))
        return ERROR_INVALID_PARAMETER;

    auto h = std::make_shared<Handle>();
    h->access = access;
    h->share = share;
    std::string device;
    if (const DeviceName *d = deviceOf(name, device)) {
        // A device exists: the open-action flags do not matter to it.
        const Driver *drv = nullptr;
        APIRET rc = loadDriver(d->module, &drv);
        if (rc != NO_ERROR)
            return ERROR_PATH_NOT_FOUND;
        h->drv = drv;
        h->identity = "dev:" + device;
        ULONG inst = 0;
        if ((rc = drv->open(device.c_str(), fsOpenMode, &inst)) != NO_ERROR)
            return rc;
        h->instance = inst;
        // Sharing is only decided here, with the driver instance already open, so a refusal has to
        // close it again.
        if ((rc = enter(h, &hfOut)) != NO_ERROR) {
            drv->close(inst);
            return rc;
        }
        actionOut = FILE_EXISTED;
    } else {
        char host[4096];
        APIRET rc = CalyxMapPath(name, host, sizeof host);
        if (rc != NO_ERROR)
            return rc;
        struct stat st;
        bool exists = stat(host, &st) == 0;
        if (exists && S_ISDIR(st.st_mode))
            return ERROR_ACCESS_DENIED;
        int oflags = access == OPEN_ACCESS_READONLY ? O_RDONLY
                     : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY
                                                        : O_RDWR;
        oflags |= O_CLOEXEC;
        if (exists) {
            if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS)
                return ERROR_OPEN_FAILED;
            actionOut = ifExists == OPEN_ACTION_REPLACE_IF_EXISTS ? FILE_TRUNCATED : FILE_EXISTED;
        } else {
            if (ifNew != OPEN_ACTION_CREATE_IF_NEW)
                return ERROR_OPEN_FAILED;
            // If the file appears between stat and open, O_EXCL makes the open fail with EEXIST,
            // and the caller does not get a file reported as created that someone else made.
            oflags |= O_CREAT | O_EXCL;
            actionOut = FILE_CREATED;
        }
        // A replaced or new file needs writing, whatever the access asked.
        bool sized = actionOut != FILE_EXISTED;
        // ftruncate needs a writable descriptor. The handle still counts as read-only, because
        // DosWrite checks h->access and not the descriptor's mode.
        if (sized && access == OPEN_ACCESS_READONLY)
            oflags = (oflags & ~O_ACCMODE) | O_RDWR;
        // Applies only when the file is created. 0444 does not stop this opening from writing, as
        // permissions are checked at later opens.
        mode_t mode = (ulAttribute & FILE_READONLY) ? 0444 : 0644;
        int fd = open(host, oflags, mode);
        if (fd < 0)
            return errno == EEXIST ? ERROR_ACCESS_DENIED : errnoCode(errno);
        if (fstat(fd, &st) != 0) {
            close(fd);
            return ERROR_GEN_FAILURE;
        }
        h->fd = fd;
        // Taken from the opened descriptor and not from the name, so two spellings or hard links
        // of one file meet in the sharing check.
        h->identity = "file:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
        // Must come before ftruncate: a sharing violation then leaves an existing file's contents
        // alone. A file created just now is removed again.
        if ((rc = enter(h, &hfOut)) != NO_ERROR) {
            if (actionOut == FILE_CREATED)
                unlink(host);
            close(fd);
            h->fd = -1;
            return rc;
        }
        if (sized && ftruncate(fd, static_cast<off_t>(cbFile)) != 0) {
            // The handle is in the table by now, so DosClose is needed to free the number along
            // with the descriptor.
            DosClose(hfOut);
            return ERROR_DISK_FULL;
        }
    }
    put(phf, static_cast<HFILE>(hfOut));
    put(pulAction, actionOut);
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    std::shared_ptr<Handle> h = lookup(hFile);
    if (!h)
        return ERROR_INVALID_HANDLE;
    // The count is cleared first, so the error returns that follow report 0 bytes unless a driver
    // gives its own count.
    if (pcbActual == nullptr || !put(pcbActual, static_cast<ULONG>(0)))
        return ERROR_INVALID_PARAMETER;
    if (h->access == OPEN_ACCESS_WRITEONLY)
        return ERROR_ACCESS_DENIED;
    if (h->drv) {
        ULONG got = 0;
        APIRET rc = h->drv->read(h->instance, pBuffer, cbRead, &got);
        put(pcbActual, got);
        return rc;
    }
    if (cbRead == 0)
        return NO_ERROR;
    ssize_t n;
    do
        n = read(h->fd, pBuffer, cbRead);
    while (n < 0 && errno == EINTR);
    // End of file is not an error: read returns 0, and the caller sees NO_ERROR with a count of 0.
    if (n < 0)
        return errno == EFAULT ? ERROR_INVALID_PARAMETER : ERROR_READ_FAULT;
    put(pcbActual, static_cast<ULONG>(n));
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosWrite(HFILE hFile, const VOID *pBuffer, ULONG cbWrite, PULONG pcbActual) {
    std::shared_ptr<Handle> h = lookup(hFile);
    if (!h)
        return ERROR_INVALID_HANDLE;
    if (pcbActual == nullptr || !put(pcbActual, static_cast<ULONG>(0)))
        return ERROR_INVALID_PARAMETER;
    if (h->access == OPEN_ACCESS_READONLY)
        return ERROR_ACCESS_DENIED;
    if (h->drv) {
        ULONG done = 0;
        APIRET rc = h->drv->write(h->instance, pBuffer, cbWrite, &done);
        put(pcbActual, done);
        return rc;
    }
    ULONG done = 0;
    // The host may take only part of the data, so the rest is offered again: of 10000 bytes with
    // 4096 taken, the next call starts at offset 4096 with 5904 left. On an error the caller still
    // learns how many bytes went out.
    while (done < cbWrite) {
        ssize_t n = write(h->fd, static_cast<const char *>(pBuffer) + done, cbWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            put(pcbActual, done);
            return errno == ENOSPC ? ERROR_DISK_FULL : errno == EFAULT ? ERROR_INVALID_PARAMETER : ERROR_WRITE_FAULT;
        }
        done += static_cast<ULONG>(n);
    }
    put(pcbActual, done);
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosClose(HFILE hFile) {
    std::shared_ptr<Handle> h;
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_handles.find(static_cast<ULONG>(hFile));
        if (hFile > 0xFFFFFFFFu || it == g_handles.end())
            return ERROR_INVALID_HANDLE;
        h = it->second;
        // The number is given up before the closing itself, which runs outside the lock. It is
        // gone even if the close then reports an error; h keeps the Handle alive until the return.
        g_handles.erase(it);
    }
    if (h->drv)
        return h->drv->close(h->instance);
    return close(h->fd) == 0 ? NO_ERROR : ERROR_GEN_FAILURE;
}

CALYX_EXTERN_C APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    std::shared_ptr<Handle> h = lookup(hFile);
    if (!h)
        return ERROR_INVALID_HANDLE;
    if (h->drv)
        return ERROR_INVALID_FUNCTION;
    if (method > FILE_END)
        return ERROR_INVALID_FUNCTION;
    // Larger methods were refused above, so what remains is FILE_END. With ib = -10 there, a
    // 100-byte file ends up at 90; -200 would land before the start, which lseek reports as
    // EINVAL.
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    off_t at = lseek(h->fd, static_cast<off_t>(ib), whence);
    if (at < 0)
        return errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_GEN_FAILURE;
    // ibActual may be null when the caller does not need the new position. An offset of 0 with
    // FILE_CURRENT just asks for it, as DosQueryFileInfo does.
    if (ibActual != nullptr && !put(ibActual, static_cast<ULONG>(at)))
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams,
                                          ULONG cbParmLenMax, PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax,
                                          PULONG pcbDataLen) {
    std::shared_ptr<Handle> h = lookup(hDevice);
    if (!h)
        return ERROR_INVALID_HANDLE;
    if (!h->drv)
        return ERROR_INVALID_FUNCTION;
    // Category, function, buffers and lengths go to the driver unchecked, so validating them is
    // the driver's job.
    return h->drv->ioctl(h->instance, category, function, pParams, cbParmLenMax, pcbParmLen, pData, cbDataLenMax,
                         pcbDataLen);
}
