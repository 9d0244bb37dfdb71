// Key = value files of the spooler's BIDI side, and answer packing.
#include "bidi_route.h"

#include <calyx/kernel.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

namespace vxspl::bidi {

namespace {

std::string trim(const std::string &s) {
    size_t a = 0, e = s.size();
    while (a < e && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        ++a;
    while (e > a && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(a, e - a);
}

bool makeParents(const std::string &path) {
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        if (mkdir(path.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// A lock on <path>.LCK for the read-modify-write of a file.
class Lock {
public:
    Lock(const std::string &path, bool exclusive) {
        if (path.empty() || !makeParents(path))
            return;
        fd_ = open((path + ".LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            return;
        while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~Lock() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

void put32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

size_t stringBytes(const Piece &p) {
    size_t n = 0;
    for (const auto &s : p.strings)
        if (!s.second.empty())
            n += s.second.size() + 1;
    return n;
}

size_t headSize(const Answer &a) { return a.headCount ? 4 : BIDI_LIST_HEAD_SIZE; }

} // namespace

std::string HostPath(const std::string &calyxPath) {
    char host[4096];
    if (CalyxMapPath(calyxPath.c_str(), host, sizeof host) != NO_ERROR)
        return std::string();
    return host;
}

bool ReadKeyValues(const std::string &hostPath, KeyValues &kv) {
    kv.clear();
    std::ifstream in(hostPath);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';')
            continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = trim(t.substr(0, eq));
        if (!key.empty())
            kv[key] = trim(t.substr(eq + 1));
    }
    return true;
}

bool ReadKeyValuesLocked(const std::string &hostPath, KeyValues &kv) {
    Lock lock(hostPath, false);
    return ReadKeyValues(hostPath, kv);
}

APIRET WriteKeyValues(const std::string &hostPath, const KeyValues &kv, const char *header) {
    if (hostPath.empty() || !makeParents(hostPath))
        return ERROR_PATH_NOT_FOUND;
    std::ostringstream name;
    name << hostPath << ".tmp." << getpid() << "." << std::hash<std::thread::id>()(std::this_thread::get_id());
    std::string tmp = name.str();
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return ERROR_ACCESS_DENIED;
        if (header != nullptr)
            out << "# " << header << "\n";
        for (const auto &[k, v] : kv)
            out << k << " = " << v << "\n";
        out.flush();
        if (!out) {
            unlink(tmp.c_str());
            return ERROR_WRITE_FAULT;
        }
    }
    if (rename(tmp.c_str(), hostPath.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_ACCESS_DENIED;
    }
    return NO_ERROR;
}

APIRET ChangeKeyValues(const std::string &hostPath, const char *header,
                       const std::function<APIRET(KeyValues &)> &fn) {
    if (hostPath.empty())
        return ERROR_NOT_READY;
    Lock lock(hostPath, true);
    if (!lock.held())
        return ERROR_ACCESS_DENIED;
    KeyValues kv;
    ReadKeyValues(hostPath, kv);
    KeyValues before = kv;
    APIRET rc = fn(kv);
    if (rc != NO_ERROR || kv == before)
        return rc;
    return WriteKeyValues(hostPath, kv, header);
}

bool ParseNumber(const std::string &text, uint64_t &value) {
    std::string t = trim(text);
    if (t.empty())
        return false;
    int base = 10;
    size_t i = 0;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        i = 2;
    }
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = v;
    return true;
}

std::string Upper(const std::string &s) {
    std::string u = s;
    for (auto &c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string SettingsPath() { return HostPath("C:\\SPOOL\\BIDI.INI"); }

std::string Setting(const std::string &key, const std::string &absent) {
    KeyValues kv;
    if (!ReadKeyValuesLocked(SettingsPath(), kv))
        return absent;
    auto it = kv.find(key);
    return it != kv.end() ? it->second : absent;
}

APIRET ChangeSettings(const std::function<APIRET(KeyValues &)> &fn) {
    return ChangeKeyValues(SettingsPath(), "The spooler's BIDI settings: what the spooler's BIDI set commands set.",
                           fn);
}

uint32_t InputWord(const Bytes &in, size_t index, uint32_t absent) {
    size_t at = index * 4;
    if (in.size() < at + 4)
        return absent;
    return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
           static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

Bytes Pack(const Answer &a, size_t maxEntries) {
    Bytes out;
    std::vector<const Piece *> pieces;
    if (a.kind == Answer::Raw)
        return a.raw;
    if (a.kind == Answer::Single) {
        pieces.push_back(&a.single);
    } else {
        size_t n = std::min(maxEntries, a.entries.size());
        out.resize(headSize(a));
        if (a.headCount) {
            put32(out, 0, static_cast<uint32_t>(n));
        } else {
            put32(out, 0, a.cTotal);
            put32(out, 4, static_cast<uint32_t>(n));
        }
        for (size_t i = 0; i < n; ++i)
            pieces.push_back(&a.entries[i]);
    }
    std::vector<size_t> starts;
    for (const Piece *p : pieces) {
        starts.push_back(out.size());
        out.insert(out.end(), p->fixed.begin(), p->fixed.end());
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (const auto &[at, s] : pieces[i]->strings) {
            if (at + 4 > pieces[i]->fixed.size())
                continue;
            uint32_t off = 0;
            if (!s.empty()) {
                off = static_cast<uint32_t>(out.size());
                if (a.entryRelative)
                    off = static_cast<uint32_t>(out.size() - starts[i]) & 0xFFFF;
                out.insert(out.end(), s.begin(), s.end());
                out.push_back(0);
            }
            put32(out, starts[i] + at, off);
        }
    }
    return out;
}

size_t FullSize(const Answer &a) {
    switch (a.kind) {
    case Answer::Raw:
        return a.raw.size();
    case Answer::Single:
        return a.single.fixed.size() + stringBytes(a.single);
    case Answer::List: {
        size_t n = headSize(a);
        for (const auto &e : a.entries)
            n += e.fixed.size() + stringBytes(e);
        return n;
    }
    }
    return 0;
}

APIRET Fit(const Answer &a, uint32_t cb, Bytes &out, uint32_t *pcbNeeded) {
    size_t full = FullSize(a);
    *pcbNeeded = static_cast<uint32_t>(std::min<size_t>(full, 0xFFFFFFFFu));
    out.clear();
    if (full <= cb) {
        out = Pack(a);
        return NO_ERROR;
    }
    if (a.kind == Answer::List && cb >= headSize(a)) {
        size_t used = headSize(a), n = 0;
        for (const auto &e : a.entries) {
            size_t need = e.fixed.size() + stringBytes(e);
            if (used + need > cb)
                break;
            used += need;
            ++n;
        }
        out = Pack(a, n);
        return ERROR_MORE_DATA;
    }
    return NERR_BufTooSmall;
}

} // namespace vxspl::bidi
