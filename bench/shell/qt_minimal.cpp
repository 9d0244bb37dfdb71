// The baseline of the start-up and memory benchmarks: the least a Qt program
// needs to show the program's main window.  It walks the program's menu
// resource (the same tree, compiled in from prnprobe/resources/menu.cpp) into
// a QMainWindow's menu bar, gives the window the program's size, paints one
// frame and reports on standard output exactly what the program's bench
// main reports (see report.h).
#include "resources/resources.h"

#include "report.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

QString mnemonicText(const char *text) {
    QString s = QString::fromUtf8(text ? text : "");
    s.replace(QLatin1Char('&'), QLatin1String("&&"));
    s.replace(QLatin1Char('~'), QLatin1Char('&'));
    return s;
}

void buildMenu(QWidget *bar, const MENURESITEM *items, ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
        const MENURESITEM &it = items[i];
        if (it.style & MIS_SEPARATOR) {
            if (auto *m = qobject_cast<QMenu *>(bar))
                m->addSeparator();
            continue;
        }
        if (it.style & MIS_SUBMENU) {
            QMenu *sub = new QMenu(mnemonicText(it.text), bar);
            if (auto *mb = qobject_cast<QMenuBar *>(bar))
                mb->addMenu(sub);
            else
                static_cast<QMenu *>(bar)->addMenu(sub);
            buildMenu(sub, it.sub, it.count);
            continue;
        }
        QAction *a = new QAction(mnemonicText(it.text), bar);
        a->setData(static_cast<int>(it.id));
        int id = static_cast<int>(it.id);
        QObject::connect(a, &QAction::triggered, a, [id] { (void)id; });
        bar->addAction(a);
    }
}

class Client : public QWidget {
public:
    explicit Client(unsigned idle) : idle_(idle) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.end();
        if (painted_)
            return;
        painted_ = true;
        shellbench::reportMark("paint");
        // Back in the event loop once the rest of the first frame is done.
        QTimer::singleShot(0, qApp, [idle = idle_] {
            shellbench::reportMark("frame");
            if (idle == 0) {
                QCoreApplication::quit();
                return;
            }
            QTimer::singleShot(static_cast<int>(idle), qApp, [] {
                shellbench::reportMemory();
                QCoreApplication::quit();
            });
        });
    }

private:
    unsigned idle_;
    bool painted_ = false;
};

} // namespace

int main(int argc, char **argv) {
    unsigned idle = shellbench::idleMs();
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Print Probe Console"));
    buildMenu(w.menuBar(), kMainMenu.items, kMainMenu.count);
    w.setCentralWidget(new Client(idle));
    w.resize(820, 560);
    w.show();
    return app.exec();
}
