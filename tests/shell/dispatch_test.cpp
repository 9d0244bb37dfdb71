// The command table against the menu, the presets of its rows, and what the
// client window does with commands and its own messages.
#include "program_fixture.h"
#include "shell/dispatch.h"

#include <calyx/res.h>

#include <set>

namespace {

// Checks the menu resource, the command table and the live client window against each other.
// collect walks the menu depth first and flattens it to command ids, adding to the list and the
// separator count it is given, so the caller starts both empty. The dispatcher tests send messages
// to the one ProgramWindow of the process and read the outcome from globals such as ulIndex,
// ulType and nlines. Sent messages have been handled when the call returns, while posted ones need
// the queue drained or a message loop before their effect is checked.
void collect(const MENURESITEM *items, ULONG count, std::vector<LONG> &ids, int &separators) {
    for (ULONG i = 0; i < count; ++i) {
        if (items[i].style & MIS_SEPARATOR)
            ++separators;
        else if (items[i].style & MIS_SUBMENU)
            collect(items[i].sub, items[i].count, ids, separators);
        else
            ids.push_back(items[i].id);
    }
}

TEST(CommandTable, HasARowForEveryMenuCommandAndNoOther) {
    const MENURESOURCE *menu = CalyxFindMenu(NULLHANDLE, 1);
    ASSERT_NE(menu, nullptr);
    std::vector<LONG> ids;
    int separators = 0;
    collect(menu->items, menu->count, ids, separators);
    EXPECT_EQ(separators, 3);
    std::set<LONG> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size()) << "a command id stands twice in the menu";
    for (LONG id : ids)
        EXPECT_NE(FindCommand(static_cast<ULONG>(id)), nullptr) << "no row for " << id;
    // With the ids unique and a row found for each, equal counts leave no room for a row that the
    // menu does not have.
    EXPECT_EQ(kCommandCount, ids.size());
}

TEST(CommandTable, TheTestSubmenuHoldsEighteenFamiliesInMenuOrder) {
    const MENURESOURCE *menu = CalyxFindMenu(NULLHANDLE, 1);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->count, 3u);
    EXPECT_STREQ(menu->items[0].text, "~Test");
    EXPECT_STREQ(menu->items[1].text, "~Quit");
    EXPECT_EQ(menu->items[1].id, 2);
    EXPECT_STREQ(menu->items[2].text, "~About");
    EXPECT_EQ(menu->items[2].id, 3);
    const char *families[] = {"~1284",  "~DEVICE", "D~RIVER", "~JOB",    "JOB~FILE", "~PORT",
                              "P~ORTDRIVER", "PR~INTER", "~QUEUE",  "Q~UEUEPROCESSOR", "~SPLQM",
                              "SP~L",   "~SplQuery", "~SplControlPanel", "PR~T", "PRTW~EB",
                              "Protocol ~Converter", "~DevEscape"};
    // This has to be fatal: the loop below indexes 18 entries of the submenu.
    ASSERT_EQ(menu->items[0].count, 18u);
    for (ULONG i = 0; i < 18; ++i)
        EXPECT_STREQ(menu->items[0].sub[i].text, families[i]);
}

TEST(CommandTable, RowsOpenTheirDialogsWithThePresetsOfTheirCommands) {
    struct Case {
        ULONG id;
        ULONG dlg;
        ULONG level; // 99: the row sets no level
    } cases[] = {{220, 1300, 3}, {226, 1100, 3}, {245, 500, 0}, {271, 1500, 2},
                 {291, 1500, 2}, {276, 300, 99}, {451, 300, 99}, {12000, 300, 99}};
    for (auto &c : cases) {
        const CommandRow *row = FindCommand(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->idDlg, c.dlg) << c.id;
        // 77 is a marker that no case expects from a preset. Command 245 presets level 0, so
        // starting from 0 would hide a preset that writes nothing, and a row without a level must
        // leave the 77 standing.
        ulLevelGlobal = 77;
        if (row->preset)
            row->preset();
        EXPECT_EQ(ulLevelGlobal, c.level == 99 ? 77u : c.level) << c.id;
    }
    for (ULONG id : {8809u, 8819u}) {
        // Both flags are cleared in each round, so the one set by 8809 cannot carry over into the
        // check of 8819.
        badParamsQuery = badParamsSet = 0;
        FindCommand(id)->preset();
        EXPECT_EQ(id == 8809 ? badParamsQuery : badParamsSet, 1) << id;
    }
}

TEST(Dispatcher, EveryCommandRecordsItselfEvenWithoutAHandler) {
    ProgramWindow &w = ProgramWindow::get();
    PublishLines(2, "before %d");
    // PublishLines has already drained the queue, so its own repaint is in this count and cannot
    // be taken for one caused by the command.
    ULONG paints = CalyxScriptPaintCount(w.client);
    // A non-zero value makes the reset to 0 by the command visible.
    ulType = 5;
    WinSendMsg(w.client, WM_COMMAND, MPFROMSHORT(12008), MPFROM2SHORT(2, FALSE)); // "~I.NewFrame With Prop"
    EXPECT_EQ(ulIndex, 12008u);
    EXPECT_EQ(ulType, 0u);
    // A repaint that the command had asked for would happen here, so the paint count is compared
    // only afterwards.
    CalyxDrainMessages();
    EXPECT_EQ(CalyxScriptPaintCount(w.client), paints); // nothing repainted
    EXPECT_EQ(nlines, 2);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), NULLHANDLE); // no dialog opened
}

TEST(Dispatcher, AboutOpensDialog400AndOkEndsItWithOne) {
    ProgramWindow &w = ProgramWindow::get();
    const DLGRESOURCE *about = CalyxFindDialog(NULLHANDLE, 400);
    ASSERT_NE(about, nullptr);
    EXPECT_STREQ(about->title, "About Prnprobe");
    EXPECT_EQ(about->cx, 200);
    EXPECT_EQ(about->cy, 88);
    std::vector<std::string> texts;
    for (ULONG i = 0; i < about->count; ++i)
        texts.push_back(about->controls[i].text);
    EXPECT_EQ(texts, (std::vector<std::string>{"About Prnprobe", "Used to test the 32-bit spooler calls",
                                               "and allow the results to be displayed", "~OK"}));
    EXPECT_EQ(about->controls[3].id, 1);
    EXPECT_TRUE(about->controls[3].style & CTLS_DEFAULT);

    // The steps must be queued before the command is sent: WinSendMsg does not return until the
    // dialog has ended, and the press of button 1 is what ends it.
    ASSERT_EQ(CalyxScriptFeed("expect field 1 \"~OK\"\npress 1\n"), 0u);
    WinSendMsg(w.client, WM_COMMAND, MPFROMSHORT(3), MPFROM2SHORT(2, FALSE));
    EXPECT_EQ(ulIndex, 3u);
    EXPECT_EQ(CalyxScriptFailures(), 0u);
}

TEST(Dispatcher, TheDefaultDialogProcedureEndsAboutOnEscape) {
    ProgramWindow &w = ProgramWindow::get();
    // No step presses a button: Escape reaches the dialog through the default procedure.
    HWND dlg = WinLoadDlg(HWND_DESKTOP, w.client, AboutDlgProc, NULLHANDLE, 400, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    // The key is sent straight to the dialog. The flags go in the low half of the first parameter
    // and the virtual key in the high half of the second.
    WinSendMsg(dlg, WM_CHAR, MPFROM2SHORT(KC_VIRTUALKEY, 1), MPFROM2SHORT(0, VK_ESC));
    CalyxDrainMessages();
    EXPECT_FALSE(WinIsWindow(vhab, dlg));
}

TEST(Dispatcher, CreatePortReportIsShownInABoxOfItsOwn) {
    ProgramWindow &w = ProgramWindow::get();
    // The message carries only the pointer and is handled later, when the queue is drained. The
    // buffer is static so that it outlives the post.
    static char report[] = "SplCreatePort rc = 0\nPort: LPT9\n";
    WinPostMsg(w.client, UM_CREATEPORT_RESULT, MPFROMP(report), MPVOID);
    CalyxDrainMessages();
    char title[64], text[256];
    ASSERT_GE(CalyxScriptLastBox(title, sizeof title, text, sizeof text), 1u);
    EXPECT_STREQ(title, "SplCreatePort results");
    // The final newline of the report does not appear in the box, while the one between the two
    // lines is kept.
    EXPECT_STREQ(text, "SplCreatePort rc = 0\nPort: LPT9");
}

TEST(Dispatcher, CloseEndsTheMessageLoopThroughQuit) {
    ProgramWindow &w = ProgramWindow::get();
    WinPostMsg(w.frame, WM_CLOSE, MPVOID, MPVOID);
    QMSG q;
    int dispatched = 0;
    // WinGetMsg returns FALSE on WM_QUIT, so the loop ends with that message still in q, where it
    // is checked below.
    while (WinGetMsg(vhab, &q, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(vhab, &q);
        // At most nine messages are accepted, so a window that keeps producing them without
        // quitting fails here instead of looping for ever.
        ASSERT_LT(++dispatched, 10);
    }
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
    EXPECT_EQ(dispatched, 1); // the close itself, which posted the quit
}

} // namespace
