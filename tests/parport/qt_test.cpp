// The parallel-port commands on the Qt face under the offscreen platform:
// the open dialog through the menu, and the worker's "1284 Port Results"
// box shown by the window thread while the worker waits on it (the
// worker's own owner frame stays in the window core, off the widgets).
#include "parport/parport.h"

#include <calyx/host.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Takes the first top-level QMainWindow, so it counts on the process having a single frame. It
// gives null before the frame exists, which the test asserts against.
QMainWindow *mainWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            return m;
    return nullptr;
}

// Class, visibility and title must all match, because a closed dialog can stay among the top-level
// widgets until it is deleted. Null simply means not on screen yet: the poll below then leaves its
// stage alone and looks again at the next tick.
template <class T> T *visibleTop(const QString &title) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->windowTitle() == title)
            return t;
    return nullptr;
}

// Searches depth first. An action that opens a submenu is searched through but not matched itself,
// whatever data it carries. A plain action without data reads as 0, so an id must be nonzero to be
// found reliably.
QAction *findAction(QList<QAction *> actions, int id) {
    for (QAction *a : actions) {
        if (a->menu()) {
            if (QAction *found = findAction(a->menu()->actions(), id))
                return found;
        } else if (!a->isSeparator() && a->data().toInt() == id) {
            return a;
        }
    }
    return nullptr;
}

void clickButton(QWidget *w, const QString &text) {
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

TEST(ParportQt, OpenAndQueryModeShowTheirBoxesFromTheWorkers) {
    static char arg0[] = "parport_qt_test", a1[] = "--fresh", a2[] = "-platform", a3[] = "offscreen";
    static char *argv[] = {arg0, a1, a2, a3, nullptr};
    int argc = 4;
    CalyxHostStartup(&argc, argv);
    ASSERT_NE(QApplication::instance(), nullptr);
    vhab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(vhab, 0);
    WinRegisterClass(vhab, "Prnprobe", ClientWndProc, CS_SIZEREDRAW, 0);
    ULONG flags = 0x4CFF;
    HWND client;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0, NULLHANDLE, 1, &client);
    QMainWindow *main = mainWindow();
    ASSERT_NE(main, nullptr);

    int stage = 0;
    bool finished = false;
    QString openText, modeText;
    QTimer poll;
    poll.setInterval(20);
    // An ASSERT in here returns from the lambda, not from the test, so the stage stays put and the
    // next tick tries again until the guard timer ends the loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        switch (stage) {
        case 0:
            findAction(main->menuBar()->actions(), 11001)->trigger();
            stage = 1;
            break;
        case 1:
            if (QDialog *dlg = visibleTop<QDialog>("PPortOpen")) {
                auto edits = dlg->findChildren<QLineEdit *>();
                ASSERT_EQ(edits.size(), 4);
                EXPECT_EQ(edits[0]->text(), QStringLiteral("LPT1"));
                // 270402 is 0x42042, the OpenMode that the result box later prints in hex.
                EXPECT_EQ(edits[3]->text(), QStringLiteral("270402"));
                clickButton(dlg, QStringLiteral("OK"));
                stage = 2;
            }
            break;
        case 2:
            if (auto *box = visibleTop<QMessageBox>("1284 Port Results")) {
                // The text is copied before the click, because the click dismisses the box that
                // the worker is waiting on.
                openText = box->text();
                box->button(QMessageBox::Ok)->click();
                stage = 3;
            }
            break;
        case 3:
            // Both conditions matter: this box has the same class and title as the one stage 5
            // waits for, so a leftover would be taken for the mode query's answer.
            if (CalyxLiveThreads() == 0 && !visibleTop<QMessageBox>("1284 Port Results")) {
                findAction(main->menuBar()->actions(), 11006)->trigger();
                stage = 4;
            }
            break;
        case 4:
            if (QDialog *dlg = visibleTop<QDialog>("QueryCommunicationMode")) {
                auto edits = dlg->findChildren<QLineEdit *>();
                ASSERT_EQ(edits.size(), 1);
                // The handle that the open returned, already filled in for this command.
                EXPECT_EQ(edits[0]->text(), QStringLiteral("3"));
                clickButton(dlg, QStringLiteral("OK"));
                stage = 5;
            }
            break;
        case 5:
            if (auto *box = visibleTop<QMessageBox>("1284 Port Results")) {
                modeText = box->text();
                box->button(QMessageBox::Ok)->click();
                stage = 6;
            }
            break;
        case 6:
            if (CalyxLiveThreads() == 0) {
                QCoreApplication::processEvents();
                // Set before the close, so the flag tells a run that went through the stages from
                // one cut off by the guard.
                finished = true;
                main->close();
                stage = 7;
            }
            break;
        default:
            break;
        }
    });
    poll.start();
    // After 20 seconds WM_QUIT makes WinGetMsg return false, so a stage that waits in vain ends as
    // a failed check on finished and not as a hang.
    QTimer::singleShot(20000, [&] { WinPostMsg(client, WM_QUIT, MPVOID, MPVOID); });
    QMSG q;
    // No Qt event loop is started here, so the poll and the guard depend on these calls to process
    // Qt events.
    while (WinGetMsg(vhab, &q, NULLHANDLE, 0, 0))
        WinDispatchMsg(vhab, &q);
    poll.stop();

    EXPECT_TRUE(finished) << "stopped at stage " << stage;
    EXPECT_EQ(openText.toStdString(), "DosOpen rc = 0 :   Device Name = LPT1\n  Handle = 3, Action Taken = 1\n"
                                      "  FileAttrib = 0x0, OpenFlags = 0x10\n  OpenMode = 0x42042\n");
    EXPECT_EQ(modeText.toStdString(), "QueryCommMode   rc = 0 :   Handle = 3\n   ReturnedMode = 0x1\n");
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
}

} // namespace
