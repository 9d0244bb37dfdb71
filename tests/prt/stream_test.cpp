// PrtOpen, PrtWrite, PrtNewPage, PrtAbortDoc, PrtAbort, PrtClose: a job
// stream through HPPD.PDR to the virtual printer, and handles that are not
// streams.
#include "prt_fixture.h"

namespace prt {
namespace {

// Returns the handle PrtOpen stored, or 0 if it stored none, so a caller that needs to know
// whether the open succeeded passes prc. The name is copied with its terminator because PrtOpen
// takes a writable string.
HFILE Open(const char *device, APIRET *prc = nullptr, ULONG *pflags = nullptr, PVOID open = nullptr) {
    std::vector<char> dev(device, device + strlen(device) + 1);
    HFILE h = 0;
    ULONG flags = 0;
    APIRET rc = PrtOpen(dev.data(), &h, &flags, 0, 0, 0x10, 0x40, open);
    if (prc != nullptr)
        *prc = rc;
    if (pflags != nullptr)
        *pflags = flags;
    return h;
}

// The count starts at 0xFFFF, so a PrtWrite that leaves it alone does not look like one that
// reported 0 bytes. The string's terminator is not part of the data sent.
APIRET Write(HFILE h, const std::string &data, ULONG *pWritten = nullptr) {
    ULONG written = 0xFFFF;
    APIRET rc = PrtWrite(h, const_cast<char *>(data.data()), static_cast<ULONG>(data.size()), &written);
    if (pWritten != nullptr)
        *pWritten = written;
    return rc;
}

// The printer's completed jobs: count and the newest job's id and sheets.
struct Done {
    // Completed() fills these by position, so a change of order here must be made there too.
    uint32_t count, newestId, newestSheets, newestStatus;
};

// The count is at offset 0 and the entries begin at 8, newest first; within an entry the status is
// at 2, the id at 4 and the sheets at 12. With a count of 0 the other three fields describe no
// job. The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
// value.
Done Completed() {
    Result r = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_COMPLETE);
    EXPECT_EQ(r.rc, NO_ERROR);
    return {r.u32(0), r.u32(8 + 4), r.u32(8 + 12), r.u16(8 + 2)};
}

TEST_F(PrtTest, AJobThroughThePortDriverReachesThePrinter) {
    ASSERT_EQ(Completed().count, 0u);
    APIRET rc;
    ULONG flags = 0;
    CHAR user[] = "TESTER", form[] = "A4";
    PRTOPENSTRUCT0 os;
    // Clears the pointers not set below; a stray address in one of them can make PrtOpen refuse
    // the call.
    memset(&os, 0, sizeof os);
    os.ulSpoolerJobID = 77;
    os.pszUserName = user;
    os.pszFormName = form;
    os.ulLogicalUnit = 2;
    HFILE h = Open("LPT1", &rc, &flags, &os);
    ASSERT_EQ(rc, NO_ERROR);
    EXPECT_GE(h, HFILE(0x1000));
    EXPECT_EQ(flags & PRTPORT_CAPS_BIDI_CAPABLE, ULONG(PRTPORT_CAPS_BIDI_CAPABLE));

    // While it prints, the printer reports the job.
    Result jobId = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBID);
    // Must be asked while the stream is open: after PrtClose the same query answers
    // VXERR_SPL_INV_JOB_ID.
    ASSERT_EQ(jobId.rc, NO_ERROR);
    EXPECT_EQ(jobId.u32(0), 2u); // the interpreter of logical unit 2
    uint32_t printerJob = jobId.u32(4);
    Result queued = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED);
    // This list has its count at offset 4, not at 0 as in the completed list; the entries begin at
    // 8 in both.
    EXPECT_EQ(queued.u32(4), 1u);
    EXPECT_EQ(queued.u16(8 + 2), ULONG(PRTJOBS_PRINTING));
    EXPECT_EQ(queued.u32(8 + 4), printerJob);

    // Two form feeds end two sheets and PrtClose ends the third, which has none, hence 3 sheets
    // below. PrtNewPage adds neither a sheet nor any bytes to the output.
    const std::string data = "first page\fsecond page\f";
    ULONG written = 0;
    ASSERT_EQ(Write(h, data, &written), NO_ERROR);
    EXPECT_EQ(written, data.size());
    ASSERT_EQ(PrtNewPage(h, 3), NO_ERROR);
    ASSERT_EQ(Write(h, "third page"), NO_ERROR);
    ASSERT_EQ(PrtClose(h), NO_ERROR);

    Done d = Completed();
    EXPECT_EQ(d.count, 1u);
    EXPECT_EQ(d.newestId, printerJob);
    EXPECT_EQ(d.newestSheets, 3u);
    EXPECT_EQ(d.newestStatus, ULONG(PRTJOBS_COMPLETED));
    EXPECT_EQ(readFile("SPOOL/PRINTERS/LPT1.OUT"), data + "third page");
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBID).rc, VXERR_SPL_INV_JOB_ID);

    // A second job, opened by the queue's name, comes first in the list.
    h = Open("VXQUEUE1", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    ASSERT_EQ(Write(h, "x"), NO_ERROR);
    ASSERT_EQ(PrtClose(h), NO_ERROR);
    d = Completed();
    EXPECT_EQ(d.count, 2u);
    EXPECT_EQ(d.newestId, printerJob + 1);
    EXPECT_EQ(d.newestSheets, 1u);
}

TEST_F(PrtTest, OnePortTakesOneStreamAtATime) {
    APIRET rc;
    HFILE a = Open("LPT1", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    // PRINTER1 leads to the same port as LPT1, so it is refused while a is open, whereas VXNET1 is
    // a port of its own. The same name opens once a is closed.
    Open("PRINTER1", &rc);
    EXPECT_EQ(rc, ERROR_DEVICE_IN_USE);
    HFILE b = Open("VXNET1", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    EXPECT_NE(a, b);
    EXPECT_EQ(PrtClose(a), NO_ERROR);
    EXPECT_EQ(PrtClose(b), NO_ERROR);
    HFILE c = Open("PRINTER1", &rc);
    EXPECT_EQ(rc, NO_ERROR);
    EXPECT_EQ(PrtClose(c), NO_ERROR);
}

TEST_F(PrtTest, AnAbortedDocumentEndsThePrinterJobAndDropsTheRest) {
    APIRET rc;
    HFILE h = Open("LPT1", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    ASSERT_EQ(Write(h, "kept"), NO_ERROR);
    CHAR reset[] = "<reset>";
    // 7 is the length of "<reset>" without its terminator. These bytes still reach the output,
    // after what was written before.
    ASSERT_EQ(PrtAbortDoc(h, reset, 7, 0), NO_ERROR);
    // The job is complete at the abort, before PrtClose, and the close adds no second one.
    EXPECT_EQ(Completed().count, 1u);
    ULONG written = 0;
    // After the abort a write still succeeds and reports its full length, 7 for "dropped", though
    // none of it reaches the output.
    EXPECT_EQ(Write(h, "dropped", &written), NO_ERROR);
    EXPECT_EQ(written, 7u);
    ASSERT_EQ(PrtClose(h), NO_ERROR);
    EXPECT_EQ(readFile("SPOOL/PRINTERS/LPT1.OUT"), "kept<reset>");
    EXPECT_EQ(Completed().count, 1u);
    uint32_t job = PRTALERT_Q_JOB;
    // The job-begin alert, then the cancel.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT, &job, 4).u32(8), ULONG(PRTALERT_TYPE_JOB_STARTED));
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT, &job, 4).u32(8), ULONG(PRTALERT_TYPE_JOB_CANCELLED));
}

TEST_F(PrtTest, PrtAbortEndsTheStream) {
    APIRET rc;
    HFILE h = Open("LPT1", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    // Unlike PrtAbortDoc, this ends the handle itself: no PrtClose may follow, and the port is
    // free for the next open.
    ASSERT_EQ(PrtAbort(h), NO_ERROR);
    EXPECT_EQ(Write(h, "late"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(PrtClose(h), ERROR_INVALID_HANDLE);
    Open("LPT1", &rc);
    EXPECT_EQ(rc, NO_ERROR);
}

TEST_F(PrtTest, ThePrinterRefusesDataOffLineOrWithoutPaper) {
    APIRET rc;
    HFILE h = Open("LPT1", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    SetPrinter("LPT1", "online", "0");
    // Preset to 99 so that the 0 expected below must come from PrtWrite.
    ULONG written = 99;
    EXPECT_EQ(Write(h, "data", &written), ERROR_WRITE_FAULT);
    EXPECT_EQ(written, 0u);
    SetPrinter("LPT1", "online", "1");
    SetPrinter("LPT1", "inbin.0.status", "0x8000");
    SetPrinter("LPT1", "inbin.1.status", "0");
    // The refused writes leave the stream open; the same handle works again once bin 1 alone is
    // changed.
    EXPECT_EQ(Write(h, "data"), ERROR_OUT_OF_PAPER);
    SetPrinter("LPT1", "inbin.1.status", "2");
    EXPECT_EQ(Write(h, "data"), NO_ERROR);
    EXPECT_EQ(PrtClose(h), NO_ERROR);
}

TEST_F(PrtTest, HandlesThatAreNotStreamsAnswerInvalidHandle) {
    APIRET rc;
    HFILE closed = Open("LPT1", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    ASSERT_EQ(PrtClose(closed), NO_ERROR);
    // 0xFFF lies just below 0x1000, the lowest handle value the job test accepts; closed was a
    // real stream until its PrtClose.
    const HFILE bad[] = {0, 1, 0xFFF, 0x7FFFFFFF, ~HFILE(0), closed};
    CHAR data[] = "x";
    for (HFILE h : bad) {
        SCOPED_TRACE(h);
        ULONG written = 0;
        EXPECT_EQ(PrtWrite(h, data, 1, &written), ERROR_INVALID_HANDLE);
        EXPECT_EQ(PrtNewPage(h, 1), ERROR_INVALID_HANDLE);
        // A null reset string is given with length 0, so the handle is the only thing wrong with
        // the call.
        EXPECT_EQ(PrtAbortDoc(h, nullptr, 0, 0), ERROR_INVALID_HANDLE);
        EXPECT_EQ(PrtAbort(h), ERROR_INVALID_HANDLE);
        EXPECT_EQ(PrtClose(h), ERROR_INVALID_HANDLE);
    }
}

TEST_F(PrtTest, OpenAndWriteRefuseBadArguments) {
    HFILE h = 0;
    ULONG flags = 0;
    CHAR port[] = "LPT1";
    // Each of these calls has one bad argument among good ones, so the result can be put down to
    // that argument.
    EXPECT_EQ(PrtOpen(nullptr, &h, &flags, 0, 0, 0, 0, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PrtOpen(reinterpret_cast<PSZ>(16), &h, &flags, 0, 0, 0, 0, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PrtOpen(port, reinterpret_cast<PHFILE>(1), &flags, 0, 0, 0, 0, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PrtOpen(port, &h, nullptr, 0, 0, 0, 0, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PrtOpen(port, &h, &flags, 0, 0, 0, 0, reinterpret_cast<PVOID>(0x20)), ERROR_INVALID_PARAMETER);
    PRTOPENSTRUCT0 os;
    memset(&os, 0, sizeof os);
    // The structure itself is readable here; only an address inside it is bad.
    os.pszDriverName = reinterpret_cast<PSZ>(0x40);
    EXPECT_EQ(PrtOpen(port, &h, &flags, 0, 0, 0, 0, &os), ERROR_INVALID_PARAMETER);
    struct {
        const char *device;
        APIRET rc;
    } names[] = {{"LPT9", ERROR_FILE_NOT_FOUND}, {"COM1", ERROR_NOT_SUPPORTED}, {"", ERROR_FILE_NOT_FOUND}};
    for (const auto &n : names) {
        SCOPED_TRACE(n.device);
        APIRET rc;
        Open(n.device, &rc);
        EXPECT_EQ(rc, n.rc);
    }
    // Nothing was left open by the refusals.
    APIRET rc;
    // Had a refused call kept the port, this open would answer ERROR_DEVICE_IN_USE.
    h = Open("LPT1", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    ULONG written = 0;
    // The handle is valid from here on, so the refusals come from the data address, the count
    // address or the reset string.
    EXPECT_EQ(PrtWrite(h, nullptr, 10, &written), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PrtWrite(h, reinterpret_cast<PVOID>(0x100), 10, &written), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PrtWrite(h, port, 4, nullptr), ERROR_INVALID_PARAMETER);
    // Null with a length of 5 is refused for the argument.
    EXPECT_EQ(PrtAbortDoc(h, nullptr, 5, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PrtClose(h), NO_ERROR);
}

} // namespace
} // namespace prt
