// Files on drive C: DosOpen, DosRead, DosWrite, DosSetFilePtr, DosClose,
// and the system information of DosQuerySysInfo.
//
// A file handle is a number of this process's table; behind it lies a host
// file descriptor.  Sharing: every open of the process is kept with its
// access and its sharing mode, and a new open of the same file (device and
// inode) that one of them refuses, or that refuses one of them, fails with
// ERROR_SHARING_VIOLATION.  Other processes see the deny-read-write mode
// through an exclusive lock on the file, the other modes through a shared
// one, so a file held deny-read-write by one process cannot be opened by
// another.
#include <calyx/kernel.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>

namespace {

struct OpenFile {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    ULONG access = 0; // OPEN_ACCESS_*
    ULONG share = 0;  // OPEN_SHARE_*
};

std::mutex g_lock;
std::map<HFILE, OpenFile> g_files;
HFILE g_next = 0x100;

bool reads(ULONG access) { return access == OPEN_ACCESS_READONLY || access == OPEN_ACCESS_READWRITE; }
bool writes(ULONG access) { return access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE; }

// Does an open held with share refuse a new one with access?
bool refuses(ULONG share, ULONG access) {
    switch (share) {
    case OPEN_SHARE_DENYREADWRITE:
        return true;
    case OPEN_SHARE_DENYWRITE:
        return writes(access);
    case OPEN_SHARE_DENYREAD:
        return reads(access);
    default:
        return false;
    }
}

APIRET fromErrno(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_OPEN_FAILED;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

bool writeValue(PULONG p, ULONG v) { return p == nullptr || CalyxCopyChecked(p, &v, sizeof v); }

} // namespace

CALYX_EXTERN_C APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile,
                                       ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2) {
    (void)ulAttribute;
    (void)peaop2;
    if (pszFileName == nullptr || phf == nullptr || pulAction == nullptr)
        return ERROR_INVALID_PARAMETER;
    ULONG access = fsOpenMode & 0x7;
    ULONG share = fsOpenMode & 0x70;
    ULONG ifExists = fsOpenFlags & 0xF;
    ULONG ifNew = fsOpenFlags & 0xF0;
    if (access > OPEN_ACCESS_READWRITE || share < OPEN_SHARE_DENYREADWRITE || share > OPEN_SHARE_DENYNONE ||
        ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || (ifNew != 0 && ifNew != OPEN_ACTION_CREATE_IF_NEW) ||
        (ifExists == 0 && ifNew == 0))
        return ERROR_INVALID_PARAMETER;
    char host[PATH_MAX];
    APIRET rc = CalyxMapPath(pszFileName, host, sizeof host);
    if (rc != NO_ERROR)
        return rc;

    std::lock_guard<std::mutex> g(g_lock);
    struct stat st;
    bool exists = stat(host, &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    if (exists && ifExists == OPEN_ACTION_FAIL_IF_EXISTS)
        return ERROR_OPEN_FAILED;
    if (!exists && ifNew != OPEN_ACTION_CREATE_IF_NEW)
        return ERROR_OPEN_FAILED;
    if (exists) {
        ULONG wanted = ifExists == OPEN_ACTION_REPLACE_IF_EXISTS && !writes(access) ? OPEN_ACCESS_READWRITE : access;
        for (const auto &[h, f] : g_files)
            if (f.dev == st.st_dev && f.ino == st.st_ino && (refuses(f.share, wanted) || refuses(share, f.access)))
                return ERROR_SHARING_VIOLATION;
    }
    int flags = access == OPEN_ACCESS_READONLY ? O_RDONLY : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY : O_RDWR;
    if (!exists)
        flags |= O_CREAT | O_EXCL;
    if (exists && ifExists == OPEN_ACTION_REPLACE_IF_EXISTS && access == OPEN_ACCESS_READONLY)
        flags = O_RDWR; // replacing needs to write; reads stay refused through the handle's access
    int fd = open(host, flags | O_CLOEXEC, 0644);
    if (fd < 0)
        return fromErrno(errno);
    int how = share == OPEN_SHARE_DENYREADWRITE ? LOCK_EX : LOCK_SH;
    if (flock(fd, how | LOCK_NB) != 0) {
        close(fd);
        return ERROR_SHARING_VIOLATION;
    }
    ULONG action = exists ? FILE_EXISTED : FILE_CREATED;
    if (!exists || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
        if (ftruncate(fd, static_cast<off_t>(cbFile)) != 0) {
            close(fd);
            return ERROR_DISK_FULL;
        }
        if (exists)
            action = FILE_TRUNCATED;
    }
    if (fstat(fd, &st) != 0) {
        close(fd);
        return ERROR_GEN_FAILURE;
    }
    HFILE h = g_next++;
    OpenFile f;
    f.fd = fd;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.access = access;
    f.share = share;
    if (!CalyxCopyChecked(phf, &h, sizeof h) || !writeValue(pulAction, action)) {
        close(fd);
        return ERROR_INVALID_PARAMETER;
    }
    g_files[h] = f;
    return NO_ERROR;
}

namespace {

// The descriptor of a handle and its access, or false.
bool handleOf(HFILE h, int &fd, ULONG &access) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_files.find(h);
    if (it == g_files.end())
        return false;
    fd = it->second.fd;
    access = it->second.access;
    return true;
}

} // namespace

CALYX_EXTERN_C APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    int fd;
    ULONG access;
    if (!handleOf(hFile, fd, access))
        return ERROR_INVALID_HANDLE;
    if (pcbActual == nullptr || (pBuffer == nullptr && cbRead != 0))
        return ERROR_INVALID_PARAMETER;
    if (!reads(access))
        return ERROR_ACCESS_DENIED;
    ULONG done = 0;
    char *p = static_cast<char *>(pBuffer);
    while (done < cbRead) {
        ssize_t n = read(fd, p + done, cbRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return writeValue(pcbActual, done) ? ERROR_READ_FAULT : ERROR_INVALID_PARAMETER;
        if (n == 0)
            break;
        done += static_cast<ULONG>(n);
    }
    return writeValue(pcbActual, done) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

CALYX_EXTERN_C APIRET APIENTRY DosWrite(HFILE hFile, const VOID *pBuffer, ULONG cbWrite, PULONG pcbActual) {
    int fd;
    ULONG access;
    if (!handleOf(hFile, fd, access))
        return ERROR_INVALID_HANDLE;
    if (pcbActual == nullptr || (pBuffer == nullptr && cbWrite != 0))
        return ERROR_INVALID_PARAMETER;
    if (!writes(access))
        return ERROR_ACCESS_DENIED;
    ULONG done = 0;
    const char *p = static_cast<const char *>(pBuffer);
    while (done < cbWrite) {
        ssize_t n = write(fd, p + done, cbWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            writeValue(pcbActual, done);
            return n < 0 && errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
        }
        done += static_cast<ULONG>(n);
    }
    return writeValue(pcbActual, done) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

CALYX_EXTERN_C APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    int fd;
    ULONG access;
    if (!handleOf(hFile, fd, access))
        return ERROR_INVALID_HANDLE;
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0)
        return ERROR_INVALID_FUNCTION;
    off_t at = lseek(fd, ib, whence);
    if (at < 0)
        return 131; // ERROR_NEGATIVE_SEEK
    return writeValue(ibActual, static_cast<ULONG>(at)) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

CALYX_EXTERN_C APIRET APIENTRY DosClose(HFILE hFile) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_files.find(hFile);
    if (it == g_files.end())
        return ERROR_INVALID_HANDLE;
    close(it->second.fd); // the lock goes with the descriptor
    g_files.erase(it);
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    constexpr ULONG kLast = 26;
    if (iStart < 1 || iLast > kLast || iStart > iLast || pBuf == nullptr)
        return ERROR_INVALID_PARAMETER;
    ULONG count = iLast - iStart + 1;
    if (cbBuf < count * sizeof(ULONG))
        return ERROR_BUFFER_OVERFLOW;
    for (ULONG i = iStart; i <= iLast; ++i) {
        ULONG v = 0;
        switch (i) {
        case QSV_MAX_PATH_LENGTH:
            v = 260;
            break;
        case QSV_BOOT_DRIVE:
            v = 3; // drive C: the host root
            break;
        case QSV_MAX_COMP_LENGTH:
            v = 255;
            break;
        default:
            break;
        }
        if (!CalyxCopyChecked(static_cast<ULONG *>(pBuf) + (i - iStart), &v, sizeof v))
            return ERROR_INVALID_PARAMETER;
    }
    return NO_ERROR;
}
