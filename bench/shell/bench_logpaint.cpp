// Publishing and painting a full log on the Qt face (offscreen platform),
// in process: 256 LogPrintf lines, LogPublish, the 4800 repaint handled by
// the client window through the window system, against the same 256 strings
// drawn straight with QPainter, with the same font at the same places, onto
// a widget of the client's size and onto an image of that size.
// Goal: program / baseline <= 1.2.
#include "shell/prnprobe.h"

#include <calyx/host.h>

#include "gbench.h"
#include "scratch.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A line as the spooler tests write them.
const char kLineFormat[] = "%3d  SplQueryQueue rc = %d  pszName = VXQUEUE%d  pszDriverName = XKENULL.%s";

// Raised only in CountingClientWndProc. The start-up wait polls it, and BM_ProgramPublishAndPaint
// compares it before and after its loop to prove that painting really took place.
ULONG g_paints = 0;

// Registered as the window class's procedure in place of ClientWndProc, so painting can be
// observed without changing the program. Every message is forwarded, WM_PAINT included, and the
// count rises before the drawing starts.
MRESULT EXPENTRY CountingClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT)
        ++g_paints;
    return ClientWndProc(hwnd, msg, mp1, mp2);
}

// The Qt face's log font (host/win/qt/qt_face.cpp).
QFont logFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(10);
    return f;
}

struct Program {
    HWND client = NULLHANDLE;
    int cx = 0, cy = 0;
    QStringList lines; // the same texts, for the baselines

    // Built on the first call and kept until exit. Each benchmark calls this ahead of its timed
    // loop, so start-up is not measured and any of them may run first.
    static Program &get() {
        static Program p;
        return p;
    }

private:
    Program() {
        // These are static so that the pointers in argv stay valid after the constructor returns.
        static std::string root = shellbench::scratchDir("logpaint", true);
        static char a0[] = "bench_shell_logpaint", a1[] = "--root", a3[] = "-platform", a4[] = "offscreen";
        static char *argv[] = {a0, a1, root.data(), a3, a4, nullptr};
        int argc = 5;
        CalyxHostStartup(&argc, argv);
        vhab = WinInitialize(0);
        WinCreateMsgQueue(vhab, 0);
        WinRegisterClass(vhab, "Prnprobe", CountingClientWndProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                      FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION |
                      FCF_TASKLIST | FCF_ICON;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0,
                                       NULLHANDLE, 1, &client);
        // Until the window has been shown and painted once.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Without WaitForMoreEvents, processEvents returns as soon as nothing is pending, so this
        // loop polls until the first paint or the 20 s limit.
        while (g_paints == 0 && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (g_paints == 0) {
            fprintf(stderr, "bench: the main window was never painted\n");
            exit(2);
        }
        RECTL r;
        WinQueryWindowRect(client, &r);
        cx = r.xRight - r.xLeft;
        // Window coordinates grow upwards from the bottom left corner, hence top minus bottom.
        cy = r.yTop - r.yBottom;
        for (int i = 0; i < LOG_LINES; ++i) {
            char text[LOG_LINE_CHARS];
            // The arguments must match those of the LogPrintf call in BM_ProgramPublishAndPaint,
            // or the two sides draw different text. For i = 5 the line starts "  5  SplQueryQueue
            // rc = 0  pszName = VXQUEUE5".
            snprintf(text, sizeof text, kLineFormat, i, 0, i, "");
            lines << QString::fromLatin1(text);
        }
    }
};

class LinesWidget : public QWidget {
public:
    LinesWidget() {
        // Qt then skips erasing the background, which drawLines fills itself; otherwise the
        // baseline would pay for two fills.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFont(logFont());
    }
    // Not owned, and must be set before the widget is shown, since paintEvent dereferences it
    // unchecked.
    const QStringList *lines = nullptr;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        drawLines(p, *lines, width(), height());
        ++paints;
    }

public:
    // The strings at the places the client window puts them: a left margin
    // of one em, one line height per line from the top.
    static void drawLines(QPainter &p, const QStringList &lines, int cx, int cy) {
        QFont f = logFont();
        p.setFont(f);
        QFontMetrics m(f);
        int left = m.horizontalAdvance(QLatin1Char('M'));
        int step = m.height();
        p.fillRect(QRect(0, 0, cx, cy), QApplication::palette().color(QPalette::Base));
        p.setPen(QApplication::palette().color(QPalette::Text));
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QPoint(left, (i + 1) * step), lines[i]);
    }
};

void BM_ProgramPublishAndPaint(benchmark::State &state) {
    Program &prog = Program::get();
    ULONG before = g_paints;
    for (auto _ : state) {
        // Starts the log over, so that each iteration publishes the same 256 lines instead of
        // adding to the previous ones.
        numlines = 0;
        for (int i = 0; i < LOG_LINES; ++i)
            LogPrintf(kLineFormat, i, 0, i, "");
        LogPublish();
        CalyxDrainMessages();
        QCoreApplication::processEvents();
    }
    // Merged or lost repaints would make the program look faster than it is. Over 100 iterations,
    // 99 paints are an error, while extra paints pass.
    if (g_paints - before < state.iterations())
        state.SkipWithError("the client window was not painted on every publish");
    if (nlines != LOG_LINES)
        state.SkipWithError("the published log does not hold 256 lines");
    state.counters["cx"] = prog.cx;
    state.counters["cy"] = prog.cy;
}

void BM_QPainterWidget(benchmark::State &state) {
    Program &prog = Program::get();
    // Created once and reused by later repetitions, so neither creating nor first showing the
    // widget is timed.
    static LinesWidget *w = [&] {
        auto *lw = new LinesWidget;
        lw->lines = &prog.lines;
        lw->setFixedSize(prog.cx, prog.cy);
        lw->show();
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (lw->paints == 0 && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return lw;
    }();
    int before = w->paints;
    for (auto _ : state) {
        // Unlike update(), repaint() paints before it returns, so requests cannot merge and each
        // iteration has its own paint.
        w->repaint();
        QCoreApplication::processEvents();
    }
    if (w->paints - before < state.iterations())
        state.SkipWithError("the widget was not painted on every repaint");
}

void BM_QPainterImage(benchmark::State &state) {
    Program &prog = Program::get();
    // Allocated outside the loop, leaving only the drawing to be timed, with no window system
    // involved.
    QImage image(prog.cx, prog.cy, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        LinesWidget::drawLines(p, prog.lines, prog.cx, prog.cy);
        // Ends the painting before the pixels are read, within the timed part.
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The minimum time holds for each repetition: with the 15 set in main, each benchmark measures for
// about 3 s or more.
BENCHMARK(BM_ProgramPublishAndPaint)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_QPainterWidget)->Unit(benchmark::kMicrosecond)->MinTime(0.2);
BENCHMARK(BM_QPainterImage)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

} // namespace

// The ratio table refers to the benchmarks by name in strings, so renaming a function above needs
// the same change here; the compiler will not notice a mismatch.
int main(int argc, char **argv) {
    return shellbench::runWithRatios(
        argc, argv, "bench_shell_logpaint: publishing and painting a full 256-line log (Qt face, offscreen)",
        {"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true"},
        {
            {"publish+paint / QPainter on a widget", "BM_ProgramPublishAndPaint", 1,
             "BM_QPainterWidget", 1, 1.2, "us"},
            {"publish+paint / QPainter on an image", "BM_ProgramPublishAndPaint", 1,
             "BM_QPainterImage", 1, 1.2, "us"},
        });
}
