// Why the store could not be reached: every failure of the store notes its
// path and its cause, so that a tool can say "SPOOL.DB in /x is not a
// database" rather than only that the store cannot be reached.
#include "spooler.h"

#include "sqlite_api.h"
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex g_noteLock;
std::string g_note;

std::string parentOf(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

namespace vxspl {

void NoteStoreFailure(const std::string &path, const std::string &cause) {
    std::lock_guard<std::mutex> g(g_noteLock);
    g_note = path + ": " + cause;
}

void NoteSystemFailure(const std::string &path, int err) { NoteStoreFailure(path, strerror(err)); }

// The cause of an SQLite failure on the database file at path, in words.
void NoteSqliteFailure(sqlite3 *db, int rc, const std::string &path) {
    int primary = rc & 0xFF;
    int sysErr = db != nullptr ? sql::system_errno(db) : 0;
    struct stat st;
    std::string cause;
    if (sql::Load() == nullptr) {
        cause = sql::LoadFailure();
    } else if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        cause = "a folder stands where the database file should be";
    } else if (primary == SQLITE_FULL || sysErr == ENOSPC) {
        cause = "the disk is full";
    } else if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        cause = "the file is not a database, or it is damaged (" + std::string(sql::errstr(rc)) + ")";
    } else if (primary == SQLITE_READONLY || sysErr == EROFS || sysErr == EACCES || sysErr == EPERM ||
               (primary == SQLITE_CANTOPEN && access(parentOf(path).c_str(), W_OK) != 0)) {
        cause = "it cannot be written (read-only file or folder: " +
                std::string(access(parentOf(path).c_str(), W_OK) != 0 ? parentOf(path) + " is not writable"
                                                                      : "the file is read-only") +
                ")";
    } else if (primary == SQLITE_IOERR) {
        cause = "an input/output error" + (sysErr != 0 ? ": " + std::string(strerror(sysErr)) : std::string());
    } else if (sysErr != 0) {
        cause = std::string(sql::errstr(rc)) + ": " + strerror(sysErr);
    } else {
        cause = db != nullptr ? sql::errmsg(db) : sql::errstr(rc);
    }
    NoteStoreFailure(path, cause);
}

std::string StoreFailure() {
    std::lock_guard<std::mutex> g(g_noteLock);
    return g_note;
}

} // namespace vxspl

CALYX_EXTERN_C CALYX_EXPORT ULONG APIENTRY CalyxSplLastError(PSZ pszBuf, ULONG cbBuf) {
    std::string note = vxspl::StoreFailure();
    if (pszBuf != nullptr && cbBuf > 0)
        snprintf(pszBuf, cbBuf, "%s", note.c_str());
    return static_cast<ULONG>(note.size());
}
