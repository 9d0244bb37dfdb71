// The frame's vertical scroll bar is drawn in bands (so that the raster engine
// hands no fill to its pool's thread); what they show must be exactly what
// a plain scroll bar of the application's style shows in the same state:
// disabled as at start-up, enabled at the top, in the middle and at the
// end, in a window of the program's size and in windows whose bars are
// several bands long and end in a part of a band.
#include "shell/prnprobe.h"

#include <calyx/host.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>

namespace {

QMainWindow *mainWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            return m;
    return nullptr;
}

QScrollBar *frameBar(QMainWindow *main, Qt::Orientation o) {
    for (QScrollBar *b : main->centralWidget()->findChildren<QScrollBar *>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == o && b->isVisible())
            return b;
    return nullptr;
}

// The first pixel where two pictures differ, or "" when they are the same.
std::string firstDifference(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return "sizes differ";
    QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return "pixel " + std::to_string(col) + "," + std::to_string(row);
    return "";
}

struct State {
    const char *name;
    bool enabled;
    int max, page, value;
};

TEST(QtFacePaint, TheFrameScrollBarsShowWhatPlainScrollBarsShow) {
    static char arg0[] = "qtface_paint_test", a1[] = "--fresh", a2[] = "-platform", a3[] = "offscreen";
    static char *argv[] = {arg0, a1, a2, a3, nullptr};
    int argc = 4;
    CalyxHostStartup(&argc, argv);
    ASSERT_NE(QApplication::instance(), nullptr);

    vhab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(vhab, 0);
    WinRegisterClass(vhab, "Prnprobe", ClientWndProc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                  FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
    HWND client;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0, NULLHANDLE, 1, &client);
    QMainWindow *main = mainWindow();
    ASSERT_NE(main, nullptr);
    QApplication::processEvents();

    const State states[] = {
        {"disabled, as at start-up", false, 0, 1, 0},
        {"at the top", true, 100, 10, 0},
        {"in the middle", true, 100, 10, 37},
        {"at the end", true, 100, 10, 100},
        {"a long log", true, 5000, 30, 1234},
    };
    // The program's size; a tall and a wide window, whose bars are many
    // bands long and end in a part of a band.
    const QSize sizes[] = {{820, 560}, {820, 1301}, {1711, 560}};
    int compared = 0;
    for (QSize size : sizes) {
        main->resize(size);
        QApplication::processEvents();
        for (Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
            QScrollBar *bar = frameBar(main, o);
            ASSERT_NE(bar, nullptr);
            // A sibling of the frame's bar, so the same window's palette
            // and activation apply; not in the layout, never shown.
            QScrollBar plain(o, main->centralWidget());
            plain.setFocusPolicy(Qt::NoFocus);
            plain.resize(bar->size());
            for (const State &s : states) {
                for (QScrollBar *b : {bar, &plain}) {
                    b->setEnabled(s.enabled);
                    b->setRange(0, s.max);
                    b->setPageStep(s.page);
                    b->setValue(s.value);
                }
                const int length = o == Qt::Vertical ? bar->height() : bar->width();
                ASSERT_GT(length, 95) << "the bar must be longer than one band";
                std::string diff = firstDifference(bar->grab().toImage(), plain.grab().toImage());
                EXPECT_EQ(diff, "") << (o == Qt::Vertical ? "vertical" : "horizontal") << " bar " << bar->width()
                                    << "x" << bar->height() << ", " << s.name;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 30);

    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(vhab);
}

} // namespace
