// The program and vxspl as a user runs them: help and version, no display,
// how a --fresh drive C goes away however the program ends, the store
// closed at the end, bad script files, script runs that give the same
// transcript every time, and the JUnit report.
#include "temp_root.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The status stays -1 until a command has been run, a value that no exit status can be mistaken
// for.
struct Result {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, so a missing report or state file shows up
// as a failed search in the caller, not as an exception.
std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A folder of the test's own, holding TMPDIR for the program, so that the
// temporary drives C it makes can be counted.
class Program : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works with an empty folder
    // name.
    void SetUp() override {
        dir_ = MakeTempRoot("prnprobe-program-test");
        ASSERT_FALSE(dir_.empty());
        mkdir((dir_ + "/tmp").c_str(), 0755);
    }
    void TearDown() override { RemoveTempRoot(dir_); }

    // Runs a shell command line with TMPDIR set to the test's folder.
    Result sh(const std::string &cmd) {
        // The command follows env, so it may start with a program, another env or timeout, but not
        // with a shell builtin. The redirections bind to the last command of the line, and both
        // files are overwritten by each run. Paths go in unquoted, so the folder's name must hold
        // no blanks or shell characters.
        std::string full = "env TMPDIR=" + dir_ + "/tmp " + cmd + " > " + dir_ + "/out 2> " + dir_ + "/err";
        int rc = std::system(full.c_str());
        Result r;
        // A program killed by a signal may show up as a signalled shell or as a shell exiting with
        // 128 plus the signal number. Both come out the same here, for example 143 for SIGTERM
        // (15).
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
        r.out = slurp(dir_ + "/out");
        r.err = slurp(dir_ + "/err");
        return r;
    }
    // The options are pasted in as they are, so one string may hold several words or replace
    // --fresh with a named root.
    Result script(const std::string &text, const std::string &opts = "--fresh") {
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the program starts. Writing a std::string also keeps any NUL inside it.
        std::ofstream(dir_ + "/s.pps") << text;
        return sh(std::string(PRNPROBE_BIN) + " " + opts + " --script " + dir_ + "/s.pps");
    }
    // The drives C made in the temporary folder the program used (the GUI
    // toolkit may leave a runtime folder of its own there).
    std::set<std::string> tmpEntries() {
        std::set<std::string> names;
        if (DIR *d = opendir((dir_ + "/tmp").c_str())) {
            while (dirent *e = readdir(d))
                if (strncmp(e->d_name, "prnprobe-", 9) == 0)
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }
    // Holds everything a test makes: tmp, the captured out and err, the script s.pps and any named
    // root. A second run in the same test replaces the captured output, which is why sh() returns
    // copies.
    std::string dir_;
};

TEST_F(Program, HelpAndVersionGoToStandardOutputWithStatusZero) {
    struct Case {
        std::string cmd, want;
    } cases[] = {
        {std::string(PRNPROBE_BIN) + " --help", "usage: prnprobe"},
        {std::string(PRNPROBE_BIN) + " --version", "prnprobe "},
        {std::string(VXSPL_BIN) + " --help", "usage: vxspl"},
        {std::string(VXSPL_BIN) + " --version", "vxspl "},
        {std::string(VXSPL_BIN) + " submit --help", "submit QUEUE FILE"},
        {std::string(VXSPL_BIN) + " printer --help", "printer PORT"},
        {std::string(VXSPL_BIN) + " --root /nonexistent/x jobs --help", "jobs QUEUE"},
    };
    for (auto &c : cases) {
        Result r = sh(c.cmd);
        EXPECT_EQ(r.status, 0) << c.cmd << "\n" << r.err;
        EXPECT_NE(r.out.find(c.want), std::string::npos) << c.cmd << "\n" << r.out;
        EXPECT_EQ(r.err, "") << c.cmd;
    }
    // One case above asks for help on a command with a root that does not exist. Help has to be
    // answered before the root is opened or made.
    EXPECT_NE(access("/nonexistent/x", F_OK), 0);
}

TEST_F(Program, WithoutADisplayTheWindowIsRefusedAndNothingIsMade) {
    std::string root = dir_ + "/root";
    // The first round leaves the choice of platform to the toolkit, the second names one that
    // needs a display. The inner env removes the variables first and then sets the one given, so
    // the tester's own desktop has no influence.
    for (std::string platform : {"", "QT_QPA_PLATFORM=xcb"}) {
        Result r = sh("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + platform + " " + PRNPROBE_BIN +
                   " --root " + root);
        EXPECT_EQ(r.status, 2) << platform;
        EXPECT_NE(r.err.find("the window needs a display"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--script FILE runs without one"), std::string::npos) << r.err;
        // The display is checked before the drive is set up, so a refused start leaves no folder
        // behind, either at a named root or, below, in the temporary folder.
        EXPECT_NE(access(root.c_str(), F_OK), 0) << "the root was made";
        r = sh("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + platform + " " + PRNPROBE_BIN + " --fresh");
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(tmpEntries().empty());
    }
    // A display named but not answering is no display either.
    Result r = sh("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 " + std::string(PRNPROBE_BIN) + " --fresh");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("the window needs a display"), std::string::npos) << r.err;
}

TEST_F(Program, AFreshRootGoesAwayHoweverTheRunEnds) {
    // Each case starts with this query, so the spooler's store has been used before the run ends
    // in its own way.
    const char *queueQuery = "menu 276\nset 380 VXQUEUE1\npress 1\n";
    struct Case {
        // The exit statuses used throughout are 0 for a completed script, 1 for an expectation
        // that did not hold and 2 for a script or usage error.
        std::string script;
        int status;
    } cases[] = {
        {queueQuery, 0},                                   // the end of the script
        {std::string(queueQuery) + "menu 2\nmenu 3\n", 0}, // Quit (DosExit)
        {std::string(queueQuery) + "menu 3\npress 77\n", 2}, // a script error
        {std::string(queueQuery) + "expect log \"no such line\"\n", 1},
    };
    for (auto &c : cases) {
        Result r = script(c.script);
        EXPECT_EQ(r.status, c.status) << c.script << r.err;
        // Without this line in the output, an early failure with the right status could pass
        // although the drive was never really used.
        EXPECT_NE(r.out.find("Queue info: name- VXQUEUE1"), std::string::npos) << r.out;
        EXPECT_TRUE(tmpEntries().empty()) << c.script;
    }
}

TEST_F(Program, KeepLeavesTheFreshRootAndSaysWhere) {
    Result r = script("menu 276\nset 380 VXQUEUE1\npress 1\n", "--fresh --keep");
    EXPECT_EQ(r.status, 0) << r.err;
    auto left = tmpEntries();
    // Fatal on purpose: the next line dereferences the first entry, which an empty set does not
    // have.
    ASSERT_EQ(left.size(), 1u);
    std::string root = dir_ + "/tmp/" + *left.begin();
    EXPECT_NE(r.err.find("kept in " + root), std::string::npos) << r.err;
    // The store was closed: its database alone, no write-ahead log files.
    EXPECT_EQ(access((root + "/SPOOL/SPOOL.DB").c_str(), F_OK), 0);
    // SQLite removes the -wal and -shm files when the last connection closes in order, so finding
    // either one would mean that the program ended with the store still open.
    EXPECT_NE(access((root + "/SPOOL/SPOOL.DB-wal").c_str(), F_OK), 0);
    EXPECT_NE(access((root + "/SPOOL/SPOOL.DB-shm").c_str(), F_OK), 0);
    // A named root together with --keep is refused, with or without --fresh.
    EXPECT_EQ(script("", "--root /x --fresh --keep").status, 2);
    EXPECT_EQ(script("", "--root " + root + " --keep").status, 2);
}

TEST_F(Program, TheStoreIsClosedWhenTheProgramEndsWithAnError) {
    std::string root = dir_ + "/root";
    // The script fails while the dialog opened by "menu 3" is still up. A named root is used
    // because it stays after the run, so the closed store can be looked at.
    Result r = script("menu 276\nset 380 VXQUEUE1\npress 1\nmenu 3\npress 77\n", "--root " + root);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(access((root + "/SPOOL/SPOOL.DB").c_str(), F_OK), 0);
    EXPECT_NE(access((root + "/SPOOL/SPOOL.DB-wal").c_str(), F_OK), 0);
    EXPECT_NE(access((root + "/SPOOL/SPOOL.DB-shm").c_str(), F_OK), 0);
}

TEST_F(Program, SignalsEndTheWindowAndRemoveItsFreshRoot) {
    for (int sig : {SIGTERM, SIGINT}) {
        // The program is started directly and not through sh(), because the signal must reach the
        // program itself and the parent must see its own wait status, not that of a shell.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            freopen("/dev/null", "w", stderr);
            execl(PRNPROBE_BIN, PRNPROBE_BIN, "--fresh", static_cast<char *>(nullptr));
            // Reached only if execl fails. _exit leaves at once, so the copy of the test process
            // does not run the test framework's exit handlers or flush its buffers a second time.
            _exit(127);
        }
        // The root exists once the program has started (a slow machine, a
        // sanitizer build, may take seconds to get there).
        for (int i = 0; i < 2000 && tmpEntries().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The wait above gives up after 2000 rounds of 10 ms, about 20 seconds. This check is not
        // fatal, so the child is still signalled and reaped when no root has appeared.
        EXPECT_EQ(tmpEntries().size(), 1u);
        kill(pid, sig);
        int st = 0;
        waitpid(pid, &st, 0);
        // The program has to die of the signal itself after cleaning up. An ordinary exit, even
        // with status 143, would not count, since WIFSIGNALED is false for it.
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << st;
        EXPECT_TRUE(tmpEntries().empty()) << "signal " << sig;
    }
}

// The NUL case is cut at 15 bytes: 7 for the first line with its newline, 7 for "press 1" and the
// NUL itself, so the last newline is left out. The last case shows that the length limit holds for
// comment lines too.
TEST_F(Program, BadScriptFilesAreRefusedWithTheirLine) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"menu 3\npress 1\nwait 9999999999\n", "script line 3: '9999999999' is out of range (0 to 3600000)"},
        {"menu 4294967299\n", "script line 1: '4294967299' is out of range (0 to 4294967295)"},
        {"wait -5\n", "script line 1: 'wait' takes an optional number of milliseconds"},
        {std::string("menu 3\npress 1\0\n", 15), "script line 2: a NUL character in the line"},
        {"menu 3\npress 1\n# " + std::string(70000, 'x') + "\n", "script line 3: the line is longer than 65536 bytes"},
    };
    for (auto &c : cases) {
        Result r = script(c.text);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("prnprobe: " + c.message), std::string::npos) << r.err;
        // The valid steps before the bad line must not have run: the whole file is parsed before
        // the first step is carried out.
        EXPECT_EQ(r.out, "");
    }
    // A folder is a suite; one without scripts cannot run.
    std::string empty = dir_ + "/empty";
    // The folder exists but is empty, so the refusal is about the missing scripts and not about
    // the path.
    mkdir(empty.c_str(), 0755);
    Result r = sh(std::string(PRNPROBE_BIN) + " --fresh --script " + empty);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read script " + empty + ": it holds no *.pps script"), std::string::npos) << r.err;
    EXPECT_TRUE(tmpEntries().empty());
    std::string root = dir_ + "/never";
    r = script("bogus\n", "--root " + root);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(access(root.c_str(), F_OK), 0) << "a script that does not parse made its root";
}

// A query's result window opens while the next modal dialog may already be
// up: every press still reaches the dialog, the same way on every run.
TEST_F(Program, RepeatedQueriesWithoutWaitGiveTheSameTranscriptEveryRun) {
    // There is no "wait" between the 60 rounds, so a result window can open while the next round's
    // dialog is already up.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "menu 8335\npress 1\n";
    Result first = script(text);
    ASSERT_EQ(first.status, 0) << first.err;
    size_t windows = 0;
    // The search goes on one character past each match, so every result window in the transcript
    // is counted once.
    for (size_t at = 0; (at = first.out.find("window 10001 \"PrtQuery\"", at)) != std::string::npos; ++at)
        ++windows;
    EXPECT_EQ(windows, 60u);
    for (int run = 0; run < 2; ++run) {
        Result again = script(text);
        EXPECT_EQ(again.status, 0) << again.err;
        // The comparison is byte for byte, so nothing that differs between runs, such as a time or
        // the name of the temporary drive, may reach the transcript.
        EXPECT_EQ(again.out, first.out);
    }
}

TEST_F(Program, JunitReportsEachExpectationAndLeavesTheTranscriptAlone) {
    // Only the two "expect" lines become test cases; "menu" and "press" do not. The second one
    // fails on purpose, and its text holds quotes, angle brackets and an ampersand to exercise the
    // XML escaping.
    std::string text = "menu 3\n"
                       "expect field 1 \"~OK\"\n"
                       "expect field 1 \"<OK & more>\"\n"
                       "press 1\n";
    Result plain = script(text);
    Result withReport = script(text, "--fresh --junit " + dir_ + "/report.xml");
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(withReport.status, 1);
    // Asking for a report must not add, drop or reorder anything on standard output.
    EXPECT_EQ(withReport.out, plain.out);
    std::string xml = slurp(dir_ + "/report.xml");
    EXPECT_NE(xml.find("tests=\"2\" failures=\"1\" errors=\"0\""), std::string::npos) << xml;
    // An expectation that held is a self-closing element, while the failed one below stays open to
    // hold its failure element.
    EXPECT_NE(xml.find("<testcase classname=\"" + dir_ + "/s.pps\" name=\"line 2: expect field 1 &quot;~OK&quot;\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("name=\"line 3: expect field 1 &quot;&lt;OK &amp; more&gt;&quot;\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<failure message=\"control shows &quot;~OK&quot;\">"), std::string::npos) << xml;

    // A script error is in the report too.
    Result bad = script("menu 3\nexpect field 1 \"~OK\"\npress 77\n", "--fresh --junit " + dir_ + "/report.xml");
    EXPECT_EQ(bad.status, 2);
    xml = slurp(dir_ + "/report.xml");
    // The step that stopped the script gets a test case of its own: one passed expectation and one
    // error make two tests. It counts as an error, not as a failure.
    EXPECT_NE(xml.find("tests=\"2\" failures=\"0\" errors=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("name=\"line 3: press 77\">\n      <error message=\"dialog 400 has no control 77\">"),
              std::string::npos)
        << xml;
    // A report that cannot be written stops the run before it starts.
    Result nowhere = script("menu 3\npress 1\n", "--fresh --junit " + dir_ + "/no/such/dir/r.xml");
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_EQ(nowhere.out, "");
    Result alone = sh(std::string(PRNPROBE_BIN) + " --fresh --junit " + dir_ + "/r.xml");
    EXPECT_EQ(alone.status, 2); // --junit without --script
    EXPECT_NE(alone.err.find("--junit goes with --script"), std::string::npos) << alone.err;
}

} // namespace

namespace {

// Status 2 stands for a command line that is wrong in itself, status 1 for a well-formed request
// that the spooler turned down. Positions in messages count from 1, so in "01zz" the first bad
// digit is at 3.
TEST_F(Program, VxsplSaysWhichArgumentIsWrongAndWhy) {
    // The blanks at both ends let the string sit between the program's name and the arguments
    // without further separators.
    std::string root = " --root " + dir_ + "/c ";
    struct Case {
        std::string args, message;
        int status;
    } cases[] = {
        {"bidi-answer LPT1 0x800B 0100000", "'0100000' has an odd number of hexadecimal digits (7)", 2},
        {"bidi-answer LPT1 0x800B 01zz", "'z' at position 3 is not a hexadecimal digit", 2},
        {"bidi-answer LPT1 0x80QB 01", "'0x80QB' is not a command number", 2},
        {"bidi-answer LPT1 0x800B 01 --rc 99999999999", "--rc: '99999999999' is not a number", 2},
        {"bidi-answer LPT1 0x800B 01 --colour 1", "unknown option '--colour'", 2},
        {"frobnicate", "unknown command 'frobnicate'", 2},
        {"--frobnicate", "unknown option '--frobnicate'", 2},
        {"hold VXQUEUE1 x", "'x' is not a job id", 2},
        {"submit VXQUEUE1 f --colour red", "unknown option '--colour'", 2},
        {"printer LPT1 get online", "unknown word 'get'", 2},
        {"printer NOSUCH", "the spooler has no port, printer or queue of that name (rc = 2152)", 1},
        {"printer NOSUCH set online 0", "the spooler has no port, printer or queue of that name (rc = 2152)", 1},
    };
    for (auto &c : cases) {
        Result r = sh(std::string(VXSPL_BIN) + root + c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // Errors go to standard error alone, so a script that reads the output never takes a
        // message for a result.
        EXPECT_EQ(r.out, "") << c.args;
    }
    // An unknown port is not invented: nothing is filed for it.
    EXPECT_NE(access((dir_ + "/c/SPOOL/PRINTERS/NOSUCH.TXT").c_str(), F_OK), 0);
    // The README's own examples are valid as printed.
    for (std::string ok : {"printer LPT1 set online 0", "bidi-answer LPT1 0x800B 01000000", "printer LPT1"}) {
        Result r = sh(std::string(VXSPL_BIN) + root + ok);
        EXPECT_EQ(r.status, 0) << ok << "\n" << r.err;
    }
}

} // namespace

namespace {

TEST_F(Program, TheVirtualPrintersStateFileIsCheckedAndNeverReadForever) {
    std::string root = dir_ + "/c";
    std::string vx = std::string(VXSPL_BIN) + " --root " + root + " ";
    // This first run leaves a state file with the factory values, which the edits below start
    // from.
    ASSERT_EQ(sh(vx + "printer LPT1").status, 0);
    std::string file = root + "/SPOOL/PRINTERS/LPT1.TXT";
    // Bad values, a malformed line and a missing key: each reported, the
    // factory value used.
    std::string text = slurp(file);
    // The ASSERT inside only leaves the lambda, so it reports a missing line without stopping the
    // test. The patterns include the newlines on both sides, so that only a whole line can match.
    auto replace = [&](const std::string &from, const std::string &to) {
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("\nonline = 1\n", "\nonline = 7\n");
    replace("\ndelay = 0\n", "\ndelay = 99999999999\n");
    // Leaving a single newline takes out the whole line, so the key is missing and not merely
    // empty.
    replace("\nbusy = 0\n", "\n");
    text += "no equals sign here\n";
    std::ofstream(file, std::ios::trunc) << text;
    Result r = sh(vx + "printer LPT1");
    // A damaged value is not an error: the command succeeds, and the warnings come on standard
    // output together with the state.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\" is not a \"key = value\" line; it is skipped"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": online = 7 is not 0 or 1; the factory value 1 is used"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": delay = 99999999999 is not a number from 0 to 0xFFFFFFFF; the factory value 0 is used"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("# warning: key busy is missing; the factory value 0 is used"), std::string::npos) << r.out;
    // The state shown has the factory values and not the 7 and 99999999999 that were put into the
    // file.
    EXPECT_NE(r.out.find("\nonline = 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ndelay = 0\n"), std::string::npos) << r.out;

    // Files that are not regular or too large are refused at once, and left as they are.
    struct Case {
        std::string make, why;
    } cases[] = {
        {"mkfifo " + file, "is a FIFO, not a regular file"},
        {"ln -s /dev/zero " + file, "is a character device, not a regular file"},
        {"head -c 2000000 /dev/zero | tr '\\\\0' a > " + file, "holds 2000000 bytes, more than the 1048576"},
    };
    // The query is made from the program's side as well. Its script passes only if the result
    // window shows the error code, so the refused file has to come back as an ordinary failed
    // query and not as a crash or a hang.
    std::ofstream(dir_ + "/q.pps") << "menu 8335\npress 1\nwait\nexpect window \"PrtQuery rc=21\"\n";
    for (auto &c : cases) {
        // The old entry has to go first. mkfifo and ln refuse a name already in use, and the
        // redirection of the last case would follow the link and write to the device.
        unlink(file.c_str());
        ASSERT_EQ(std::system(c.make.c_str()), 0) << c.make;
        // If the command hangs, timeout ends it after 20 seconds with status 124, so the test
        // fails instead of standing still.
        Result shown = sh("timeout 20 " + vx + "printer LPT1");
        EXPECT_EQ(shown.status, 1) << c.make;
        EXPECT_NE(shown.err.find(c.why), std::string::npos) << shown.err;
        // Setting a value has to be refused like reading one, since it would otherwise write a new
        // state over the file.
        Result set = sh("timeout 20 " + vx + "printer LPT1 set online 0");
        EXPECT_EQ(set.status, 1) << c.make;
        Result query = sh("timeout 20 " + std::string(PRNPROBE_BIN) + " --root " + root + " --script " + dir_ + "/q.pps");
        EXPECT_EQ(query.status, 0) << c.make << "\n" << query.out << query.err;
        struct stat st;
        // lstat looks at the link itself; stat would follow it to the device.
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        // A FIFO or a link is not a regular file, and the big file still has its 2000000 bytes. A
        // regular file smaller than that could only be a new state file written in its place.
        EXPECT_FALSE(S_ISREG(st.st_mode) && st.st_size < 2000000) << "the refused file was replaced";
    }
    unlink(file.c_str());
}

} // namespace

namespace {

TEST_F(Program, VxsplSubmitSaysWhyAJobIsRefusedAndCutsNothing) {
    std::string vx = std::string(VXSPL_BIN) + " --root " + dir_ + "/c ";
    std::ofstream(dir_ + "/f.txt") << "some text\n";
    struct Case {
        std::string args, message;
        int status;
    } cases[] = {
        {"submit VXQUEUE1 " + dir_ + "/f.txt --user " + std::string(33, 'u'),
         "the user name is 33 characters; a job's user field takes at most 32", 2},
        {"submit VXQUEUE1 " + dir_ + "/f.txt --user 'two words'", "the user name must be one word", 2},
        {"submit VXQUEUE1 " + dir_ + "/f.txt --doc " + std::string(260, 'd'),
         "the document name is 260 characters; it may have at most 259", 2},
        {"submit VXQUEUE1 " + dir_, "it is a directory, not a file", 1},
        {"submit NOSUCHQ " + dir_ + "/f.txt", "(queue not found)", 1},
    };
    for (auto &c : cases) {
        Result r = sh(vx + c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Nothing was queued by the refused ones; names at their limits go in whole
    // and the columns stay aligned.
    std::string user(32, 'u');
    Result ok = sh(vx + "submit VXQUEUE1 " + dir_ + "/f.txt --user " + user + " --doc report");
    ASSERT_EQ(ok.status, 0) << ok.err;
    // The first accepted job gets number 1, so none of the refused ones took a number.
    EXPECT_EQ(ok.out, "1\n");
    Result jobs = sh(vx + "jobs VXQUEUE1");
    ASSERT_EQ(jobs.status, 0);
    std::istringstream lines(jobs.out);
    std::string head, row;
    std::getline(lines, head);
    std::getline(lines, row);
    // With 32 characters the user name is at its limit, and one blank still separates it from the
    // document name.
    EXPECT_NE(row.find(" " + user + " report"), std::string::npos) << jobs.out;
    // The heading and the value start at the same offset, so a name of full length has not pushed
    // the last column to the right.
    EXPECT_EQ(head.find("DOCUMENT"), row.find("report")) << jobs.out;
    // There must be no third line: the list holds the accepted job and nothing from the refused
    // ones.
    EXPECT_FALSE(std::getline(lines, row)) << jobs.out;
}

TEST_F(Program, StoreFailuresNameThePathAndTheCause) {
    std::string root = dir_ + "/c";
    std::string db = root + "/SPOOL/SPOOL.DB";
    // Two ways for the store to be unusable: 8192 random bytes where the database belongs, and a
    // folder of that name.
    struct Case {
        std::string make, cause;
    } cases[] = {
        {"mkdir -p " + root + "/SPOOL && head -c 8192 /dev/urandom > " + db, "the file is not a database, or it is damaged"},
        {"mkdir -p " + db, "a folder stands where the database file should be"},
    };
    for (auto &c : cases) {
        // Clears what the previous case left, since a file and a folder cannot both be made at the
        // same path.
        std::system(("rm -rf " + root).c_str());
        ASSERT_EQ(std::system(c.make.c_str()), 0);
        Result r = sh(std::string(VXSPL_BIN) + " --root " + root + " queues");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("the spooler's store cannot be reached"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("vxspl: " + db + ": " + c.cause), std::string::npos) << r.err;
    }
    // The root is now a plain file, so no folder can be made beneath it. The failure comes before
    // the store is reached and has a message of its own.
    std::system(("rm -rf " + root + " && touch " + root).c_str());
    Result r = sh(std::string(VXSPL_BIN) + " --root " + root + "/sub queues");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot use " + root + "/sub as the host root: "), std::string::npos) << r.err;
}

} // namespace

namespace {

// Every example, run twice on fresh drives C, gives the same transcript
// (addresses the program prints included) and succeeds.
TEST_F(Program, EveryExampleGivesTheSameTranscriptOnEveryRun) {
    std::vector<std::string> examples;
    if (DIR *d = opendir(EXAMPLES_DIR)) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            // The length is checked first because the subtraction is unsigned: for "." it would
            // wrap to a huge position and compare would throw. A file called just ".pps" is left
            // out as well.
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".pps") == 0)
                examples.push_back(std::string(EXAMPLES_DIR) + "/" + n);
        }
        closedir(d);
    }
    // Without this, a folder that is empty or cannot be opened would let the loop below pass
    // without running anything.
    ASSERT_GE(examples.size(), 2u);
    for (const std::string &f : examples) {
        Result first = sh(std::string(PRNPROBE_BIN) + " --fresh --script " + f);
        Result second = sh(std::string(PRNPROBE_BIN) + " --fresh --script " + f);
        EXPECT_EQ(first.status, 0) << f << "\n" << first.err;
        EXPECT_EQ(first.out, second.out) << f;
    }
    EXPECT_TRUE(tmpEntries().empty());
}

} // namespace
