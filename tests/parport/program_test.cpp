// The parallel-port family in this process on the script face: the choice
// dialog and the three lists, the hexadecimal dump, the device-ID report
// and the report box shown from a worker thread.
#include "parport/parport.h"
#include "shell/dispatch.h"

#include <vprinter.h>

#include "temp_root.h"

#include <calyx/host.h>
#include <calyx/kernel.h>
#include <calyx/res.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the program's dialogs, formatters and commands and checks what they show and write. The
// Host singleton sets up the drive, the script face and the message queue on first use, so tests
// that need windows or files call it first. Dialog tests load the real templates, change the list
// by messages and post the command that ends the dialog. The dump and report tests compare exact
// text, while the worker-thread tests wait for the threads, drain the messages and then look at
// the last box shown.
std::string Slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The window thread of this process, a drive C and the transcript.
class Host {
public:
    // The transcript is a file in the root to which the script face appends what it shows.
    std::string root, transcript;
    // Built once, at the first call, and kept for the rest of the process. The thread that makes
    // that call gets the message queue, so it should be the one that runs the dialogs.
    static Host &get() {
        static Host h;
        return h;
    }

private:
    TempRoot temp{"prnprobe-parport"};
    Host() {
        // Without a directory the root stays empty and neither the script face nor the message
        // queue is set up.
        if (!temp.ok())
            return;
        root = temp.path();
        transcript = root + "/transcript";
        CalyxSetHostRoot(root.c_str());
        CalyxScriptFaceInstall(open(transcript.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600));
        vhab = WinInitialize(0);
        WinCreateMsgQueue(vhab, 0);
    }
};

// The rows of a list box selected now.
std::vector<int> Selected(HWND dlg) {
    std::vector<int> out;
    // LM_QUERYSELECTION takes the row to search after. LIT_FIRST starts the walk, each answer is
    // the start of the next query, and a negative answer means that no further row is selected.
    SHORT i = LIT_FIRST;
    for (;;) {
        i = static_cast<SHORT>(
            SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDL_PP_CHOICES, LM_QUERYSELECTION, MPFROMSHORT(i), MPVOID)));
        if (i < 0)
            break;
        out.push_back(i);
    }
    return out;
}

// Opens the choice dialog on a list, lets fn act on it, and answers the
// dialog's result (the dialog ends through fn).
template <class Fn> ULONG RunChoice(PPPortChoice list, Fn fn, std::vector<int> *preselected = nullptr) {
    Host::get();
    // The list goes in as the creation parameter, from which the dialog fills its rows and
    // starting selection.
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PChoiceDlgProcMux, NULLHANDLE, IDD_PP_CHOICES, list);
    EXPECT_NE(dlg, NULLHANDLE);
    // Read before fn runs, so it shows what the dialog chose by itself.
    if (preselected)
        *preselected = Selected(dlg);
    fn(dlg);
    // Runs until the dialog is dismissed. fn must have posted something that ends it, or this call
    // would keep waiting; the window is destroyed after the result has been fetched.
    ULONG result = WinProcessDlg(dlg);
    WinDestroyWindow(dlg);
    return result;
}

// Sent, so the selection has changed when this returns, while Command below posts its message and
// leaves it queued until WinProcessDlg handles it.
void Select(HWND dlg, int i, BOOL on) {
    WinSendDlgItemMsg(dlg, IDL_PP_CHOICES, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(on));
}
void Command(HWND dlg, USHORT id) { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(0, FALSE)); }

TEST(ChoiceLists, HoldTheirRowsAndStartValues) {
    struct {
        PPPortChoice list;
        ULONG rows;
        ULONG value;
    } lists[] = {{PFileAttribList, 6, 0}, {POpenList, 5, 0x10}, {PModeList, 18, 0x42042}};
    for (auto &l : lists) {
        // Checked first, because the subtraction below means nothing without an end row.
        ASSERT_NE(PPChoiceEnd(l.list), nullptr);
        EXPECT_EQ(static_cast<ULONG>(PPChoiceEnd(l.list) - l.list), l.rows);
        EXPECT_EQ(PPChoiceValue(l.list), l.value);
    }
    EXPECT_STREQ(PModeList[11].szItem, "FLAGS_RANDOMSEQUENTIA");
    // 0x300 is two bits together, so this row overlaps with others; the preselection test below
    // relies on that.
    EXPECT_EQ(PModeList[11].ulFlag, 0x300u);
    EXPECT_STREQ(PModeList[17].szItem, "FLAGS_PROTECTED_HANDLE");
    EXPECT_EQ(PModeList[17].ulFlag, 0x40000000u);
    EXPECT_STREQ(POpenList[3].szItem, "FAIL_IF_NEW");
    EXPECT_STREQ(PFileAttribList[4].szItem, "FILE_DIRECTORY");
    EXPECT_EQ(PFileAttribList[4].ulFlag, 0x10u);
}

TEST(ChoiceDialog, PreselectsEveryRowSharingABitWithTheMask) {
    // Works on a copy, so the changed masks do not reach the program's list. The size is 18 rows
    // plus the end row that carries the mask.
    PPortChoice list[19];
    memcpy(list, PModeList, sizeof list);
    struct {
        ULONG mask;
        std::vector<int> rows;
    } cases[] = {
        // Any shared bit counts: 0x30 takes in DENYREADWRITE, DENYWRITE and DENYREAD.
        {0x30, {3, 4, 5}},
        // The start value: READWRITE, DENYNONE, FAIL_ON_ERROR and NONSPOOLED.
        {0x42042, {2, 6, 13, 16}},
        {0x0, {}}, // rows of value 0 are never chosen
        {0x300, {9, 10, 11}},
    };
    for (auto &c : cases) {
        PPChoiceSetValue(list, c.mask);
        std::vector<int> pre;
        ULONG result = RunChoice(list, [](HWND dlg) { Command(dlg, DID_OK); }, &pre);
        EXPECT_EQ(pre, c.rows) << c.mask;
        // The expected result is built from the rows and not from the mask, since OK answers what
        // is selected. For 0x42042 the rows give 0x2, 0x40, 0x2000 and 0x40000, which together are
        // the mask again.
        ULONG orOfRows = 0;
        for (int r : c.rows)
            orOfRows |= list[r].ulFlag;
        EXPECT_EQ(result, orOfRows) << c.mask;
    }
}

TEST(ChoiceDialog, OkOrsTheChosenRowsNothingGivesZeroAndCancelKeepsTheMask) {
    PPortChoice list[19];
    memcpy(list, PModeList, sizeof list);
    // Nothing chosen.
    EXPECT_EQ(RunChoice(list,
                        [](HWND dlg) {
                            // The dialog opens with the rows of 0x42042 selected, so they have to
                            // be cleared for the result to depend on nothing else.
                            for (int i = 0; i < 18; ++i)
                                Select(dlg, i, FALSE);
                            Command(dlg, DID_OK);
                        }),
              0u);
    // Two rows: READONLY (0) adds nothing, WRITE_THROUGH and DASD do.
    EXPECT_EQ(RunChoice(list,
                        [](HWND dlg) {
                            for (int i = 0; i < 18; ++i)
                                Select(dlg, i, FALSE);
                            // 0 | 0x4000 | 0x8000 gives 0xC000.
                            Select(dlg, 0, TRUE);
                            Select(dlg, 14, TRUE);
                            Select(dlg, 15, TRUE);
                            Command(dlg, DID_OK);
                        }),
              0xC000u);
    // Cancel answers the mask shown, whatever was chosen since.
    EXPECT_EQ(RunChoice(list,
                        [](HWND dlg) {
                            // OK has been answered twice on this list with other values, yet
                            // Cancel still gives 0x42042: OK returns its result and does not store
                            // it in the list.
                            Select(dlg, 0, TRUE);
                            Select(dlg, 7, TRUE);
                            Command(dlg, DID_CANCEL);
                        }),
              0x42042u);
    // A double click of either mouse button on the dialog is OK.
    for (ULONG msg : {0x0073u, 0x0076u}) {
        EXPECT_EQ(RunChoice(list,
                            [msg](HWND dlg) {
                                // Row 7 adds 0x80 to the starting mask, and 0x42042 | 0x80 is
                                // 0x420C2.
                                Select(dlg, 7, TRUE);
                                WinPostMsg(dlg, msg, MPVOID, MPVOID);
                            }),
                  0x420C2u)
            << msg;
    }
}

TEST(Templates, EveryDialogHasItsFieldsLabelsAndLimits) {
    Host::get();
    struct {
        ULONG dlg;
        LONG id;
        USHORT kind;
        const char *text;
        USHORT limit;
    } want[] = {
        {IDD_PP_OPEN, IDE_PP_DEVICENAME, CTL_ENTRY, nullptr, 259},
        {IDD_PP_OPEN, IDE_PP_FILEATTRIB, CTL_ENTRY, nullptr, 0},
        {IDD_PP_OPEN, IDB_PP_FILEATTRIB, CTL_PUSHBUTTON, "?", 0},
        {IDD_PP_OPEN, IDB_PP_OPENFLAG, CTL_PUSHBUTTON, "?", 0},
        {IDD_PP_OPEN, IDB_PP_OPENMODE, CTL_PUSHBUTTON, "?", 0},
        {IDD_PP_HANDLE_TEXT, IDE_PP_TEXT, CTL_ENTRY, nullptr, 39},
        {IDD_PP_READ, IDE_PP_TEXT, CTL_ENTRY, nullptr, 39},
        {IDD_PP_READ, IDC_PP_APPEND, CTL_CHECKBOX, "Append data to Output File", 0},
        {IDD_PP_READ, IDC_PP_EDIT, CTL_CHECKBOX, "Start Editor if No Error", 0},
        {IDD_PP_TIMEOUTS, IDE_PP_REQTIMEOUT, CTL_ENTRY, nullptr, 0},
        {IDD_PP_TIMEOUTS, IDE_PP_CHANNEL, CTL_ENTRY, nullptr, 0},
        {IDD_PP_HANDLE, IDE_PP_HANDLE, CTL_ENTRY, nullptr, 0},
        {IDD_PP_CHOICES, IDL_PP_CHOICES, CTL_LISTBOX, nullptr, 0},
    };
    // A null text or a limit of 0 in a row means that this property is not checked, not that the
    // control must be without it.
    for (auto &w : want) {
        const DLGRESOURCE *d = CalyxFindDialog(NULLHANDLE, w.dlg);
        ASSERT_NE(d, nullptr) << w.dlg;
        const DLGCONTROL *c = nullptr;
        for (ULONG i = 0; i < d->count; ++i)
            if (d->controls[i].id == w.id)
                c = &d->controls[i];
        ASSERT_NE(c, nullptr) << w.dlg << " " << w.id;
        EXPECT_EQ(c->kind, w.kind) << w.id;
        if (w.text) {
            EXPECT_STREQ(c->text, w.text) << w.id;
        }
        if (w.limit) {
            EXPECT_EQ(c->limit, w.limit) << w.id;
        }
    }
    const DLGRESOURCE *choices = CalyxFindDialog(NULLHANDLE, IDD_PP_CHOICES);
    EXPECT_STREQ(choices->title, "Choices ?");
    // The choice list has to allow several rows at once, or masks could not be combined in it.
    EXPECT_TRUE(choices->controls[0].style & CTLS_MULTIPLESEL);
}

// ---------------------------------------------------------------------------
// The dump

std::string Dump(const std::vector<BYTE> &bytes) {
    std::string path = Host::get().root + "/dump.dat";
    HFILE h = 0;
    ULONG action = 0;
    // Cutting off the host root leaves "/dump.dat", the same file as seen from drive C. Flag 0x12
    // replaces the dump of an earlier call, so the sizes below count one dump alone.
    EXPECT_EQ(DosOpen(path.substr(Host::get().root.size()).c_str(), &h, &action, 0, 0, 0x12, 0x42041, nullptr),
              NO_ERROR);
    DumpHex(bytes.data(), static_cast<ULONG>(bytes.size()), h);
    // Closed before the file is read back through the host.
    DosClose(h);
    return Slurp(path);
}

TEST(DumpHex, LinesAreSixtyEightBytesOfSixteenBytesEach) {
    EXPECT_EQ(Dump({}), "");
    std::vector<BYTE> b17;
    for (int i = 0; i < 17; ++i)
        b17.push_back(static_cast<BYTE>(0x41 + i));
    std::string d = Dump(b17);
    ASSERT_EQ(d.size(), 2u * 68);
    // A line is 16 times 3 characters of hexadecimal, a space, a quote, 16 characters of text, a
    // quote and a line feed: 48 + 1 + 1 + 16 + 1 + 1 = 68.
    EXPECT_EQ(d.substr(0, 68), "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  'ABCDEFGHIJKLMNOP'\n");
    // A short last line is padded to the same width, so the text column stays at the same place.
    EXPECT_EQ(d.substr(68), "51" + std::string(46, ' ') + " 'Q" + std::string(15, ' ') + "'\n");
    std::vector<BYTE> b16(16, 0x20);
    // A length that is an exact multiple of 16 must not add an empty line.
    EXPECT_EQ(Dump(b16).size(), 68u);
    std::vector<BYTE> b32(32, 0x7E);
    EXPECT_EQ(Dump(b32).size(), 136u);
}

TEST(DumpHex, OnlyPrintableBytesStandForThemselves) {
    // The cases sit on both sides of the printable range, 0x20 to 0x7E. The quote 0x27 is shown as
    // itself although it also frames the text.
    struct {
        BYTE b;
        char shown;
        const char *hex;
    } cases[] = {{0x00, '.', "00"}, {0x1F, '.', "1F"}, {0x20, ' ', "20"}, {0x41, 'A', "41"},
                 {0x7E, '~', "7E"}, {0x7F, '.', "7F"}, {0x80, '.', "80"}, {0xFF, '.', "FF"},
                 {0x0A, '.', "0A"}, {0x27, '\'', "27"}};
    for (auto &c : cases) {
        char line[70];
        // Filled with Z, so that padding the function failed to write would show up.
        memset(line, 'Z', sizeof line);
        ASSERT_EQ(FormatHexLine(&c.b, 1, line), 68u);
        EXPECT_EQ(std::string(line, 2), c.hex) << int(c.b);
        EXPECT_EQ(line[50], c.shown) << int(c.b);
        EXPECT_EQ(line[49], '\'');
        EXPECT_EQ(line[66], '\'');
        EXPECT_EQ(line[67], '\n');
        EXPECT_EQ(std::string(line + 2, 47), std::string(47, ' '));
        EXPECT_EQ(std::string(line + 51, 15), std::string(15, ' '));
    }
}

// ---------------------------------------------------------------------------
// The device-ID report

std::string IdReport(APIRET rc, ULONG length, const std::string &text) {
    BYTE id[1024];
    memset(id, 0, sizeof id);
    // The length is stored high byte first and independently of the text, so the two can be made
    // to disagree.
    id[0] = static_cast<BYTE>(length >> 8);
    id[1] = static_cast<BYTE>(length);
    // At most 1021 characters fit behind the length in a 1023-byte answer; the last byte of the
    // array stays zero and ends the text.
    memcpy(id + 2, text.data(), std::min<size_t>(text.size(), 1021));
    char out[2048];
    FormatDeviceIdReport(out, sizeof out, rc, 3, id);
    return out;
}

TEST(DeviceIdReport, CountsTheLengthWithItsTwoBytesAndMarksTooLongOnes) {
    const std::string head = "QueryDeviceID   rc = 0 :   Handle = 3\n";
    EXPECT_EQ(IdReport(0, 0, ""), head + "   Number Of Returned Characters = 0\n\n");
    // A length of 0 or 1 leaves no text, whatever follows it.
    EXPECT_EQ(IdReport(0, 0, "MFG:X;"), head + "   Number Of Returned Characters = 0\n\n");
    // The count is the length less its own two bytes and is printed with a sign, so a length of 1
    // gives -1.
    EXPECT_EQ(IdReport(0, 1, "MFG:X;"), head + "   Number Of Returned Characters = -1\n\n");
    EXPECT_EQ(IdReport(0, 8, "MFG:X;"), head + "   Number Of Returned Characters = 6\nMFG:X;\n");
    // The length cuts the text.
    EXPECT_EQ(IdReport(0, 5, "MFG:X;"), head + "   Number Of Returned Characters = 3\nMFG\n");
    std::string t1000(998, 'a');
    // The two extra characters lie beyond the length of 1000 and must not be printed.
    EXPECT_EQ(IdReport(0, 1000, t1000 + "zz"), head + "   Number Of Returned Characters = 998\n" + t1000 + "\n");
    std::string t1023(1021, 'b');
    EXPECT_EQ(IdReport(0, 1023, t1023), head + "   Number Of Returned Characters = 1021\n" + t1023 + "\n");
    // 1023 is the largest length that can be true. From 1024 on the count is marked and printed as
    // claimed, for example 1022, but the text stops at the 1021 characters the buffer holds.
    for (ULONG len : {1024u, 2000u, 0xFFFFu})
        EXPECT_EQ(IdReport(0, len, t1023),
                  head + "   Number Of Returned Characters(INVALID!) = " + std::to_string(len - 2) + "\n" + t1023 + "\n")
            << len;
    // After a failed call the buffer means nothing, so neither count nor text follows.
    EXPECT_EQ(IdReport(640, 1000, "x"), "QueryDeviceID   rc = 640 :   Handle = 3\n");
}

// ---------------------------------------------------------------------------
// The report box

VOID APIENTRY ShowFromWorker(ULONG_PTR text) { DisplayPPortResults(reinterpret_cast<PCSZ>(text)); }

TEST(DisplayPPortResults, ShowsItsBoxFromAWorkerThread) {
    Host::get();
    // Static, because the worker receives only the address and reads the text on its own thread.
    static const char kText[] = "DosClose rc = 6 :   Handle = 77\n";
    // Boxes of earlier tests are counted too, so the test compares with the number before its own.
    ULONG before = CalyxScriptLastBox(nullptr, 0, nullptr, 0);
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, ShowFromWorker, reinterpret_cast<ULONG_PTR>(kText), CREATE_READY, 16384),
              NO_ERROR);
    // The worker has to be finished before the queue is drained and the last box is looked at.
    ASSERT_TRUE(CalyxWaitThreads(10000));
    CalyxDrainMessages();
    char title[64], text[256];
    EXPECT_EQ(CalyxScriptLastBox(title, sizeof title, text, sizeof text), before + 1);
    EXPECT_STREQ(title, "1284 Port Results");
    // The final line feed of the report does not appear in the box.
    EXPECT_STREQ(text, "DosClose rc = 6 :   Handle = 77");
    std::string t = Slurp(Host::get().transcript);
    EXPECT_NE(t.find("box \"1284 Port Results\" 0x4000\n  |DosClose rc = 6 :   Handle = 77\n  -> ok"),
              std::string::npos)
        << t;
}

// ---------------------------------------------------------------------------
// Outstanding requests

// The boxes shown so far and the text of the last one.
ULONG Boxes(std::string *text = nullptr) {
    char title[64], buf[4096];
    ULONG n = CalyxScriptLastBox(title, sizeof title, buf, sizeof buf);
    if (text)
        *text = buf;
    return n;
}

TEST(Requests, ABlockedReadLeavesTheOtherCommandsFree) {
    Host::get();
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("LPT1", &h, &action, 0, 0, 0x10, 0x42042, nullptr), NO_ERROR);
    BYTE parm = 0;
    ULONG cbParm = 1, cb = 0;
    USHORT mode = PARPORT_MODE_NIBBLE;
    // Set while the printer still answers, since a mode cannot be negotiated afterwards.
    ASSERT_EQ(DosDevIOCtl(h, IOCTL_PRINTER, PRT_SETCOMMMODE, &parm, 1, &cbParm, &mode, 2, &cb), NO_ERROR);
    // The 60-second request time-out keeps the read blocked for the whole middle of the test. It
    // is also longer than the final wait of 20 seconds, so the time-out cannot be what ends the
    // read in time.
    PPTIMEOUTCHANNEL tc = {100, 60000, 1};
    ASSERT_EQ(DosDevIOCtl(h, IOCTL_PRINTER, PRT_SETIDLETIMEOUT, &parm, 1, &cbParm, &tc, 12, &cb), NO_ERROR);
    // A printer that does not answer keeps the read waiting.
    ASSERT_EQ(vprn::SetKey("LPT1", "responding", "0"), NO_ERROR);
    // The commands below take their port from this variable, as the handle in both reports shows.
    hPPort = h;
    ULONG before = Boxes();

    // The answers are fed before the command is dispatched, so that they are ready when its dialog
    // asks for them.
    ASSERT_EQ(CalyxScriptFeed("uncheck 11085\npress 1\n"), 0u);
    DispatchCommand(11003); // PPRead: its worker blocks in DosRead
    ASSERT_EQ(CalyxScriptFeed("press 1\n"), 0u);
    DispatchCommand(11006); // PPQueryMode: its worker reports at once
    std::string text;
    // Waits up to 1000 times 10 ms for the box of the mode query. Waiting for all threads would
    // not do here, as the read is meant to stay blocked.
    for (int i = 0; i < 1000 && Boxes(&text) == before; ++i)
        DosSleep(10);
    EXPECT_EQ(Boxes(), before + 1);
    EXPECT_EQ(text, "QueryCommMode   rc = 0 :   Handle = " + std::to_string(h) + "\n   ReturnedMode = 0x2");
    EXPECT_EQ(CalyxLiveThreads(), 1u); // the read still waits

    // The printer answers: the read ends with what it sent.
    char reply[] = "4F4B";
    ASSERT_EQ(vprn::SetKey("LPT1", "responding", "1"), NO_ERROR);
    PFN pfn = nullptr;
    HMODULE hmod = 0;
    char fail[32];
    ASSERT_EQ(DosLoadModule(fail, sizeof fail, LPT_DRIVER_MODULE, &hmod), NO_ERROR);
    // The driver's set function is looked up by hand, as this program has no helper for it; the
    // module is released once the function is no longer needed.
    ASSERT_EQ(DosQueryProcAddr(hmod, 0, LPTDRV_SET, &pfn), NO_ERROR);
    ASSERT_EQ(reinterpret_cast<PFNLPTSET>(reinterpret_cast<void (*)(void)>(pfn))("LPT1", "reply", reply), NO_ERROR);
    ASSERT_TRUE(CalyxWaitThreads(20000));
    CalyxDrainMessages();
    EXPECT_EQ(Boxes(&text), before + 2);
    EXPECT_EQ(text, "DosRead    rc = 0 :   Port Handle = " + std::to_string(h) +
                        "\n  TotalBytesRead = 2\n  OUT1284.DAT\n  OutputFileOpen (0 = OK) = 0");
    // Looks for the dumped bytes within the file, since the read's output need not consist of the
    // dump alone.
    EXPECT_NE(Slurp(Host::get().root + "/OUT1284.DAT").find("4F 4B "), std::string::npos);
    DosFreeModule(hmod);
    DosClose(h);
}

} // namespace
