// The spooler calls as the tests make them, in-process: the sizes, levels,
// parameter numbers and values handed over, the dialogs' focus, and the
// answers only a substitute spooler gives (first calls reporting 234 with
// nothing needed, unterminated property bytes, pointers outside the
// answer).  The calls listed here are defined in this program, ahead of
// the spooler library: each records its arguments and either answers for
// the test or passes the call on to the library.
#include "temp_root.h"

#include "shell/helpers.h"
#include "shell/prnprobe.h"
#include "spooler/spooler.h"

#include <calyx/host.h>
#include <calyx/kernel.h>
#include <calyx/spl.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// What one spooler call was given, copied before the call is answered so that a test can look at
// it after the dialog has closed. A null buffer and a buffer of size 0 both leave bytes empty;
// nullBuf tells them apart.
struct Call {
    std::string api, computer, name;
    ULONG job = 0, level = 0, cb = 0, parm = 0;
    bool nullBuf = true;
    std::vector<BYTE> bytes; // the buffer as handed over (its stated size, at most 512)
    std::string text;        // a one-parameter text value
};

// Filled in call order by the spooler functions below. A fake receives a reference to the last
// element, which a further push_back would invalidate, so a fake must not itself make one of the
// recorded calls.
std::vector<Call> g_calls;
// When set, a call of that name answers through it instead of the library.
std::function<APIRET(const Call &, PVOID, PULONG, PULONG, PULONG)> g_fake;
std::string g_fakeApi;

// Null names are stored as "(null)", so a test can tell a null computer name from the empty
// string. The job number is not a parameter here; SplSetJob fills it in afterwards.
Call Record(const char *api, PCSZ computer, PCSZ name, ULONG level, PVOID buf, ULONG cb, ULONG parm) {
    Call c;
    c.api = api;
    c.computer = computer ? computer : "(null)";
    c.name = name ? name : "(null)";
    c.level = level;
    c.cb = cb;
    c.parm = parm;
    c.nullBuf = buf == nullptr;
    if (buf != nullptr && cb != 0) {
        // The copy stops at 512 bytes while cb keeps the stated size: a 65535-byte call is
        // recorded with cb 65535 and 512 bytes. A record must fit in 512 bytes to be read back
        // from here.
        c.bytes.assign(static_cast<BYTE *>(buf), static_cast<BYTE *>(buf) + (cb < 512 ? cb : 512));
        // A nonzero parm means the buffer holds one value instead of a record. It may be a number
        // or a text, so text makes sense only for text parameters; strnlen keeps the read within
        // cb when there is no ending zero.
        if (parm != 0)
            c.text.assign(static_cast<const char *>(buf), strnlen(static_cast<const char *>(buf), cb));
    }
    return c;
}

// RTLD_NEXT looks past this program to the next library that defines the name, which is how a
// function here can pass a call on to the one it stands in front of. The lookup is by plain symbol
// name, so both sides need C linkage, and an unknown name gives a null pointer.
template <class F> F Next(const char *api) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, api)); }

// The fixture: the program's main window on the script face, on a drive C
// of its own that is removed at the end.
struct Program {
    HWND client = NULLHANDLE;
    std::string root;
    // Built at first use and kept until the process ends, so the tests of one run share the window
    // and whatever the program remembers between commands.
    static Program &get() {
        static Program p;
        return p;
    }
    // Runs one menu command from start to finish. The steps must be fed before the message is
    // sent, because WinSendMsg returns only after the command is handled, and by then its dialogs
    // have already needed them.
    void command(ULONG id, const char *steps) {
        ULONG before = CalyxScriptFailures();
        // A fatal assertion leaves this function but not the calling test, which goes on with its
        // next statement; the failure is still reported.
        ASSERT_EQ(CalyxScriptFeed(steps), 0u) << steps;
        WinSendMsg(client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(2, FALSE));
        CalyxDrainMessages();
        EXPECT_EQ(CalyxScriptFailures(), before) << steps;
    }
    // Copies the program's global line buffer as it stands after the last command. The stored
    // lengths decide where a line ends, not a zero in the text.
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        for (USHORT i = 0; i < nlines; ++i)
            lines.emplace_back(szLineBuf[i], static_cast<size_t>(iLength[i]));
        return lines;
    }
    // The spooler is closed first because its drive lies under root, which the next call removes.
    ~Program() {
        CalyxSplClose();
        RemoveTempRoot(root);
    }

private:
    // Sets vhab and hwndFrame, globals of the program itself, so that its window procedure and
    // dialogs find them filled. The host root is set before the windows and the spooler are used.
    Program() {
        root = MakeTempRoot("prnprobe-spltests-calls");
        CalyxSetHostRoot(root.c_str());
        CalyxScriptFaceInstall(-1);
        vhab = WinInitialize(0);
        WinCreateMsgQueue(vhab, 0);
        WinRegisterClass(vhab, "Prnprobe", ClientWndProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_VERTSCROLL | FCF_HORZSCROLL;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0, NULLHANDLE, 1,
                                       &client);
    }
};

// Each test starts with no calls recorded and the library answering.
class Calls : public ::testing::Test {
protected:
    // The fixture comes first, so the window and its drive exist before the spooler is reset. The
    // reset does not touch what the program keeps in its own variables, so a test states the
    // fields it depends on or sets them in an earlier command.
    void SetUp() override {
        Program::get();
        g_calls.clear();
        g_fake = nullptr;
        g_fakeApi.clear();
        CalyxSplReset();
    }
    // Also dropped here, so that a substitute answer does not outlast its test, for instance into
    // the closing of the spooler at exit.
    void TearDown() override {
        g_fake = nullptr;
        g_fakeApi.clear();
    }
    // Sets answer for the calls of one API; every other call goes on to the library.
    void Fake(const char *api, std::function<APIRET(const Call &, PVOID, PULONG, PULONG, PULONG)> f) {
        // One API can be faked at a time. A second call replaces the first answer, and the earlier
        // API goes back to the library.
        g_fakeApi = api;
        g_fake = std::move(f);
    }
    // Returns copies in call order, so the result stays valid when g_calls grows or is cleared
    // later in the test.
    std::vector<Call> Of(const char *api) const {
        std::vector<Call> v;
        for (auto &c : g_calls)
            if (c.api == api)
                v.push_back(c);
        return v;
    }
};

// The function object is tested as well as the name, since calling an empty std::function throws.
bool Faking(const char *api) { return g_fake && g_fakeApi == api; }

} // namespace

// ---------------------------------------------------------------------------
// The calls the tests see.

CALYX_EXTERN_C APIRET APIENTRY SplSetQueue(PCSZ c, PCSZ q, ULONG level, PVOID buf, ULONG cb, ULONG parm) {
    // Recording comes before answering, so calls that are refused are counted too. The functions
    // below follow the same three steps: record, let the fake answer, or pass on.
    g_calls.push_back(Record("SplSetQueue", c, q, level, buf, cb, parm));
    if (Faking("SplSetQueue"))
        return g_fake(g_calls.back(), buf, nullptr, nullptr, nullptr);
    // The function's own name serves here for its type and as the text to look up. Calling it
    // directly instead would come back to this function without end.
    return Next<decltype(&SplSetQueue)>("SplSetQueue")(c, q, level, buf, cb, parm);
}

CALYX_EXTERN_C APIRET APIENTRY SplSetJob(PCSZ c, PCSZ q, ULONG job, ULONG level, PVOID buf, ULONG cb, ULONG parm) {
    // The job is set on a local copy before it is stored, so a fake sees the complete record.
    Call rec = Record("SplSetJob", c, q, level, buf, cb, parm);
    rec.job = job;
    g_calls.push_back(rec);
    if (Faking("SplSetJob"))
        return g_fake(g_calls.back(), buf, nullptr, nullptr, nullptr);
    return Next<decltype(&SplSetJob)>("SplSetJob")(c, q, job, level, buf, cb, parm);
}

CALYX_EXTERN_C APIRET APIENTRY SplSetDevice(PCSZ c, PCSZ d, ULONG level, PVOID buf, ULONG cb, ULONG parm) {
    g_calls.push_back(Record("SplSetDevice", c, d, level, buf, cb, parm));
    if (Faking("SplSetDevice"))
        return g_fake(g_calls.back(), buf, nullptr, nullptr, nullptr);
    return Next<decltype(&SplSetDevice)>("SplSetDevice")(c, d, level, buf, cb, parm);
}

CALYX_EXTERN_C APIRET APIENTRY SplEnumPrinter(PCSZ c, ULONG level, ULONG fl, PVOID buf, ULONG cb, PULONG pr, PULONG pt,
                                              PULONG pn, PVOID res) {
    // Parm is passed as 0 and set afterwards: a nonzero value given to Record would make it read
    // the enumeration buffer as a text.
    Call rec = Record("SplEnumPrinter", c, "", level, buf, cb, 0);
    rec.parm = fl; // the kinds asked for
    g_calls.push_back(rec);
    if (Faking("SplEnumPrinter"))
        return g_fake(g_calls.back(), buf, pr, pt, pn);
    return Next<decltype(&SplEnumPrinter)>("SplEnumPrinter")(c, level, fl, buf, cb, pr, pt, pn, res);
}

// A fake answers through the returned, total and needed counts, in that order, and has to fill
// them itself, because nothing is preset for it.
CALYX_EXTERN_C APIRET APIENTRY SplEnumDriver(PCSZ c, ULONG level, PVOID buf, ULONG cb, PULONG pr, PULONG pt, PULONG pn,
                                             PVOID res) {
    g_calls.push_back(Record("SplEnumDriver", c, "", level, buf, cb, 0));
    if (Faking("SplEnumDriver"))
        return g_fake(g_calls.back(), buf, pr, pt, pn);
    return Next<decltype(&SplEnumDriver)>("SplEnumDriver")(c, level, buf, cb, pr, pt, pn, res);
}

CALYX_EXTERN_C APIRET APIENTRY SplEnumQueueProcessor(PCSZ c, ULONG level, PVOID buf, ULONG cb, PULONG pr, PULONG pt,
                                                     PULONG pn, PVOID res) {
    g_calls.push_back(Record("SplEnumQueueProcessor", c, "", level, buf, cb, 0));
    if (Faking("SplEnumQueueProcessor"))
        return g_fake(g_calls.back(), buf, pr, pt, pn);
    return Next<decltype(&SplEnumQueueProcessor)>("SplEnumQueueProcessor")(c, level, buf, cb, pr, pt, pn, res);
}

// The driver name is what gets recorded; the printer name is not kept. A fake has the needed size
// as its one count, the other two being null.
CALYX_EXTERN_C APIRET APIENTRY SplQueryDriver(PCSZ c, PCSZ drv, PCSZ prn, ULONG level, PVOID buf, ULONG cb, PULONG pn) {
    g_calls.push_back(Record("SplQueryDriver", c, drv, level, buf, cb, 0));
    if (Faking("SplQueryDriver"))
        return g_fake(g_calls.back(), buf, nullptr, nullptr, pn);
    return Next<decltype(&SplQueryDriver)>("SplQueryDriver")(c, drv, prn, level, buf, cb, pn);
}

CALYX_EXTERN_C APIRET APIENTRY SplSetDriver(PCSZ c, PCSZ drv, PCSZ prn, ULONG level, PVOID buf, ULONG cb, ULONG parm) {
    // Here the recorded name is the printer's, unlike SplQueryDriver, which records the driver's.
    g_calls.push_back(Record("SplSetDriver", c, prn, level, buf, cb, parm));
    if (Faking("SplSetDriver"))
        return g_fake(g_calls.back(), buf, nullptr, nullptr, nullptr);
    return Next<decltype(&SplSetDriver)>("SplSetDriver")(c, drv, prn, level, buf, cb, parm);
}

namespace {

// Reports success and changes nothing in the spooler. It fills no counts, so it suits the set
// calls and not the enumerations.
APIRET Succeed(const Call &, PVOID, PULONG, PULONG, PULONG) { return NO_ERROR; }

// ---------------------------------------------------------------------------

TEST_F(Calls, EachDialogGivesTheFocusItsCommandNames) {
    // One row per command: the dialog and procedure it uses and the control expected to have the
    // focus. Dialog 300 serves most rows, so 232 wants 360 and 242 wants 340 in the same dialog.
    struct Case {
        ULONG cmd, dlg;
        PFNWP proc;
        ULONG focus;
    } cases[] = {
        {232, 300, InputDlgProc, 360}, {252, 300, InputDlgProc, 360}, {282, 300, InputDlgProc, 360},
        {272, 300, InputDlgProc, 360}, {273, 300, InputDlgProc, 360}, {292, 300, InputDlgProc, 360},
        {242, 300, InputDlgProc, 340}, {236, 300, InputDlgProc, 380}, {256, 300, InputDlgProc, 380},
        {266, 300, InputDlgProc, 380}, {286, 300, InputDlgProc, 380}, {276, 300, InputDlgProc, 380},
        {296, 300, InputDlgProc, 380}, {246, 300, InputDlgProc, 340}, {240, 300, InputDlgProc, 340},
        {270, 300, InputDlgProc, 340}, {290, 300, InputDlgProc, 380}, {241, 300, InputDlgProc, 340},
        {244, 300, InputDlgProc, 340}, {247, 300, InputDlgProc, 1},   {451, 300, InputDlgProc, 380},
        {12000, 300, InputDlgProc, 380}, {271, 1500, SplQuerySetDriverDlgProc, 1525},
        {291, 1500, SplQuerySetDriverDlgProc, 1555}, {245, 500, EnumInputDlgProc, 507},
    };
    for (auto &c : cases) {
        // The dialogs are loaded directly, without a WM_COMMAND, so the global that holds the
        // current command is set by hand. It must be set before WinLoadDlg, which runs the
        // dialog's initialization, and with it the choice of focus, before returning.
        ulIndex = c.cmd;
        HWND dlg = WinLoadDlg(HWND_DESKTOP, Program::get().client, c.proc, NULLHANDLE, c.dlg, nullptr);
        ASSERT_NE(dlg, NULLHANDLE) << c.cmd;
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, c.focus)) << c.cmd;
        // Removed before the next row, so that the focus checked there comes from the new dialog.
        WinDestroyWindow(dlg);
    }
}

// Ten sets, one command each. A whole record goes out with parameter 0 and the size of its level's
// structure; one value goes out with its parameter number and a size of 256. The fake keeps the
// queue itself unchanged throughout.
TEST_F(Calls, QueueSetsHandOverTheRecordSizeOrTheOneValue) {
    Fake("SplSetQueue", Succeed);
    Program &p = Program::get();
    // Steps for the first dialog: queue name, level, and the button that leads to the set dialog.
    // The steps appended to these are played in that second dialog.
    auto open = [](const char *level) {
        return std::string("set 380 \"VXQUEUE1\"\nset 340 \"") + level + "\"\npress 1\n";
    };
    p.command(296, (open("3") + "press 1\n").c_str());                               // no box
    p.command(296, (open("6") + "press 1\n").c_str());                               // no box, level 6
    p.command(296, (open("8") + "set 751 \"9\"\npress 1\n").c_str());                // 751 has no say in 600
    p.command(296, (open("3") + "check 720\npress 1\n").c_str());                    // 720 alone: whole
    p.command(296, (open("3") + "check 710\nset 730 \"7\"\npress 1\n").c_str());     // priority alone
    // The path is escaped twice, once for C++ and once for the script, so four backslashes here
    // reach the spooler as one.
    p.command(296, (open("3") + "check 713\nset 733 \"C:\\\\X.SEP\"\npress 1\n").c_str());
    p.command(296, (open("3") + "set 751 \"14\"\npress 1\n").c_str());               // driver data: null
    p.command(296, (open("3") + "set 751 \"99\"\npress 1\n").c_str());               // no such parameter
    p.command(296, (open("8") + "check 615\nset 646 \"SETUP\"\npress 1\n").c_str()); // the setup text
    p.command(296, (open("6") + "check 722\nset 742 \"FARQ\"\npress 1\n").c_str());
    std::vector<Call> sets = Of("SplSetQueue");
    ASSERT_EQ(sets.size(), 10u);
    // Expected calls in the order of the commands above. Box 710 gives parameter 2, 713 gives 5,
    // 615 gives 17 and 722 gives 16, while a number typed in 751 is passed on as it is at level 3:
    // 14 and 99, both with a null buffer.
    struct Want {
        ULONG level, cb, parm;
        bool nullBuf;
    } want[] = {
        {3, sizeof(PRQINFO3), 0, false}, {6, sizeof(PRQINFO6), 0, false}, {8, sizeof(PRQINFO8), 0, false},
        {3, sizeof(PRQINFO3), 0, false}, {3, 256, 2, false},              {3, 256, 5, false},
        {3, 256, 14, true},              {3, 256, 99, true},              {8, 256, 17, false},
        {6, 256, 16, false},
    };
    for (size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(sets[i].name, "VXQUEUE1") << i;
        EXPECT_EQ(sets[i].computer, "") << i;
        EXPECT_EQ(sets[i].level, want[i].level) << i;
        EXPECT_EQ(sets[i].cb, want[i].cb) << i;
        EXPECT_EQ(sets[i].parm, want[i].parm) << i;
        EXPECT_EQ(sets[i].nullBuf, want[i].nullBuf) << i;
    }
    // The recorded bytes hold the record's pointers, not their texts. The name is read through a
    // pointer into the program's own memory, which therefore has to outlive the dialog.
    const PRQINFO3 *whole = reinterpret_cast<const PRQINFO3 *>(sets[0].bytes.data());
    EXPECT_STREQ(whole->pszName, "VXQUEUE1");
    EXPECT_EQ(whole->pDriverData, nullptr);
    EXPECT_EQ(reinterpret_cast<const PRQINFO8 *>(sets[2].bytes.data())->pszName, nullptr);
    // A two-byte number with the low byte first: 7 and 0 make 7.
    EXPECT_EQ(sets[4].bytes[0] | sets[4].bytes[1] << 8, 7);
    EXPECT_EQ(sets[5].text, "C:\\X.SEP");
    EXPECT_EQ(sets[8].text, "SETUP");
    EXPECT_EQ(sets[9].text, "FARQ");
    // Ten commands ran but one line is there, because the log holds the last command's output.
    EXPECT_EQ(p.log(), std::vector<std::string>{"SplSetQueue is sucessful."});
}

// The queue name is typed in the first command alone; the last command's log still names VXQUEUE1,
// so the program keeps it between openings.
TEST_F(Calls, JobSetsHandOverTheRecordSizeAndTheTypedLevelFourRecord) {
    Fake("SplSetJob", Succeed);
    Program &p = Program::get();
    p.command(292, "set 380 \"VXQUEUE1\"\nset 360 \"5\"\npress 1\npress 1\n");
    p.command(292, "set 360 \"5\"\npress 1\ncheck 913\nset 923 \"2\"\npress 1\n");
    p.command(292, "set 360 \"5\"\npress 1\ncheck 917\nset 927 \"COPIES=3\"\npress 1\n");
    // The first dialog asks for job 5, but the second one is given 8, and 8 is the job the call
    // must name.
    p.command(292, "set 360 \"5\"\nset 340 \"4\"\npress 1\n"
                   "set 9042 \"8\"\nset 9101 \"4242\"\nset 9098 \"eve\"\nset 9112 \"33\"\npress 1\n");
    std::vector<Call> sets = Of("SplSetJob");
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].cb, sizeof(PRJINFO3));
    EXPECT_EQ(sets[0].parm, 0u);
    EXPECT_EQ(sets[0].job, 5u);
    EXPECT_EQ(sets[0].level, 3u);
    EXPECT_EQ(sets[1].cb, 256u);
    EXPECT_EQ(sets[1].parm, 6u);
    // The low byte of the number typed in 923.
    EXPECT_EQ(sets[1].bytes[0], 2);
    EXPECT_EQ(sets[2].parm, 16u);
    EXPECT_EQ(sets[2].text, "COPIES=3");
    // Level 4: the job typed in 9042, the size typed, the whole record.
    EXPECT_EQ(sets[3].job, 8u);
    EXPECT_EQ(sets[3].level, 4u);
    EXPECT_EQ(sets[3].cb, sizeof(PRJINFO4));
    // Equality proves that the record was captured whole and not cut at 512 bytes, so the fields
    // below can be read through the cast.
    ASSERT_EQ(sets[3].bytes.size(), sizeof(PRJINFO4));
    const PRJINFO4 *r = reinterpret_cast<const PRJINFO4 *>(sets[3].bytes.data());
    EXPECT_EQ(r->uJobId, 8);
    EXPECT_EQ(r->ulSize, 4242u);
    EXPECT_EQ(r->ulExtendJobStatus, 33u);
    EXPECT_EQ(p.log(), (std::vector<std::string>{"SplSetJob rc = 0, ComputerName=, QueueName = VXQUEUE1",
                                                 "          JobId=8, Level=4, cbBuf=" +
                                                     std::to_string(sizeof(PRJINFO4)) + ",Parmnum=0"}));
}

// Four commands but three calls: the last asks for level 8, for which no SplSetDevice is made even
// with a box checked. PRINTER1 is typed once and used by the following commands.
TEST_F(Calls, DeviceSetsStateTheRecordSizeAndOtherLevelsMakeNoCall) {
    Fake("SplSetDevice", Succeed);
    Program &p = Program::get();
    p.command(290, "set 380 \"PRINTER1\"\npress 1\ncheck 813\nset 823 \"30\"\npress 1\n");
    p.command(290, "press 1\npress 1\n");
    p.command(290, "press 1\ncheck 811\nset 821 \"C\"\npress 1\n");
    p.command(290, "set 340 \"8\"\npress 1\ncheck 811\npress 1\n");
    std::vector<Call> sets = Of("SplSetDevice");
    ASSERT_EQ(sets.size(), 3u);
    for (auto &s : sets) {
        // Unlike the queue and job sets, a device set states the size of the full record even when
        // it hands over one parameter.
        EXPECT_EQ(s.cb, sizeof(PRDINFO3));
        EXPECT_EQ(s.level, 3u);
        EXPECT_EQ(s.name, "PRINTER1");
    }
    EXPECT_EQ(sets[0].parm, 10u);
    EXPECT_EQ(sets[0].bytes[0], 30);
    EXPECT_EQ(sets[1].parm, 0u);
    EXPECT_STREQ(reinterpret_cast<const PRDINFO3 *>(sets[1].bytes.data())->pszPrinterName, "PRINTER1");
    // The fake stored nothing, so this 30 is the value typed in the first command, still held in
    // the program's own record when the whole of it is sent.
    EXPECT_EQ(reinterpret_cast<const PRDINFO3 *>(sets[1].bytes.data())->usTimeOut, 30);
    EXPECT_EQ(sets[2].parm, 7u);
    EXPECT_EQ(sets[2].text, "C");
    // Written by the level 8 command as well, the one that made no call.
    EXPECT_EQ(p.log(), std::vector<std::string>{"SplSetDevice was sucessful."});
}

// Each command makes two calls, one for the size and one for the data, so the first calls are at
// 0, 2 and 4. Box 504 adds 0x100 and the other three together add 7, which gives 0x107.
TEST_F(Calls, PrinterEnumerationPassesTheSummedKinds) {
    Program &p = Program::get();
    p.command(245, "press 1\n");
    p.command(245, "check 504\npress 1\n");
    p.command(245, "check 501\ncheck 502\ncheck 503\ncheck 504\npress 1\n");
    std::vector<Call> calls = Of("SplEnumPrinter");
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].parm, 0u);
    EXPECT_EQ(calls[2].parm, 0x100u);
    EXPECT_EQ(calls[4].parm, 0x107u);
    EXPECT_TRUE(calls[0].nullBuf);
    EXPECT_EQ(calls[0].cb, 0u);
    EXPECT_EQ(calls[0].level, 0u);
}

// Answers of a substitute spooler.
void PutNames(PVOID buf, const std::vector<std::string> &names, size_t cch) {
    // Writes the names into slots of cch bytes, one after the other. A name must be shorter than
    // cch to keep its ending zero, and the buffer needs room for names.size() * cch bytes.
    char *p = static_cast<char *>(buf);
    for (auto &n : names) {
        memset(p, 0, cch);
        memcpy(p, n.c_str(), n.size());
        p += cch;
    }
}

TEST_F(Calls, DriverEnumerationWhoseFirstCallNeedsNothing) {
    Program &p = Program::get();
    // 234 with 0 bytes, then the 16384-byte call answers every name: they
    // are listed from it and again from a call with the size it reported.
    Fake("SplEnumDriver", [](const Call &c, PVOID buf, PULONG pr, PULONG pt, PULONG pn) -> APIRET {
        *pt = 2;
        // The null buffer marks the first call. Reporting 0 bytes needed leaves the program
        // without a size to allocate.
        if (c.nullBuf) {
            *pr = 0;
            *pn = 0;
            return ERROR_MORE_DATA;
        }
        // Written without looking at c.cb, so the 82 reported below has to cover both slots: the
        // third call comes with a buffer of just that size.
        PutNames(buf, {"ALPHA", "BETA"}, DRIVNLEN + 1);
        *pr = 2;
        *pn = 82;
        return NO_ERROR;
    });
    p.command(241, "press 1\n");
    // Four groups of output from three calls: the failed first call, then the two names from the
    // 16384-byte answer and the same two from the 82-byte one.
    EXPECT_EQ(p.log(), (std::vector<std::string>{
                           "SplEnumDriver Err=234, Total=2, Bytes Needed=0",
                           "SplEnumDriver=0, Total=2, Returned=2, Bytes Needed=82", "Driver name - ALPHA",
                           "Driver name - BETA", "SplEnumDriver=0, Total=2, Returned=2, Bytes Needed=82",
                           "Driver name - ALPHA", "Driver name - BETA"}));
    std::vector<Call> calls = Of("SplEnumDriver");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].cb, 16384u);
    EXPECT_EQ(calls[2].cb, 82u);

    // 2123 with 0 bytes, and the 16384-byte call answers 234: the names
    // come once, from a call with 65535 bytes.
    g_calls.clear();
    // This answer depends on the size: 16384 is still below 65535 and gets 234, and the next try
    // with 65535 gets the names. The needed size stays 0 even on success.
    Fake("SplEnumDriver", [](const Call &c, PVOID buf, PULONG pr, PULONG pt, PULONG pn) -> APIRET {
        *pt = 2;
        *pr = 0;
        *pn = 0;
        if (c.nullBuf)
            return NERR_BufTooSmall;
        if (c.cb < 65535)
            return ERROR_MORE_DATA;
        PutNames(buf, {"GAMMA", "DELTA"}, DRIVNLEN + 1);
        *pr = 2;
        return NO_ERROR;
    });
    p.command(241, "press 1\n");
    // With no size reported by the successful answer there is no further call, so the names are
    // listed once, unlike above.
    EXPECT_EQ(p.log(), (std::vector<std::string>{"SplEnumDriver Err=2123, Total=2, Bytes Needed=0",
                                                 "SplEnumDriver=234, Total=2, Returned=0, Bytes Needed=0",
                                                 "SplEnumDriver=0, Total=2, Returned=2, Bytes Needed=0",
                                                 "Driver name - GAMMA", "Driver name - DELTA"}));
    calls = Of("SplEnumDriver");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].cb, 65535u);
}

// Error 87 is neither of the codes that mean a larger buffer is wanted, so the 10 bytes reported
// must not lead to a second call.
TEST_F(Calls, FirstCallsThatFailWithASizeStopWithTheirOwnLines) {
    Program &p = Program::get();
    auto failing = [](const Call &, PVOID, PULONG pr, PULONG pt, PULONG pn) -> APIRET {
        *pr = 0;
        *pt = 3;
        *pn = 10;
        return ERROR_INVALID_PARAMETER;
    };
    Fake("SplEnumPrinter", failing);
    p.command(245, "check 501\npress 1\n");
    EXPECT_EQ(p.log(), (std::vector<std::string>{"SplEnumPrinter = 87,  Queue count returned = 0",
                                                 "Total count    = 3,  Bytes needed         = 10"}));
    // Replaces the SplEnumPrinter answer; one lambda can serve both because fakes share one
    // signature.
    Fake("SplEnumQueueProcessor", failing);
    p.command(247, "press 1\n");
    EXPECT_EQ(p.log(), std::vector<std::string>{"SplEnumQueueProcessor Err=87, Total=3, Bytes Needed=10"});
    // Counted before the last command of this test, which adds another SplEnumPrinter call.
    EXPECT_EQ(Of("SplEnumPrinter").size(), 1u);
    EXPECT_EQ(Of("SplEnumQueueProcessor").size(), 1u);
    // A printer enumeration whose first call succeeds with a size writes nothing.
    Fake("SplEnumPrinter", [](const Call &, PVOID, PULONG pr, PULONG pt, PULONG pn) -> APIRET {
        *pr = *pt = 0;
        *pn = 10;
        return NO_ERROR;
    });
    p.command(245, "press 1\n");
    EXPECT_TRUE(p.log().empty());
}

TEST_F(Calls, DriverPropertiesAreReadWithinTheirBytesAndTheAnswer) {
    Program &p = Program::get();
    // A substitute answer: three properties, one without a zero in its
    // bytes, one pointing outside the answer, one with a null key; the
    // count claims five, but the answer ends after three records and their
    // texts.
    Fake("SplQueryDriver", [](const Call &c, PVOID buf, PULONG, PULONG, PULONG pn) -> APIRET {
        // The 16 bytes of text are used to the last one: "PRN" with its zero at 0 to 3, "KEY" with
        // its zero at 4 to 7, and eight letters at 8 to 15.
        const ULONG cb = sizeof(PRDRIVINFO2) + 3 * sizeof(DRIVPROPS) + 16;
        *pn = cb;
        if (c.nullBuf)
            return NERR_BufTooSmall;
        BYTE *b = static_cast<BYTE *>(buf);
        PRDRIVINFO2 *d = reinterpret_cast<PRDRIVINFO2 *>(b);
        // The properties follow the header directly and the texts follow the third property. A
        // fourth record would therefore start in the texts.
        DRIVPROPS *props = reinterpret_cast<DRIVPROPS *>(d + 1);
        char *texts = reinterpret_cast<char *>(props + 3);
        strcpy(texts, "PRN");
        d->pszPrinterName = texts;
        d->pszDriverName = nullptr;
        d->usFlags = 0;
        // More than are present, so the program has to stop at the answer's end: the expected log
        // shows this 5 and then three properties.
        d->cDriverProps = 5;
        strcpy(texts + 4, "KEY");
        memcpy(texts + 8, "ABCDEFGH", 8); // no zero in its 5 bytes
        // The count is 5, so "ABCDE" is shown; reading on to a zero would also take "FGH" and go
        // past the answer.
        props[0] = {texts + 4, 5, texts + 8};
        // Static, so the pointer leads to readable memory. Its text would display without trouble,
        // which means "(Bad pointer)" can only come from a check against the answer's bounds.
        static char outside[] = "OUTSIDE";
        props[1] = {texts + 4, 8, outside};
        props[2] = {nullptr, 0, nullptr};
        return NO_ERROR;
    });
    p.command(271, "press 1\n");
    EXPECT_EQ(p.log(),
              (std::vector<std::string>{
                  "SplQueryDriver rc=0, cbNeeded=" + std::to_string(sizeof(PRDRIVINFO2) + 3 * sizeof(DRIVPROPS) + 16),
                  "Printer Name   = PRN", "Driver Name    = (Null)", "Flags          = 0", "DrivProps count= 5",
                  "KeyName        = KEY", "Count of bytes = 5", "Buffer        = ABCDE", "KeyName        = KEY",
                  "Count of bytes = 8", "Buffer        = (Bad pointer)", "KeyName        = (Null)",
                  "Count of bytes = 0", "Buffer        = (Null)"}));
}

TEST_F(Calls, JobDisplayReadsOnlyWhatLiesInsideTheAnswer) {
    // Room for one record and 16 bytes of text, all zero at the start. The zeros after "inside"
    // are what make the spool file name below an empty text.
    std::vector<BYTE> buf(sizeof(PRJINFO4) + 16, 0);
    PRJINFO4 *j = reinterpret_cast<PRJINFO4 *>(buf.data());
    char *text = reinterpret_cast<char *>(buf.data() + sizeof(PRJINFO4));
    strcpy(text, "inside");
    static char outside[] = "outside";
    j->uJobId = 4;
    // All sixteen bits set, so the status line grows well past its slot.
    j->fsStatus = 0xFFFF;
    j->ulExtendJobStatus = 0x3F;
    j->pszUserName = nullptr;
    j->pszComment = outside;
    j->pszDocument = text;
    j->pszSpoolFileName = text + 7; // past the text's zero: still inside, an empty text
    j->pszPortName = text + 16;      // the answer's end
    SpoolerAnswer a{buf.data(), static_cast<ULONG>(buf.size())};
    // DisplayJob4 is called directly here, not through a command, so the line counter is cleared
    // by hand.
    numlines = 0;
    DisplayJob4(a, j, 3); // three asked, one there
    // One record makes 20 lines; the two others asked for would lie outside the buffer and add
    // none. The indexes below count on this.
    ASSERT_EQ(numlines, 20);
    EXPECT_EQ(std::string(szLineBuf[0]), "Job ID      = 4");
    EXPECT_EQ(std::string(szLineBuf[2]), "  User Name   = (Null)");
    EXPECT_EQ(std::string(szLineBuf[8]), "  Comment     = (Bad pointer)");
    EXPECT_EQ(std::string(szLineBuf[9]), "  Document    = inside");
    EXPECT_EQ(std::string(szLineBuf[10]), "  SpoolFileName= ");
    EXPECT_EQ(std::string(szLineBuf[11]), "  PortName    = (Bad pointer)");
    // The status lines are cut at the end of their 128-character slot.
    std::string status = "  Status      = FFFF PRJ_QS_PRINTING PRJ_COMPLETE PRJ_DELETED PRJ_INTERV PRJ_ERROR "
                         "PRJ_DESTOFFLINE PRJ_DESTPAUSED PRJ_NOTIFY PRJ_DESTNOPAPER PRJ_DESTFORMCHG PRJ_DESTCRTCHG "
                         "PRJ_DESTPENCHG PRJ_JOBFILEINUSE ";
    // 127 characters and the ending zero fill the slot of 128, so iLength is 127 as well.
    EXPECT_EQ(std::string(szLineBuf[4]), status.substr(0, 127));
    EXPECT_EQ(iLength[4], 127);
    // Six bits set in 0x3F and six names; this line fits in its slot and is not cut.
    EXPECT_EQ(std::string(szLineBuf[17]),
              "  ExtendJobStatus = 3F PRJ4_INPRINTER PRJ4_STACKED PRJ4_HELDINPRINTER PRJ4_JOBSTARTED "
              "PRJ4_BYTES_SENT PRJ4_PIPELINE_JOB ");
}

// Each of the four functions is given a letter it has no case for. It returns 1 and leaves the
// line counter where it was, at 0.
TEST_F(Calls, AnActionLetterWithoutATestWritesNothing) {
    numlines = 0;
    EXPECT_EQ(Enum_QPD("", 'X', 0), 1);
    EXPECT_EQ(QueueControl("", "VXQUEUE1", 'Z'), 1);
    EXPECT_EQ(JobControl("", "VXQUEUE1", 1, 'P'), 1);
    EXPECT_EQ(DevControlDel("", "PRINTER1", 'Q'), 1);
    EXPECT_EQ(numlines, 0);
}

} // namespace
