// Sessions in the real window (the Qt face, offscreen) driven through its
// widgets (the menu's actions, key presses in the fields, clicks on
// buttons and boxes), recorded with --record --record-expect and the
// session's transcript written with --transcript; each recording is then
// replayed in script mode on a copy of the drive C the session began on,
// and its transcript must be the session's, with every expectation held.
//
// Each test starts the host once, so each runs in a process of its own
// (as ctest runs them).
#include "core.h"
#include "shell/prnprobe.h"
#include "temp_root.h"

#include <calyx/host.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vxwin::Window;

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool has(const std::string &hay, const std::string &needle) { return hay.find(needle) != std::string::npos; }

// The transcript without the lines of expectations (a session has none).
std::string withoutExpectations(const std::string &t) {
    std::istringstream in(t);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("ok line ", 0) != 0)
            out += line + "\n";
    return out;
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

QMainWindow *mainWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            return m;
    return nullptr;
}

// The dialog a person sees on top (the innermost modal one, else the newest).
Window *topDialog() {
    Window *d = vxwin::TopModalDialog();
    return d ? d : vxwin::TopOpenDialog(false);
}

QWidget *widgetOf(Window *w) { return w ? static_cast<QWidget *>(w->faceData) : nullptr; }

// Control id of the dialog on top, as its widget (null while it is not shown).
QWidget *control(ULONG id) {
    Window *d = topDialog();
    QWidget *dw = widgetOf(d);
    if (!dw || !dw->isVisible())
        return nullptr;
    return widgetOf(vxwin::Child(d, id));
}

bool dialogUp(ULONG id) {
    Window *d = topDialog();
    return d && d->id == id && widgetOf(d) && widgetOf(d)->isVisible();
}

template <class T> T *visibleBox(const QString &title) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->windowTitle() == title)
            return t;
    return nullptr;
}

// A person's typing: the field takes the focus, its text is selected and typed over.
void type(ULONG id, const char *text) {
    auto *e = qobject_cast<QLineEdit *>(control(id));
    ASSERT_NE(e, nullptr) << "no entry field " << id;
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromLatin1(text));
}

void click(ULONG id) {
    QWidget *w = control(id);
    ASSERT_NE(w, nullptr) << "no control " << id;
    // A box or a radio button takes a click on its mark, at its left.
    bool mark = qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, mark ? QPoint(8, w->height() / 2) : w->rect().center());
}

void key(Qt::Key k) {
    Window *d = topDialog();
    ASSERT_NE(widgetOf(d), nullptr);
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : widgetOf(d);
    QTest::keyClick(target, k);
}

void menu(int id) {
    QAction *a = findAction(mainWindow()->menuBar()->actions(), id);
    ASSERT_NE(a, nullptr) << "no menu command " << id;
    a->trigger();
}

std::string logText() {
    std::string s;
    for (USHORT i = 0; i < nlines; ++i)
        s += std::string(szLineBuf[i]) + "\n";
    return s;
}

// One stage of a session: true once done (the next one starts then).
using Stage = std::function<bool()>;

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        static bool started = false;
        if (started)
            GTEST_SKIP() << "each session needs a process of its own (ctest runs each test alone)";
        started = true;
        dir_ = MakeTempRoot("prnprobe-record-test");
        ASSERT_FALSE(dir_.empty());
        root_ = dir_ + "/c";
        replayRoot_ = dir_ + "/c2";
        script_ = dir_ + "/session.pps";
        transcript_ = dir_ + "/session.txt";
    }
    void TearDown() override {
        if (!getenv("RECORD_TEST_KEEP"))
            RemoveTempRoot(dir_);
    }

    int sh(const std::string &cmd) {
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    // The drive C the replay starts on: a copy of the session's, taken
    // before the session begins (an empty folder gets factory defaults).
    void prepareRoots() {
        sh("mkdir -p " + root_);
        sh("rm -rf " + replayRoot_ + " && cp -a " + root_ + " " + replayRoot_);
    }

    // Starts the host in the window with the options, runs the stages, closes the window.
    void run(std::vector<std::string> options, std::vector<Stage> stages) {
        if (fresh_)
            args_ = {"record_test", "--fresh", "-platform", "offscreen"};
        else
            args_ = {"record_test", "--root", root_, "-platform", "offscreen"};
        args_.insert(args_.end(), options.begin(), options.end());
        std::vector<char *> argv;
        for (auto &a : args_)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(args_.size());
        CalyxHostStartup(&argc, argv.data());
        ASSERT_NE(QApplication::instance(), nullptr);

        vhab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(vhab, 0);
        WinRegisterClass(vhab, "Prnprobe", ClientWndProc, CS_SIZEREDRAW, 0);
        ULONG flags = 0x4CFF;
        HWND client;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0, NULLHANDLE, 1,
                                       &client);
        ASSERT_NE(mainWindow(), nullptr);
        size_t at = 0;
        bool closed = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (closed)
                return;
            if (at < stages.size()) {
                if (stages[at]())
                    ++at;
                return;
            }
            if (CalyxLiveThreads() == 0 && !topDialog()) {
                closed = true;
                mainWindow()->close(); // the tester closes the window: the end of the session
            }
        });
        poll.start();
        QTimer::singleShot(30000, [&] { WinPostMsg(client, WM_QUIT, MPVOID, MPVOID); });
        QMSG q;
        while (WinGetMsg(vhab, &q, NULLHANDLE, 0, 0))
            WinDispatchMsg(vhab, &q);
        poll.stop();
        EXPECT_EQ(at, stages.size()) << "the session stopped at stage " << at << "; the log:\n" << logText();
        EXPECT_TRUE(closed);
        WinDestroyWindow(hwndFrame);
        WinDestroyMsgQueue(hmq);
    }

    struct Replay {
        int status;
        std::string out, err;
    };
    Replay replay() {
        std::string out = dir_ + "/replay.out", err = dir_ + "/replay.err";
        std::string where = fresh_ ? std::string(" --fresh") : " --root " + replayRoot_;
        int status = sh(std::string(PRNPROBE_BIN) + where + " --script " + script_ + " > " + out + " 2> " + err);
        return {status, slurp(out), slurp(err)};
    }

    // The recording replays: status 0, every expectation held, the
    // session's transcript exactly.
    void expectReplayEqualsSession() {
        std::string recorded = slurp(script_);
        Replay r = replay();
        EXPECT_EQ(r.status, 0) << r.err << "\n--- the recording:\n" << recorded;
        EXPECT_FALSE(has(r.out, "\nFAIL ")) << r.out;
        EXPECT_EQ(withoutExpectations(r.out), slurp(transcript_)) << "--- the recording:\n" << recorded;
    }

    bool fresh_ = false;
    std::vector<std::string> args_;
    std::string dir_, root_, replayRoot_, script_, transcript_;
};

// Waits until the dialog is up; then runs what a person does in it.
Stage in(ULONG dlg, std::function<void()> act) {
    return [dlg, act] {
        if (!dialogUp(dlg))
            return false;
        act();
        return true;
    };
}
Stage until(std::function<bool()> cond) { return cond; }
Stage doing(std::function<void()> act) {
    return [act] {
        act();
        return true;
    };
}
// Between commands: the last one is done (no dialog, no worker running).
Stage settled() { return [] { return !vxwin::TopModalDialog() && CalyxLiveThreads() == 0; }; }

const ULONG kInput = 300;  // the common input dialog (queue, printer, job)

TEST_F(Session, SpoolerFlowsACancelledDialogAndABidiQueryWithItsWindowReplayExactly) {
    prepareRoots();
    Window *setDialog = nullptr;
    run({"--record", script_, "--record-expect", "--transcript", transcript_},
        {
            // QUEUE SplQuery: the queue's name typed, Enter for OK.
            doing([] { menu(276); }),
            in(kInput, [] {
                type(380, "VXQUEUE1");
                key(Qt::Key_Return);
            }),
            until([] { return settled()() && has(logText(), "Queue info: name- VXQUEUE1"); }),
            // QUEUE SplSet at level 3: the comment's box checked, its text typed.
            doing([] { menu(296); }),
            in(kInput, [] { click(1); }),
            until([&] {
                Window *d = topDialog();
                if (!d || d->id == kInput || !control(716))
                    return false;
                setDialog = d;
                click(716);
                type(736, "Set in the window");
                click(1);
                return true;
            }),
            until([] { return settled()() && has(logText(), "SplSetQueue is sucessful."); }),
            // DEVICE SplControl: a radio button clicked, then OK.
            doing([] { menu(200); }),
            until([] {
                if (!control(1006))
                    return false;
                click(1006);
                click(1);
                return true;
            }),
            until([] { return settled()() && has(logText(), "The print job operation was performed."); }),
            // A dialog opened and cancelled with its button, another with Esc.
            doing([] { menu(276); }),
            in(kInput, [] {
                type(340, "9"); // the level typed over, then typed back
                type(340, "6");
                type(380, "NOSUCHQ");
                click(2);
            }),
            settled(),
            doing([] { menu(236); }),
            in(kInput, [] { key(Qt::Key_Escape); }),
            settled(),
            // BIDI_Q_PORT: its result window, closed from its title bar.
            doing([] { menu(8335); }),
            until([] {
                Window *d = topDialog();
                if (!d || !d->modal || !control(1))
                    return false;
                click(1);
                return true;
            }),
            until([] {
                Window *w = vxwin::TopOpenDialog(true);
                QWidget *qw = widgetOf(w);
                if (!w || !qw || !qw->isVisible() || !w->announced)
                    return false;
                auto *list = qw->findChild<QListWidget *>();
                EXPECT_NE(list, nullptr);
                EXPECT_EQ(list->item(0)->text(), QStringLiteral("PrtQuery rc=0"));
                qw->close();
                return true;
            }),
            until([] { return !vxwin::TopOpenDialog(true); }),
        });
    ASSERT_NE(setDialog, nullptr);
    std::string recorded = slurp(script_);
    // What the tester did, as steps.
    for (const char *step : {"menu 276\nset 380 \"VXQUEUE1\"\npress 1\n", "menu 296\npress 1\n",
                             "check 716\nset 736 \"Set in the window\"\npress 1\n",
                             "menu 200\ncheck 1006\npress 1\n", "menu 276\nset 380 \"NOSUCHQ\"\npress 2\n", "menu 236\n# Esc: the dialog's Cancel button\npress 2\n",
                             "menu 8335\npress 1\nwait\n", "\nclose\n"})
        EXPECT_TRUE(has(recorded, step)) << step << "\n--- in:\n" << recorded;
    // A flag value is no address, and a word is no handle.
    EXPECT_TRUE(has(recorded, "\nexpect window \"{Port driver will handle protocol(0x00000001)}\"\n")) << recorded;
    EXPECT_TRUE(has(recorded, "\nexpect window \"{PRTPORT_CAPS_BIDI_ACTIVE(0x00000002)}\"\n")) << recorded;
    // Typing a character at a time gives one step.
    EXPECT_FALSE(has(recorded, "set 380 \"V\"")) << recorded;
    // What it showed, as expectations.
    for (const char *e : {"expect log \"Queue info: name- VXQUEUE1\"", "expect log \"SplSetQueue is sucessful.\"",
                          "expect window \"PrtQuery rc=0\""})
        EXPECT_TRUE(has(recorded, e)) << e << "\n--- in:\n" << recorded;
    EXPECT_TRUE(recorded.rfind("# prnprobe ", 0) == 0) << recorded;
    EXPECT_TRUE(has(recorded, "# on drive C at " + root_ + "\n")) << recorded;
    EXPECT_TRUE(has(recorded, "# the tester closed the main window")) << recorded;
    expectReplayEqualsSession();
}

TEST_F(Session, AJobFlowLeavesOutTheTimesItShowed) {
    // A held job in the queue, on both drives C.
    sh("mkdir -p " + root_);
    std::ofstream(dir_ + "/doc.txt") << "twelve bytes";
    ASSERT_EQ(sh(std::string(VXSPL_BIN) + " --root " + root_ + " submit VXQUEUE1 " + dir_ +
                 "/doc.txt --hold --doc Recorded > " + dir_ + "/job"),
              0);
    std::string job = slurp(dir_ + "/job");
    job = job.substr(0, job.find_first_not_of("0123456789"));
    ASSERT_FALSE(job.empty());
    sh("rm -rf " + replayRoot_ + " && cp -a " + root_ + " " + replayRoot_);
    run({"--record", script_, "--record-expect", "--transcript", transcript_},
        {
            // JOB SplEnum of the queue.
            doing([] { menu(242); }),
            in(kInput, [] {
                type(380, "VXQUEUE1");
                click(1);
            }),
            until([] { return settled()() && has(logText(), "SplEnumJob Err = 0"); }),
            // JOB SplRelease, then SplQuery of the job.
            doing([] { menu(282); }),
            in(kInput, [&] {
                type(380, "VXQUEUE1");
                type(360, job.c_str());
                click(1);
            }),
            settled(),
            doing([] { menu(272); }),
            in(kInput, [&] {
                type(380, "VXQUEUE1");
                type(360, job.c_str());
                click(1);
            }),
            settled(),
        });
    std::string recorded = slurp(script_);
    EXPECT_TRUE(has(recorded, "set 360 \"" + job + "\"\npress 1\n")) << recorded;
    EXPECT_TRUE(has(recorded, "# left out, a time changes from run to run: expect log \"  Submitted")) << recorded;
    EXPECT_TRUE(has(recorded, "# left out, a job id changes from run to run: expect log \"Job ID")) << recorded;
    EXPECT_TRUE(has(recorded, "expect log \"  Document     = Recorded\"")) << recorded;
    EXPECT_TRUE(has(recorded, "# left out, a job id changes from run to run: expect log \"Job " + job +
                                  " was released.\"")) << recorded;
    expectReplayEqualsSession();
}

TEST_F(Session, ABoxAnsweredNoIsAnsweredNoInTheReplay) {
    prepareRoots();
    run({"--record", script_, "--record-expect", "--transcript", transcript_},
        {
            // BIDI_UNLOAD_PRINTDRIVER: its worker asks whether to unload the driver globally.
            doing([] { menu(8905); }),
            until([] {
                if (!control(9032))
                    return false;
                type(9032, "VXQUEUE1");
                click(1);
                return true;
            }),
            until([&] {
                QMessageBox *box = visibleBox<QMessageBox>("Should driver be unloaded globaly?");
                if (!box)
                    return false;
                // The recording is on the disk up to the tester's last step already.
                std::string now = slurp(script_);
                EXPECT_TRUE(now.size() > 8 && now.compare(now.size() - 8, 8, "press 1\n") == 0) << now;
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
                return true;
            }),
            settled(),
            until([&] { return has(slurp(script_), "answer no\npress 1\n"); }),
        });
    std::string recorded = slurp(script_);
    EXPECT_TRUE(has(recorded, "set 9032 \"VXQUEUE1\"\nanswer no\npress 1\nwait\n")) << recorded;
    std::string session = slurp(transcript_);
    EXPECT_TRUE(has(session, "  -> no\n")) << session;
    // No box for the unload that was refused.
    EXPECT_FALSE(has(session, "rc from global unload")) << session;
    expectReplayEqualsSession();
}

TEST_F(Session, DoubleClicksOnAListAndOnADialogReplayExactly) {
    prepareRoots();
    auto dclick = [](int item, bool rightOnDialog) {
        auto *list = qobject_cast<QListWidget *>(control(9027));
        ASSERT_NE(list, nullptr);
        QRect r = list->visualItemRect(list->item(item));
        // A person's double click: the first click selects, the second is the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        if (rightOnDialog)
            QTest::mouseDClick(widgetOf(topDialog()), Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
        else
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    run({"--record", script_, "--record-expect", "--transcript", transcript_},
        {
            // BIDI_Q_SW: the Flag's "?" lists its two values.
            doing([] { menu(8336); }),
            until([] {
                if (!control(9036) || dialogUp(9026))
                    return false;
                click(9036);
                return true;
            }),
            in(9026, [&] { dclick(1, false); }), // ZERO_FLAG by button 1 on the item
            until([] {
                auto *flag = qobject_cast<QLineEdit *>(control(9033));
                if (dialogUp(9026) || !flag || flag->text() != QStringLiteral("0"))
                    return false;
                click(9036);
                return true;
            }),
            in(9026, [&] { dclick(0, true); }), // FLAG_WAIT, then button 2 on the dialog
            until([] {
                auto *flag = qobject_cast<QLineEdit *>(control(9033));
                if (dialogUp(9026) || !flag || flag->text() != QStringLiteral("1"))
                    return false;
                click(1);
                return true;
            }),
            // The query's result window, closed from its title bar.
            until([] {
                Window *w = vxwin::TopOpenDialog(true);
                if (!w || !widgetOf(w) || !w->announced)
                    return false;
                widgetOf(w)->close();
                return true;
            }),
            until([] { return !vxwin::TopOpenDialog(true); }),
        });
    std::string recorded = slurp(script_);
    EXPECT_TRUE(has(recorded, "press 9036\nselect 9027 1\ndblclick 9027 1\n")) << recorded;
    EXPECT_TRUE(has(recorded, "press 9036\nselect 9027 0\ndblclick dialog right\n")) << recorded;
    expectReplayEqualsSession();
}

TEST_F(Session, ASessionOnAFreshDriveSaysSoAndReplaysOnAFreshOne) {
    fresh_ = true;
    run({"--record", script_, "--record-expect", "--transcript", transcript_},
        {
            doing([] { menu(3); }),
            in(400, [] { key(Qt::Key_Return); }),
            settled(),
            doing([] { menu(276); }),
            in(kInput, [] {
                type(380, "VXQUEUE2");
                click(1);
            }),
            until([] { return settled()() && has(logText(), "Queue info: name- VXQUEUE2"); }),
        });
    std::string recorded = slurp(script_);
    EXPECT_TRUE(has(recorded, "\n# on a fresh drive C (factory defaults); replay: prnprobe --fresh --script FILE\n"))
        << recorded;
    EXPECT_TRUE(has(recorded, "menu 3\npress 1\nmenu 276\nset 380 \"VXQUEUE2\"\npress 1\n")) << recorded;
    expectReplayEqualsSession();
}

TEST_F(Session, ClosingAnOlderWindowThanTheNewestIsNoted) {
    prepareRoots();
    std::vector<Window *> windows;
    auto query = [] {
        return until([] {
            Window *d = topDialog();
            if (!d || !d->modal || !control(1))
                return false;
            click(1);
            return true;
        });
    };
    auto opened = [&](size_t n) {
        return until([&, n] {
            windows.clear();
            for (Window *d : vxwin::OpenDialogs())
                if (!d->modal && !d->dismissed && d->announced)
                    windows.push_back(d);
            return windows.size() == n && CalyxLiveThreads() == 0;
        });
    };
    run({"--record", script_},
        {
            doing([] { menu(8335); }), query(), opened(1),
            doing([] { menu(8335); }), query(), opened(2),
            doing([&] { widgetOf(windows[0])->close(); }), // the older one
            opened(1),
            doing([&] { widgetOf(windows[0])->close(); }),
            opened(0),
        });
    std::string recorded = slurp(script_);
    EXPECT_TRUE(has(recorded, "wait\n# the tester closed an older window, 10001 \"PrtQuery\"; a replay closes the "
                              "newest one, 10001 \"PrtQuery\"\nclose\nclose\n"))
        << recorded;
}

TEST_F(Session, ARecordingIntoAPipeIsWholeAtTheEnd) {
    prepareRoots();
    std::string fifo = dir_ + "/pipe", out = dir_ + "/piped.pps";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(sh("cat " + fifo + " > " + out + " &"), 0); // the reader, so that the open does not block
    run({"--record", fifo},
        {
            doing([] { menu(3); }),
            in(400, [] { click(1); }),
            settled(),
            doing([] { menu(276); }),
            in(kInput, [] { click(2); }),
            settled(),
        });
    std::string recorded;
    for (int i = 0; i < 200 && !has(recorded, "end of the session"); ++i) {
        usleep(10000);
        recorded = slurp(out);
    }
    EXPECT_TRUE(has(recorded, "\nmenu 3\npress 1\nmenu 276\npress 2\n# the tester closed the main window")) << recorded;
    // A reader still waiting (when the session never opened the pipe) gets its end.
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        close(fd);
}

// A recording that cannot be written says so at once, in a box; the window works on.
void recordingRefused(Session *s, const std::string &path, std::vector<std::string> extra,
                      std::function<void(std::vector<std::string>, std::vector<Stage>)> run) {
    (void)s;
    bool told = false, worked = false;
    std::vector<std::string> opts = {"--record", path};
    opts.insert(opts.end(), extra.begin(), extra.end());
    run(opts, {
                  until([&] {
                      QMessageBox *box = visibleBox<QMessageBox>("Recording");
                      if (!box)
                          return false;
                      told = box->text().contains(QString::fromStdString(path)) &&
                             box->text().contains(QStringLiteral("cannot be written"));
                      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                      return true;
                  }),
                  doing([] { menu(3); }),
                  in(400, [&] {
                      worked = true;
                      click(1);
                  }),
                  settled(),
              });
    EXPECT_TRUE(told);
    EXPECT_TRUE(worked);
}

TEST_F(Session, ARecordingOnABadPathIsRefusedAndTheWindowWorksOn) {
    prepareRoots();
    recordingRefused(this, dir_ + "/no/such/folder/s.pps", {},
                     [this](std::vector<std::string> o, std::vector<Stage> st) { run(o, st); });
}

TEST_F(Session, ARecordingOnAFullDiskIsRefusedAndTheWindowWorksOn) {
    prepareRoots();
    recordingRefused(this, "/dev/full", {"--record-expect"},
                     [this](std::vector<std::string> o, std::vector<Stage> st) { run(o, st); });
}

} // namespace
