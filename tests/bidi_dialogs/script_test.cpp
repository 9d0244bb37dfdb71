// From the menu to the virtual printer and back, as a tester runs it with
// prnprobe --script: one command of each BIDI dialog with input data, the
// bad-parameter checks with the codes they tell apart, an empty crafted
// answer, the double-click steps, and the example script.
#include "temp_root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened yields an empty string and no error, so callers notice it by the
// text they then fail to find.
std::string Slurp(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives a test its own temporary root, with the drive under c and the script and output files
// beside it. Settings made through vxspl are seen by a later script call because both use the same
// root. Copying a Scenario would remove that directory twice, so it is used as a local object.
struct Scenario {
    std::string root;
    Scenario() {
        root = MakeTempRoot("prnprobe-bidi-dialogs");
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_FALSE(root.empty());
    }
    // Runs on every way out of a test, including an early return after a failed ASSERT.
    ~Scenario() { RemoveTempRoot(root); }

    // The arguments go through the shell as they stand, so they must already be valid shell words.
    // Standard output is dropped, while errors remain visible. A failure ends this helper but not
    // the calling test.
    void vxspl(const std::string &args) {
        int rc = std::system((std::string(VXSPL_BIN) + " --root " + root + "/c " + args + " > /dev/null").c_str());
        // std::system returns a wait status, not an exit code. The exit code means something only
        // after WIFEXITED, so a run killed by a signal counts as failed.
        ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << args;
    }

    // Runs the program; libPath, when given, goes first on the module path.
    std::string script(const std::string &steps, int *status, const char *libPath = nullptr, std::string *err = nullptr) {
        // The temporary stream closes at the end of this statement, so the steps are on disk
        // before the program starts to read them.
        std::ofstream(root + "/s.pps") << steps;
        // Without a libPath the variable is removed, not just left alone, so that a value
        // inherited from the caller's environment cannot change which modules are loaded.
        std::string env = libPath ? std::string("env CALYX_LIBPATH=") + libPath + " " : "env -u CALYX_LIBPATH ";
        // Output and errors go to separate files that each run overwrites. The caller gets the
        // exit code, or -1 when the program did not exit normally.
        int rc = std::system((env + PRNPROBE_BIN + " --root " + root + "/c --script " + root + "/s.pps > " + root +
                              "/out 2> " + root + "/err")
                                 .c_str());
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        if (err)
            *err = Slurp(root + "/err");
        return Slurp(root + "/out");
    }
};

// Every fragment appears, in this order.
void ExpectInOrder(const std::string &out, const std::vector<std::string> &fragments) {
    // Each search starts behind the previous match, so a fragment listed twice must really occur
    // twice, and one that occurs only before an earlier match counts as missing.
    size_t at = 0;
    for (const std::string &f : fragments) {
        size_t found = out.find(f, at);
        EXPECT_NE(found, std::string::npos) << "missing after offset " << at << ":\n" << f << "\n--- in ---\n" << out;
        // Stops at the first gap, since there is no position from which to look for the rest.
        if (found == std::string::npos)
            return;
        at = found + f.size();
    }
}

TEST(BidiDialogScripts, EachDialogReachesTheVirtualPrinterAndShowsItsAnswer) {
    Scenario s;
    // Two finished jobs are set up so that the limit of 1 typed into field 9045 has an effect: the
    // answer must count 2 in total but return 1, job 32.
    s.vxspl("printer VXNET1 set jobdone.1.id 31");
    s.vxspl("printer VXNET1 set jobdone.2.id 32");
    s.vxspl("printer VXNET1 set online 0"); // queues the OFFLINE alert
    int status;
    // The name VXNET1 is typed once and carried over by the later dialogs that use the port name;
    // DeviceName=VXNET1 in the last answer depends on it. The queue dialog edits a different
    // shared text and does not disturb it. Every wait lets the result appear before the next menu
    // command.
    std::string out = s.script("menu 8338\nset 9032 VXNET1\nset 9040 2\npress 1\nwait\n"
                               "menu 8339\nset 8794 2\npress 8795\nwait\n"
                               "menu 8343\nset 9040 0\nset 9045 1\npress 1\nwait\n"
                               "menu 8342\nset 9040 1\nset 9048 2\npress 1\nwait\n"
                               "menu 8345\npress 1\nwait\n"
                               "menu 8363\nset 9407 5\npress 9408\nwait\n"
                               "menu 8346\nset 9050 2047\npress 1\nwait\n"
                               "menu 8394\npress 8391\nwait\n"
                               "menu 8384\nset 8388 VXQUEUE1\npress 8391\nwait\n"
                               "menu 8348\nset 9034 ABC\npress 1\nwait\n",
                               &status);
    EXPECT_EQ(status, 0) << out;
    // A fragment that runs on into the next step, such as the interpreter name followed by menu
    // 8339, proves that nothing else was listed in between. The last one counts ABC and its zero
    // as 4 bytes.
    ExpectInOrder(out, {
                           // The interpreter asked for, and only it.
                           "dialog 9038 \"PrtQuery [ BIDI_Q_INTERPRETER ]\"", "  |ulCommand = 800E(32782)\n",
                           "  |cReturned - 1 \n", "  |pszInterpreter-XKEPS\nmenu 8339\n",
                           // The bin asked for.
                           "dialog 8790 \"PrtQuery [ BIDI_Q_INPUTBINS]\"", "  |inputID - 2 \n",
                           "  |pszInput - Manual feed \n",
                           // At most one completed job: the newest.
                           "dialog 9041 \"PrtQuery [ BIDI_Q_JOBS_COMPLETE ]\"", "  |cTotal - 2\n  |cReturned - 1 \n",
                           "  |jobID  - 32 \n",
                           // The font asked for.
                           "dialog 9047 \"PrtQuery [ BIDI_Q_FONTS ]\"", "  |fontID   - 2\n", "  |pszName  - VX Sans\n",
                           "dialog 9049 \"PrtQuery [ BIDI_Q_STATUS ]\"", "  |BIDI_Q_STATUS \n", "  |PrinterStatus=",
                           // The alert read with the handle as input data.
                           "dialog 9400 \"PrtQuery [ BIDI_READ_ALERT]\"", "  |ulCommand = 801D(32797)\n",
                           "  |BIDI_READ_ALERT", "dialog 9049 \"PrtQuery [ BIDI_WAIT_ALERT ]\"",
                           "  |{Printer now offline}\n", "  |pszAlertMsg -Printer off line \n",
                           "dialog 9046 \"PrtQuery [ BIDI_Q_PORTSTATUS]\"", "  |Port Status = 2\n",
                           "dialog 9046 \"PrtQuery [ BIDI_GETPORTFROMQ]\"", "  |returned pszPort[0]=LPT1\n",
                           // The pass-through text and its zero.
                           "dialog 9030 \"PrtSet   [ BIDI_SEND_PASSTHRU ]\"", "  |PrtSet rc=0(decimal) 0(hex)\n",
                           "  |DeviceName=VXNET1\n", "  |{BIDI_SEND_PASSTHRU}\n  |cbInData=4\n",
                       });
}

TEST(BidiDialogScripts, TheBadParameterChecksShowTheCodesTheyTellApart) {
    Scenario s;
    // Both answers are prepared for VXNET1 before the program starts. The script types that name
    // in the first dialog only, and the query dialog after it must take the name over to receive
    // the 234.
    s.vxspl("bidi-answer VXNET1 0x8013 - --rc 234");
    s.vxspl("bidi-answer VXNET1 0x26 - --rc 50");
    int status;
    // 50 and 234 crafted, 87 for an address that is not the program's.
    std::string out = s.script("menu 8819\nset 8812 VXNET1\nselect 8814 23\npress 8817\n"
                   "menu 8809\nselect 8804 8\npress 8807\n"
                   "menu 8809\nset 8805 12345\nset 8806 10\npress 8807\n"
                   "menu 8819\nset 8815 7\nset 8816 3\npress 8817\n",
                   &status);
    EXPECT_EQ(status, 0) << out;
    // The fragments follow the script: 50 from the crafted set, 234 from the crafted query, then
    // 87 twice, first for the query with length 10 and then for the set with length 3.
    ExpectInOrder(out, {"box \"PrtSet Check Bad Params Results\" 0x4000\n"
                        "  |PrtSet rc=50\n"
                        "  |{ERROR_NOT_SUPPORTED}\n"
                        "  |ComputerName=\n"
                        "  |PortName=VXNET1\n",
                        "box \"PrtQuery Check Bad Params Results\" 0x4000\n"
                        "  |rc = 234\n",
                        "  |BIDI_Q_JOBS_COMPLETE\n"
                        "  |{ERROR_MORE_DATA}\n"
                        "  |cbInData = 0\n",
                        "  |rc = 87\n", "  |BIDI_READ_PASSTHRU\n  |{ERROR_INVALID_PARAMETER}\n  |cbInData = 10\n",
                        "  |PrtSet rc=87\n  |{ERROR_INVALID_PARAMETER}\n", "  |cbInData = 3\n"});
}

TEST(BidiDialogScripts, ASpoolerWithoutTheBidiCallsAnswers182) {
    Scenario s;
    int status;
    // The reduced directory is put first on the module path, so its spooler module is the one
    // found.
    std::string out = s.script("menu 8819\npress 8817\nmenu 8809\npress 8807\n", &status, BIDI_DIALOGS_REDUCED_DIR);
    EXPECT_EQ(status, 0) << out;
    // The two dialogs report the same 182 under different names: the set check has a text of its
    // own for it, while the query check files it under OTHER_ERRORS.
    ExpectInOrder(out, {"  |PrtSet rc=182\n"
                        "  |{ERROR_INVALID_ORDINAL}\n"
                        "  | (VXSPL.DLL does not export this API)\n"
                        "  |ComputerName=\n",
                        "  |rc = 182\n", "  |BIDI_READ_PASSTHRU\n  |{OTHER_ERRORS}\n  |cbInData = 0\n"});
}

TEST(BidiDialogScripts, AnEmptyCraftedAnswerShowsTheHeaderAlone) {
    Scenario s;
    s.vxspl("bidi-answer VXNET1 0x800B -");
    int status;
    std::string out = s.script("menu 8335\nset 9032 VXNET1\npress 1\nwait\n", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("  |ulCommand = 800B(32779)\n  |cbNeeded=0\n"), std::string::npos) << out;
    // The space belongs to the fragment, so BIDI_Q_PORT followed by another character does not
    // count as a shown answer.
    EXPECT_EQ(out.find("BIDI_Q_PORT "), std::string::npos) << out;
}

TEST(BidiDialogScripts, DoubleClickSteps) {
    Scenario s;
    int status;
    // Double-clicking row 1 both selects it and confirms the list, which sets Flag to 0. The
    // second round selects row 0 first and confirms by a right double-click on the dialog itself,
    // which brings Flag back to 1.
    std::string out = s.script("menu 8335\n"
                               "press 9036\n"
                               "dblclick 9027 1\n"
                               "expect field 9033 0\n"
                               "press 9036\n"
                               "select 9027 0\n"
                               "dblclick dialog right\n"
                               "expect field 9033 1\n"
                               "press 2\n",
                               &status);
    EXPECT_EQ(status, 0) << out;
    ExpectInOrder(out, {"dialog 9026 \"Choices ?\"\nend 9026 0\n", "ok line 4: expect field 9033 0\n",
                        "dialog 9026 \"Choices ?\"\nend 9026 1\n", "ok line 8: expect field 9033 1\n"});

    // Steps that do not parse stop the run before it starts; steps that
    // name the wrong thing stop it where they stand.
    struct {
        const char *steps;
        const char *why;
    } bad[] = {
        {"dblclick 9027\n", "line 1"},
        {"dblclick dialog left\n", "line 1"},
        {"dblclick 9027 x\n", "line 1"},
        {"dblclick\n", "line 1"},
        {"dblclick dialog\n", "needs an open dialog"},
        {"menu 8335\ndblclick 9031 0\n", "is not a list box"},
        {"menu 8335\npress 9036\ndblclick 9027 2\n", "has no item 2"},
    };
    // Both kinds of mistake must exit with 2, and the reason is looked for in the error output. In
    // the last case the list has rows 0 and 1, so 2 is the first index out of range.
    for (auto &b : bad) {
        std::string err;
        out = s.script(b.steps, &status, nullptr, &err);
        EXPECT_EQ(status, 2) << b.steps << out << err;
        EXPECT_NE(err.find(b.why), std::string::npos) << b.steps << err;
    }
}

TEST(BidiDialogScripts, TheExampleHoldsEveryExpectation) {
    Scenario s;
    int status;
    std::string out = s.script(Slurp(std::string(EXAMPLES_DIR) + "/bidi_query.pps"), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("FAIL "), std::string::npos) << out;
    // Guards against an empty pass: if the example could not be read, Slurp would return no steps,
    // and the absence of FAIL alone would look like success.
    EXPECT_NE(out.find("ok line"), std::string::npos) << out;
}

} // namespace
