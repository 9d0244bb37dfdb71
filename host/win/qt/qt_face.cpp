// The Qt face: the core's windows as real widgets.  Dialogs are laid out
// from their templates, modal dialogs run the core's own loop (so posted
// messages keep flowing), and a worker's message box is shown on the
// window thread while that worker waits.
#include "core.h"
#include "controls/controls.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QTextDocument>
#include <QWheelEvent>

#include <future>
#include <map>

namespace vxwin {

namespace {

// The one source of the log's font. Measuring, painting and the scroll bar's page all use it; if
// one of them took another font, the lines would no longer fall where the program computed them.
QFont logFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(10);
    return f;
}

void fillMetrics(FONTMETRICS &fm, const QFont &font) {
    QFontMetrics m(font);
    // Cut to FACESIZE - 1 bytes and copied without a terminator: the caller must pass a zeroed
    // structure, as GpiQueryFontMetrics does, so that a zero byte follows the name.
    QByteArray family = font.family().toUtf8().left(FACESIZE - 1);
    memcpy(fm.szFamilyname, family.constData(), family.size());
    memcpy(fm.szFacename, family.constData(), family.size());
    fm.lEmHeight = m.height();
    fm.lMaxAscender = m.ascent();
    fm.lMaxDescender = m.descent();
    fm.lAveCharWidth = m.averageCharWidth();
    fm.lMaxCharInc = m.maxWidth();
    fm.lEmInc = m.horizontalAdvance(QLatin1Char('M'));
    fm.lMaxBaselineExt = m.height();
    fm.lExternalLeading = m.leading();
}

// Knows the window's background and its text colour, both taken from the desktop's palette; any
// other value gives white.
QColor systemColour(LONG c) {
    if (c == SYSCLR_WINDOW)
        return QApplication::palette().color(QPalette::Base);
    if (c == SYSCLR_WINDOWTEXT)
        return QApplication::palette().color(QPalette::Text);
    return Qt::white;
}

// Menu and button texts mark their mnemonic with a tilde.
QString mnemonicText(const char *text) {
    QString s = QString::fromUtf8(text ? text : "");
    // Real ampersands are doubled first, then tildes become ampersands: "Save ~As & Close" turns
    // into "Save &As && Close". The other way round, the new mnemonic mark would be doubled too
    // and show as a plain character.
    s.replace(QLatin1Char('&'), QLatin1String("&&"));
    s.replace(QLatin1Char('~'), QLatin1Char('&'));
    return s;
}

// Handed out by WinGetPS outside a paint. It has no painter and answers only questions about the
// font.
class MeasuringSpace : public PresentationSpace {
public:
    void Metrics(FONTMETRICS &fm) override { fillMetrics(fm, logFont()); }
};

// Draws into a widget for a program that counts y upwards from the bottom edge, while Qt counts it
// downwards from the top; height_ turns one into the other. The painter is borrowed and must
// outlive the space.
class PaintSpace : public PresentationSpace {
public:
    PaintSpace(QPainter *p, int height) : p_(p), height_(height) {}
    void Metrics(FONTMETRICS &fm) override { fillMetrics(fm, logFont()); }
    // eraseRect fills with the painter's background, which ClientWidget::paintEvent has set to the
    // window colour.
    void Erase() override { p_->eraseRect(p_->window()); }
    void Fill(const RECTL &r, LONG color) override {
        // In a widget 400 pixels high, a rectangle from yBottom 100 to yTop 120 starts at 280 from
        // the top and is 20 high.
        p_->fillRect(QRect(r.xLeft, height_ - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom),
                     systemColour(color));
    }
    void Text(LONG x, LONG y, const std::string &s) override {
        p_->setPen(colour_);
        // The y given is the baseline in both systems, so flipping it is enough. Each byte is one
        // Latin-1 character.
        p_->drawText(QPoint(x, height_ - y), QString::fromLatin1(s.data(), static_cast<int>(s.size())));
    }
    void SetColor(LONG c) override { colour_ = systemColour(c); }

private:
    QPainter *p_;
    int height_;
    // A new space is made for each paint event, so a colour set in one paint does not carry over
    // into the next.
    QColor colour_ = systemColour(SYSCLR_WINDOWTEXT);
};

// Zero means that the key has no virtual key code, and ClientWidget::key then leaves KC_VIRTUALKEY
// out. The main Enter key gives VK_NEWLINE and the one on the keypad VK_ENTER, so code that wants
// both must test both.
USHORT virtualKey(int key) {
    switch (key) {
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PAGEUP;
    case Qt::Key_PageDown:
        return VK_PAGEDOWN;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Escape:
        return VK_ESC;
    case Qt::Key_Return:
        return VK_NEWLINE;
    case Qt::Key_Enter:
        return VK_ENTER;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Space:
        return VK_SPACE;
    default:
        return 0;
    }
}

// The widget of the client window. It keeps the handle and looks the window up at each event,
// because the widget can outlive the window: it is deleted only later, with its frame.
class ClientWidget : public QWidget {
public:
    explicit ClientWidget(HWND h) : hwnd_(h) {
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not clear the background for this widget, so the WM_PAINT procedure has to cover
        // the whole area or old pixels stay.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFont(logFont());
        setMinimumSize(200, 100);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        Window *w = vxwin::Find(hwnd_);
        if (!w)
            return;
        QPainter p(this);
        p.setFont(logFont());
        p.setBackground(systemColour(SYSCLR_WINDOW));
        // Paint returns only after WM_PAINT has been handled, so the painter on this stack is
        // valid for all the drawing.
        Paint(w, std::make_unique<PaintSpace>(&p, height()));
    }
    void resizeEvent(QResizeEvent *) override {
        if (Window *w = vxwin::Find(hwnd_)) {
            // The size is stored before WM_SIZE goes out, so that a procedure asking the window
            // for its size gets the new one.
            w->cx = width();
            w->cy = height();
            Send(hwnd_, WM_SIZE, MPVOID, MPFROM2SHORT(width(), height()));
        }
    }
    void keyPressEvent(QKeyEvent *e) override { key(e, 0); }
    void keyReleaseEvent(QKeyEvent *e) override { key(e, KC_KEYUP); }

    // The wheel scrolls the log as the scroll bars' line steps would: each
    // notch (120 eighths of a degree, summed from finer wheels) gives the
    // desktop's lines per notch, as line steps of the bar.
    void wheelEvent(QWheelEvent *e) override {
        Window *client = vxwin::Find(hwnd_);
        Window *frame = client ? vxwin::Find(client->parent) : nullptr;
        QPoint d = e->angleDelta();
        // Shift swaps the axes, so that an ordinary wheel scrolls sideways.
        if (e->modifiers() & Qt::ShiftModifier)
            d = QPoint(d.y(), d.x());
        wheelX_ += d.x();
        wheelY_ += d.y();
        int lines = std::max(1, QApplication::wheelScrollLines());
        auto steps = [&](int &acc, ULONG id, USHORT back, USHORT fwd) {
            // Division rounds towards zero, so the rest keeps its sign: 50 and then 80 make 130,
            // which is one notch with 10 left over, and -130 is one notch the other way with -10
            // left.
            int notches = acc / 120;
            // Whole notches are used up even when the bar is missing or disabled; otherwise they
            // would pile up and all take effect once the bar is enabled.
            acc -= notches * 120;
            Window *sb = frame ? vxwin::Child(frame, id) : nullptr;
            if (!sb || !sb->enabled || notches == 0)
                return;
            // Up (away from the user) scrolls back.
            USHORT cmd = notches > 0 ? back : fwd;
            // The position is read again for each step, since the step before may have moved it.
            // Two notches at three lines each make six line steps.
            for (int i = 0; i < std::abs(notches) * lines; ++i)
                UserScroll(sb, cmd, static_cast<SHORT>(ScrollBarOf(sb)->pos));
        };
        steps(wheelY_, FID_VERTSCROLL, SB_LINEUP, SB_LINEDOWN);
        steps(wheelX_, FID_HORZSCROLL, SB_LINELEFT, SB_LINERIGHT);
        e->accept();
    }

private:
    int wheelX_ = 0, wheelY_ = 0;
    void key(QKeyEvent *e, USHORT up) {
        USHORT vk = virtualKey(e->key());
        // An arrow key sends KC_VIRTUALKEY with character 0, a letter KC_CHAR with virtual key 0,
        // and a key that has both a code and a text sets both flags. The repeat count is always 1.
        USHORT flags = up | (vk ? KC_VIRTUALKEY : 0) | (e->text().isEmpty() ? 0 : KC_CHAR);
        USHORT ch = e->text().isEmpty() ? 0 : e->text().at(0).unicode();
        Send(hwnd_, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(ch, vk));
    }
    HWND hwnd_;
};

// What the thumb of a frame's scroll bar stands for: the log's lines in
// view for the vertical bar, the client's width in pixels for the
// horizontal one (its range is in pixels), so that the thumb's share of
// the bar is the share of the log in view.  Before the client has a size,
// ten lines or eighty pixels.
int ScrollBarPage(QScrollBar *bar, bool vertical) {
    ClientWidget *client = nullptr;
    // The client is found among the bar's siblings, so the bar must already be in the frame's
    // layout. dynamic_cast is used because ClientWidget has no Q_OBJECT macro, which qobject_cast
    // needs.
    if (QWidget *area = bar->parentWidget())
        for (QObject *o : area->children())
            if ((client = dynamic_cast<ClientWidget *>(o)))
                break;
    if (!client || client->width() <= 0 || client->height() <= 0)
        return vertical ? 10 : 80;
    if (vertical)
        return std::max(1, client->height() / std::max(1, QFontMetrics(logFont()).height()));
    return client->width();
}

class FrameWidget : public QMainWindow {
public:
    explicit FrameWidget(HWND h) : hwnd_(h) {}

protected:
    void closeEvent(QCloseEvent *e) override {
        // Closing goes through the window's own procedures.
        e->ignore();
        UserClose(vxwin::Find(hwnd_));
    }

private:
    HWND hwnd_;
};

// Mouse button 1 or 2 of a double click (0 for the others).
int dblClickButton(const QMouseEvent *e) {
    return e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 0;
}

// A list box's double clicks: the clicks before have made the selection.
class ListDoubleClicks : public QObject {
public:
    ListDoubleClicks(HWND h, QObject *parent) : QObject(parent), hwnd_(h) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::MouseButtonDblClick) {
            if (int button = dblClickButton(static_cast<QMouseEvent *>(e))) {
                UserDoubleClick(vxwin::Find(hwnd_), button);
                // Taken here, so the list does not handle the second click itself and change the
                // selection again.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    HWND hwnd_;
};

// The widget of a dialog. Neither Escape nor the close button ends it directly: both become
// messages to the dialog's procedure, and the widget is hidden only when the core calls
// DialogEnded.
class DialogWidget : public QDialog {
public:
    explicit DialogWidget(HWND h, QWidget *parent) : QDialog(parent), hwnd_(h) {}
    // QDialog calls this for Escape. The base version would hide the dialog behind the core's
    // back, so it is not called.
    void reject() override { UserEscape(vxwin::Find(hwnd_)); }

protected:
    // A double click on the dialog itself (or on a label, which passes it on).
    void mouseDoubleClickEvent(QMouseEvent *e) override {
        if (int button = dblClickButton(e))
            UserDoubleClick(vxwin::Find(hwnd_), button);
        else
            QDialog::mouseDoubleClickEvent(e);
    }

    void closeEvent(QCloseEvent *e) override {
        // Without this Qt would hide the widget at once, although the procedure may still refuse
        // to close.
        e->ignore();
        UserCloseWindow(vxwin::Find(hwnd_));
    }

private:
    HWND hwnd_;
};

// Drawn in code, so no image file has to be found. The loop draws three lines, at y 23, 25 and 27.
QIcon programIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(70, 90, 120));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 12, 28, 12, 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(8, 4, 16, 9);
    p.drawRect(8, 20, 16, 9);
    p.setPen(QColor(70, 90, 120));
    for (int y = 23; y < 29; y += 2)
        p.drawLine(10, y, 22, y);
    return QIcon(pm);
}

// Joins the core to Qt in both directions. The core calls the overrides with a Window, and the
// widget is found by its handle; widgets report through the User functions, again by handle.
// Widgets are touched on the window thread only, so a worker may call just MessageBox and Wake.
class QtFace : public Face {
public:
    QtFace(int *pargc, char **argv) {
        // An application that already exists is used as it is, and app_ then stays null.
        // QApplication keeps a reference to the argument count, so *pargc and argv must stay valid
        // as long as it lives.
        if (!QApplication::instance())
            app_ = new QApplication(*pargc, argv);
        // The raster engine would start a thread per processor to fill
        // the first frame's larger areas (scroll bars, the log): starting
        // them costs more than the fills they share.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QApplication::setApplicationName(QStringLiteral("PrnProbe"));
        icon_ = programIcon();
        QApplication::setWindowIcon(icon_);
    }
    const char *Name() const override { return "qt"; }

    void WaitEvents() override {
        // Widgets given to deleteLater are deleted here, before the thread goes to sleep;
        // processEvents alone may leave such events waiting when Qt's own loop is not running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }

    // Ends the wait in WaitEvents. wakeUp may be called from any thread, which lets a worker use
    // it after it has posted something.
    void Wake() override {
        if (auto *d = QAbstractEventDispatcher::instance(qApp->thread()))
            d->wakeUp();
    }

    // Builds the frame with its menu, the client and the scroll bars. In the grid the client sits
    // at row 0, column 0, the vertical bar to its right and the horizontal bar below.
    void FrameCreated(Window *frame, Window *client) override {
        auto *fw = new FrameWidget(frame->hwnd);
        fw->setWindowTitle(frame->text.empty() ? QStringLiteral("Print Probe Console")
                                               : QString::fromUtf8(frame->text.c_str()));
        fw->setWindowIcon(icon_);
        frame->faceData = fw;
        widgets_[frame->hwnd] = fw;
        if (frame->menu)
            buildMenu(fw->menuBar(), frame, frame->menu->items, frame->menu->count);

        auto *central = new QWidget;
        auto *grid = new QGridLayout(central);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        // The client goes into the grid before the bars, because ScrollBarChanged measures the
        // page by it.
        if (client) {
            auto *cw = new ClientWidget(client->hwnd);
            client->faceData = cw;
            widgets_[client->hwnd] = cw;
            grid->addWidget(cw, 0, 0);
        }
        for (HWND c : frame->children) {
            Window *sb = vxwin::Find(c);
            if (!sb || sb->kind != Kind::ScrollBar)
                continue;
            bool vertical = sb->id == FID_VERTSCROLL;
            auto *bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal);
            sb->faceData = bar;
            widgets_[sb->hwnd] = bar;
            // A click on a bar must not take the focus, or the client would stop receiving keys.
            bar->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(bar, vertical ? 0 : 1, vertical ? 1 : 0);
            HWND hsb = sb->hwnd;
            QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this, hsb, bar, vertical](int a) {
                onScrollAction(hsb, bar, vertical, a);
            });
            // The vertical bar has reported each move while it was dragged. The horizontal one
            // reports once, here, and the slider is then put where the core has placed the
            // position, which need not be where it was dropped.
            QObject::connect(bar, &QScrollBar::sliderReleased, bar, [hsb, bar, vertical] {
                if (vertical)
                    return;
                UserScroll(vxwin::Find(hsb), SB_SLIDERPOSITION, static_cast<SHORT>(bar->sliderPosition()));
                if (Window *w = vxwin::Find(hsb))
                    bar->setSliderPosition(ScrollBarOf(w)->pos);
            });
            // Called once the bar has its place in the grid: only then does it share a parent with
            // the client that ScrollBarPage looks for.
            ScrollBarChanged(sb);
        }
        fw->setCentralWidget(central);
        fw->resize(820, 560);
        if (frame->visible)
            fw->show();
        if (client && client->faceData)
            static_cast<QWidget *>(client->faceData)->setFocus();
    }

    void DialogCreated(Window *dlg) override {
        QWidget *parent = nullptr;
        // Climbs from the owner until it meets a frame or dialog that has a widget. An owner that
        // is a client window leads to its frame; a window below the desktop leads on to its own
        // owner. If the walk ends with nothing, the dialog has no Qt parent.
        for (HWND o = dlg->owner; o && !parent;) {
            Window *ow = vxwin::Find(o);
            if (!ow)
                break;
            if (ow->kind == Kind::Frame || ow->kind == Kind::Dialog)
                parent = widget(ow->hwnd);
            o = ow->parent != HWND_DESKTOP ? ow->parent : ow->owner;
        }
        auto *d = new DialogWidget(dlg->hwnd, parent ? parent->window() : nullptr);
        d->setWindowTitle(QString::fromUtf8(dlg->text.c_str()));
        // Two pixels a unit, but never under 260: a template width of 180 gives 360, one of 100
        // gives 260.
        d->setMinimumWidth(std::max(dlg->cx * 2, 260));
        dlg->faceData = d;
        widgets_[dlg->hwnd] = d;
        layoutDialog(dlg, d);
    }

    void DialogShown(Window *dlg) override {
        auto *d = static_cast<DialogWidget *>(widget(dlg->hwnd));
        if (!d)
            return;
        // Modality and flags are set before show, because Qt does not apply a new modality to a
        // window that is already visible, and changing the flags hides it.
        d->setWindowModality(dlg->modal ? Qt::ApplicationModal : Qt::NonModal);
        if (dlg->modal) {
            // A modal dialog is answered, not put away: a title, a system
            // menu and a close button, no minimise or maximise button.
            d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint);
        }
        fitToRows(d);
        d->show();
        d->raise();
        d->activateWindow();
        // The focus was chosen while the widgets were still hidden, so it is given again now that
        // the dialog is active.
        if (Window *f = vxwin::Find(dlg->focus))
            FocusChanged(f);
    }

    // A window's first size holds a layout that may grow to at least 100
    // pixels high, which leaves a blank band above the buttons of a dialog
    // of one row: a dialog shown for the first time is as high as its rows
    // and buttons ask for.
    static void fitToRows(QDialog *d) {
        // Once the dialog has been given a size, by an earlier showing or by the user, that size
        // is kept.
        if (d->testAttribute(Qt::WA_Resized))
            return;
        d->adjustSize();
        int wanted = std::max(d->sizeHint().height(), d->minimumSize().height());
        if (d->height() > wanted)
            d->resize(d->width(), wanted);
    }

    // Only hides the widget. It is deleted after the core has destroyed the window, which for a
    // modeless dialog comes later.
    void DialogEnded(Window *dlg) override {
        if (QWidget *d = widget(dlg->hwnd))
            d->hide();
    }

    void WindowDestroyed(Window *w) override {
        auto it = widgets_.find(w->hwnd);
        if (it == widgets_.end())
            return;
        // The map entry goes first, so that widget() no longer finds the window while the deletion
        // is pending.
        QPointer<QWidget> qw = it->second;
        widgets_.erase(it);
        w->faceData = nullptr;
        // Only dialogs and frames are deleted here; Qt deletes their children along with them.
        // deleteLater is needed because this can run inside a signal or event of that very widget.
        bool top = w->kind == Kind::Dialog || w->kind == Kind::Frame;
        if (qw && top) {
            qw->hide();
            qw->deleteLater();
        }
    }

    // Brings a widget into line with the core's state, which is the one that counts. makeControl
    // uses it as well, to give a new widget its first text and state.
    void ControlChanged(Window *ctl) override {
        QWidget *qw = widget(ctl->hwnd);
        if (!qw)
            return;
        // Without the block, these changes would come back through the widget's signals as if the
        // user had made them, for a list as a call of UserSelect.
        QSignalBlocker block(qw);
        qw->setEnabled(ctl->enabled);
        switch (ctl->kind) {
        case Kind::Label:
            static_cast<QLabel *>(qw)->setText(QString::fromUtf8(ctl->text.c_str()));
            break;
        case Kind::Entry: {
            auto *e = static_cast<QLineEdit *>(qw);
            e->setMaxLength(static_cast<int>(std::min<ULONG>(EntryOf(ctl)->limit, 32767)));
            QString t = QString::fromLatin1(ctl->text.c_str());
            // Set only when different, since setText moves the cursor to the end: a user typing in
            // the middle of the text would be thrown out of place.
            if (e->text() != t)
                e->setText(t);
            e->setReadOnly(EntryOf(ctl)->readOnly);
            break;
        }
        case Kind::Mle: {
            auto *e = static_cast<QPlainTextEdit *>(qw);
            QString t = QString::fromLatin1(ctl->text.c_str());
            // setPlainText also clears the undo history, one more reason to leave an equal text
            // alone.
            if (e->toPlainText() != t)
                e->setPlainText(t);
            e->setReadOnly(EntryOf(ctl)->readOnly);
            break;
        }
        case Kind::CheckBox:
        case Kind::Radio:
            static_cast<QAbstractButton *>(qw)->setChecked(CheckOf(ctl) != 0);
            static_cast<QAbstractButton *>(qw)->setText(mnemonicText(ctl->text.c_str()));
            break;
        case Kind::PushButton:
            static_cast<QPushButton *>(qw)->setText(mnemonicText(ctl->text.c_str()));
            static_cast<QPushButton *>(qw)->setDefault(ButtonOf(ctl)->isDefault);
            break;
        case Kind::ListBox: {
            auto *l = static_cast<QListWidget *>(qw);
            // The counts are compared first: sameItems indexes the core's items by the widget's
            // rows and needs both to be equally long.
            if (l->count() != static_cast<int>(ListOf(ctl)->items.size()) || !sameItems(l, ctl)) {
                l->clear();
                for (auto &i : ListOf(ctl)->items)
                    l->addItem(QString::fromLatin1(i.c_str()));
            }
            for (int i = 0; i < l->count(); ++i)
                l->item(i)->setSelected(ListOf(ctl)->selected[i]);
            break;
        }
        default:
            break;
        }
    }

    void FocusChanged(Window *ctl) override {
        if (QWidget *qw = widget(ctl->hwnd)) {
            qw->setFocus();
            // A row of a scrolled dialog comes into view.
            for (QWidget *p = qw->parentWidget(); p; p = p->parentWidget())
                if (auto *area = qobject_cast<QScrollArea *>(p)) {
                    area->ensureWidgetVisible(qw);
                    break;
                }
        }
    }

    void ScrollBarChanged(Window *sb) override {
        auto *bar = static_cast<QScrollBar *>(widget(sb->hwnd));
        if (!bar)
            return;
        // setSliderPosition can raise actionTriggered, which would reach onScrollAction as a
        // scroll by the user.
        QSignalBlocker block(bar);
        // The range comes before the position, because Qt clips a value to the range in force at
        // that moment.
        bar->setRange(ScrollBarOf(sb)->first, ScrollBarOf(sb)->last);
        bar->setValue(ScrollBarOf(sb)->pos);
        bar->setSliderPosition(ScrollBarOf(sb)->pos);
        bar->setEnabled(sb->enabled);
        bar->setPageStep(ScrollBarPage(bar, sb->id == FID_VERTSCROLL));
    }

    void TitleChanged(Window *w) override {
        if (QWidget *qw = widget(w->hwnd))
            qw->setWindowTitle(QString::fromUtf8(w->text.c_str()));
    }

    std::unique_ptr<PresentationSpace> MeasureSpace(Window *) override {
        return std::make_unique<MeasuringSpace>();
    }

    // Only asks for a paint; Qt joins several requests and paints when events are next processed.
    void Invalidate(Window *w) override {
        if (QWidget *qw = widget(w->hwnd))
            qw->update();
    }

    void Update(Window *w) override {
        // Paint clears the flag, so if the requested paint has already taken place nothing is
        // drawn a second time. Otherwise repaint draws at once, before this call returns.
        if (!w->invalid)
            return;
        if (QWidget *qw = widget(w->hwnd); qw && qw->isVisible())
            qw->repaint();
    }

    void Scroll(Window *w, LONG dx, LONG dy) override {
        // The core's dy counts upwards and Qt's downwards: a dy of 16 moves the contents 16 pixels
        // up.
        if (QWidget *qw = widget(w->hwnd))
            qw->scroll(dx, -dy);
    }

    // Can be called from any thread and returns only when the box has been answered. On the window
    // thread the core's loop runs meanwhile; a worker blocks instead.
    ULONG MessageBox(HWND owner, const std::string &text, const std::string &title,
                     ULONG style) override {
        if (QThread::currentThread() == qApp->thread())
            return boxOnWindowThread(owner, text, title, style);
        // A worker: the box is shown by the window thread, the worker waits.
        std::promise<ULONG> answer;
        std::future<ULONG> result = answer.get_future();
        // The texts are copied into the lambda, while the promise is taken by reference: it lives
        // on the worker's stack, which stays in place because the worker waits in result.get().
        QMetaObject::invokeMethod(qApp, [this, owner, text, title, style, &answer] {
            QMessageBox *box = makeBox(owner, text, title, style);
            box->setWindowModality(Qt::NonModal);
            QObject::connect(box, &QMessageBox::finished, box, [box, &answer](int) {
                // From here on the worker may return and the promise be gone, so nothing after
                // this line may touch it.
                answer.set_value(answerOf(box));
                box->deleteLater();
            });
            box->show();
        }, Qt::QueuedConnection);
        Wake();
        return result.get();
    }

private:
    // Gives nullptr for a handle without a widget and also for a widget that Qt has already
    // deleted, so callers need only one test.
    QWidget *widget(HWND h) {
        auto it = widgets_.find(h);
        return it == widgets_.end() ? nullptr : it->second.data();
    }

    static bool sameItems(QListWidget *l, Window *ctl) {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() != QString::fromLatin1(ListOf(ctl)->items[i].c_str()))
                return false;
        return true;
    }

    // Works for the menu bar and, calling itself, for each submenu; bar is a QMenuBar on the first
    // level and a QMenu below it. Each entry belongs to bar and is deleted with it.
    void buildMenu(QWidget *bar, Window *frame, const MENURESITEM *items, ULONG count) {
        HWND hframe = frame->hwnd;
        for (ULONG i = 0; i < count; ++i) {
            const MENURESITEM &it = items[i];
            if (it.style & MIS_SEPARATOR) {
                // A separator takes effect only inside a menu; on the menu bar itself it is passed
                // over.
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
                buildMenu(sub, frame, it.sub, it.count);
                continue;
            }
            QAction *a = new QAction(mnemonicText(it.text), bar);
            a->setData(static_cast<int>(it.id));
            // The id and the frame's handle are copied into the slot, and the frame is looked up
            // when the entry is chosen, not when the menu is built.
            LONG id = it.id;
            QObject::connect(a, &QAction::triggered, a, [hframe, id] {
                UserCommand(vxwin::Find(hframe), static_cast<ULONG>(id));
            });
            bar->addAction(a);
        }
    }

    // Translates a Qt slider action into a scroll command and passes it on with the slider's
    // position. Actions that the switch does not list are not reported to the core.
    void onScrollAction(HWND hsb, QScrollBar *bar, bool vertical, int action) {
        USHORT cmd = 0;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            cmd = SB_LINEUP;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            cmd = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            cmd = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            cmd = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderMove:
            if (!vertical)
                return; // the horizontal view follows the slider when it is let go
            cmd = SB_SLIDERTRACK;
            break;
        default:
            return;
        }
        UserScroll(vxwin::Find(hsb), cmd, static_cast<SHORT>(bar->sliderPosition()));
        // Qt emits actionTriggered before it takes over the new value and then uses the slider
        // position it finds. Setting that to the core's position leaves the decision to the
        // program: if it did not scroll, the bar stays where it was.
        if (Window *w = vxwin::Find(hsb))
            bar->setSliderPosition(ScrollBarOf(w)->pos);
    }

    // Makes the widget for one control, connects its signals and registers it. A kind without a
    // widget gives nullptr, and layoutDialog then leaves it out. The slots keep the handle rather
    // than w, which may be gone when they run.
    QWidget *makeControl(Window *w) {
        QWidget *qw = nullptr;
        HWND h = w->hwnd;
        switch (w->kind) {
        case Kind::Label: {
            auto *l = new QLabel(QString::fromUtf8(w->text.c_str()));
            if (w->centered)
                l->setAlignment(Qt::AlignCenter);
            qw = l;
            break;
        }
        case Kind::Entry: {
            auto *e = new QLineEdit;
            // textEdited is emitted for the user's typing only, not for setText, so no comparison
            // with the core's text is needed here.
            QObject::connect(e, &QLineEdit::textEdited, e, [h](const QString &t) {
                UserSetText(vxwin::Find(h), t.toLatin1().toStdString());
            });
            qw = e;
            break;
        }
        case Kind::Mle: {
            auto *e = new QPlainTextEdit;
            e->setMinimumHeight(70);
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [h, e] {
                Window *w = vxwin::Find(h);
                std::string t = e->toPlainText().toLatin1().toStdString();
                // Unlike textEdited, textChanged also follows changes made by the program; the
                // comparison tells the two apart.
                if (w && w->text != t) {
                    // QPlainTextEdit has no length limit of its own. A change that goes over is
                    // undone as a whole: with a limit of 10 and 8 characters present, pasting 3
                    // more leaves the 8.
                    if (t.size() > EntryOf(w)->limit) {
                        QSignalBlocker b(e);
                        e->setPlainText(QString::fromLatin1(w->text.c_str()));
                        return;
                    }
                    UserSetText(w, t);
                }
            });
            qw = e;
            break;
        }
        case Kind::CheckBox:
        case Kind::Radio: {
            QAbstractButton *b;
            if (w->kind == Kind::CheckBox) {
                b = new QCheckBox;
            } else {
                auto *r = new QRadioButton;
                // Qt would clear the other radio buttons of the same parent by itself. The core
                // knows the groups from the template and does this instead.
                r->setAutoExclusive(false);
                b = r;
            }
            QObject::connect(b, &QAbstractButton::clicked, b, [this, h, b] {
                Window *w = vxwin::Find(h);
                if (!w)
                    return;
                // Qt has already toggled the button when clicked arrives. It is first put back to
                // the core's state, without a signal, so that UserClick starts from an unchanged
                // control and any new state comes from the core.
                QSignalBlocker block(b);
                b->setChecked(CheckOf(w) != 0); // the core decides the state
                UserClick(w);
            });
            qw = b;
            break;
        }
        case Kind::PushButton: {
            auto *b = new QPushButton;
            // In a QDialog, push buttons are auto-default, so the one with the focus would become
            // the default. Here only the core's isDefault decides.
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, b, [h] { UserClick(vxwin::Find(h)); });
            qw = b;
            break;
        }
        case Kind::ListBox: {
            auto *l = new QListWidget;
            l->setSelectionMode(ListOf(w)->multiSel ? QAbstractItemView::MultiSelection
                                            : QAbstractItemView::SingleSelection);
            // A list in a dialog takes what the dialog's height leaves
            // beside its other rows (layoutDialog).
            l->setMinimumHeight(90);
            QObject::connect(l, &QListWidget::itemSelectionChanged, l, [h, l] {
                // The whole selection is passed on each change, in rising row order; the list is
                // empty when nothing is selected.
                std::vector<int> idx;
                for (int i = 0; i < l->count(); ++i)
                    if (l->item(i)->isSelected())
                        idx.push_back(i);
                UserSelect(vxwin::Find(h), idx);
            });
            l->viewport()->installEventFilter(new ListDoubleClicks(h, l));
            qw = l;
            break;
        }
        default:
            break;
        }
        if (qw) {
            // Registered before ControlChanged is called, which finds the widget through the map
            // and would otherwise do nothing.
            w->faceData = qw;
            widgets_[w->hwnd] = qw;
            ControlChanged(w);
        }
        return qw;
    }

    // Label and field rows, check box and field rows, buttons at the bottom.
    // A push button between rows (a field's "?" button) sits at the end of
    // the row before it; the buttons after the last row go to the bottom.
    // Lists and multi-line fields share the height the template leaves
    // beside the other rows; a dialog that would not fit the screen scrolls.
    void layoutDialog(Window *dlg, QDialog *d) {
        auto *outer = new QVBoxLayout(d);
        auto *body = new QWidget;
        auto *grid = new QGridLayout(body);
        grid->setContentsMargins(0, 0, 0, 0);
        auto *buttons = new QHBoxLayout;
        // The leading stretch pushes the buttons to the right edge.
        buttons->addStretch(1);
        outer->addWidget(body);
        outer->addStretch(1);
        outer->addLayout(buttons);
        int row = 0;
        std::vector<Window *> controls;
        for (HWND c : dlg->children)
            if (Window *w = vxwin::Find(c))
                controls.push_back(w);
        auto isField = [](const Window *w) {
            return w && (w->kind == Kind::Entry || w->kind == Kind::Mle || w->kind == Kind::ListBox);
        };
        auto isTall = [](const Window *w) { return w->kind == Kind::Mle || w->kind == Kind::ListBox; };
        // Rows beside buttons: whether a control comes after a push button
        // that is still part of the rows.
        std::vector<bool> rowsFollow(controls.size() + 1, false);
        for (size_t i = controls.size(); i-- > 0;)
            rowsFollow[i] = rowsFollow[i + 1] || controls[i]->kind != Kind::PushButton;
        std::vector<QWidget *> tall;
        QWidget *lastField = nullptr;
        int lastFieldRow = -1;
        QGroupBox *radioBox = nullptr;
        int radioBoxRow = 0;
        for (size_t i = 0; i < controls.size(); ++i) {
            Window *w = controls[i];
            QWidget *qw = makeControl(w);
            if (!qw)
                continue;
            if (w->kind == Kind::PushButton) {
                // A "?" button opens its field's value list: it stays beside
                // that field even when only the dialog's buttons follow.
                bool listButton = static_cast<QPushButton *>(qw)->text() == QStringLiteral("?");
                // The last condition makes sure that the field is in the row just finished.
                if ((rowsFollow[i + 1] || listButton) && lastField && lastFieldRow == row - 1) {
                    // Beside the field it serves; a second one goes after it.
                    int col = 2;
                    while (grid->itemAtPosition(lastFieldRow, col))
                        ++col;
                    grid->addWidget(qw, lastFieldRow, col);
                    // As narrow as its text allows.
                    qw->setMaximumWidth(std::max(2 * qw->sizeHint().height(),
                                                 qw->fontMetrics().horizontalAdvance(
                                                     static_cast<QPushButton *>(qw)->text()) + 24));
                } else {
                    buttons->addWidget(qw);
                }
                continue;
            }
            Window *next = i + 1 < controls.size() ? controls[i + 1] : nullptr;
            // A label or check box directly before a field shares its row. A centred label is
            // taken as a line of its own and gets the full width.
            bool pairs = isField(next) && !w->centered && (w->kind == Kind::Label || w->kind == Kind::CheckBox);
            // Reset for every control that makes a row, so that a button after a row without a
            // field finds none to sit beside.
            lastField = nullptr;
            if (pairs) {
                // A label sits level with its field: centred on a one-line
                // field, on the first line of a list or multi-line field.
                QWidget *field = makeControl(next);
                if (next->kind == Kind::Entry) {
                    grid->addWidget(qw, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
                } else {
                    // The distance from the field's outer edge to its first line of text, given to
                    // the label as a top margin. A frame of 1 and a document margin of 4 move the
                    // label down by 5.
                    int top = 0;
                    if (auto *area = qobject_cast<QFrame *>(field))
                        top = area->frameWidth();
                    if (auto *text = qobject_cast<QPlainTextEdit *>(field))
                        top += static_cast<int>(text->document()->documentMargin());
                    else if (auto *list = qobject_cast<QListWidget *>(field))
                        top += list->spacing();
                    qw->setContentsMargins(0, top, 0, 0);
                    grid->addWidget(qw, row, 0, Qt::AlignLeft | Qt::AlignTop);
                }
                grid->addWidget(field, row, 1);
                if (field && isTall(next))
                    tall.push_back(field);
                lastField = field;
                // The field has been placed together with its label, so the loop must not meet it
                // again.
                ++i;
            } else if (isField(w)) {
                grid->addWidget(qw, row, 1);
                if (isTall(w))
                    tall.push_back(qw);
                lastField = qw;
            } else if (w->kind == Kind::Radio) {
                // A group of radio buttons in a box of its own.
                if (ButtonOf(w)->groupStart || !radioBox) {
                    radioBox = new QGroupBox;
                    new QVBoxLayout(radioBox);
                    grid->addWidget(radioBox, row, 0, 1, 2);
                    radioBoxRow = row;
                }
                radioBox->layout()->addWidget(qw);
                // The group ends when the next control is no radio button or starts a group of its
                // own. Only then does the row advance; until then the buttons share one box in one
                // row, and the continue skips the common step below.
                if (!(next && next->kind == Kind::Radio && !ButtonOf(next)->groupStart)) {
                    radioBox = nullptr;
                    lastFieldRow = radioBoxRow;
                    row = radioBoxRow + 1;
                }
                continue;
            } else {
                grid->addWidget(qw, row, 0, 1, 2);
            }
            lastFieldRow = row;
            ++row;
        }
        // All extra width goes to the column of the fields, so the labels keep to what they need.
        grid->setColumnStretch(1, 1);
        // Fields without a button beside them reach the right edge too.
        for (int r = 0; r < grid->rowCount() && grid->columnCount() > 2; ++r) {
            QLayoutItem *it = grid->itemAtPosition(r, 1);
            int idx = it ? grid->indexOf(it) : -1;
            if (!it || !it->widget() || grid->itemAtPosition(r, 2) || idx < 0)
                continue;
            int rr, cc, rs, cs;
            grid->getItemPosition(idx, &rr, &cc, &rs, &cs);
            // Boxes and full-width rows also cover column 1 but start in column 0; they reach far
            // enough already and are left alone.
            if (cc != 1 || cs != 1)
                continue;
            QWidget *field = it->widget();
            grid->removeWidget(field);
            grid->addWidget(field, r, 1, 1, grid->columnCount() - 1);
        }
        // Called once the rows are final, because it adds up their heights and may move them all
        // into a scroll area.
        shareHeight(dlg, outer, body, grid, tall);
        // Tab goes through the controls in template order, wherever the
        // layout put them (a scrolled area would otherwise come last).
        QWidget *prev = nullptr;
        for (size_t i = 0; i < controls.size(); ++i) {
            QWidget *qw = widget(controls[i]->hwnd);
            if (!qw)
                continue;
            // Named by position in the template: the first control is ctl0, and controls without a
            // widget keep their number.
            qw->setObjectName(QStringLiteral("ctl%1").arg(i));
            if (!(qw->focusPolicy() & Qt::TabFocus))
                continue;
            if (prev)
                QWidget::setTabOrder(prev, qw);
            prev = qw;
        }
    }

    // The template's height (two pixels a unit) less the other rows, shared
    // by the lists and multi-line fields; each shows five lines at least,
    // and no more than the screen leaves.  A dialog still taller than the
    // screen puts its rows in a scrolled area, the buttons stay below it.
    void shareHeight(Window *dlg, QVBoxLayout *outer, QWidget *body, QGridLayout *grid,
                     const std::vector<QWidget *> &tall) {
        QScreen *screen = QGuiApplication::primaryScreen();
        int screenHeight = screen ? screen->availableGeometry().height() : 700;
        // Leaves 80 pixels of the screen free but never goes under 300: 1040 usable pixels give a
        // limit of 960.
        int limit = std::max(300, screenHeight - 80);
        if (!tall.empty()) {
            int line = tall.front()->fontMetrics().height();
            // Five lines and 8 pixels for the edges: at 16 pixels a line, 88.
            int minimum = 5 * line + 2 * 4;
            int others = 0;
            for (int r = 0; r < grid->rowCount(); ++r) {
                bool hasTall = false;
                int h = 0;
                for (int c = 0; c < grid->columnCount(); ++c) {
                    QLayoutItem *it = grid->itemAtPosition(r, c);
                    if (!it || !it->widget())
                        continue;
                    hasTall = hasTall || std::find(tall.begin(), tall.end(), it->widget()) != tall.end();
                    // A row is as high as its highest widget; rows that hold a tall field are left
                    // out of the sum, since their height is what is being worked out.
                    h = std::max(h, it->widget()->sizeHint().height());
                }
                if (!hasTall)
                    others += h + grid->verticalSpacing();
            }
            int chrome = 2 * 11 + 40; // the margins and the button row
            // For a template height of 200, with 60 pixels of other rows, room is 400 - 62 - 60 =
            // 278, so two tall fields get 139 each. With a limit of 960, most is 419 and does not
            // bind. If room turns small or negative, the five-line minimum applies.
            int room = dlg->cy * 2 - chrome - others;
            int each = std::max(minimum, room / static_cast<int>(tall.size()));
            int most = std::max(minimum, (limit - chrome - others) / static_cast<int>(tall.size()));
            // The share is the field's height: its own size hint is not
            // the template's.
            for (QWidget *t : tall) {
                t->setMinimumHeight(std::min(each, most));
                QSizePolicy p = t->sizePolicy();
                // With the Ignored policy the layout disregards the field's size hint, so the
                // minimum height set above determines its share.
                p.setVerticalPolicy(QSizePolicy::Ignored);
                t->setSizePolicy(p);
            }
        }
        // The 60 pixels are kept for the buttons and margins, which stay outside the scrolled
        // area; the area's height below keeps the same reserve.
        if (body->sizeHint().height() + 60 > limit) {
            auto *area = new QScrollArea;
            area->setWidgetResizable(true);
            area->setFrameShape(QFrame::NoFrame);
            area->setFocusPolicy(Qt::NoFocus);
            // Must come before setWidget: that call gives body a new parent, and the layout has to
            // hold it still when it is exchanged for the area.
            outer->replaceWidget(body, area);
            area->setWidget(body);
            // The width of the vertical bar is added, so that its appearance does not force a
            // horizontal one.
            area->setMinimumWidth(body->sizeHint().width() + area->verticalScrollBar()->sizeHint().width());
            area->setMinimumHeight(std::min(body->sizeHint().height(), limit - 60));
        }
    }

    QMessageBox *makeBox(HWND owner, const std::string &text, const std::string &title, ULONG style) {
        QWidget *parent = nullptr;
        // The box belongs to the top-level window that holds the owner's widget; an owner without
        // a widget leaves it without a parent.
        for (auto &[h, w] : widgets_)
            if (h == owner && w)
                parent = w->window();
        auto *box = new QMessageBox(parent);
        box->setWindowTitle(QString::fromUtf8(title.c_str()));
        box->setText(QString::fromLatin1(text.c_str()));
        // The style carries two independent choices, the icon under this mask and the buttons
        // under 0x000F, so each has its own switch. Unknown values give no icon and a single OK
        // button.
        switch (style & 0x00F0) {
        case MB_ICONEXCLAMATION:
            box->setIcon(QMessageBox::Warning);
            break;
        case MB_ICONQUESTION:
            box->setIcon(QMessageBox::Question);
            break;
        case MB_ICONASTERISK:
            box->setIcon(QMessageBox::Information);
            break;
        case MB_ICONHAND:
            box->setIcon(QMessageBox::Critical);
            break;
        default:
            box->setIcon(QMessageBox::NoIcon);
            break;
        }
        using B = QMessageBox;
        switch (style & 0x000F) {
        case MB_OKCANCEL:
            box->setStandardButtons(B::Ok | B::Cancel);
            break;
        case MB_RETRYCANCEL:
            box->setStandardButtons(B::Retry | B::Cancel);
            break;
        case MB_ABORTRETRYIGNORE:
            box->setStandardButtons(B::Abort | B::Retry | B::Ignore);
            break;
        case MB_YESNO:
            box->setStandardButtons(B::Yes | B::No);
            break;
        case MB_YESNOCANCEL:
            box->setStandardButtons(B::Yes | B::No | B::Cancel);
            break;
        case MB_CANCEL:
            box->setStandardButtons(B::Cancel);
            break;
        default:
            box->setStandardButtons(B::Ok);
            break;
        }
        // Comes after the text has been set, because it measures the label.
        scrollLongText(box);
        return box;
    }

    // A text wider or taller than the screen leaves (a long result, a
    // device id with no blank to wrap at) would cut its lines at the box's
    // edge or push the buttons off the screen: it scrolls inside the box,
    // which keeps its buttons in view.
    static void scrollLongText(QMessageBox *box) {
        // This is the name Qt itself gives the label of a message box. If the label or the grid is
        // not found, the box is left as Qt built it.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        int idx = label && grid ? grid->indexOf(label) : -1;
        if (idx < 0)
            return;
        QScreen *screen = QGuiApplication::primaryScreen();
        QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 700);
        // On a usable area of 1920 by 1040 the text may be 1280 wide and 613 high before it has to
        // scroll; the 80 pixels are held back from the height.
        int most = room.width() * 2 / 3, tallest = room.height() * 2 / 3 - 80;
        // The size without wrapping: only line breaks in the text itself start a new line.
        QSize text = label->fontMetrics().size(0, label->text());
        if (text.width() <= most && text.height() <= tallest)
            return;
        int row, col, rows, cols;
        grid->getItemPosition(idx, &row, &col, &rows, &cols);
        // The label leaves the grid first, then the area takes over its cell and span, so the icon
        // and the buttons keep their places.
        grid->removeWidget(label);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *area = new QScrollArea;
        area->setObjectName(QStringLiteral("vx_msgbox_scroll"));
        area->setWidgetResizable(true);
        area->setWidget(label);
        int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Room for the text, a scroll bar and 12 pixels of edge, up to the widest allowed.
        int wide = std::min(text.width() + bar + 12, most);
        // The box may wrap the text at its blanks: as high as the wrapped text.
        int high = std::max(text.height(), label->fontMetrics()
                                               .boundingRect(QRect(0, 0, wide - bar - 12, 1 << 20),
                                                             Qt::TextWordWrap, label->text())
                                               .height());
        area->setMinimumSize(wide, std::min(high + bar + 12, tallest));
        grid->addWidget(area, row, col, rows, cols);
    }

    static ULONG answerOf(QMessageBox *box) {
        switch (box->standardButton(box->clickedButton())) {
        case QMessageBox::Ok:
            return MBID_OK;
        case QMessageBox::Cancel:
            return MBID_CANCEL;
        case QMessageBox::Yes:
            return MBID_YES;
        case QMessageBox::No:
            return MBID_NO;
        case QMessageBox::Abort:
            return MBID_ABORT;
        case QMessageBox::Retry:
            return MBID_RETRY;
        case QMessageBox::Ignore:
            return MBID_IGNORE;
        default: { // closed without a button: the box's escape answer
            // The most cautious answer on offer is taken: closing a Yes and No box without a
            // button counts as No, and one with Cancel as Cancel.
            auto buttons = box->standardButtons();
            if (buttons & QMessageBox::Cancel)
                return MBID_CANCEL;
            if (buttons & QMessageBox::No)
                return MBID_NO;
            return MBID_OK;
        }
        }
    }

    // Shows the box and runs the core's loop until it is finished, so posted messages are still
    // delivered meanwhile. The slot may refer to the locals because this function does not return
    // while the box is being answered.
    ULONG boxOnWindowThread(HWND owner, const std::string &text, const std::string &title, ULONG style) {
        QMessageBox *box = makeBox(owner, text, title, style);
        box->setWindowModality(Qt::ApplicationModal);
        bool done = false;
        ULONG answer = MBID_OK;
        QObject::connect(box, &QMessageBox::finished, box, [&](int) {
            answer = answerOf(box);
            done = true;
        });
        box->show();
        PumpUntil([&] { return done; });
        box->hide();
        // Deleted later rather than at once, since its own signal handling may still be under way.
        box->deleteLater();
        return answer;
    }

    // Set only when this face made the application itself.
    QApplication *app_ = nullptr;
    // Painted once, after the application exists; the frame shows the same.
    QIcon icon_;
    // Each window's widget by handle. The entries are QPointers because Qt deletes child widgets
    // with their parent: such an entry then reads as null instead of dangling.
    std::map<HWND, QPointer<QWidget>> widgets_;
};

void installQtFace(int *pargc, char **argv) { InstallFace(std::make_unique<QtFace>(pargc, argv)); }

} // namespace

} // namespace vxwin

// What the program's start-up looks up once it has loaded this library.
CALYX_EXTERN_C CALYX_EXPORT void APIENTRY CalyxQtFaceInstall(int *pargc, char **argv) {
    vxwin::installQtFace(pargc, argv);
}
