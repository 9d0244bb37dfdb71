// The virtual printer: the BIDI printer at the far end of a port.
//
// Each port has one virtual printer whose whole state is a text file of
// "key = value" lines under the host root, C:\SPOOL\PRINTERS\<PORT>.TXT
// (docs/virtual-printer.md lists every key).  Every call reads the file
// afresh, under a lock shared by every process of the host, so an edit made
// with "vxspl printer PORT set KEY VALUE" (or with an editor) is seen by the
// next request; a change is written back whole, through a temporary file
// and a rename.
//
// The printer answers BIDI requests as BidiAnswer records: the fixed bytes of
// the answer structure (or of each list entry) with their string fields
// still open, so that whoever hands the answer to a caller can pack as many
// entries as the caller's buffer holds.  The port driver (HPPD.PDR) and a
// protocol converter talk to the printer through this interface only.
#ifndef VPRINTER_VPRINTER_H
#define VPRINTER_VPRINTER_H

#include <bidiwire/answer.h>
#include <bidiwire/keyvalues.h>

#include <calyx/bidi.h>
#include <calyx/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vprn {

// ---------------------------------------------------------------------------
// Key = value files and numbers: the BIDI wire library's.

using bidiwire::FileLock;
using bidiwire::HexText;
using bidiwire::HostPath;
using bidiwire::KeyValues;
using bidiwire::ParseNumber;
using bidiwire::ReadKeyValuesChecked;
using bidiwire::ReadStatus;
using bidiwire::kMaxStateFile;
using bidiwire::ReadKeyValues;
using bidiwire::UpperName;
using bidiwire::WriteKeyValues;

// ---------------------------------------------------------------------------
// Printer state.

// A port name is 1 to 32 letters, digits or one of "_-$#"; anything else
// (paths, blanks, dots) names no port.
bool ValidPortName(const std::string &port);

class State {
public:
    KeyValues kv;

    // A scalar with its factory default when the key is absent.
    uint32_t num(const std::string &key) const;
    std::string str(const std::string &key) const;
    void setNum(const std::string &key, uint32_t value);
    void setStr(const std::string &key, const std::string &value);
    bool has(const std::string &key) const { return kv.count(key) != 0; }

    // Lists: entries "list.N.field"; the indices present, in ascending order.
    std::vector<unsigned> indices(const std::string &list) const;
    uint32_t num(const std::string &list, unsigned index, const std::string &field) const;
    std::string str(const std::string &list, unsigned index, const std::string &field) const;
    void setNum(const std::string &list, unsigned index, const std::string &field, uint32_t value);
    void setStr(const std::string &list, unsigned index, const std::string &field, const std::string &value);
    void eraseEntry(const std::string &list, unsigned index);
    // The next free index of a list (one past the highest).
    unsigned nextIndex(const std::string &list) const;
};

// The factory state of a new printer on the port.
State FactoryState(const std::string &port);
// The factory value of a scalar key, or null when the key has none.
const char *FactoryValue(const std::string &key);

// Host path of the port's state file.
std::string StatePath(const std::string &port);

// Reads the port's printer (laying out the factory state when its file is
// absent).  Answers 0, ERROR_FILE_NOT_FOUND for an invalid port name or
// ERROR_NOT_READY without a host root.
//
// A state file that is not a regular file or is too large is refused
// (ERROR_NOT_READY), never replaced; a number key whose value does not
// parse or is out of its range, and a key that is missing, get their
// factory value.  notes, when given, gets a line for each of these.
APIRET Load(const std::string &port, State &state, std::vector<std::string> *notes = nullptr);
// Reads, lets fn change the state and writes it back when fn answers 0.
// Answers fn's code or a file error.
APIRET Modify(const std::string &port, const std::function<APIRET(State &)> &fn);

// The state file's text, every key in order (the factory values of absent
// scalar keys included).
std::string Describe(const std::string &port, APIRET *prc);
// Sets one key (value "-" removes it).  Keys are checked against the known
// scalars and list fields; a number key needs a number.  Setting online
// queues the ONLINE or OFFLINE alert.
APIRET SetKey(const std::string &port, const std::string &key, const std::string &value);

// Raises an alert of a kind by name (INPUT, OUTPUT, JAM, OPERATOR, CONFIG,
// SUPPLIES, JOB_STARTED, JOB_STACKED, PAGE_PRINTED, JOB_CANCELLED, JOB_HELD,
// COVER_OPEN, POWERED_ON, RESET, ONLINE, OFFLINE, TIMED, OTHER) or by its
// PRTALERT_TYPE_* number, with its own message or a default one; "clear"
// drops every waiting alert.  ERROR_INVALID_NAME for an unknown kind,
// ERROR_NOT_SUPPORTED for a type disabled at the printer.
APIRET RaiseAlert(const std::string &port, const std::string &kind, const std::string &message);
const char *AlertKindNames();
// Lays out the queued ("queued") or completed ("done") job list whole:
// ids separated by commas, "-" for none.
APIRET SetJobList(const std::string &port, const std::string &which, const std::string &ids);

// ---------------------------------------------------------------------------
// Answers: the BIDI wire library's answer records (the fixed bytes of the
// answer structure, or of each list entry, with their string fields still
// open), their packing into a caller's buffer and the writer of fixed parts.

using bidiwire::BidiAnswer;
using bidiwire::Fit;
using bidiwire::FullSize;
using bidiwire::InputWord;
using bidiwire::Pack;
using bidiwire::Piece;
using bidiwire::Writer;

// Is the command one the printer answers (a port query)?
using bidiwire::IsPrinterQuery;
// Does the answer change from one moment to the next (status, jobs,
// alerts, pass-through data), so that only TYPE_CACHE_ONLY reads it from a
// cache?
bool IsVolatileQuery(uint32_t command);

// The printer's answer to a query; in holds the request's input (already
// copied from the caller).  Answers 0 with the answer, or the printer's
// code (VXERR_SPL_INV_JOB_ID for BIDI_Q_JOBID without a job, ...).
// BIDI_WAIT_ALERT and BIDI_READ_PASSTHRU take what they answer out of the
// printer (the alert, the held response), so they change the state.
APIRET Query(const std::string &port, uint32_t command, const std::vector<uint8_t> &in, BidiAnswer &answer);
// A set command at the printer (BIDI_STARTJOB ... BIDI_DEL_PORT without the
// port-driver-only ones).
APIRET Set(const std::string &port, uint32_t command, const std::vector<uint8_t> &in);
// A raw command sent to the printer (SplPdSendCmd): a set command is
// applied as Set; a query command leaves its answer held for
// BIDI_READ_PASSTHRU.
APIRET Send(const std::string &port, uint32_t command, const std::vector<uint8_t> &in);
// Is an alert matching the PRTALERT_Q_* mask waiting?
bool AlertWaiting(const std::string &port, uint32_t mask);

// ---------------------------------------------------------------------------
// The job stream: one job at a time per printer.

struct JobStart {
    uint32_t spoolerJobId = 0;
    uint32_t interpreter = 0;
    std::string user, form, driver, interpreterName;
};

// Starts a job; answers 0 with the printer's job id, ERROR_WRITE_FAULT when
// the printer is off line or does not respond.
APIRET JobBegin(const std::string &port, const JobStart &start, uint32_t *pulJobId);
// Data of the job (appended to C:\SPOOL\PRINTERS\<PORT>.OUT); each form
// feed ends a page.  ERROR_OUT_OF_PAPER when no input bin holds paper,
// ERROR_WRITE_FAULT off line.
APIRET JobWrite(const std::string &port, uint32_t jobId, const void *data, uint32_t cb);
APIRET JobNewPage(const std::string &port, uint32_t jobId, uint32_t page);
// Ends the job: it moves from the queued list to the completed list.
APIRET JobEnd(const std::string &port, uint32_t jobId, bool aborted);

} // namespace vprn

#endif
