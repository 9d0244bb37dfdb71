// A VXSPL whose port and control-panel entry points answer the codes a test
// gives them, for the codes no real situation of the host's spooler
// produces (a code with high bits set, ERROR_MORE_DATA on a first call,
// ERROR_NOT_ENOUGH_MEMORY ...).
//
// VXTEST_CODES lists, per ordinal, the codes its calls answer in turn (the
// last one repeats): "410=234,0;614=65623".  An ordinal not listed answers
// 0.  A call with a size address gets VXTEST_NEEDED (default 64) there.  A
// query answering 0 into a buffer large enough fills it with a small fixed
// answer (SplQueryPort: port VXTEST, no driver, converter VXCNV, mode
// VXTEST_MODE (default 3), priority 5).  With VXTEST_LOG naming a file,
// every call appends a line with its ordinal and what it was handed: texts
// quoted ("(null)" for a null pointer), numbers in decimal, a buffer as
// "buf"/"nobuf", and SplSetPort's buffer as its bytes in hexadecimal.
#include <calyx/module.h>
#include <calyx/spl.h>
#include <calyx/splpriv.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_lock;
std::map<ULONG, size_t> g_calls;

// The binding frees the module after every call; the module stays mapped
// so that the calls are counted across them.
__attribute__((constructor)) void pinModule() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&pinModule), &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

ULONG envNumber(const char *name, ULONG absent) {
    const char *v = getenv(name);
    return v != nullptr && *v != 0 ? static_cast<ULONG>(strtoul(v, nullptr, 0)) : absent;
}

// The code of this call of the ordinal.
ULONG next(ULONG ordinal) {
    std::lock_guard<std::mutex> g(g_lock);
    size_t n = g_calls[ordinal]++;
    const char *given = getenv("VXTEST_CODES");
    if (given == nullptr)
        return 0;
    std::string s = given;
    std::string key = std::to_string(ordinal) + "=";
    size_t at = 0;
    while (at < s.size()) {
        size_t end = s.find(';', at);
        if (end == std::string::npos)
            end = s.size();
        std::string item = s.substr(at, end - at);
        if (item.rfind(key, 0) == 0) {
            std::vector<ULONG> codes;
            std::string list = item.substr(key.size());
            size_t p = 0;
            while (p <= list.size()) {
                size_t c = list.find(',', p);
                if (c == std::string::npos)
                    c = list.size();
                codes.push_back(static_cast<ULONG>(strtoul(list.substr(p, c - p).c_str(), nullptr, 0)));
                p = c + 1;
            }
            return codes.empty() ? 0 : codes[n < codes.size() ? n : codes.size() - 1];
        }
        at = end + 1;
    }
    return 0;
}

std::string str(PCSZ p) {
    if (p == nullptr)
        return "(null)";
    std::string r(1, '"');
    r.append(p);
    r.push_back('"');
    return r;
}
std::string num(ULONG v) { return std::to_string(v); }
std::string buf(const void *p) { return p == nullptr ? "nobuf" : "buf"; }

void log(ULONG ordinal, const std::vector<std::string> &args) {
    const char *path = getenv("VXTEST_LOG");
    if (path == nullptr || *path == 0)
        return;
    std::string line = std::to_string(ordinal);
    for (const auto &a : args)
        line += " " + a;
    line += "\n";
    std::lock_guard<std::mutex> g(g_lock);
    if (FILE *f = fopen(path, "a")) {
        fputs(line.c_str(), f);
        fclose(f);
    }
}

void needed(PULONG pcbNeeded) {
    if (pcbNeeded != nullptr)
        *pcbNeeded = envNumber("VXTEST_NEEDED", 64);
}

void putText(PVOID pBuf, ULONG cbBuf, const char *text) {
    if (pBuf != nullptr && cbBuf > strlen(text))
        memcpy(pBuf, text, strlen(text) + 1);
}

APIRET APIENTRY CreatePort(PCSZ c, PCSZ p, PCSZ d, ULONG v, PVOID b, ULONG cb) {
    log(VXSPL_ORD_SPLCREATEPORT, {str(c), str(p), str(d), num(v), buf(b), num(cb)});
    return next(VXSPL_ORD_SPLCREATEPORT);
}
APIRET APIENTRY DeletePort(PCSZ c, PCSZ p) {
    log(VXSPL_ORD_SPLDELETEPORT, {str(c), str(p)});
    return next(VXSPL_ORD_SPLDELETEPORT);
}

APIRET APIENTRY QueryPort(PCSZ c, PCSZ p, ULONG l, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    log(VXSPL_ORD_SPLQUERYPORT, {str(c), str(p), num(l), buf(pBuf), num(cbBuf)});
    ULONG rc = next(VXSPL_ORD_SPLQUERYPORT);
    needed(pcbNeeded);
    if (rc == 0 && pBuf != nullptr && cbBuf >= sizeof(PRPORTINFO2) + 16) {
        char *b = static_cast<char *>(pBuf);
        PRPORTINFO2 r{};
        strcpy(b + sizeof r, "VXTEST");
        strcpy(b + sizeof r + 7, "VXCNV");
        r.pszPortName = b + sizeof r;
        r.pszPortDriver = nullptr;
        r.pszProtocolConverter = b + sizeof r + 7;
        r.ulMode = envNumber("VXTEST_MODE", 3);
        r.ulPriority = 5;
        memcpy(b, &r, sizeof r);
    }
    return rc;
}

APIRET APIENTRY SetPort(PCSZ c, PCSZ p, ULONG l, PVOID b, ULONG cb, ULONG parm) {
    std::string bytes;
    for (ULONG i = 0; b != nullptr && i < cb && i < 64; ++i) {
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", static_cast<const unsigned char *>(b)[i]);
        bytes += hex;
    }
    log(VXSPL_ORD_SPLSETPORT, {str(c), str(p), num(l), num(cb), bytes, num(parm)});
    return next(VXSPL_ORD_SPLSETPORT);
}

APIRET APIENTRY QueryPath(PCSZ c, PCSZ q, ULONG l, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    log(VXSPL_ORD_SPLQUERYPATH, {str(c), str(q), num(l), buf(pBuf), num(cbBuf)});
    ULONG rc = next(VXSPL_ORD_SPLQUERYPATH);
    needed(pcbNeeded);
    if (rc == 0)
        putText(pBuf, cbBuf, "C:\\VXTEST");
    return rc;
}

APIRET APIENTRY GetPortFromQ(PCSZ c, PCSZ q, ULONG l, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    log(VXSPL_ORD_SPLGETPORTFROMQ, {str(c), str(q), num(l), buf(pBuf), num(cbBuf)});
    ULONG rc = next(VXSPL_ORD_SPLGETPORTFROMQ);
    needed(pcbNeeded);
    if (rc == 0 && pBuf != nullptr && cbBuf >= sizeof(ULONG))
        memset(pBuf, 0, sizeof(ULONG));
    return rc;
}

APIRET APIENTRY RegisterPanel(PCSZ n, PCSZ path, ULONG fl, PCSZ r, ULONG v) {
    log(VXSPL_ORD_SPLREGISTERCONTROLPANEL, {str(n), str(path), num(fl), str(r), num(v)});
    return next(VXSPL_ORD_SPLREGISTERCONTROLPANEL);
}

APIRET APIENTRY PanelList(PCSZ c, PCSZ p, PCSZ d, ULONG caps, PSZ pszList, ULONG cbBuf, PULONG pcbNeeded) {
    log(VXSPL_ORD_SPLGETCONTROLPANELLIST, {str(c), str(p), str(d), num(caps), buf(pszList), num(cbBuf)});
    ULONG rc = next(VXSPL_ORD_SPLGETCONTROLPANELLIST);
    needed(pcbNeeded);
    if (rc == 0)
        putText(pszList, cbBuf, "VXTEST");
    return rc;
}

APIRET APIENTRY QueryPanel(PCSZ c, PCSZ p, PCSZ d, PCSZ n, ULONG caps, PULONG pulOptions) {
    log(VXSPL_ORD_SPLQUERYCONTROLPANEL, {str(c), str(p), str(d), str(n), num(caps), buf(pulOptions)});
    ULONG rc = next(VXSPL_ORD_SPLQUERYCONTROLPANEL);
    if (pulOptions != nullptr)
        *pulOptions = envNumber("VXTEST_OPTIONS", 0);
    return rc;
}

APIRET APIENTRY DisplayPanel(PCSZ c, PCSZ p, PCSZ d, PCSZ n, HAB hab, ULONG caps) {
    log(VXSPL_ORD_SPLDISPLAYCONTROLPANEL, {str(c), str(p), str(d), str(n), hab != 0 ? "hab" : "nohab", num(caps)});
    return next(VXSPL_ORD_SPLDISPLAYCONTROLPANEL);
}

const CALYXEXPORT kCodedExports[] = {
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLQUERYPORT, "SPLQUERYPORT", QueryPort),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLSETPORT, "SPLSETPORT", SetPort),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLQUERYPATH, "SPLQUERYPATH", QueryPath),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLCREATEPORT, "SPLCREATEPORT", CreatePort),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLDELETEPORT, "SPLDELETEPORT", DeletePort),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLREGISTERCONTROLPANEL, "SPLREGISTERCONTROLPANEL", RegisterPanel),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLQUERYCONTROLPANEL, "SPLQUERYCONTROLPANEL", QueryPanel),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLDISPLAYCONTROLPANEL, "SPLDISPLAYCONTROLPANEL", DisplayPanel),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLGETPORTFROMQ, "SPLGETPORTFROMQ", GetPortFromQ),
    CALYX_EXPORT_ENTRY(VXSPL_ORD_SPLGETCONTROLPANELLIST, "SPLGETCONTROLPANELLIST", PanelList),
};

} // namespace

CALYX_EXPORT_TABLE(kCodedExports);
