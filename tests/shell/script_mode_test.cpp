// prnprobe --script end to end: the transcript, the exit status and the
// errors, as a tester's CI would see them.
#include "temp_root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The status stays -1 unless the shell exited normally. Exit statuses run from 0 to 255, so -1 can
// never match the 0, 1 or 2 a test asks for.
struct ScriptRun {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the program on a script given as text (through a file, or standard input).
ScriptRun runScript(const std::string &script, const std::string &extra = "--fresh", bool viaStdin = false) {
    std::string d = MakeTempRoot("prnprobe-script");
    EXPECT_FALSE(d.empty());
    {
        // The unnamed stream is destroyed at the semicolon, which flushes and closes the file
        // before the shell opens it.
        std::ofstream(d + "/s.pps") << script;
    }
    // Whatever is passed as extra goes ahead of --script and replaces the default --fresh instead
    // of joining it.
    std::string cmd = std::string(PRNPROBE_BIN) + " " + extra + " --script " +
                      (viaStdin ? "- < " + d + "/s.pps" : d + "/s.pps") + " > " + d + "/out 2> " + d + "/err";
    int rc = std::system(cmd.c_str());
    ScriptRun r;
    // std::system returns a wait status, not an exit code, so it has to be unpacked: an exit with
    // 2 would otherwise not read as 2.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    // Both files must be read before RemoveTempRoot takes their directory away.
    r.out = slurp(d + "/out");
    r.err = slurp(d + "/err");
    RemoveTempRoot(d);
    return r;
}

TEST(ScriptMode, TheTourOpensAboutAndClosesIt) {
    ScriptRun r = runScript("menu 3\nexpect field 1 \"~OK\"\npress 1\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "menu 3\n"
                     "dialog 400 \"About Prnprobe\"\n"
                     "ok line 2: expect field 1 \"~OK\"\n"
                     "end 400 1\n");
}

TEST(ScriptMode, StandardInputServesAsTheScript) {
    // The script also carries a trailing remark, a blank line and an indented step, none of which
    // may upset the parser.
    ScriptRun r = runScript("menu 3 # About\n\n   press 1\n", "--fresh", true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("end 400 1"), std::string::npos) << r.out;
}

TEST(ScriptMode, AFailedExpectationIsReportedAndGivesStatusOne) {
    // Both failing steps stand between the menu and the press. "OK" must not match "~OK": the
    // tilde is part of the field's text.
    ScriptRun r = runScript("menu 3\nexpect state 1 disabled\nexpect field 1 \"OK\"\npress 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("FAIL line 2: expect state 1 disabled (control is enabled)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("FAIL line 3: expect field 1 \"OK\" (control shows \"~OK\")"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("end 400 1"), std::string::npos); // the run went on
}

TEST(ScriptMode, ErrorsStopTheRunWithTheirLineAndStatusTwo) {
    struct Case {
        const char *script;
        const char *message;
    } cases[] = {
        {"menu 3\nfrobnicate\n", "script line 2: unknown step 'frobnicate'"},
        {"menu 3\npress 1\nset 320 \"unterminated\n", "script line 3: unterminated quoted text"},
        {"press 1\n", "script line 1: 'press' needs an open dialog"},
        {"menu 3\npress 77\n", "script line 2: dialog 400 has no control 77"},
        {"menu 3\n", "script line 1: the script ended while dialog 400 is still open"},
        {"menu 424242\n", "script line 1: the menu has no command 424242"},
        {"menu 3\nmenu 3\n", "script line 2: menu chosen while dialog 400 is open"},
        {"close\n", "script line 1: no window is open to close"},
        {"answer maybe\n", "script line 1: answer must be ok, cancel, yes or no"},
        {"expect nothing \"x\"\n", "script line 1: unknown expectation 'nothing'"},
    };
    for (auto &c : cases) {
        // Each script gets a process and a directory of its own, so a dialog left open by one case
        // cannot reach the next.
        ScriptRun r = runScript(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\nstderr: " << r.err;
    }
}

TEST(ScriptMode, NothingAfterAScriptErrorRuns) {
    ScriptRun r = runScript("menu 3\npress 1\nbogus\nmenu 3\npress 1\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, ""); // the script is read whole before it runs
}

TEST(ScriptMode, QuitEndsTheProcessAtOnceWithStatusZero) {
    ScriptRun r = runScript("menu 2\nmenu 3\npress 1\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The steps after menu 2 would have added lines, so the exact match shows that they did not
    // run.
    EXPECT_EQ(r.out, "menu 2\n");
    // ... and with a failed expectation before it, the failure still counts.
    r = runScript("menu 3\nexpect title \"none\"\npress 1\nmenu 2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("FAIL line 2: expect title \"none\" (no box was shown)"), std::string::npos) << r.out;
}

TEST(ScriptMode, BadOptionsAndUnusableRootsAreRefused) {
    int rc = std::system((std::string(PRNPROBE_BIN) + " --bogus > /dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2);
    // Directories cannot be created under /proc, even by the superuser, so this root fails for
    // whoever runs the test.
    rc = std::system((std::string(PRNPROBE_BIN) + " --root /proc/no/such --script /dev/null > /dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2);
    // The empty script has no step that could fail, which leaves the root as the cause of status
    // 2.
    ScriptRun r = runScript("", "--root /proc/1/no-root");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot use /proc/1/no-root as drive C"), std::string::npos) << r.err;
    rc = std::system((std::string(PRNPROBE_BIN) + " --script /no/such/file > /dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 2);
}

TEST(ScriptMode, AGivenRootIsLaidOutAsDriveC) {
    std::string dir = MakeTempRoot("prnprobe-root");
    ASSERT_FALSE(dir.empty());
    // Nothing here creates "nested" or "c", so the program has to make the parent as well as the
    // root.
    std::string root = dir + "/nested/c";
    ScriptRun r = runScript("", "--root " + root);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(access((root + "/CALYX/DLL").c_str(), F_OK), 0);
    RemoveTempRoot(dir);
}

} // namespace
