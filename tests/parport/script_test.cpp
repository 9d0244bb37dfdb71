// The nine parallel-port commands through prnprobe --script against the
// simulated port of a drive C of each test's own: the boxes the workers
// show, the files they read and write, the port's settings (vxspl lpt)
// and the editor's start, recorded in the transcript.
#include "../spooler/script_run.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using spltest::Box;
using spltest::Q;
using spltest::Root;
using spltest::Slurp;
using spltest::SplitLines;
using spltest::Transcript;

// Script steps of one command: its menu row, the fields, OK, and a wait
// for its worker.
std::string Cmd(ULONG menu, const std::string &fields = "") { return "menu " + std::to_string(menu) + "\n" + fields + "press 1\nwait\n"; }
// Q quotes the text so that it stays one argument, and the closing newline lets several fields be
// joined into one string for Cmd.
std::string Set(ULONG id, const std::string &text) { return "set " + std::to_string(id) + " " + Q(text) + "\n"; }

const std::string kOpen = Cmd(11001);
// Mode 2 has to be set before a read that should succeed: in mode 1, where the port starts,
// DosRead comes back with code 50.
const std::string kNibble = Cmd(11005, Set(11082, "2"));
// Names no handle, so it closes whichever one the program remembers, normally that of the last
// open.
const std::string kClose = Cmd(11004);

// The parallel-port boxes of a run, in order.
std::vector<Box> PortBoxes(const Transcript &t) {
    // Filtering by title keeps the indexes in step with the commands: b[0] is the first command's
    // box even if the run shows boxes of another kind.
    std::vector<Box> out;
    for (const Box &b : t.boxes)
        if (b.title == "1284 Port Results")
            out.push_back(b);
    return out;
}

size_t Sessions(const Transcript &t) {
    size_t n = 0;
    // rfind with position 0 can match only at the start of the line, so it works as a prefix test,
    // and its true or false is added as 1 or 0.
    for (auto &l : SplitLines(t.out))
        n += l.rfind("session ", 0) == 0;
    return n;
}

// GoogleTest builds a new fixture for each test, so files and port settings do not pass between
// tests. Within one test the runs share root: what a run or a Lpt call leaves behind is still
// there for the next run.
class PortScript : public ::testing::Test {
protected:
    Root root;
    void Write(const std::string &name, const std::string &bytes) {
        // Binary mode keeps the line feeds as given, which the byte counts rely on. The temporary
        // stream closes at the end of the statement, so the file is complete before a script reads
        // it.
        std::ofstream(root.Dir() + "/" + name, std::ios::binary) << bytes;
    }
    std::string File(const std::string &name) { return Slurp(root.Dir() + "/" + name); }
    void Lpt(const std::string &key, const std::string &value) {
        std::string out;
        // An ASSERT leaves just this helper, so the calling test goes on after a failed setting.
        // The quoting keeps a value with spaces, such as a list of hex bytes, in one argument.
        ASSERT_EQ(root.Tool("lpt LPT1 set " + key + " " + Q(value), &out), 0) << out;
    }
    std::string LptShow() {
        std::string out;
        EXPECT_EQ(root.Tool("lpt LPT1", &out), 0);
        return out;
    }
    Transcript Run(const std::string &steps) {
        Transcript t = root.Script(steps);
        // Checks the exit status alone. Tests whose steps contain expect lines look at Failures()
        // as well.
        EXPECT_EQ(t.status, 0) << t.out << t.err;
        return t;
    }
};

TEST_F(PortScript, EveryCommandReportsInItsBox) {
    Write("IN1284.DAT", "@VXPL ECHO back\nprint me\n");
    // The order carries the test: the write sends the ECHO line whose answer the later read
    // fetches, and nibble mode must be set by then. Nine commands give nine boxes, so b[n] belongs
    // to the command at place n, counted from 0.
    Transcript t = Run(kOpen + Cmd(11009) + kNibble + Cmd(11006) +
                       Cmd(11007, Set(11082, "200") + Set(11086, "3000") + Set(11088, "1")) + Cmd(11008) +
                       Cmd(11002) + Cmd(11003, "uncheck 11085\n") + kClose);
    std::vector<Box> b = PortBoxes(t);
    ASSERT_EQ(b.size(), 9u) << t.out;
    using L = std::vector<std::string>;
    EXPECT_EQ(b[0].lines, (L{"DosOpen rc = 0 :   Device Name = LPT1", "  Handle = 3, Action Taken = 1",
                             "  FileAttrib = 0x0, OpenFlags = 0x10", "  OpenMode = 0x42042"}));
    // 53 is the length of the ID text on the third line: 11 + 15 + 15 + 12 characters for its four
    // fields.
    EXPECT_EQ(b[1].lines, (L{"QueryDeviceID   rc = 0 :   Handle = 3", "   Number Of Returned Characters = 53",
                             "MFG:VXLABS;MDL:VXLASER 24;CMD:VXPL,XKEPS;CLS:PRINTER;"}));
    EXPECT_EQ(b[2].lines, (L{"SetCommMode   rc = 0 :   Handle = 3", "   RequestedMode = 2 (entered 2) "}));
    EXPECT_EQ(b[3].lines, (L{"QueryCommMode   rc = 0 :   Handle = 3", "   ReturnedMode = 0x2"}));
    EXPECT_EQ(b[4].lines, (L{"SetTransferModeTimeout rc = 0 Handle = 3",
                             "  IdleTimeout=200 RequestTimeout=3000 LogicalChannel=1"}));
    // The same three numbers that the command before it set, now read back from the port.
    EXPECT_EQ(b[5].lines, (L{"QueryTransferModeTimeout rc = 0 Handle = 3",
                             "  IdleTimeout=200 RequestTimeout=3000 LogicalChannel=1"}));
    ASSERT_EQ(b[6].lines.size(), 6u);
    EXPECT_EQ(b[6].lines[0], "DosWrite    rc = 0 :   Handle = 3");
    // The first line of IN1284.DAT has 16 bytes and the second 9, both with their line feed.
    EXPECT_EQ(b[6].lines[1], "  TotalBytesWritten = 25");
    EXPECT_EQ(b[6].lines[2], "  Completed, no error");
    // The value of a successful open is not fixed, so the check asks merely that it is not the 0
    // that stands for an error.
    EXPECT_NE(b[6].lines[3], "  InputFileOpen (0 = Error) = 0");
    EXPECT_EQ(b[6].lines[4], "  InputFileEOF (0 = Error) = 1");
    EXPECT_EQ(b[6].lines[5], "  InputFileError (0 = OK) = 0");
    EXPECT_EQ(b[7].lines, (L{"DosRead    rc = 0 :   Port Handle = 3", "  TotalBytesRead = 6", "  OUT1284.DAT",
                             "  OutputFileOpen (0 = OK) = 0"}));
    EXPECT_EQ(b[8].lines, (L{"DosClose rc = 0 :   Handle = 3"}));
    // The data reached the port's printer; its answer came back.
    EXPECT_EQ(File("SPOOL/PRINTERS/LPT1.OUT"), "@VXPL ECHO back\nprint me\n");
    // SplitLines cuts at the line feed, so a carriage return written before it stays at the end of
    // the string. Eight lines make one record: four of header, one of dump, an empty one and two
    // of trailer.
    std::vector<std::string> out = SplitLines(File("OUT1284.DAT"));
    ASSERT_EQ(out.size(), 8u) << File("OUT1284.DAT");
    EXPECT_EQ(out[0], "\r");
    EXPECT_EQ(out[1], "New Append: \r");
    EXPECT_EQ(out[2].rfind("   Time stamp = ", 0), 0u);
    // The label takes 16 characters, and a date in the form of "Thu Jan  1 00:00:00 1970" takes
    // 24.
    EXPECT_EQ(out[2].size(), 16u + 24u); // the calendar form, then its own newline
    EXPECT_EQ(out[3], "\r");
    // Six bytes fill 17 characters of the hex column, and 30 spaces bring it to the 47 that
    // sixteen bytes need. The text column is padded the same way, 6 + 10 = 16, so a short line is
    // as long as a full one. The carriage return and line feed of the answer show as dots.
    EXPECT_EQ(out[4], "62 61 63 6B 0D 0A" + std::string(30, ' ') + "  'back.." + std::string(10, ' ') + "'");
    EXPECT_EQ(out[5], "");
    EXPECT_EQ(out[6], "   DosRead    rc = 0 :   Handle = 3");
    EXPECT_EQ(out[7], "   Total bytes read from port = 6 = 0x6");
    EXPECT_EQ(Sessions(t), 0u); // the editor box was not ticked
    // Nothing goes to the result log.
    EXPECT_TRUE(t.Log().empty());
}

TEST_F(PortScript, TheWriteReportsTheStateOfItsInputFile) {
    Write("EMPTY.DAT", "");
    Write("BIG.DAT", std::string(5000, 'z'));
    // Each row gives the input file, the port's limit for a short write, the box to expect and the
    // byte count that the port itself should have recorded. The InputFileOpen line is kept apart
    // as a flag because its value on success is not fixed.
    struct {
        const char *file;
        const char *shortwrite;
        std::vector<std::string> lines; // without InputFileOpen
        bool opened;
        size_t printed;
    } cases[] = {
        // An empty file: no device write, and the write is complete.
        {"EMPTY.DAT", "0",
         {"DosWrite    rc = 0 :   Handle = 3", "  TotalBytesWritten = 0", "  Completed, no error",
          "  InputFileEOF (0 = Error) = 1", "  InputFileError (0 = OK) = 0"},
         true, 0},
        // A file that is not there.
        {"NOFILE.DAT", "0",
         {"DosWrite    rc = 0 :   Handle = 3", "  TotalBytesWritten = 0", "  Terminated with error",
          "  InputFileEOF (0 = Error) = 0", "  InputFileError (0 = OK) = 1"},
         false, 0},
        // Three chunks of 2048, 2048 and 904 bytes.
        {"BIG.DAT", "0",
         {"DosWrite    rc = 0 :   Handle = 3", "  TotalBytesWritten = 5000", "  Completed, no error",
          "  InputFileEOF (0 = Error) = 1", "  InputFileError (0 = OK) = 0"},
         true, 5000},
        // A short write stops the write with code 0, and it did not complete.
        {"BIG.DAT", "100",
         {"DosWrite    rc = 0 :   Handle = 3", "  TotalBytesWritten = 100", "  Terminated with error",
          "  InputFileEOF (0 = Error) = 0", "  InputFileError (0 = OK) = 0"},
         true, 100},
        {"EMPTY.DAT", "100",
         {"DosWrite    rc = 0 :   Handle = 3", "  TotalBytesWritten = 0", "  Completed, no error",
          "  InputFileEOF (0 = Error) = 1", "  InputFileError (0 = OK) = 0"},
         true, 0},
    };
    for (auto &c : cases) {
        // Both settings outlast a run, so each case sets them anew. Without the reset of written,
        // a case would start from the count left by the one before.
        Lpt("shortwrite", c.shortwrite);
        Lpt("written", "0");
        Transcript t = Run(kOpen + Cmd(11002, Set(11082, c.file)) + kClose);
        std::vector<Box> b = PortBoxes(t);
        ASSERT_EQ(b.size(), 3u) << t.out;
        ASSERT_EQ(b[1].lines.size(), 6u) << t.out;
        std::vector<std::string> got = b[1].lines;
        // Compares two truth values: the line must say 0 exactly when the case expects the open to
        // fail.
        EXPECT_EQ(got[3] == "  InputFileOpen (0 = Error) = 0", !c.opened) << c.file;
        got.erase(got.begin() + 3);
        EXPECT_EQ(got, c.lines) << c.file << " " << c.shortwrite;
        // The newline in the search text keeps 100 from matching a longer number such as 1000.
        EXPECT_NE(LptShow().find("written = " + std::to_string(c.printed) + "\n"), std::string::npos)
            << c.file << LptShow();
    }
}

TEST_F(PortScript, TheReadWritesHeaderDumpAndTrailer) {
    // Seventeen bytes, some of them not printable.
    Lpt("reply", "00 41 42 7F 80 FF 20 7E 0D 0A 43 44 45 46 47 48 1B");
    // Two reads in one run: the first takes all 17 bytes, so the second finds nothing and still
    // ends with code 0. The editor box is cleared in both, as it starts ticked.
    Transcript t = Run(kOpen + kNibble + Cmd(11003, "uncheck 11085\n") + Cmd(11003, "uncheck 11085\n") + kClose);
    std::vector<Box> b = PortBoxes(t);
    ASSERT_EQ(b.size(), 5u) << t.out;
    EXPECT_EQ(b[2].lines[1], "  TotalBytesRead = 17");
    // A read of 0 bytes still writes its header and trailer, appended.
    EXPECT_EQ(b[3].lines[0], "DosRead    rc = 0 :   Port Handle = 3");
    EXPECT_EQ(b[3].lines[1], "  TotalBytesRead = 0");
    std::string out = File("OUT1284.DAT");
    std::vector<std::string> l = SplitLines(out);
    // The first record takes 9 lines, 0 to 8, because 17 bytes need two dump lines. The second
    // takes 7, 9 to 15, as it has no dump line.
    ASSERT_EQ(l.size(), 16u) << out;
    // Bytes outside 20 to 7E become dots, so 00, 7F, 80, FF, 0D and 0A are hidden while the space
    // and the tilde at the two ends of the range show as themselves.
    EXPECT_EQ(l[4], "00 41 42 7F 80 FF 20 7E 0D 0A 43 44 45 46 47 48  '.AB... ~..CDEFGH'");
    EXPECT_EQ(l[5], "1B" + std::string(46, ' ') + " '." + std::string(15, ' ') + "'");
    EXPECT_EQ(l[7], "   DosRead    rc = 0 :   Handle = 3");
    EXPECT_EQ(l[8], "   Total bytes read from port = 17 = 0x11");
    EXPECT_EQ(l[10], "New Append: \r");
    EXPECT_EQ(l[13], "");
    EXPECT_EQ(l[14], "   DosRead    rc = 0 :   Handle = 3");
    EXPECT_EQ(l[15], "   Total bytes read from port = 0 = 0x0");
    // Every dump line is 68 bytes with its line feed.
    size_t at = out.find("00 41");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(at + 67, 1), "\n");
    EXPECT_EQ(out.substr(at + 68 + 67, 1), "\n");

    // Without the append box the file is replaced.
    Lpt("replytext", "again");
    Run(kOpen + kNibble + Cmd(11003, "uncheck 11084\nuncheck 11085\n") + kClose);
    l = SplitLines(File("OUT1284.DAT"));
    // One record with a single dump line. Had the file been appended to, the 16 lines from before
    // would still be there and the count would be 24.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[4].substr(0, 14), "61 67 61 69 6E");
}

TEST_F(PortScript, AFailedReadDumpsNothingAndABadOutputFileReadsNothing) {
    Lpt("replytext", "waiting");
    // Compatibility mode has no reverse channel.
    Transcript t = Run(kOpen + Cmd(11003) + kClose);
    std::vector<Box> b = PortBoxes(t);
    ASSERT_EQ(b.size(), 3u);
    // Code 50 comes from the read itself. The output file was opened first, which is why
    // OutputFileOpen still reports 0 and the trailer gets written, but without the header of a
    // successful read.
    EXPECT_EQ(b[1].lines, (std::vector<std::string>{"DosRead    rc = 50 :   Port Handle = 3", "  TotalBytesRead = 0",
                                                    "  OUT1284.DAT", "  OutputFileOpen (0 = OK) = 0"}));
    EXPECT_EQ(SplitLines(File("OUT1284.DAT")),
              (std::vector<std::string>{"", "   DosRead    rc = 50 :   Handle = 3",
                                        "   Total bytes read from port = 0 = 0x0"}));
    // The editor box was left ticked in this run, so it is the failed read that keeps the editor
    // from starting.
    EXPECT_EQ(Sessions(t), 0u);
    // An output file that cannot be opened: no read at all.
    t = Run(kOpen + kNibble + Cmd(11003, Set(11082, "NODIR\\OUT.DAT")) + kClose);
    b = PortBoxes(t);
    ASSERT_EQ(b.size(), 4u);
    // The 3 is the error of the file open. DosRead shows 0 because no read was made, so a 0 there
    // does not prove that data was fetched.
    EXPECT_EQ(b[2].lines, (std::vector<std::string>{"DosRead    rc = 0 :   Port Handle = 3", "  TotalBytesRead = 0",
                                                    "  NODIR\\OUT.DAT", "  OutputFileOpen (0 = OK) = 3"}));
    // The hex is the text "waiting". It is still queued after two runs, so neither the failed read
    // nor the skipped one used it up.
    EXPECT_NE(LptShow().find("reply.1 = 77616974696E67"), std::string::npos); // still waiting
    EXPECT_EQ(Sessions(t), 0u);
}

TEST_F(PortScript, TheEditorStartsOnlyOnSuccessWithItsBoxTicked) {
    // No reply is queued in this test, so a successful read here is one of 0 bytes with code 0:
    // the editor depends on the codes and the tick, not on data having arrived.
    struct {
        std::string steps;
        size_t sessions;
    } cases[] = {
        {kNibble + Cmd(11003), 1},                      // success, box ticked (its start value)
        {kNibble + Cmd(11003, "uncheck 11085\n"), 0},   // success, box cleared
        {Cmd(11003), 0},                                 // the read fails in compatibility mode
        {kNibble + Cmd(11003, Set(11082, "NODIR\\X")), 0}, // the output file fails
    };
    for (auto &c : cases) {
        // Mode 1 is set first because the cases share one port. Otherwise the nibble mode of the
        // second case could carry over and let the third one's read succeed.
        Transcript t = Run(kOpen + Cmd(11005, Set(11082, "1")) + c.steps + kClose);
        EXPECT_EQ(Sessions(t), c.sessions) << c.steps << t.out;
        if (c.sessions) {
            // The transcript doubles the backslashes inside its quotes, and the C++ literal
            // doubles them again, so four here stand for one in the path.
            EXPECT_NE(t.out.find("session \"C:\\\\CALYX\\\\E.EXE\" \"OUT1284.DAT\""), std::string::npos) << t.out;
        }
    }
}

TEST_F(PortScript, TheDeviceIdIsCountedWithItsLengthBytes) {
    // The cases cover an empty ID, one that fits, and two that are too long. For those the box
    // still reports the full count, marked invalid, but shows the text cut to 1021 characters.
    struct {
        const char *key;
        std::string value;
        std::string line;
        size_t textSize;
    } cases[] = {
        {"deviceid.length", "0", "   Number Of Returned Characters = 0", 0},
        {"deviceid", std::string(998, 'M'), "   Number Of Returned Characters = 998", 998},
        {"deviceid", std::string(1022, 'N'), "   Number Of Returned Characters(INVALID!) = 1022", 1021},
        {"deviceid", std::string(3000, 'O'), "   Number Of Returned Characters(INVALID!) = 3000", 1021},
    };
    for (auto &c : cases) {
        // Clears the length that the first case forces to 0, so that the later cases report the
        // length of their own text. It has to come before the case's own setting, which may be
        // that same key.
        Lpt("deviceid.length", "-");
        Lpt(c.key, c.value);
        Transcript t = Run(kOpen + Cmd(11009) + kClose);
        std::vector<Box> b = PortBoxes(t);
        ASSERT_EQ(b.size(), 3u);
        ASSERT_GE(b[1].lines.size(), 2u) << t.out;
        EXPECT_EQ(b[1].lines[0], "QueryDeviceID   rc = 0 :   Handle = 3");
        EXPECT_EQ(b[1].lines[1], c.line);
        // With a count of 0 the box has no third line, which is treated as an empty text.
        std::string text = b[1].lines.size() > 2 ? b[1].lines[2] : "";
        EXPECT_EQ(text.size(), c.textSize) << c.line;
    }
}

TEST_F(PortScript, TheChoiceDialogSetsTheOpenFields) {
    // While a choice dialog is open, press 1 and press 2 act on it, and afterwards on the open
    // dialog. The share rows stand for 0x10, 0x20 and 0x30. All three lie within 0x30, so an
    // untouched OK joins them back to 48. Rows 1 and 4 of the open flags add up to 1 + 16 = 17.
    Transcript t = Run(
        // OK with nothing chosen (FileAttrib starts at 0, so nothing is preselected).
        "menu 11001\nexpect field 9132 \"0\"\npress 9134\nexpect field 9029 \"\"\npress 1\n"
        "expect field 9132 \"0\"\n"
        // Cancel keeps the mode.
        "press 9140\nselect 9029 0 7\npress 2\nexpect field 9138 \"270402\"\n"
        // 0x30 typed, kept on OK, preselects the three share rows.
        "set 9138 48\nset 9135 1\npress 1\nwait\n"
        "menu 11001\nexpect field 9138 \"48\"\nexpect field 9135 \"1\"\npress 9140\n"
        "expect field 9029 \"SHARE_DENYREADWRITE\"\npress 1\nexpect field 9138 \"48\"\n"
        // Two open flags chosen.
        "press 9137\nselect 9029 1 4\npress 1\nexpect field 9135 \"17\"\npress 2\n");
    // The expect steps in the script are judged here; the checks below cover just the box of the
    // real open.
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    std::vector<Box> b = PortBoxes(t);
    // The second open dialog is cancelled, so it starts no worker and shows no box.
    ASSERT_EQ(b.size(), 1u) << t.out;
    // Access 0 with deny-read: the port opens for reading.
    EXPECT_EQ(b[0].lines[0], "DosOpen rc = 0 :   Device Name = LPT1");
    EXPECT_EQ(b[0].lines[3], "  OpenMode = 0x30");
    EXPECT_EQ(b[0].lines[2], "  FileAttrib = 0x0, OpenFlags = 0x1");
}

TEST_F(PortScript, BadInputGoesToThePortAsTyped) {
    // The script types 77 over the handle, and the two closes after it name none, so they try 77
    // again. Eight commands run and eight boxes must come back, however many of them report an
    // error.
    Transcript t = Run(kOpen + Cmd(11005, Set(11082, "abc")) + Cmd(11005, Set(11082, "5")) +
                       Cmd(11007, Set(11088, "300")) + Cmd(11004, Set(11081, "77")) + kClose + kClose +
                       Cmd(11001, Set(9032, "LPT9") + Set(9138, "2")));
    std::vector<Box> b = PortBoxes(t);
    ASSERT_EQ(b.size(), 8u) << t.out;
    // Text that is not a number is read as 0, and the box shows both the value sent and the text
    // entered.
    EXPECT_EQ(b[1].lines, (std::vector<std::string>{"SetCommMode   rc = 87 :   Handle = 3",
                                                    "   RequestedMode = 0 (entered abc) "}));
    EXPECT_EQ(b[2].lines[0], "SetCommMode   rc = 31 :   Handle = 3"); // the printer does not do EPP
    // Only the channel was typed, so the two 15000s are the dialog's start values. The 300 reaches
    // the box unclipped, and the port refuses it.
    EXPECT_EQ(b[3].lines, (std::vector<std::string>{"SetTransferModeTimeout rc = 87 Handle = 3",
                                                    "  IdleTimeout=15000 RequestTimeout=15000 LogicalChannel=300"}));
    EXPECT_EQ(b[4].lines[0], "DosClose rc = 6 :   Handle = 77");
    // The handle typed is remembered for the next command.
    EXPECT_EQ(b[5].lines[0], "DosClose rc = 6 :   Handle = 77");
    EXPECT_EQ(b[6].lines[0], "DosClose rc = 6 :   Handle = 77");
    // A mode without a sharing mode is refused; the handle stays.
    EXPECT_EQ(b[7].lines[0], "DosOpen rc = 87 :   Device Name = LPT9");
    // Mode 2 is read-write access alone, whereas the start value 0x42042 also has 0x40 in its
    // sharing bits.
    EXPECT_EQ(b[7].lines[1], "  Handle = 77, Action Taken = 0");
}

TEST_F(PortScript, TheToolShowsAndChangesThePort) {
    std::string out;
    EXPECT_EQ(root.Tool("lpt LPT1", &out), 0);
    EXPECT_NE(out.find("mode = 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("reqtimeout = 5000\n"), std::string::npos) << out;
    // Uses the second port, so the mode read through the program further down cannot be the start
    // value of 1 that LPT1 shows.
    EXPECT_EQ(root.Tool("lpt LPT2 set mode 4", &out), 0);
    EXPECT_EQ(root.Tool("lpt LPT2", &out), 0);
    EXPECT_NE(out.find("mode = 4\n"), std::string::npos) << out;
    EXPECT_EQ(root.Tool("lpt LPT7", &out), 1);
    EXPECT_NE(out.find("not a parallel port"), std::string::npos) << out;
    EXPECT_EQ(root.Tool("lpt LPT1 set nosuchkey 1", &out), 1);
    EXPECT_NE(out.find("not a setting"), std::string::npos) << out;
    // The exit status separates two kinds of failure: 1 for a port, key or value that is refused,
    // and 2 for a command that stops before naming a key.
    EXPECT_EQ(root.Tool("lpt LPT1 set mode x", &out), 1);
    EXPECT_EQ(root.Tool("lpt LPT1 set", &out), 2);
    // What the tool set is what the program sees.
    Transcript t = Run("menu 11001\nset 9032 LPT2\npress 1\nwait\n" + Cmd(11006) + kClose);
    std::vector<Box> b = PortBoxes(t);
    ASSERT_EQ(b.size(), 3u);
    // The second of the three boxes, between the open and the close. The script sets no mode
    // itself, so the 4 can only come from the tool.
    EXPECT_EQ(b[1].lines[1], "   ReturnedMode = 0x4");
}

TEST_F(PortScript, TheExampleRunsClean) {
    std::ifstream in(std::string(PRNPROBE_EXAMPLES) + "/parport.pps");
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that cannot be opened leaves the string empty, and this stops the test before it runs
    // a script without steps.
    ASSERT_FALSE(ss.str().empty());
    Transcript t = Run(ss.str());
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // A lower bound, so the example can gain commands without a change here.
    EXPECT_GE(PortBoxes(t).size(), 5u);
}

} // namespace
