// The parallel port LPTn: an IEEE 1284 port with the port's virtual printer
// on it.
//
// The port's settings are a "key = value" file under the host root,
// C:\SPOOL\LPT\<PORT>.TXT, read afresh by every request under a lock shared
// with every process (so "vxspl lpt PORT set KEY VALUE" is seen at once);
// docs/parallel-port.md lists the keys.  What is written goes to the
// printer as the data of a printer job (one job per opening); what the
// printer sends back waits in the file for a reverse read.
#ifndef VXLPT_LPTPORT_H
#define VXLPT_LPTPORT_H

#include <calyx/devdrv.h>
#include <calyx/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lpt {

using KeyValues = std::map<std::string, std::string>;

// "LPT1" to "LPT3" (any case); anything else names no port.
bool ValidPort(const std::string &port);
std::string StatePath(const std::string &port);

// The port's settings (factory values for the keys the file lacks).
struct Settings {
    KeyValues kv;
    uint32_t num(const std::string &key) const;
    std::string str(const std::string &key) const;
    void setNum(const std::string &key, uint32_t v);
    std::vector<uint8_t> bytes(const std::string &key) const; // hex value
    void setBytes(const std::string &key, const std::vector<uint8_t> &b);
};

// Reads the settings; answers 0, ERROR_FILE_NOT_FOUND for a port that does
// not exist, ERROR_NOT_READY without a host root.
uint32_t Load(const std::string &port, Settings &s);
// Reads, lets fn change and writes back when fn answers 0 (under the lock).
template <class Fn> uint32_t Modify(const std::string &port, Fn fn);
uint32_t ModifyWith(const std::string &port, uint32_t (*fn)(Settings &, void *), void *ctx);

// The settings as text (every key, factory values included).
std::string Describe(const std::string &port, uint32_t *prc);
// One key from a tool: ERROR_INVALID_NAME for a key the port does not
// know, ERROR_INVALID_DATA for a value that does not fit the key; "-"
// removes a key (its factory value comes back).
uint32_t SetKey(const std::string &port, const std::string &key, const std::string &value);

bool ParseHex(const std::string &text, std::vector<uint8_t> &out);
std::string HexOf(const std::vector<uint8_t> &b);

// Milliseconds of the wall clock (due times are shared between processes).
uint64_t NowMs();

template <class Fn> uint32_t Modify(const std::string &port, Fn fn) {
    return ModifyWith(
        port, [](Settings &s, void *ctx) -> uint32_t { return (*static_cast<Fn *>(ctx))(s); }, &fn);
}

} // namespace lpt

#endif
