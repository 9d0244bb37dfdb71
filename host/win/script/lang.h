// The script language: the lexer, the table of steps (name, arguments,
// check, run) and the compact store of a parsed script.  Nothing here
// knows the window system: the steps run through a Runner, which the
// script face implements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vxwin::script {

// Lines longer than this are refused (with their line number).
constexpr size_t kMaxLine = 64 * 1024;
// The longest `wait` (one hour).
constexpr uint64_t kMaxWaitMs = 3600000;
// The largest control or command id, and list item index.
constexpr uint64_t kMaxId = 0xFFFFFFFFu;
constexpr uint64_t kMaxIndex = 32766;

struct Step;

// What runs the steps; one member per row of the table.
class Runner {
public:
    virtual ~Runner() = default;
    virtual void Menu(const Step &s) = 0;
    virtual void Set(const Step &s) = 0;
    virtual void Check(const Step &s) = 0;   // check and uncheck
    virtual void Select(const Step &s) = 0;
    virtual void Dblclick(const Step &s) = 0;
    virtual void Press(const Step &s) = 0;
    virtual void Answer(const Step &s) = 0;
    virtual void Close(const Step &s) = 0;
    virtual void Wait(const Step &s) = 0;
    virtual void Expect(const Step &s) = 0;
};

// One row of the table: the step's name, its arguments as the error
// messages and the documentation show them, the check of its words (false
// with the reason), and what runs it.
struct StepRow {
    const char *name;
    const char *args;
    bool (*check)(const std::vector<std::string> &args, std::string &why);
    void (Runner::*run)(const Step &s);
};

// The table, and the row of a name (null when there is none).
const std::vector<StepRow> &StepTable();
const StepRow *FindStep(std::string_view name);

// A parsed step.  source is the line as written, blanks trimmed.
struct Step {
    int line = 0;
    const StepRow *row = nullptr;
    std::string verb;
    std::vector<std::string> args;
    std::string source;
};

// Splits one line into words: false with the reason on bad quoting, a NUL
// in the line or a line over kMaxLine.
bool Lex(std::string_view line, std::vector<std::string> &words, std::string &why);

// Parses one line: false with the reason when it does not parse; true with
// empty set when the line holds no step (blank or comment).
bool ParseLine(int lineNo, std::string_view line, Step &out, bool &empty, std::string &why);

// A decimal number of digits alone, at most max.
bool ParseNumber(std::string_view s, uint64_t max, uint64_t &value);
// The same for arguments: false with "'X' is not ..." or "'X' is out of
// range (0 to MAX)" as the reason.
bool NumberArg(const std::string &word, uint64_t max, const char *what, uint64_t &value, std::string &why);

// The steps of a script, kept compact (each as its line number and its
// trimmed source, parsed again when it runs) so that a script takes about
// its own size in memory: in chunks of 1 MiB that are never moved, and
// freed as their steps are taken.  Lines are added as they are read,
// steps are taken in order.
class Program {
public:
    // Adds one line (without its newline): false with the reason when it
    // does not parse (nothing is added then).
    bool AddLine(int lineNo, std::string_view line, std::string &why);
    // Adds several lines (split at "\n"), the first numbered firstLine: false
    // with the bad line's number and the reason (lines before it stay).
    bool AddText(std::string_view text, int firstLine, int &nextLine, int &badLine, std::string &why);
    bool Empty() const { return chunks_.empty() || (chunks_.size() == 1 && pos_ >= chunks_.front().size()); }
    // Takes the next step: false when none is left.
    bool Next(Step &s);
    // The bytes the stored steps hold (their chunks' room).
    size_t Bytes() const;

private:
    static constexpr size_t kChunk = 1024 * 1024;
    std::deque<std::string> chunks_;
    size_t pos_ = 0; // in the first chunk
    int lastLine_ = 0; // of the last step added
    int stepLine_ = 0; // of the last step taken
};

// Reads a script from a file descriptor line by line into prog.  On an
// error, false with the line number (0 when none applies) and the reason.
bool ReadScript(int fd, Program &prog, int &badLine, std::string &why);

} // namespace vxwin::script
