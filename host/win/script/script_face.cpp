// The script face: the window system without widgets.  Modal dialogs and
// message boxes are answered by the steps of a script, and everything the
// program shows is written to a transcript.
#include "../core.h"

#include <calyx/host.h>
#include <calyx/kernel.h>

#include <unistd.h>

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
#include <vector>

namespace calyx::win {

namespace {

struct Step {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    std::string source;
};

std::string quote(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Splits one script line into words; answers false with a reason on bad quoting.
bool splitWords(const std::string &line, std::vector<std::string> &words, std::string &why) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        std::string w;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    w += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    w += d;
                }
            }
            if (!closed) {
                why = "unterminated quoted text";
                return false;
            }
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                why = "a quoted text must stand alone as a word";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                w += line[i++];
        }
        words.push_back(w);
    }
    return true;
}

bool isNumber(const std::string &s) {
    if (s.empty())
        return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return s.size() < 11;
}

bool parseStep(int lineNo, const std::string &line, std::optional<Step> &out, std::string &why) {
    std::vector<std::string> words;
    if (!splitWords(line, words, why))
        return false;
    if (words.empty()) {
        out.reset();
        return true;
    }
    Step s;
    s.line = lineNo;
    s.verb = words[0];
    s.args.assign(words.begin() + 1, words.end());
    size_t b = line.find_first_not_of(" \t");
    size_t e = line.find_last_not_of(" \t\r");
    s.source = line.substr(b, e - b + 1);
    auto need = [&](size_t n, bool numericFirst) {
        if (s.args.size() != n) {
            why = "'" + s.verb + "' takes " + std::to_string(n) + (n == 1 ? " word" : " words");
            return false;
        }
        if (numericFirst && !isNumber(s.args[0])) {
            why = "'" + s.args[0] + "' is not a control or command id";
            return false;
        }
        return true;
    };
    const std::string &v = s.verb;
    bool good = true;
    if (v == "menu" || v == "press" || v == "check" || v == "uncheck") {
        good = need(1, true);
    } else if (v == "set") {
        good = need(2, true);
    } else if (v == "select") {
        if (s.args.size() < 2) {
            why = "'select' takes a list box id and at least one index";
            good = false;
        }
        for (auto &a : s.args)
            if (good && !isNumber(a)) {
                why = "'" + a + "' is not a number";
                good = false;
            }
    } else if (v == "dblclick") {
        // dblclick ID N [right] | dblclick dialog [right]
        bool dialog = !s.args.empty() && s.args[0] == "dialog";
        size_t fixed = dialog ? 1 : 2;
        good = s.args.size() == fixed || (s.args.size() == fixed + 1 && s.args[fixed] == "right");
        if (good && !dialog)
            good = isNumber(s.args[0]) && isNumber(s.args[1]);
        if (!good)
            why = "'dblclick' takes a list box id and an item, or 'dialog', and then optionally 'right'";
    } else if (v == "answer") {
        good = need(1, false);
        if (good && s.args[0] != "ok" && s.args[0] != "cancel" && s.args[0] != "yes" &&
            s.args[0] != "no") {
            why = "answer must be ok, cancel, yes or no";
            good = false;
        }
    } else if (v == "close") {
        good = need(0, false);
    } else if (v == "wait") {
        if (s.args.size() > 1 || (s.args.size() == 1 && !isNumber(s.args[0]))) {
            why = "'wait' takes an optional number of milliseconds";
            good = false;
        }
    } else if (v == "expect") {
        if (s.args.empty()) {
            why = "'expect' needs log, box, title, window, field or state";
            good = false;
        } else {
            const std::string &what = s.args[0];
            if (what == "log" || what == "box" || what == "title" || what == "window") {
                if (s.args.size() != 2) {
                    why = "'expect " + what + "' takes one text";
                    good = false;
                }
            } else if (what == "field" || what == "state") {
                if (s.args.size() != 3 || !isNumber(s.args[1])) {
                    why = "'expect " + what + "' takes a control id and one word";
                    good = false;
                } else if (what == "state" && s.args[2] != "enabled" && s.args[2] != "disabled" &&
                           s.args[2] != "checked" && s.args[2] != "unchecked") {
                    why = "state must be enabled, disabled, checked or unchecked";
                    good = false;
                }
            } else {
                why = "unknown expectation '" + what + "'";
                good = false;
            }
        }
    } else {
        why = "unknown step '" + v + "'";
        good = false;
    }
    if (!good)
        return false;
    out = s;
    return true;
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
    void metrics(FONTMETRICS &fm) override {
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
    void text(LONG x, LONG y, const std::string &s) override {
        if (sink_)
            sink_->push_back({x, y, s});
    }

private:
    std::vector<PaintItem> *sink_;
};

class ScriptFace : public Face {
public:
    explicit ScriptFace(int fd) : fd_(fd) {}
    const char *name() const override { return "script"; }

    // ---- steps
    bool load(const std::string &text, int firstLine, std::string &why, int &badLine) {
        std::vector<Step> parsed;
        int lineNo = firstLine;
        size_t start = 0;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos
                                                                           : nl - start);
            std::optional<Step> s;
            if (!parseStep(lineNo, line, s, why)) {
                badLine = lineNo;
                return false;
            }
            if (s)
                parsed.push_back(std::move(*s));
            if (nl == std::string::npos)
                break;
            start = nl + 1;
            ++lineNo;
        }
        std::lock_guard<std::mutex> g(lock_);
        for (auto &s : parsed)
            steps_.push_back(std::move(s));
        nextLine_ = lineNo + 1;
        return true;
    }
    int nextLine() const { return nextLine_; }
    void setFileMode(bool on) { fileMode_ = on; }

    void waitEvents() override {
        std::optional<Step> step;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (!steps_.empty()) {
                step = steps_.front();
                steps_.pop_front();
            }
        }
        if (step) {
            run(*step);
            return;
        }
        Window *modal = topModal();
        if (fileMode_) {
            if (modal)
                fatal(lastLine_, "the script ended while dialog " + std::to_string(modal->id) +
                                     " is still open");
            if (!finishing_) {
                finishing_ = true;
                waitQuiet(10000, lastLine_, true);
                if (Window *frame = firstFrame())
                    userClose(frame);
                else
                    terminate();
                return;
            }
            // The close is on its way; wait for posted messages.
        } else if (modal && !finishing_) {
            // In-process: a dialog waits for steps that never come.
            waitForPost(5000);
            if (steps_.empty() && topModal() == modal && !anyPosted_) {
                fprintf(stderr, "prnprobe: no script step left for dialog %u\n", modal->id);
                fflush(nullptr);
                _exit(2);
            }
            return;
        }
        waitForPost(50);
    }

    void wake() override {
        std::lock_guard<std::mutex> g(lock_);
        anyPosted_ = true;
        posted_.notify_all();
    }

    // ---- what the program shows
    void frameCreated(Window *frame, Window *client) override {
        frames_.push_back(frame->hwnd);
        frame->cx = 640;
        frame->cy = 520;
        if (client) {
            client->cx = 640;
            client->cy = 480;
            send(client->hwnd, WM_SIZE, MPVOID, MPFROM2SHORT(640, 480));
        }
    }

    void dialogShown(Window *dlg) override {
        if (dlg->modal)
            emit("dialog " + std::to_string(dlg->id) + " " + quote(dlg->text));
    }

    void dialogIdle(Window *dlg) override {
        lastWindow_ = dlg->hwnd;
        snapshot(dlg);
        std::string out = "window " + std::to_string(dlg->id) + " " + quote(dlg->text);
        for (auto &item : windowItems_)
            out += "\n  |" + item;
        emit(out);
    }

    void dialogEnded(Window *dlg) override {
        if (!dlg->modal && dlg->hwnd == lastWindow_)
            snapshot(dlg);
        emit("end " + std::to_string(dlg->id) + " " + std::to_string(dlg->result));
    }

    void windowDestroyed(Window *w) override {
        if (w->hwnd == lastWindow_)
            snapshot(w);
    }

    std::unique_ptr<PresentationSpace> measureSpace(Window *) override {
        return std::make_unique<RecordingSpace>(nullptr);
    }

    void update(Window *w) override {
        if (!w->invalid)
            return;
        std::vector<PaintItem> items;
        paint(w, std::make_unique<RecordingSpace>(&items));
        paints_[w->hwnd] = items;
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
    }

    ULONG messageBox(HWND, const std::string &text, const std::string &title, ULONG style) override {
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

    void terminate() override {
        if (!fileMode_)
            return;
        fflush(nullptr);
        DosExit(EXIT_PROCESS, 0);
    }

    ULONG failures() const { return failures_; }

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

    [[noreturn]] void fatal(int line, const std::string &why) {
        fflush(nullptr);
        if (line > 0)
            fprintf(stderr, "prnprobe: script line %d: %s\n", line, why.c_str());
        else
            fprintf(stderr, "prnprobe: script: %s\n", why.c_str());
        fflush(nullptr);
        _exit(2);
    }

    void waitForPost(int ms) {
        std::unique_lock<std::mutex> g(lock_);
        if (!anyPosted_)
            posted_.wait_for(g, std::chrono::milliseconds(ms), [this] { return anyPosted_; });
        anyPosted_ = false;
    }

    // Handles posted messages until no worker runs and none is left.
    void waitQuiet(int ms, int line, bool atEnd) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            CalyxDrainMessages();
            if (CalyxLiveThreads() == 0) {
                CalyxDrainMessages();
                if (CalyxLiveThreads() == 0)
                    return;
            }
            if (std::chrono::steady_clock::now() > until) {
                fatal(line, std::string(atEnd ? "at the end of the script " : "") +
                                "worker threads still running after " + std::to_string(ms) + " ms");
            }
            waitForPost(2);
        }
    }

    Window *firstFrame() {
        for (HWND h : frames_)
            if (Window *w = find(h))
                return w;
        return nullptr;
    }

    Window *topModal() {
        auto dlgs = openDialogs();
        for (auto it = dlgs.rbegin(); it != dlgs.rend(); ++it)
            if ((*it)->modal && !(*it)->dismissed)
                return *it;
        return nullptr;
    }

    Window *topDialog() {
        auto dlgs = openDialogs();
        for (auto it = dlgs.rbegin(); it != dlgs.rend(); ++it)
            if (!(*it)->dismissed)
                return *it;
        return nullptr;
    }

    void snapshot(Window *dlg) {
        windowItems_.clear();
        for (HWND c : dlg->children)
            if (Window *w = find(c); w && w->kind == Kind::ListBox)
                for (auto &i : w->items)
                    windowItems_.push_back(i);
    }

    Window *control(const Step &s, const std::string &idText) {
        Window *dlg = topDialog();
        if (!dlg)
            fatal(s.line, "'" + s.verb + "' needs an open dialog");
        ULONG id = static_cast<ULONG>(std::stol(idText));
        Window *w = child(dlg, id);
        if (!w)
            fatal(s.line, "dialog " + std::to_string(dlg->id) + " has no control " + idText);
        return w;
    }

    static bool menuHas(const MENURESITEM *items, ULONG count, LONG id) {
        for (ULONG i = 0; i < count; ++i) {
            if (items[i].id == id && !(items[i].style & (MIS_SUBMENU | MIS_SEPARATOR)))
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
    }

    static std::string joinQuoted(const std::vector<std::string> &v) {
        if (v.empty())
            return "nothing";
        std::string out;
        for (size_t i = 0; i < v.size(); ++i)
            out += (i ? " | " : "") + quote(v[i]);
        return out;
    }

    void run(const Step &s) {
        lastLine_ = s.line;
        const std::string &v = s.verb;
        if (v == "menu") {
            if (Window *m = topModal())
                fatal(s.line, "menu chosen while dialog " + std::to_string(m->id) + " is open");
            Window *frame = firstFrame();
            if (!frame)
                fatal(s.line, "there is no main window");
            LONG id = std::stol(s.args[0]);
            if (!frame->menu || !menuHas(frame->menu->items, frame->menu->count, id))
                fatal(s.line, "the menu has no command " + s.args[0]);
            emit("menu " + s.args[0]);
            userCommand(frame, static_cast<ULONG>(id));
        } else if (v == "set") {
            Window *w = control(s, s.args[0]);
            if (w->kind != Kind::Entry && w->kind != Kind::Mle)
                fatal(s.line, "control " + s.args[0] + " is not an entry field");
            if (!w->enabled || w->readOnly)
                fatal(s.line, "control " + s.args[0] + " does not take input");
            userSetText(w, s.args[1]);
        } else if (v == "check" || v == "uncheck") {
            Window *w = control(s, s.args[0]);
            if (w->kind != Kind::CheckBox && w->kind != Kind::Radio)
                fatal(s.line, "control " + s.args[0] + " is not a check box or radio button");
            if (!w->enabled)
                fatal(s.line, "control " + s.args[0] + " is disabled");
            if (v == "uncheck" && w->kind == Kind::Radio)
                fatal(s.line, "a radio button is unchecked by clicking another one");
            if (w->kind == Kind::Radio)
                userClick(w);
            else
                userSetCheck(w, v == "check");
        } else if (v == "select") {
            Window *w = control(s, s.args[0]);
            if (w->kind != Kind::ListBox)
                fatal(s.line, "control " + s.args[0] + " is not a list box");
            if (!w->enabled)
                fatal(s.line, "control " + s.args[0] + " is disabled");
            std::vector<int> idx;
            for (size_t i = 1; i < s.args.size(); ++i) {
                long n = std::stol(s.args[i]);
                if (n < 0 || static_cast<size_t>(n) >= w->items.size())
                    fatal(s.line, "list box " + s.args[0] + " has no item " + s.args[i] + " (it has " +
                                      std::to_string(w->items.size()) + ")");
                idx.push_back(static_cast<int>(n));
            }
            if (idx.size() > 1 && !w->multiSel)
                fatal(s.line, "list box " + s.args[0] + " takes one selection");
            userSelect(w, idx);
        } else if (v == "press") {
            Window *w = control(s, s.args[0]);
            if (w->kind != Kind::PushButton)
                fatal(s.line, "control " + s.args[0] + " is not a push button");
            if (!w->enabled)
                fatal(s.line, "button " + s.args[0] + " is disabled");
            userClick(w);
        } else if (v == "dblclick") {
            int button = s.args.back() == "right" ? 2 : 1;
            if (s.args[0] == "dialog") {
                Window *dlg = topDialog();
                if (!dlg)
                    fatal(s.line, "'dblclick' needs an open dialog");
                userDoubleClick(dlg, button);
            } else {
                Window *w = control(s, s.args[0]);
                if (w->kind != Kind::ListBox)
                    fatal(s.line, "control " + s.args[0] + " is not a list box");
                if (!w->enabled)
                    fatal(s.line, "control " + s.args[0] + " is disabled");
                long n = std::stol(s.args[1]);
                if (n < 0 || static_cast<size_t>(n) >= w->items.size())
                    fatal(s.line, "list box " + s.args[0] + " has no item " + s.args[1] + " (it has " +
                                      std::to_string(w->items.size()) + ")");
                userDoubleClick(w, button, static_cast<int>(n));
            }
        } else if (v == "answer") {
            std::lock_guard<std::mutex> g(lock_);
            answers_.push_back({s.args[0], s.line});
        } else if (v == "close") {
            Window *target = nullptr;
            auto dlgs = openDialogs();
            for (auto it = dlgs.rbegin(); it != dlgs.rend() && !target; ++it)
                if (!(*it)->modal && !(*it)->dismissed)
                    target = *it;
            if (!target)
                fatal(s.line, "no window is open to close");
            WinPostMsg(target->hwnd, WM_CLOSE, MPVOID, MPVOID);
        } else if (v == "wait") {
            waitQuiet(s.args.empty() ? 10000 : std::stoi(s.args[0]), s.line, false);
        } else if (v == "expect") {
            expect(s);
        }
    }

    void expect(const Step &s) {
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
            if (Window *w = find(lastWindow_))
                snapshot(w);
            bool held = std::find(windowItems_.begin(), windowItems_.end(), s.args[1]) !=
                        windowItems_.end();
            result(s, held, "last window had: " + joinQuoted(windowItems_));
        } else if (what == "field") {
            Window *w = control(s, s.args[1]);
            std::string shown = w->text;
            if (w->kind == Kind::ListBox) {
                shown.clear();
                for (size_t i = 0; i < w->items.size(); ++i)
                    if (w->selected[i]) {
                        shown = w->items[i];
                        break;
                    }
            }
            result(s, shown == s.args[2], "control shows " + quote(shown));
        } else if (what == "state") {
            Window *w = control(s, s.args[1]);
            const std::string &word = s.args[2];
            bool held = word == "enabled"   ? w->enabled
                        : word == "disabled" ? !w->enabled
                        : word == "checked"  ? w->checked != 0
                                             : w->checked == 0;
            std::string now = std::string(w->enabled ? "enabled" : "disabled") +
                              (w->kind == Kind::CheckBox || w->kind == Kind::Radio
                                   ? (w->checked ? ", checked" : ", unchecked")
                                   : "");
            result(s, held, "control is " + now);
        }
    }

    int fd_;
    std::mutex outLock_;
    std::mutex lock_;
    std::condition_variable posted_;
    bool anyPosted_ = false;
    std::deque<Step> steps_;
    std::deque<std::pair<std::string, int>> answers_;
    int nextLine_ = 1;
    int lastLine_ = 0;
    bool fileMode_ = false;
    bool finishing_ = false;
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
};

ScriptFace *g_script = nullptr;

ULONG APIENTRY scriptExitCode(ULONG result) {
    if (g_script && g_script->failures() > 0 && result == 0)
        return 1;
    return result;
}

} // namespace

std::unique_ptr<Face> makeScriptFace(int fdTranscript) {
    auto f = std::make_unique<ScriptFace>(fdTranscript);
    g_script = f.get();
    CalyxSetExitHook(scriptExitCode);
    return f;
}

// Loads a whole script for --script; exits 2 on a step that does not parse.
void installScriptFile(const std::string &text) {
    auto f = makeScriptFace(STDOUT_FILENO);
    ScriptFace *sf = static_cast<ScriptFace *>(f.get());
    std::string why;
    int bad = 0;
    if (!sf->load(text, 1, why, bad)) {
        fprintf(stderr, "prnprobe: script line %d: %s\n", bad, why.c_str());
        _exit(2);
    }
    sf->setFileMode(true);
    installFace(std::move(f));
}

} // namespace calyx::win

using namespace calyx::win;

extern "C" VOID APIENTRY CalyxScriptFaceInstall(int fdTranscript) {
    installFace(makeScriptFace(fdTranscript));
}

extern "C" ULONG APIENTRY CalyxScriptFeed(PCSZ pszSteps) {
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

extern "C" ULONG APIENTRY CalyxScriptFailures(void) { return g_script ? g_script->failures() : 0; }

extern "C" ULONG APIENTRY CalyxScriptLastPaint(HWND hwnd, CALYXPAINTITEM *items, ULONG cMax) {
    return g_script ? g_script->lastPaint(hwnd, items, cMax) : 0;
}

extern "C" ULONG APIENTRY CalyxScriptPaintCount(HWND hwnd) {
    return g_script ? g_script->paintCount(hwnd) : 0;
}

extern "C" ULONG APIENTRY CalyxScriptLastBox(PSZ pszTitle, ULONG cbTitle, PSZ pszText, ULONG cbText) {
    return g_script ? g_script->lastBox(pszTitle, cbTitle, pszText, cbText) : 0;
}
