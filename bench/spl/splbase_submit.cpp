// The baseline of a whole `vxspl submit`: a small program that does what a
// submission must do and nothing else: open the spooler's store with the
// spooler's settings (write-ahead log, synchronous NORMAL, the same wait
// for the lock), write the 4 KB file into the spool folder and insert the
// job's row (and its change-log row) in one transaction.
//
//   splbase_submit ROOT FILE
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    std::string spool = std::string(argv[1]) + "/SPOOL";
    int in = open(argv[2], O_RDONLY);
    if (in < 0)
        return 1;
    std::vector<char> data(1 << 16);
    ssize_t n = read(in, data.data(), data.size());
    close(in);
    if (n < 0)
        return 1;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2((spool + "/SPOOL.DB").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 2000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(id), 0) + 1, COALESCE(MAX(seq), 0) + 1 FROM jobs", -1, &st, nullptr);
    int id = 1;
    long long seq = 1;
    if (sqlite3_step(st) == SQLITE_ROW) {
        id = sqlite3_column_int(st, 0);
        seq = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
    char name[32];
    snprintf(name, sizeof name, "/%05d.SPL", id);
    int fd = open((spool + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, data.data(), static_cast<size_t>(n)) != n)
        return 1;
    close(fd);
    std::vector<unsigned char> drivdata(56, 0);
    sqlite3_prepare_v2(db,
                       "INSERT INTO jobs(id, queue, seq, priority, user, status, submitted, size, comment, document,"
                       " notify, datatype, parms, status_text, qproc, qproc_parms, driver, drivdata, printer, port,"
                       " pages_spooled, pages_sent, pages_printed, time_printed, ext_status, start_page, end_page,"
                       " owner_pid) VALUES(?1, 'VXQUEUE1', ?2, 50, 'user', 0, ?3, ?4, '', 'doc.txt', 'user',"
                       " 'VX_Q_RAW', '', '', 'VXQPROC', '', 'XKENULL.XKE Null Printer', ?5, 'PRINTER1', 'LPT1', 1, 0,"
                       " 0, 0, 0, 0, 0, 0)",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, id);
    sqlite3_bind_int64(st, 2, seq);
    sqlite3_bind_int64(st, 3, time(nullptr));
    sqlite3_bind_int64(st, 4, n);
    sqlite3_bind_blob(st, 5, drivdata.data(), static_cast<int>(drivdata.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "INSERT INTO changes(tbl, key) VALUES(2, last_insert_rowid())", nullptr, nullptr,
                            nullptr) == SQLITE_OK;
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    printf("%d\n", id);
    return ok ? 0 : 1;
}
