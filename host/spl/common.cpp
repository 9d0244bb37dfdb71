// Argument checks, the factory defaults and small helpers shared by the
// spooler's calls.
#include "callermem.h"
#include "spooler.h"

#include <pwd.h>
#include <time.h>
#include <unistd.h>

namespace vxspl {

APIRET CheckComputer(PCSZ psz) {
    if (psz == nullptr)
        return NO_ERROR;
    std::string name;
    if (ReadCallerString(psz, SPL_TEXT_MAX, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // Tested before the backslashes are removed, so a name of just two backslashes does not count
    // as empty and goes on to the comparison.
    if (name.empty())
        return NO_ERROR;
    std::string_view v(name);
    if (v.size() >= 2 && v[0] == '\\' && v[1] == '\\')
        v.remove_prefix(2);
    char host[256] = {};
    // The zeroed array and the size less one keep host terminated even if the name is cut. If
    // gethostname fails, a name that was given ends in ERROR_BAD_NETPATH.
    if (gethostname(host, sizeof host - 1) == 0 && SameName(v, host))
        return NO_ERROR;
    return ERROR_BAD_NETPATH;
}

APIRET ReadName(PCSZ psz, std::string &out) {
    if (psz == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (ReadCallerString(psz, SPL_TEXT_MAX, out) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // An empty text is read without error, so it has to be turned away here.
    return out.empty() ? ERROR_INVALID_PARAMETER : NO_ERROR;
}

APIRET ReadText(PCSZ psz, std::optional<std::string> &out, size_t cchMax) {
    out.reset();
    if (psz == nullptr)
        return NO_ERROR;
    // The text goes into a local first, so a failed read leaves out without a value. An empty text
    // does set out, to "", and so differs from null.
    std::string s;
    if (ReadCallerString(psz, cchMax, s) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    out = std::move(s);
    return NO_ERROR;
}

APIRET ReadDrivData(const void *p, Bytes &out, size_t cbLimit) {
    out.clear();
    if (p == nullptr)
        return ERROR_INVALID_PARAMETER;
    // Two reads are needed: the record's length stands in its first field, and out can be sized
    // only once that is known.
    LONG cb = 0;
    if (ReadCaller(p, &cb, sizeof cb) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // Accepts the bare header up to cbLimit; a negative cb does not pass. The lower bound also
    // keeps the device name check below inside out, as it looks at bytes 8 to 39 of a 40-byte
    // header.
    if (cb < DRIVDATA_HEADER_SIZE || static_cast<size_t>(cb) > cbLimit)
        return ERROR_INVALID_PARAMETER;
    out.resize(static_cast<size_t>(cb));
    if (ReadCaller(p, out.data(), out.size()) != NO_ERROR) {
        out.clear();
        return ERROR_INVALID_PARAMETER;
    }
    // The device name is a text of at most 31 characters.
    if (memchr(out.data() + 8, '\0', 32) == nullptr) {
        out.clear();
        return ERROR_INVALID_PARAMETER;
    }
    return NO_ERROR;
}

bool ValidNewName(const std::string &name, size_t cchMax) {
    if (name.empty() || name.size() > cchMax)
        return false;
    for (unsigned char c : name) {
        // The first two tests drop control characters, the blank and bytes from 0x7F up. Comma and
        // dot matter to the helpers below: SplitList would cut a name at a comma, and DriverPart
        // would turn "A.B" into "A".
        if (c <= ' ' || c >= 0x7F || c == ',' || c == '\\' || c == '/' || c == ':' || c == ';' || c == '*' ||
            c == '?' || c == '"' || c == '.')
            return false;
    }
    return true;
}

std::vector<std::string> SplitList(const std::string &list) {
    std::vector<std::string> out;
    size_t i = 0;
    // The bound is inclusive, so the last item is handled like the others. "A, ,B" gives "A", then
    // a blank item that is dropped, then "B"; i becomes 6, past the size of 5, and the loop ends.
    // An empty list gives no items.
    while (i <= list.size()) {
        size_t j = list.find(',', i);
        if (j == std::string::npos)
            j = list.size();
        size_t a = i, b = j;
        while (a < b && list[a] == ' ')
            ++a;
        while (b > a && list[b - 1] == ' ')
            --b;
        if (b > a)
            out.emplace_back(list, a, b - a);
        i = j + 1;
    }
    return out;
}

std::string DriverPart(const std::string &driverDotDevice) {
    // Cuts at the first dot, so the device part may hold dots of its own: "XKENULL.XKE Null
    // Printer" gives "XKENULL". A text without a dot comes back whole.
    size_t dot = driverDotDevice.find('.');
    return dot == std::string::npos ? driverDotDevice : driverDotDevice.substr(0, dot);
}

namespace {

std::string lookUpUser() {
    struct passwd pw, *res = nullptr;
    char buf[1024];
    // getpwuid_r also returns 0 when the user has no entry, and then leaves res null, so both are
    // tested. An entry too large for buf is an error and leads to the fixed name below.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &res) == 0 && res != nullptr && res->pw_name != nullptr &&
        *res->pw_name != '\0') {
        // pw_name points into buf, which ends with this function, so the name is copied out.
        std::string n = res->pw_name;
        if (n.size() > 32)
            n.resize(32);
        return n;
    }
    return "VXUSER";
}

} // namespace

std::string DefaultUser() {
    // The account does not change while the process runs.
    static const std::string user = lookUpUser();
    return user;
}

// Seconds since 1970 cut to 32 bits; being unsigned, the value lasts until 2106.
uint32_t Now() { return static_cast<uint32_t>(time(nullptr)); }

APIRET CheckEnumArgs(PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                     PVOID pReserved) {
    if (pcReturned == nullptr || pcTotal == nullptr || pcbNeeded == nullptr || pReserved != nullptr)
        return ERROR_INVALID_PARAMETER;
    // A null buffer is fine with size 0, so a caller can ask for the needed size alone. The
    // addresses are only compared with null here, not read or written.
    if (pBuf == nullptr && cbBuf != 0)
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

// ---------------------------------------------------------------------------
// Factory defaults.

namespace {

Bytes makeDrivData(const char *device, uint32_t orientation, uint32_t copies, uint32_t resolution) {
    // The XKE drivers' job settings: signature, orientation, copies and
    // resolution after the 40-byte header.
    Bytes b(DRIVDATA_HEADER_SIZE + 16, 0);
    // cb is the length of the whole record, 40 + 16 = 56, as ReadDrivData expects to find it in
    // the first field.
    LONG cb = static_cast<LONG>(b.size()), version = 1;
    memcpy(b.data(), &cb, 4);
    memcpy(b.data() + 4, &version, 4);
    // At most 31 characters go into the 32-byte field. Byte 39 keeps its zero from the
    // constructor, so even a cut name is terminated and passes the check in ReadDrivData.
    strncpy(reinterpret_cast<char *>(b.data() + 8), device, 31);
    memcpy(b.data() + 40, "XKE1", 4);
    memcpy(b.data() + 44, &orientation, 4);
    memcpy(b.data() + 48, &copies, 4);
    memcpy(b.data() + 52, &resolution, 4);
    return b;
}

// The terminating zero is part of the value: "A4" becomes 3 bytes.
Bytes textValue(const char *s) { return Bytes(s, s + strlen(s) + 1); }

} // namespace

// Lays queue processors, drivers, properties, ports, devices and queues in that order, so names
// are laid before the entries that refer to them. The first failed save ends the work with its
// code; what was laid before stays.
APIRET Store::LayDefaults() {
    APIRET rc = NO_ERROR;
    // NextSeq is asked once and next() counts on from there across all the tables. Starting at 1,
    // the processors get 1 and 2, the drivers 3 and 4, the ports 5 to 10, the devices 11 to 13 and
    // the queues 14 and 15.
    int64_t seq = NextSeq();
    auto next = [&]() { return seq++; };

    const struct {
        const char *name, *path, *types;
    } kQProcs[] = {
        {"VXQPROC", "C:\\CALYX\\DLL\\VXQPROC.QPR", "VX_Q_STD,VX_Q_RAW"},
        {"VXQPLAIN", "C:\\CALYX\\DLL\\VXQPLAIN.QPR", "VX_Q_RAW"},
    };
    for (auto &d : kQProcs) {
        auto p = std::make_unique<QProc>();
        p->name = d.name;
        p->seq = next();
        p->path = d.path;
        p->datatypes = d.types;
        // Saved first, listed second, as with the other kinds below: an object whose save failed
        // does not enter the list in memory.
        if ((rc = SaveQProc(*p)) != NO_ERROR)
            return rc;
        qprocs.push_back(std::move(p));
    }

    const struct {
        const char *name, *path, *devices, *device;
    } kDrivers[] = {
        {"XKENULL", "C:\\CALYX\\DLL\\XKENULL.DRV", "XKE Null Printer,XKE Null Plotter", "XKE Null Printer"},
        {"XKETEXT", "C:\\CALYX\\DLL\\XKETEXT.DRV", "XKE Text Printer", "XKE Text Printer"},
    };
    for (auto &d : kDrivers) {
        auto p = std::make_unique<Driver>();
        p->name = d.name;
        p->seq = next();
        p->path = d.path;
        p->devices = d.devices;
        p->drivdata = makeDrivData(d.device, 0, 1, 300);
        if ((rc = SaveDriver(*p)) != NO_ERROR)
            return rc;
        drivers.push_back(std::move(p));
    }
    {
        // XKENULL's own property defaults; XKETEXT has none.
        auto ps = std::make_unique<PropSet>();
        // Tied to its driver by name, so this must match the entry in kDrivers. A property set
        // takes no sequence number.
        ps->driver = "XKENULL";
        ps->props = {{"FORM", textValue("A4")}, {"ORIENTATION", textValue("PORTRAIT")},
                     {"RESOLUTION", textValue("300")}};
        if ((rc = SaveProps(*ps)) != NO_ERROR)
            return rc;
        propsets.push_back(std::move(ps));
    }

    const struct {
        const char *name, *driver, *path;
    } kPorts[] = {
        {"LPT1", "PARALLEL", "C:\\CALYX\\DLL\\PARALLEL.PDR"},
        {"LPT2", "PARALLEL", "C:\\CALYX\\DLL\\PARALLEL.PDR"},
        {"LPT3", "PARALLEL", "C:\\CALYX\\DLL\\PARALLEL.PDR"},
        {"COM1", nullptr, nullptr},
        {"COM2", nullptr, nullptr},
        {"VXNET1", "HPPD", "C:\\CALYX\\DLL\\HPPD.PDR"},
    };
    for (auto &d : kPorts) {
        auto p = std::make_unique<Port>();
        p->name = d.name;
        p->seq = next();
        // COM1 and COM2 have null here and in path. A null is not assigned, so those fields keep
        // the value a new Port starts with.
        if (d.driver != nullptr)
            p->driver = d.driver;
        if (d.path != nullptr)
            p->path = d.path;
        if ((rc = SavePort(*p)) != NO_ERROR)
            return rc;
        ports.push_back(std::move(p));
    }

    // The port must be a name from kPorts, and drivers joins a driver's name and one of its
    // devices from kDrivers with a dot, the form DriverPart takes apart.
    const struct {
        const char *name, *port, *comment, *drivers;
    } kDevices[] = {
        {"PRINTER1", "LPT1", "XKE null printer on LPT1", "XKENULL.XKE Null Printer"},
        {"PRINTER2", "LPT2", "XKE null printer on LPT2", "XKENULL.XKE Null Printer"},
        {"PRINTER3", "LPT3", "XKE text printer on LPT3", "XKETEXT.XKE Text Printer"},
    };
    for (auto &d : kDevices) {
        auto p = std::make_unique<Device>();
        p->name = d.name;
        p->seq = next();
        p->port = d.port;
        p->comment = d.comment;
        p->drivers = d.drivers;
        p->timeout = 45;
        if ((rc = SaveDevice(*p)) != NO_ERROR)
            return rc;
        devices.push_back(std::move(p));
    }

    // Each queue names a printer from kDevices together with that printer's own port; change one
    // and the other must follow. PRINTER3 gets no queue.
    const struct {
        const char *name, *printer, *port, *comment;
        uint16_t type;
    } kQueues[] = {
        {"VXQUEUE1", "PRINTER1", "LPT1", "Null printer queue", PRQ_TYPE_APPDEFAULT},
        {"VXQUEUE2", "PRINTER2", "LPT2", "Second null printer queue", 0},
    };
    for (auto &d : kQueues) {
        auto q = std::make_unique<Queue>();
        q->name = d.name;
        q->seq = next();
        q->type = d.type;
        q->prproc = "VXQPROC";
        q->comment = d.comment;
        q->printers = d.printer;
        q->driver = "XKENULL.XKE Null Printer";
        // Same arguments as for XKENULL above, so a new queue starts with the same bytes as its
        // driver's own settings.
        q->drivdata = makeDrivData("XKE Null Printer", 0, 1, 300);
        q->ports = d.port;
        if ((rc = SaveQueue(*q)) != NO_ERROR)
            return rc;
        queues.push_back(std::move(q));
    }
    return NO_ERROR;
}

} // namespace vxspl
