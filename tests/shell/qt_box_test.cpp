// Message boxes of the Qt face under the offscreen platform: a short text
// shows as it stands; a text taller or wider than the screen leaves (many
// result lines, a device id with no blank to wrap at) scrolls inside the
// box, which stays on the screen with its buttons in view.
#include <calyx/host.h>
#include <calyx/win.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Seen {
    bool shown = false;
    bool scrolls = false;
    QString label;
    QRect box, screen;
    std::vector<QRect> buttons;
    int vmax = 0, hmax = 0;
};

// Shows a box with the text and looks at it once it is up, then presses its first button.
Seen showBox(const std::string &text, ULONG style) {
    Seen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *b = qobject_cast<QMessageBox *>(w);
            if (!b || !b->isVisible() || seen.shown)
                continue;
            QApplication::processEvents();
            seen.shown = true;
            seen.box = b->frameGeometry();
            seen.screen = b->screen()->availableGeometry();
            if (auto *l = b->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                seen.label = l->text();
            if (auto *area = b->findChild<QScrollArea *>()) {
                seen.scrolls = true;
                seen.vmax = area->verticalScrollBar()->maximum();
                seen.hmax = area->horizontalScrollBar()->maximum();
            }
            for (QAbstractButton *button : b->buttons())
                seen.buttons.push_back(QRect(button->mapTo(b, QPoint(0, 0)), button->size()));
            b->buttons().first()->click();
        }
    });
    poll.start();
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Results", 0, style | MB_MOVEABLE);
    poll.stop();
    return seen;
}

TEST(QtBox, LongTextsScrollInsideABoxThatFitsTheScreen) {
    static char arg0[] = "qt_box_test", a1[] = "--fresh", a2[] = "-platform", a3[] = "offscreen";
    static char *argv[] = {arg0, a1, a2, a3, nullptr};
    int argc = 4;
    CalyxHostStartup(&argc, argv);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);

    std::string tall, wide = "pszDeviceID - ", wideLines;
    for (int i = 0; i < 90; ++i)
        tall += "ulValue" + std::to_string(i) + " - " + std::to_string(i * 7) + "\n";
    for (int i = 0; i < 60; ++i)
        wide += "MFG:VXLABS;MDL:VXLASER;";
    for (int i = 0; i < 4; ++i)
        wideLines += wide + "\n";
    struct Case {
        const char *what;
        std::string text;
        ULONG style;
        bool scrolls, down, across;
    } cases[] = {
        {"short", "PrtQuery rc=0\nsecond line", MB_OK, false, false, false},
        {"short, two buttons", "Unload the driver?", MB_YESNO, false, false, false},
        {"many lines", tall, MB_OK, true, true, false},
        {"one line with no blank", wide, MB_OK, true, false, true},
        {"long lines, a few", wideLines, MB_YESNO, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Seen s = showBox(c.text, c.style);
        ASSERT_TRUE(s.shown);
        EXPECT_EQ(s.label, QString::fromLatin1(c.text.c_str())) << "the whole text, unchanged";
        EXPECT_EQ(s.scrolls, c.scrolls);
        EXPECT_LE(s.box.width(), s.screen.width());
        EXPECT_LE(s.box.height(), s.screen.height());
        for (const QRect &b : s.buttons)
            EXPECT_TRUE(QRect(QPoint(0, 0), s.box.size()).contains(b)) << "a button outside the box";
        if (c.down) {
            EXPECT_GT(s.vmax, 0) << "the lines below scroll into view";
        }
        if (c.across) {
            EXPECT_GT(s.hmax, 0) << "the line's end scrolls into view";
        }
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
