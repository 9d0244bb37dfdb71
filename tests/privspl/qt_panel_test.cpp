// The virtual printer's control panel in the Qt face (offscreen): the
// display call opens a real modeless window listing the printer's state,
// whose alert button raises an alert at the printer; a screenshot of it is
// saved in the build tree.
#include "shell/prnprobe.h"

#include <calyx/host.h>
#include <calyx/splpriv.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Steps a control panel through its life from inside the message loop: open it, raise an alert,
// see the alert listed, save a picture, close it. A timer drives the steps through a stage number,
// and a stage that finds its condition unmet leaves the number alone and is tried again on the
// next tick. The dialog is looked up anew each time by its exact title among the visible top-level
// windows, so no pointer to it is kept between ticks.
QDialog *visibleDialog(const QString &title) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    return nullptr;
}

TEST(QtPanel, TheDisplayCallOpensTheVirtualPrintersPanel) {
    static char arg0[] = "qt_panel_test", a1[] = "--fresh", a2[] = "-platform", a3[] = "offscreen";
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
    // Comes before the loop because the display call in stage 0 asks for the panel by this name.
    ASSERT_EQ(SplRegisterControlPanel("VXPANEL", "C:\\CALYX\\DLL\\VXPANEL.DLL", 0, nullptr, 0), NO_ERROR);

    const QString title = QStringLiteral("VXLABS Printer Control Panel - LPT1");
    int stage = 0;
    bool finished = false;
    // Starts at a value other than NO_ERROR, so the check at the end fails if the display call was
    // not reached.
    APIRET rcDisplay = 99;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        switch (stage) {
        case 0:
            rcDisplay = SplDisplayControlPanel(nullptr, "LPT1", "", "VXPANEL", vhab, 0);
            stage = 1;
            break;
        case 1:
            if (QDialog *d = visibleDialog(title)) {
                EXPECT_FALSE(d->isModal());
                QListWidget *list = d->findChild<QListWidget *>();
                // A failed ASSERT leaves just this callback. The stage stays at 1, so the check
                // repeats until the time limit ends the loop.
                ASSERT_NE(list, nullptr);
                EXPECT_FALSE(list->findItems(QStringLiteral("Status: on line"), Qt::MatchExactly).isEmpty());
                EXPECT_FALSE(list->findItems(QStringLiteral("Supply 1: level 4"), Qt::MatchExactly).isEmpty());
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("Raise alert"))
                        b->click();
                stage = 2;
            }
            break;
        case 2:
            if (QDialog *d = visibleDialog(title)) {
                QListWidget *list = d->findChild<QListWidget *>();
                if (list->findItems(QStringLiteral("Alerts waiting: 1"), Qt::MatchExactly).isEmpty())
                    break;
                // Saving a picture does not create folders, so the target folder is made first.
                QDir().mkpath(QString::fromUtf8(SCREENSHOT_DIR));
                EXPECT_TRUE(d->grab().save(QString::fromUtf8(SCREENSHOT_DIR) + "/control-panel.png"));
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("Close"))
                        b->click();
                stage = 3;
            }
            break;
        case 3:
            if (visibleDialog(title) == nullptr) {
                finished = true;
                WinPostMsg(client, WM_QUIT, MPVOID, MPVOID);
                // Moves on to a stage without a case, so that WM_QUIT is not posted again on a
                // later tick.
                stage = 4;
            }
            break;
        default:
            break;
        }
    });
    poll.start();
    // Upper limit of 20 seconds: the loop ends even if a stage is stuck, and finished is then
    // still false.
    QTimer::singleShot(20000, [&] { WinPostMsg(client, WM_QUIT, MPVOID, MPVOID); });
    QMSG q;
    while (WinGetMsg(vhab, &q, NULLHANDLE, 0, 0))
        WinDispatchMsg(vhab, &q);
    // The callback refers to local variables, so the timer is stopped before the results are read.
    poll.stop();
    EXPECT_EQ(rcDisplay, NO_ERROR);
    EXPECT_TRUE(finished) << "stopped at stage " << stage;
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
}

} // namespace
