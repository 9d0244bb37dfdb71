// The virtual printer's state: the keys it knows, its factory state, and
// reading and writing the state file of a port.
#include "state_keys.h"
#include "vprinter.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace vprn {

namespace {

// Each row is key, factory value and whether the value is text. Text values are not checked as
// numbers. The form of the factory value matters too: one that starts with 0x makes State::setNum
// write the key in hexadecimal. Describe prints the keys in this order.
const ScalarKey kScalars[] = {
    // The printer as a whole.
    {"online", "1", false},
    {"responding", "1", false},
    {"delay", "0", false},
    {"bidi", "1", false},
    {"busy", "0", false},
    {"poweron", "0", false},
    // BIDI_Q_PORT.
    {"port.caps", "0x00000003", false},
    {"port.protocol", "0x00000001", false},
    {"port.type", "1", false},
    {"port.protocolname", "VXBIDI", true},
    {"port.deviceid", "MFG:VXLABS;MDL:VXLASER 24;CMD:VXPL,XKEPS;CLS:PRINTER;", true},
    {"port.bidilevel", "1", false},
    {"port.adapterlevel", "1", false},
    {"port.maxsend", "4096", false},
    {"port.maxreceive", "4096", false},
    {"port.maxheld", "8", false},
    // BIDI_Q_SW: true end, hold/release, cancel, start and end page; page,
    // job-begin and job-stacked alerts.
    {"sw.job", "0x0000019C", false},
    {"sw.device", "0x00000007", false},
    // BIDI_Q_DEVICE.
    {"device.majorrev", "1", false},
    {"device.minorrev", "2", false},
    {"device.logical", "1", false},
    {"device.physical", "1", false},
    {"device.active", "1", false},
    {"device.reserved", "0", false},
    {"device.extensionrev", "0", false},
    {"device.maxjobscomplete", "16", false},
    {"device.marking", "0", false},
    {"device.color", "0", false},
    {"device.colorlevels", "2", false},
    {"device.duplex", "3", false},
    {"device.lengthunits", "5", false},
    {"device.horizunits", "600", false},
    {"device.vertunits", "600", false},
    {"device.speed", "24", false},
    {"device.speedunits", "0", false},
    {"device.counterunits", "0", false},
    {"device.options", "0", false},
    {"device.language", "0", false},
    {"device.maxpacket", "4096", false},
    {"device.maxcmds", "4", false},
    {"device.memory", "65536", false},
    {"device.name", "VXLASER 24", true},
    {"device.revision", "1.20", true},
    {"device.serial", "VX24-000001", true},
    // BIDI_Q_RESPONSE_FMT / BIDI_RESPONSE_FMT.
    {"response.type", "0x00000007", false},
    {"response.first", "2", false},
    {"response.last", "3", false},
    {"response.offset", "1", false},
    {"response.width", "2", false},
    {"response.reserved", "0", false},
    // BIDI_SETALERT_LEVEL / BIDI_Q_ALERT_LEVEL and the alert types sent.
    {"alertlevel.category", "1", false},
    {"alertlevel.type", "0", false},
    {"alerts.enabled", "0xFFFFFFFF", false},
    // BIDI_PACKET_SIZE, BIDI_SET_PORTDRV.
    {"packetsize", "4096", false},
    {"portdrv.settings", "0", false},
    // Pass-through session: 0 none, 1 open, 2 ended; the wait it was opened with.
    {"passthru.session", "0", false},
    {"passthru.wait", "0", false},
    // The job being printed (0: none) and the next job id the printer gives.
    {"job.current", "0", false},
    {"job.next", "1", false},
    {"job.interpreter", "0", false},
    {"job.spoolerid", "0", false},
    {"job.pages", "0", false},
    {"job.bytes", "0", false},
    {"job.started", "0", false},
    {"job.user", "", true},
    {"job.document", "", true},
    // The last notifications from the spooler.
    {"notify.last", "0", false},
};

// The fields each list may have, with the same text mark. SetKey refuses a list or field that is
// not here. Fields have no factory value of their own: one that is missing from an entry reads as
// 0 or as empty text.
const ListKey kLists[] = {
    {"interp", {{"lu", false}, {"features", false}, {"memory", false}, {"fontcount", false}, {"inputs", false},
                {"outputs", false}, {"horizres", false}, {"vertres", false}, {"name", true}}},
    {"inbin", {{"lu", false}, {"id", false}, {"feed", false}, {"formchar", false}, {"formsize", false},
               {"capacity", false}, {"maxcross", false}, {"maxfeed", false}, {"curcross", false},
               {"curfeed", false}, {"top", false}, {"bottom", false}, {"left", false}, {"right", false},
               {"name", true}, {"form", true}, {"status", false}}},
    {"outbin", {{"lu", false}, {"id", false}, {"positions", false}, {"features1", false}, {"features2", false},
                {"capacity", false}, {"name", true}, {"status", false}}},
    {"font", {{"interp", false}, {"storagetypeid", false}, {"storage", false}, {"reserved", false}, {"id", false},
              {"technology", false}, {"name", true}, {"description", true}}},
    {"storage", {{"type", false}, {"id", false}, {"size", false}, {"avail", false}, {"name", true},
                 {"description", true}}},
    {"jobdone", {{"id", false}, {"interp", false}, {"status", false}, {"time", false}, {"sheets", false},
                 {"impressions", false}}},
    {"jobqueued", {{"id", false}, {"interp", false}, {"status", false}, {"time", false}, {"sheets", false},
                   {"impressions", false}}},
    {"jam", {{"location", false}, {"id", false}}},
    {"operator", {{"code", false}, {"message", true}}},
    {"warning", {{"code", false}, {"message", true}}},
    {"service", {{"code", false}, {"message", true}}},
    {"config", {{"code", false}, {"message", true}}},
    {"supply", {{"location", false}, {"id", false}, {"status", false}}},
    {"supplyalert", {{"code", false}, {"message", true}}},
    {"stat", {{"code", false}, {"value", false}}},
    {"alert", {{"category", false}, {"type", false}, {"interp", false}, {"severity", false}, {"value", false},
               {"job", false}, {"mask", false}, {"message", true}}},
    {"held", {{"command", false}, {"hex", true}}},
};

// key "list.N.field" split; false when it has not that shape.
bool splitListKey(const std::string &key, std::string &list, unsigned &index, std::string &field) {
    // For "inbin.0.status" the dots are at 5 and 7, which gives the list "inbin", index 0 and the
    // field "status". The list and field names are not looked up here; SetKey does that.
    size_t a = key.find('.');
    if (a == std::string::npos)
        return false;
    size_t b = key.find('.', a + 1);
    if (b == std::string::npos || b == a + 1)
        return false;
    std::string num = key.substr(a + 1, b - a - 1);
    // At most four digits, so the index is 0 to 9999 and atoi cannot overflow. The empty index of
    // "jam..id" was already turned away above.
    if (num.size() > 4 || num.find_first_not_of("0123456789") != std::string::npos)
        return false;
    list = key.substr(0, a);
    index = static_cast<unsigned>(std::atoi(num.c_str()));
    field = key.substr(b + 1);
    return !field.empty();
}

// The index is written without leading zeros, so in the sorted map entry 10 comes before entry 2;
// indices() puts that right.
std::string listKey(const std::string &list, unsigned index, const std::string &field) {
    return list + "." + std::to_string(index) + "." + field;
}

} // namespace

// The pointer goes into the static table and stays good for the life of the process; null means
// the key is not a scalar, which callers use to tell list keys apart.
const ScalarKey *FindScalar(const std::string &key) {
    for (const auto &s : kScalars)
        if (key == s.key)
            return &s;
    return nullptr;
}

const ListKey *FindList(const std::string &list) {
    for (const auto &l : kLists)
        if (list == l.name)
            return &l;
    return nullptr;
}

const ScalarKey *ScalarsBegin() { return kScalars; }
// One past the last row, for use as a loop end; it must not be read.
const ScalarKey *ScalarsEnd() { return kScalars + sizeof kScalars / sizeof kScalars[0]; }

// Null for list keys and unknown keys, as against the empty text that is the factory value of
// job.user.
const char *FactoryValue(const std::string &key) {
    const ScalarKey *s = FindScalar(key);
    return s != nullptr ? s->factory : nullptr;
}

// The name becomes part of a file name in StatePath, so dots, slashes, colons and spaces are
// refused; Load and Modify test it before they touch a file.
bool ValidPortName(const std::string &port) {
    if (port.empty() || port.size() > 32)
        return false;
    for (char c : port) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '$' || c == '#';
        if (!ok)
            return false;
    }
    return true;
}

// The factory value stands in only for a missing key. A value that is present but does not parse
// gives 0, although for scalars checkValues has normally replaced it when the file was read.
uint32_t State::num(const std::string &key) const {
    auto it = kv.find(key);
    std::string text;
    if (it != kv.end())
        text = it->second;
    else if (const char *f = FactoryValue(key))
        text = f;
    uint64_t v = 0;
    return ParseNumber(text, v) ? static_cast<uint32_t>(v) : 0;
}

// A key that is present with an empty value gives the empty text, not the factory value.
std::string State::str(const std::string &key) const {
    auto it = kv.find(key);
    if (it != kv.end())
        return it->second;
    const char *f = FactoryValue(key);
    return f != nullptr ? f : "";
}

// Keeps a key in the notation of its factory value: sw.job is written in hexadecimal, packetsize
// in decimal. A key that is not a scalar is written in decimal.
void State::setNum(const std::string &key, uint32_t value) {
    const ScalarKey *s = FindScalar(key);
    bool hex = s != nullptr && std::string(s->factory).rfind("0x", 0) == 0;
    kv[key] = hex ? HexText(value) : std::to_string(value);
}

void State::setStr(const std::string &key, const std::string &value) { kv[key] = value; }

// An entry shows up once for every field it has, and in text order, so the numbers are sorted and
// made unique: jam.10.id, jam.2.id and jam.2.location give 2, 10.
std::vector<unsigned> State::indices(const std::string &list) const {
    std::vector<unsigned> out;
    // The dot belongs to the prefix: without it "supply" would run on into the keys of
    // "supplyalert".
    std::string prefix = list + ".";
    for (auto it = kv.lower_bound(prefix); it != kv.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
        std::string l, f;
        unsigned i;
        if (splitListKey(it->first, l, i, f) && l == list)
            out.push_back(i);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Unlike the scalar form there is no factory value to fall back on: a missing field and one that
// does not parse both read as 0.
uint32_t State::num(const std::string &list, unsigned index, const std::string &field) const {
    auto it = kv.find(listKey(list, index, field));
    uint64_t v = 0;
    return it != kv.end() && ParseNumber(it->second, v) ? static_cast<uint32_t>(v) : 0;
}

std::string State::str(const std::string &list, unsigned index, const std::string &field) const {
    auto it = kv.find(listKey(list, index, field));
    return it != kv.end() ? it->second : std::string();
}

void State::setNum(const std::string &list, unsigned index, const std::string &field, uint32_t value) {
    kv[listKey(list, index, field)] = std::to_string(value);
}

void State::setStr(const std::string &list, unsigned index, const std::string &field, const std::string &value) {
    kv[listKey(list, index, field)] = value;
}

// Takes out all fields of one entry; the others keep their numbers. The dot at the end of the
// prefix keeps entry 1 from taking entry 10 with it.
void State::eraseEntry(const std::string &list, unsigned index) {
    std::string prefix = list + "." + std::to_string(index) + ".";
    // The loop has no increment because erase already answers the next key.
    for (auto it = kv.lower_bound(prefix); it != kv.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = kv.erase(it);
}

// One past the highest number in use, so gaps are not filled: 0 and 2 give 3. Entries added this
// way are therefore in order of age, which QueueAlert relies on. An empty list starts again at 0.
unsigned State::nextIndex(const std::string &list) const {
    auto idx = indices(list);
    return idx.empty() ? 0 : idx.back() + 1;
}

// The scalars come straight from the table, then port.type is set to suit the port name, then the
// lists are laid out. Lists not filled here, such as jam, alert, held and the job lists, start
// empty.
State FactoryState(const std::string &port) {
    State s;
    for (const auto &k : kScalars)
        s.kv[k.key] = k.factory;
    // COM ports get type 2 and names that start with neither COM nor LPT get 3; LPT ports keep the
    // 1 from the table.
    std::string up = UpperName(port);
    if (up.rfind("COM", 0) == 0)
        s.kv["port.type"] = "2";
    else if (up.rfind("LPT", 0) != 0)
        s.kv["port.type"] = "3";

    // Inputs 2 and outputs 1 are the numbers of inbin and outbin entries laid out below; change
    // them together.
    auto interp = [&](unsigned i, uint32_t lu, uint32_t features, uint32_t memory, uint32_t fonts,
                      const char *name) {
        s.setNum("interp", i, "lu", lu);
        s.setNum("interp", i, "features", features);
        s.setNum("interp", i, "memory", memory);
        s.setNum("interp", i, "fontcount", fonts);
        s.setNum("interp", i, "inputs", 2);
        s.setNum("interp", i, "outputs", 1);
        s.setNum("interp", i, "horizres", 600);
        s.setNum("interp", i, "vertres", 600);
        s.setStr("interp", i, "name", name);
    };
    // The font counts have to agree with the font entries below: two of those name interpreter 1
    // and one names interpreter 2.
    interp(0, 1, 0x29, 8192, 2, "VXPL");
    interp(1, 2, 0x0B, 16384, 1, "XKEPS");

    // The largest sizes and the margins are the same for both trays; only the current form
    // differs, and it has to fit within them, as 1048 by 2413 does within 2159 by 3556.
    auto inbin = [&](unsigned i, uint32_t id, uint32_t feed, uint32_t formchar, uint32_t formsize,
                     uint32_t capacity, uint32_t cross, uint32_t feedlen, const char *name, const char *form,
                     uint32_t status) {
        s.setNum("inbin", i, "lu", 0xFF);
        s.setNum("inbin", i, "id", id);
        s.setNum("inbin", i, "feed", feed);
        s.setNum("inbin", i, "formchar", formchar);
        s.setNum("inbin", i, "formsize", formsize);
        s.setNum("inbin", i, "capacity", capacity);
        s.setNum("inbin", i, "maxcross", 2159);
        s.setNum("inbin", i, "maxfeed", 3556);
        s.setNum("inbin", i, "curcross", cross);
        s.setNum("inbin", i, "curfeed", feedlen);
        s.setNum("inbin", i, "top", 50);
        s.setNum("inbin", i, "bottom", 50);
        s.setNum("inbin", i, "left", 50);
        s.setNum("inbin", i, "right", 50);
        s.setStr("inbin", i, "name", name);
        s.setStr("inbin", i, "form", form);
        s.setNum("inbin", i, "status", status);
    };
    inbin(0, 1, 1, 1, 0x01, 250, 2159, 2794, "Tray 1", "Letter", 5);
    inbin(1, 2, 2, 2, 0x82, 10, 1048, 2413, "Manual feed", "Envelope 10", 3);

    // The only output bin, written out directly since no second one shares its values.
    s.setNum("outbin", 0, "lu", 0xFF);
    s.setNum("outbin", 0, "id", 1);
    s.setNum("outbin", 0, "positions", 1);
    s.setNum("outbin", 0, "features1", 0x20);
    s.setNum("outbin", 0, "features2", 0);
    s.setNum("outbin", 0, "capacity", 150);
    s.setStr("outbin", 0, "name", "Top bin");
    s.setNum("outbin", 0, "status", 1);

    auto font = [&](unsigned i, uint32_t interp, uint32_t storage, uint32_t id, uint32_t tech, const char *name,
                    const char *desc) {
        s.setNum("font", i, "interp", interp);
        // Derived, not passed in: a font with storage 0 gets type id 0 and any other gets 1. Here
        // only XKE Roman has a storage, number 2, which is the id of the disk entry below.
        s.setNum("font", i, "storagetypeid", storage == 0 ? 0 : 1);
        s.setNum("font", i, "storage", storage);
        s.setNum("font", i, "reserved", 0);
        s.setNum("font", i, "id", id);
        s.setNum("font", i, "technology", tech);
        s.setStr("font", i, "name", name);
        s.setStr("font", i, "description", desc);
    };
    font(0, 1, 0, 1, 4, "VX Courier", "Fixed pitch, 10 characters per inch");
    font(1, 1, 0, 2, 2, "VX Sans", "Proportional sans serif");
    font(2, 2, 2, 3, 1, "XKE Roman", "Outline serif on the printer's disk");

    auto storage = [&](unsigned i, uint32_t type, uint32_t id, uint32_t size, uint32_t avail, const char *name,
                       const char *desc) {
        s.setNum("storage", i, "type", type);
        s.setNum("storage", i, "id", id);
        s.setNum("storage", i, "size", size);
        s.setNum("storage", i, "avail", avail);
        s.setStr("storage", i, "name", name);
        s.setStr("storage", i, "description", desc);
    };
    // The ids are what the fonts refer to, so renumbering the disk means changing the storage of
    // XKE Roman as well.
    storage(0, 4, 1, 8192, 6144, "Flash", "Resident flash memory");
    storage(1, 2, 2, 65536, 60416, "Disk", "Internal disk");

    // One supply and two counters that start at 0. A counter is found by its code field; its index
    // is only its place in the list.
    s.setNum("supply", 0, "location", 1);
    s.setNum("supply", 0, "id", 1);
    s.setNum("supply", 0, "status", 4);
    s.setNum("stat", 0, "code", 1);
    s.setNum("stat", 0, "value", 0);
    s.setNum("stat", 1, "code", 2);
    s.setNum("stat", 1, "value", 0);
    return s;
}

// For LPT1 the path handed to HostPath is C:\SPOOL\PRINTERS\LPT1.TXT. An empty result means there
// is no place for the file, and Load and Modify then answer ERROR_NOT_READY.
std::string StatePath(const std::string &port) {
    return HostPath("C:\\SPOOL\\PRINTERS\\" + UpperName(port) + ".TXT");
}

namespace {

// Built once and handed to each write of a state file, so the explanation is there again after
// every change.
const std::vector<std::string> &fileHeader() {
    static const std::vector<std::string> h = {
        "Virtual BIDI printer.  One \"key = value\" line per setting; numbers are decimal",
        "or hexadecimal after 0x.  docs/virtual-printer.md describes every key.",
    };
    return h;
}

// Keys that checkValues holds to 0 or 1 on top of the number check; a new on/off key has to be
// added here as well as to kScalars.
bool isFlag(const std::string &key) {
    return key == "online" || key == "responding" || key == "bidi" || key == "busy" || key == "poweron";
}

// The number keys of a state file that was read: a value that does not
// parse (or is past 32 bits), a flag other than 0 or 1, and a missing key
// take the factory value.
void checkValues(State &state, const std::map<std::string, int> &lines, std::vector<std::string> *notes) {
    // Goes by the table, not by the file, so that missing keys are noticed. Numbers in list
    // entries and keys that are not in the table are not looked at.
    for (const ScalarKey *k = ScalarsBegin(); k != ScalarsEnd(); ++k) {
        auto it = state.kv.find(k->key);
        if (it == state.kv.end()) {
            // The key is noted but not added to the map: State::num and State::str find the
            // factory value by themselves.
            if (notes)
                notes->push_back(std::string("key ") + k->key + " is missing; the factory value " +
                                 (*k->factory ? k->factory : "\"\"") + " is used");
            continue;
        }
        if (k->text)
            continue;
        uint64_t v = 0;
        // busy = 2 parses but is more than 1, so it falls back to the factory 0; delay = 2 stays
        // as it is.
        bool good = ParseNumber(it->second, v) && (!isFlag(k->key) || v <= 1);
        if (good)
            continue;
        if (notes) {
            // The line number comes from the reader; a key it has no line for gets the warning
            // without one.
            auto l = lines.find(k->key);
            std::string where = l != lines.end() ? "line " + std::to_string(l->second) + ": " : "";
            notes->push_back(where + k->key + " = " + it->second +
                             (isFlag(k->key) ? " is not 0 or 1" : " is not a number from 0 to 0xFFFFFFFF") +
                             "; the factory value " + k->factory + " is used");
        }
        // Mends the copy in memory only. The file keeps the bad value until a Modify that really
        // changes something writes the whole state back.
        it->second = k->factory;
    }
}

// The caller must hold the lock on path. Nothing is written here: created tells the caller that
// the file is missing and that state is the factory one, so that the caller can write it under its
// own lock.
APIRET loadLocked(const std::string &port, const std::string &path, State &state, bool &created,
                  std::vector<std::string> *notes) {
    created = false;
    std::map<std::string, int> lines;
    ReadStatus st = ReadKeyValuesChecked(path, state.kv, notes, &lines);
    // A file that is there but was refused is not replaced by factory values, so whatever its
    // owner wrote stays; the notes can say why.
    if (st == ReadStatus::Refused)
        return ERROR_NOT_READY;
    if (st == ReadStatus::Missing) {
        state = FactoryState(port);
        created = true;
        return NO_ERROR;
    }
    checkValues(state, lines, notes);
    return NO_ERROR;
}

} // namespace

// Reads under a lock for reading, and takes the lock for writing only when the file has to be
// created, so that ordinary readers need not wait for one another.
APIRET Load(const std::string &port, State &state, std::vector<std::string> *notes) {
    if (!ValidPortName(port))
        return ERROR_FILE_NOT_FOUND;
    std::string path = StatePath(port);
    if (path.empty())
        return ERROR_NOT_READY;
    bool created = false;
    {
        // Lives only in this block: it has to be released before the lock for writing is taken on
        // the same path below.
        FileLock lock(path, false);
        if (!lock.Held())
            return ERROR_ACCESS_DENIED;
        APIRET rc = loadLocked(port, path, state, created, notes);
        if (rc != NO_ERROR)
            return rc;
    }
    if (created) {
        // Lay out the factory state so that it can be seen and edited.
        FileLock lock(path, true);
        // Between the two locks another process may have created the file, so it is read again. If
        // it is there now its contents win and the factory state made above is dropped; writing
        // without looking would wipe out the other's changes.
        KeyValues existing;
        ReadStatus st = ReadKeyValuesChecked(path, existing, nullptr, nullptr);
        if (st == ReadStatus::Missing)
            WriteKeyValues(path, state.kv, fileHeader());
        else if (st == ReadStatus::Read)
            state.kv = existing;
        else
            return ERROR_NOT_READY;
    }
    return NO_ERROR;
}

// Reads, changes and writes under one lock for writing, so two changes made at once cannot lose
// one another. fn works on a copy in memory, and an error from it drops every change it made and
// is what the caller gets.
APIRET Modify(const std::string &port, const std::function<APIRET(State &)> &fn) {
    if (!ValidPortName(port))
        return ERROR_FILE_NOT_FOUND;
    std::string path = StatePath(port);
    if (path.empty())
        return ERROR_NOT_READY;
    FileLock lock(path, true);
    if (!lock.Held())
        return ERROR_ACCESS_DENIED;
    State state;
    bool created = false;
    APIRET lrc = loadLocked(port, path, state, created, nullptr);
    if (lrc != NO_ERROR)
        return lrc;
    // Taken after the values were mended, so mending alone does not count as a change below.
    KeyValues before = state.kv;
    APIRET rc = fn(state);
    if (rc != NO_ERROR) {
        // A failed change still leaves a new port its file, with the factory state as it was
        // before fn ran.
        if (created)
            WriteKeyValues(path, before, fileHeader());
        return rc;
    }
    // A change that changes nothing leaves the file alone; a state just created is written even
    // so.
    if (!created && state.kv == before)
        return NO_ERROR;
    return WriteKeyValues(path, state.kv, fileHeader());
}

// With an error the text holds just the heading and the warnings, or is empty when there are none;
// VprinterShow tells the two apart by that. prc may be null.
std::string Describe(const std::string &port, APIRET *prc) {
    State st;
    std::vector<std::string> notes;
    APIRET rc = Load(port, st, &notes);
    if (prc != nullptr)
        *prc = rc;
    std::ostringstream out;
    out << "# " << UpperName(port) << ": " << StatePath(port) << "\n";
    for (const auto &n : notes)
        out << "# warning: " << n << "\n";
    if (rc != NO_ERROR)
        return notes.empty() ? std::string() : out.str();
    // Every scalar is printed, in table order; one that the file lacks shows its factory value.
    for (const auto &k : kScalars)
        out << k.key << " = " << st.str(k.key) << "\n";
    // Then what is left, in the sorted order of the map: the list entries, and keys the printer
    // does not know, so that a mistyped key can be seen.
    for (const auto &[k, v] : st.kv) {
        if (FindScalar(k) != nullptr)
            continue;
        out << k << " = " << v << "\n";
    }
    return out.str();
}

// Queues an alert for BIDI_WAIT_ALERT when its type is enabled.
void QueueAlert(State &s, uint32_t type, uint32_t severity, uint32_t value, uint32_t mask,
                const std::string &message) {
    // Bit n of alerts.enabled stands for type n: type 3 is dropped when 0x8 is off. Types from 32
    // up have no bit and always go in; the test for that comes first because shifting a 32-bit
    // value that far is undefined.
    uint32_t enabled = s.num("alerts.enabled");
    if (type < 32 && (enabled & (1u << type)) == 0)
        return;
    // Ascending, and new alerts get the highest number, so the front is the oldest.
    auto idx = s.indices("alert");
    // The printer holds at most 64 alerts; the oldest make room.
    while (idx.size() >= 64) {
        // With 0 to 63 in the queue, 0 goes and the new alert becomes 64, which keeps the count at
        // 64. The loop, rather than a single test, also brings down a longer list from an edited
        // file.
        s.eraseEntry("alert", idx.front());
        idx.erase(idx.begin());
    }
    unsigned i = s.nextIndex("alert");
    s.setNum("alert", i, "category", PRTALERT_CATEGORY_CORE);
    s.setNum("alert", i, "type", type);
    s.setNum("alert", i, "interp", 0xFE);
    s.setNum("alert", i, "severity", severity);
    s.setNum("alert", i, "value", value);
    // The job being printed when the alert is raised, 0 when there is none; it does not change
    // with later jobs.
    s.setNum("alert", i, "job", s.num("job.current"));
    s.setNum("alert", i, "mask", mask);
    s.setStr("alert", i, "message", message);
}

// Works out what the key is and checks the value before it takes the lock, so a bad request never
// touches the file. The change and the alerts that follow from it then go through a single Modify
// and are saved together or not at all.
APIRET SetKey(const std::string &port, const std::string &key, const std::string &value) {
    // The file has one setting per line; a line break in a value would begin another one.
    if (value.find_first_of("\r\n") != std::string::npos)
        return ERROR_INVALID_DATA;
    // A lone "-" is the order to remove the key, so it cannot be stored as a value this way. A
    // scalar that is removed reads as its factory value again.
    bool remove = value == "-";
    std::string list, field;
    unsigned index = 0;
    bool text = false;
    if (const ScalarKey *s = FindScalar(key)) {
        text = s->text;
    } else if (splitListKey(key, list, index, field)) {
        const ListKey *l = FindList(list);
        if (l == nullptr)
            return ERROR_INVALID_NAME;
        auto f = std::find_if(l->fields.begin(), l->fields.end(),
                              [&](const ListField &lf) { return field == lf.name; });
        if (f == l->fields.end())
            return ERROR_INVALID_NAME;
        text = f->text;
    } else {
        // "list.N" alone removes the entry.
        size_t dot = key.find('.');
        // For "jam.0" with "-" the list is "jam" and the number "0". With any other value a key of
        // this shape is refused.
        if (remove && dot != std::string::npos && FindList(key.substr(0, dot)) != nullptr) {
            std::string num = key.substr(dot + 1);
            if (!num.empty() && num.size() <= 4 && num.find_first_not_of("0123456789") == std::string::npos) {
                unsigned i = static_cast<unsigned>(std::atoi(num.c_str()));
                // The captures by reference are good because Modify calls the function before it
                // returns. Removing an entry that is not there changes nothing and answers
                // NO_ERROR.
                return Modify(port, [&](State &s) {
                    s.eraseEntry(key.substr(0, dot), i);
                    return APIRET(NO_ERROR);
                });
            }
        }
        return ERROR_INVALID_NAME;
    }
    // Stays 0 for text and for removal; the online and status tests below use it, and both are
    // number fields.
    uint64_t number = 0;
    if (!remove && !text && !ParseNumber(value, number))
        return ERROR_INVALID_DATA;
    return Modify(port, [&](State &s) {
        bool isNew = false;
        // Must be found out before the value is stored, since afterwards the entry would always be
        // present.
        if (!list.empty()) {
            auto present = s.indices(list);
            isNew = std::find(present.begin(), present.end(), index) == present.end();
        }
        // The old values are needed to tell a real change from the same value set again, so they
        // too are read before the store.
        uint32_t oldStatus = !list.empty() && field == "status" ? s.num(list, index, "status") : 0;
        uint32_t oldOnline = s.num("online");
        if (remove)
            s.kv.erase(key);
        else
            s.kv[key] = value;
        // Taking something away raises no alert, not even when it is the online key.
        if (remove)
            return APIRET(NO_ERROR);
        // What the printer reports on its own when a tester changes it.
        if (key == "online" && (number != 0) != (oldOnline != 0))
            QueueAlert(s, number != 0 ? PRTALERT_TYPE_ONLINE : PRTALERT_TYPE_OFFLINE, 1, 0, 0xFFFFFFFF,
                       number != 0 ? "Printer on line" : "Printer off line");
        // A jam is reported once, with the first field set for its entry: jam.0.location raises
        // the alert and jam.0.id after it does not.
        if (isNew && list == "jam")
            QueueAlert(s, PRTALERT_TYPE_JAM, 2, 0, PRTALERT_Q_JAMS, "Paper jam");
        // Here and below the message is read from the entry as it stands now, so it is in the
        // alert only if it is the first field set. Setting operator.0.code first sends an empty
        // text, and the message set later sends nothing.
        if (isNew && list == "operator")
            QueueAlert(s, PRTALERT_TYPE_OPERATOR, 2, 0, PRTALERT_Q_OPERATOR, s.str(list, index, "message"));
        if (isNew && list == "config")
            QueueAlert(s, PRTALERT_TYPE_CONFIG, 0, 0, PRTALERT_Q_CONFIG, s.str(list, index, "message"));
        if (isNew && list == "supplyalert")
            QueueAlert(s, PRTALERT_TYPE_SUPPLIES, 2, 0, PRTALERT_Q_SUPPLIES, s.str(list, index, "message"));
        if (isNew && list == "warning")
            QueueAlert(s, PRTALERT_TYPE_OTHER, 1, 0, PRTALERT_Q_WARNING, s.str(list, index, "message"));
        if (isNew && list == "service")
            QueueAlert(s, PRTALERT_TYPE_OTHER, 3, 0, PRTALERT_Q_SERVICE, s.str(list, index, "message"));
        // Only the step from off to on counts: setting the same status again raises nothing, while
        // clearing the bit and setting it once more does. Other lists with a status field, such as
        // supply, raise no alert.
        if (field == "status" && (number & PRTSTATUS_ALERT_ACTIVE) != 0 && (oldStatus & PRTSTATUS_ALERT_ACTIVE) == 0) {
            if (list == "inbin")
                QueueAlert(s, PRTALERT_TYPE_INPUT, 2, s.num(list, index, "id"), PRTALERT_Q_INPUTS,
                           s.str(list, index, "name"));
            else if (list == "outbin")
                QueueAlert(s, PRTALERT_TYPE_OUTPUT, 2, s.num(list, index, "id"), PRTALERT_Q_OUTPUTS,
                           s.str(list, index, "name"));
        }
        return APIRET(NO_ERROR);
    });
}

} // namespace vprn
