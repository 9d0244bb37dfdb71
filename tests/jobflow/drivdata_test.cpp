// The driver-data tests through prnprobe --script: the record of a queue,
// saving it to files and loading them back (the file cases of the format),
// the printer driver's dialog, the guard area, the job-property escapes and
// starting a document with the record as its job properties.
#include "script_run.h"
#include "xkenull.h"

#include <calyx/gpi.h>

#include <cstring>

namespace {

using namespace spltest;

std::string Bytes(const std::string &path) { return Slurp(path); }

// Reads a LONG at a byte offset of a file image, with memcpy because the offset need not be
// aligned. An image that ends before off + 4 gives 0, so a check for a nonzero value fails there
// instead of reading past the end.
LONG Long(const std::string &b, size_t off) {
    LONG v = 0;
    if (off + 4 <= b.size())
        memcpy(&v, b.data() + off, 4);
    return v;
}

// Binary mode keeps the bytes as given and trunc replaces an earlier file. The stream is closed
// when f goes out of scope, so the contents are on disk before the caller runs its script.
void Write(const std::string &path, const std::string &bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A record image: cb, version, the name field as given (32 bytes), then
// the private bytes.
std::string Record(LONG cb, LONG version, const std::string &name32, const std::string &rest = "") {
    // cb goes in as given and is not derived from the bytes that follow, so a header can disagree
    // with its file: cb 100 with 20 private bytes makes 8 + 32 + 20 = 60 bytes. The resize pads a
    // short name with zeros, while a name of 32 characters fills the field and has no terminator.
    std::string b(8, '\0');
    memcpy(&b[0], &cb, 4);
    memcpy(&b[4], &version, 4);
    std::string name = name32;
    name.resize(32, '\0');
    return b + name + rest;
}

// Put in front of a script, this takes the record of VXQUEUE1 so that the later steps have one to
// work on. It leaves one log block, so the next step that logs is found at logs[1].
const char kFromQueue[] = "menu 12011\nset 380 \"VXQUEUE1\"\npress 1\n";

// The lines in sets run after the file name is typed and before the button is pressed, so they
// change the header fields for this save. They must end in a newline, because the press is
// appended straight after them.
std::string Save(const std::string &file, const std::string &sets) {
    return "menu 12010\nset 9614 " + Q(file) + "\n" + sets + "press 1\n";
}
std::string Load(const std::string &file) { return "menu 12012\nset 9614 " + Q(file) + "\npress 1\n"; }

TEST(DrivData, TheRecordOfAQueueIsTakenAndSavedFirstWhenNoneIsHeld) {
    Root root;
    // 12010 with no record held runs the queue dialog first.
    Transcript t = root.Script("menu 12010\nset 380 \"VXQUEUE1\"\npress 1\nexpect field 9611 \"56\"\n"
                               "expect field 9612 \"1\"\nexpect field 9613 \"XKE Null Printer\"\n"
                               "set 9614 \"Q1.DAT\"\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Dialog 300 asks for the queue and 9610 is the save dialog; their order shows that a single
    // menu command led through both.
    EXPECT_EQ(t.dialogs, (std::vector<ULONG>{300, 9610}));
    ASSERT_EQ(t.logs.size(), 2u);
    // rfind with position 0 is a starts-with test. The number after cbNeeded= is left open, and
    // the next check takes up again at the last nine characters, the length of "cbDriv=56".
    EXPECT_EQ(t.logs[0][0].rfind("GetDrivDataQ SplQueryQueue rc=0 cbBuf=8192 cbNeeded=", 0), 0u);
    EXPECT_EQ(t.logs[0][0].substr(t.logs[0][0].size() - 9), "cbDriv=56");
    EXPECT_EQ(t.logs[0][1], "  DRIV->cb=56 ->lVersion=1 ->szDeviceName=XKE Null Printer");
    EXPECT_EQ(t.logs[1], (std::vector<std::string>{"SaveDRIVdata to file Q1.DAT",
                                                    "  DRIV->cb=56 ->lVersion=1 ->szDeviceName=XKE Null Printer",
                                                    "  DosWrite rc=0 cbWritten=56"}));
    std::string b = Bytes(root.Dir() + "/Q1.DAT");
    // 56 bytes are 4 for cb, 4 for the version, 32 for the name and 16 private ones. The private
    // part therefore starts at offset 40, where the driver's signature is expected.
    ASSERT_EQ(b.size(), 56u);
    EXPECT_EQ(b.substr(40, 4), "XKE1");
}

TEST(DrivData, AQueueThatCannotBeQueriedKeepsTheDialogOpen) {
    Root root;
    // The second set and press come without another menu command: they rely on the dialog still
    // being there after the failure. The single 300 in t.dialogs confirms that it was not opened
    // again.
    Transcript t = root.Script("menu 12011\nset 380 \"NOSUCHQ\"\npress 1\nset 380 \"VXQUEUE1\"\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_EQ(t.boxes.size(), 1u);
    EXPECT_EQ(t.boxes[0].title, "GetDrivDataQ dialog");
    EXPECT_EQ(t.boxes[0].lines,
              (std::vector<std::string>{"SplQueryQueue for NOSUCHQ() failed rc=2150 cbNeeded=0 cbDriv=0"}));
    EXPECT_EQ(t.dialogs, (std::vector<ULONG>{300}));
    EXPECT_EQ(t.Log().size(), 2u);
}

TEST(DrivData, FilesRoundTripWithTheirLengthsAndHeaders) {
    Root root;
    Write(root.Dir() + "/SHORT.DAT", Record(100, 1, "Short file", std::string(20, 'x'))); // 60 bytes, cb 100
    Write(root.Dir() + "/EMPTY.DAT", "");
    // 8 + 32 = 40 bytes, so the file does hold the 4 bytes its cb asks for. What is wrong here is
    // a cb smaller than the header itself, a different case from SHORT.DAT.
    Write(root.Dir() + "/TINY.DAT", Record(4, 7, "Tiny"));
    Write(root.Dir() + "/NAME32.DAT", Record(56, 2, std::string(32, 'N'), std::string(16, '\0')));
    // Old contents of a known length, so that the size of 0 at the end can come only from the save
    // having emptied the file.
    Write(root.Dir() + "/OLD.DAT", std::string(300, 'o'));
    // The order matters. BIG.DAT is written before it is loaded, and the 12010 dialog that follows
    // expects 100 and "Bigger", which shows that the loaded record is now the held one; press 2
    // leaves that dialog without a save. The last press 2 closes the save dialog that the zero cb
    // keeps open.
    Transcript t = root.Script(std::string(kFromQueue) +
                               Save("BIG.DAT", "set 9611 \"100\"\nset 9612 \"9\"\nset 9613 \"Bigger\"\n") +
                               Save("SMALL.DAT", "set 9611 \"48\"\n") + Load("BIG.DAT") +
                               "menu 12010\nexpect field 9611 \"100\"\nexpect field 9613 \"Bigger\"\npress 2\n" +
                               Load("SHORT.DAT") + Load("EMPTY.DAT") + Load("TINY.DAT") + Load("NAME32.DAT") +
                               Save("OLD.DAT", "set 9611 \"0\"\n") + "press 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;

    // A larger cb: the held bytes, then zeros; the typed header.
    std::string big = Bytes(root.Dir() + "/BIG.DAT");
    ASSERT_EQ(big.size(), 100u);
    EXPECT_EQ(Long(big, 0), 100);
    EXPECT_EQ(Long(big, 4), 9);
    EXPECT_STREQ(big.c_str() + 8, "Bigger");
    // The bytes after the name's zero are those of the held name field.
    EXPECT_EQ(big.substr(8 + 7, 9), "l Printer");
    EXPECT_EQ(big.substr(40, 4), "XKE1");
    EXPECT_EQ(big.substr(56), std::string(44, '\0'));
    // A smaller cb: the first cb bytes, with the typed header values.
    std::string small = Bytes(root.Dir() + "/SMALL.DAT");
    // 48 bytes are the 40 of the header and the first 8 private ones, enough to keep the signature
    // at offset 40.
    ASSERT_EQ(small.size(), 48u);
    EXPECT_EQ(Long(small, 0), 48);
    EXPECT_EQ(small.substr(40, 4), "XKE1");

    // Finds a log block by its first line, so the checks below do not depend on how many blocks
    // the saves add in between. A block that is not there comes back as an empty vector and shows
    // up as a failed comparison.
    auto log = [&](const std::string &first) -> std::vector<std::string> {
        for (auto &l : t.logs)
            if (!l.empty() && l[0] == first)
                return l;
        return {};
    };
    // Two lines and no complaint about the length mean that the record was taken; the refused
    // files below have a third line.
    EXPECT_EQ(log("GetDrivData  DosRead rc=0 cbRead=100 cbFile=100 File=BIG.DAT"),
              (std::vector<std::string>{"GetDrivData  DosRead rc=0 cbRead=100 cbFile=100 File=BIG.DAT",
                                        "  DRIV->cb=100 ->lVersion=9 ->szDeviceName=Bigger"}));
    // A file shorter than its cb, a 0-byte file and a cb of 4 are refused.
    EXPECT_EQ(log("GetDrivData  DosRead rc=0 cbRead=60 cbFile=60 File=SHORT.DAT"),
              (std::vector<std::string>{"GetDrivData  DosRead rc=0 cbRead=60 cbFile=60 File=SHORT.DAT",
                                        "  DRIV->cb=100 ->lVersion=1 ->szDeviceName=Short file",
                                        "DRIV->cb not a valid length, not using it! cbDriv=60"}));
    // Nothing was read, yet the header prints as zeros and an empty name, so the record must read
    // as zeroed memory when the file supplies no bytes.
    EXPECT_EQ(log("GetDrivData  DosRead rc=0 cbRead=0 cbFile=0 File=EMPTY.DAT"),
              (std::vector<std::string>{"GetDrivData  DosRead rc=0 cbRead=0 cbFile=0 File=EMPTY.DAT",
                                        "  DRIV->cb=0 ->lVersion=0 ->szDeviceName=",
                                        "DRIV->cb not a valid length, not using it! cbDriv=0"}));
    EXPECT_EQ(log("GetDrivData  DosRead rc=0 cbRead=40 cbFile=40 File=TINY.DAT"),
              (std::vector<std::string>{"GetDrivData  DosRead rc=0 cbRead=40 cbFile=40 File=TINY.DAT",
                                        "  DRIV->cb=4 ->lVersion=7 ->szDeviceName=Tiny",
                                        "DRIV->cb not a valid length, not using it! cbDriv=40"}));
    // A name filling its 32 bytes is cut to 31 characters, and taken.
    EXPECT_EQ(log("GetDrivData  DosRead rc=0 cbRead=56 cbFile=56 File=NAME32.DAT"),
              (std::vector<std::string>{"GetDrivData  DosRead rc=0 cbRead=56 cbFile=56 File=NAME32.DAT",
                                        "  DRIV->cb=56 ->lVersion=2 ->szDeviceName=" + std::string(31, 'N')}));
    // cb 0: the file was opened (emptied) before the length was looked at.
    ASSERT_FALSE(t.boxes.empty());
    EXPECT_EQ(t.boxes.back().title, "SaveDRIVDATA dialog");
    EXPECT_EQ(t.boxes.back().lines, (std::vector<std::string>{"DRIV->cb cannot be zero!"}));
    EXPECT_EQ(Bytes(root.Dir() + "/OLD.DAT").size(), 0u);
}

TEST(DrivData, SaveAndLoadRefuseMissingNamesFilesAndLengths) {
    Root root;
    // Each refusal leaves its dialog open, so the next attempt sets only what changes and presses
    // again, until press 2 closes it. The four backslashes become two in the script, and its
    // quoting turns those into the single one seen in the message.
    Transcript t = root.Script(std::string(kFromQueue) + "menu 12010\npress 1\nset 9614 \"NODIR\\\\X.DAT\"\npress 1\n"
                               "set 9614 \"N.DAT\"\nset 9611 \"-5\"\npress 1\npress 2\n"
                               "menu 12012\npress 1\nset 9614 \"NOFILE.DAT\"\npress 1\npress 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // Three refusals from the save dialog (no name, no folder, a bad length) and two from the load
    // dialog (no name, no file), in script order.
    ASSERT_EQ(t.boxes.size(), 5u);
    EXPECT_EQ(t.boxes[0].lines, (std::vector<std::string>{"Enter FileName to save DRIVDATA"}));
    // A folder that is not there: the kernel's code for it.
    ASSERT_EQ(t.boxes[1].lines.size(), 1u);
    // Only the start of the text is fixed, as the code after rc= may differ between systems. The
    // next line rules out a code of 0, which would report a failure as a success.
    EXPECT_EQ(t.boxes[1].lines[0].rfind("Unable to open file NODIR\\X.DAT rc=", 0), 0u) << t.boxes[1].lines[0];
    EXPECT_NE(t.boxes[1].lines[0], "Unable to open file NODIR\\X.DAT rc=0");
    // A cb that cannot be allocated (negative: a huge size) is reported.
    EXPECT_EQ(t.boxes[2].lines, (std::vector<std::string>{"Unable to allocate memory cb=-5 rc=8"}));
    EXPECT_EQ(t.boxes[3].title, "GetDRIVDATA dialog");
    EXPECT_EQ(t.boxes[3].lines, (std::vector<std::string>{"Enter FileName to get DRIVDATA"}));
    EXPECT_EQ(t.boxes[4].lines, (std::vector<std::string>{"Unable to open file NOFILE.DAT rc=110"}));
}

TEST(DeviceModes, TheDriversDialogEditsTheRecordAndAnOverrunIsCaughtByTheGuard) {
    Root root;
    // In the first 12013 run, press 1 in the probe's dialog brings up the driver's own, so fields
    // 101 and 102 and the second press belong to the driver. The last run sets 9624 to 2 and has
    // no second press, because no driver dialog is expected there.
    Transcript t = root.Script(std::string(kFromQueue) +
                               // The driver's dialog: three copies, landscape.
                               "menu 12013\nexpect field 9611 \"56\"\nexpect field 9621 \"XKENULL\"\n"
                               "expect field 9622 \"XKE Null Printer\"\nexpect field 9623 \"PRINTER1\"\n"
                               "expect field 9624 \"0\"\npress 1\n"
                               "expect field 102 \"1\"\nset 102 \"3\"\nset 101 \"1\"\npress 1\n" +
                               Save("EDIT.DAT", "") +
                               // A full record that asks the driver to misbehave.
                               "menu 12013\nset 9611 \"92\"\npress 1\ncheck 105\npress 1\n" + Save("AFTER.DAT", "") +
                               // A cb below the header: the guard lies over it.
                               "menu 12013\nset 9611 \"20\"\nset 9624 \"2\"\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // The blocks are: 0 the queue, 1 the first driver call, 2 the save of EDIT.DAT, 3 the overrun,
    // 4 the save of AFTER.DAT, 5 the call with cb 20. The indexes below rest on this order, so a
    // step added to the script shifts them.
    ASSERT_GE(t.logs.size(), 6u);
    EXPECT_EQ(t.logs[1], (std::vector<std::string>{"CallPostDev before calling DevPostDeviceModes",
                                                    "  DRIV->cb=56 ->lVersion=1 ->szDeviceName=XKE Null Printer",
                                                    "CallPostDev called DevPostDeviceModes rc=1",
                                                    "  DRIV->cb=56 ->lVersion=1 ->szDeviceName=XKE Null Printer",
                                                    "  szDriver=XKENULL szDevName=XKE Null Printer szPrinter=PRINTER1"}));
    // The edited record was adopted.
    std::string edit = Bytes(root.Dir() + "/EDIT.DAT");
    ASSERT_EQ(edit.size(), 56u);
    // Orientation 1 and three copies are the values typed into fields 101 and 102, read back from
    // the saved file, so they passed from the driver's dialog through the held record to disk.
    EXPECT_EQ(Long(edit, XKE_OFF_ORIENTATION), 1);
    EXPECT_EQ(Long(edit, XKE_OFF_COPIES), 3);
    // One byte past the record: reported at offset cb; the record is not
    // adopted (the held one still has no overrun flag and 56 bytes).
    EXPECT_NE(Find(t.logs[3], "DRIV WRITTEN PAST END OF BUFFER!!! at offset=92 value=0"), -1) << Joined(t.logs[3]);
    std::string after = Bytes(root.Dir() + "/AFTER.DAT");
    // 56 is the length of the record held before the call; had the overrun record been adopted,
    // the file would have 92 bytes.
    EXPECT_EQ(after.size(), 56u);
    // The header written over the guard (here the name, from offset 8)
    // shows as damage right at cb.
    EXPECT_NE(Find(t.Log(), "DRIV WRITTEN PAST END OF BUFFER!!! at offset=20 value=6e"), -1) << Joined(t.Log());
    EXPECT_NE(Find(t.Log(), "CallPostDev called DevPostDeviceModes rc=FFFFFFFF"), -1) << Joined(t.Log());
}

TEST(DeviceModes, CancelInTheDriversDialogLeavesTheRecord) {
    Root root;
    Transcript t = root.Script(std::string(kFromQueue) + "menu 12013\npress 1\nset 102 \"9\"\npress 2\n" +
                               Save("C.DAT", ""));
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // rc=2 is the cancel answer, against 1 when the dialog is accepted in the test above.
    EXPECT_NE(Find(t.logs[1], "CallPostDev called DevPostDeviceModes rc=2"), -1) << Joined(t.logs[1]);
    // The 9 typed before the cancel must not reach the held record, so the saved file still has
    // one copy.
    EXPECT_EQ(Long(Bytes(root.Dir() + "/C.DAT"), XKE_OFF_COPIES), 1);
}

TEST(DeviceModes, TheDriverDialogsRefuseWithoutARecord) {
    Root root;
    Transcript t = root.Script("menu 12013\nexpect field 9611 \"\"\npress 1\n"
                               "menu 12014\npress 1\nmenu 12002\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // Three menu commands with one press each are expected to give six boxes, all with the same
    // text. No log block may appear, so the refusal comes before anything is logged or the driver
    // is called.
    ASSERT_EQ(t.boxes.size(), 6u);
    for (auto &b : t.boxes)
        EXPECT_EQ(b.lines, (std::vector<std::string>{"No DRIVDATA - must OpenDC First rc = 87 "}));
    EXPECT_TRUE(t.logs.empty());
}

TEST(JobProperties, TheSizeQueryAndTheItemListReachTheDriver) {
    Root root;
    // The first 12014 run is the good case checked in logs[1]. The later one sets cb to 0 and has
    // to be refused by the dialog, whose box is the last of the script.
    Transcript t = root.Script(std::string(kFromQueue) + "menu 12014\nexpect field 9625 \"VXQUEUE1\"\npress 1\n" +
                               "menu 12013\nset 9611 \"92\"\npress 1\ncheck 105\npress 2\n"
                               "menu 12014\nset 9611 \"0\"\npress 1\npress 2\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    // The size query comes first because its answer, 100, tells how large the item list for the
    // second escape must be. The header is logged again after each escape, and the same values
    // each time show that the queries leave it alone.
    EXPECT_EQ(t.logs[1], (std::vector<std::string>{"CallPostEsc before calling DevPostEscape",
                                                    "  DRIV->cb=56 ->lVersion=1 ->szDeviceName=XKE Null Printer",
                                                    "DevPostEscape DEVPE_QUERYSIZE rc=0 size=100",
                                                    "  DRIV->cb=56 ->lVersion=1 ->szDeviceName=XKE Null Printer",
                                                    "DevPostEscape DEVPE_QUERYJOBPROPERTIES rc=0 cbJobProp=56",
                                                    "  DRIV->cb=56 ->lVersion=1 ->szDeviceName=XKE Null Printer"}));
    ASSERT_FALSE(t.boxes.empty());
    EXPECT_EQ(t.boxes.back().title, "CallPostEsc dialog");
    EXPECT_EQ(t.boxes.back().lines, (std::vector<std::string>{"DRIV->cb cannot be zero!"}));
}

TEST(StartDocWithProperties, TheWorkingCopyBecomesTheJobsDriverData) {
    Root root;
    // The first press answers the queue dialog and the second the dialog that opens the context.
    // The record is then edited in the start-document dialog itself: cb goes from 56 to 60, with a
    // new version and name.
    Transcript t = root.Script("menu 12000\nset 380 \"VXQUEUE1\"\npress 1\npress 1\n"
                               "menu 12002\nexpect field 9615 \"1001\"\nset 9614 \"With props\"\nset 9611 \"60\"\n"
                               "set 9612 \"5\"\nset 9613 \"Props device\"\n"
                               // The context field is shown only: typing there changes nothing.
                               "set 9615 \"77\"\npress 1\n"
                               "menu 12006\nset 8322 \"3\"\npress 1\nmenu 12003\npress 1\nmenu 12005\npress 1\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    EXPECT_EQ(t.Failures(), 0u) << t.out;
    // hDC=1001 shows that the 77 typed into field 9615 was ignored.
    EXPECT_EQ(t.logs[2], (std::vector<std::string>{
                             "DEVESC_STARTDOC_WPROP fSuccess=1 LastError=0 hDC=1001",
                             "                      DRIV->cb=60 DRIV->lVersion=5 DRIV->szDeviceName=Props device"}));
    // Job 1 is the first job of this test's fresh root. It is read back from the queue, not from
    // the log, so the check covers what was stored with the job.
    std::vector<BYTE> a = Fetch([&](PVOID p, ULONG cb, PULONG pcb) { return SplQueryJob("", "VXQUEUE1", 1, 3, p, cb, pcb); });
    ASSERT_GE(a.size(), sizeof(PRJINFO3));
    // j points into the bytes of a, so a must stay alive and unchanged while j is read.
    auto *j = reinterpret_cast<const PRJINFO3 *>(a.data());
    ASSERT_NE(j->pDriverData, nullptr);
    EXPECT_EQ(j->pDriverData->cb, 60);
    EXPECT_EQ(j->pDriverData->lVersion, 5);
    EXPECT_STREQ(j->pDriverData->szDeviceName, "Props device");
    EXPECT_STREQ(j->pszDocument, "With props");
}

} // namespace
