// What the spooler's changes do: sets, controls, the queue manager, copies,
// purges, resets, and what survives a reopening of the store.
#include "spl_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// Answers of the size the spooler asks for.
std::vector<unsigned char> Query(const std::function<APIRET(PVOID, ULONG, PULONG)> &call) {
    // Asks for the size first and then fetches with exactly that much room. The first call must
    // report a buffer too small, so this cannot serve a query whose answer may be empty. Pointers
    // in the returned record lead into the returned vector: they hold as long as it lives and go
    // stale when it is assigned anew.
    ULONG need = 0;
    APIRET rc = call(nullptr, 0, &need);
    EXPECT_EQ(rc, NERR_BufTooSmall);
    std::vector<unsigned char> buf(need);
    EXPECT_EQ(call(buf.data(), need, &need), NO_ERROR);
    return buf;
}

std::vector<unsigned char> QueueAt(const char *queue, ULONG level) {
    // Capturing by reference is enough because Query has finished with the function before it
    // returns.
    return Query([&](PVOID p, ULONG cb, PULONG n) { return SplQueryQueue(nullptr, queue, level, p, cb, n); });
}

std::vector<unsigned char> JobAt(const char *queue, ULONG job, ULONG level) {
    return Query([&](PVOID p, ULONG cb, PULONG n) { return SplQueryJob(nullptr, queue, job, level, p, cb, n); });
}

std::vector<USHORT> JobIds(const char *queue) {
    ULONG r = 0, t = 0, need = 0;
    // Room for 1024 identifiers of two bytes, the 2048 bytes passed below. A longer queue would
    // fail the check on the return code instead of being cut unnoticed.
    std::vector<USHORT> ids(1024);
    EXPECT_EQ(SplEnumJob(nullptr, queue, 0, ids.data(), 2048, &r, &t, &need, nullptr), NO_ERROR);
    ids.resize(r);
    return ids;
}

std::string HostFile(const std::string &calyxName) {
    char path[4096];
    // The spooler names files in its own form; the tests need the host path to look at them
    // directly.
    EXPECT_EQ(CalyxMapPath(calyxName.c_str(), path, sizeof path), NO_ERROR);
    return path;
}

std::string SpoolFileOf(const char *queue, ULONG job) {
    char file[CCHMAXPATH] = "";
    // The job must still exist when this is asked, so tests that expect a file to vanish fetch its
    // path before they delete, purge, abort or reset.
    EXPECT_EQ(SplQueryJobFile(nullptr, queue, job, file), NO_ERROR);
    return HostFile(file);
}

std::string ReadAll(const std::string &path) {
    // A file that cannot be opened reads as an empty string. Two missing files would compare
    // equal, so a comparison of two files needs a check of the size beside it.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Exists(const std::string &path) {
    // Any failure of stat counts as absent, whatever its cause.
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

using Objects = SplTest;

TEST_F(Objects, QueueParametersSetOneAtATime) {
    // One parameter: the level and number it is set under, the call that sets it, and the test of
    // the record read back.
    struct Case {
        ULONG level, parm;
        std::function<APIRET(ULONG, ULONG)> set;
        std::function<bool(const PRQINFO6 &)> check;
    };
    auto number = [](USHORT v) {
        return [v](ULONG level, ULONG parm) {
            // The call takes a pointer to data it may write, so each run hands it a fresh local
            // copy.
            USHORT x = v;
            return SplSetQueue(nullptr, "VXQUEUE2", level, &x, 256, parm);
        };
    };
    auto text = [](const char *v) {
        // Only the pointer is captured, which is enough because the cases pass string literals.
        return [v](ULONG level, ULONG parm) {
            std::string s = v;
            return SplSetQueue(nullptr, "VXQUEUE2", level, s.data(), 256, parm);
        };
    };
    // The cases all change the same queue and nothing is put back between them, so later checks
    // see what earlier ones set.
    Case cases[] = {
        {3, PRQ_PRIORITY_PARMNUM, number(2), [](const PRQINFO6 &q) { return q.uPriority == 2; }},
        {3, PRQ_STARTTIME_PARMNUM, number(480), [](const PRQINFO6 &q) { return q.uStartTime == 480; }},
        {3, PRQ_UNTILTIME_PARMNUM, number(1020), [](const PRQINFO6 &q) { return q.uUntilTime == 1020; }},
        {3, PRQ_SEPARATOR_PARMNUM, text("C:\\SEP.TXT"), [](const PRQINFO6 &q) { return !strcmp(q.pszSepFile, "C:\\SEP.TXT"); }},
        {3, PRQ_PROCESSOR_PARMNUM, text("VXQPLAIN"), [](const PRQINFO6 &q) { return !strcmp(q.pszPrProc, "VXQPLAIN"); }},
        {3, PRQ_PARMS_PARMNUM, text("COP=2"), [](const PRQINFO6 &q) { return !strcmp(q.pszParms, "COP=2"); }},
        {3, PRQ_COMMENT_PARMNUM, text("Changed"), [](const PRQINFO6 &q) { return !strcmp(q.pszComment, "Changed"); }},
        {3, PRQ_TYPE_PARMNUM, number(PRQ_TYPE_RAW), [](const PRQINFO6 &q) { return q.fsType == PRQ_TYPE_RAW; }},
        {3, PRQ_PRINTERS_PARMNUM, text("PRINTER2,PRINTER3"), [](const PRQINFO6 &q) { return !strcmp(q.pszPrinters, "PRINTER2,PRINTER3"); }},
        {3, PRQ_DRIVERNAME_PARMNUM, text("XKETEXT.XKE Text Printer"), [](const PRQINFO6 &q) {
             // Setting the driver name also gives the queue driver data for that driver. The
             // device is the part after the first dot: XKETEXT.XKE Text Printer leads to XKE Text
             // Printer. The null test stands before the access through the pointer.
             return !strcmp(q.pszDriverName, "XKETEXT.XKE Text Printer") && q.pDriverData != nullptr &&
                    !strcmp(q.pDriverData->szDeviceName, "XKE Text Printer");
         }},
        {6, PRQ_REMOTE_COMPUTER_PARMNUM, text("FARHOST"), [](const PRQINFO6 &q) { return !strcmp(q.pszRemoteComputerName, "FARHOST"); }},
        {6, PRQ_REMOTE_QUEUE_PARMNUM, text("FARQ"), [](const PRQINFO6 &q) { return !strcmp(q.pszRemoteQueueName, "FARQ"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parm);
        ASSERT_EQ(c.set(c.level, c.parm), NO_ERROR);
        // Read at level 6 even for values set at level 3, because that record holds the common
        // fields as well as the two remote names.
        auto buf = QueueAt("VXQUEUE2", 6);
        EXPECT_TRUE(c.check(*reinterpret_cast<const PRQINFO6 *>(buf.data())));
    }
    // The ports follow the printers.
    auto q8 = QueueAt("VXQUEUE2", 8);
    // Rests on the printers case in the table above, which left the queue with PRINTER2 and
    // PRINTER3.
    EXPECT_STREQ(reinterpret_cast<const PRQINFO8 *>(q8.data())->pszPorts, "LPT2,LPT3");

    std::string setup = "SETUP=1";
    ASSERT_EQ(SplSetQueue(nullptr, "VXQUEUE2", 8, setup.data(), 256, PRQ_QUEUESETUP_PARMNUM), NO_ERROR);
    q8 = QueueAt("VXQUEUE2", 8);
    EXPECT_STREQ(reinterpret_cast<const PRQINFO8 *>(q8.data())->pszQueueSetup, "SETUP=1");

    DRIVDATA dd{};
    // The structure carries its own length in cb. The version and device name differ from what the
    // driver name case produced, so the check below can tell this data from the earlier data.
    dd.cb = sizeof dd;
    dd.lVersion = 7;
    strcpy(dd.szDeviceName, "Own device");
    ASSERT_EQ(SplSetQueue(nullptr, "VXQUEUE2", 3, &dd, sizeof dd, PRQ_DRIVERDATA_PARMNUM), NO_ERROR);
    auto q3 = QueueAt("VXQUEUE2", 3);
    const PRQINFO3 *r = reinterpret_cast<const PRQINFO3 *>(q3.data());
    ASSERT_NE(r->pDriverData, nullptr);
    EXPECT_EQ(r->pDriverData->lVersion, 7);
    EXPECT_STREQ(r->pDriverData->szDeviceName, "Own device");
}

TEST_F(Objects, AWholeQueueRecordKeepsWhatItLeavesNull) {
    std::string comment = "Whole record", parms = "P=1";
    // Zeroed so that the texts not filled in are null; printers and driver name are among them and
    // must come back unchanged.
    PRQINFO6 r{};
    r.uPriority = 3;
    r.uStartTime = 60;
    r.uUntilTime = 120;
    r.pszComment = comment.data();
    r.pszParms = parms.data();
    ASSERT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 6, &r, sizeof r, 0), NO_ERROR);
    auto buf = QueueAt("VXQUEUE1", 6);
    auto *q = reinterpret_cast<const PRQINFO6 *>(buf.data());
    EXPECT_EQ(q->uPriority, 3);
    EXPECT_EQ(q->uStartTime, 60);
    EXPECT_STREQ(q->pszComment, "Whole record");
    EXPECT_STREQ(q->pszPrinters, "PRINTER1") << "a null text keeps the field";
    EXPECT_STREQ(q->pszDriverName, "XKENULL.XKE Null Printer");

    // A second record at a higher level, with the comment left null. The comment set through level
    // 6 must still be there afterwards, which shows that null keeps a text across levels too.
    PRQINFO8 r8{};
    std::string backup = "VXQUEUE2";
    r8.ulMaxJobs = 2;
    r8.ulMaxKBPerJob = 1;
    r8.flSettings = PRQ8_SETTING_BACKUP;
    r8.pszBackupQueueName = backup.data();
    ASSERT_EQ(SplSetQueue(nullptr, "VXQUEUE1", 8, &r8, sizeof r8, 0), NO_ERROR);
    auto b8 = QueueAt("VXQUEUE1", 8);
    auto *q8 = reinterpret_cast<const PRQINFO8 *>(b8.data());
    EXPECT_EQ(q8->ulMaxJobs, 2u);
    EXPECT_EQ(q8->flSettings, static_cast<ULONG>(PRQ8_SETTING_BACKUP));
    EXPECT_STREQ(q8->pszBackupQueueName, "VXQUEUE2");
    EXPECT_STREQ(q8->pszComment, "Whole record");

    // The limits hold: 1 KB per job, 2 jobs per queue.
    EXPECT_EQ(Submit("VXQUEUE1", 2048), 0u);
    EXPECT_NE(Submit("VXQUEUE1", 1024), 0u);
    EXPECT_NE(Submit("VXQUEUE1", 10), 0u);
    EXPECT_EQ(Submit("VXQUEUE1", 10), 0u);
    EXPECT_EQ(JobIds("VXQUEUE1").size(), 2u);
}

TEST_F(Objects, JobParametersSetOneAtATimeAndPositionsMove) {
    ULONG a = Submit("VXQUEUE1", 10, "A"), b = Submit("VXQUEUE1", 10, "B"), c = Submit("VXQUEUE1", 10, "C");
    ASSERT_TRUE(a && b && c);
    // Each case sets one text of job B and names the field of the level 3 record where it must
    // appear.
    struct Case {
        ULONG parm;
        const char *value;
        std::function<const char *(const PRJINFO3 &)> field;
    } cases[] = {
        {PRJ_NOTIFYNAME_PARMNUM, "OPERATOR", [](const PRJINFO3 &j) { return j.pszNotifyName; }},
        {PRJ_DATATYPE_PARMNUM, "VX_Q_STD", [](const PRJINFO3 &j) { return j.pszDataType; }},
        {PRJ_PARMS_PARMNUM, "X=1", [](const PRJINFO3 &j) { return j.pszParms; }},
        {PRJ_COMMENT_PARMNUM, "A comment", [](const PRJINFO3 &j) { return j.pszComment; }},
        {PRJ_DOCUMENT_PARMNUM, "Renamed", [](const PRJINFO3 &j) { return j.pszDocument; }},
        {PRJ_STATUSCOMMENT_PARMNUM, "Waiting", [](const PRJINFO3 &j) { return j.pszStatus; }},
        {PRJ_PROCPARMS_PARMNUM, "QP=2", [](const PRJINFO3 &j) { return j.pszQProcParms; }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.parm);
        // A copy that may be written, as the call takes a pointer that is not const.
        std::string v = k.value;
        ASSERT_EQ(SplSetJob(nullptr, "VXQUEUE1", b, 3, v.data(), 256, k.parm), NO_ERROR);
        auto buf = JobAt("VXQUEUE1", b, 3);
        EXPECT_STREQ(k.field(*reinterpret_cast<const PRJINFO3 *>(buf.data())), k.value);
    }
    USHORT prio = 80;
    ASSERT_EQ(SplSetJob(nullptr, "VXQUEUE1", b, 3, &prio, 256, PRJ_PRIORITY_PARMNUM), NO_ERROR);
    // The temporary vector lives until the end of the whole expression, so the record can be read
    // here without keeping the buffer.
    EXPECT_EQ(reinterpret_cast<const PRJINFO2 *>(JobAt("VXQUEUE1", b, 2).data())->uPriority, 80);

    // Each move starts from the order the previous one left, and order is the whole queue
    // afterwards. The position is counted with the job already taken out: from A, B, C, moving A
    // to 2 leaves B, C and gives B, A, C. A position past the end, such as 99, puts the job last.
    struct Move {
        ULONG job;
        USHORT position;
        std::vector<USHORT> order;
    } moves[] = {
        {c, 1, {(USHORT)c, (USHORT)a, (USHORT)b}},
        {c, 3, {(USHORT)a, (USHORT)b, (USHORT)c}},
        {a, 2, {(USHORT)b, (USHORT)a, (USHORT)c}},
        {b, 99, {(USHORT)a, (USHORT)c, (USHORT)b}},
        {b, 2, {(USHORT)a, (USHORT)b, (USHORT)c}},
        {c, 2, {(USHORT)a, (USHORT)c, (USHORT)b}},
        {a, 3, {(USHORT)c, (USHORT)b, (USHORT)a}},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(testing::Message() << "job " << m.job << " to " << m.position);
        USHORT pos = m.position;
        ASSERT_EQ(SplSetJob(nullptr, "VXQUEUE1", m.job, 3, &pos, 256, PRJ_POSITION_PARMNUM), NO_ERROR);
        EXPECT_EQ(JobIds("VXQUEUE1"), m.order);
        // The second entry of the expected order must itself report position 2, so the stored
        // position is checked as well as the order of the list.
        auto buf = JobAt("VXQUEUE1", m.order[1], 2);
        EXPECT_EQ(reinterpret_cast<const PRJINFO2 *>(buf.data())->uPosition, 2);
    }
    // The order survives a reopening.
    CalyxSplClose();
    // moves[6] is the last entry of the table, so a move added to the table has to change this
    // index too.
    EXPECT_EQ(JobIds("VXQUEUE1"), moves[6].order);
}

TEST_F(Objects, AWholeLevel4JobRecordSetsItsTextsAndPagesButNotItsSize) {
    ULONG id = Submit("VXQUEUE1", 100);
    ASSERT_NE(id, 0u);
    std::string comment = "c4", doc = "d4", status = "s4";
    PRJINFO4 r{};
    r.uJobId = static_cast<USHORT>(id);
    // Deliberately wrong: the call must accept the record and leave the size at the 100 bytes
    // submitted.
    r.ulSize = 999999;
    r.pszComment = comment.data();
    r.pszDocument = doc.data();
    r.pszStatus = status.data();
    r.ulStartPage = 2;
    r.ulEndPage = 5;
    ASSERT_EQ(SplSetJob(nullptr, "VXQUEUE1", id, 4, &r, sizeof r, 0), NO_ERROR);
    auto buf = JobAt("VXQUEUE1", id, 4);
    auto *j = reinterpret_cast<const PRJINFO4 *>(buf.data());
    EXPECT_STREQ(j->pszComment, "c4");
    EXPECT_STREQ(j->pszDocument, "d4");
    EXPECT_STREQ(j->pszStatus, "s4");
    EXPECT_EQ(j->ulStartPage, 2u);
    EXPECT_EQ(j->ulEndPage, 5u);
    EXPECT_EQ(j->ulSize, 100u) << "the size is the spool file's";
}

TEST_F(Objects, DevicesSetPauseContinueAndDelete) {
    std::string port = "LPT3", comment = "Moved", drivers = "XKETEXT.XKE Text Printer";
    ASSERT_EQ(SplSetDevice(nullptr, "PRINTER2", 3, port.data(), 32, PRD_LOGADDR_PARMNUM), NO_ERROR);
    ASSERT_EQ(SplSetDevice(nullptr, "PRINTER2", 3, comment.data(), 32, PRD_COMMENT_PARMNUM), NO_ERROR);
    ASSERT_EQ(SplSetDevice(nullptr, "PRINTER2", 3, drivers.data(), 32, PRD_DRIVERS_PARMNUM), NO_ERROR);
    USHORT timeout = 90;
    // Numbers are passed by address like texts, though as two bytes instead of a string.
    ASSERT_EQ(SplSetDevice(nullptr, "PRINTER2", 3, &timeout, 32, PRD_TIMEOUT_PARMNUM), NO_ERROR);
    ASSERT_EQ(SplControlDevice(nullptr, "PRINTER2", PRD_PAUSE), NO_ERROR);
    auto buf = Query([](PVOID p, ULONG cb, PULONG n) { return SplQueryDevice(nullptr, "PRINTER2", 3, p, cb, n); });
    auto *d = reinterpret_cast<const PRDINFO3 *>(buf.data());
    EXPECT_STREQ(d->pszLogAddr, "LPT3");
    EXPECT_STREQ(d->pszComment, "Moved");
    EXPECT_STREQ(d->pszDrivers, "XKETEXT.XKE Text Printer");
    EXPECT_EQ(d->usTimeOut, 90);
    // The state of the device shares its status word with other bits, so it is masked out before
    // the comparison.
    EXPECT_EQ(d->fsStatus & PRD_STATUS_MASK, PRD_PAUSED);
    EXPECT_EQ(d->pszUserName, nullptr);
    ASSERT_EQ(SplControlDevice(nullptr, "PRINTER2", PRD_PAUSE), NO_ERROR) << "pausing again is harmless";
    ASSERT_EQ(SplControlDevice(nullptr, "PRINTER2", PRD_CONT), NO_ERROR);
    buf = Query([](PVOID p, ULONG cb, PULONG n) { return SplQueryDevice(nullptr, "PRINTER2", 3, p, cb, n); });
    EXPECT_EQ(reinterpret_cast<const PRDINFO3 *>(buf.data())->fsStatus & PRD_STATUS_MASK, PRD_ACTIVE);

    // A whole record keeps the texts it leaves null.
    PRDINFO3 whole{};
    std::string c2 = "Whole";
    whole.pszComment = c2.data();
    whole.usTimeOut = 5;
    ASSERT_EQ(SplSetDevice(nullptr, "PRINTER2", 3, &whole, sizeof whole, 0), NO_ERROR);
    buf = Query([](PVOID p, ULONG cb, PULONG n) { return SplQueryDevice(nullptr, "PRINTER2", 3, p, cb, n); });
    // d has to be set again, since assigning buf released the record it pointed to.
    d = reinterpret_cast<const PRDINFO3 *>(buf.data());
    EXPECT_STREQ(d->pszComment, "Whole");
    EXPECT_STREQ(d->pszLogAddr, "LPT3");
    EXPECT_EQ(d->usTimeOut, 5);

    ASSERT_EQ(SplDeleteDevice(nullptr, "PRINTER3"), NO_ERROR);
    ULONG need = 0;
    EXPECT_EQ(SplQueryDevice(nullptr, "PRINTER3", 3, nullptr, 0, &need), NERR_DestNotFound);
    // The driver exists, but the printer it is asked about is gone, so the answer is the printer's
    // error.
    EXPECT_EQ(SplQueryDriver(nullptr, "XKETEXT", "PRINTER3", 2, nullptr, 0, &need), NERR_DestNotFound);
}

TEST_F(Objects, DriverPropertiesCopyFromOnePrinterToAnother) {
    auto query = [](const char *printer) {
        return Query([printer](PVOID p, ULONG cb, PULONG n) {
            return SplQueryDriver(nullptr, "XKENULL", printer, 2, p, cb, n);
        });
    };
    // Give PRINTER1 a property of its own, then copy its set to PRINTER2.
    std::string key = "TRAY", value = "UPPER";
    // A driver record is a header followed directly by as many DRIVPROPS as cDriverProps says. Key
    // and value are not part of these bytes; they are reached through pointers, so both strings
    // must outlive each call that passes rec.
    PRDRIVINFO2 hdr{};
    hdr.cDriverProps = 1;
    DRIVPROPS prop{};
    prop.pszKeyName = key.data();
    // The length counts the terminator, so UPPER takes six bytes.
    prop.cbBuf = static_cast<ULONG>(value.size() + 1);
    prop.pBuf = value.data();
    std::vector<unsigned char> rec(sizeof hdr + sizeof prop);
    memcpy(rec.data(), &hdr, sizeof hdr);
    memcpy(rec.data() + sizeof hdr, &prop, sizeof prop);
    ASSERT_EQ(SplSetDriver(nullptr, "XKENULL", "PRINTER1", 2, rec.data(), static_cast<ULONG>(rec.size()), 0),
              NO_ERROR);
    auto p1 = query("PRINTER1");
    // An answer has the layout a set expects, so it is passed on unchanged. Its pointers lead into
    // p1, which must stay alive during the call.
    ASSERT_EQ(SplSetDriver(nullptr, "XKENULL", "PRINTER2", 2, p1.data(), static_cast<ULONG>(p1.size()), 0),
              NO_ERROR);
    auto p2 = query("PRINTER2");
    auto *d = reinterpret_cast<const PRDRIVINFO2 *>(p2.data());
    // The record copied came from a query about PRINTER1, yet the result must carry the name in
    // the call's argument: that decides which printer is changed.
    EXPECT_STREQ(d->pszPrinterName, "PRINTER2");
    EXPECT_EQ(d->usFlags, 0) << "PRINTER2 has properties of its own now";
    ASSERT_EQ(d->cDriverProps, 1);
    // The properties start right behind the header, the same place they were written to in rec
    // above.
    auto *props = reinterpret_cast<const DRIVPROPS *>(d + 1);
    EXPECT_STREQ(props[0].pszKeyName, "TRAY");
    EXPECT_STREQ(static_cast<const char *>(props[0].pBuf), "UPPER");
    // Unknown drivers and printers, and property counts past the record.
    EXPECT_EQ(SplSetDriver(nullptr, "NOSUCH", "PRINTER2", 2, p1.data(), static_cast<ULONG>(p1.size()), 0),
              NERR_DriverNotFound);
    EXPECT_EQ(SplSetDriver(nullptr, "XKENULL", "NOSUCH", 2, p1.data(), static_cast<ULONG>(p1.size()), 0),
              NERR_DestNotFound);
    // The header now claims two properties while the bytes have room for one, so the record must
    // be refused before a second one is read.
    hdr.cDriverProps = 2;
    memcpy(rec.data(), &hdr, sizeof hdr);
    EXPECT_EQ(SplSetDriver(nullptr, "XKENULL", "PRINTER2", 2, rec.data(), static_cast<ULONG>(rec.size()), 0),
              ERROR_INVALID_PARAMETER);
    prop.pBuf = UnmappedPage();
    // The count goes back to 1 so that the data pointer is the one thing wrong with the record.
    hdr.cDriverProps = 1;
    memcpy(rec.data(), &hdr, sizeof hdr);
    memcpy(rec.data() + sizeof hdr, &prop, sizeof prop);
    EXPECT_EQ(SplSetDriver(nullptr, "XKENULL", "PRINTER2", 2, rec.data(), static_cast<ULONG>(rec.size()), 0),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Objects, TheQueueManagerSpoolsAJob) {
    // The spooler parameters do two things here: USER= gives the job's user name and HOLD makes it
    // enter the queue paused. Both are checked on the finished job.
    std::string q = "VXQUEUE2", dt = "VX_Q_STD", comment = "From the test", parms = "USER=ALICE HOLD";
    DRIVDATA dd{};
    dd.cb = sizeof dd;
    strcpy(dd.szDeviceName, "Own device");
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = q.data();
    dop.pdriv = &dd;
    dop.pszDataType = dt.data();
    dop.pszComment = comment.data();
    dop.pszSpoolerParams = parms.data();
    HSPL h = SplQmOpen("*", 9, reinterpret_cast<PQMOPENDATA>(&dop));
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(SplQmStartDoc(h, "SplQm test document title"));
    std::string data(1024, '4');
    ASSERT_TRUE(SplQmWrite(h, 1024, data.data()));
    // Two new pages are reported in all, one after each write, which is the page count expected at
    // the end.
    ASSERT_TRUE(SplQmNewPage(h, 1));
    ASSERT_TRUE(SplQmWrite(h, 7, data.data()));
    ASSERT_TRUE(SplQmNewPage(h, 2));
    QMJOBINFO info[8];
    ULONG need = 0;
    // The job has its identifier while the document is still open. The queries below use it to see
    // the job spooling, and ending the document must answer the same number.
    ASSERT_EQ(SplQmGetJobID(h, 0, info, sizeof info, &need), NO_ERROR);
    ULONG spooling = info[0].ulJobID;
    EXPECT_STREQ(info[0].pszQueueName, "VXQUEUE2");
    auto during = JobAt("VXQUEUE2", spooling, 2);
    EXPECT_EQ(reinterpret_cast<const PRJINFO2 *>(during.data())->fsStatus & PRJ_QSTATUS, PRJ_QS_SPOOLING);
    ULONG id = SplQmEndDoc(h);
    EXPECT_EQ(id, spooling);
    ASSERT_TRUE(SplQmClose(h));

    auto buf = JobAt("VXQUEUE2", id, 3);
    auto *j = reinterpret_cast<const PRJINFO3 *>(buf.data());
    // The two writes add up: 1024 + 7 = 1031 bytes.
    EXPECT_EQ(j->ulSize, 1031u);
    EXPECT_EQ(j->fsStatus & PRJ_QSTATUS, PRJ_QS_PAUSED) << "HOLD";
    EXPECT_STREQ(j->pszUserName, "ALICE");
    EXPECT_STREQ(j->pszDocument, "SplQm test document title");
    EXPECT_STREQ(j->pszComment, "From the test");
    EXPECT_STREQ(j->pszDataType, "VX_Q_STD");
    ASSERT_NE(j->pDriverData, nullptr);
    EXPECT_STREQ(j->pDriverData->szDeviceName, "Own device");
    auto b4 = JobAt("VXQUEUE2", id, 4);
    EXPECT_EQ(reinterpret_cast<const PRJINFO4 *>(b4.data())->ulPagesSpooled, 2u);
    // The file holds the bytes of both writes, one after the other, with nothing put in for the
    // page breaks.
    EXPECT_EQ(ReadAll(SpoolFileOf("VXQUEUE2", id)), data + std::string(7, '4'));
}

TEST_F(Objects, AbortingADocumentRemovesItsJobAndFile) {
    char host[256] = {};
    // The array is zeroed and one byte is held back, so the name is terminated even when it is cut
    // short.
    gethostname(host, sizeof host - 1);
    // Builds the form machine, backslash, queue. With this machine's own name it must lead to the
    // local queue.
    std::string address = std::string(host) + "\\VXQUEUE1";
    DEVOPENSTRUC dop{};
    dop.pszLogAddress = address.data();
    HSPL h = SplQmOpen("*", 1, reinterpret_cast<PQMOPENDATA>(&dop));
    ASSERT_NE(h, NULLHANDLE) << "this machine's name before the queue";
    ASSERT_TRUE(SplQmWrite(h, 5, const_cast<char *>("hello"))) << "a write starts a document";
    QMJOBINFO info[8];
    ULONG need = 0;
    ASSERT_EQ(SplQmGetJobID(h, 0, info, sizeof info, &need), NO_ERROR);
    ULONG id = info[0].ulJobID;
    // Fetched before the abort, because afterwards there is no job to ask about.
    std::string file = SpoolFileOf("VXQUEUE1", id);
    ASSERT_TRUE(SplQmAbortDoc(h));
    EXPECT_FALSE(Exists(file));
    // Looks under the job's numbered name too, for instance 00001.SPL for job 1, since the file
    // used during spooling may have another name.
    EXPECT_FALSE(Exists(root_ + "/SPOOL/" + [&] {
        char n[16];
        snprintf(n, sizeof n, "%05lu.SPL", static_cast<unsigned long>(id));
        return std::string(n);
    }()));
    EXPECT_EQ(SplQueryJob(nullptr, "VXQUEUE1", id, 0, nullptr, 0, &need), NERR_JobNotFound);
    // The handle stays; a new document makes a new job, which closing ends.
    ASSERT_TRUE(SplQmStartDoc(h, "second"));
    ASSERT_TRUE(SplQmWrite(h, 3, const_cast<char *>("abc")));
    // No end of document is given. Closing does it, and the job must then be queued with the three
    // bytes written.
    ASSERT_TRUE(SplQmClose(h));
    std::vector<USHORT> ids = JobIds("VXQUEUE1");
    // One job, not two: the aborted document must leave nothing in the list.
    ASSERT_EQ(ids.size(), 1u);
    auto b = JobAt("VXQUEUE1", ids[0], 2);
    EXPECT_EQ(reinterpret_cast<const PRJINFO2 *>(b.data())->fsStatus & PRJ_QSTATUS, PRJ_QS_QUEUED);
    EXPECT_EQ(reinterpret_cast<const PRJINFO2 *>(b.data())->ulSize, 3u);
}

TEST_F(Objects, CopiesPurgesAndDeletes) {
    ULONG a = Submit("VXQUEUE1", 333);
    ASSERT_NE(a, 0u);
    ULONG copy = 0;
    ASSERT_EQ(SplCopyJob(nullptr, "VXQUEUE1", a, nullptr, "VXQUEUE2", &copy), NO_ERROR);
    EXPECT_NE(copy, a);
    EXPECT_EQ(JobIds("VXQUEUE2"), std::vector<USHORT>{static_cast<USHORT>(copy)});
    // Both paths are taken while the jobs exist; the purge and the delete below are judged by
    // these files.
    std::string fa = SpoolFileOf("VXQUEUE1", a), fc = SpoolFileOf("VXQUEUE2", copy);
    EXPECT_NE(fa, fc);
    EXPECT_EQ(ReadAll(fa), ReadAll(fc));
    // Without this size check, two unreadable files would pass the comparison above as two empty
    // strings.
    EXPECT_EQ(ReadAll(fc).size(), 333u);

    ULONG b = Submit("VXQUEUE1", 10);
    std::string fb = SpoolFileOf("VXQUEUE1", b);
    ASSERT_EQ(SplPurgeQueue(nullptr, "VXQUEUE1"), NO_ERROR);
    EXPECT_TRUE(JobIds("VXQUEUE1").empty());
    EXPECT_FALSE(Exists(fa));
    EXPECT_FALSE(Exists(fb));
    // Purging the first queue must leave alone the copy made from one of its jobs, which has a
    // file of its own in the second.
    EXPECT_TRUE(Exists(fc));

    ASSERT_EQ(SplDeleteJob(nullptr, "VXQUEUE2", copy), NO_ERROR);
    EXPECT_FALSE(Exists(fc));
    ULONG next = Submit("VXQUEUE2", 1);
    // b was the highest number given so far and its job is gone, yet the next job must be numbered
    // above it.
    EXPECT_GT(next, b) << "identifiers are not reused at once";

    ASSERT_EQ(SplHoldQueue(nullptr, "VXQUEUE1"), NO_ERROR);
    auto q = QueueAt("VXQUEUE1", 3);
    EXPECT_EQ(reinterpret_cast<const PRQINFO3 *>(q.data())->fsStatus & PRQ_STATUS_MASK, PRQ_PAUSED);
    ASSERT_EQ(SplReleaseQueue(nullptr, "VXQUEUE1"), NO_ERROR);
    q = QueueAt("VXQUEUE1", 3);
    EXPECT_EQ(reinterpret_cast<const PRQINFO3 *>(q.data())->fsStatus & PRQ_STATUS_MASK, PRQ_ACTIVE);
    // The purge emptied this queue and the last job went to VXQUEUE2, so the queue has no jobs
    // when it is deleted.
    ASSERT_EQ(SplDeleteQueue(nullptr, "VXQUEUE1"), NO_ERROR);
    ULONG need = 0;
    EXPECT_EQ(SplQueryQueue(nullptr, "VXQUEUE1", 3, nullptr, 0, &need), NERR_QNotFound);
}

TEST_F(Objects, EverythingSurvivesAReopening) {
    std::string name = "KEEPQ", comment = "Kept", printers = "PRINTER3";
    // Name, comment and printers are enough to create a queue; the other fields stay zero or null.
    PRQINFO3 r{};
    r.pszName = name.data();
    r.pszComment = comment.data();
    r.pszPrinters = printers.data();
    ASSERT_EQ(SplCreateQueue(nullptr, 3, &r, sizeof r), NO_ERROR);
    ULONG id = Submit("KEEPQ", 500, "Kept document");
    ASSERT_NE(id, 0u);
    ASSERT_EQ(SplHoldJob(nullptr, "KEEPQ", id), NO_ERROR);
    ASSERT_EQ(SplControlDevice(nullptr, "PRINTER3", PRD_PAUSE), NO_ERROR);

    // Drops the open store, so the queries below open it again and answer from what was stored.
    CalyxSplClose();

    auto q = QueueAt("KEEPQ", 4);
    auto *q3 = reinterpret_cast<const PRQINFO3 *>(q.data());
    EXPECT_STREQ(q3->pszComment, "Kept");
    EXPECT_STREQ(q3->pszPrinters, "PRINTER3");
    ASSERT_EQ(q3->cJobs, 1);
    // At level 4 the job records begin directly behind the queue record. This access needs the
    // check on cJobs before it, as an empty queue has no record there.
    auto *j = reinterpret_cast<const PRJINFO2 *>(q3 + 1);
    EXPECT_EQ(j->uJobId, id);
    EXPECT_EQ(j->fsStatus & PRJ_QSTATUS, PRJ_QS_PAUSED);
    EXPECT_STREQ(j->pszDocument, "Kept document");
    EXPECT_EQ(ReadAll(SpoolFileOf("KEEPQ", id)), std::string(500, '7'));
    auto d = Query([](PVOID p, ULONG cb, PULONG n) { return SplQueryDevice(nullptr, "PRINTER3", 3, p, cb, n); });
    EXPECT_EQ(reinterpret_cast<const PRDINFO3 *>(d.data())->fsStatus & PRD_STATUS_MASK, PRD_PAUSED);
}

TEST_F(Objects, AnotherProcesssChangesAreSeen) {
    ASSERT_TRUE(JobIds("VXQUEUE2").empty()); // the store is open here
    std::string data = root_ + "/data.txt";
    FILE *f = fopen(data.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("forty-two", f);
    fclose(f);
    std::string cmd = std::string("'") + VXSPL_TOOL + "' --root '" + root_ + "' submit VXQUEUE2 '" + data +
                      "' > /dev/null";
    // The system call waits for the tool to finish, so its job is complete before this process,
    // with its store still open, lists the queue.
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::vector<USHORT> ids = JobIds("VXQUEUE2");
    ASSERT_EQ(ids.size(), 1u);
    auto b = JobAt("VXQUEUE2", ids[0], 2);
    // The text has nine characters and fputs adds no line end.
    EXPECT_EQ(reinterpret_cast<const PRJINFO2 *>(b.data())->ulSize, 9u);
}

TEST_F(Objects, AJobLeftSpoolingByADeadProcessIsRemovedAtTheNextOpening) {
    // Carries the job's identifier from the child to the parent, which has no other way to learn
    // it.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    CalyxSplClose(); // a child must not inherit an open store
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string q = "VXQUEUE1";
        DEVOPENSTRUC dop{};
        dop.pszLogAddress = q.data();
        HSPL h = SplQmOpen("*", 1, reinterpret_cast<PQMOPENDATA>(&dop));
        // Stays 0 unless every call in the chain below succeeds, and the parent takes 0 as
        // failure.
        ULONG id = 0, need = 0;
        QMJOBINFO info[8];
        if (h != NULLHANDLE && SplQmStartDoc(h, "dies") && SplQmWrite(h, 4, const_cast<char *>("data")) &&
            SplQmGetJobID(h, 0, info, sizeof info, &need) == NO_ERROR)
            id = info[0].ulJobID;
        // The child leaves through _exit on both paths, so it runs none of the test program's own
        // clean-up, which belongs to the parent.
        if (write(fds[1], &id, sizeof id) != sizeof id)
            _exit(2);
        _exit(0); // without ending the document
    }
    // The parent must give up its writing end. Otherwise its read would wait for ever if the child
    // died without sending anything.
    close(fds[1]);
    ULONG id = 0;
    ASSERT_EQ(read(fds[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
    close(fds[0]);
    // Waiting makes sure the child is really dead before the store is opened, so its document
    // counts as abandoned.
    waitpid(pid, nullptr, 0);
    ASSERT_NE(id, 0u);
    // The unfinished document never became a job, and after the next
    // opening nothing of it is left: neither a file under a name of its own
    // (where the file system could not keep it nameless) nor a job's file.
    char tmpName[64], jobName[32];
    // Such a file would be named by the job's number and the child's process number: job 1 in
    // process 1234 gives S00001-1234.TMP.
    snprintf(tmpName, sizeof tmpName, "/SPOOL/S%05lu-%ld.TMP", static_cast<unsigned long>(id), static_cast<long>(pid));
    snprintf(jobName, sizeof jobName, "/SPOOL/%05lu.SPL", static_cast<unsigned long>(id));
    ULONG need = 0;
    // The first spooler call since the store was closed, so it is the one that opens it and clears
    // up. The file checks mean something only after it.
    EXPECT_EQ(SplQueryJob(nullptr, "VXQUEUE1", id, 0, nullptr, 0, &need), NERR_JobNotFound);
    EXPECT_FALSE(Exists(root_ + tmpName));
    EXPECT_FALSE(Exists(root_ + jobName));
    EXPECT_TRUE(JobIds("VXQUEUE1").empty());
}

TEST_F(Objects, AResetLaysTheFactoryDefaultsAgain) {
    // Three departures from the defaults are made: a job, a missing printer and a changed comment.
    // Each has its own check after the reset.
    ULONG id = Submit("VXQUEUE1", 10);
    std::string file = SpoolFileOf("VXQUEUE1", id);
    ASSERT_EQ(SplDeleteDevice(nullptr, "PRINTER3"), NO_ERROR);
    std::string c = "changed";
    ASSERT_EQ(SplSetQueue(nullptr, "VXQUEUE2", 3, c.data(), 256, PRQ_COMMENT_PARMNUM), NO_ERROR);
    ASSERT_EQ(CalyxSplReset(), NO_ERROR);
    EXPECT_TRUE(JobIds("VXQUEUE1").empty());
    EXPECT_FALSE(Exists(file));
    auto q = QueueAt("VXQUEUE2", 3);
    EXPECT_STREQ(reinterpret_cast<const PRQINFO3 *>(q.data())->pszComment, "Second null printer queue");
    ULONG r = 0, t = 0, need = 0;
    // With no buffer the call returns no entries, but t still receives the total. Three means the
    // deleted printer is back.
    SplEnumDevice(nullptr, 0, nullptr, 0, &r, &t, &need, nullptr);
    EXPECT_EQ(t, 3u);
    // Besides emptying the queues, the reset starts the numbering again, unlike a purge or a
    // delete, after which numbers keep rising.
    EXPECT_EQ(Submit("VXQUEUE1", 1), 1u) << "identifiers start again";
}

} // namespace
