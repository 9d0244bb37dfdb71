// SQLite found at the first opening of a database (sqlite_api.h).
#include "sqlite_api.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace vxspl::sql {

namespace {

// Resolves SQLite's entry points at run time and hands them out as one table. The first Load runs
// loadOnce, which leaves either g_loaded pointing at a full g_api or a reason in g_failure. Either
// outcome is final for the process: a failed load is not tried again.
Api g_api;
std::atomic<const Api *> g_loaded{nullptr};
std::string g_failure;
std::once_flag g_once;

// F is deduced from the slot, so the cast hides a name paired with the wrong member.
template <class F> bool find(void *lib, const char *name, F &slot) {
    slot = reinterpret_cast<F>(dlsym(lib, name));
    if (slot == nullptr)
        g_failure = std::string("libsqlite3.so.0 has no ") + name;
    return slot != nullptr;
}

void loadOnce() {
    void *lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char *e = dlerror();
        g_failure = std::string("SQLite cannot be loaded: ") + (e != nullptr ? e : "libsqlite3.so.0");
        return;
    }
    Api a{};
    // The chain stops at the first missing symbol, so g_failure names that one and no partly
    // filled table is published.
    bool ok = find(lib, "sqlite3_open_v2", a.open_v2) && find(lib, "sqlite3_close_v2", a.close_v2) &&
              find(lib, "sqlite3_exec", a.exec) && find(lib, "sqlite3_prepare_v2", a.prepare_v2) &&
              find(lib, "sqlite3_step", a.step) && find(lib, "sqlite3_reset", a.reset) &&
              find(lib, "sqlite3_finalize", a.finalize) && find(lib, "sqlite3_clear_bindings", a.clear_bindings) &&
              find(lib, "sqlite3_bind_null", a.bind_null) && find(lib, "sqlite3_bind_int64", a.bind_int64) &&
              find(lib, "sqlite3_bind_text", a.bind_text) && find(lib, "sqlite3_bind_blob", a.bind_blob) &&
              find(lib, "sqlite3_column_int64", a.column_int64) &&
              find(lib, "sqlite3_column_bytes", a.column_bytes) && find(lib, "sqlite3_column_text", a.column_text) &&
              find(lib, "sqlite3_column_type", a.column_type) && find(lib, "sqlite3_column_blob", a.column_blob) &&
              find(lib, "sqlite3_last_insert_rowid", a.last_insert_rowid) &&
              find(lib, "sqlite3_busy_timeout", a.busy_timeout) && find(lib, "sqlite3_errstr", a.errstr) &&
              find(lib, "sqlite3_errmsg", a.errmsg) && find(lib, "sqlite3_system_errno", a.system_errno);
    if (!ok) {
        dlclose(lib);
        return;
    }
    // Kept loaded for the process: statements and connections live on.
    g_api = a;
    // Pairs with the acquire loads: a thread that sees the pointer also sees the filled table.
    g_loaded.store(&g_api, std::memory_order_release);
}

} // namespace

const Api *Load() {
    std::call_once(g_once, loadOnce);
    return g_loaded.load(std::memory_order_acquire);
}

const char *LoadFailure() {
    // Settles g_failure before it is read; it stays empty after a successful load.
    Load();
    return g_failure.c_str();
}

const Api &Loaded() {
    // Skips call_once once the table is published; the fallback dereferences Load(), so it needs a
    // successful load.
    const Api *a = g_loaded.load(std::memory_order_acquire);
    return a != nullptr ? *a : *Load();
}

int open_v2(const char *path, sqlite3 **db, int flags, const char *vfs) {
    const Api *a = Load();
    // The null database keeps Store::Failed from asking for system_errno through Loaded().
    if (a == nullptr) {
        *db = nullptr;
        return SQLITE_CANTOPEN;
    }
    return a->open_v2(path, db, flags, vfs);
}

const char *errstr(int rc) {
    const Api *a = Load();
    // Without the library rc is ignored, and the load failure answers for every code.
    return a != nullptr ? a->errstr(rc) : g_failure.c_str();
}

} // namespace vxspl::sql
