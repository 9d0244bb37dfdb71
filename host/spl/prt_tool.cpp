// The vxspl tool's commands for the printer side of BIDI:
//
//   vxspl printer PORT                      the port's virtual printer
//   vxspl printer PORT set KEY VALUE        change one key ("-" removes it)
//   vxspl printer PORT alert KIND [MESSAGE] raise an alert ("clear" drops them)
//   vxspl printer PORT jobs queued|done IDS set a job list (ids by commas, "-" none)
//   vxspl bidi-answer DEVICE COMMAND HEX [--rc RC] [--needed N]
//                                           (HEX "-" or "": no bytes at all)
//   vxspl bidi-answer DEVICE COMMAND --clear
//
// The virtual printer is reached through the module loader (VXVPRN), so the
// spooler never links the printer.  COMMAND is decimal or 0x-hexadecimal.
#include "bidi_route.h"

#include <calyx/kernel.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vxspl::bidi;

// Turns a command line already split into words into calls on the virtual printer or on the store
// of crafted answers. CalyxPrtTool checks the word count and the leading words, then hands the
// list to printer or bidiAnswer, which index into it without checking its size again. printer
// resolves the name to a port, loads VXVPRN and calls one of its exports through these function
// types, which must match the exports exactly because the compiler cannot check them. A result of
// 0 means done, 1 a call that failed, 2 a bad argument, and -1 a command that belongs to someone
// else.
typedef APIRET(APIENTRY *PFNVPRINTERSHOW)(PCSZ, PSZ, ULONG, PULONG);
typedef APIRET(APIENTRY *PFNVPRINTERSET)(PCSZ, PCSZ, PCSZ);
typedef APIRET(APIENTRY *PFNVPRINTERALERT)(PCSZ, PCSZ, PCSZ);
typedef APIRET(APIENTRY *PFNVPRINTERJOBS)(PCSZ, PCSZ, PCSZ);

// badArg cuts this text up by its layout: a command line starts with exactly two blanks and a
// continuation line with at least three. Text added here must keep to that, or the wrong lines are
// printed after an error.
const char kUsage[] = "  printer PORT                show the port's virtual printer\n"
                      "  printer PORT set KEY VALUE  change one key of it (VALUE - removes the key)\n"
                      "  printer PORT alert KIND [MESSAGE]\n"
                      "                              raise an alert: INPUT OUTPUT JAM OPERATOR CONFIG\n"
                      "                              SUPPLIES JOB_STARTED JOB_STACKED PAGE_PRINTED\n"
                      "                              JOB_CANCELLED JOB_HELD COVER_OPEN POWERED_ON RESET\n"
                      "                              ONLINE OFFLINE TIMED OTHER (or its number);\n"
                      "                              KIND clear drops every waiting alert\n"
                      "  printer PORT jobs queued|done IDS\n"
                      "                              lay out a job list (ids by commas, - for none)\n"
                      "  bidi-answer DEVICE COMMAND HEX [--rc RC] [--needed N]\n"
                      "                              answer every later query of COMMAND on DEVICE\n"
                      "                              with these bytes (and code, and needed length);\n"
                      "                              HEX - (or \"\") answers no bytes at all\n"
                      "  bidi-answer DEVICE COMMAND --clear\n"
                      "                              answer it as before\n";

// A bad argument: what is wrong with it, and the command's usage lines.
int badArg(const std::string &cmd, const std::string &why) {
    // Every message goes to stderr, so stdout carries results only.
    fprintf(stderr, "vxspl: %s: %s\n", cmd.c_str(), why.c_str());
    fprintf(stderr, "usage: vxspl [--root DIR] COMMAND\n");
    const char *u = kUsage;
    bool inside = false;
    while (*u) {
        const char *nl = strchr(u, '\n');
        std::string line(u, nl ? static_cast<size_t>(nl - u) : strlen(u));
        u = nl ? nl + 1 : u + line.size();
        // The blank after the name keeps a command from matching a longer word that starts with
        // it. Continuation lines match neither test and leave inside as it was, so they are
        // printed or skipped together with the command line above them. For "printer", the first "
        // bidi-answer" line switches printing off.
        if (line.rfind("  " + cmd + " ", 0) == 0)
            inside = true;
        else if (line.rfind("   ", 0) != 0)
            inside = false;
        if (inside)
            fprintf(stderr, "%s\n", line.c_str());
    }
    return 2;
}

// Takes the code of a call that went wrong, as opposed to badArg, which is for words the user
// mistyped; hence 1 here and 2 there.
int failed(const char *what, APIRET rc) {
    fprintf(stderr, "vxspl: %s failed, rc = %lu\n", what, static_cast<unsigned long>(rc));
    return 1;
}

// Parses in 64 bits first so that a value too large for 32 bits is refused rather than cut:
// 4294967295 passes, 4294967296 does not. On refusal out keeps its old value.
bool number(const char *s, ULONG &out) {
    uint64_t v = 0;
    if (!ParseNumber(s, v) || v > 0xFFFFFFFFull)
        return false;
    out = static_cast<ULONG>(v);
    return true;
}

// Works in two passes: the digits are collected without their separators, then taken in pairs. "1B
// 40", "1B:40" and "1B-40" all give the two bytes 0x1B and 0x40. A leading 0x is refused, because
// x is not a digit. On refusal why holds the message and out is untouched; an empty string
// succeeds with no bytes.
bool hexBytes(const std::string &s, std::vector<BYTE> &out, std::string &why) {
    std::string digits;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == ' ' || c == ':' || c == '-')
            continue;
        // The cast is needed because isxdigit is undefined for negative values, which a plain char
        // above 0x7F may be.
        if (!isxdigit(static_cast<unsigned char>(c))) {
            why = "'" + s + "' is not hexadecimal bytes: '" + std::string(1, c) + "' at position " +
                  std::to_string(i + 1) + " is not a hexadecimal digit";
            return false;
        }
        digits.push_back(c);
    }
    // Separators no longer count here, so they may even stand inside a pair: "1 2" is the single
    // byte 0x12, while "1 23" has three digits and is refused.
    if (digits.size() % 2 != 0) {
        why = "'" + s + "' has an odd number of hexadecimal digits (" + std::to_string(digits.size()) +
              "); each byte takes two";
        return false;
    }
    out.clear();
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

// The port a name stands for: a port, or the port of a printer or queue.
// A name the spooler does not know is refused with its code.
APIRET portFor(const std::string &name, std::string &port) {
    std::string driver, path;
    APIRET rc = PortOf(name, port, driver, path);
    // A port without BIDI support still counts as found, since only its name is needed here;
    // driver and path are dropped.
    if (rc == NO_ERROR || rc == ERROR_BIDI_NO_SUPPORT)
        return NO_ERROR;
    // printer tests for this code to tell an unknown name from a spooler that cannot answer.
    return rc == ERROR_FILE_NOT_FOUND ? NERR_DestNotFound : rc;
}

// Expects the word counts CalyxPrtTool has checked: two words show the printer, set and jobs have
// five, alert has four or five.
int printer(const std::vector<std::string> &a) {
    HMODULE hmod = 0;
    char fail[128] = {0};
    std::string port;
    // The name is resolved before the module is loaded, so the returns up to the load have nothing
    // to release.
    APIRET rc = portFor(a[1], port);
    if (rc != NO_ERROR) {
        if (rc == NERR_DestNotFound)
            fprintf(stderr, "vxspl: printer %s: the spooler has no port, printer or queue of that name "
                            "(rc = %lu)\n", a[1].c_str(), static_cast<unsigned long>(rc));
        else
            fprintf(stderr, "vxspl: printer %s: the spooler cannot answer, rc = %lu\n", a[1].c_str(),
                    static_cast<unsigned long>(rc));
        return 1;
    }
    rc = DosLoadModule(fail, sizeof fail, "VXVPRN", &hmod);
    if (rc != NO_ERROR)
        return failed("loading the virtual printer VXVPRN", rc);
    // From here on each branch sets status instead of returning, so that the module is freed on
    // every path.
    int status;
    if (a.size() == 2) {
        PFN pfn = nullptr;
        if ((rc = DosQueryProcAddr(hmod, 0, "VPRINTERSHOW", &pfn)) != NO_ERROR) {
            status = failed("VPRINTERSHOW", rc);
        } else {
            // The cast passes through void (*)(void), the neutral function type, and ends at the
            // real signature, which is the one the call must use.
            auto show = reinterpret_cast<PFNVPRINTERSHOW>(reinterpret_cast<void (*)(void)>(pfn));
            ULONG needed = 0;
            rc = show(port.c_str(), nullptr, 0, &needed);
            // At least one zero byte is kept, so that text[0] can be read and the buffer is a
            // valid string even when needed stayed 0.
            std::vector<char> text(needed > 0 ? needed : 1);
            // The first call only asks for the size. If the text grows before the second call,
            // NERR_BufTooSmall comes back again and is reported as a failure; there is no further
            // try.
            if (rc == NERR_BufTooSmall)
                rc = show(port.c_str(), text.data(), static_cast<ULONG>(text.size()), &needed);
            if (rc != NO_ERROR && rc != NERR_BufTooSmall && text[0] != '\0')
                fputs(text.data(), stderr); // why the state file was refused
            status = rc == NO_ERROR ? (fputs(text.data(), stdout), 0) : failed("showing the printer", rc);
        }
    } else if (a[2] == "alert") {
        PFN pfn = nullptr;
        // A missing message is passed as an empty string, not as a null pointer.
        std::string message = a.size() > 4 ? a[4] : "";
        if ((rc = DosQueryProcAddr(hmod, 0, "VPRINTERALERT", &pfn)) != NO_ERROR) {
            status = failed("VPRINTERALERT", rc);
        } else {
            auto alert = reinterpret_cast<PFNVPRINTERALERT>(reinterpret_cast<void (*)(void)>(pfn));
            rc = alert(port.c_str(), a[3].c_str(), message.c_str());
            // These lines explain the code in words; the general line with the number from failed
            // still follows.
            if (rc == ERROR_INVALID_NAME)
                fprintf(stderr, "vxspl: %s is not a kind of alert\n", a[3].c_str());
            else if (rc == ERROR_NOT_SUPPORTED)
                fprintf(stderr, "vxspl: alerts of kind %s are disabled at the printer\n", a[3].c_str());
            status = rc == NO_ERROR ? (printf("%s alert %s\n", port.c_str(), a[3].c_str()), 0)
                                    : failed("raising the alert", rc);
        }
    } else if (a[2] == "jobs") {
        PFN pfn = nullptr;
        if ((rc = DosQueryProcAddr(hmod, 0, "VPRINTERJOBS", &pfn)) != NO_ERROR) {
            status = failed("VPRINTERJOBS", rc);
        } else {
            auto jobs = reinterpret_cast<PFNVPRINTERJOBS>(reinterpret_cast<void (*)(void)>(pfn));
            rc = jobs(port.c_str(), a[3].c_str(), a[4].c_str());
            if (rc == ERROR_INVALID_NAME)
                fprintf(stderr, "vxspl: the job lists are queued and done\n");
            else if (rc == ERROR_INVALID_DATA)
                fprintf(stderr, "vxspl: %s is not a list of job ids\n", a[4].c_str());
            status = rc == NO_ERROR ? (printf("%s jobs %s %s\n", port.c_str(), a[3].c_str(), a[4].c_str()), 0)
                                    : failed("setting the job list", rc);
        }
    } else {
        // Only "set" gets here, because CalyxPrtTool refuses other words. A new word allowed there
        // needs its own branch above, or it would run as a set.
        PFN pfn = nullptr;
        if ((rc = DosQueryProcAddr(hmod, 0, "VPRINTERSET", &pfn)) != NO_ERROR) {
            status = failed("VPRINTERSET", rc);
        } else {
            auto set = reinterpret_cast<PFNVPRINTERSET>(reinterpret_cast<void (*)(void)>(pfn));
            rc = set(port.c_str(), a[3].c_str(), a[4].c_str());
            if (rc == ERROR_INVALID_NAME)
                fprintf(stderr, "vxspl: %s is not a key of the virtual printer\n", a[3].c_str());
            else if (rc == ERROR_INVALID_DATA)
                fprintf(stderr, "vxspl: %s needs a number\n", a[3].c_str());
            else if (rc == ERROR_NOT_READY)
                fprintf(stderr, "vxspl: the state file of %s is refused (vxspl printer %s says why)\n",
                        port.c_str(), port.c_str());
            status = rc == NO_ERROR ? (printf("%s %s = %s\n", port.c_str(), a[3].c_str(), a[4].c_str()), 0)
                                    : failed("setting the printer", rc);
        }
    }
    // The function pointers obtained above must not be called after this.
    DosFreeModule(hmod);
    return status;
}

int bidiAnswer(const std::vector<std::string> &a) {
    ULONG command = 0;
    if (!number(a[2].c_str(), command))
        return badArg("bidi-answer", "'" + a[2] + "' is not a command number (decimal, or hexadecimal after 0x)");
    // The size test makes --clear valid only as the last word; with more words after it, the check
    // further down refuses it.
    if (a.size() == 4 && a[3] == "--clear") {
        APIRET rc = CalyxBidiAnswerClear(a[1].c_str(), command);
        if (rc == ERROR_FILE_NOT_FOUND) {
            fprintf(stderr, "vxspl: no crafted answer of 0x%04lX on %s\n", static_cast<unsigned long>(command),
                    a[1].c_str());
            return 1;
        }
        return rc == NO_ERROR ? (printf("0x%04lX on %s answers as before\n", static_cast<unsigned long>(command),
                                        a[1].c_str()),
                                 0)
                              : failed("clearing the answer", rc);
    }
    std::vector<BYTE> bytes;
    std::string why;
    if (a[3] == "--clear")
        return badArg("bidi-answer", "--clear takes no other argument");
    // "-" files an answer of no bytes.
    if (a[3] != "-" && !hexBytes(a[3], bytes, why))
        return badArg("bidi-answer", why);
    // The flags tell an option that was left out from one given as 0: "--rc 0" files the code 0,
    // no --rc files none.
    BOOL fRc = FALSE, fNeeded = FALSE;
    ULONG rc = 0, needed = 0;
    // Options come in pairs of name and number, so i always stands on a name. With "--rc 5
    // --needed 64" it visits words 4 and 6. When an option is repeated, the last one wins.
    for (size_t i = 4; i < a.size(); i += 2) {
        if (a[i] != "--rc" && a[i] != "--needed")
            return badArg("bidi-answer", "unknown option '" + a[i] + "'");
        if (i + 1 >= a.size())
            return badArg("bidi-answer", a[i] + " needs a number");
        ULONG &v = a[i] == "--rc" ? rc : needed;
        if (!number(a[i + 1].c_str(), v))
            return badArg("bidi-answer", a[i] + ": '" + a[i + 1] + "' is not a number (0 to 4294967295)");
        (a[i] == "--rc" ? fRc : fNeeded) = TRUE;
    }
    // Nothing is filed until every argument has been accepted. r is the outcome of this call,
    // while rc is the code being filed.
    APIRET r = CalyxBidiAnswerSet(a[1].c_str(), command, bytes.data(), static_cast<ULONG>(bytes.size()), fRc, rc,
                                  fNeeded, needed);
    if (r != NO_ERROR)
        return failed("filing the answer", r);
    printf("0x%04lX on %s answers %zu bytes", static_cast<unsigned long>(command), a[1].c_str(), bytes.size());
    if (fRc)
        printf(", rc %lu", static_cast<unsigned long>(rc));
    if (fNeeded)
        printf(", needed %lu", static_cast<unsigned long>(needed));
    printf("\n");
    return 0;
}

} // namespace

// argv[0] is the command word itself, not the program's name, and all argc entries must be
// non-null strings.
CALYX_EXTERN_C int APIENTRY CalyxPrtTool(int argc, char **argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr)
        return -1;
    std::vector<std::string> a(argv, argv + argc);
    if (a[0] == "printer") {
        if (a.size() < 2 || a[1].empty())
            return badArg("printer", "needs a port, printer or queue name");
        if (a.size() > 2 && a[2] != "set" && a[2] != "jobs" && a[2] != "alert")
            return badArg("printer", "unknown word '" + a[2] + "' (set, jobs or alert may follow the port)");
        if (a.size() > 2 && (a[2] == "set" || a[2] == "jobs") && a.size() != 5)
            return badArg("printer", a[2] == "set" ? "set takes a KEY and a VALUE" : "jobs takes a LIST and its job ids");
        if (a.size() > 2 && a[2] == "alert" && a.size() != 4 && a.size() != 5)
            return badArg("printer", "alert takes a KIND and an optional MESSAGE");
        return printer(a);
    }
    if (a[0] == "bidi-answer") {
        // Four words are the least for both forms, as --clear stands in the place of HEX. An empty
        // HEX still counts as a word.
        if (a.size() < 4 || a[1].empty())
            return badArg("bidi-answer", "needs a DEVICE, a COMMAND and the HEX bytes (or --clear)");
        return bidiAnswer(a);
    }
    // Distinct from the results 0, 1 and 2, so the caller can tell that the command was not
    // handled here.
    return -1;
}

// The text is static: it stays valid and is not the caller's to free.
CALYX_EXTERN_C const char *APIENTRY CalyxPrtToolUsage(void) { return kUsage; }
