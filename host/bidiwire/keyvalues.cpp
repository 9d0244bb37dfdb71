// Key = value files under the host root, written whole and locked.
#include <bidiwire/keyvalues.h>

#include <calyx/kernel.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace bidiwire {

namespace {

// Carriage returns count as blanks here, so files with CR LF line ends read the same. Blanks
// inside the text stay.
std::string trim(const std::string &s) {
    size_t a = 0, e = s.size();
    while (a < e && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        ++a;
    while (e > a && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(a, e - a);
}

// Makes every folder before a slash but not the last component: "/a/b/c.txt" makes "/a" and
// "/a/b". Starting at 1 skips the root slash, and a folder that exists already is no failure.
bool makeParents(const std::string &path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

std::string HostPath(const std::string &calyxPath) {
    char host[4096];
    if (CalyxMapPath(calyxPath.c_str(), host, sizeof host) != NO_ERROR)
        return std::string();
    return host;
}

// Missing and Refused both answer false and leave kv empty; callers that must tell them apart use
// ReadKeyValuesChecked.
bool ReadKeyValues(const std::string &hostPath, KeyValues &kv) {
    return ReadKeyValuesChecked(hostPath, kv, nullptr, nullptr) == ReadStatus::Read;
}

// The file is opened without waiting (a FIFO would block the open),
// checked to be a regular file (a link is followed to what it names) of a
// sane size, and read to at most that size: a FIFO, a device or a link to
// one is refused at once, never read forever.
ReadStatus ReadKeyValuesChecked(const std::string &hostPath, KeyValues &kv, std::vector<std::string> *notes,
                                std::map<std::string, int> *lines) {
    // Cleared before anything can fail, so no entries of an earlier read survive a refusal. The
    // lines map is not cleared here.
    kv.clear();
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadStatus::Missing;
        if (notes)
            notes->push_back(hostPath + " cannot be read: " + strerror(errno));
        return ReadStatus::Refused;
    }
    struct stat st;
    // Asks about the open descriptor, not the path, so the file checked is the very file read
    // below, even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (notes) {
            const char *what = S_ISFIFO(st.st_mode)  ? "a FIFO"
                               : S_ISCHR(st.st_mode) ? "a character device"
                               : S_ISBLK(st.st_mode) ? "a block device"
                               : S_ISDIR(st.st_mode) ? "a directory"
                               : S_ISSOCK(st.st_mode) ? "a socket"
                                                      : "not a regular file";
            notes->push_back(hostPath + " is " + what + ", not a regular file; it is not read");
        }
        close(fd);
        return ReadStatus::Refused;
    }
    if (st.st_size > static_cast<off_t>(kMaxStateFile)) {
        if (notes)
            notes->push_back(hostPath + " holds " + std::to_string(static_cast<long long>(st.st_size)) +
                             " bytes, more than the " + std::to_string(kMaxStateFile) + " a state file may hold; it is not read");
        close(fd);
        return ReadStatus::Refused;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        // A signal that interrupts the read is no end of file; the read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > kMaxStateFile) {
            // It grew while being read.
            if (notes)
                notes->push_back(hostPath + " grew past " + std::to_string(kMaxStateFile) + " bytes; it is not read");
            close(fd);
            kv.clear();
            return ReadStatus::Refused;
        }
    }
    close(fd);
    size_t start = 0;
    int lineNo = 0;
    while (start < text.size()) {
        // The last line may lack its newline; it then runs to the end of the text, and start moves
        // there to end the loop.
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        start = nl == std::string::npos ? text.size() : nl + 1;
        ++lineNo;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        // Splits at the first '=', so "a = b=c" gives key "a" and value "b=c". A line without '='
        // and one with nothing before it both end up with an empty key and are skipped.
        size_t eq = t.find('=');
        std::string key = eq == std::string::npos ? std::string() : trim(t.substr(0, eq));
        if (key.empty()) {
            if (notes)
                notes->push_back("line " + std::to_string(lineNo) + ": \"" + t + "\" is not a \"key = value\" line; it is skipped");
            continue;
        }
        // A key that occurs twice keeps its last value, and lines then names that last line. An
        // empty value is kept as an entry.
        kv[key] = trim(t.substr(eq + 1));
        if (lines)
            (*lines)[key] = lineNo;
    }
    return ReadStatus::Read;
}

// Takes no lock itself; ChangeKeyValues holds the exclusive one around its read and this write.
// Entries come out in key order, since the map is sorted, and comments of the old file are not
// carried over.
APIRET WriteKeyValues(const std::string &hostPath, const KeyValues &kv, const std::vector<std::string> &header) {
    if (hostPath.empty())
        return ERROR_PATH_NOT_FOUND;
    if (!makeParents(hostPath))
        return ERROR_PATH_NOT_FOUND;
    std::ostringstream name;
    // The process and thread ids keep writers from sharing a temporary file. It lies beside the
    // target because rename cannot cross file systems.
    name << hostPath << ".tmp." << getpid() << "." << std::hash<std::thread::id>()(std::this_thread::get_id());
    std::string tmp = name.str();
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return ERROR_ACCESS_DENIED;
        for (const auto &h : header)
            out << "# " << h << "\n";
        for (const auto &[k, v] : kv)
            out << k << " = " << v << "\n";
        // Pushes the buffered text out now, so that a full disk shows up in the check below,
        // before the old file is replaced. Leaving the block closes the stream ahead of the
        // rename.
        out.flush();
        if (!out) {
            unlink(tmp.c_str());
            return ERROR_WRITE_FAULT;
        }
    }
    // The rename swaps the file in one step: a reader opening the path gets the old contents or
    // the new, not a half-written mix.
    if (rename(tmp.c_str(), hostPath.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_ACCESS_DENIED;
    }
    return NO_ERROR;
}

// Locks a separate .LCK file because WriteKeyValues replaces the data file by rename, and a lock
// on it would stay with the old file. Any failure leaves fd_ at -1, which callers see through
// Held().
FileLock::FileLock(const std::string &hostPath, bool exclusive) {
    if (hostPath.empty() || !makeParents(hostPath))
        return;
    std::string lock = hostPath + ".LCK";
    fd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return;
    // Waits as long as another holder has a conflicting lock; only an interrupted wait is
    // repeated.
    while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
}

// The .LCK file itself stays on disk, so later lockers open the same file and exclude each other.
FileLock::~FileLock() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
    }
}

// Reads even when the lock could not be taken; Held() is not asked.
bool ReadKeyValuesLocked(const std::string &hostPath, KeyValues &kv) {
    FileLock lock(hostPath, false);
    return ReadKeyValues(hostPath, kv);
}

// The lock spans reading, fn and writing, so two changes cannot overwrite each other. fn must not
// lock the same file again: a second FileLock opens its own descriptor and would wait for this one
// forever.
APIRET ChangeKeyValues(const std::string &hostPath, const std::vector<std::string> &header,
                       const std::function<APIRET(KeyValues &)> &fn) {
    if (hostPath.empty())
        return ERROR_NOT_READY;
    FileLock lock(hostPath, true);
    if (!lock.Held())
        return ERROR_ACCESS_DENIED;
    KeyValues kv;
    // A file that does not exist yet gives fn an empty map, so the first change creates it.
    ReadKeyValues(hostPath, kv);
    KeyValues before = kv;
    APIRET rc = fn(kv);
    // An error from fn discards its changes, and an unchanged map leaves the file untouched.
    if (rc != NO_ERROR || kv == before)
        return rc;
    return WriteKeyValues(hostPath, kv, header);
}

// value is set only on success. Signs are refused, as is any character that is no digit of the
// base.
bool ParseNumber(const std::string &text, uint64_t &value) {
    std::string t = trim(text);
    if (t.empty())
        return false;
    int base = 10;
    size_t i = 0;
    // Asks for more than two characters, so a bare "0x" stays decimal and fails at the 'x'.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        i = 2;
    }
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        int d;
        char c = t[i];
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        // Checked after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // cannot overflow 64 bits. "4294967296" fails at its last digit.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = v;
    return true;
}

std::string HexText(uint32_t value) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08X", value);
    return buf;
}

std::string EncodeHex(const std::vector<uint8_t> &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Takes the digits in pairs, high one first: "1B" gives 1 * 16 + 11 = 27.
bool DecodeHex(const std::string &hex, std::vector<uint8_t> &out) {
    out.clear();
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int h = val(hex[i]), l = val(hex[i + 1]);
        if (h < 0 || l < 0)
            return false;
        out.push_back(static_cast<uint8_t>(h * 16 + l));
    }
    return true;
}

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 text, pass
// unchanged.
std::string UpperName(const std::string &name) {
    std::string u = name;
    for (auto &c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

} // namespace bidiwire
