// The recorder: a tester's session written out as a script that replays
// it (and, with --record-expect, as a regression test of what was shown),
// and the session's transcript.
//
// Steps are written one behind: the last step is held until the next one
// comes, so that the answer a message box got can be queued before the
// step that showed it, a `wait` can follow a step that started worker
// threads, and the expectations of what it showed can follow it.
#include "record.h"
#include "controls/controls.h"

#include <calyx/kernel.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <vector>

namespace vxwin::record {

namespace {

// Turns what the tester does into script steps, and what the program shows into expectations and
// transcript entries. The hooks in the lower half take g_lock, build a Held step or an event text
// and hand it to the single Recorder, whose methods do no locking themselves. Recorder::step()
// keeps the newest step open to change and flush() writes it in its final form, followed by what
// log() and window() have stored since the last expectations. When the recording or the transcript
// cannot be written, its descriptor is closed and set to -1; the other one and the session go on.
std::recursive_mutex g_lock;
bool g_on = false;
// Count the UserInput and ProgramInput objects alive on this thread. An input counts as the
// tester's when the first is 1 and the second is 0.
thread_local int g_userDepth = 0;    // each thread its own (only the window thread records)
thread_local int g_programDepth = 0;

// Escapes just the two characters that Lex in script/lang.cpp unescapes, so a quoted text reads
// back unchanged: a\b is written as "a\\b". Line breaks pass through as they are, so callers that
// write steps must keep them out.
std::string quote(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

const char *answerWord(ULONG mbid) {
    switch (mbid) {
    case MBID_OK: return "ok";
    case MBID_CANCEL: return "cancel";
    case MBID_ABORT: return "abort";
    case MBID_RETRY: return "retry";
    case MBID_IGNORE: return "ignore";
    case MBID_YES: return "yes";
    case MBID_NO: return "no";
    case MBID_ENTER: return "enter";
    default: return "error";
    }
}

// A line break at the very end adds no empty last line, but empty lines in between are kept:
// "a\n\nb\n" gives "a", "" and "b". An empty text gives no lines at all.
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

// Stands in for a screen when the log is painted: each Text call becomes one line in the sink, in
// painting order, and its position is ignored. The sink is borrowed and must outlive this object.
class CaptureSpace : public PresentationSpace {
public:
    explicit CaptureSpace(std::vector<std::string> *sink) : sink_(sink) {}
    // Fixed sizes, so that what is captured does not depend on a real font. They agree with each
    // other: ascender 12 plus descender 4 is the line height 16.
    void Metrics(FONTMETRICS &fm) override {
        fm.lEmHeight = 12;
        fm.lMaxAscender = 12;
        fm.lMaxDescender = 4;
        fm.lAveCharWidth = 8;
        fm.lMaxCharInc = 8;
        fm.lEmInc = 10;
        fm.lMaxBaselineExt = 16;
    }
    void Text(LONG, LONG, const std::string &s) override { sink_->push_back(s); }

private:
    std::vector<std::string> *sink_;
};

// Joins the items of all list boxes that are direct children of the dialog, in child order. The
// result does not tell which list an item came from.
std::vector<std::string> listItems(Window *dlg) {
    std::vector<std::string> items;
    for (HWND c : dlg->children)
        if (const ListBoxState *l = ListOf(Find(c)))
            items.insert(items.end(), l->items.begin(), l->items.end());
    return items;
}

// Starts with w itself, so a dialog gives itself back. Null when no dialog is found on the way up
// through the parents.
Window *dialogOf(Window *w) {
    while (w && w->kind != Kind::Dialog)
        w = Find(w->parent);
    return w;
}

// The window a step of a script goes to: the innermost modal dialog, else
// the newest window.
Window *addressed() {
    Window *d = TopModalDialog();
    return d ? d : TopOpenDialog(false);
}

std::string describe(Window *dlg) { return std::to_string(dlg->id) + " " + quote(dlg->text); }

// What makes a line of the log or of a window differ from run to run: the
// kind of value, or null when nothing does.
const char *changing(const std::string &line) {
    static const std::regex time(R"(\b\d{1,2}:\d{1,2}(:\d{1,2})?\b)");
    static const std::regex date(R"(\b\d{1,4}/\d{1,2}/\d{1,4}\b|\b\d{4}-\d{2}-\d{2}\b)");
    static const std::regex stamp(R"((submitted|timeprinted|processtime)\D{0,12}[1-9])", std::regex::icase);
    static const std::regex job(R"((job ?id|jobid|ujobid|job identifier is|job number)\D{0,12}[1-9]|\bjob\s+[1-9])",
                                std::regex::icase);
    static const std::regex handle(R"(\b(handle|hwnd|hps|hmod|hfile|pid|tid)\b\s*[:=-]?\s*(0x)?0*[1-9a-fA-F])",
                                   std::regex::icase);
    static const std::regex address(R"(address\D{0,12}0x0*[1-9a-fA-F])", std::regex::icase);
    static const std::regex wide(R"(\b0[xX]([0-9a-fA-F]{8,16})\b)");
    // A pointer printed in hexadecimal without 0x: 11 to 16 digits, not all letters.
    static const std::regex pointer(R"(\b(?=[0-9a-fA-F]*[0-9])[0-9a-fA-F]{11,16}\b)");
    if (std::regex_search(line, time) || std::regex_search(line, date) || std::regex_search(line, stamp))
        return "a time";
    if (std::regex_search(line, job))
        return "a job id";
    if (std::regex_search(line, address) || std::regex_search(line, pointer))
        return "an address";
    // A wide hexadecimal number beyond the flags' range: an address.
    for (std::sregex_iterator it(line.begin(), line.end(), wide), end; it != end; ++it)
        if (std::stoull((*it)[1].str(), nullptr, 16) >= 0x1000000ull)
            return "an address";
    if (std::regex_search(line, handle))
        return "a handle";
    return nullptr;
}

// One step not yet written for good, with the lines that must stand before it. dlg, ctl and kind
// together tell whether the next step continues this one.
struct Held {
    std::vector<std::string> before; // comments and queued answers
    std::string step;
    HWND dlg = 0;
    ULONG ctl = 0;
    enum { Set, Select, Other } kind = Other;
    std::string value;     // a set: the text it puts in
    std::string unchanged; // a set: the field's text before the tester typed
    bool drop = false;     // a set that ended where it began
    ULONG threads = 0;     // threads started before it
};

// Owns the two output files and the step held back. The recording (fd_) and the transcript (tfd_)
// are independent: either can be open without the other. Callers must hold g_lock.
class Recorder {
public:
    // ---- the script
    bool open(const char *path, bool expect, const char *version, const std::string &root, bool fresh) {
        path_ = path;
        expect_ = expect;
        fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            fail(strerror(errno));
            return false;
        }
        struct stat st;
        // Only a regular file can be cut back and written again. On a pipe or a terminal show()
        // does nothing, and a step appears there when flush() writes it.
        seekable_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
        std::string head = std::string("# prnprobe ") + version + ": a session recorded in the window" +
                           (expect ? ", with what it showed as expectations" : "") + "\n";
        if (fresh)
            head += "# on a fresh drive C (factory defaults); replay: prnprobe --fresh --script FILE\n";
        else
            head += "# on drive C at " + root +
                    "\n# replay on drive C as it was when the session began: prnprobe --root DIR --script FILE\n";
        return put(head);
    }

    bool openTranscript(const char *path) {
        tfd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (tfd_ < 0) {
            fprintf(stderr, "prnprobe: cannot write the transcript %s: %s\n", path, strerror(errno));
            return false;
        }
        return true;
    }

    // Lets LogPublished skip painting the log when neither a transcript nor expectations would use
    // it.
    bool capturing() const { return tfd_ >= 0 || (fd_ >= 0 && expect_); }

    void step(Held s) {
        if (fd_ < 0)
            return;
        // Two steps merge when both set the same field, or both select in the same list, and
        // nothing has to stand before either of them. An answer queued in between therefore keeps
        // them apart. The held step keeps its own thread count and first "unchanged" text, so they
        // still describe the moment before the whole run of changes.
        if (held_ && held_->before.empty() && s.before.empty() && s.kind != Held::Other &&
            held_->kind == s.kind && held_->dlg == s.dlg && held_->ctl == s.ctl) {
            // Typing, or a selection made in several clicks: one step.
            held_->step = s.step;
            // Compared with the text before the first change: "ab" typed to "abc" and back to "ab"
            // leaves no step. Typing on clears the flag again, because it is worked out anew each
            // time.
            held_->drop = s.kind == Held::Set && s.value == held_->unchanged;
            show();
            return;
        }
        // The old step must be finished before the thread count and the file position are taken,
        // since writing it moves the end of the file where the new step will begin.
        flush();
        s.threads = CalyxStartedThreads();
        held_ = std::move(s);
        if (seekable_)
            heldAt_ = lseek(fd_, 0, SEEK_CUR);
        show();
    }

    // Flushes first, so that the comment stands after the last step and its expectations, in the
    // order things happened.
    void note(const std::string &comment) {
        if (fd_ < 0)
            return;
        flush();
        put("# " + comment + "\n");
    }

    // The line goes in front of the held step, which is then written again. With no step held
    // there is nothing to put it before, so it is written at once.
    void answer(const std::string &line) {
        if (fd_ < 0)
            return;
        if (held_) {
            held_->before.push_back(line);
            show();
        } else {
            put(line + "\n");
        }
    }

    // Writes the held step, its wait and the expectations of what it showed.
    void flush() {
        if (!held_ || fd_ < 0)
            return;
        // Taken out of held_ before anything is written, so the step cannot be written a second
        // time by a later flush.
        Held h = std::move(*held_);
        held_.reset();
        std::string out = render(h);
        // The count was taken when the step was recorded, so a higher one now means threads were
        // started since. With 3 then and 5 now, a "wait" follows the step.
        if (CalyxStartedThreads() > h.threads)
            out += "wait\n";
        if (expect_)
            out += expectations();
        // Removes the provisional text that show() left, then writes the step with all that
        // follows it. Where the file cannot be rewound, nothing provisional was written and this
        // simply appends.
        if (rewind())
            put(out);
    }

    // The held step as it stands, on the file already where the file can
    // be written over (a regular file): the recording is whole up to the
    // tester's last step at every moment.
    void show() {
        if (!seekable_ || !held_ || fd_ < 0)
            return;
        std::string out = render(*held_);
        if (rewind())
            put(out);
    }

    // Back to where the held step begins; false when the file failed.
    bool rewind() {
        // Without a position to go back to, the answer is just whether the file is still open, so
        // the caller appends.
        if (!seekable_ || heldAt_ < 0)
            return fd_ >= 0;
        if (ftruncate(fd_, heldAt_) != 0 || lseek(fd_, heldAt_, SEEK_SET) < 0) {
            // Saved before close(), which may change errno and so lose the real reason.
            int e = errno;
            ::close(fd_);
            fd_ = -1;
            held_.reset();
            fail(strerror(e));
            return false;
        }
        return true;
    }

    static std::string render(const Held &h) {
        std::string out;
        for (auto &b : h.before)
            out += b + "\n";
        // A dropped step leaves out its own line only; answers and comments queued before it are
        // still written.
        if (!h.drop)
            out += h.step + "\n";
        return out;
    }

    // The first call closes the file, so a later one does nothing and the first reason is the one
    // recorded. That lets CloseMain, Finish and the process end hook all call it.
    void finish(const char *why) {
        if (fd_ < 0)
            return;
        flush();
        // flush() writes expectations only behind a held step. This catches what was shown when no
        // step was held, for example a log shown before the tester did anything. If flush() has
        // just written them, the versions are equal and nothing is added twice.
        if (expect_) {
            std::string e = expectations();
            if (!e.empty())
                put(e);
        }
        put(std::string("# ") + why + "\n");
        ::close(fd_);
        fd_ = -1;
    }

    // ---- what was shown
    void log(const std::vector<std::string> &lines) {
        log_ = lines;
        ++logVersion_;
        std::string out = "log " + std::to_string(lines.size());
        for (auto &l : lines)
            out += "\n  |" + l;
        event(out);
    }

    // Only the latest window is remembered: showing another one before the next expectations
    // replaces it and its items.
    void window(Window *dlg) {
        lastWindow_ = dlg->hwnd;
        windowItems_ = listItems(dlg);
        ++windowVersion_;
        std::string out = "window " + describe(dlg);
        for (auto &i : windowItems_)
            out += "\n  |" + i;
        event(out);
    }

    // Takes a last copy of the items while the window can still be read, because expectations()
    // may run after it has gone. The version stays as it is, since closing a window shows nothing
    // new.
    void windowGoing(Window *dlg) {
        if (dlg->hwnd == lastWindow_)
            windowItems_ = listItems(dlg);
    }

    // A transcript that fails is reported on standard error and closed, without the message box
    // that a failed recording gets.
    void event(const std::string &text) {
        if (tfd_ < 0)
            return;
        std::string s = text + "\n";
        if (!writeAll(tfd_, s)) {
            fprintf(stderr, "prnprobe: cannot write the transcript: %s\n", strerror(errno));
            ::close(tfd_);
            tfd_ = -1;
        }
    }

    // ---- a recording that cannot be written
    std::string takeNotice() {
        if (showing_)
            return std::string();
        std::string text;
        text.swap(notice_);
        return text;
    }
    void showing(bool on) { showing_ = on; }
    bool showingNotice() const { return showing_; }

private:
    // Goes on after a short write, and retries when a signal interrupted the call. A write that
    // takes nothing counts as a full disk, so that callers find a reason in errno.
    static bool writeAll(int fd, const std::string &s) {
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = write(fd, s.data() + off, s.size() - off);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                return false;
            }
            off += static_cast<size_t>(n);
        }
        return true;
    }

    // False means that no recording is open any more. A failure also drops the held step, so later
    // calls do not try to write it again.
    bool put(const std::string &s) {
        if (fd_ < 0 || s.empty())
            return fd_ >= 0;
        if (writeAll(fd_, s))
            return true;
        int e = errno;
        ::close(fd_);
        fd_ = -1;
        held_.reset();
        fail(strerror(e));
        return false;
    }

    void fail(const char *why) {
        fprintf(stderr, "prnprobe: the recording %s cannot be written: %s; the window goes on without it\n",
                path_.c_str(), why);
        fflush(stderr);
        notice_ = "The recording " + path_ + " cannot be written: " + why +
                  ".\nThe session goes on without it.";
    }

    // The log and the result window as they stand, once each time they changed.
    std::string expectations() {
        std::string out;
        auto lines = [&](const std::vector<std::string> &v, const char *what) {
            std::set<std::string> seen;
            for (auto &l : v) {
                // Empty lines and lines with a break in them make no usable expectation. A line
                // that occurs several times is expected once per call.
                if (l.empty() || l.find('\n') != std::string::npos || !seen.insert(l).second)
                    continue;
                std::string e = std::string("expect ") + what + " " + quote(l);
                if (const char *kind = changing(l))
                    out += std::string("# left out, ") + kind + " changes from run to run: " + e + "\n";
                else
                    out += e + "\n";
            }
        };
        if (logVersion_ != expectedLog_) {
            expectedLog_ = logVersion_;
            lines(log_, "log");
        }
        if (windowVersion_ != expectedWindow_) {
            expectedWindow_ = windowVersion_;
            // While the window is open its items are read again, since they may have changed after
            // the last window() call. Once it is gone or dismissed, the stored copy is used.
            if (Window *w = Find(lastWindow_); w && !w->dismissed)
                windowItems_ = listItems(w);
            lines(windowItems_, "window");
        }
        return out;
    }

    std::string path_;
    bool expect_ = false;
    int fd_ = -1;
    bool seekable_ = false;
    off_t heldAt_ = -1; // where the held step begins in the file
    int tfd_ = -1;
    std::optional<Held> held_;
    std::string notice_;
    bool showing_ = false;
    std::vector<std::string> log_;
    // Each pair compares what was shown with what has been written out; equal numbers mean there
    // is nothing new to expect.
    unsigned long logVersion_ = 0, expectedLog_ = 0;
    HWND lastWindow_ = 0;
    std::vector<std::string> windowItems_;
    unsigned long windowVersion_ = 0, expectedWindow_ = 0;
};

Recorder &rec() {
    static Recorder *r = new Recorder; // outlives every end hook
    return *r;
}

VOID APIENTRY atEnd(void) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    rec().finish("the program ended");
}

// Start and StartTranscript may both come here, but the hook is registered once. Both call it with
// g_lock held, which guards the flag.
void hookEnd() {
    static bool once = false;
    if (!once) {
        once = true;
        CalyxAtProcessEnd(atEnd);
    }
}

// Builds a step for a control or for the dialog itself. A script step names no dialog, so when the
// tester's dialog is not the one a replay would address, a comment in front of the step says so.
// That comment also keeps the step from merging with its neighbour.
Held stepIn(Window *ctl, std::string text) {
    Held h;
    h.step = std::move(text);
    Window *dlg = ctl && ctl->kind == Kind::Dialog ? ctl : dialogOf(ctl);
    h.dlg = dlg ? dlg->hwnd : 0;
    h.ctl = ctl ? ctl->id : 0;
    Window *target = addressed();
    if (dlg && target && target != dlg)
        h.before.push_back("# the tester worked in dialog " + describe(dlg) + "; a replay gives this step to " +
                           describe(target));
    return h;
}

// A modal dialog put away (Esc, its title bar's close): its Cancel button
// does the same in a replay.
void cancelled(Window *dlg, const char *how) {
    if (!dlg->modal) {
        Held h = stepIn(dlg, "close");
        Window *newest = TopOpenDialog(true);
        // stepIn compared against the window that ordinary steps go to, but "close" is matched
        // here against TopOpenDialog(true). Its warning is therefore replaced by one that fits.
        h.before.clear();
        if (newest && newest != dlg)
            h.before.push_back("# the tester closed an older window, " + describe(dlg) +
                               "; a replay closes the newest one, " + describe(newest));
        rec().step(std::move(h));
        return;
    }
    Window *cancel = Child(dlg, DID_CANCEL);
    if (cancel && cancel->kind == Kind::PushButton && cancel->enabled) {
        Held h = stepIn(cancel, "press " + std::to_string(DID_CANCEL));
        h.before.push_back(std::string("# ") + how + ": the dialog's Cancel button");
        rec().step(std::move(h));
    } else {
        rec().note(std::string(how) + " in dialog " + describe(dlg) +
                   ", which has no Cancel button: no step replays it");
    }
}

} // namespace

bool Start(const char *path, bool expect, const char *version, const std::string &root, bool fresh) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    // Set even when opening fails, because Idle must still run to show the tester the notice that
    // fail() left.
    g_on = true;
    hookEnd();
    return rec().open(path, expect, version, root, fresh);
}

bool StartTranscript(const char *path) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    g_on = true;
    hookEnd();
    return rec().openTranscript(path);
}

bool On() { return g_on; }

UserInput::UserInput() {
    // Raised before the test, so the outermost input sees a depth of 1 and a nested one sees 2 and
    // does not count.
    ++g_userDepth;
    counts_ = g_on && g_userDepth == 1 && g_programDepth == 0 && IsWindowThread();
}
UserInput::~UserInput() { --g_userDepth; }
ProgramInput::ProgramInput() { ++g_programDepth; }
ProgramInput::~ProgramInput() { --g_programDepth; }
// Sets both depths to zero for the length of the wait and puts them back afterwards. Without this,
// input given in a dialog that a click opened would look nested in that click and go unrecorded.
ModalWait::ModalWait() : user_(g_userDepth), program_(g_programDepth) {
    g_userDepth = 0;
    g_programDepth = 0;
}
ModalWait::~ModalWait() {
    g_userDepth = user_;
    g_programDepth = program_;
}

// The kind stays Other, so choosing the same menu item twice gives two steps.
void Menu(ULONG id) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    rec().event("menu " + std::to_string(id));
    Held h;
    h.step = "menu " + std::to_string(id);
    if (Window *m = TopModalDialog())
        h.before.push_back("# chosen while dialog " + describe(m) + " is open: a replay refuses it");
    rec().step(std::move(h));
}

void Text(Window *ctl, const std::string &before) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    // A script is read line by line and its lexer refuses a NUL, so such a text can be noted but
    // not replayed.
    if (ctl->text.find('\n') != std::string::npos || ctl->text.find('\0') != std::string::npos) {
        rec().note("the text of control " + std::to_string(ctl->id) +
                   " holds a line break, which a step cannot hold: it is left out");
        return;
    }
    Held h = stepIn(ctl, "set " + std::to_string(ctl->id) + " " + quote(ctl->text));
    h.kind = Held::Set;
    h.value = ctl->text;
    h.unchanged = before;
    rec().step(std::move(h));
}

void Click(Window *ctl) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    std::string id = std::to_string(ctl->id);
    switch (ctl->kind) {
    case Kind::PushButton:
        rec().step(stepIn(ctl, "press " + id));
        break;
    case Kind::CheckBox:
        rec().step(stepIn(ctl, (CheckOf(ctl) ? "check " : "uncheck ") + id));
        break;
    case Kind::Radio:
        rec().step(stepIn(ctl, "check " + id));
        break;
    default:
        break;
    }
}

void Select(Window *ctl) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    std::string idx;
    // Must live as long as the reference below, which is bound to it when the control has no list
    // state.
    const std::vector<bool> none;
    const std::vector<bool> &selected = ListOf(ctl) ? ListOf(ctl)->selected : none;
    for (size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
            idx += " " + std::to_string(i);
    // With items 0 and 2 selected in list 5, the step is "select 5 0 2". An empty selection
    // becomes a comment, held like a step, so that a selection made right after it replaces it.
    Held h = stepIn(ctl, idx.empty() ? "# list " + std::to_string(ctl->id) +
                                           " left with no item selected, which no step gives"
                                     : "select " + std::to_string(ctl->id) + idx);
    h.kind = Held::Select;
    rec().step(std::move(h));
}

void DoubleClick(Window *w, int button, int item) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    std::string right = button == 2 ? " right" : "";
    if (w->kind == Kind::Dialog) {
        rec().step(stepIn(w, "dblclick dialog" + right));
        return;
    }
    const ListBoxState *l = ListOf(w);
    if (!l)
        return;
    // Without an item from the caller, the first selected one is taken: with items 2 and 4
    // selected, the step names item 2.
    if (item < 0)
        for (size_t i = 0; i < l->selected.size() && item < 0; ++i)
            if (l->selected[i])
                item = static_cast<int>(i);
    if (item < 0) {
        rec().note("a double click on list " + std::to_string(w->id) + " with no item selected is left out");
        return;
    }
    rec().step(stepIn(w, "dblclick " + std::to_string(w->id) + " " + std::to_string(item) + right));
}

void Escape(Window *dlg) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    cancelled(dlg, "Esc");
}

void CloseWindow(Window *dlg) {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    cancelled(dlg, "closed from its title bar");
}

void CloseMain() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    rec().finish("the tester closed the main window: the end of the session");
}

void DialogShown(Window *dlg) {
    if (!g_on || !dlg->modal)
        return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    rec().event("dialog " + describe(dlg));
}

void DialogIdle(Window *dlg) {
    if (!g_on)
        return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    rec().window(dlg);
}

void DialogEnded(Window *dlg) {
    if (!g_on)
        return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    // The items of a modeless window are kept for the expectations still to be written.
    if (!dlg->modal)
        rec().windowGoing(dlg);
    rec().event("end " + std::to_string(dlg->id) + " " + std::to_string(dlg->result));
}

void LogPublished(Window *client) {
    if (!g_on || !client->invalid || !IsWindowThread())
        return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (!rec().capturing())
        return;
    std::vector<std::string> lines;
    // Painting into the capture space yields the log's text as the window would show it, with no
    // face involved.
    Paint(client, std::make_unique<CaptureSpace>(&lines));
    client->invalid = true; // the face still paints it
    rec().log(lines);
}

void Box(const std::string &title, const std::string &text, ULONG style, ULONG answer) {
    if (!g_on)
        return;
    std::lock_guard<std::recursive_mutex> g(g_lock);
    if (rec().showingNotice())
        return;
    char head[64];
    snprintf(head, sizeof head, " 0x%04X", static_cast<unsigned>(style));
    std::string out = "box " + quote(title) + head;
    for (auto &l : splitLines(text))
        out += "\n  |" + l;
    out += std::string("\n  -> ") + answerWord(answer);
    rec().event(out);
    std::string word = answerWord(answer);
    // The script's answer step knows these four words only. Other answers, such as "retry", are
    // kept as a comment, so the replay goes on without a queued answer.
    if (word == "ok" || word == "cancel" || word == "yes" || word == "no")
        rec().answer("answer " + word);
    else
        rec().answer("# the box " + quote(title) + " was answered " + word +
                     ", which no answer step gives: a replay gives it its first button");
}

void Idle() {
    if (!g_on || !IsWindowThread())
        return;
    std::string text;
    {
        std::lock_guard<std::recursive_mutex> g(g_lock);
        text = rec().takeNotice();
        if (text.empty())
            return;
        rec().showing(true);
    }
    // Shown with g_lock released, so that other threads can use the hooks while the tester reads
    // it. The showing flag set above makes Box leave out boxes that come up meanwhile, so the
    // notice does not enter the transcript.
    InstalledFace().MessageBox(HWND_DESKTOP, text, "Recording", MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE);
    std::lock_guard<std::recursive_mutex> g(g_lock);
    rec().showing(false);
}

void Finish() {
    std::lock_guard<std::recursive_mutex> g(g_lock);
    rec().finish("the end of the session");
}

} // namespace vxwin::record
