// From the menu to the printer and back, as a tester runs it: vxspl sets up
// the scenario on a drive C, prnprobe --script sends the query from the
// generic dialog and the result window shows the decoded answer.
#include "temp_root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Scenario {
    std::string root;
    Scenario() {
        root = MakeTempRoot("prnprobe-e2e");
        EXPECT_FALSE(root.empty());
    }
    ~Scenario() { RemoveTempRoot(root); }

    int vxspl(const std::string &args) {
        int rc = std::system((std::string(VXSPL_BIN) + " --root " + root + " " + args + " > /dev/null").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    std::string script(const std::string &steps, int *status) {
        std::ofstream(root + "/s.pps") << steps;
        std::string out = root + "/out";
        int rc = std::system((std::string(PRNPROBE_BIN) + " --root " + root + " --script " + root +
                              "/s.pps > " + out + " 2>&1")
                                 .c_str());
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// BIDI_Q_PORT (0x800B) from the generic dialog, on the program's default port LPT1.
const char kQueryPort[] = "menu 8335\npress 1\nwait\n";

TEST(ScriptEndToEnd, ACraftedAnswerIsDecodedExactlyInTheResultWindow) {
    Scenario s;
    // A PRTPORT of 44 bytes with its two strings after it, offsets from its start.
    std::string hex = "01000000" "01000000" "01000000" "2C000000" "33000000" "02000000" "00000000"
                      "01000000" "00020000" "00010000" "03000000"
                      "5850524F544F00"                 // "XPROTO" at 44
                      "4D46473A435241465445443B00";    // "MFG:CRAFTED;" at 51
    ASSERT_EQ(s.vxspl("bidi-answer LPT1 0x800B " + hex), 0);
    int status;
    std::string out = s.script(kQueryPort, &status);
    EXPECT_EQ(status, 0) << out;
    const char *expected = "window 10001 \"PrtQuery\"\n"
                           "  |PrtQuery rc=0\n"
                           "  |ComputerName=\n"
                           "  |DeviceName=LPT1\n"
                           "  |ulType =1\n"
                           "  |{TYPE_SHORT_WAIT}\n"
                           "  |ulCommand = 800B(32779)\n"
                           "  |cbNeeded=64\n"
                           "  |BIDI_Q_PORT \n"
                           "  |PRTPORT =\n"
                           "  |flBidiCapabilities - 1\n"
                           "  |{PRTPORT_CAPS_BIDI_CAPABLE(0X00000001)}\n"
                           "  |flBidiProtocol - 1\n"
                           "  |{Port driver will handle protocol(0x00000001)}\n"
                           "  |ulPortType - 1\n"
                           "  |{LPT(01)}\n"
                           "  |pszProtocol  - XPROTO\n"
                           "  |pszDeviceID  - MFG:CRAFTED;\n"
                           "  |ulBidiLevel   - 2\n"
                           "  |flPrinterStatus  - 0\n"
                           "  |ulAdapterLevel   - 1\n"
                           "  |ulMaxSendSize   - 512\n"
                           "  |ulMaxReceiveSize   - 256\n"
                           "  |ulMaxHeldResponses   - 3\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;

    // A crafted code and needed length, then back to the printer's own answer.
    ASSERT_EQ(s.vxspl("bidi-answer LPT1 0x800B \"\" --rc 2123 --needed 9999"), 0);
    out = s.script(kQueryPort + std::string("expect window \"cbNeeded=9999\"\n"), &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("  |PrtQuery rc=2123\n"), std::string::npos) << out;
    ASSERT_EQ(s.vxspl("bidi-answer LPT1 0x800B --clear"), 0);
    out = s.script(kQueryPort, &status);
    EXPECT_NE(out.find("  |pszDeviceID  - MFG:VXLABS;MDL:VXLASER 24;CMD:VXPL,XKEPS;CLS:PRINTER;\n"),
              std::string::npos)
        << out;
}

TEST(ScriptEndToEnd, APrinterStateSetWithTheToolReachesTheResultWindow) {
    Scenario s;
    ASSERT_EQ(s.vxspl("printer LPT1 set port.deviceid \"MFG:VXLABS;MDL:VXJET 2;\""), 0);
    int status;
    std::string out = s.script(kQueryPort + std::string("expect window \"pszDeviceID  - MFG:VXLABS;MDL:VXJET 2;\"\n"),
                               &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(s.vxspl("printer LPT1 set"), 2); // a key and a value are needed
}

// A crafted set answer comes back at once, so the set worker shows its box
// while the dialog that started it is still ending; the transcript has the
// box after the dialog's end and its log on every run, never before them.
TEST(ScriptEndToEnd, ASetWorkersBoxFollowsTheEndOfItsDialogEveryTime) {
    Scenario s;
    ASSERT_EQ(s.vxspl("bidi-answer LPT1 2 \"\" --rc 12345"), 0);
    const int kRuns = 40;
    std::string steps;
    for (int i = 0; i < kRuns; ++i)
        steps += "menu 8349\npress 1\n";
    int status;
    std::string out = s.script(steps, &status);
    EXPECT_EQ(status, 0) << out;
    const std::string each = "menu 8349\n"
                             "dialog 9052 \"PrtSet [ BIDI_STARTJOB ]\"\n"
                             "end 9052 0\n"
                             "log 0\n"
                             "box \"PrtSet/Query Results\" 0x4000\n"
                             "  |PrtSet rc=12345(decimal) 3039(hex)\n"
                             "  |{OTHER_ERRORS}\n";
    size_t at = 0;
    for (int i = 0; i < kRuns; ++i) {
        ASSERT_EQ(out.compare(at, each.size(), each), 0) << "run " << i << ":\n" << out;
        at = out.find("  -> ok\n", at);
        ASSERT_NE(at, std::string::npos) << out;
        at += 8;
    }
}

} // namespace
