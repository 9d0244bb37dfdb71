// Crafted BIDI answers ("vxspl bidi-answer"): the exact bytes, and if asked
// the return code and needed length, that every query of a command on a
// device answers from now on.  They live in C:\SPOOL\BIDIANSW.INI, one line
// per device and command:
//
//   0x800B:LPT1 = hex=0300000001000000;rc=234;needed=6000
//
// so that every process of the host (a running prnprobe included) answers
// them from its next query on.
#include "bidi_route.h"
#include "callermem.h"

#include <cstdio>

namespace vxspl::bidi {

namespace {

const char *kHeader = "Crafted BIDI answers: COMMAND:DEVICE = hex=BYTES[;rc=RC][;needed=N]";

// Set, find and clear must build the same key, so all three come here: command 0x800B on device
// "lpt1" gives "0x800B:LPT1". The device is upper-cased, so its case never matters.
std::string keyOf(const std::string &device, uint32_t command) {
    char cmd[16];
    snprintf(cmd, sizeof cmd, "0x%04X", command);
    return std::string(cmd) + ":" + Upper(device);
}

// A device name a crafted answer can be filed under.
bool fileable(const std::string &device) {
    // The same limit as the 259 characters that set and clear read from the caller.
    if (device.size() > 259)
        return false;
    // The name becomes part of a key on a one-line "key = value" entry, so a line break or an
    // equals sign in it would split the entry in the wrong place.
    for (unsigned char c : device)
        if (c < 0x20 || c == '=' || c == 0x7F)
            return false;
    // An empty name is allowed: it files the answer for calls that name no device, under a key
    // such as "0x800B:".
    return device.empty() || (device.front() != ' ' && device.back() != ' ');
}

// Splits the value at semicolons: "hex=0300;rc=234" gives the bytes 03 00 and rc 234, with
// hasNeeded left false. Bad hex fails the whole value, while an unknown item or an unreadable
// number is just skipped.
bool parse(const std::string &value, Crafted &out) {
    out = Crafted();
    size_t at = 0;
    // An empty value still makes one pass with an empty item, and at then moves past the end,
    // which stops the loop.
    while (at <= value.size()) {
        size_t end = value.find(';', at);
        if (end == std::string::npos)
            end = value.size();
        std::string item = value.substr(at, end - at);
        size_t eq = item.find('=');
        std::string k = item.substr(0, eq), v = eq == std::string::npos ? "" : item.substr(eq + 1);
        uint64_t n = 0;
        if (k == "hex") {
            Bytes bytes;
            if (!DecodeHex(v, bytes))
                return false;
            // Repeated hex items add up to one answer instead of replacing each other.
            out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        } else if (k == "rc" && ParseNumber(v, n)) {
            out.hasRc = true;
            out.rc = static_cast<uint32_t>(n);
        } else if (k == "needed" && ParseNumber(v, n)) {
            out.hasNeeded = true;
            out.needed = static_cast<uint32_t>(n);
        }
        at = end + 1;
    }
    return true;
}

} // namespace

std::string CraftedPath() { return HostPath("C:\\SPOOL\\BIDIANSW.INI"); }

// Also false when the stored hex is malformed; PrtQuery and PrtSet then carry on along their
// normal route.
bool FindCrafted(const std::string &device, uint32_t command, Crafted &out) {
    std::string path = CraftedPath();
    if (path.empty())
        return false;
    KeyValues kv;
    // Read afresh on each call, with nothing cached, so a change made by another process is seen.
    if (!ReadKeyValuesLocked(path, kv))
        return false;
    auto it = kv.find(keyOf(device, command));
    return it != kv.end() && parse(it->second, out);
}

} // namespace vxspl::bidi

using namespace vxspl::bidi;

CALYX_EXTERN_C APIRET APIENTRY CalyxBidiAnswerSet(PCSZ pszDevice, ULONG ulCommand, const BYTE *pbAnswer, ULONG cb,
                                                  BOOL fRc, ULONG rc, BOOL fNeeded, ULONG cbNeeded) {
    std::string device;
    if (pszDevice != nullptr && vxspl::ReadCallerString(pszDevice, 259, device) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // The size is checked before the buffer below is allocated from it.
    if (!fileable(device) || cb > 65536)
        return ERROR_INVALID_PARAMETER;
    Bytes bytes(cb);
    if (vxspl::ReadCaller(pbAnswer, bytes.data(), cb) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    static const char digits[] = "0123456789ABCDEF";
    std::string value = "hex=";
    for (uint8_t c : bytes) {
        // High half first: 0x3A becomes "3A".
        value.push_back(digits[c >> 4]);
        value.push_back(digits[c & 15]);
    }
    if (fRc)
        value += ";rc=" + std::to_string(rc);
    if (fNeeded)
        value += ";needed=" + std::to_string(cbNeeded);
    std::string path = CraftedPath();
    if (path.empty())
        return ERROR_NOT_READY;
    return ChangeKeyValues(path, {kHeader}, [&](KeyValues &kv) {
        // An earlier answer under the same key is replaced as a whole, its rc and needed included.
        kv[keyOf(device, ulCommand)] = value;
        return APIRET(NO_ERROR);
    });
}

CALYX_EXTERN_C APIRET APIENTRY CalyxBidiAnswerClear(PCSZ pszDevice, ULONG ulCommand) {
    std::string device;
    if (pszDevice != nullptr && vxspl::ReadCallerString(pszDevice, 259, device) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    std::string path = CraftedPath();
    if (path.empty())
        return ERROR_NOT_READY;
    // Set inside the callback, and only looked at once the change itself has succeeded.
    bool found = false;
    APIRET rc = ChangeKeyValues(path, {kHeader}, [&](KeyValues &kv) {
        found = kv.erase(keyOf(device, ulCommand)) != 0;
        return APIRET(NO_ERROR);
    });
    if (rc != NO_ERROR)
        return rc;
    return found ? NO_ERROR : ERROR_FILE_NOT_FOUND;
}
