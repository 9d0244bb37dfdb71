// File services on drive C: DosOpen and the calls on the handles it gives.
// A handle is the host descriptor plus a bias, so that 0 is never a file.
//
// The definitions are weak: the kernel's device layer (DosOpen of device
// names such as LPT1), where it is built, takes their place.
#include <calyx/dosfile.h>
#include <calyx/kernel.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>

#define KERNEL_WEAK extern "C" __attribute__((weak))

namespace {

constexpr HFILE kBias = 0x100;

// The descriptors DosOpen gave: a handle names one of them or nothing (a
// stray number never reaches a descriptor the process uses otherwise).
std::mutex g_lock;
std::set<int> g_files;

APIRET fromErrno(int e) {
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
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EFAULT:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_GEN_FAILURE;
    }
}

int fdOf(HFILE h) {
    if (h < kBias || h > kBias + 0x7FFFFFFF)
        return -1;
    int fd = static_cast<int>(h - kBias);
    std::lock_guard<std::mutex> g(g_lock);
    return g_files.count(fd) != 0 ? fd : -1;
}

// The host path of a Calyx file name.
APIRET hostPath(PCSZ name, std::string &out) {
    std::string text;
    for (size_t i = 0; i < 260; ++i) {
        char c = 0;
        if (!CalyxCopyChecked(&c, name + i, 1))
            return ERROR_INVALID_PARAMETER;
        if (c == '\0')
            break;
        text += c;
        if (i == 259)
            return ERROR_FILENAME_EXCED_RANGE;
    }
    if (text.empty())
        return ERROR_FILE_NOT_FOUND;
    bool drive = text.size() >= 2 && text[1] == ':';
    if (!drive && text[0] != '\\' && text[0] != '/')
        text = "C:\\" + text;
    char buf[4096];
    APIRET rc = CalyxMapPath(text.c_str(), buf, sizeof buf);
    if (rc != NO_ERROR)
        return rc;
    out = buf;
    return NO_ERROR;
}

void toFdate(time_t t, FDATE &d, FTIME &tm) {
    struct tm parts;
    localtime_r(&t, &parts);
    int years = parts.tm_year + 1900 - 1980;
    if (years < 0)
        years = 0;
    d.date = static_cast<USHORT>(parts.tm_mday | ((parts.tm_mon + 1) << 5) | (years << 9));
    tm.time = static_cast<USHORT>((parts.tm_sec / 2) | (parts.tm_min << 5) | (parts.tm_hour << 11));
}

} // namespace

KERNEL_WEAK APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG,
                                    ULONG ulOpenFlags, ULONG ulOpenMode, PVOID) {
    if (pszFileName == nullptr || phf == nullptr || pulAction == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::string path;
    APIRET rc = hostPath(pszFileName, path);
    if (rc != NO_ERROR)
        return rc;
    ULONG ifExists = ulOpenFlags & 0x0F, ifNew = ulOpenFlags & 0xF0;
    if (ifExists > OPEN_ACTION_REPLACE_IF_EXISTS || ifNew > OPEN_ACTION_CREATE_IF_NEW)
        return ERROR_INVALID_PARAMETER;
    int flags = O_CLOEXEC;
    switch (ulOpenMode & 0x7) {
    case OPEN_ACCESS_READONLY:
        flags |= O_RDONLY;
        break;
    case OPEN_ACCESS_WRITEONLY:
        flags |= O_WRONLY;
        break;
    case OPEN_ACCESS_READWRITE:
        flags |= O_RDWR;
        break;
    default:
        return ERROR_INVALID_ACCESS;
    }
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    ULONG action;
    if (exists) {
        if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS)
            return ERROR_OPEN_FAILED;
        if (S_ISDIR(st.st_mode))
            return ERROR_ACCESS_DENIED;
        if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
            if ((ulOpenMode & 0x7) == OPEN_ACCESS_READONLY)
                return ERROR_ACCESS_DENIED;
            flags |= O_TRUNC;
            action = FILE_TRUNCATED;
        } else {
            action = FILE_EXISTED;
        }
    } else {
        if (ifNew != OPEN_ACTION_CREATE_IF_NEW)
            return ERROR_OPEN_FAILED;
        flags |= O_CREAT | O_EXCL;
        action = FILE_CREATED;
    }
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0)
        return errno == ENOENT && (flags & O_CREAT) != 0 ? ERROR_PATH_NOT_FOUND : fromErrno(errno);
    if (action != FILE_EXISTED && cbFile != 0 && ftruncate(fd, cbFile) != 0) {
        int e = errno;
        close(fd);
        return fromErrno(e);
    }
    HFILE h = static_cast<HFILE>(fd) + kBias;
    if (!CalyxCopyChecked(phf, &h, sizeof h) || !CalyxCopyChecked(pulAction, &action, sizeof action)) {
        close(fd);
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> g(g_lock);
    g_files.insert(fd);
    return NO_ERROR;
}

KERNEL_WEAK APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    int fd = fdOf(hFile);
    if (fd < 0)
        return ERROR_INVALID_HANDLE;
    if (pcbActual == nullptr || (pBuffer == nullptr && cbRead != 0))
        return ERROR_INVALID_PARAMETER;
    ULONG done = 0;
    while (done < cbRead) {
        ssize_t n = read(fd, static_cast<char *>(pBuffer) + done, cbRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (done == 0)
                return errno == EFAULT ? ERROR_INVALID_PARAMETER : ERROR_READ_FAULT;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<ULONG>(n);
    }
    return CalyxCopyChecked(pcbActual, &done, sizeof done) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

KERNEL_WEAK APIRET APIENTRY DosWrite(HFILE hFile, const VOID *pBuffer, ULONG cbWrite, PULONG pcbActual) {
    int fd = fdOf(hFile);
    if (fd < 0)
        return ERROR_INVALID_HANDLE;
    if (pcbActual == nullptr || (pBuffer == nullptr && cbWrite != 0))
        return ERROR_INVALID_PARAMETER;
    ULONG done = 0;
    while (done < cbWrite) {
        ssize_t n = write(fd, static_cast<const char *>(pBuffer) + done, cbWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (done == 0)
                return errno == EFAULT ? ERROR_INVALID_PARAMETER
                       : errno == ENOSPC ? ERROR_DISK_FULL
                                         : ERROR_WRITE_FAULT;
            break;
        }
        done += static_cast<ULONG>(n);
    }
    return CalyxCopyChecked(pcbActual, &done, sizeof done) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

KERNEL_WEAK APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    int fd = fdOf(hFile);
    if (fd < 0)
        return ERROR_INVALID_HANDLE;
    if (method > FILE_END || ibActual == nullptr)
        return ERROR_INVALID_PARAMETER;
    off_t r = lseek(fd, ib, method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END);
    if (r < 0)
        return ERROR_INVALID_PARAMETER;
    ULONG pos = r > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<ULONG>(r);
    return CalyxCopyChecked(ibActual, &pos, sizeof pos) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

KERNEL_WEAK APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
    int fd = fdOf(hf);
    if (fd < 0)
        return ERROR_INVALID_HANDLE;
    if (ulInfoLevel != FIL_STANDARD)
        return ERROR_INVALID_LEVEL;
    if (pInfo == nullptr || cbInfoBuf < sizeof(FILESTATUS3))
        return ERROR_BUFFER_OVERFLOW;
    struct stat st;
    if (fstat(fd, &st) != 0)
        return ERROR_INVALID_HANDLE;
    FILESTATUS3 fs{};
    toFdate(st.st_ctime, fs.fdateCreation, fs.ftimeCreation);
    toFdate(st.st_atime, fs.fdateLastAccess, fs.ftimeLastAccess);
    toFdate(st.st_mtime, fs.fdateLastWrite, fs.ftimeLastWrite);
    fs.cbFile = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<ULONG>(st.st_size);
    fs.cbFileAlloc = (fs.cbFile + 4095u) / 4096u * 4096u;
    fs.attrFile = FILE_NORMAL;
    return CalyxCopyChecked(pInfo, &fs, sizeof fs) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}

KERNEL_WEAK APIRET APIENTRY DosClose(HFILE hFile) {
    int fd = fdOf(hFile);
    if (fd < 0)
        return ERROR_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_files.erase(fd);
    }
    return close(fd) == 0 ? NO_ERROR : ERROR_INVALID_HANDLE;
}
