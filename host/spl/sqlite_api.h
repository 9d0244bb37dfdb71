// SQLite, loaded when the store first opens a database rather than when
// VXSPL is loaded: the program links VXSPL, and mapping SQLite with it
// cost every start of the program (the window's, a script's, `--version`)
// about half a millisecond, though the store is opened only by the first
// spooler call.  The store calls SQLite through these names; the types
// and constants are SQLite's own.
#ifndef VXSPL_SQLITE_API_H
#define VXSPL_SQLITE_API_H

#include <sqlite3.h>

namespace vxspl::sql {

// The entry points used, found in libsqlite3 on first use.
struct Api {
    decltype(&::sqlite3_open_v2) open_v2;
    decltype(&::sqlite3_close_v2) close_v2;
    decltype(&::sqlite3_exec) exec;
    decltype(&::sqlite3_prepare_v2) prepare_v2;
    decltype(&::sqlite3_step) step;
    decltype(&::sqlite3_reset) reset;
    decltype(&::sqlite3_finalize) finalize;
    decltype(&::sqlite3_clear_bindings) clear_bindings;
    decltype(&::sqlite3_bind_null) bind_null;
    decltype(&::sqlite3_bind_int64) bind_int64;
    decltype(&::sqlite3_bind_text) bind_text;
    decltype(&::sqlite3_bind_blob) bind_blob;
    decltype(&::sqlite3_column_int64) column_int64;
    decltype(&::sqlite3_column_bytes) column_bytes;
    decltype(&::sqlite3_column_text) column_text;
    decltype(&::sqlite3_column_type) column_type;
    decltype(&::sqlite3_column_blob) column_blob;
    decltype(&::sqlite3_last_insert_rowid) last_insert_rowid;
    decltype(&::sqlite3_busy_timeout) busy_timeout;
    decltype(&::sqlite3_errstr) errstr;
    decltype(&::sqlite3_errmsg) errmsg;
    decltype(&::sqlite3_system_errno) system_errno;
};

// Loads the library once (any thread); null when it cannot be loaded, with
// the loader's reason in LoadFailure().
const Api *Load();
const char *LoadFailure();

// Only reached with a database open, so with the library loaded.
const Api &Loaded();

// Opening loads the library first: SQLITE_CANTOPEN (and no database) when
// it cannot be loaded, and errstr then gives the loader's reason.
int open_v2(const char *path, sqlite3 **db, int flags, const char *vfs);
const char *errstr(int rc);

inline int close_v2(sqlite3 *db) { return Loaded().close_v2(db); }
inline int exec(sqlite3 *db, const char *sql, int (*cb)(void *, int, char **, char **), void *arg, char **err) {
    return Loaded().exec(db, sql, cb, arg, err);
}
inline int prepare_v2(sqlite3 *db, const char *sql, int n, sqlite3_stmt **st, const char **tail) {
    return Loaded().prepare_v2(db, sql, n, st, tail);
}
inline int step(sqlite3_stmt *st) { return Loaded().step(st); }
inline int reset(sqlite3_stmt *st) { return Loaded().reset(st); }
inline int finalize(sqlite3_stmt *st) { return Loaded().finalize(st); }
inline int clear_bindings(sqlite3_stmt *st) { return Loaded().clear_bindings(st); }
inline int bind_null(sqlite3_stmt *st, int i) { return Loaded().bind_null(st, i); }
inline int bind_int64(sqlite3_stmt *st, int i, sqlite3_int64 v) { return Loaded().bind_int64(st, i, v); }
inline int bind_text(sqlite3_stmt *st, int i, const char *s, int n, void (*d)(void *)) {
    return Loaded().bind_text(st, i, s, n, d);
}
inline int bind_blob(sqlite3_stmt *st, int i, const void *p, int n, void (*d)(void *)) {
    return Loaded().bind_blob(st, i, p, n, d);
}
inline sqlite3_int64 column_int64(sqlite3_stmt *st, int i) { return Loaded().column_int64(st, i); }
inline int column_bytes(sqlite3_stmt *st, int i) { return Loaded().column_bytes(st, i); }
inline const unsigned char *column_text(sqlite3_stmt *st, int i) { return Loaded().column_text(st, i); }
inline int column_type(sqlite3_stmt *st, int i) { return Loaded().column_type(st, i); }
inline const void *column_blob(sqlite3_stmt *st, int i) { return Loaded().column_blob(st, i); }
inline sqlite3_int64 last_insert_rowid(sqlite3 *db) { return Loaded().last_insert_rowid(db); }
inline int busy_timeout(sqlite3 *db, int ms) { return Loaded().busy_timeout(db, ms); }
inline const char *errmsg(sqlite3 *db) { return Loaded().errmsg(db); }
inline int system_errno(sqlite3 *db) { return Loaded().system_errno(db); }

} // namespace vxspl::sql

#endif
