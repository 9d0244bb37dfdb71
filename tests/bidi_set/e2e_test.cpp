// The set, administration and job-stream dialogs end to end: prnprobe
// --script sends the command from its dialog to the host's spooler, port
// driver and virtual printer; the effect is read back with vxspl printer
// and with the matching query, made here on the same drive C.
#include "script_run.h"

#include <calyx/bidi.h>
#include <calyx/kernel.h>
#include <calyx/spl.h>
#include <calyx/spltool.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace spltest;

namespace {

// Plays scripted dialog sessions and checks that what they changed is still there when it is read
// back by another route. Each test builds its own Drive; Run plays the steps and resets the
// spooler of this process, and then Query, Set, the tool or a file on the drive shows the effect.
// Query packs the return code, the length and the raw bytes into an Answer, whose readers pick out
// fields by byte offset. Order matters inside a test, since later runs and queries build on the
// state that earlier ones left on the same drive.
struct Answer {
    APIRET rc = 0;
    ULONG cb = 0;
    std::vector<uint8_t> buf;
    // Reads four bytes, low byte first, so 24, 0, 0, 0 gives 24. A field that does not fit in the
    // answer gives 0xDEADBEEF instead of stale buffer content: with cb = 4, offset 4 needs 8 bytes
    // and fails. The last byte is widened before the shift so that a set top bit does not land in
    // the sign of an int.
    uint32_t u32(size_t at) const {
        return at + 4 <= cb && at + 4 <= buf.size()
                   ? buf[at] | buf[at + 1] << 8 | buf[at + 2] << 16 | uint32_t(buf[at + 3]) << 24
                   : 0xDEADBEEF;
    }
    // Widened to 32 bits so that it compares with unsigned constants; a field beyond cb reads as
    // 0xDEAD.
    uint32_t u16(size_t at) const { return at + 2 <= cb ? buf[at] | buf[at + 1] << 8 : 0xDEAD; }
};

// Makes one PrtQuery call with a zeroed buffer of the full size. A failed call still returns an
// Answer, so callers look at rc, or rely on the readers' marker values, before they trust a field.
Answer Query(const char *device, ULONG type, ULONG command, const void *in = nullptr, ULONG cbIn = 0) {
    Answer a;
    a.buf.assign(BIDI_QUERY_BUFFER_SIZE, 0);
    // cb goes in as the room available and is passed by address, so the call can change it. The
    // vector keeps its full size either way, which is why the readers measure against cb.
    a.cb = BIDI_QUERY_BUFFER_SIZE;
    // PrtQuery takes a writable name, so it gets a copy; the + 1 brings the terminating null
    // along.
    std::vector<char> dev(device, device + strlen(device) + 1);
    a.rc = PrtQuery(nullptr, dev.data(), type, command, const_cast<void *>(in), cbIn, a.buf.data(), &a.cb);
    return a;
}

// The counterpart of Query for commands that return no data. It sends from this process without a
// dialog, so a test can follow a scripted step with a direct one.
APIRET Set(const char *device, ULONG command, const void *in = nullptr, ULONG cbIn = 0) {
    std::vector<char> dev(device, device + strlen(device) + 1);
    return PrtSet(nullptr, dev.data(), TYPE_SHORT_WAIT, command, const_cast<void *>(in), cbIn);
}

// A drive C with the factory spooler, and the spooler of this process
// started afresh on it after each run of the program.
struct Drive : Root {
    // The reset comes after the script has ended, so the queries that follow are answered by a
    // spooler started on the drive as the script left it.
    Transcript Run(const std::string &steps) {
        Transcript t = Script(steps);
        CalyxPrtReset();
        return t;
    }
    // The tool's exit status is dropped here; a failed command shows up as an expected line
    // missing from the text.
    std::string Printer(const std::string &port) {
        std::string out;
        Tool("printer " + port, &out);
        return out;
    }
    std::string File(const std::string &rel) { return Slurp(Dir() + "/" + rel); }
};

// Matches any part of the text, not a whole line. Expected strings therefore often end in \n, so
// that "status = 4\n" does not also accept 40.
bool Has(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

// The lines of the last box.
bool BoxSays(const Transcript &t, const std::string &line) {
    // back() on an empty vector is undefined, so a run that opened no box counts as not having
    // said the line.
    if (t.boxes.empty())
        return false;
    for (const auto &l : t.boxes.back().lines)
        if (l == line)
            return true;
    return false;
}

TEST(SetEndToEnd, JobControlChangesThePrintersJobList) {
    Drive d;
    ASSERT_EQ(d.Tool("printer LPT1 jobs queued 5,6"), 0);
    // Two jobs are queued beforehand. The steps start job 42, hold 5, cancel 6, end 42 and at last
    // try to cancel 99, which is in no list, so only the fifth box reports an error.
    Transcript t = d.Run("menu 8349\nset 9040 1\nset 9042 42\npress 1\nwait\n"
                         "menu 8351\nset 9042 5\npress 1\nwait\n"
                         "menu 8353\nset 9042 6\npress 1\nwait\n"
                         "menu 8350\nset 9042 42\npress 1\nwait\n"
                         "menu 8353\nset 9042 99\npress 1\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // Fatal on purpose: the loop below indexes the boxes, and a missing one would be read past the
    // end.
    ASSERT_EQ(t.boxes.size(), 5u) << t.out;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(t.boxes[i].lines.front(), "PrtSet rc=0(decimal) 0(hex)") << i;
    EXPECT_TRUE(BoxSays(t, "PrtSet rc=16401(decimal) 4011(hex)"));
    EXPECT_TRUE(BoxSays(t, "{VXERR_SPL_INV_JOB_ID}"));
    EXPECT_TRUE(BoxSays(t, "{BIDI_CANCELJOB}"));
    // What is left: job 5, held; job 42 completed.
    Answer q = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED);
    ASSERT_EQ(q.rc, NO_ERROR);
    // The job list carries its count at offset 4 and its first record at offset 8. Inside the
    // record the status is a 16-bit value at 2 and the job id a 32-bit value at 4, hence the sums
    // such as 8 + 4.
    ASSERT_EQ(q.u32(4), 1u);
    EXPECT_EQ(q.u32(8 + 4), 5u);
    EXPECT_EQ(q.u16(8 + 2), ULONG(PRTJOBS_PAUSED));
    Answer done = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_COMPLETE);
    ASSERT_EQ(done.u32(4), 1u);
    EXPECT_EQ(done.u32(8 + 4), 42u);
    EXPECT_TRUE(Has(d.Printer("LPT1"), "jobqueued.0.status = 4\n"));
}

TEST(SetEndToEnd, APowerOnResetForgetsTheJobsAndSaysSo) {
    Drive d;
    ASSERT_EQ(d.Tool("printer LPT1 jobs queued 5"), 0);
    Transcript t = d.Run("menu 8356\npress 1\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(BoxSays(t, "{BIDI_RESET}"));
    EXPECT_TRUE(BoxSays(t, "cbInData=4"));
    // rc needs no separate check: an answer too short to hold the count reads as 0xDEADBEEF, which
    // is not 0.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED).u32(4), 0u);
    // The type of an alert is at offset 8 of the answer, here and in the alert tests below.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT).u32(8), ULONG(PRTALERT_TYPE_POWERED_ON));
}

TEST(SetEndToEnd, ResponseFormatAndSoftwareSettingsReachThePrinter) {
    Drive d;
    Transcript t = d.Run("menu 8360\nset 9093 4\nset 9092 A\nset 9091 \"\"\nset 9090 2\nset 9089 3\npress 1\nwait\n"
                         "menu 8367\nset 8773 24\nset 8774 1\npress 8775\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    std::string p = d.Printer("LPT1");
    EXPECT_TRUE(Has(p, "response.type = 0x00000004\n")) << p;
    EXPECT_TRUE(Has(p, "response.first = 65\n"));
    EXPECT_TRUE(Has(p, "response.last = 0\n"));
    // The tool prints this value in hex: the 24 typed into field 8773 is 0x18. The query further
    // down returns the same 24 as a number.
    EXPECT_TRUE(Has(p, "sw.job = 0x00000018\n"));
    Answer fmt = Query("LPT1", TYPE_CACHE_UPDATE, BIDI_Q_RESPONSE_FMT);
    ASSERT_EQ(fmt.rc, NO_ERROR);
    // Compares the raw bytes to pin the layout as well as the values: type 4 in four bytes, then
    // the letter A as 65, 2 and 3 in two bytes each, low byte first.
    EXPECT_EQ(std::vector<uint8_t>(fmt.buf.begin(), fmt.buf.begin() + 12),
              (std::vector<uint8_t>{4, 0, 0, 0, 65, 0, 2, 0, 3, 0, 0, 0}));
    Answer sw = Query("LPT1", TYPE_CACHE_UPDATE, BIDI_Q_SW);
    EXPECT_EQ(sw.u32(0), 24u);
    EXPECT_EQ(sw.u32(4), 1u);
}

TEST(SetEndToEnd, APassThroughSessionStartsTakesDataAndEnds) {
    Drive d;
    Transcript t = d.Run("menu 8369\nset 8783 5\npress 8784\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(BoxSays(t, "{BIDI_START_PASSTHRU}"));
    std::string p = d.Printer("LPT1");
    EXPECT_TRUE(Has(p, "passthru.session = 1\n")) << p;
    EXPECT_TRUE(Has(p, "passthru.wait = 5\n"));

    char hello[] = "HI";
    // sizeof counts the terminating null, so three bytes go out and the echo can be compared as a
    // C string.
    ASSERT_EQ(Set("LPT1", BIDI_SEND_PASSTHRU, hello, sizeof hello), NO_ERROR);
    Answer echo = Query("LPT1", TYPE_SHORT_WAIT, BIDI_READ_PASSTHRU);
    ASSERT_EQ(echo.rc, NO_ERROR);
    EXPECT_STREQ(reinterpret_cast<const char *>(echo.buf.data()), "HI");

    // Once the session has ended, reading and sending both fail with the session-terminated code.
    // Ending it a second time fails too, but with a different code, for an invalid session id.
    t = d.Run("menu 8370\npress 1\nwait\n");
    EXPECT_TRUE(BoxSays(t, "PrtSet rc=0(decimal) 0(hex)")) << t.out;
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_READ_PASSTHRU).rc, ULONG(VXERR_SPL_SESSION_TERM));
    EXPECT_EQ(Set("LPT1", BIDI_SEND_PASSTHRU, hello, sizeof hello), ULONG(VXERR_SPL_SESSION_TERM));
    t = d.Run("menu 8370\npress 1\nwait\n");
    EXPECT_TRUE(BoxSays(t, "{VXERR_SPL_INV_HSPL(invalid alert session ID).}")) << t.out;

    // The converter start the same dialog serves: its code and its name.
    t = d.Run("menu 8366\nset 8783 5\npress 8784\nwait\n");
    EXPECT_TRUE(Has(t.out, "dialog 8780 \"PrtSet [ BIDI_INIT_PROTCNV]\"")) << t.out;
    EXPECT_TRUE(BoxSays(t, "ulCommand=F H"));
    EXPECT_TRUE(BoxSays(t, "cbInData=4"));
    // The port driver starts a converter with the port's record, which a
    // wait value is not.
    EXPECT_TRUE(BoxSays(t, "{ERROR_INVALID_PARAMETER}"));
}

TEST(SetEndToEnd, AlertsDisabledAreNotRaisedAndEnabledOnesEndTheWait) {
    Drive d;
    Transcript t = d.Run("menu 8375\nset 9508 3\npress 9509\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(BoxSays(t, "{BIDI_DISABLE_ALERT}"));
    std::string out;
    // The tool itself reports the disabled alert with exit status 1, and the query then times out,
    // which shows that nothing was stored for a later wait.
    EXPECT_EQ(d.Tool("printer LPT1 alert JAM", &out), 1) << out;
    EXPECT_TRUE(Has(out, "disabled")) << out;
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT).rc, ULONG(ERROR_TIMEOUT));

    // The two expect steps check the values the dialog opens with, so they have to come before the
    // set step that changes field 9508.
    t = d.Run("menu 8374\nexpect field 9506 1\nexpect field 9508 0\nset 9508 3\npress 9509\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(d.Tool("printer LPT1 alert JAM"), 0);
    Answer a = Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT);
    ASSERT_EQ(a.rc, NO_ERROR);
    EXPECT_EQ(a.u32(8), ULONG(PRTALERT_TYPE_JAM));

    // A wait already under way ends with the alert raised meanwhile.
    std::thread raise([&] {
        // Gives the main thread time to enter its wait before the alert is raised.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        d.Tool("printer LPT1 alert COVER_OPEN \"Front cover\"");
    });
    uint32_t operatorOnly = PRTALERT_Q_OPERATOR;
    // The mask limits this wait to operator alerts, and COVER_OPEN is one of them. The long wait
    // leaves room for the delay in the other thread.
    Answer waited = Query("LPT1", TYPE_LONG_WAIT, BIDI_WAIT_ALERT, &operatorOnly, 4);
    // Join before the first ASSERT: a failing ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the whole program. The thread also uses d by reference,
    // so it must finish while d exists.
    raise.join();
    ASSERT_EQ(waited.rc, NO_ERROR);
    EXPECT_EQ(waited.u32(8), ULONG(PRTALERT_TYPE_COVER_OPEN));
    // Cleared alerts are gone.
    ASSERT_EQ(d.Tool("printer LPT1 alert OTHER"), 0);
    // OTHER is raised first so that there is an alert to clear; the timeout that follows then
    // proves the clearing and not just an empty printer.
    ASSERT_EQ(d.Tool("printer LPT1 alert clear"), 0);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT).rc, ULONG(ERROR_TIMEOUT));
}

TEST(SetEndToEnd, PortSettingsAreReadBackByTheirQueries) {
    Drive d;
    // The first six steps each change one setting and succeed; the seventh sends hour 24 and must
    // fail. Two numbers are typed with letters behind them: 30l and 12ab are read back below as 30
    // and 12, so the digits in front are what counts.
    Transcript t = d.Run("menu 8904\nset 9159 7\nset 9160 30l\npress 1\nwait\n"
                         "menu 8393\nset 9156 12ab\npress 1\nwait\n"
                         "menu 8900\nset 9156 VXQUEUE2\npress 1\nwait\n"
                         "menu 8902\nset 9032 VXQUEUE1\nset 9156 1\npress 1\nwait\n"
                         "menu 8907\nset 9156 2\npress 8391\nwait\n"
                         "menu 8910\nset 9156 NPAP\npress 8391\nwait\n"
                         "menu 8904\nset 9159 24\npress 1\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.boxes.size(), 7u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(t.boxes[i].lines.front(), "PrtSet rc=0(decimal) 0(hex)") << i << Joined(t.boxes[i].lines);
    // An hour past the day is refused.
    EXPECT_TRUE(BoxSays(t, "{ERROR_INVALID_PARAMETER}"));
    Answer sync = Query("LPT1", TYPE_SHORT_WAIT, BIDI_GET_DRVSYNC_TIME);
    // Still 7 from the first step: the refused hour 24 has not overwritten it.
    EXPECT_EQ(sync.u16(0), 7u);
    EXPECT_EQ(sync.u16(2), 30u);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORTSTATUS).u32(0), 12u);
    Answer dest = Query("LPT1", TYPE_SHORT_WAIT, BIDI_GET_DEST_Q);
    // Here the name lies in the answer itself, behind a four-byte field, so no pointer has to be
    // followed.
    EXPECT_STREQ(reinterpret_cast<const char *>(dest.buf.data() + 4), "VXQUEUE2");
    uint32_t level = 2;
    Answer port = Query("LPT1", TYPE_SHORT_WAIT, BIDI_SPLQUERYPORT, &level, 4);
    ASSERT_EQ(port.rc, NO_ERROR);
    EXPECT_EQ(port.u32(16), 2u);
    // The string is reached through a pointer field at offset 8. Only its low 16 bits are used, as
    // the distance of the text from the start of the buffer.
    uint32_t cnv = port.u32(8) & 0xFFFF;
    EXPECT_STREQ(reinterpret_cast<const char *>(port.buf.data() + cnv), "NPAP");
    EXPECT_TRUE(Has(d.File("SPOOL/BIDI.INI"), "VXQUEUE1.SEPTRAY = 1")) << d.File("SPOOL/BIDI.INI");
}

TEST(SetEndToEnd, QueuesAreCreatedFromTheirTextsAndConvertersComeAndGo) {
    Drive d;
    // Creates one queue from separate fields and one from a text with PORT=, then tries a port
    // that is refused, and last installs a converter and a panel. Only the third box, for LPT9,
    // reports an error.
    Transcript t = d.Run("menu 4012\nset 9032 VXQFIELDS\nset 9164 LPT2\npress 1\nwait\n"
                         "menu 4013\nset 9032 VXQTEXT\nset 9156 PORT=LPT3\npress 1\nwait\n"
                         "menu 4012\nset 9032 VXQBAD\nset 9164 LPT9\npress 1\nwait\n"
                         "menu 4021\nset 9032 VXCNV\nset 9156 " + Q("C:\\CALYX\\DLL\\VXCNV.CNV;BASECNV=") + "\npress 1\nwait\n"
                         "menu 4022\nset 9032 VXPANEL\nset 9156 VXPANEL.DLL\npress 1\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.boxes.size(), 5u);
    EXPECT_EQ(t.boxes[0].lines.front(), "PrtSet rc=0(decimal) 0(hex)") << Joined(t.boxes[0].lines);
    EXPECT_EQ(t.boxes[1].lines.front(), "PrtSet rc=0(decimal) 0(hex)") << Joined(t.boxes[1].lines);
    EXPECT_EQ(t.boxes[2].lines[1], "{The Print Device can not be found.}");
    EXPECT_EQ(t.boxes[3].lines.front(), "PrtSet rc=0(decimal) 0(hex)");
    EXPECT_EQ(t.boxes[4].lines.front(), "PrtSet rc=0(decimal) 0(hex)");

    std::vector<BYTE> q = Fetch([](PVOID p, ULONG cb, PULONG pcb) {
        return SplQueryQueue(nullptr, "VXQFIELDS", 3, p, cb, pcb);
    });
    // Checked before the cast, since the structure is read straight from these bytes.
    ASSERT_GE(q.size(), sizeof(PRQINFO3));
    const PRQINFO3 *info = reinterpret_cast<const PRQINFO3 *>(q.data());
    // The script set only the queue's name and port, so this driver was filled in without being
    // typed.
    EXPECT_STREQ(info->pszDriverName, "XKENULL");
    Answer ports = Query("VXQTEXT", TYPE_SHORT_WAIT, BIDI_GETPORTFROMQ);
    ASSERT_EQ(ports.rc, NO_ERROR);
    ASSERT_EQ(ports.u32(0), 1u);
    // The pointer's low 16 bits count from the first record, not from the start of the buffer, so
    // the four bytes of the port count are added.
    EXPECT_STREQ(reinterpret_cast<const char *>(ports.buf.data() + 4 + (ports.u32(8) & 0xFFFF)), "LPT3");
    ULONG cb = 0;
    // No buffer is needed: a queue that was refused must be reported as not found, whatever the
    // size asked for.
    EXPECT_EQ(SplQueryQueue(nullptr, "VXQBAD", 3, nullptr, 0, &cb), ULONG(NERR_QNotFound));
    std::string ini = d.File("SPOOL/BIDI.INI");
    EXPECT_TRUE(Has(ini, "PROTCNV.VXCNV = C:\\CALYX\\DLL\\VXCNV.CNV;BASECNV=")) << ini;
    EXPECT_TRUE(Has(ini, "PANEL.VXPANEL = VXPANEL.DLL")) << ini;

    // The converter is removed twice. The first removal works, and the second must say that it is
    // no longer there.
    t = d.Run("menu 4023\nset 9032 VXCNV\npress 1\nwait\n"
              "menu 4024\nset 9032 VXPANEL\npress 1\nwait\n"
              "menu 4023\nset 9032 VXCNV\npress 1\nwait\n");
    ASSERT_EQ(t.boxes.size(), 3u);
    EXPECT_EQ(t.boxes[0].lines.front(), "PrtSet rc=0(decimal) 0(hex)");
    EXPECT_EQ(t.boxes[1].lines.front(), "PrtSet rc=0(decimal) 0(hex)");
    EXPECT_EQ(t.boxes[2].lines[1], "{ERROR_FILE_NOT_FOUND(port name not valid).}");
    ini = d.File("SPOOL/BIDI.INI");
    // The bare name occurs in both the key and the value of the old entry, so its absence shows
    // that no part of it is left.
    EXPECT_FALSE(Has(ini, "VXCNV")) << ini;
    EXPECT_FALSE(Has(ini, "VXPANEL")) << ini;
}

TEST(SetEndToEnd, TheCopyJobDriverIsShownAndAnUnloadAsksItsQuestion) {
    Drive d;
    // The first step opens a result window and no box, so the four boxes all belong to the unload
    // steps. An answer is given before the press because the press is what brings up the question;
    // the unknown driver XKENONE fails without one being scripted.
    Transcript t = d.Run("menu 8906\nset 9032 VXQUEUE1\npress 1\nwait\n"
                         "menu 8905\nset 9032 VXQUEUE1\nanswer no\npress 1\nwait\n"
                         "menu 8905\nset 9076 XKENONE\npress 1\nwait\n"
                         "menu 8905\nset 9076 XKENULL\nanswer yes\npress 1\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_TRUE(Has(t.out, "window 10001 \"PrtQuery\"\n  |PrtQuery rc=0\n")) << t.out;
    ASSERT_EQ(t.boxes.size(), 4u);
    EXPECT_EQ(t.boxes[0].title, "Should driver be unloaded globaly?");
    // The next line subtracts 2 from an unsigned size, which would wrap to a huge index if the box
    // had fewer lines.
    ASSERT_GE(t.boxes[0].lines.size(), 2u);
    EXPECT_EQ(t.boxes[0].lines[t.boxes[0].lines.size() - 2], "cbInData=8");
    EXPECT_EQ(t.boxes[0].lines.back(), "Should driver be unloaded globaly?");
    EXPECT_TRUE(Has(t.out, "  -> no\n"));
    EXPECT_EQ(t.boxes[1].lines[1], "{VXERR_DRIVER_NOT_FOUND}");
    // Yes: the graphics engine unloads the driver and says how it went.
    EXPECT_EQ(t.boxes[3].lines, (std::vector<std::string>{"rc from global unload is =0 0HEX", "driver=XKENULL"}));
}

TEST(SetEndToEnd, VirtualPortsAreAddedAndRemoved) {
    Drive d;
    // The same command twice: each run adds the next free number to the port, giving LPT1$1 and
    // then LPT1$2.
    Transcript t = d.Run("menu 8376\npress 1\nwait\nmenu 8376\npress 1\nwait\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    std::string ini = d.File("CALYX/PARALLEL.INI");
    EXPECT_TRUE(Has(ini, "LPT1$1.PHYSICAL = LPT1")) << ini;
    EXPECT_TRUE(Has(ini, "LPT1$2.PHYSICAL = LPT1")) << ini;
    // One removal more than there are ports: two succeed and the third finds nothing to remove.
    t = d.Run("menu 8377\npress 1\nwait\nmenu 8377\npress 1\nwait\nmenu 8377\npress 1\nwait\n");
    ASSERT_EQ(t.boxes.size(), 3u);
    EXPECT_EQ(t.boxes[1].lines.front(), "PrtSet rc=0(decimal) 0(hex)");
    EXPECT_EQ(t.boxes[2].lines[1], "{ERROR_FILE_NOT_FOUND(port name not valid).}");
    ini = d.File("CALYX/PARALLEL.INI");
    // Searching for the prefix with its $ covers both numbers at once and does not trip over plain
    // LPT1.
    EXPECT_FALSE(Has(ini, "LPT1$")) << ini;
}

TEST(OpenEndToEnd, TheOpenStructureReachesThePrintersJob) {
    Drive d;
    // The expect steps pin the values the dialog opens with. Of these, 16 and 64 stay untouched
    // and come back in the log below as OpenFlag and OpenMode, while the fields set here are
    // looked for in the printer's job.
    Transcript t = d.Run("menu 8325\nexpect field 9032 LPT1\nexpect field 9132 0\nexpect field 9135 16\n"
                         "expect field 9138 64\nset 9042 7\nset 9098 TESTER\nset 9146 Letter\nset 9151 2\n"
                         "set 9153 6\nset 9155 7\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Log(), (std::vector<std::string>{
                           "PrtOpen rc=0 :   DeviceName=LPT1  hDevice=4096, DeviceFlags=3",
                           "                FileAttrib=0, OpenFlag=16,  OpenMode=64",
                       }));
    std::string p = d.Printer("LPT1");
    // Traces three fields to the printer: 9042 gives the spooler id 7, 9098 the user and 9151 the
    // interpreter 2.
    EXPECT_TRUE(Has(p, "job.spoolerid = 7\n")) << p;
    EXPECT_TRUE(Has(p, "job.user = TESTER\n")) << p;
    EXPECT_TRUE(Has(p, "job.interpreter = 2\n")) << p;
}

TEST(OpenEndToEnd, ANewPageAndAnAbortWithDataReachTheJob) {
    Drive d;
    // 4096 is the handle the first open returns, and the later dialogs use it. The first abort
    // passes 4 of the ten digits typed, the second passes none and still succeeds.
    Transcript t = d.Run("menu 8325\npress 1\n"
                         "menu 8329\nset 9001 4096\nset 9005 1\npress 1\n"
                         "menu 8330\nexpect field 9001 4096\nset 9002 0123456789\nset 9003 4\npress 1\n"
                         "menu 8330\nset 9003 0\npress 1\n"
                         "menu 8325\nset 9032 \"\"\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.logs.size(), 5u) << t.out;
    EXPECT_EQ(t.logs[1], std::vector<std::string>{"PrtNewPage rc=0: Device=4096,PageNumber=1 "});
    EXPECT_EQ(t.logs[2], std::vector<std::string>{"PrtAbortDoc rc=0 : Device=4096, cbData=4"});
    EXPECT_EQ(t.logs[3], std::vector<std::string>{"PrtAbortDoc rc=0 : Device=4096, cbData=0"});
    // 87 is ERROR_INVALID_PARAMETER; the failed open leaves the handle at 0.
    EXPECT_EQ(t.logs[4].front(), "PrtOpen rc=87 :   DeviceName=NULL  hDevice=0, DeviceFlags=0");
    // The reset data went to the printer before the job ended cancelled.
    EXPECT_EQ(d.File("SPOOL/PRINTERS/LPT1.OUT"), "0123");
    std::string p = d.Printer("LPT1");
    // Job 1 has moved from the current job to the finished list, so cancelling does not lose it.
    EXPECT_TRUE(Has(p, "job.current = 0\n")) << p;
    EXPECT_TRUE(Has(p, "jobdone.0.id = 1\n")) << p;
}

} // namespace

namespace {

// The tool's alert and job-list commands, and what they refuse.
TEST(PrinterTool, RaisesEveryKindOfAlertAndLaysOutJobLists) {
    Drive d;
    // Each row pairs the word given to the tool with the type the query must return. The
    // lower-case jam shows that case does not matter, since JAM works in the tests above, and 17
    // shows that a plain number is accepted in place of a word.
    const struct {
        const char *kind;
        ULONG type;
        uint32_t waiter; // a PRTALERT_Q_* mask the alert is for
    } kinds[] = {
        {"INPUT", PRTALERT_TYPE_INPUT, PRTALERT_Q_INPUTS},
        {"OUTPUT", PRTALERT_TYPE_OUTPUT, PRTALERT_Q_OUTPUTS},
        {"jam", PRTALERT_TYPE_JAM, PRTALERT_Q_JAMS},
        {"OPERATOR", PRTALERT_TYPE_OPERATOR, PRTALERT_Q_OPERATOR},
        {"CONFIG", PRTALERT_TYPE_CONFIG, PRTALERT_Q_CONFIG},
        {"SUPPLIES", PRTALERT_TYPE_SUPPLIES, PRTALERT_Q_SUPPLIES},
        {"JOB_STARTED", PRTALERT_TYPE_JOB_STARTED, PRTALERT_Q_JOB},
        {"JOB_STACKED", PRTALERT_TYPE_JOB_STACKED, PRTALERT_Q_JOB},
        {"PAGE_PRINTED", PRTALERT_TYPE_PAGE_PRINTED, PRTALERT_Q_PAGE_PRINTED},
        {"JOB_CANCELLED", PRTALERT_TYPE_JOB_CANCELLED, PRTALERT_Q_JOB},
        {"JOB_HELD", PRTALERT_TYPE_JOB_HELD, PRTALERT_Q_JOB},
        {"COVER_OPEN", PRTALERT_TYPE_COVER_OPEN, PRTALERT_Q_OPERATOR},
        {"POWERED_ON", PRTALERT_TYPE_POWERED_ON, PRTALERT_Q_INPUTS},
        {"RESET", PRTALERT_TYPE_RESET, PRTALERT_Q_JOB},
        {"ONLINE", PRTALERT_TYPE_ONLINE, PRTALERT_Q_OUTPUTS},
        {"OFFLINE", PRTALERT_TYPE_OFFLINE, PRTALERT_Q_JAMS},
        {"17", PRTALERT_TYPE_TIMED, PRTALERT_Q_CONFIG},
        {"OTHER", PRTALERT_TYPE_OTHER, PRTALERT_Q_SERVICE},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        ASSERT_EQ(d.Tool(std::string("printer LPT1 alert ") + k.kind + " \"From the tool\""), 0);
        // Waiting with the row's own mask checks that the alert reaches a waiter of that class.
        // All rows share one printer, so each must get its own alert back and not one from an
        // earlier row.
        Answer a = Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT, &k.waiter, 4);
        ASSERT_EQ(a.rc, NO_ERROR);
        EXPECT_EQ(a.u32(8), k.type);
        // The message is a 32-bit address, not an offset. It goes through uintptr_t to reach
        // pointer width, and so the text has to lie in the low 4 GB of this process.
        uint32_t msg = a.u32(24);
        EXPECT_STREQ(reinterpret_cast<const char *>(static_cast<uintptr_t>(msg)), "From the tool");
    }
    std::string out;
    EXPECT_EQ(d.Tool("printer LPT1 alert BOGUS", &out), 1);
    EXPECT_TRUE(Has(out, "BOGUS is not a kind of alert")) << out;

    ASSERT_EQ(d.Tool("printer LPT1 jobs queued 5,6,7"), 0);
    ASSERT_EQ(d.Tool("printer LPT1 jobs done 3"), 0);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED).u32(4), 3u);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_COMPLETE).u32(8 + 4), 3u);
    // A dash stands for an empty list: the count drops from 3 to 0.
    ASSERT_EQ(d.Tool("printer LPT1 jobs queued -"), 0);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED).u32(4), 0u);
    // One bad entry refuses the whole list. Exit status 1 stands for a value that is not accepted,
    // and 2, in the last check, for a missing argument.
    EXPECT_EQ(d.Tool("printer LPT1 jobs queued 5,x", &out), 1);
    EXPECT_TRUE(Has(out, "is not a list of job ids")) << out;
    EXPECT_EQ(d.Tool("printer LPT1 jobs printing 5", &out), 1);
    EXPECT_EQ(d.Tool("printer LPT1 jobs queued", &out), 2);
}

} // namespace
