// prnprobe --script DIR: the scripts of a folder in name order, each on a
// fresh drive C or all on one --root, the transcripts under their headers,
// the suite's status, and one JUnit report with a test suite per script.
#include "temp_root.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built program as a child process and judges it by its exit status, its captured output
// and the files it leaves. Each test gets a temporary folder with s for the scripts and tmp as the
// child's TMPDIR. put writes a script and run starts the program from inside that folder, so
// relative paths in the options and in the expected messages start there. Scripts must be written
// before the run that is to see them, and every run overwrites out and err, which is why Result
// carries copies of their text.
std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The search resumes one character after each hit, so overlapping matches count: "aa" in "aaa"
// gives 2. The needle must not be empty, since that matches at every position and gives hay.size()
// + 1.
size_t count(const std::string &hay, const std::string &needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1))
        ++n;
    return n;
}

class Suite : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempRoot("prnprobe-suite-test");
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to build
        // paths such as "/s" from an empty folder name.
        ASSERT_FALSE(dir_.empty());
        mkdir((dir_ + "/s").c_str(), 0755);
        mkdir((dir_ + "/tmp").c_str(), 0755);
    }
    void TearDown() override { RemoveTempRoot(dir_); }

    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before a run reads it. A name with a folder in it needs that folder made first, because
    // ofstream creates none.
    void put(const std::string &name, const std::string &text) { std::ofstream(dir_ + "/s/" + name) << text; }

    struct Result {
        int status;
        std::string out, err;
    };
    Result run(const std::string &opts) {
        // opts is pasted in unquoted so that the shell splits it into separate arguments. The
        // redirections come after the cd, so out and err land in the test's folder.
        std::string cmd = "cd " + dir_ + " && env TMPDIR=" + dir_ + "/tmp " + PRNPROBE_BIN + " " + opts +
                          " > out 2> err";
        int rc = std::system(cmd.c_str());
        // system returns a wait status, not an exit code. A shell that did not exit normally
        // becomes -1, which matches none of the statuses the tests expect.
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(dir_ + "/out"), slurp(dir_ + "/err")};
    }
    std::string dir_;
};

// A job submitted by one script is seen by the next only when they share a root.
const char kSubmit[] = "menu 276\nset 380 \"VXQUEUE1\"\npress 1\nexpect log \"Job count in this queue is 0\"\n";
const char kAbout[] = "menu 3\nexpect field 1 \"~OK\"\npress 1\n";

TEST_F(Suite, ScriptsRunInNameOrderUnderTheirHeadersAndAllHeld) {
    // b is written before a, so the order checked below cannot come from the order in which the
    // files were made.
    put("b.pps", kAbout);
    put("a.pps", kSubmit);
    put("c.txt", "bogus\n"); // not a script of the suite
    mkdir((dir_ + "/s/inner").c_str(), 0755);
    put("inner/x.pps", "bogus\n"); // nor are those of folders inside it
    Result r = run("--script s --junit report.xml");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    size_t a = r.out.find("script \"s/a.pps\"\nmenu 276\n");
    size_t b = r.out.find("script \"s/b.pps\"\nmenu 3\ndialog 400 \"About Prnprobe\"\nok line 2");
    ASSERT_NE(a, std::string::npos) << r.out;
    ASSERT_NE(b, std::string::npos) << r.out;
    EXPECT_LT(a, b);
    // The first header may open the output with no newline before it, so the newline search misses
    // it. rfind at position 0 looks only at the very start and adds that one: 1 + 1 = 2.
    EXPECT_EQ(count(r.out, "\nscript ") + (r.out.rfind("script ", 0) == 0), 2u) << r.out;
    EXPECT_NE(r.out.find("\nsuite \"s\": 2 scripts, 2 held\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("failed"), std::string::npos);
    // Each on its own fresh drive C, removed afterwards.
    EXPECT_EQ(count(r.out, "ok line 4: expect log \"Job count in this queue is 0\""), 1u);
    // ls -A leaves out only the entries for the folder itself and its parent, so an empty listing
    // means that not even a hidden file remains.
    std::system(("ls -A " + dir_ + "/tmp > " + dir_ + "/left").c_str());
    EXPECT_EQ(slurp(dir_ + "/left"), "") << "the fresh drives C are removed";
    std::string x = slurp(dir_ + "/report.xml");
    EXPECT_NE(x.find("<testsuites name=\"prnprobe\" tests=\"2\" failures=\"0\" errors=\"0\">"), std::string::npos) << x;
    size_t sa = x.find("<testsuite name=\"s/a.pps\" tests=\"1\" failures=\"0\" errors=\"0\">");
    size_t sb = x.find("<testsuite name=\"s/b.pps\" tests=\"1\" failures=\"0\" errors=\"0\">");
    ASSERT_NE(sa, std::string::npos) << x;
    ASSERT_NE(sb, std::string::npos) << x;
    EXPECT_LT(sa, sb);
    // The blank at the end of the needle keeps the enclosing testsuites element out of the count.
    EXPECT_EQ(count(x, "<testsuite "), 2u);
}

TEST_F(Suite, OneFailingScriptMakesTheSuiteFailAndIsNamed) {
    put("1-about.pps", kAbout);
    put("2-wrong.pps", "menu 3\nexpect field 1 \"Cancel\"\npress 1\n");
    put("3-about.pps", kAbout);
    // The folder is given with a trailing slash. The summary repeats it as typed, "s/", while the
    // script names must still carry a single slash, as in "s/3-about.pps".
    Result r = run("--script s/ --junit report.xml");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // The scripts after the failing one still ran.
    EXPECT_NE(r.out.find("script \"s/3-about.pps\"\nmenu 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FAIL line 2: expect field 1 \"Cancel\" (control shows \"~OK\")"), std::string::npos);
    EXPECT_NE(r.out.find("suite \"s/\": 3 scripts, 2 held, 1 failed\nfailed \"s/2-wrong.pps\" (an expectation failed)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("prnprobe: script s/2-wrong.pps failed: an expectation failed"), std::string::npos) << r.err;
    std::string x = slurp(dir_ + "/report.xml");
    // The totals count scripts, not single expectations: three scripts ran and one of them failed.
    EXPECT_NE(x.find("<testsuites name=\"prnprobe\" tests=\"3\" failures=\"1\" errors=\"0\">"), std::string::npos) << x;
    EXPECT_NE(x.find("<testsuite name=\"s/2-wrong.pps\" tests=\"1\" failures=\"1\" errors=\"0\">"), std::string::npos);
    // The quotes of the shown control text have to be escaped, because the message is itself a
    // quoted XML attribute.
    EXPECT_NE(x.find("<failure message=\"control shows &quot;~OK&quot;\">"), std::string::npos) << x;
}

TEST_F(Suite, AScriptThatCannotRunIsAnErrorOfItsOwnAndTheOthersGoOn) {
    put("a.pps", "menu 3\npress 1\nbogus step\n");
    put("b.pps", kAbout);
    Result r = run("--script s --junit report.xml");
    // Status 2 sets a script that could not run apart from a failed expectation, which gives 1,
    // even though b held.
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("prnprobe: script line 3: unknown step 'bogus'"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("failed \"s/a.pps\" (the script could not run)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("script \"s/b.pps\"\nmenu 3"), std::string::npos) << r.out;
    std::string x = slurp(dir_ + "/report.xml");
    // A script that cannot run is counted under errors and leaves failures at 0, the reverse of a
    // failed expectation.
    EXPECT_NE(x.find("<testsuites name=\"prnprobe\" tests=\"2\" failures=\"0\" errors=\"1\">"), std::string::npos) << x;
    EXPECT_NE(x.find("<error message=\"prnprobe: script line 3: unknown step &apos;bogus&apos;\">"), std::string::npos)
        << x;
}

TEST_F(Suite, WithARootTheScriptsShareItInOrder) {
    // a makes a queue; b finds it there only when both ran on the same drive C.
    put("a.pps", "menu 226\nset 1104 \"SUITEQ\"\nset 1138 \"PRINTER2\"\nset 1151 \"3\"\npress 1\n"
                 "expect log \"SplCreateQueue Err=0, level=3\"\n");
    put("b.pps", "menu 276\nset 380 \"SUITEQ\"\npress 1\nexpect log \"Queue info: name- SUITEQ\"\n");
    // The root is relative to the test's folder, so it goes away with it in TearDown.
    Result shared = run("--root c --script s");
    EXPECT_EQ(shared.status, 0) << shared.out << shared.err;
    EXPECT_NE(shared.out.find("ok line 4: expect log \"Queue info: name- SUITEQ\""), std::string::npos);
    // The same two scripts without a root are the counter-check: b now fails, which shows that its
    // success above came from the queue a had left.
    Result fresh = run("--script s");
    EXPECT_EQ(fresh.status, 1) << fresh.out << fresh.err;
    EXPECT_NE(fresh.out.find("failed \"s/b.pps\" (an expectation failed)"), std::string::npos) << fresh.out;
    // a needs nothing from an earlier script, so it holds on a fresh drive too and the failure is
    // b's alone.
    EXPECT_EQ(fresh.out.find("failed \"s/a.pps\""), std::string::npos) << fresh.out;
}

TEST_F(Suite, FoldersWithoutScriptsAndBadReportsStopBeforeAnythingRuns) {
    // The folder exists, made by SetUp, but is still empty, so the message is about missing
    // scripts and not about a missing folder.
    Result r = run("--script s");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("prnprobe: cannot read script s: it holds no *.pps script"), std::string::npos) << r.err;
    put("a.pps", kAbout);
    r = run("--script s --junit nowhere/report.xml");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write the JUnit report nowhere/report.xml"), std::string::npos) << r.err;
    // Empty output shows that the report path was refused before even the first script's header
    // was printed.
    EXPECT_EQ(r.out, "");
}

TEST_F(Suite, RecordingOptionsGoWithTheWindow) {
    put("a.pps", kAbout);
    struct Case {
        const char *opts, *says;
    } cases[] = {
        {"--record r.pps --script s/a.pps", "--record goes with the window, not with --script"},
        {"--transcript t.txt --script s", "--transcript goes with the window, not with --script"},
        {"--record-expect -platform offscreen", "--record-expect goes with --record FILE"},
        {"--record", "--record needs a value"},
    };
    // In the last case --record is the final word of the command line, so there is nothing left to
    // take as its value.
    for (auto &c : cases) {
        Result r = run(c.opts);
        EXPECT_EQ(r.status, 2) << c.opts;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.opts << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.opts;
    }
    struct stat st;
    // stat answers non-zero when the path does not exist, so the refused --record of the first
    // case must not have created its file.
    EXPECT_NE(stat((dir_ + "/r.pps").c_str(), &st), 0) << "nothing recorded";
}

} // namespace
