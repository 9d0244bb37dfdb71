// The script face: the window system without widgets.  Modal dialogs and
// message boxes are answered by the steps of a script, and everything the
// program shows is written to a transcript.  The language itself (lexer,
// step table) is lang.cpp; this face runs its steps.
#include "../controls/controls.h"
#include "../core.h"
#include "lang.h"

#include <calyx/host.h>
#include <calyx/kernel.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vxwin {

namespace {

using script::Step;

std::string quote(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Text for an XML attribute or element: markup escaped, bytes XML does not
// allow written as \xNN.
std::string xmlText(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 0x20 && c != '\t') {
                char b[8];
                snprintf(b, sizeof b, "\\x%02X", c);
                out += b;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

const char *answerWord(ULONG mbid) {
    switch (mbid) {
    case MBID_OK:
        return "ok";
    case MBID_CANCEL:
        return "cancel";
    case MBID_ABORT:
        return "abort";
    case MBID_RETRY:
        return "retry";
    case MBID_IGNORE:
        return "ignore";
    case MBID_YES:
        return "yes";
    case MBID_NO:
        return "no";
    case MBID_ENTER:
        return "enter";
    default:
        return "error";
    }
}

std::vector<ULONG> buttonsOf(ULONG style) {
    switch (style & 0x000F) {
    case MB_OKCANCEL:
        return {MBID_OK, MBID_CANCEL};
    case MB_RETRYCANCEL:
        return {MBID_RETRY, MBID_CANCEL};
    case MB_ABORTRETRYIGNORE:
        return {MBID_ABORT, MBID_RETRY, MBID_IGNORE};
    case MB_YESNO:
        return {MBID_YES, MBID_NO};
    case MB_YESNOCANCEL:
        return {MBID_YES, MBID_NO, MBID_CANCEL};
    case MB_CANCEL:
        return {MBID_CANCEL};
    case MB_ENTER:
        return {MBID_ENTER};
    default:
        return {MBID_OK};
    }
}

std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

struct PaintItem {
    LONG x, y;
    std::string text;
};

class RecordingSpace : public PresentationSpace {
public:
    explicit RecordingSpace(std::vector<PaintItem> *sink) : sink_(sink) {}
    void Metrics(FONTMETRICS &fm) override {
        strcpy(fm.szFamilyname, "System Monospaced");
        strcpy(fm.szFacename, "System Monospaced");
        fm.lEmHeight = 12;
        fm.lMaxAscender = 12;
        fm.lMaxDescender = 4;
        fm.lAveCharWidth = 8;
        fm.lMaxCharInc = 8;
        fm.lEmInc = 10;
        fm.lMaxBaselineExt = 16;
    }
    void Text(LONG x, LONG y, const std::string &s) override {
        if (sink_)
            sink_->push_back({x, y, s});
    }

private:
    std::vector<PaintItem> *sink_;
};

// One expectation (or the script error) for the JUnit report.
struct Outcome {
    int line;
    std::string source;
    enum { Held, Failed, Error } kind;
    std::string what;
};

class ScriptFace : public Face, public script::Runner {
public:
    explicit ScriptFace(int fd) : fd_(fd) {}
    // A worker thread that ends while the process ends (the face goes with
    // the library's statics) must not wake a face that is gone.
    ~ScriptFace() override;
    const char *Name() const override { return "script"; }

    // ---- steps
    bool load(const std::string &text, int firstLine, std::string &why, int &badLine) {
        std::lock_guard<std::mutex> g(lock_);
        int next = firstLine;
        bool ok = prog_.AddText(text, firstLine, next, badLine, why);
        if (ok)
            nextLine_ = next;
        return ok;
    }
    script::Program &program() { return prog_; }
    int nextLine() const { return nextLine_; }
    void setFileMode(bool on) { fileMode_ = on; }
    void setJunit(int fd, const std::string &suite) {
        junitFd_ = fd;
        suite_ = suite;
    }

    void WaitEvents() override {
        bool have;
        {
            std::lock_guard<std::mutex> g(lock_);
            have = !prog_.Empty();
            windowThread_ = std::this_thread::get_id();
        }
        openBoxGate(); // the window thread is idle: boxes of other threads may show
        if (have && fileMode_ && settle())
            return; // messages were handled: the loop looks again first
        std::optional<Step> step;
        {
            std::lock_guard<std::mutex> g(lock_);
            Step s;
            if (prog_.Next(s))
                step = std::move(s);
        }
        if (step) {
            lastLine_ = step->line;
            lastSource_ = step->source;
            closeBoxGate();
            (this->*(step->row->run))(*step);
            return;
        }
        Window *modal = TopModalDialog();
        if (fileMode_) {
            if (modal)
                fatal(lastLine_, "the script ended while dialog " + std::to_string(modal->id) +
                                     " is still open");
            if (!finishing_) {
                finishing_ = true;
                waitQuiet(10000, lastLine_, true);
                if (Window *frame = firstFrame())
                    UserClose(frame);
                else
                    Terminate();
                return;
            }
            // The close is on its way; wait for posted messages.
        } else if (modal && !finishing_) {
            // In-process: a dialog waits for steps that never come.
            waitForPost(5000);
            bool none;
            {
                std::lock_guard<std::mutex> g(lock_);
                none = prog_.Empty();
            }
            if (none && TopModalDialog() == modal && !anyPosted_) {
                fprintf(stderr, "prnprobe: no script step left for dialog %u\n", modal->id);
                fflush(nullptr);
                CalyxEndProcess(2);
            }
            return;
        }
        waitForPost(50);
    }

    void Wake() override {
        std::lock_guard<std::mutex> g(lock_);
        anyPosted_ = true;
        posted_.notify_all();
    }

    // ---- what the program shows
    void FrameCreated(Window *frame, Window *client) override {
        frames_.push_back(frame->hwnd);
        frame->cx = 640;
        frame->cy = 520;
        if (client) {
            client->cx = 640;
            client->cy = 480;
            Send(client->hwnd, WM_SIZE, MPVOID, MPFROM2SHORT(640, 480));
        }
    }

    void DialogShown(Window *dlg) override {
        if (dlg->modal)
            emit("dialog " + std::to_string(dlg->id) + " " + quote(dlg->text));
    }

    void DialogIdle(Window *dlg) override {
        lastWindow_ = dlg->hwnd;
        snapshot(dlg);
        std::string out = "window " + std::to_string(dlg->id) + " " + quote(dlg->text);
        for (auto &item : windowItems_)
            out += "\n  |" + item;
        emit(out);
    }

    void DialogEnded(Window *dlg) override {
        if (!dlg->modal && dlg->hwnd == lastWindow_)
            snapshot(dlg);
        emit("end " + std::to_string(dlg->id) + " " + std::to_string(dlg->result));
    }

    void WindowDestroyed(Window *w) override {
        if (w->hwnd == lastWindow_)
            snapshot(w);
        paints_.erase(w->hwnd);
    }

    std::unique_ptr<PresentationSpace> MeasureSpace(Window *) override {
        return std::make_unique<RecordingSpace>(nullptr);
    }

    void Update(Window *w) override {
        if (!w->invalid)
            return;
        std::vector<PaintItem> items;
        Paint(w, std::make_unique<RecordingSpace>(&items));
        ++paintCount_[w->hwnd];
        if (w->kind == Kind::Client) {
            log_.clear();
            for (auto &i : items)
                log_.push_back(i.text);
            std::string out = "log " + std::to_string(log_.size());
            for (auto &l : log_)
                out += "\n  |" + l;
            emit(out);
        }
        paints_[w->hwnd] = std::move(items);
    }

    ULONG MessageBox(HWND, const std::string &text, const std::string &title, ULONG style) override {
        waitForBoxGate();
        std::vector<ULONG> buttons = buttonsOf(style);
        ULONG answer = buttons.front();
        std::string queued;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (!answers_.empty()) {
                queued = answers_.front().first;
                answers_.pop_front();
            }
            lastBoxTitle_ = title;
            lastBox_ = splitLines(text);
            ++boxCount_;
        }
        char head[64];
        snprintf(head, sizeof head, " 0x%04X", static_cast<unsigned>(style));
        std::string out = "box " + quote(title) + head;
        for (auto &l : splitLines(text))
            out += "\n  |" + l;
        if (!queued.empty()) {
            bool fits = false;
            for (ULONG b : buttons)
                if (queued == answerWord(b)) {
                    answer = b;
                    fits = true;
                }
            if (!fits) {
                emit(out);
                fatal(lastLine_, "answer " + queued + " does not fit the box \"" + title + "\"");
            }
        }
        out += std::string("\n  -> ") + answerWord(answer);
        emit(out);
        return answer;
    }

    void Terminate() override {
        if (!fileMode_)
            return;
        fflush(nullptr);
        DosExit(EXIT_PROCESS, 0);
    }

    ULONG failures() const { return failures_; }

    // A program start asked for with DosStartSession: recorded, not started.
    void recordSession(const std::string &program, const std::string &inputs) {
        emit("session " + quote(program) + " " + quote(inputs));
    }

    // The JUnit report, once, as the run ends.
    void writeJunit() {
        std::lock_guard<std::mutex> g(junitLock_);
        if (junitFd_ < 0)
            return;
        size_t fails = 0, errors = 0;
        for (auto &o : outcomes_) {
            if (o.kind == Outcome::Failed)
                ++fails;
            else if (o.kind == Outcome::Error)
                ++errors;
        }
        std::string suite = xmlText(suite_);
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        std::string counts = " tests=\"" + std::to_string(outcomes_.size()) + "\" failures=\"" +
                             std::to_string(fails) + "\" errors=\"" + std::to_string(errors) + "\"";
        x += "<testsuites name=\"prnprobe\"" + counts + ">\n";
        x += "  <testsuite name=\"" + suite + "\"" + counts + ">\n";
        for (auto &o : outcomes_) {
            std::string name = xmlText("line " + std::to_string(o.line) + ": " + o.source);
            x += "    <testcase classname=\"" + suite + "\" name=\"" + name + "\"";
            if (o.kind == Outcome::Held) {
                x += "/>\n";
                continue;
            }
            const char *tag = o.kind == Outcome::Failed ? "failure" : "error";
            x += ">\n      <" + std::string(tag) + " message=\"" + xmlText(o.what) + "\">" + xmlText(o.what) +
                 "</" + tag + ">\n    </testcase>\n";
        }
        x += "  </testsuite>\n</testsuites>\n";
        size_t off = 0;
        while (off < x.size()) {
            ssize_t n = write(junitFd_, x.data() + off, x.size() - off);
            if (n <= 0)
                break;
            off += static_cast<size_t>(n);
        }
        ::close(junitFd_);
        junitFd_ = -1;
    }

    ULONG lastPaint(HWND h, CALYXPAINTITEM *items, ULONG cMax) {
        auto it = paints_.find(h);
        if (it == paints_.end())
            return 0;
        for (ULONG i = 0; items && i < cMax && i < it->second.size(); ++i) {
            items[i].x = it->second[i].x;
            items[i].y = it->second[i].y;
            snprintf(items[i].text, sizeof items[i].text, "%s", it->second[i].text.c_str());
        }
        return static_cast<ULONG>(it->second.size());
    }
    ULONG paintCount(HWND h) { return paintCount_[h]; }
    ULONG lastBox(PSZ title, ULONG cbTitle, PSZ text, ULONG cbText) {
        std::lock_guard<std::mutex> g(lock_);
        std::string joined;
        for (size_t i = 0; i < lastBox_.size(); ++i)
            joined += (i ? "\n" : "") + lastBox_[i];
        if (title && cbTitle)
            snprintf(title, cbTitle, "%s", lastBoxTitle_.c_str());
        if (text && cbText)
            snprintf(text, cbText, "%s", joined.c_str());
        return boxCount_;
    }

    // ---- the steps (script::Runner)
    void Menu(const Step &s) override {
        if (Window *m = TopModalDialog())
            fatal(s.line, "menu chosen while dialog " + std::to_string(m->id) + " is open");
        Window *frame = firstFrame();
        if (!frame)
            fatal(s.line, "there is no main window");
        uint64_t id = 0;
        script::ParseNumber(s.args[0], script::kMaxId, id);
        if (!frame->menu || !menuHas(frame->menu->items, frame->menu->count, id))
            fatal(s.line, "the menu has no command " + s.args[0]);
        emit("menu " + s.args[0]);
        UserCommand(frame, static_cast<ULONG>(id));
    }

    void Set(const Step &s) override {
        Window *w = control(s, s.args[0]);
        if (w->kind != Kind::Entry && w->kind != Kind::Mle)
            fatal(s.line, "control " + s.args[0] + " is not an entry field");
        if (!w->enabled || EntryOf(w)->readOnly)
            fatal(s.line, "control " + s.args[0] + " does not take input");
        UserSetText(w, s.args[1]);
    }

    void Check(const Step &s) override {
        Window *w = control(s, s.args[0]);
        if (w->kind != Kind::CheckBox && w->kind != Kind::Radio)
            fatal(s.line, "control " + s.args[0] + " is not a check box or radio button");
        if (!w->enabled)
            fatal(s.line, "control " + s.args[0] + " is disabled");
        bool on = s.verb == "check";
        if (!on && w->kind == Kind::Radio)
            fatal(s.line, "a radio button is unchecked by clicking another one");
        if (w->kind == Kind::Radio)
            UserClick(w);
        else
            UserSetCheck(w, on);
    }

    void Select(const Step &s) override {
        Window *w = control(s, s.args[0]);
        if (w->kind != Kind::ListBox)
            fatal(s.line, "control " + s.args[0] + " is not a list box");
        if (!w->enabled)
            fatal(s.line, "control " + s.args[0] + " is disabled");
        std::vector<int> idx;
        for (size_t i = 1; i < s.args.size(); ++i) {
            uint64_t n = 0;
            script::ParseNumber(s.args[i], script::kMaxIndex, n);
            if (n >= ListOf(w)->items.size())
                fatal(s.line, "list box " + s.args[0] + " has no item " + s.args[i] + " (it has " +
                                  std::to_string(ListOf(w)->items.size()) + ")");
            idx.push_back(static_cast<int>(n));
        }
        if (idx.size() > 1 && !ListOf(w)->multiSel)
            fatal(s.line, "list box " + s.args[0] + " takes one selection");
        UserSelect(w, idx);
    }

    void Dblclick(const Step &s) override {
        int button = s.args.back() == "right" ? 2 : 1;
        if (s.args[0] == "dialog") {
            Window *dlg = TopModalDialog();
            if (!dlg)
                dlg = TopOpenDialog(false);
            if (!dlg)
                fatal(s.line, "'dblclick' needs an open dialog");
            UserDoubleClick(dlg, button);
            return;
        }
        Window *w = control(s, s.args[0]);
        if (w->kind != Kind::ListBox)
            fatal(s.line, "control " + s.args[0] + " is not a list box");
        if (!w->enabled)
            fatal(s.line, "control " + s.args[0] + " is disabled");
        uint64_t n = 0;
        script::ParseNumber(s.args[1], script::kMaxIndex, n);
        if (n >= ListOf(w)->items.size())
            fatal(s.line, "list box " + s.args[0] + " has no item " + s.args[1] + " (it has " +
                              std::to_string(ListOf(w)->items.size()) + ")");
        UserDoubleClick(w, button, static_cast<int>(n));
    }

    void Press(const Step &s) override {
        Window *w = control(s, s.args[0]);
        if (w->kind != Kind::PushButton)
            fatal(s.line, "control " + s.args[0] + " is not a push button");
        if (!w->enabled)
            fatal(s.line, "button " + s.args[0] + " is disabled");
        UserClick(w);
    }

    void Answer(const Step &s) override {
        std::lock_guard<std::mutex> g(lock_);
        answers_.push_back({s.args[0], s.line});
    }

    void Close(const Step &s) override {
        Window *target = TopOpenDialog(true);
        if (!target)
            fatal(s.line, "no window is open to close");
        WinPostMsg(target->hwnd, WM_CLOSE, MPVOID, MPVOID);
    }

    void Wait(const Step &s) override {
        uint64_t ms = 10000;
        if (!s.args.empty())
            script::ParseNumber(s.args[0], script::kMaxWaitMs, ms);
        waitQuiet(static_cast<int>(ms), s.line, false);
    }

    void Expect(const Step &s) override {
        const std::string &what = s.args[0];
        if (what == "log") {
            bool held = std::find(log_.begin(), log_.end(), s.args[1]) != log_.end();
            result(s, held, "the log has " + std::to_string(log_.size()) + " lines: " + joinQuoted(log_));
        } else if (what == "box" || what == "title") {
            std::vector<std::string> lines;
            std::string title;
            ULONG count;
            {
                std::lock_guard<std::mutex> g(lock_);
                lines = lastBox_;
                title = lastBoxTitle_;
                count = boxCount_;
            }
            if (count == 0) {
                result(s, false, "no box was shown");
            } else if (what == "box") {
                bool held = std::find(lines.begin(), lines.end(), s.args[1]) != lines.end();
                result(s, held, "last box had: " + joinQuoted(lines));
            } else {
                result(s, title == s.args[1], "last box had the title " + quote(title));
            }
        } else if (what == "window") {
            if (lastWindow_ == 0) {
                result(s, false, "no window was opened");
                return;
            }
            if (Window *w = Find(lastWindow_))
                snapshot(w);
            bool held = std::find(windowItems_.begin(), windowItems_.end(), s.args[1]) !=
                        windowItems_.end();
            result(s, held, "last window had: " + joinQuoted(windowItems_));
        } else if (what == "field") {
            Window *w = control(s, s.args[1]);
            std::string shown = w->text;
            if (const ListBoxState *l = ListOf(w)) {
                shown.clear();
                for (size_t i = 0; i < l->items.size(); ++i)
                    if (l->selected[i]) {
                        shown = l->items[i];
                        break;
                    }
            }
            result(s, shown == s.args[2], "control shows " + quote(shown));
        } else if (what == "state") {
            Window *w = control(s, s.args[1]);
            const std::string &word = s.args[2];
            bool held = word == "enabled"   ? w->enabled
                        : word == "disabled" ? !w->enabled
                        : word == "checked"  ? CheckOf(w) != 0
                                             : CheckOf(w) == 0;
            std::string now = std::string(w->enabled ? "enabled" : "disabled") +
                              (w->kind == Kind::CheckBox || w->kind == Kind::Radio
                                   ? (CheckOf(w) ? ", checked" : ", unchecked")
                                   : "");
            result(s, held, "control is " + now);
        }
    }

    [[noreturn]] void fatal(int line, const std::string &why) {
        fflush(nullptr);
        if (line > 0)
            fprintf(stderr, "prnprobe: script line %d: %s\n", line, why.c_str());
        else
            fprintf(stderr, "prnprobe: script: %s\n", why.c_str());
        fflush(nullptr);
        if (junitFd_ >= 0) {
            {
                std::lock_guard<std::mutex> g(junitLock_);
                outcomes_.push_back({line, line == lastLine_ ? lastSource_ : std::string("the script"),
                                     Outcome::Error, why});
            }
            writeJunit();
        }
        CalyxEndProcess(2);
    }

private:
    void emit(const std::string &text) {
        std::lock_guard<std::mutex> g(outLock_);
        if (fd_ < 0)
            return;
        std::string s = text + "\n";
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = write(fd_, s.data() + off, s.size() - off);
            if (n <= 0)
                break;
            off += static_cast<size_t>(n);
        }
    }

    // Waits until a message is posted or a worker ends, at most ms.
    void waitForPost(int ms) {
        std::unique_lock<std::mutex> g(lock_);
        if (!anyPosted_)
            posted_.wait_for(g, std::chrono::milliseconds(ms), [this] { return anyPosted_; });
        anyPosted_ = false;
    }

    void waitForPostUntil(std::chrono::steady_clock::time_point until) {
        std::unique_lock<std::mutex> g(lock_);
        if (!anyPosted_)
            posted_.wait_until(g, until, [this] { return anyPosted_; });
        anyPosted_ = false;
    }

    // Handles posted messages; true when there was one.
    static bool drain() {
        bool any = false;
        while (DispatchOne())
            any = true;
        CalyxDrainMessages();
        return any;
    }

    // A box shown by another thread (a worker's result) waits while the
    // window thread carries out a step and what follows from it until it is
    // idle again, so that the box comes after the step's own events (the
    // end of the dialog that started the worker, the log it published) on
    // every run, not sometimes before them.  The gate opens when the window
    // thread waits for events or for workers.
    void openBoxGate() {
        {
            std::lock_guard<std::mutex> g(lock_);
            boxGateOpen_ = true;
        }
        boxGate_.notify_all();
    }
    void closeBoxGate() {
        std::lock_guard<std::mutex> g(lock_);
        boxGateOpen_ = false;
    }
    void waitForBoxGate() {
        std::unique_lock<std::mutex> g(lock_);
        if (!fileMode_ || windowThread_ == std::thread::id() || std::this_thread::get_id() == windowThread_)
            return;
        boxGate_.wait(g, [this] { return boxGateOpen_; });
    }

    // Handles posted messages until no worker runs and none is left.
    void waitQuiet(int ms, int line, bool atEnd) {
        openBoxGate(); // the workers waited for may show their boxes
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            drain();
            if (CalyxLiveThreads() == 0) {
                drain();
                if (CalyxLiveThreads() == 0)
                    return;
            }
            if (std::chrono::steady_clock::now() >= until) {
                fatal(line, std::string(atEnd ? "at the end of the script " : "") +
                                "worker threads still running after " + std::to_string(ms) + " ms");
            }
            waitForPostUntil(until);
        }
    }
    // The same for settling: it stops once the modal dialog that runs ends,
    // so that its loop ends it (and the transcript says so) before anything
    // posted after it is handled, as when no settling is done.  handled
    // tells whether a message was handled; the answer whether the modal
    // dialog ended.
    static bool drainUntilModalEnds(bool &handled) {
        Window *m = TopModalDialog();
        HWND modal = m ? m->hwnd : NULLHANDLE;
        auto ended = [modal] {
            if (modal == NULLHANDLE)
                return false;
            Window *d = Find(modal);
            return d == nullptr || d->dismissed;
        };
        while (!ended() && DispatchOne())
            handled = true;
        if (ended())
            return true;
        CalyxDrainMessages(); // nothing is left to handle: the settled windows are announced
        return false;
    }

    // Before each step of a script file: the workers the last steps started
    // run to their end and what they posted is handled, so that every run
    // gives the same transcript and a step reaches the dialog that is on
    // top once the program has settled.  Workers still running after a
    // while (those that wait for something a later step does) are left to
    // run; later steps wait only for workers started after them.  True when
    // messages were handled (the caller's loop looks again first).
    bool settle() {
        bool handled = false;
        if (drainUntilModalEnds(handled))
            return true;
        ULONG live = CalyxLiveThreads();
        if (live < longRunners_)
            longRunners_ = live;
        if (live <= longRunners_)
            return handled;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
        for (;;) {
            live = CalyxLiveThreads();
            if (live <= longRunners_) {
                if (live < longRunners_)
                    longRunners_ = live;
                break;
            }
            if (std::chrono::steady_clock::now() >= until) {
                longRunners_ = live;
                break;
            }
            waitForPostUntil(until);
            if (drainUntilModalEnds(handled))
                return true;
        }
        return drainUntilModalEnds(handled) || handled;
    }

    Window *firstFrame() {
        for (HWND h : frames_)
            if (Window *w = Find(h))
                return w;
        return nullptr;
    }

    void snapshot(Window *dlg) {
        windowItems_.clear();
        for (HWND c : dlg->children)
            if (const ListBoxState *l = ListOf(Find(c)))
                for (auto &i : l->items)
                    windowItems_.push_back(i);
    }

    // The control of the dialog a step goes to: the innermost modal dialog
    // when one runs (a result window that opened later never takes its
    // steps), otherwise the newest window.
    Window *control(const Step &s, const std::string &idText) {
        Window *dlg = TopModalDialog();
        if (!dlg)
            dlg = TopOpenDialog(false);
        if (!dlg)
            fatal(s.line, "'" + s.verb + "' needs an open dialog");
        uint64_t id = 0;
        script::ParseNumber(idText, script::kMaxId, id);
        Window *w = Child(dlg, static_cast<ULONG>(id));
        if (!w)
            fatal(s.line, "dialog " + std::to_string(dlg->id) + " has no control " + idText);
        return w;
    }

    static bool menuHas(const MENURESITEM *items, ULONG count, uint64_t id) {
        for (ULONG i = 0; i < count; ++i) {
            if (items[i].id >= 0 && static_cast<uint64_t>(items[i].id) == id &&
                !(items[i].style & (MIS_SUBMENU | MIS_SEPARATOR)))
                return true;
            if (items[i].sub && menuHas(items[i].sub, items[i].count, id))
                return true;
        }
        return false;
    }

    void result(const Step &s, bool held, const std::string &why) {
        if (held) {
            emit("ok line " + std::to_string(s.line) + ": " + s.source);
        } else {
            ++failures_;
            emit("FAIL line " + std::to_string(s.line) + ": " + s.source + " (" + why + ")");
        }
        if (junitFd_ >= 0) {
            std::lock_guard<std::mutex> g(junitLock_);
            outcomes_.push_back({s.line, s.source, held ? Outcome::Held : Outcome::Failed, held ? "" : why});
        }
    }

    static std::string joinQuoted(const std::vector<std::string> &v) {
        if (v.empty())
            return "nothing";
        std::string out;
        for (size_t i = 0; i < v.size(); ++i)
            out += (i ? " | " : "") + quote(v[i]);
        return out;
    }

    static constexpr int kSettleMs = 5000;

    int fd_;
    std::mutex outLock_;
    std::mutex lock_;
    std::condition_variable posted_;
    bool anyPosted_ = false;
    std::condition_variable boxGate_;
    bool boxGateOpen_ = true;
    std::thread::id windowThread_;
    script::Program prog_;
    std::deque<std::pair<std::string, int>> answers_;
    int nextLine_ = 1;
    int lastLine_ = 0;
    std::string lastSource_;
    bool fileMode_ = false;
    bool finishing_ = false;
    ULONG longRunners_ = 0;
    std::vector<HWND> frames_;
    std::vector<std::string> log_;
    std::vector<std::string> lastBox_;
    std::string lastBoxTitle_;
    ULONG boxCount_ = 0;
    HWND lastWindow_ = 0;
    std::vector<std::string> windowItems_;
    std::map<HWND, std::vector<PaintItem>> paints_;
    std::map<HWND, ULONG> paintCount_;
    ULONG failures_ = 0;
    std::mutex junitLock_;
    int junitFd_ = -1;
    std::string suite_;
    std::vector<Outcome> outcomes_;
};

ScriptFace *g_script = nullptr;
std::mutex g_scriptLock; // held while a thread's end wakes the face, and while the face goes

ULONG APIENTRY scriptExitCode(ULONG result) {
    if (g_script)
        g_script->writeJunit();
    if (g_script && g_script->failures() > 0 && result == 0)
        return 1;
    return result;
}

BOOL APIENTRY scriptSession(PCSZ pszProgram, PCSZ pszInputs) {
    if (!g_script)
        return FALSE;
    g_script->recordSession(pszProgram ? pszProgram : "", pszInputs ? pszInputs : "");
    return TRUE;
}

VOID APIENTRY wakeScript(void) {
    std::lock_guard<std::mutex> g(g_scriptLock);
    if (g_script)
        g_script->Wake();
}

ScriptFace::~ScriptFace() {
    std::lock_guard<std::mutex> g(g_scriptLock);
    if (g_script == this)
        g_script = nullptr;
}

} // namespace

std::unique_ptr<Face> MakeScriptFace(int fdTranscript) {
    auto f = std::make_unique<ScriptFace>(fdTranscript);
    g_script = f.get();
    CalyxSetExitHook(scriptExitCode);
    CalyxSetSessionHook(scriptSession);
    CalyxSetThreadEndHook(wakeScript);
    return f;
}

// Reads the script of --script (a file, or - for standard input) whole
// before anything runs (and before drive C is set up); exits 2 on a file
// that cannot be read or a step that does not parse.
bool InstallScriptPath(const char *path) {
    auto f = MakeScriptFace(STDOUT_FILENO);
    ScriptFace *sf = static_cast<ScriptFace *>(f.get());
    int fd = STDIN_FILENO;
    bool std_in = strcmp(path, "-") == 0;
    if (!std_in) {
        fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            fprintf(stderr, "prnprobe: cannot read script %s: %s\n", path, strerror(errno));
            exit(2);
        }
    }
    struct stat st;
    if (fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            fprintf(stderr, "prnprobe: cannot read script %s: it is a directory\n", path);
            exit(2);
        }
    }
    int bad = 0;
    std::string why;
    if (!script::ReadScript(fd, sf->program(), bad, why)) {
        if (bad > 0)
            fprintf(stderr, "prnprobe: script line %d: %s\n", bad, why.c_str());
        else
            fprintf(stderr, "prnprobe: script %s: %s\n", path, why.c_str());
        exit(2);
    }
    if (!std_in)
        ::close(fd);
    sf->setFileMode(true);
    InstallFace(std::move(f));
    return true;
}

// --junit FILE: made (and emptied) at once, so that a path that cannot be
// written stops the run before it starts; written as the run ends.
void SetScriptJunit(const char *path, const char *suite) {
    if (!g_script)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fprintf(stderr, "prnprobe: cannot write the JUnit report %s: %s\n", path, strerror(errno));
        exit(2);
    }
    g_script->setJunit(fd, suite);
}

} // namespace vxwin

using namespace vxwin;

CALYX_EXTERN_C VOID APIENTRY CalyxScriptFaceInstall(int fdTranscript) {
    InstallFace(MakeScriptFace(fdTranscript));
}

CALYX_EXTERN_C ULONG APIENTRY CalyxScriptFeed(PCSZ pszSteps) {
    if (!g_script || !pszSteps)
        return 1;
    std::string why;
    int bad = 0;
    if (!g_script->load(pszSteps, g_script->nextLine(), why, bad)) {
        fprintf(stderr, "script line %d: %s\n", bad, why.c_str());
        return static_cast<ULONG>(bad);
    }
    return 0;
}

CALYX_EXTERN_C ULONG APIENTRY CalyxScriptFailures(void) { return g_script ? g_script->failures() : 0; }

CALYX_EXTERN_C ULONG APIENTRY CalyxScriptLastPaint(HWND hwnd, CALYXPAINTITEM *items, ULONG cMax) {
    return g_script ? g_script->lastPaint(hwnd, items, cMax) : 0;
}

CALYX_EXTERN_C ULONG APIENTRY CalyxScriptPaintCount(HWND hwnd) {
    return g_script ? g_script->paintCount(hwnd) : 0;
}

CALYX_EXTERN_C ULONG APIENTRY CalyxScriptLastBox(PSZ pszTitle, ULONG cbTitle, PSZ pszText, ULONG cbText) {
    return g_script ? g_script->lastBox(pszTitle, cbTitle, pszText, cbText) : 0;
}
