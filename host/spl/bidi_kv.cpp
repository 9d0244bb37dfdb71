// The spooler's BIDI settings file (C:\SPOOL\BIDI.INI).
#include "bidi_route.h"

namespace vxspl::bidi {

std::string SettingsPath() { return HostPath("C:\\SPOOL\\BIDI.INI"); }

// An unreadable file and a missing key both give absent, but a key stored with an empty value
// gives the empty string. The lookup uses key exactly as passed, so callers upper-case names
// first.
std::string Setting(const std::string &key, const std::string &absent) {
    KeyValues kv;
    if (!ReadKeyValuesLocked(SettingsPath(), kv))
        return absent;
    auto it = kv.find(key);
    return it != kv.end() ? it->second : absent;
}

APIRET ChangeSettings(const std::function<APIRET(KeyValues &)> &fn) {
    return ChangeKeyValues(SettingsPath(), {"The spooler's BIDI settings: what the spooler's BIDI set commands set."},
                           fn);
}

} // namespace vxspl::bidi
