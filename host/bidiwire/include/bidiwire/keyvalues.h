// Key = value files under the host root: the state files of the virtual
// printers, the port drivers' settings and the spooler's BIDI settings.
// A file is read afresh on every use and written whole, through a
// temporary file and a rename, under a lock shared by every process of the
// host.
#ifndef BIDIWIRE_KEYVALUES_H
#define BIDIWIRE_KEYVALUES_H

#include <calyx/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bidiwire {

using KeyValues = std::map<std::string, std::string>;

// Host path of a Calyx path ("C:\\SPOOL\\PRINTERS\\LPT1.TXT"); empty when the
// host root is not set or the path cannot be mapped.
std::string HostPath(const std::string &calyxPath);

// Reads a key = value file: blank lines and lines starting with '#' or ';'
// are skipped; the key and the value are trimmed of blanks.  A file that is
// absent reads as empty (answers false).
bool ReadKeyValues(const std::string &hostPath, KeyValues &kv);
// The same, saying why a file was not read: it is absent (Missing), or it
// is not a regular file, or larger than kMaxStateFile, or unreadable
// (Refused, with the reason in notes).  Malformed lines are skipped with a
// note naming their line; lines gets the line of each key.
enum class ReadStatus { Read, Missing, Refused };
constexpr size_t kMaxStateFile = 1024 * 1024;
ReadStatus ReadKeyValuesChecked(const std::string &hostPath, KeyValues &kv, std::vector<std::string> *notes,
                                std::map<std::string, int> *lines);
// Writes the file whole through a temporary file and a rename (making the
// folders on the way); the header lines (each written after "# ") come
// first.  Answers 0 or an error code.
APIRET WriteKeyValues(const std::string &hostPath, const KeyValues &kv, const std::vector<std::string> &header);

// An exclusive (or shared) lock on <hostPath>.LCK, held while the object
// lives.  Serialises the read-modify-write of a file between threads and
// processes.
class FileLock {
public:
    FileLock(const std::string &hostPath, bool exclusive);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// ReadKeyValues under a shared lock.
bool ReadKeyValuesLocked(const std::string &hostPath, KeyValues &kv);
// Reads, lets fn change and writes back (when fn answers 0 and changed
// something), under the exclusive lock.  Answers fn's code or a file error.
APIRET ChangeKeyValues(const std::string &hostPath, const std::vector<std::string> &header,
                       const std::function<APIRET(KeyValues &)> &fn);

// Numbers in files and on command lines: decimal, or hexadecimal after 0x,
// at most 0xFFFFFFFF; blanks around are allowed.
bool ParseNumber(const std::string &text, uint64_t &value);
// "0x0000002A".
std::string HexText(uint32_t value);
// Bytes as a file keeps them: two hexadecimal digits a byte ("0A1B").
// DecodeHex takes either case and answers false for an odd length (out
// empty) or a character that is no digit (out holds the bytes before it).
std::string EncodeHex(const std::vector<uint8_t> &bytes);
bool DecodeHex(const std::string &hex, std::vector<uint8_t> &out);
// The text with a-z made upper case.
std::string UpperName(const std::string &name);

} // namespace bidiwire

#endif
