// The parallel port's settings file and the tool's view of it.
#include "lptport.h"

#include <bidiwire/keyvalues.h>
#include <vprinter.h>

#include <calyx/kernel.h>

#include <time.h>

#include <cctype>
#include <cstdio>
#include <sstream>

namespace lpt {

namespace {

// Keeps the port's settings as plain text pairs and interprets them only when asked. A request
// either takes a snapshot through Load or passes a function to ModifyWith, which reads, changes
// and writes back under one lock. The getters lay the factory values of kKeys over whatever the
// file lacks, so the map holds only what was read or set. SetKey checks a tool's input against
// that same table, or against the channel key patterns, before it takes the lock. Describe prints
// the merged result.
struct Key {
    const char *key;
    const char *factory; // null: no factory value (the key is absent)
    enum Kind { Number, Text, Hex } kind;
    uint32_t max;        // numbers: the largest value accepted
};

// The scalar keys of a port.  Modes are numbered as PARPORT_MODE_*, the
// mode masks have bit (mode - 1) for each mode.
const Key kKeys[] = {
    {"mode", "1", Key::Number, PARPORT_MODE_LAST},
    {"modes", "0x1F", Key::Number, 0x1F},
    {"printer.modes", "0x0F", Key::Number, 0x1F},
    {"idletimeout", "1000", Key::Number, 0xFFFFFFFFu},
    {"reqtimeout", "5000", Key::Number, 0xFFFFFFFFu},
    {"channel", "1", Key::Number, PARPORT_MAX_CHANNEL},
    {"rate", "0", Key::Number, 0xFFFFFFFFu},
    {"shortwrite", "0", Key::Number, 0xFFFFFFFFu},
    {"written", "0", Key::Number, 0xFFFFFFFFu},
    {"read", "0", Key::Number, 0xFFFFFFFFu},
    {"deviceid", nullptr, Key::Text, 0},
    {"deviceid.length", nullptr, Key::Number, 0xFFFF},
};

// Matches the whole name, case included. The pointer leads into the static table, so it stays
// valid for the life of the process.
const Key *findKey(const std::string &k) {
    for (const Key &key : kKeys)
        if (k == key.key)
            return &key;
    return nullptr;
}

// "reply.N" and "pending.N" (hex), "pending.N.due" (a number), N a channel.
bool channelKey(const std::string &k, std::string &base, unsigned &channel, std::string &rest) {
    // For "pending.2.due" the first dot is at 7 and the second at 9, so base is "pending", num "2"
    // and rest "due". The outputs may be partly filled when the answer is false; use them only
    // after true.
    size_t dot = k.find('.');
    if (dot == std::string::npos)
        return false;
    base = k.substr(0, dot);
    if (base != "reply" && base != "replytext" && base != "pending")
        return false;
    size_t end = k.find('.', dot + 1);
    std::string num = k.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
    rest = end == std::string::npos ? "" : k.substr(end + 1);
    // At most three digits, checked here and in the loop below, so std::stoul can neither throw
    // nor overflow.
    if (num.empty() || num.size() > 3)
        return false;
    for (char c : num)
        if (!isdigit(static_cast<unsigned char>(c)))
            return false;
    channel = static_cast<unsigned>(std::stoul(num));
    if (channel > PARPORT_MAX_CHANNEL)
        return false;
    return rest.empty() || (base == "pending" && rest == "due");
}

const std::vector<std::string> &header() {
    static const std::vector<std::string> h = {
        "Parallel port.  One \"key = value\" line per setting; numbers are decimal or",
        "hexadecimal after 0x.  docs/parallel-port.md describes every key.",
    };
    return h;
}

} // namespace

bool ValidPort(const std::string &port) {
    std::string u = vprn::UpperName(port);
    return u == "LPT1" || u == "LPT2" || u == "LPT3";
}

// Does not check the name itself. Load and ModifyWith call ValidPort first, so only the three
// known names become part of a path there; both take an empty result as ERROR_NOT_READY.
std::string StatePath(const std::string &port) {
    return bidiwire::HostPath("C:\\SPOOL\\LPT\\" + vprn::UpperName(port) + ".TXT");
}

uint64_t NowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The factory value stands in only for an absent key. A key that is present but does not parse
// gives 0: "idletimeout = abc" reads as 0, not 1000.
uint32_t Settings::num(const std::string &key) const {
    auto it = kv.find(key);
    std::string v;
    if (it != kv.end())
        v = it->second;
    else if (const Key *k = findKey(key); k && k->factory)
        v = k->factory;
    uint64_t n = 0;
    return bidiwire::ParseNumber(v, n) ? static_cast<uint32_t>(n) : 0;
}

// For values wider than 32 bits, such as due times in milliseconds. Reads decimal digits only, so
// a sign, a space or a 0x prefix makes the whole value 0, and no factory value is consulted.
uint64_t Settings::num64(const std::string &key) const {
    auto it = kv.find(key);
    if (it == kv.end())
        return 0;
    const std::string &v = it->second;
    uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9' || n > UINT64_MAX / 10)
            return 0;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n;
}

std::string Settings::str(const std::string &key) const {
    auto it = kv.find(key);
    if (it != kv.end())
        return it->second;
    const Key *k = findKey(key);
    return k && k->factory ? k->factory : "";
}

void Settings::setNum(const std::string &key, uint32_t v) { kv[key] = std::to_string(v); }

std::vector<uint8_t> Settings::bytes(const std::string &key) const {
    std::vector<uint8_t> b;
    auto it = kv.find(key);
    if (it != kv.end())
        ParseHex(it->second, b);
    return b;
}

// No bytes and no key are the same state, so an emptied value leaves no line behind.
void Settings::setBytes(const std::string &key, const std::vector<uint8_t> &b) {
    if (b.empty())
        kv.erase(key);
    else
        kv[key] = HexOf(b);
}

// Separators are skipped wherever they stand, so "1B 45", "1b:45" and "1B45" all give the bytes 1B
// 45. Text without digits succeeds with no bytes.
bool ParseHex(const std::string &text, std::vector<uint8_t> &out) {
    out.clear();
    int hi = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '-')
            continue;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        if (hi < 0) {
            hi = d;
        } else {
            out.push_back(static_cast<uint8_t>(hi * 16 + d));
            hi = -1;
        }
    }
    // A digit still waiting for its partner means an odd count: "1B4" fails.
    return hi < 0;
}

std::string HexOf(const std::vector<uint8_t> &b) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b) {
        s += kDigits[v >> 4];
        s += kDigits[v & 15];
    }
    return s;
}

uint32_t Load(const std::string &port, Settings &s) {
    if (!ValidPort(port))
        return ERROR_FILE_NOT_FOUND;
    std::string path = StatePath(port);
    if (path.empty())
        return ERROR_NOT_READY;
    bidiwire::FileLock lock(path, false);
    if (!lock.Held())
        return ERROR_ACCESS_DENIED;
    // The result of the read is not looked at; num and str fill in for keys that did not arrive.
    bidiwire::ReadKeyValues(path, s.kv);
    return NO_ERROR;
}

uint32_t ModifyWith(const std::string &port, uint32_t (*fn)(Settings &, void *), void *ctx) {
    if (!ValidPort(port))
        return ERROR_FILE_NOT_FOUND;
    std::string path = StatePath(port);
    if (path.empty())
        return ERROR_NOT_READY;
    // Held until return, across the read, fn and the write. Releasing it in between would let
    // another process's change be overwritten with older values.
    bidiwire::FileLock lock(path, true);
    if (!lock.Held())
        return ERROR_ACCESS_DENIED;
    Settings s;
    bidiwire::ReadKeyValues(path, s.kv);
    KeyValues before = s.kv;
    uint32_t rc = fn(s, ctx);
    // s is a local copy, so a failing fn leaves the file as it was, whatever it changed. Equal
    // maps skip the rewrite.
    if (rc != NO_ERROR || s.kv == before)
        return rc;
    return bidiwire::WriteKeyValues(path, s.kv, header());
}

std::string Describe(const std::string &port, uint32_t *prc) {
    Settings s;
    uint32_t rc = Load(port, s);
    if (prc)
        *prc = rc;
    if (rc != NO_ERROR)
        return std::string();
    std::ostringstream out;
    out << "# " << vprn::UpperName(port) << ": " << StatePath(port) << "\n";
    for (const Key &k : kKeys) {
        if (s.kv.count(k.key))
            out << k.key << " = " << s.kv.at(k.key) << "\n";
        else if (k.factory)
            out << k.key << " = " << k.factory << "\n";
    }
    // The printer's own id is shown as a "#" line because it is not a setting of the port. If the
    // printer's state cannot be loaded, the line is simply left out.
    if (!s.kv.count("deviceid")) {
        vprn::State ps;
        if (vprn::Load(port, ps) == NO_ERROR)
            out << "# deviceid of the printer: " << ps.str("port.deviceid") << "\n";
    }
    // Adds what the table loop did not print, such as the channel keys; the findKey test keeps
    // table keys from appearing twice.
    for (const auto &[k, v] : s.kv)
        if (!findKey(k))
            out << k << " = " << v << "\n";
    return out.str();
}

uint32_t SetKey(const std::string &port, const std::string &key, const std::string &value) {
    std::string base, rest;
    unsigned channel = 0;
    // A bare "reply" or "replytext" means channel 1.
    std::string k = key;
    if (k == "reply" || k == "replytext")
        k += ".1";
    const Key *known = findKey(k);
    bool chan = known == nullptr && channelKey(k, base, channel, rest);
    if (!known && !chan)
        return ERROR_INVALID_NAME;
    // Tested before any parsing, since "-" is also a separator that ParseHex would skip.
    bool remove = value == "-";
    std::string stored = value;
    if (!remove) {
        if (known && known->kind == Key::Number) {
            uint64_t n = 0;
            // Zero is refused for mode alone, as modes count from 1. The text is stored as typed,
            // so a hexadecimal number stays hexadecimal in the file.
            if (!bidiwire::ParseNumber(value, n) || n > known->max || (k == "mode" && n == 0))
                return ERROR_INVALID_DATA;
        } else if (known && known->kind == Key::Text) {
            // The file has one setting per line, so a line break in the value would split it.
            if (value.find_first_of("\r\n") != std::string::npos)
                return ERROR_INVALID_DATA;
        } else if (chan && rest == "due") {
            // Nineteen digits are at most 9999999999999999999, which still fits in 64 bits.
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 19)
                return ERROR_INVALID_DATA;
        } else if (chan && base == "replytext") {
            // Text with \r, \n, \t, \\ and \xHH escapes, kept as its bytes.
            std::vector<uint8_t> b;
            for (size_t i = 0; i < value.size(); ++i) {
                char c = value[i];
                // A backslash that ends the value has nothing to escape and is kept as itself.
                if (c == '\\' && i + 1 < value.size()) {
                    char e = value[++i];
                    if (e == 'r')
                        c = '\r';
                    else if (e == 'n')
                        c = '\n';
                    else if (e == 't')
                        c = '\t';
                    else if (e == 'x') {
                        std::vector<uint8_t> one;
                        // The size test catches two separators, as in \x--, which ParseHex accepts
                        // as no bytes.
                        if (i + 2 >= value.size() || !ParseHex(value.substr(i + 1, 2), one) || one.size() != 1)
                            return ERROR_INVALID_DATA;
                        c = static_cast<char>(one[0]);
                        i += 2;
                    } else {
                        // Covers the doubled backslash; an unknown escape likewise gives the
                        // character after it.
                        c = e;
                    }
                }
                b.push_back(static_cast<uint8_t>(c));
            }
            base = "reply";
            // "replytext" is only an input form: "replytext.2" with the value "OK" is stored as
            // reply.2 = 4F4B.
            k = "reply." + std::to_string(channel);
            stored = HexOf(b);
        } else {
            std::vector<uint8_t> b;
            if (!ParseHex(value, b))
                return ERROR_INVALID_DATA;
            stored = HexOf(b);
        }
    } else if (chan && base == "replytext") {
        // Removal has to be redirected too, because the bytes are kept under "reply.N".
        k = "reply." + std::to_string(channel);
    }
    return Modify(port, [&](Settings &s) -> uint32_t {
        // An empty result also erases the key, in keeping with setBytes.
        if (remove || stored.empty())
            s.kv.erase(k);
        else
            s.kv[k] = stored;
        return NO_ERROR;
    });
}

} // namespace lpt
