// Every dialog template of the program and of the modules that carry
// dialogs, laid out by the Qt face under the offscreen platform: no two
// controls overlap, every control lies inside the dialog, a list shows a
// few rows, a multi-line field a few lines, a label sits beside its field,
// the buttons follow the last row,
// a field's "?" button sits beside it, texts fit their controls, Tab
// follows the template, and the dialog fits a small screen.  Each dialog is saved as a picture in the build tree.
#include <calyx/host.h>
#include <calyx/kernel.h>
#include <calyx/res.h>
#include <calyx/win.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Source {
    std::string module; // empty: the program itself
    HMODULE hmod;
};

// The controls of a dialog in creation order, that is template order.
std::vector<QWidget *> controlsOf(QDialog *d) {
    std::vector<QWidget *> out;
    for (QWidget *w : d->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(d))
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w) ||
            qobject_cast<QListWidget *>(w) || qobject_cast<QPlainTextEdit *>(w)) {
            // Skip the parts of a composite (a list's scroll bars have no such children).
            out.push_back(w);
        }
    }
    return out;
}

QRect rectIn(QWidget *w, QWidget *top) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); }

// What shows of a control: a scrolled area clips its rows to its viewport.
QRect shownIn(QWidget *w, QWidget *top) {
    QRect r = rectIn(w, top);
    for (QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p))
            r = r.intersected(rectIn(area->viewport(), top));
    return r;
}

QDialog *openDialog(const char *title) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->windowTitle() == QString::fromUtf8(title))
            return d;
    return nullptr;
}

QWidget *control(QDialog *d, ULONG k) { return d->findChild<QWidget *>(QStringLiteral("ctl%1").arg(k)); }

int midY(QWidget *w, QWidget *top) { return rectIn(w, top).center().y(); }

bool isFieldKind(USHORT k) { return k == CTL_ENTRY || k == CTL_MLE || k == CTL_LISTBOX; }

// What the template says about where each control goes, checked on the
// widgets: every control shown, a label or check box level with the field
// after it and left of it, a push button between rows level with the field
// before it and right of it, the tall fields of a dialog of one height,
// the default button, and Tab through the controls in template order.
void checkAgainstTemplate(QDialog *d, const DLGRESOURCE &r) {
    std::vector<QWidget *> tall;
    std::vector<QWidget *> tabOrder;
    std::vector<QWidget *> sideButtons, besideButton, fields;
    for (ULONG k = 0; k < r.count; ++k) {
        const DLGCONTROL &c = r.controls[k];
        QWidget *w = control(d, k);
        ASSERT_NE(w, nullptr) << "control " << k;
        EXPECT_TRUE(w->isVisibleTo(d)) << "control " << k;
        const DLGCONTROL *next = k + 1 < r.count ? &r.controls[k + 1] : nullptr;
        bool pairs = next && isFieldKind(next->kind) && (c.kind == CTL_LABEL || c.kind == CTL_CHECKBOX) &&
                     !(c.style & CTLS_CENTER);
        if (pairs) {
            QWidget *field = control(d, k + 1);
            ASSERT_NE(field, nullptr);
            EXPECT_LT(rectIn(w, d).right(), rectIn(field, d).left()) << "label " << k << " left of its field";
            if (next->kind == CTL_ENTRY)
                EXPECT_LE(std::abs(midY(w, d) - midY(field, d)), 3) << "label " << k << " level with its field";
            else
                EXPECT_LE(std::abs(rectIn(w, d).top() - rectIn(field, d).top()), 8) << "label " << k;
        }
        bool rowsAfter = false;
        for (ULONG j = k + 1; j < r.count; ++j)
            rowsAfter = rowsAfter || r.controls[j].kind != CTL_PUSHBUTTON;
        // A "?" button (its field's value list) sits beside the field even
        // when only the dialog's buttons follow it.
        bool listButton = c.text != nullptr && strcmp(c.text, "?") == 0;
        if (c.kind == CTL_PUSHBUTTON && (rowsAfter || listButton) && k > 0 && r.controls[k - 1].kind == CTL_ENTRY) {
            QWidget *field = control(d, k - 1);
            sideButtons.push_back(w);
            besideButton.push_back(field);
            EXPECT_LE(std::abs(midY(w, d) - midY(field, d)), 3) << "button " << k << " beside its field";
            EXPECT_GT(rectIn(w, d).left(), rectIn(field, d).right()) << "button " << k;
        }
        if (c.kind == CTL_PUSHBUTTON)
            EXPECT_EQ(static_cast<QPushButton *>(w)->isDefault(), (c.style & CTLS_DEFAULT) != 0) << "button " << k;
        if (c.kind == CTL_MLE || c.kind == CTL_LISTBOX)
            tall.push_back(w);
        if (isFieldKind(c.kind))
            fields.push_back(w);
        if (c.kind != CTL_LABEL && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            tabOrder.push_back(w);
    }
    // The fields without a button beside them end where those buttons end.
    if (!sideButtons.empty()) {
        int right = rectIn(sideButtons.front(), d).right();
        for (QWidget *b : sideButtons)
            EXPECT_LE(std::abs(rectIn(b, d).right() - right), 2) << "the side buttons end level";
        for (QWidget *f : fields)
            if (std::find(besideButton.begin(), besideButton.end(), f) == besideButton.end())
                EXPECT_LE(std::abs(rectIn(f, d).right() - right), 2) << f->objectName().toStdString();
    }
    // The radio buttons of one group share a box, and only they are in it.
    QWidget *box = nullptr;
    std::vector<QWidget *> boxes;
    for (ULONG k = 0; k < r.count; ++k) {
        const DLGCONTROL &c = r.controls[k];
        if (c.kind != CTL_RADIO) {
            box = nullptr;
            continue;
        }
        QWidget *parent = control(d, k)->parentWidget();
        EXPECT_NE(qobject_cast<QGroupBox *>(parent), nullptr) << "radio " << k << " in a box";
        bool starts = !box || (c.style & CTLS_GROUP);
        if (starts) {
            EXPECT_EQ(std::find(boxes.begin(), boxes.end(), parent), boxes.end()) << "radio " << k << " starts a box";
            boxes.push_back(parent);
            box = parent;
        } else {
            EXPECT_EQ(parent, box) << "radio " << k << " in its group's box";
        }
    }
    // Each list or multi-line field takes its share of the template's
    // height, or five lines where that is less, never more.
    for (QWidget *t : tall) {
        int line = t->fontMetrics().height();
        int share = r.cy * 2 / static_cast<int>(tall.size());
        EXPECT_LE(t->height(), std::max(5 * line + 12, share)) << "a tall field of " << tall.size();
        EXPECT_LE(std::abs(t->height() - tall.front()->height()), 2) << "tall fields share the height";
    }
    // The focus chain from the dialog meets the controls in template order.
    std::vector<QWidget *> chain;
    for (QWidget *n = d->nextInFocusChain(); n && n != d && chain.size() < tabOrder.size(); n = n->nextInFocusChain())
        if (std::find(tabOrder.begin(), tabOrder.end(), n) != tabOrder.end())
            chain.push_back(n);
    EXPECT_EQ(chain, tabOrder) << "Tab follows the template";
}

MRESULT APIENTRY PlainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

std::string name(const Source &s, const DLGRESOURCE &r) {
    return (s.module.empty() ? std::string("PRNPROBE") : s.module) + " " + std::to_string(r.id) + " \"" +
           (r.title ? r.title : "") + "\"";
}

TEST(QtLayout, EveryDialogTemplateLaysOutCleanly) {
#ifdef SMALL_SCREEN_CONFIG
    // A screen too short for the longest dialogs.
    static char arg0[] = "qt_layout_test", a1[] = "--fresh", a2[] = "-platform",
                a3[] = "offscreen:configfile=" SMALL_SCREEN_CONFIG;
#else
    static char arg0[] = "qt_layout_test", a1[] = "--fresh", a2[] = "-platform", a3[] = "offscreen";
#endif
    static char *argv[] = {arg0, a1, a2, a3, nullptr};
    int argc = 4;
    CalyxHostStartup(&argc, argv);
    ASSERT_NE(QApplication::instance(), nullptr);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);

    std::vector<Source> sources{{"", NULLHANDLE}};
    for (const char *m : {"HPPD.PDR", "PARALLEL.PDR", "VXPANEL.DLL", "XKENULL.DRV", "DPPRTMRI.DLL"}) {
        char fail[64] = "";
        HMODULE h = NULLHANDLE;
        if (DosLoadModule(fail, sizeof fail, m, &h) == NO_ERROR && CalyxQueryResources(h))
            sources.push_back({m, h});
    }
    EXPECT_GE(sources.size(), 4u) << "the modules with dialogs should load";

    QString dir = QString::fromUtf8(SCREENSHOT_DIR) + "/dialogs";
    QDir().mkpath(dir);
    int checked = 0;
    int scrolled = 0;
    for (const Source &s : sources) {
        const CALYXRESOURCES *res = CalyxQueryResources(s.hmod);
        ASSERT_NE(res, nullptr);
        for (ULONG i = 0; i < res->cDialogs; ++i) {
            const DLGRESOURCE &r = res->dialogs[i];
            SCOPED_TRACE(name(s, r));
            HWND hdlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainDlgProc, s.hmod, r.id, nullptr);
            ASSERT_NE(hdlg, NULLHANDLE);
            WinShowWindow(hdlg, TRUE);
            QDialog *d = openDialog(r.title ? r.title : "");
            ASSERT_NE(d, nullptr);
            QApplication::processEvents();
            d->grab().save(dir + QStringLiteral("/%1-%2.png")
                                     .arg(QString::fromStdString(s.module.empty() ? "PRNPROBE" : s.module))
                                     .arg(r.id));

            // The screen holds the dialog; on a small one a long dialog scrolls
            // its rows and keeps its buttons in view below them.
            QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_LE(d->width(), std::min(1024, screen.width()));
            EXPECT_LE(d->height(), std::min(700, screen.height() - 40));
            if (QScrollArea *area = d->findChild<QScrollArea *>()) {
                ++scrolled;
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (!area->isAncestorOf(b))
                        EXPECT_TRUE(d->rect().contains(rectIn(b, d))) << b->text().toStdString();
                EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
                // The program's focus on the last field brings it into view.
                for (ULONG k = r.count; k-- > 0;) {
                    if (r.controls[k].kind != CTL_ENTRY || r.controls[k].id < 0)
                        continue;
                    QWidget *field = control(d, k);
                    ASSERT_NE(field, nullptr);
                    EXPECT_LT(shownIn(field, d).height(), field->height()) << "out of view at first";
                    EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, WinWindowFromID(hdlg, static_cast<ULONG>(r.controls[k].id))));
                    QApplication::processEvents();
                    EXPECT_GT(area->verticalScrollBar()->value(), 0);
                    EXPECT_EQ(shownIn(field, d).height(), field->height()) << "in view once focused";
                    break;
                }
                EXPECT_GE(area->viewport()->width(), area->widget()->minimumSizeHint().width());
            }

            std::vector<QWidget *> ctls = controlsOf(d);
            size_t buttons = 0;
            for (ULONG k = 0; k < r.count; ++k)
                buttons += r.controls[k].kind == CTL_PUSHBUTTON;
            size_t shownButtons = 0;
            for (QWidget *w : ctls)
                shownButtons += qobject_cast<QPushButton *>(w) != nullptr;
            EXPECT_EQ(shownButtons, buttons);

            QRect inside = d->rect();
            for (size_t a = 0; a < ctls.size(); ++a) {
                QRect ra = rectIn(ctls[a], d);
                std::string what = ctls[a]->metaObject()->className();
                if (auto *b = qobject_cast<QAbstractButton *>(ctls[a]))
                    what += " " + b->text().toStdString();
                if (auto *l = qobject_cast<QLabel *>(ctls[a]))
                    what += " " + l->text().toStdString();
                // Inside the scroll area's viewport when the dialog scrolls.
                QScrollArea *area = nullptr;
                for (QWidget *p = ctls[a]->parentWidget(); p && p != d; p = p->parentWidget())
                    if ((area = qobject_cast<QScrollArea *>(p)))
                        break;
                if (!area)
                    EXPECT_TRUE(inside.contains(ra)) << what;
                for (size_t b = a + 1; b < ctls.size(); ++b)
                    EXPECT_FALSE(shownIn(ctls[a], d).intersects(shownIn(ctls[b], d)))
                        << what << " overlaps " << ctls[b]->metaObject()->className();
                // Texts fit.
                if (auto *b = qobject_cast<QPushButton *>(ctls[a])) {
                    QString t = b->text();
                    t.remove(QLatin1Char('&'));
                    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(t) + 8) << what;
                } else if (auto *b = qobject_cast<QAbstractButton *>(ctls[a])) {
                    EXPECT_GE(b->width(), b->sizeHint().width()) << what;
                }
                if (auto *l = qobject_cast<QLabel *>(ctls[a]); l && !l->wordWrap())
                    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << what;
                // A list shows three rows at least, a multi-line field three lines.
                int line = ctls[a]->fontMetrics().height();
                if (auto *l = qobject_cast<QListWidget *>(ctls[a]))
                    EXPECT_GE(l->viewport()->height(), 3 * line) << what;
                if (auto *m = qobject_cast<QPlainTextEdit *>(ctls[a]))
                    EXPECT_GE(m->viewport()->height(), 3 * line) << what;
                if (auto *e = qobject_cast<QLineEdit *>(ctls[a])) {
                    EXPECT_GE(e->width(), 6 * e->fontMetrics().averageCharWidth()) << what;
                    // A number of ten digits (a level, a job id, a handle) shows whole
                    // in a field that takes that many characters.
                    int digits = std::min(e->maxLength(), 10);
                    QStyleOptionFrame opt;
                    opt.initFrom(e);
                    opt.rect = e->rect();
                    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
                    QRect text = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
                    EXPECT_GE(text.width() - 4, e->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))))
                        << what << " field " << ctls[a]->objectName().toStdString() << " width " << e->width();
                }
            }
            // The buttons follow the last row: no blank band between them.
            if (!d->findChild<QScrollArea *>()) {
                int buttonsTop = 0;
                for (QWidget *w : ctls)
                    if (qobject_cast<QPushButton *>(w))
                        buttonsTop = std::max(buttonsTop, rectIn(w, d).top());
                int rowsBottom = 0;
                for (QWidget *w : ctls)
                    if (rectIn(w, d).bottom() < buttonsTop)
                        rowsBottom = std::max(rowsBottom, rectIn(w, d).bottom());
                if (buttonsTop > 0 && rowsBottom > 0) {
                    EXPECT_LE(buttonsTop - rowsBottom, 24) << "a blank band above the buttons";
                }
            }
            checkAgainstTemplate(d, r);
            WinDestroyWindow(hdlg);
            QApplication::processEvents();
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
#ifdef SMALL_SCREEN_CONFIG
    EXPECT_GE(scrolled, 3) << "the longest dialogs scroll on a short screen";
#else
    EXPECT_EQ(scrolled, 0) << "every dialog fits the test screen without scrolling";
#endif
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
