// The script language: lexer, step table and compact step store.
#include "lang.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace vxwin::script {

namespace {

// Reads script text into checked steps and gives them back one at a time for running. Each line
// goes through Lex, which splits it into words, then FindStep, which finds its verb in the step
// table, then that row's check function, so a bad line is refused when it is added and not when it
// is run. Program keeps just the trimmed source of each step with its line distance, and Next
// parses it again. Functions that can refuse input return false and leave the reason in why.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool count(const std::vector<std::string> &a, const char *verb, size_t n, std::string &why) {
    if (a.size() == n)
        return true;
    why = std::string("'") + verb + "' takes " + std::to_string(n) + (n == 1 ? " word" : " words");
    return false;
}

bool idArg(const std::string &w, std::string &why) {
    uint64_t v;
    return NumberArg(w, kMaxId, "a control or command id", v, why);
}

bool checkOneId(const std::vector<std::string> &a, const char *verb, std::string &why) {
    return count(a, verb, 1, why) && idArg(a[0], why);
}

bool checkMenu(const std::vector<std::string> &a, std::string &why) { return checkOneId(a, "menu", why); }
bool checkPress(const std::vector<std::string> &a, std::string &why) { return checkOneId(a, "press", why); }
bool checkCheck(const std::vector<std::string> &a, std::string &why) { return checkOneId(a, "check", why); }
bool checkUncheck(const std::vector<std::string> &a, std::string &why) { return checkOneId(a, "uncheck", why); }

bool checkSet(const std::vector<std::string> &a, std::string &why) {
    return count(a, "set", 2, why) && idArg(a[0], why);
}

// Needs one index or more, so a script cannot ask for an empty selection. Each index is checked
// for its range here, not against the items of a list.
bool checkSelect(const std::vector<std::string> &a, std::string &why) {
    if (a.size() < 2) {
        why = "'select' takes a list box id and at least one index";
        return false;
    }
    if (!idArg(a[0], why))
        return false;
    uint64_t v;
    for (size_t i = 1; i < a.size(); ++i)
        if (!NumberArg(a[i], kMaxIndex, "a number", v, why))
            return false;
    return true;
}

// dblclick ID N [right] | dblclick dialog [right]
bool checkDblclick(const std::vector<std::string> &a, std::string &why) {
    bool dialog = !a.empty() && a[0] == "dialog";
    // The number of words before the optional "right". For "5 2 right" it is 2, so a[2] must be
    // "right"; for "dialog right" it is 1 and a[1] is looked at.
    size_t fixed = dialog ? 1 : 2;
    if (!(a.size() == fixed || (a.size() == fixed + 1 && a[fixed] == "right"))) {
        why = "'dblclick' takes a list box id and an item, or 'dialog', and then optionally 'right'";
        return false;
    }
    uint64_t v;
    if (!dialog && !idArg(a[0], why))
        return false;
    return dialog || NumberArg(a[1], kMaxIndex, "a number", v, why);
}

bool checkAnswer(const std::vector<std::string> &a, std::string &why) {
    if (!count(a, "answer", 1, why))
        return false;
    if (a[0] != "ok" && a[0] != "cancel" && a[0] != "yes" && a[0] != "no") {
        why = "answer must be ok, cancel, yes or no";
        return false;
    }
    return true;
}

bool checkClose(const std::vector<std::string> &a, std::string &why) { return count(a, "close", 0, why); }

bool checkWait(const std::vector<std::string> &a, std::string &why) {
    // Tests the form first, so that a word that is no number gets the message on how to use the
    // step, while a number that is too large gets the range message from NumberArg.
    if (a.size() > 1 || (a.size() == 1 && (a[0].empty() || a[0].find_first_not_of("0123456789") != std::string::npos))) {
        why = "'wait' takes an optional number of milliseconds";
        return false;
    }
    uint64_t v;
    return a.empty() || NumberArg(a[0], kMaxWaitMs, "a number of milliseconds", v, why);
}

bool checkExpect(const std::vector<std::string> &a, std::string &why) {
    if (a.empty()) {
        why = "'expect' needs log, box, title, window, field or state";
        return false;
    }
    const std::string &what = a[0];
    if (what == "log" || what == "box" || what == "title" || what == "window") {
        if (a.size() != 2) {
            why = "'expect " + what + "' takes one text";
            return false;
        }
        return true;
    }
    if (what == "field" || what == "state") {
        uint64_t v;
        // The limit here is the largest 64-bit value, so this asks only whether the word is a
        // number. idArg then applies the real limit and can say that the id is out of range.
        if (a.size() != 3 || !ParseNumber(a[1], ~0ull, v)) {
            why = "'expect " + what + "' takes a control id and one word";
            return false;
        }
        if (!idArg(a[1], why))
            return false;
        if (what == "state" && a[2] != "enabled" && a[2] != "disabled" && a[2] != "checked" &&
            a[2] != "unchecked") {
            why = "state must be enabled, disabled, checked or unchecked";
            return false;
        }
        return true;
    }
    why = "unknown expectation '" + what + "'";
    return false;
}

// Writes seven bits per byte, lowest first, with the top bit set on all but the last byte. 300
// becomes 0xAC 0x02: the low seven bits are 0x2C, and 2 is left over. Next undoes this.
void putVarint(std::string &out, uint32_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

} // namespace

// The one place that ties a verb to its usage text, its check and the Runner method that carries
// it out. The table is static, so the row pointers kept in steps stay valid. "check" and "uncheck"
// share one Runner method.
const std::vector<StepRow> &StepTable() {
    static const std::vector<StepRow> table = {
        {"menu", "ID", checkMenu, &Runner::Menu},
        {"set", "ID TEXT", checkSet, &Runner::Set},
        {"check", "ID", checkCheck, &Runner::Check},
        {"uncheck", "ID", checkUncheck, &Runner::Check},
        {"select", "ID N...", checkSelect, &Runner::Select},
        {"dblclick", "ID N [right], dialog [right]", checkDblclick, &Runner::Dblclick},
        {"press", "ID", checkPress, &Runner::Press},
        {"answer", "ok|cancel|yes|no", checkAnswer, &Runner::Answer},
        {"close", "", checkClose, &Runner::Close},
        {"wait", "[MS]", checkWait, &Runner::Wait},
        {"expect", "log|box|title|window TEXT, field ID TEXT, state ID WORD", checkExpect, &Runner::Expect},
    };
    return table;
}

const StepRow *FindStep(std::string_view name) {
    for (const StepRow &r : StepTable())
        if (name == r.name)
            return &r;
    return nullptr;
}

// Accepts plain decimal digits only, with no sign or spaces. value is written on success alone.
bool ParseNumber(std::string_view s, uint64_t max, uint64_t &value) {
    // The largest 64-bit number has 20 digits, so a longer word is refused, even one with leading
    // zeros.
    if (s.empty() || s.size() > 20)
        return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        unsigned d = static_cast<unsigned>(c - '0');
        // Tests before multiplying, as v * 10 + d would wrap round unnoticed. With v at
        // 1844674407370955161, a last digit of 5 just fits and 6 is refused.
        if (v > (~0ull - d) / 10)
            return false;
        v = v * 10 + d;
    }
    if (v > max)
        return false;
    value = v;
    return true;
}

bool NumberArg(const std::string &word, uint64_t max, const char *what, uint64_t &value, std::string &why) {
    if (ParseNumber(word, max, value))
        return true;
    bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    // Digits, with or without a minus sign, were meant as a number and get the range message, so
    // "-3" is out of range while "3x" is not a number.
    if (digits || (word.size() > 1 && word[0] == '-' && word.find_first_not_of("0123456789", 1) == std::string::npos))
        why = "'" + word + "' is out of range (0 to " + std::to_string(max) + ")";
    else
        why = "'" + word + "' is not " + what;
    return false;
}

// Splits a line into words. A # begins a comment only where a word could start, so a#b is one
// word. An empty or comment line succeeds with no words.
bool Lex(std::string_view line, std::vector<std::string> &words, std::string &why) {
    words.clear();
    if (line.size() > kMaxLine) {
        why = "the line is longer than " + std::to_string(kMaxLine) + " bytes";
        return false;
    }
    if (line.find('\0') != std::string_view::npos) {
        why = "a NUL character in the line";
        return false;
    }
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (blank(c)) {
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
                // A backslash escapes only a quote or another backslash. Before any other
                // character it stands for itself, so "C:\temp" keeps its backslash.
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
            if (i < line.size() && !blank(line[i])) {
                why = "a quoted text must stand alone as a word";
                return false;
            }
        } else {
            // Inside a bare word, quotes, backslashes and # have no special meaning; it ends at
            // the next blank.
            while (i < line.size() && !blank(line[i]))
                w += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

// With an empty line it returns true and leaves out untouched, so callers must look at empty
// before they use the step.
bool ParseLine(int lineNo, std::string_view line, Step &out, bool &empty, std::string &why) {
    std::vector<std::string> words;
    if (!Lex(line, words, why))
        return false;
    empty = words.empty();
    if (empty)
        return true;
    const StepRow *row = FindStep(words[0]);
    if (row == nullptr) {
        why = "unknown step '" + words[0] + "'";
        return false;
    }
    out.line = lineNo;
    out.row = row;
    out.verb = words[0];
    out.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    if (!row->check(out.args, why))
        return false;
    size_t b = line.find_first_not_of(" \t");
    size_t e = line.find_last_not_of(" \t\r");
    // Only the blanks at the ends are cut. A comment behind the step stays in the source, and Lex
    // skips it again on the second parse. There is at least one word here, so both positions were
    // found.
    out.source = std::string(line.substr(b, e - b + 1));
    return true;
}

// Each step is stored as the varint distance from the previous step's
// line, then its trimmed source and a NUL (which no line holds); a step
// never straddles two chunks.
bool Program::AddLine(int lineNo, std::string_view line, std::string &why) {
    Step s;
    bool empty = false;
    if (!ParseLine(lineNo, line, s, empty, why))
        return false;
    if (empty)
        return true;
    std::string rec;
    putVarint(rec, static_cast<uint32_t>(lineNo - lastLine_));
    rec += s.source;
    rec += '\0';
    // A chunk is only filled up to the room reserved for it, so appending never moves it. A record
    // larger than kChunk gets a chunk of its own size.
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < rec.size()) {
        chunks_.emplace_back();
        chunks_.back().reserve(std::max(kChunk, rec.size()));
    }
    chunks_.back() += rec;
    lastLine_ = lineNo;
    return true;
}

// Counts the room reserved, not just the part in use.
size_t Program::Bytes() const {
    size_t n = 0;
    for (const auto &c : chunks_)
        n += c.capacity();
    return n;
}

// Stops at the first bad line, but the steps before it stay in the program. nextLine is set only
// on success and badLine only on failure.
bool Program::AddText(std::string_view text, int firstLine, int &nextLine, int &badLine, std::string &why) {
    int lineNo = firstLine;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!AddLine(lineNo, line, why)) {
            badLine = lineNo;
            return false;
        }
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
        ++lineNo;
    }
    nextLine = lineNo + 1;
    return true;
}

// Takes steps in the order they were added, each one once. False means that there is none at the
// moment: a step added later can still be fetched.
bool Program::Next(Step &s) {
    while (!chunks_.empty() && pos_ >= chunks_.front().size()) {
        if (chunks_.size() == 1)
            return false; // the last chunk: later steps may still go into it
        chunks_.pop_front(); // every step of it was taken: its room goes back
        pos_ = 0;
    }
    if (chunks_.empty())
        return false;
    const std::string &data = chunks_.front();
    uint32_t delta = 0;
    for (int shift = 0; pos_ < data.size(); shift += 7) {
        unsigned char b = static_cast<unsigned char>(data[pos_++]);
        delta |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    // The search starts behind the distance bytes, because a distance of 0 would itself be a NUL.
    // AddLine ends each record with one, so it is found.
    size_t end = data.find('\0', pos_);
    std::string_view src(data.data() + pos_, end - pos_);
    int line = stepLine_ + static_cast<int>(delta);
    stepLine_ = line;
    bool empty = false;
    std::string why;
    ParseLine(line, src, s, empty, why); // it parsed when it was added
    pos_ = end + 1;
    return true;
}

// Reads until the end of the input, in blocks, so a pipe works as well as a file. Steps added
// before a failure stay in the program, and badLine is 0 when all went well.
bool ReadScript(int fd, Program &prog, int &badLine, std::string &why) {
    std::string carry;
    std::vector<char> buf(64 * 1024);
    int lineNo = 1;
    badLine = 0;
    for (;;) {
        ssize_t n = read(fd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            badLine = lineNo;
            why = std::string("cannot read it: ") + strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        size_t start = 0;
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            if (buf[i] != '\n')
                continue;
            std::string_view part(buf.data() + start, i - start);
            bool ok;
            if (carry.empty()) {
                ok = prog.AddLine(lineNo, part, why);
            } else {
                // The line began in an earlier block. If one block ends in "set 4" and the next
                // begins with "2 x" and a line break, the line added is "set 42 x".
                carry.append(part);
                ok = prog.AddLine(lineNo, carry, why);
                carry.clear();
            }
            if (!ok) {
                badLine = lineNo;
                return false;
            }
            ++lineNo;
            start = i + 1;
        }
        carry.append(buf.data() + start, static_cast<size_t>(n) - start);
        // Checked after each block, so that input without line breaks cannot make carry grow
        // without limit.
        if (carry.size() > kMaxLine) {
            badLine = lineNo;
            why = "the line is longer than " + std::to_string(kMaxLine) + " bytes";
            return false;
        }
    }
    // The last line may lack its line break and is still waiting in carry.
    if (!carry.empty() && !prog.AddLine(lineNo, carry, why)) {
        badLine = lineNo;
        return false;
    }
    return true;
}

} // namespace vxwin::script
