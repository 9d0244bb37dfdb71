// The shared text helpers: the error box from the string table, the spooler
// time stamp as a calendar date, the job status decoders and the "(Null)"
// rule for text fields of spooler answers.
#ifndef PRNPROBE_SHELL_HELPERS_H
#define PRNPROBE_SHELL_HELPERS_H

#include <calyx/types.h>
#include <calyx/win.h>

// String-table identifiers of the error texts and the input dialog labels.
#include "shell/shell_ids.h"

// Room a string-table text is loaded into.
#define STRING_CHARS 128

// Loads string usErrorNum, puts pszReturn in place of its %s (unless
// pszReturn is empty) and shows it in a box titled "PrnprobeErr", OK with
// the exclamation icon, owned by hwnd.  Answers the box's answer.
ULONG ErrorMessage(HWND hwnd, USHORT usErrorNum, PCSZ pszReturn);

// Days in the year before month m (1..12); entry 0 is never looked up.
extern const USHORT rgusDays[13];
extern const USHORT rgusLpDays[13];

// Seconds since 1970-01-01 00:00:00 to hours, minutes, seconds, day, month
// and year; hundredths, timezone and weekday are left as they were.
void PrnprobeConvertTime(ULONG Time, PDATETIME pTime);

// Longest texts the decoders add (every flag set).
#define JOBSTATUS_MAX_CHARS 184
#define EXTJOBSTATUS_MAX_CHARS 98

// Extend the NUL-terminated text in pszBuf (cbBuf bytes in all) with a
// blank and the names of the status bits; what does not fit is cut, the
// text always stays terminated inside cbBuf.
void ShowJobStatus(PSZ pszBuf, ULONG cbBuf, USHORT fsStatus);
void ShowExtJobStatus(PSZ pszBuf, ULONG cbBuf, ULONG ulExtendedJobStatus);

// A text field of a spooler answer as it is shown: "(Null)" when null.
inline PCSZ ShowText(PCSZ psz) { return psz ? psz : "(Null)"; }

#endif
