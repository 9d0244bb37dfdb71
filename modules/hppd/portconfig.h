// What the port drivers share about a port's settings: the answer of
// SplPdGetPortConfig (the "PORT.KEY = value" settings of one port laid out
// as a CONFIGINFOLIST: the count, one CONFIGINFO a key, then each key name
// and value with its zero, the pointers in it pointing into the caller's
// buffer), and the settings dialog's edit of one port.
#ifndef HPPD_PORTCONFIG_H
#define HPPD_PORTCONFIG_H

#include "safemem.h"

#include <calyx/kernel.h>
#include <calyx/portdrv.h>
#include <calyx/spl.h>
#include <calyx/win.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hppd {

// *pcbBuf gets the size the answer needs; a buffer of cb bytes smaller
// than that answers NERR_BufTooSmall.  The caller has checked pBuf and
// pcbBuf; the answer is written through the checked copy.
inline ULONG PackPortConfig(const std::map<std::string, std::string> &kv, const std::string &port, PVOID pBuf,
                            ULONG cb, PULONG pcbBuf) {
    std::vector<std::pair<std::string, std::string>> items;
    std::string prefix = port + ".";
    for (auto it = kv.lower_bound(prefix); it != kv.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        items.emplace_back(it->first.substr(prefix.size()), it->second);
    size_t head = offsetof(CONFIGINFOLIST, PortConfig) + items.size() * sizeof(CONFIGINFO);
    size_t needed = head;
    for (const auto &[k, v] : items)
        needed += k.size() + 1 + v.size() + 1;
    WriteValue(pcbBuf, static_cast<ULONG>(needed));
    if (needed > cb)
        return NERR_BufTooSmall;
    std::vector<uint8_t> out(needed);
    char *base = static_cast<char *>(pBuf);
    ULONG count = static_cast<ULONG>(items.size());
    memcpy(out.data(), &count, sizeof count);
    size_t at = head;
    for (size_t i = 0; i < items.size(); ++i) {
        CONFIGINFO ci;
        memset(&ci, 0, sizeof ci);
        ci.pszKeyName = base + at;
        memcpy(out.data() + at, items[i].first.c_str(), items[i].first.size() + 1);
        at += items[i].first.size() + 1;
        ci.cbBuf = static_cast<ULONG>(items[i].second.size() + 1);
        ci.pBuf = base + at;
        memcpy(out.data() + at, items[i].second.c_str(), items[i].second.size() + 1);
        at += items[i].second.size() + 1;
        memcpy(out.data() + offsetof(CONFIGINFOLIST, PortConfig) + i * sizeof(CONFIGINFO), &ci, sizeof ci);
    }
    if (!WriteOut(pBuf, out.data(), out.size()))
        return ERROR_INVALID_PARAMETER;
    return NO_ERROR;
}

// What a driver's settings dialog edits: the port and its values by key.
struct SettingsEdit {
    std::string port;
    std::map<std::string, std::string> values;
};

// Shows the driver's settings dialog idDlg (procedure proc, from hmod,
// which is freed afterwards) with the port's values of the given fields,
// the driver's defaults filled in: OK stores what changed through change
// (*flModified TRUE when anything did, or when a default was missing),
// Cancel changes nothing (*flModified FALSE).  read fills a key-value map
// with the driver's settings, addDefaults adds a port's missing keys,
// change runs a function on the settings and writes them back.
template <class Fields, class Read, class Defaults, class Change>
ULONG EditPortSettings(HMODULE hmod, PFNWP proc, ULONG idDlg, const std::string &port, const Fields &fields,
                       Read &&read, Defaults &&addDefaults, Change &&change, PULONG flModified) {
    SettingsEdit edit;
    edit.port = port;
    {
        std::map<std::string, std::string> kv;
        read(kv);
        addDefaults(kv, port);
        for (const auto &f : fields)
            edit.values[f.key] = kv[port + "." + f.key];
    }
    ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, proc, hmod, idDlg, &edit);
    DosFreeModule(hmod);
    if (result != DID_OK) {
        WriteValue(flModified, ULONG(FALSE));
        return NO_ERROR;
    }
    ULONG modified = FALSE;
    APIRET rc = change([&](std::map<std::string, std::string> &kv) {
        size_t before = kv.size();
        addDefaults(kv, port);
        if (kv.size() != before)
            modified = TRUE;
        for (const auto &[key, value] : edit.values) {
            std::string &cur = kv[port + "." + key];
            if (cur != value) {
                cur = value;
                modified = TRUE;
            }
        }
        return APIRET(NO_ERROR);
    });
    if (rc == NO_ERROR)
        WriteValue(flModified, modified);
    return rc;
}

} // namespace hppd

#endif
