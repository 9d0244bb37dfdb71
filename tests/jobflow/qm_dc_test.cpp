// The queue-manager and device-context job steps through prnprobe
// --script: whole jobs along both paths, the lines of every step, the
// handle fields, the data and job buffers, initialise, enable and disable.
#include "script_run.h"

#include <calyx/gpi.h>

#include <unistd.h>

namespace {

using namespace spltest;

// The steps that open VXQUEUE1 through the input dialog and dialog 4500
// (command 451 or 12000), the fields of 4500 left as proposed.
std::string Open(ULONG cmd, const std::string &queue = "VXQUEUE1") {
    // The first press confirms the input dialog, the second dialog 4500. In the transcript an open
    // takes two entries of logs, with the open's line in the first, while a Step takes one. The
    // fixed indexes in the tests below rest on this.
    return F("menu %u\nset 380 %s\npress 1\npress 1\n", cmd, Q(queue).c_str());
}

// One job step: the command, its field settings, OK.
std::string Step(ULONG cmd, const std::string &sets = "") { return F("menu %u\n", cmd) + sets + "press 1\n"; }
// Fills the length field that the write and job-id steps share.
std::string Len(ULONG n) { return F("set 8322 \"%u\"\n", n); }

// The bytes of a job's spool file.
std::string SpoolBytes(const char *queue, ULONG job) {
    // Two lookups lead to the bytes: the spooler names the job's file, then CalyxMapPath turns
    // that name into a host path. Each failure gives its own text, so a failed comparison shows
    // which of the two went wrong.
    char name[CCHMAXPATH] = {};
    if (SplQueryJobFile("", queue, job, name) != NO_ERROR)
        return "<no file>";
    char host[4096];
    if (CalyxMapPath(name, host, sizeof host) != NO_ERROR)
        return "<no path>";
    return Slurp(host);
}

std::vector<BYTE> QueryJob(const char *queue, ULONG job, ULONG level) {
    // Gives the raw answer at the level asked for; the caller checks its size before reading it as
    // a record.
    return Fetch([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryJob("", queue, job, level, p, cb, pcb); });
}

// The writes stand on both sides of a new page, and the job-id query comes before the document
// ends, so the identifier is known while the job is still being spooled.
TEST(QmFlow, AJobRunsStepByStepFromOpenToClose) {
    Root root;
    Transcript t = root.Script(Open(451) + Step(452, "set 8304 \"Flow doc\"\n") + Step(457, Len(7)) +
                               Step(458, "set 8314 \"1\"\n") + Step(457, Len(1024)) + Step(459, Len(200)) +
                               Step(453) + Step(456));
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // Two entries for the open and one for each of the seven steps. Adding a step shifts every
    // index after it.
    ASSERT_EQ(t.logs.size(), 9u) << t.out;
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{"SplQmOpen hSpl=1, WinGetLastError=0"}));
    EXPECT_EQ(t.logs[2], (std::vector<std::string>{"SplQmStartDoc fSuccess = 1"}));
    EXPECT_EQ(t.logs[3], (std::vector<std::string>{"SplQmWrite fSuccess=1 LastError=0 ulWritelen=7"}));
    EXPECT_EQ(t.logs[4], (std::vector<std::string>{"SplQmNewPage fSuccess = 1"}));
    EXPECT_EQ(t.logs[5], (std::vector<std::string>{"SplQmWrite fSuccess=1 LastError=0 ulWritelen=1024"}));
    // The job id's answer: the record and its two names in the buffer.
    ASSERT_EQ(t.logs[6].size(), 3u);
    // Calling rfind with position 0 asks whether the line starts with the text. The rest is left
    // open because it holds values such as a buffer address that differ between runs.
    EXPECT_EQ(t.logs[6][0].rfind("SplQmGetJobID Return Code=0 cbNeeded=", 0), 0u) << t.logs[6][0];
    EXPECT_EQ(t.logs[6][1].rfind("  ulJobID=1, pszQueueName=", 0), 0u) << t.logs[6][1];
    EXPECT_EQ(t.logs[6][2].rfind("  QueueName=VXQUEUE1, ComputerName=", 0), 0u) << t.logs[6][2];
    // SplQmEndDoc answers the job's identifier as its result.
    EXPECT_EQ(t.logs[7], (std::vector<std::string>{"SplQmEndDoc fSuccess = 1"}));
    EXPECT_EQ(t.logs[8], (std::vector<std::string>{"SplQmClose fSuccess = 1"}));

    // The job is in the queue with exactly the bytes written: seven copies
    // of the digit seven, then 1024 of the digit four.
    EXPECT_EQ(SpoolBytes("VXQUEUE1", 1), std::string(7, '7') + std::string(1024, '4'));
    std::vector<BYTE> a = QueryJob("VXQUEUE1", 1, 2);
    ASSERT_GE(a.size(), sizeof(PRJINFO2));
    auto *j = reinterpret_cast<const PRJINFO2 *>(a.data());
    // The size is 7 + 1024 = 1031. The 200 typed for the job-id query is only the size of its
    // answer buffer and adds nothing to the job.
    EXPECT_EQ(j->ulSize, 1031u);
    EXPECT_STREQ(j->pszDocument, "Flow doc");
}

TEST(QmFlow, CallsOnAClosedOrUnknownHandleShowTheLastError) {
    Root root;
    // The first close makes the handle stale. The program still passes it on, so each later step
    // reaches the spooler and shows how that call reports it.
    Transcript t = root.Script(Open(451) + Step(456) + Step(452) + Step(457, Len(3)) + Step(453) + Step(454) +
                               Step(455) + Step(456) + Step(458, "set 8314 \"1\"\n"));
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.logs.size(), 10u) << t.out;
    // The program shows errors in upper-case hexadecimal, so the expected text is formatted from
    // the constant in the same way.
    const std::string inv = F("WinGetLastError = %X", PMERR_SPL_INV_HSPL);
    EXPECT_EQ(t.logs[3], (std::vector<std::string>{"SplQmStartDoc fSuccess = 0", inv}));
    EXPECT_EQ(t.logs[4], (std::vector<std::string>{F("SplQmWrite fSuccess=0 LastError=%X ulWritelen=3", PMERR_SPL_INV_HSPL)}));
    EXPECT_EQ(t.logs[5], (std::vector<std::string>{"SplQmEndDoc fSuccess = 0", inv}));
    EXPECT_EQ(t.logs[6], (std::vector<std::string>{"SplQmAbortDoc fSuccess = 0", inv}));
    EXPECT_EQ(t.logs[7], (std::vector<std::string>{"SplQmAbort fSuccess = 0", inv}));
    // A second close is an error too, not a silent success.
    EXPECT_EQ(t.logs[8], (std::vector<std::string>{"SplQmClose fSuccess = 0", inv}));
    EXPECT_EQ(t.logs[9], (std::vector<std::string>{"SplQmNewPage fSuccess = 0", inv}));
}

TEST(QmFlow, ALengthOfZeroCannotBeAllocatedAndTheCallIsMadeAnyway) {
    Root root;
    // Each document is started before its zero-length steps, so a write of nothing can succeed and
    // the job-id query has a job to answer for. Refusals then come from the length, not from a
    // missing document.
    Transcript t = root.Script(Open(451) + Step(452) + Step(457, Len(0)) + Step(459, Len(0)) +
                               Step(457, Len(300000000)) + Step(453) +
                               Open(12000) + Step(12001) + Step(12006, Len(0)) + Step(12009, Len(0)) +
                               "menu 8328\nset 8303 \"12345\"\n" + Len(0) + "press 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // Looks for one entry that equals all the given lines in order. Searching instead of indexing
    // lets steps be added to this long script without renumbering.
    auto has = [&](const std::vector<std::string> &lines) {
        for (auto &l : t.logs)
            if (l == lines)
                return true;
        return false;
    };
    // The failed allocation only adds a line; the call still goes out with no buffer, and writing
    // zero bytes succeeds.
    EXPECT_TRUE(has({"SPLQmWrite DosAllocMem failed rc=87 cbBuf=0", "SplQmWrite fSuccess=1 LastError=0 ulWritelen=0"}))
        << t.out;
    // Here the missing buffer matters: the query fails but still reports the 36 bytes it needs.
    EXPECT_TRUE(has({"GetJobID DosAllocMem failed rc=87 cbBuf=0",
                     "SplQmGetJobID Return Code=2123 cbNeeded=36 pBuf=0"}))
        << t.out;
    // A length too large to fill is refused like any failed allocation.
    EXPECT_TRUE(has({"SPLQmWrite DosAllocMem failed rc=8 cbBuf=300000000",
                     F("SplQmWrite fSuccess=0 LastError=%X ulWritelen=300000000", PMERR_SPL_INV_PARM)}))
        << t.out;
    // The device-context write treats zero bytes as the spooler write does: the allocation fails
    // and the escape succeeds.
    EXPECT_TRUE(has({"DevEsc_RAWDATA DosAllocMem failed rc=87 cbBuf=0",
                     "DevEscape RAWDATA fSuccess=1 LastError=0 hDC=1001 ulWritelen=0"}))
        << t.out;
    // The same 36 bytes are needed along this path, but the escape reports failure as -1 and gives
    // the reason through the last error.
    EXPECT_TRUE(has({"GetJobID DosAllocMem failed rc=87 cbBuf=0",
                     F("DevEsc_GETJOBID fSuccess=-1 hDC=1001 LastError=%X cbNeeded=36 pBuf=0 cbBuf=0",
                       PMERR_INV_LENGTH_OR_COUNT)}))
        << t.out;
    // The script never opened a file handle 12345, so this write fails on its handle as well, with
    // nothing written.
    EXPECT_TRUE(has({"PrtWrite DosAllocMem failed rc=87 cbBuf=0", "PrtWrite rc=6, Writelen=0 cbWritten=0"})) << t.out;
}

TEST(QmFlow, ANegativeLengthIsShownAsTypedInTheLinesAndTheNextField) {
    Root root;
    // The second set of field 8322 replaces the 0 from Len, so -1 is what the write uses. The next
    // dialog must propose the same text; it is left with press 2, which makes no call, so the
    // write's lines are still the last ones.
    Transcript t = root.Script(Open(451) + Step(457, Len(0) + "set 8322 \"-1\"\n") +
                               "menu 459\nexpect field 8322 \"-1\"\npress 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // A length of -1 fails with rc=8, like the far too large length above, and not with the 87
    // given for zero. The sign survives in both lines.
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"SPLQmWrite DosAllocMem failed rc=8 cbBuf=-1",
                                                 F("SplQmWrite fSuccess=0 LastError=%X ulWritelen=-1",
                                                   PMERR_SPL_INV_PARM)}));
}

TEST(QmFlow, AFailedJobIdQueryStillReadsTheZeroFilledBuffer) {
    Root root;
    // An open handle that never had a job: no identifier to give.
    Transcript t = root.Script(Open(451) + Step(459, Len(5)));
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // The failure does not cut the output short: the result line is followed by the two lines that
    // read the buffer.
    EXPECT_EQ(t.Log().size(), 3u);
    EXPECT_EQ(t.Log()[0].rfind(F("SplQmGetJobID Return Code=%d cbNeeded=0 pBuf=", VXERR_SPL_INV_JOB_ID), 0), 0u)
        << t.out;
    // The query wrote nothing, so the identifier and both pointers show the zeros the buffer was
    // filled with.
    EXPECT_EQ(t.Log()[1], "  ulJobID=0, pszQueueName=0, pszComputerName=0");
    // Null names are shown as the word null instead of being followed.
    EXPECT_EQ(t.Log()[2], "  QueueName=null, ComputerName=null");
}

TEST(QmFlow, TheHandleFieldShowsDecimalWhileTheOpenLineShowsHex) {
    Root root;
    // Sixteen opens: the last handle is 16, "10" in the open's line.
    std::string steps;
    // Handles are counted from 1 and none is closed, so the sixteenth open gives 16. That is the
    // first number whose two hexadecimal digits, 10, could be mistaken for a decimal value.
    for (int i = 0; i < 16; ++i)
        steps += Open(451);
    // Press 2 leaves the dialog without starting a document; only the proposed handle text is of
    // interest.
    steps += "menu 452\nexpect field 8300 \"Spooler Handle:\"\nexpect field 8303 \"16\"\npress 2\n";
    // A device-context command acts on vhdc whatever is typed, and stores
    // the text as the spooler-handle default.
    steps += Open(12000) + "menu 12001\nexpect field 8300 \"DC Handle:\"\nexpect field 8303 \"1001\"\n"
                           "set 8303 \"77\"\npress 1\n";
    // The text typed in the device-context dialog has replaced 16 as the proposal for spooler
    // handles.
    steps += "menu 456\nexpect field 8303 \"77\"\npress 2\n";
    // The file handle has a default of its own: it starts empty in spite of the 77, and the abc
    // typed here is proposed again by the next file command.
    steps += "menu 8327\nexpect field 8300 \"File Handle:\"\nexpect field 8303 \"\"\nset 8303 \"abc\"\npress 1\n";
    steps += "menu 8326\nexpect field 8303 \"abc\"\npress 1\n";
    Transcript t = root.Script(steps);
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Each open takes two entries, so the sixteenth has its line at index 15 * 2 = 30.
    EXPECT_NE(Find(t.logs[30], "SplQmOpen hSpl=10, WinGetLastError=0"), -1) << Joined(t.logs[30]);
    int dc = -1;
    // The position is searched for, and dc keeps the last match; -1 means that no entry starts
    // with this text.
    for (size_t i = 0; i < t.logs.size(); ++i)
        if (!t.logs[i].empty() && t.logs[i][0].rfind("DEVESC_STARTDOC", 0) == 0)
            dc = static_cast<int>(i);
    ASSERT_NE(dc, -1);
    // The typed 77 had no effect on the call, which went to 1001.
    EXPECT_EQ(t.logs[dc][0], "DEVESC_STARTDOC fSuccess=1 LastError=0 hDC=1001");
    // A handle text that is no number is handle 0.
    EXPECT_EQ(t.logs[t.logs.size() - 2], (std::vector<std::string>{"PrtClose rc = 6"}));
    // Aborting with the same unusable handle text gives a line without a result code.
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"PrtAbort "}));
}

TEST(DcFlow, ADeviceContextJobEndsWithItsIdAndTheClosedHandleStaysAnError) {
    Root root;
    // After the first close come four more calls. The program keeps the old handle, so the second
    // close, the start, the end and the job-id query are all made with 1001 and must be refused.
    Transcript t = root.Script(Open(12000) + Step(12001, "set 8304 \"DC doc\"\n") + Step(12006, Len(10)) +
                               Step(12007) + Step(12009, Len(100)) + Step(12003) + Step(12005) + Step(12005) +
                               Step(12001) + Step(12003) + Step(12009, Len(100)));
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.logs.size(), 12u) << t.out;
    // The type 2 is the one dialog 4500 proposes, since the open leaves its fields alone.
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{"DevOpenDC hdc=1001 WinGetLastError=0 DCType=2"}));
    EXPECT_EQ(t.logs[2], (std::vector<std::string>{"DEVESC_STARTDOC fSuccess=1 LastError=0 hDC=1001"}));
    EXPECT_EQ(t.logs[3], (std::vector<std::string>{"DevEscape RAWDATA fSuccess=1 LastError=0 hDC=1001 ulWritelen=10"}));
    EXPECT_EQ(t.logs[4], (std::vector<std::string>{"DEVESC_NEWFRAME fSuccess=1 LastError=0 hDC=1001"}));
    ASSERT_EQ(t.logs[5].size(), 3u);
    EXPECT_EQ(t.logs[5][0].rfind("DevEsc_GETJOBID fSuccess=1 hDC=1001 LastError=0 cbNeeded=36 pBuf=", 0), 0u);
    EXPECT_EQ(t.logs[5][1].rfind("  ulJobID=1, ", 0), 0u);
    // The end of the document hands back the job's identifier in a buffer of its own, and ulLen=4
    // is the length of that answer. JobID=1 agrees with the query made before the end.
    EXPECT_EQ(t.logs[6], (std::vector<std::string>{"DEVESC_ENDDOC fSuccess=1 JobID=1 hDC=1001 LastError=0 ulLen=4"}));
    EXPECT_EQ(t.logs[7], (std::vector<std::string>{"DevCloseDC fSuccess = 1"}));
    const std::string inv = F("%X", PMERR_INV_HDC);
    EXPECT_EQ(t.logs[8], (std::vector<std::string>{"DevCloseDC fSuccess = 0", "WinGetLastError = " + inv}));
    // A failed escape answers -1, while a failed DevCloseDC answers 0; both give the same last
    // error.
    EXPECT_EQ(t.logs[9], (std::vector<std::string>{"DEVESC_STARTDOC fSuccess=-1 LastError=" + inv + " hDC=1001"}));
    // With no document ended the identifier stays 0, though the length is still shown as 4.
    EXPECT_EQ(t.logs[10],
              (std::vector<std::string>{"DEVESC_ENDDOC fSuccess=-1 JobID=0 hDC=1001 LastError=" + inv + " ulLen=4"}));
    // The text from cbNeeded on is taken from the line itself, so only the part before it is
    // compared.
    EXPECT_EQ(t.logs[11][0], "DevEsc_GETJOBID fSuccess=-1 hDC=1001 LastError=" + inv +
                                 t.logs[11][0].substr(t.logs[11][0].find(" cbNeeded=")));
    // The fill character is the last digit of the length, so ten bytes are ten zeros.
    EXPECT_EQ(SpoolBytes("VXQUEUE1", 1), std::string(10, '0'));
}

TEST(AbortFlow, AbortedDocumentsAndHandlesLeaveNoJob) {
    Root root;
    // The spooler half aborts one document with the handle kept and a second one together with its
    // handle. The device-context half aborts a document, tries to abort again with none open, and
    // then closes.
    Transcript t = root.Script(Open(451) + Step(452) + Step(457, Len(5)) + Step(454) + Step(453) + Step(452) +
                               Step(455) + Step(456) + Open(12000) + Step(12001) + Step(12006, Len(5)) + Step(12004) +
                               Step(12004) + Step(12005));
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.logs.size(), 16u) << t.out;
    EXPECT_EQ(t.logs[4], (std::vector<std::string>{"SplQmAbortDoc fSuccess = 1"}));
    // The error is missing data, not a bad handle: SplQmAbortDoc dropped the document but left the
    // handle open.
    EXPECT_EQ(t.logs[5], (std::vector<std::string>{"SplQmEndDoc fSuccess = 0",
                                                    F("WinGetLastError = %X", PMERR_SPL_NO_DATA)}));
    // SplQmAbort drops the document and closes the handle.
    EXPECT_EQ(t.logs[7], (std::vector<std::string>{"SplQmAbort fSuccess = 1"}));
    EXPECT_EQ(t.logs[8], (std::vector<std::string>{"SplQmClose fSuccess = 0",
                                                    F("WinGetLastError = %X", PMERR_SPL_INV_HSPL)}));
    EXPECT_EQ(t.logs[13], (std::vector<std::string>{"DEVESC_AbortDoc fSuccess=1 LastError=0 hDC=1001"}));
    // The context is still valid after the first abort, so the complaint is about the document
    // that was not started.
    EXPECT_EQ(t.logs[14], (std::vector<std::string>{F("DEVESC_AbortDoc fSuccess=-1 LastError=%X hDC=1001",
                                                       PMERR_STARTDOC_NOT_ISSUED)}));
    ULONG ret = 0, total = 0, cb = 0;
    // With no buffer the call is used only for its total, which would count a job left behind by
    // either path.
    SplEnumJob("", "VXQUEUE1", 0, nullptr, 0, &ret, &total, &cb, nullptr);
    EXPECT_EQ(total, 0u);
}

TEST(DcFlow, AnInformationContextTakesNoJob) {
    Root root;
    // The Open helper does not fit here, because the type in field 4501 has to be changed between
    // the two presses.
    Transcript t = root.Script("menu 12000\nset 380 \"VXQUEUE1\"\npress 1\nset 4501 \"6\"\npress 1\n" + Step(12001) +
                               "menu 12000\nset 380 \"VXQUEUE1\"\npress 1\nset 4501 \"5\"\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{"DevOpenDC hdc=1001 WinGetLastError=0 DCType=6"}));
    // The open with type 6 succeeds and gives a handle; the refusal comes only when a document is
    // started, as an escape that is not supported.
    EXPECT_EQ(t.logs[2], (std::vector<std::string>{F("DEVESC_STARTDOC fSuccess=-1 LastError=%X hDC=1001",
                                                      PMERR_ESC_CODE_NOT_SUPPORTED)}));
    // Type 5 is already refused by the open, which gives handle 0.
    EXPECT_EQ(t.Log(), (std::vector<std::string>{F("DevOpenDC hdc=0 WinGetLastError=%X DCType=5", PMERR_INV_DC_TYPE)}));
}

TEST(QmOpen, TheOpenDialogProposesTheQueuesNamesAndAFailedQueryLeavesItEmpty) {
    Root root;
    // The first dialog shows what a successful query fills in and is cancelled. The second follows
    // a failed query: its fields must be empty, not left over from VXQUEUE2, and are then typed by
    // hand.
    Transcript t = root.Script(
        "menu 451\nset 320 \"\"\nset 380 \"VXQUEUE2\"\npress 1\n"
        "expect field 4501 \"2\"\nexpect field 4505 \"VXQUEUE2\"\nexpect field 4506 \"XKENULL\"\n"
        "expect field 4502 \"XKE Null Printer\"\nexpect field 4508 \"VX_Q_RAW\"\nexpect field 4510 \"\"\n"
        "press 2\n"
        "menu 451\nset 380 \"NOSUCHQ\"\npress 1\n"
        "expect field 4505 \"\"\nexpect field 4506 \"\"\nexpect field 4508 \"\"\n"
        "set 4505 \"VXQUEUE1\"\nset 4506 \"XKENULL\"\nset 4502 \"A device name of more than thirty-one characters\"\n"
        "press 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Only the query for the unknown queue puts up a box; the one for VXQUEUE2 succeeds silently.
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].title, "PrnprobeErr");
    EXPECT_EQ(t.boxes[0].lines, (std::vector<std::string>{"SplQueryQueue failed, rc = 2150 "}));
    // With no driver data held the open carries an empty record with the
    // device name cut to 31 characters; the queue opens.
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"SplQmOpen hSpl=1, WinGetLastError=0"}));
}

TEST(QmOpen, AnOpenWithoutDriverDataHoldsNone) {
    Root root;
    // Only a failed query: the open carries a record of its own, and the
    // driver-data tests still find none held.
    Transcript t = root.Script("menu 451\nset 380 \"NOSUCHQ\"\npress 1\nset 4505 \"VXQUEUE1\"\n"
                               "set 4506 \"XKENULL\"\npress 1\nmenu 12013\npress 2\n"
                               "menu 12010\nexpect field 370 \"Queue Name:\"\npress 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    EXPECT_NE(Find(t.logs[0], "SplQmOpen hSpl=1, WinGetLastError=0"), -1) << t.out;
    // The first box reports the failed query, the second the missing driver data.
    ASSERT_EQ(t.boxes.size(), 2u);
    EXPECT_EQ(t.boxes[1].lines, (std::vector<std::string>{"No DRIVDATA - must OpenDC First rc = 87 "}));
    // The last 300 belongs to command 12010, which asks for a queue in the input dialog.
    EXPECT_EQ(t.dialogs, (std::vector<ULONG>{300, 4500, 9620, 300}));
}

TEST(QmOpen, AComputerNameMakesTheLogicalAddressUncStyle) {
    Root root;
    // The query goes to the other computer and fails, so the address field
    // stays empty.  The address is only proposed: a cancelled open leaves
    // the shared queue name as the input dialog took it.
    Transcript t = root.Script("menu 451\nset 320 \"FARAWAY\"\nset 380 \"VXQUEUE1\"\npress 1\n"
                               "expect field 4505 \"\"\npress 2\n"
                               "menu 451\nexpect field 380 \"VXQUEUE1\"\npress 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // One box for two commands: the second is cancelled in the input dialog, before any query is
    // made.
    ASSERT_EQ(t.boxes.size(), 1u);
    // The code differs from the 2150 of an unknown queue: here it is the computer that cannot be
    // reached, though the queue name exists locally.
    EXPECT_EQ(t.boxes[0].lines, (std::vector<std::string>{"SplQueryQueue failed, rc = 53 "}));
}

TEST(QmOpen, TheOwnComputersNameIsProposedBeforeTheQueueAndTakenOnlyOnOk) {
    char host[256] = {};
    // The buffer is zeroed and its last byte kept out of the call, so the name is terminated even
    // when it fills the space.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    Root root;
    // The literal holds two backslash characters, which the script reads as one. For a host called
    // PC the field must show PC, one backslash and VXQUEUE1.
    const std::string address = std::string(host) + "\\\\VXQUEUE1"; // one backslash, escaped for the script
    // The same address is proposed twice. After the cancelled 451 the next command still proposes
    // the plain queue name; after the confirmed 12000 it proposes the full address.
    Transcript t = root.Script(F("menu 451\nset 320 %s\nset 380 \"VXQUEUE1\"\npress 1\n", Q(host).c_str()) +
                               "expect field 4505 \"" + address + "\"\npress 2\n"
                               "menu 276\nexpect field 380 \"VXQUEUE1\"\npress 2\n" +
                               F("menu 12000\nset 320 %s\nset 380 \"VXQUEUE1\"\npress 1\n", Q(host).c_str()) +
                               "expect field 4505 \"" + address + "\"\npress 1\n"
                               "menu 276\nexpect field 380 \"" + address + "\"\npress 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // No box means that the query under the computer's own name was answered, unlike the one to
    // another computer.
    EXPECT_TRUE(t.boxes.empty()) << t.out;
}

TEST(QmOpen, FieldsGetTheirLimitsOnlyFromASuccessfulQuery) {
    Root root;
    // One hundred characters exceed both limits to be seen, so the cut shows the limit: 32 in both
    // fields after the failed query, then 10 in field 4501. Field 4510 takes all of them once a
    // query has succeeded.
    const std::string longText(100, 'x');
    // After a failed query the fields keep the default limit of 32.
    Transcript t = root.Script("menu 451\nset 380 \"NOSUCHQ\"\npress 1\n"
                               "set 4510 \"" + longText + "\"\nexpect field 4510 \"" + std::string(32, 'x') + "\"\n"
                               "set 4501 \"" + longText + "\"\nexpect field 4501 \"" + std::string(32, 'x') + "\"\n"
                               "press 2\n"
                               "menu 451\nset 380 \"VXQUEUE1\"\npress 1\n"
                               "set 4510 \"" + longText + "\"\nexpect field 4510 \"" + longText + "\"\n"
                               "set 4501 \"" + longText + "\"\nexpect field 4501 \"" + std::string(10, 'x') + "\"\n"
                               "press 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
}

TEST(Spooler, InitialiseEnableAndDisable) {
    Root root;
    // The spooler is disabled second and enabled again near the end, so the same calls are seen in
    // both states. While it is disabled the query behind the open dialog fails too, which is why
    // field 4505 is typed there and left as proposed in the last open.
    Transcript t = root.Script("menu 450\nmenu 431\n"
                               "menu 276\nset 380 \"VXQUEUE1\"\npress 1\n"
                               "menu 450\n"
                               "menu 451\nset 380 \"VXQUEUE1\"\npress 1\nset 4505 \"VXQUEUE1\"\npress 1\n"
                               "menu 430\nmenu 451\nset 380 \"VXQUEUE1\"\npress 1\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.logs[0], (std::vector<std::string>{"SplQmInitialize rc = 0"}));
    EXPECT_EQ(t.logs[1], (std::vector<std::string>{"SplDisable rc = 0"}));
    // While disabled the object calls answer 2161 and no job can start.
    EXPECT_NE(Find(t.logs[2], "SplQueryQueue Err=2161, cbNeeded=0"), -1) << Joined(t.logs[2]);
    // The same command answered 0 as the first step, so the change comes from disabling alone.
    EXPECT_EQ(t.logs[3], (std::vector<std::string>{"SplQmInitialize rc = 2161",
                                                    F("WinGetLastError = %X", PMERR_SPL_SPOOLER_DISABLED)}));
    // The address was filled in by hand, so the refusal is due to the disabled spooler and not to
    // an empty name.
    EXPECT_EQ(t.logs[4], (std::vector<std::string>{F("SplQmOpen hSpl=0, WinGetLastError=%X",
                                                      PMERR_SPL_SPOOLER_DISABLED)}));
    EXPECT_EQ(t.logs[6], (std::vector<std::string>{"SplEnable rc = 0"}));
    // The handle is 1: the refused open used up no number.
    EXPECT_EQ(t.Log(), (std::vector<std::string>{"SplQmOpen hSpl=1, WinGetLastError=0"}));
}

TEST(Printing, AJobSpooledByTheProgramIsPrintedThroughThePort) {
    Root root;
    // Each write is followed by a page mark, which gives two pages, and the handle is closed
    // before the print pass runs.
    Transcript t = root.Script(Open(451) + Step(452, "set 8304 \"To paper\"\n") + Step(457, Len(4096)) +
                               Step(458, "set 8314 \"1\"\n") + Step(457, Len(33)) + Step(458, "set 8314 \"2\"\n") +
                               Step(453) + Step(456));
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    std::string out;
    // The script has already finished here, so the job is printed from what it left in the spool
    // directory.
    ASSERT_EQ(root.Tool("print", &out), 0) << out;
    EXPECT_EQ(out, "1 printed\n");
    // The job left its queue, and the printer on LPT1 received its bytes
    // and has it in its list of completed jobs, with its two pages.
    ULONG cb = 0;
    EXPECT_EQ(SplQueryJob("", "VXQUEUE1", 1, 2, nullptr, 0, &cb), NERR_JobNotFound);
    // Each write is filled with the last digit of its length: 4096 gives sixes and 33 gives
    // threes. The output is both pieces in order, with nothing added between the pages.
    EXPECT_EQ(Slurp(root.Dir() + "/SPOOL/PRINTERS/LPT1.OUT"), std::string(4096, '6') + std::string(33, '3'));
    BYTE buf[4096];
    // Goes in as the size of the buffer and is passed by address, so it must be set before the
    // call.
    ULONG cbOut = sizeof buf;
    QUERYJOBIN in{0, 0, 16};
    ASSERT_EQ(PrtQuery(nullptr, const_cast<PSZ>("LPT1"), TYPE_LONG_WAIT, BIDI_Q_JOBS_COMPLETE, &in, sizeof in, buf,
                       &cbOut),
              NO_ERROR);
    auto *jobs = reinterpret_cast<const PRTJOBSL *>(buf);
    // The count is asserted first, since the checks below read the first entry of the list.
    ASSERT_EQ(jobs->cReturned, 1u);
    EXPECT_EQ(jobs->aJobs[0].fsStatus, PRTJOBS_COMPLETED);
    EXPECT_EQ(jobs->aJobs[0].ulSheets, 2u);
}

} // namespace
