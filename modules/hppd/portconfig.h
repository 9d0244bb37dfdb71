// The answer of SplPdGetPortConfig, shared by the port drivers: the
// "PORT.KEY = value" settings of one port laid out as a CONFIGINFOLIST
// (the count, one CONFIGINFO a key, then each key name and value with its
// zero), the pointers in it pointing into the caller's buffer.
#ifndef HPPD_PORTCONFIG_H
#define HPPD_PORTCONFIG_H

#include "safemem.h"

#include <calyx/portdrv.h>
#include <calyx/spl.h>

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

} // namespace hppd

#endif
