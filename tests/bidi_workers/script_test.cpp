// prnprobe --fresh --script end to end: a generic-dialog query from the
// menu opens its result window, a set command shows its box; once against
// the stand-in spooler (exact texts), once against the host's own modules.
#include "temp_root.h"

#include "bidi/prtworker.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// What one run of the program leaves behind. The status stays at -1 unless the command ended with
// an exit code of its own.
struct ScriptRun {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string &path) {
    // A file that cannot be opened gives an empty string and no error; the status and text checks
    // of the tests then fail and show what there was.
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the program on a script; libPath, when given, goes first on the
// module path (CALYX_LIBPATH), otherwise the host's own modules serve.
ScriptRun RunScript(const std::string &script, const char *libPath) {
    std::string d = MakeTempRoot("prnprobe-workers-script");
    EXPECT_FALSE(d.empty());
    // The stream is a temporary that is closed at the end of this statement, so the script is
    // complete on disk before the program starts.
    std::ofstream(d + "/s.pps") << script;
    // Without a libPath the variable is removed rather than left alone; otherwise a value
    // inherited from the test's own environment would choose the modules.
    std::string env = libPath ? std::string("env CALYX_LIBPATH=") + libPath + " " : "env -u CALYX_LIBPATH ";
    // The line goes through the shell for its redirections, and nothing in it is quoted, so
    // neither the program path, the module path nor the temporary directory may contain blanks or
    // shell characters.
    std::string cmd = env + PRNPROBE_BIN + " --fresh --script " + d + "/s.pps > " + d + "/out 2> " + d + "/err";
    int rc = std::system(cmd.c_str());
    ScriptRun r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    // Both outputs have to be read before the directory is removed below.
    r.out = Slurp(d + "/out");
    r.err = Slurp(d + "/err");
    RemoveTempRoot(d);
    return r;
}

// The script sets no field of the dialog, so LPT1, type 1 and the empty computer name in the
// window are what the dialog starts with.
TEST(WorkerScripts, AQueryFromTheMenuOpensItsResultWindow) {
    ScriptRun r = RunScript("menu 8347\n"
                            "press 1\n"
                            "wait\n"
                            "expect window \"JobID  -42 \"\n",
                            BIDI_WORKERS_FAKE_DIR);
    // On failure both streams are printed, since the script's own expect lines are judged inside
    // the program and only its exit code reaches this process.
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    // One unbroken string, so the order is checked as well: the dialog closes, and the window
    // follows with no other event than "log 0" in between.
    EXPECT_NE(r.out.find("menu 8347\n"
                         "dialog 9037 \"PrtQuery [ BIDI_Q_JOBID]\"\n"
                         "end 9037 0\n"
                         "log 0\n"
                         "window 10001 \"PrtQuery\"\n"
                         "  |PrtQuery rc=0\n"
                         "  |ComputerName=\n"
                         "  |DeviceName=LPT1\n"
                         "  |ulType =1\n"
                         "  |{TYPE_SHORT_WAIT}\n"
                         "  |ulCommand = 8017(32791)\n"
                         "  |cbNeeded=8\n"
                         "  |BIDI_Q_JOBID \n"
                         "  |'JOB ' = \n"
                         "  |InterpreterID  -7 \n"
                         "  |JobID  -42 \n"),
              std::string::npos)
        << r.out;
}

TEST(WorkerScripts, ASetCommandShowsItsResultBox) {
    ScriptRun r = RunScript("menu 8358\n"
                            "set 9031 SRV\n"
                            "set 9032 RC=87\n"
                            "press 1\n"
                            "wait\n"
                            "expect title \"PrtSet/Query Results\"\n"
                            "expect box {ERROR_INVALID_PARAMETER}\n",
                            BIDI_WORKERS_FAKE_DIR);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("box \"PrtSet/Query Results\" 0x4000\n"
                         "  |PrtSet rc=87(decimal) 57(hex)\n"
                         "  |{ERROR_INVALID_PARAMETER}\n"
                         "  |ComputerName=SRV\n"
                         "  |DeviceName=RC=87\n"
                         "  |ulType=1\n"
                         "  |{TYPE_SHORT_WAIT}\n"
                         "  |ulCommand=B H\n"
                         "  |{BIDI_INIT}\n"
                         "  |cbInData=0\n"
                         "  -> ok\n"),
              std::string::npos)
        << r.out;
}

// The value of the first "  |PrtSet rc=N(decimal)" line, or -1.
long SetCode(const std::string &out, std::string *nextLine) {
    // Only the first such line counts, so a caller interested in a later box must cut the text off
    // before it. When there is none, nextLine is left untouched.
    const std::string tag = "  |PrtSet rc=";
    size_t at = out.find(tag);
    if (at == std::string::npos)
        return -1;
    // strtol stops at the bracket: "87(decimal)" gives 87.
    long rc = std::strtol(out.c_str() + at + tag.size(), nullptr, 10);
    size_t nl = out.find('\n', at);
    // The next line starts at nl + 1, and three more characters skip its "  |". With nl at 0 and "
    // |{X}" after it, end is 7, and the three characters from 4 on are "{X}". The line end is
    // added back so that the result can be compared with PrtSetErrorLine.
    size_t end = out.find('\n', nl + 1);
    *nextLine = out.substr(nl + 4, end - nl - 4) + "\n";
    return rc;
}

// Against the host's own spooler: the factory port VXNET1 answers BIDI
// through its port driver; LPT1's port driver has no BIDI, and whatever
// code the spooler gives for it is shown with its decoded line.
TEST(WorkerScripts, AQueryReachesTheHostsSpoolerAndOpensItsResultWindow) {
    // A null libPath means that the host's own modules answer. Only the lines that do not depend
    // on the port driver's data are compared exactly; 0x800B is 32779.
    ScriptRun r = RunScript("menu 8335\n"
                            "set 9032 VXNET1\n"
                            "press 1\n"
                            "wait\n"
                            "expect window \"PrtQuery rc=0\"\n",
                            nullptr);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("dialog 9037 \"PrtQuery [ BIDI_Q_PORT]\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("window 10001 \"PrtQuery\"\n"
                         "  |PrtQuery rc=0\n"
                         "  |ComputerName=\n"
                         "  |DeviceName=VXNET1\n"
                         "  |ulType =1\n"
                         "  |{TYPE_SHORT_WAIT}\n"
                         "  |ulCommand = 800B(32779)\n"
                         "  |cbNeeded="),
              std::string::npos)
        << r.out;
    // The size is not fixed here, only that it is not 0: an empty answer with rc=0 would otherwise
    // pass.
    EXPECT_EQ(r.out.find("  |cbNeeded=0\n"), std::string::npos) << r.out;
    // Stops after the dash, because the value of the flags is up to the host's port driver.
    EXPECT_NE(r.out.find("  |BIDI_Q_PORT \n  |PRTPORT =\n  |flBidiCapabilities - "), std::string::npos) << r.out;
}

TEST(WorkerScripts, SetCommandsShowTheHostsSpoolerCodes) {
    // Two commands in one run: the first must succeed on VXNET1, the second must fail on COM1. The
    // transcript therefore holds two result boxes with the same title, which are told apart below.
    ScriptRun r = RunScript("menu 8358\n"
                            "set 9032 VXNET1\n"
                            "press 1\n"
                            "wait\n"
                            "menu 8357\n"
                            "set 9032 COM1\n"
                            "press 1\n"
                            "wait\n",
                            nullptr);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("box \"PrtSet/Query Results\" 0x4000\n"
                         "  |PrtSet rc=0(decimal) 0(hex)\n"
                         "  |ComputerName=\n"
                         "  |DeviceName=VXNET1\n"
                         "  |ulType=1\n"
                         "  |{TYPE_SHORT_WAIT}\n"
                         "  |ulCommand=B H\n"
                         "  |{BIDI_INIT}\n"
                         "  |cbInData=0\n"
                         "  -> ok\n"),
              std::string::npos)
        << r.out;

    size_t second = r.out.find("dialog 9037 \"PrtSet [ BIDI_SHUTDOWN]\"\n");
    ASSERT_NE(second, std::string::npos) << r.out;
    // Cut at the second dialog; searching the whole output, SetCode would find the rc=0 of the
    // first box.
    std::string out = r.out.substr(second);
    std::string next;
    long rc = SetCode(out, &next);
    ASSERT_GT(rc, 0) << out; // COM1 has no port driver: no BIDI
    // The code itself is left to the spooler. What must hold is that the line below it is the one
    // PrtSetErrorLine gives for that same code.
    EXPECT_EQ(next, PrtSetErrorLine(static_cast<ULONG>(rc))) << out;
    EXPECT_NE(out.find("  |ComputerName=\n  |DeviceName=COM1\n  |ulType=1\n  |{TYPE_SHORT_WAIT}\n"
                       "  |ulCommand=A H\n  |{BIDI_SHUTDOWN}\n  |cbInData=0\n"),
              std::string::npos)
        << out;
}

} // namespace
