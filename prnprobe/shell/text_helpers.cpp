// The shared text helpers of every spooler test.
#include "shell/helpers.h"

#include "shell/prnprobe.h"

#include <cstring>

// Turns spooler codes and times into something a user can read: a message box text built from the
// string table, a calendar date from a count of seconds, and flag names appended to a caller's
// buffer. The two status routines share one bounded append, so a long status is cut and never runs
// past the buffer. Both add to what the buffer holds, so a caller wanting a fresh text must empty
// it first.
const USHORT rgusDays[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const USHORT rgusLpDays[13] = {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

ULONG ErrorMessage(HWND hwnd, USHORT usErrorNum, PCSZ pszReturn) {
    char szText[STRING_CHARS];
    char szMessage[STRING_CHARS];
    WinLoadString(vhab, NULLHANDLE, usErrorNum, STRING_CHARS, szText);
    const char *shown = szText;
    if (pszReturn != nullptr && pszReturn[0] != '\0') {
        // The loaded text is the format and pszReturn its one string
        // argument: it takes the place of the first %s, a %% stands for a
        // percent sign; the result is cut to the 128-character buffer.
        size_t out = 0;
        // Keeps one byte back for the final NUL and drops what no longer fits.
        auto put = [&](char c) {
            if (out < sizeof szMessage - 1)
                szMessage[out++] = c;
        };
        bool used = false;
        for (const char *p = szText; *p; ++p) {
            if (p[0] == '%' && p[1] == 's' && !used) {
                // The argument is copied as it is, so a % inside it stays a plain character; a
                // second %s in the text is shown literally.
                for (const char *r = pszReturn; *r; ++r)
                    put(*r);
                used = true;
                ++p;
            } else if (p[0] == '%' && p[1] == '%') {
                put('%');
                ++p;
            } else {
                put(*p);
            }
        }
        szMessage[out] = '\0';
        shown = szMessage;
    }
    return WinMessageBox(HWND_DESKTOP, hwnd, shown, "PrnprobeErr", 0, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

bool IsLeapYear(ULONG year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

} // namespace

void PrnprobeConvertTime(ULONG Time, PDATETIME pTime) {
    if (pTime == nullptr)
        return;
    pTime->seconds = static_cast<UCHAR>(Time % 60);
    pTime->minutes = static_cast<UCHAR>((Time / 60) % 60);
    pTime->hours = static_cast<UCHAR>((Time / 3600) % 24);

    ULONG days = Time / 86400; // day 0 is 1970-01-01
    ULONG year = 1970;
    // Takes whole years off until the remainder is a day within year, 0 for January 1.
    for (;;) {
        ULONG inYear = IsLeapYear(year) ? 366 : 365;
        if (days < inYear)
            break;
        days -= inYear;
        ++year;
    }
    // The tables hold the days before each month, indexed 1 to 12. Second 951782400 is day 11016;
    // the years 1970 to 1999 take 10957, leaving 59. In the leap table March starts at 60, so the
    // search stops at February (31) and the day is 59 - 31 + 1 = 29.
    const USHORT *table = IsLeapYear(year) ? rgusLpDays : rgusDays;
    ULONG month = 12;
    while (month > 1 && table[month] > days)
        --month;
    pTime->day = static_cast<UCHAR>(days - table[month] + 1);
    pTime->month = static_cast<UCHAR>(month);
    pTime->year = static_cast<USHORT>(year);
}

namespace {

// Appends text to the NUL-terminated buffer, cutting at its end.
void Append(PSZ pszBuf, ULONG cbBuf, const char *text) {
    if (pszBuf == nullptr || cbBuf == 0)
        return;
    size_t have = strnlen(pszBuf, cbBuf);
    if (have >= cbBuf) { // not terminated inside the buffer: end it there
        pszBuf[cbBuf - 1] = '\0';
        return;
    }
    // Leaves room for the NUL: 10 characters in a 16-byte buffer let 5 more in.
    size_t add = strnlen(text, cbBuf - 1 - have);
    memcpy(pszBuf + have, text, add);
    pszBuf[have + add] = '\0';
}

struct StatusName {
    ULONG bit;
    const char *name;
};

const char *const kQueueStates[4] = {"PRJ_QS_QUEUED ", "PRJ_QS_PAUSED ", "PRJ_QS_SPOOLING ",
                                     "PRJ_QS_PRINTING "};

const StatusName kJobFlags[] = {
    {0x0004, "PRJ_COMPLETE "},    {0x8000, "PRJ_DELETED "},      {0x0008, "PRJ_INTERV "},
    {0x0010, "PRJ_ERROR "},       {0x0020, "PRJ_DESTOFFLINE "},  {0x0040, "PRJ_DESTPAUSED "},
    {0x0080, "PRJ_NOTIFY "},      {0x0100, "PRJ_DESTNOPAPER "},  {0x0200, "PRJ_DESTFORMCHG "},
    {0x0400, "PRJ_DESTCRTCHG "},  {0x0800, "PRJ_DESTPENCHG "},   {0x4000, "PRJ_JOBFILEINUSE "},
};

const StatusName kExtJobFlags[] = {
    {0x01, "PRJ4_INPRINTER "},  {0x02, "PRJ4_STACKED "},    {0x04, "PRJ4_HELDINPRINTER "},
    {0x08, "PRJ4_JOBSTARTED "}, {0x10, "PRJ4_BYTES_SENT "}, {0x20, "PRJ4_PIPELINE_JOB "},
};

} // namespace

void ShowJobStatus(PSZ pszBuf, ULONG cbBuf, USHORT fsStatus) {
    Append(pszBuf, cbBuf, " ");
    if (fsStatus == 0) {
        Append(pszBuf, cbBuf, "PRJ_QS_QUEUED");
        return;
    }
    // The low two bits are a number from 0 to 3, not flags: 0x0013 gives PRJ_QS_PRINTING (3), then
    // PRJ_ERROR (0x0010).
    Append(pszBuf, cbBuf, kQueueStates[fsStatus & 3]);
    for (const StatusName &f : kJobFlags)
        if (fsStatus & f.bit)
            Append(pszBuf, cbBuf, f.name);
}

// A status without known bits adds only the blank.
void ShowExtJobStatus(PSZ pszBuf, ULONG cbBuf, ULONG ulExtendedJobStatus) {
    Append(pszBuf, cbBuf, " ");
    for (const StatusName &f : kExtJobFlags)
        if (ulExtendedJobStatus & f.bit)
            Append(pszBuf, cbBuf, f.name);
}
