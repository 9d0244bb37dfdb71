// The Qt face under the offscreen platform: the real main window with the
// menu of the resources, About opened and closed through the widgets, a
// worker's message box that leaves the window thread running, the scroll
// bars' thumbs as long as the share of the log in view, the Flag's
// choice list ended by double clicks of either button, and a
// screenshot of the window saved in the build tree.
#include "shell/prnprobe.h"

#include <calyx/host.h>
#include <calyx/res.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

std::atomic<ULONG> g_workerAnswer{0};

VOID APIENTRY BoxWorker(ULONG_PTR) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinCancelShutdown(hmq, TRUE);
    g_workerAnswer = WinMessageBox(HWND_DESKTOP, vhwnd, "from a worker\nsecond line", "Worker", 0,
                                   MB_OK | MB_MOVEABLE);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

QString tildeText(const char *t) {
    QString s = QString::fromUtf8(t);
    s.replace('~', '&');
    return s;
}

// Compares a live menu with its resource, item by item.
void compareMenu(const QList<QAction *> &actions, const MENURESITEM *items, ULONG count, int &compared) {
    ASSERT_EQ(static_cast<ULONG>(actions.size()), count);
    for (ULONG i = 0; i < count; ++i) {
        QAction *a = actions[i];
        if (items[i].style & MIS_SEPARATOR) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        EXPECT_EQ(a->text(), tildeText(items[i].text));
        if (items[i].style & MIS_SUBMENU) {
            ASSERT_NE(a->menu(), nullptr) << items[i].text;
            compareMenu(a->menu()->actions(), items[i].sub, items[i].count, compared);
        } else {
            EXPECT_EQ(a->data().toInt(), items[i].id);
            ++compared;
        }
    }
}

QMainWindow *mainWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            return m;
    return nullptr;
}

template <class T> T *visibleTop(const QString &title) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->windowTitle() == title)
            return t;
    return nullptr;
}

QScrollBar *verticalBar(QMainWindow *main) {
    for (QScrollBar *b : main->centralWidget()->findChildren<QScrollBar *>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == Qt::Vertical)
            return b;
    return nullptr;
}

QScrollBar *horizontalBar(QMainWindow *main) {
    for (QScrollBar *b : main->centralWidget()->findChildren<QScrollBar *>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == Qt::Horizontal)
            return b;
    return nullptr;
}

// A bar's thumb stands for what is in view: the log's lines that fit the
// client of the vertical range (256 lines), the client's width of the
// horizontal range (in pixels).
void checkThumbs(QMainWindow *main) {
    QScrollBar *v = verticalBar(main), *h = horizontalBar(main);
    ASSERT_TRUE(v && h);
    QWidget *log = main->centralWidget()->findChildren<QWidget *>().first();
    int lines = log->height() / log->fontMetrics().height();
    EXPECT_EQ(v->pageStep(), lines) << log->height();
    EXPECT_EQ(v->maximum() + v->pageStep(), 256);
    EXPECT_EQ(h->pageStep(), log->width());
}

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

TEST(QtFace, MainWindowMenuAboutWorkerBoxAndScreenshot) {
    static char arg0[] = "qt_face_test", a1[] = "--fresh", a2[] = "-platform", a3[] = "offscreen";
    static char *argv[] = {arg0, a1, a2, a3, nullptr};
    int argc = 4;
    CalyxHostStartup(&argc, argv);
    ASSERT_NE(QApplication::instance(), nullptr);

    vhab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(vhab, 0);
    WinRegisterClass(vhab, "Prnprobe", ClientWndProc, CS_SIZEREDRAW, 0);
    ULONG flags = 0x4CFF;
    HWND client;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0, NULLHANDLE,
                                   1, &client);
    QMainWindow *main = mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->windowIcon().isNull());

    int compared = 0;
    const MENURESOURCE *menu = CalyxFindMenu(NULLHANDLE, 1);
    compareMenu(main->menuBar()->actions(), menu->items, menu->count, compared);
    EXPECT_GT(compared, 230);

    std::vector<std::string> seen;
    int stage = 0;
    bool finished = false;
    bool wheeled = false;
    int thumbsChecked = 0;
    int levelled = 0;
    ULONG indexWhileBoxShown = 0;
    std::string flagAfterDoubleClicks;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        switch (stage) {
        case 0: // open About through the menu
            findAction(main->menuBar()->actions(), 3)->trigger();
            stage = 1;
            break;
        case 1: // About is up, inside its modal loop
            if (QDialog *about = visibleTop<QDialog>("About Prnprobe")) {
                // A modal dialog has no minimise or maximise button.
                EXPECT_FALSE(about->windowFlags() & Qt::WindowMinimizeButtonHint);
                EXPECT_FALSE(about->windowFlags() & Qt::WindowMaximizeButtonHint);
                EXPECT_TRUE(about->windowFlags() & Qt::WindowCloseButtonHint);
                for (QLabel *l : about->findChildren<QLabel *>())
                    seen.push_back(l->text().toStdString());
                QString dir = QString::fromUtf8(SCREENSHOT_DIR);
                QDir().mkpath(dir);
                EXPECT_TRUE(about->grab().save(dir + "/about.png"));
                QPushButton *ok = about->findChild<QPushButton *>();
                ASSERT_NE(ok, nullptr);
                EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
                ok->click();
                stage = 2;
            }
            break;
        case 2: // About gone: query a queue through the common input dialog
            if (!visibleTop<QDialog>("About Prnprobe")) {
                findAction(main->menuBar()->actions(), 276)->trigger();
                stage = 20;
            }
            break;
        case 20:
            if (QDialog *input = visibleTop<QDialog>("Input Dialog")) {
                // Computer name, object name, level, job id: in template order.
                auto edits = input->findChildren<QLineEdit *>();
                ASSERT_EQ(edits.size(), 4);
                EXPECT_EQ(edits[2]->text(), QStringLiteral("6")); // level preset of QUEUE SplQuery
                EXPECT_FALSE(edits[3]->isEnabled());               // no job id for a queue
                // Each label sits level with the field beside it.
                for (QLineEdit *e : edits) {
                    QPoint fieldMid = e->mapTo(input, e->rect().center());
                    QLabel *beside = nullptr;
                    for (QLabel *l : input->findChildren<QLabel *>()) {
                        QRect r(l->mapTo(input, QPoint(0, 0)), l->size());
                        if (r.right() < e->mapTo(input, QPoint(0, 0)).x() && r.top() <= fieldMid.y() &&
                            r.bottom() >= fieldMid.y())
                            beside = l;
                    }
                    if (!beside)
                        continue;
                    int labelMid = beside->mapTo(input, beside->rect().center()).y();
                    EXPECT_LE(std::abs(labelMid - fieldMid.y()), 2) << beside->text().toStdString();
                    ++levelled;
                }
                EXPECT_GE(levelled, 3);
                edits[1]->selectAll();
                QTest::keyClicks(edits[1], "VXQUEUE1");
                QString dir = QString::fromUtf8(SCREENSHOT_DIR);
                EXPECT_TRUE(input->grab().save(dir + "/input-dialog.png"));
                for (QPushButton *b : input->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("OK"))
                        b->click();
                stage = 21;
            }
            break;
        case 21: // the log shows the queue
            if (!visibleTop<QDialog>("Input Dialog") && nlines > 1) {
                EXPECT_STREQ(vszQueueName, "VXQUEUE1");
                EXPECT_STREQ(szLineBuf[1], "Queue info: name- VXQUEUE1");
                QCoreApplication::processEvents();
                EXPECT_TRUE(main->grab().save(QString::fromUtf8(SCREENSHOT_DIR) + "/main-window.png"));
                checkThumbs(main);
                main->resize(600, 220); // fewer lines fit: the log scrolls
                stage = 210;
            }
            break;
        case 210: // the wheel scrolls the log in line steps
            if (QScrollBar *bar = verticalBar(main); bar && bar->isEnabled() && bar->maximum() >= 4) {
                QWidget *log = main->centralWidget()->findChildren<QWidget *>().first();
                int lines = QApplication::wheelScrollLines();
                auto wheel = [&](int dy) {
                    QWheelEvent ev(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, dy), Qt::NoButton,
                                   Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(log, &ev);
                };
                wheel(-120); // one notch towards the user: down
                EXPECT_EQ(bar->value(), std::min(lines, bar->maximum()));
                wheel(-60);  // half a notch waits for the other half
                EXPECT_EQ(bar->value(), std::min(lines, bar->maximum()));
                wheel(-60);
                EXPECT_EQ(bar->value(), std::min(2 * lines, bar->maximum()));
                wheel(240);
                EXPECT_EQ(bar->value(), 0);
                wheeled = true;
                checkThumbs(main);
                ++thumbsChecked;
                main->resize(820, 560);
                stage = 22;
            }
            break;
        case 22: // BIDI_Q_PORT from the generic dialog: a result window of its own
            findAction(main->menuBar()->actions(), 8335)->trigger();
            stage = 23;
            break;
        case 23:
            if (QDialog *query = visibleTop<QDialog>("PrtQuery [ BIDI_Q_PORT]")) {
                EXPECT_TRUE(query->grab().save(QString::fromUtf8(SCREENSHOT_DIR) + "/bidi-dialog.png"));
                for (QPushButton *b : query->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("OK"))
                        b->click();
                stage = 24;
            }
            break;
        case 24: // the worker's answer arrives in a modeless window with the decoded lines
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QDialog *>(w);
                if (!d || !d->isVisible() || d->windowTitle() != QStringLiteral("PrtQuery"))
                    continue;
                QListWidget *list = d->findChild<QListWidget *>();
                if (!list || list->count() < 10)
                    continue;
                EXPECT_EQ(list->item(0)->text(), QStringLiteral("PrtQuery rc=0"));
                EXPECT_FALSE(list->findItems(QStringLiteral("BIDI_Q_PORT "), Qt::MatchExactly).isEmpty());
                EXPECT_FALSE(d->isModal());
                EXPECT_TRUE(d->grab().save(QString::fromUtf8(SCREENSHOT_DIR) + "/bidi-result.png"));
                d->close(); // through WM_CLOSE to the window's own procedure
                stage = 25;
                break;
            }
            break;
        case 25: // closed; the Flag's choice list ends on double clicks
            if (visibleTop<QDialog>("PrtQuery"))
                break;
            findAction(main->menuBar()->actions(), 8336)->trigger();
            stage = 26;
            break;
        case 26:
        case 28:
            if (visibleTop<QDialog>("Choices ?"))
                break;
            if (QDialog *query = visibleTop<QDialog>("PrtQuery [ BIDI_Q_SW]")) {
                auto edits = query->findChildren<QLineEdit *>();
                ASSERT_EQ(edits.size(), 3);
                EXPECT_EQ(edits[2]->text(), stage == 26 ? QStringLiteral("1") : QStringLiteral("0"));
                for (QPushButton *b : query->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("?"))
                        b->click();
                ++stage;
            }
            break;
        case 27: // a double click of button 1 on ZERO_FLAG
        case 29: // a click on FLAG_WAIT, then a double click of button 2 on the dialog itself
            if (QDialog *choice = visibleTop<QDialog>("Choices ?")) {
                QListWidget *list = choice->findChild<QListWidget *>();
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(list->count(), 2);
                if (stage == 27) {
                    QRect r = list->visualItemRect(list->item(1));
                    // A person's double click: the first click selects, the second is the double click.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
                } else {
                    QRect r = list->visualItemRect(list->item(0));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
                    QTest::mouseDClick(choice, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
                }
                stage = stage == 27 ? 28 : 30;
            }
            break;
        case 30: // the choice came back into the Flag
            if (visibleTop<QDialog>("Choices ?"))
                break;
            if (QDialog *query = visibleTop<QDialog>("PrtQuery [ BIDI_Q_SW]")) {
                auto edits = query->findChildren<QLineEdit *>();
                if (edits.size() != 3 || edits[2]->text() != QStringLiteral("1"))
                    break;
                flagAfterDoubleClicks = edits[2]->text().toStdString();
                for (QPushButton *b : query->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("Cancel"))
                        b->click();
                stage = 31;
            }
            break;
        case 31: // the bad-parameter check with its two lists
            if (visibleTop<QDialog>("PrtQuery [ BIDI_Q_SW]"))
                break;
            findAction(main->menuBar()->actions(), 8809)->trigger();
            stage = 32;
            break;
        case 32:
            if (QDialog *bad = visibleTop<QDialog>("Checking for Bad Parameters")) {
                auto lists = bad->findChildren<QListWidget *>();
                ASSERT_EQ(lists.size(), 2);
                EXPECT_EQ(lists[0]->count(), 5);
                EXPECT_EQ(lists[1]->count(), 15);
                auto chosen = lists[1]->selectedItems();
                ASSERT_EQ(chosen.size(), 1);
                EXPECT_EQ(chosen[0]->text(), QStringLiteral("BIDI_READ_PASSTHRU(8001)"));
                EXPECT_TRUE(bad->grab().save(QString::fromUtf8(SCREENSHOT_DIR) + "/bidi-badparams.png"));
                for (QPushButton *b : bad->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("CANCEL"))
                        b->click();
                stage = 33;
            }
            break;
        case 33: // then a worker shows a box
            if (visibleTop<QDialog>("Checking for Bad Parameters"))
                break;
            {
                TID tid;
                ASSERT_EQ(DosCreateThread(&tid, BoxWorker, 0, 0, 65536), 0u);
                stage = 3;
            }
            break;
        case 3: // while the worker waits on its box, the window still handles commands
            if (QMessageBox *box = visibleTop<QMessageBox>("Worker")) {
                EXPECT_EQ(box->text(), QStringLiteral("from a worker\nsecond line"));
                WinPostMsg(client, WM_COMMAND, MPFROMSHORT(12008), MPVOID);
                stage = 4;
            }
            break;
        case 4:
            if (ulIndex == 12008) {
                indexWhileBoxShown = ulIndex;
                EXPECT_EQ(CalyxLiveThreads(), 1u); // the worker still waits
                visibleTop<QMessageBox>("Worker")->button(QMessageBox::Ok)->click();
                stage = 5;
            }
            break;
        case 5:
            if (CalyxLiveThreads() == 0) {
                finished = true;
                main->close(); // through WM_CLOSE and the loop
                stage = 6;
            }
            break;
        default:
            break;
        }
    });
    poll.start();
    QTimer::singleShot(20000, [&] { WinPostMsg(client, WM_QUIT, MPVOID, MPVOID); });

    QMSG q;
    while (WinGetMsg(vhab, &q, NULLHANDLE, 0, 0))
        WinDispatchMsg(vhab, &q);
    poll.stop();

    EXPECT_TRUE(finished) << "stopped at stage " << stage;
    EXPECT_TRUE(wheeled);
    EXPECT_EQ(thumbsChecked, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"About Prnprobe", "Used to test the 32-bit spooler calls",
                                              "and allow the results to be displayed"}));
    EXPECT_EQ(indexWhileBoxShown, 12008u);
    EXPECT_EQ(flagAfterDoubleClicks, "1");
    EXPECT_EQ(g_workerAnswer.load(), static_cast<ULONG>(MBID_OK));
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
}

} // namespace
