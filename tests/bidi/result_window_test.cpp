// The query result window on the script face: dialog 10001 fills its list
// from a result block, releases the block, and is opened by the client
// window for message 4900.
#include "bidi_test_util.h"
#include "program_fixture.h"

#include <calyx/res.h>

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Runs the result dialog against hand-built result blocks and checks both the list text and the
// fate of the block's memory. A test builds a Block, hands its p to the dialog as the creation
// parameter or posts it to the client window, reads the rows back with ListItems and then asks
// released(). Ownership passes to the receiver with that hand-over, so the test must not read
// through p afterwards. The dialogs loaded directly stay the test's own and are destroyed at its
// end.
constexpr APIRET kNotAllocated = 487; // what DosFreeMem answers for a block it does not know

// A result block as the query worker hands it over: four DosAllocMem
// allocations.
struct Block {
    PPRTSETSTEMP p = nullptr;
    // Addresses saved at construction, because the pointers inside the block cannot be read any
    // more once the receiver has freed it.
    PVOID pieces[4] = {};

    // cbOut is stored as the reported length and need not match the bytes in reply: one test
    // reports 6000 with a single number filled in.
    Block(ULONG cmd, ULONG rc, ULONG cbOut, const ReplyBuffer &reply, const char *computer, const char *device) {
        PVOID v = nullptr;
        EXPECT_EQ(DosAllocMem(&v, sizeof(PRTSETSTEMP), PAG_COMMIT | PAG_READ | PAG_WRITE), 0u);
        p = static_cast<PPRTSETSTEMP>(v);
        p->pszComputerName = copy(computer);
        p->pszDeviceName = copy(device);
        EXPECT_EQ(DosAllocMem(&p->pOutData, BIDI_QUERY_BUFFER_SIZE, PAG_COMMIT | PAG_READ | PAG_WRITE), 0u);
        // The copy stops at the size of the allocation, so a larger ReplyBuffer cannot write past
        // it.
        memcpy(p->pOutData, reply.bytes.data(), std::min<size_t>(reply.bytes.size(), BIDI_QUERY_BUFFER_SIZE));
        p->ulType = 2;
        p->ulCommand = cmd;
        p->pInData = reinterpret_cast<PVOID>(0x10); // never to be touched by the receiver
        p->cbInData = 4;
        p->cbOutData = cbOut;
        p->rc = rc;
        pieces[0] = p;
        pieces[1] = p->pszComputerName;
        pieces[2] = p->pszDeviceName;
        pieces[3] = p->pOutData;
    }

    // Gives each string its own allocation, since released() frees the pieces one by one. An empty
    // string still takes one byte for its zero, so the receiver gets a valid pointer and shows
    // "ComputerName=" with nothing after it.
    static PSZ copy(const char *s) {
        PVOID v = nullptr;
        EXPECT_EQ(DosAllocMem(&v, static_cast<ULONG>(strlen(s) + 1), PAG_COMMIT | PAG_READ | PAG_WRITE), 0u);
        strcpy(static_cast<char *>(v), s);
        return static_cast<PSZ>(v);
    }

    // True when every piece has been given back (a second release fails).
    bool released() const {
        // Freeing is the probe, so the call has a side effect: a piece still allocated is freed
        // here, and the search ends with false at that piece.
        for (PVOID piece : pieces)
            if (DosFreeMem(piece) != kNotAllocated)
                return false;
        return true;
    }
};

V ListItems(HWND dlg) {
    V items;
    // The count is taken as a signed 16-bit number, so a negative answer skips the loop and gives
    // an empty vector.
    LONG n = static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDL_PRTQUERY_RESULT, LM_QUERYITEMCOUNT, 0, 0)));
    for (LONG i = 0; i < n; ++i) {
        char text[BIDI_LINE_CHARS + 1];
        WinSendDlgItemMsg(dlg, IDL_PRTQUERY_RESULT, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
        items.emplace_back(text);
    }
    return items;
}

TEST(ResultWindow, TheTemplateHasTheListAndTheDefaultOkButton) {
    const DLGRESOURCE *dlg = CalyxFindDialog(NULLHANDLE, IDD_PRTQUERY_RESULT);
    ASSERT_NE(dlg, nullptr);
    EXPECT_STREQ(dlg->title, "PrtQuery");
    ASSERT_EQ(dlg->count, 2u);
    EXPECT_EQ(dlg->controls[0].kind, CTL_LISTBOX);
    EXPECT_EQ(dlg->controls[0].id, IDL_PRTQUERY_RESULT);
    EXPECT_EQ(dlg->controls[1].kind, CTL_PUSHBUTTON);
    EXPECT_EQ(dlg->controls[1].id, DID_OK);
    EXPECT_STREQ(dlg->controls[1].text, "OK");
    EXPECT_TRUE(dlg->controls[1].style & CTLS_DEFAULT);
}

TEST(ResultWindow, FillsItsListFromTheBlockAndReleasesTheBlock) {
    ProgramWindow &w = ProgramWindow::get();
    ReplyBuffer reply;
    // Two 4-byte numbers at offsets 0 and 4 make the 8 bytes reported as cbOut; they come back
    // below as InterpreterID 4 and JobID 99.
    reply.u32(0, 4).u32(4, 99);
    Block block(BIDI_Q_JOBID, 0, 8, reply, "", "LPT1");
    HWND dlg = WinLoadDlg(HWND_DESKTOP, w.client, DispPrtQueryDlgProc, NULLHANDLE, IDD_PRTQUERY_RESULT, block.p);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_EQ(ListItems(dlg), (V{"PrtQuery rc=0", "ComputerName=", "DeviceName=LPT1", "ulType =2",
                                 "{TYPE_LONG_WAIT}", "ulCommand = 8017(32791)", "cbNeeded=8", "BIDI_Q_JOBID ",
                                 "'JOB ' = ", "InterpreterID  -4 ", "JobID  -99 "}));
    // Checked while the dialog is still open, which shows that the block goes back during loading
    // and not when the window is destroyed.
    EXPECT_TRUE(block.released());
    // Placing itself again and OK are answered by the window itself.
    EXPECT_EQ(WinSendMsg(dlg, UM_PLACE_RESULT_WINDOW, MPVOID, MPVOID), nullptr);
    EXPECT_EQ(WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(0, FALSE)), nullptr);
    WinDestroyWindow(dlg);
}

TEST(ResultWindow, AFailedQueryShowsItsErrorAndTheMessageModuleTextOfAPortStatus) {
    ProgramWindow &w = ProgramWindow::get();
    ReplyBuffer reply;
    reply.u32(0, 3);
    Block block(BIDI_Q_PORTSTATUS, ERROR_MORE_DATA, 6000, reply, "SRV", "LPT1");
    HWND dlg = WinLoadDlg(HWND_DESKTOP, w.client, DispPrtQueryDlgProc, NULLHANDLE, IDD_PRTQUERY_RESULT, block.p);
    ASSERT_NE(dlg, NULLHANDLE);
    V items = ListItems(dlg);
    // Must stop the test on a mismatch, because the lines below index up to 11. A nonzero rc adds
    // its name as row 1, which moves cbNeeded from row 6, where the successful query above has it,
    // to row 7.
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[1], "{ERROR_MORE_DATA}");
    EXPECT_EQ(items[7], "cbNeeded=6000");
    EXPECT_EQ(items[8], "BIDI_Q_PORTSTATUS ");
    EXPECT_EQ(items[9], "Port Status = 3");
    EXPECT_EQ(items[10], "Meaning of Port Status as interpreted by");
    EXPECT_EQ(items[11], "\"DPPRTMRI.DLL\" is \"The printer is out of paper.\"");
    EXPECT_TRUE(block.released());
    WinDestroyWindow(dlg);
}

TEST(ResultWindow, DisplayPrtQueryReplacesWhatTheListHeld) {
    ProgramWindow &w = ProgramWindow::get();
    ReplyBuffer reply;
    Block block(0x8011, 0, 0, reply, "A", "B");
    HWND dlg = WinLoadDlg(HWND_DESKTOP, w.client, DispPrtQueryDlgProc, NULLHANDLE, IDD_PRTQUERY_RESULT, block.p);
    ASSERT_NE(dlg, NULLHANDLE);
    // Seven rows are the heading alone: rc, two names, the type with its name, the command and
    // cbNeeded. Command 0x8011 adds neither a name row nor decoded fields.
    EXPECT_EQ(ListItems(dlg).size(), 7u);
    char name[] = "SRV2";
    // Called directly, so there is no block to release. Type 9 has no name and its row is left
    // out, and the null device name is shown as NULL. Eight rows remain, with none of the earlier
    // seven left over.
    DisplayPrtQuery(dlg, BIDI_GET_GRE_VERSION, reply.bytes.data(), 4, 0, name, nullptr, 9, 0);
    EXPECT_EQ(ListItems(dlg), (V{"PrtQuery rc=0", "ComputerName=SRV2", "DeviceName=NULL", "ulType =9",
                                 "ulCommand = A00F(40975)", "cbNeeded=4", "BIDI_GET_GRE_VERSION ",
                                 "ulGreVersion=0 "}));
    WinDestroyWindow(dlg);
}

TEST(ResultWindow, MessageFourNineHundredOpensTheWindowWhichReleasesTheBlock) {
    ProgramWindow &w = ProgramWindow::get();
    ReplyBuffer reply;
    reply.u16(0, 1).u16(2, 30);
    Block block(BIDI_GET_DRVSYNC_TIME, 0, 4, reply, "SRV", "LPT1");
    ASSERT_TRUE(WinPostMsg(w.client, UM_PRTQUERY_RESULT, MPFROMP(block.p), MPVOID));
    // The message was posted, not sent, so the window opens and takes the block only while the
    // queue is drained; released() has to wait until then.
    CalyxDrainMessages();
    EXPECT_TRUE(block.released());
}

TEST(ResultWindow, ANullBlockOpensAnEmptyWindow) {
    ProgramWindow &w = ProgramWindow::get();
    HWND dlg = WinLoadDlg(HWND_DESKTOP, w.client, DispPrtQueryDlgProc, NULLHANDLE, IDD_PRTQUERY_RESULT, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_TRUE(ListItems(dlg).empty());
    WinDestroyWindow(dlg);
    FreePrtQueryResult(nullptr); // ignored
}

} // namespace
