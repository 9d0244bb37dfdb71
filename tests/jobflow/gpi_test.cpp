// VXGPI and the XKENULL driver in-process: device contexts and their
// escapes with the last errors they set, the driver's device modes and
// job-property escapes, the queue manager's last errors, SplDisable and
// SplEnable.
#include "script_run.h"
#include "xkenull.h"

#include <calyx/gpi.h>
#include <calyx/splpriv.h>

#include <cstring>

namespace {

using namespace spltest;

// Open data for VXQUEUE1 and XKENULL unless a test names others. dos points into the three strings
// of the same object, so an Open must outlive the calls that use it and must not be copied: the
// copy's dos would still point into the first object's strings. pdriv starts as null, and a test
// that wants driver data sets it.
struct Open {
    DEVOPENSTRUC dos{};
    std::string queue, driver, type;
    Open(const char *q = "VXQUEUE1", const char *d = "XKENULL") : queue(q), driver(d), type("VX_Q_RAW") {
        dos.pszLogAddress = &queue[0];
        dos.pszDriverName = &driver[0];
        dos.pszDataType = &type[0];
    }
    // count tells how many leading fields of dos are given. The default of 4 takes in pdriv, as
    // the case of bad driver data below shows, since it is opened with this default.
    HDC dc(LONG lType = OD_QUEUED, LONG count = 4) {
        return DevOpenDC(0, lType, "*", count, reinterpret_cast<PDEVOPENDATA>(&dos), 0);
    }
};

TEST(DevOpenDC, BadOpensAnswerNoHandleAndSayWhy) {
    Root root;
    // The counts 0 and 10 lie below and above what is accepted. The name with a path is tried on
    // an OD_INFO context, so the driver name is checked for that type too.
    struct Case {
        const char *what;
        LONG type, count;
        const char *queue, *driver;
        LONG error;
    } cases[] = {
        {"a direct context", OD_DIRECT, 4, "VXQUEUE1", "XKENULL", PMERR_INV_DC_TYPE},
        {"no fields", OD_QUEUED, 0, "VXQUEUE1", "XKENULL", PMERR_INV_LENGTH_OR_COUNT},
        {"ten fields", OD_QUEUED, 10, "VXQUEUE1", "XKENULL", PMERR_INV_LENGTH_OR_COUNT},
        {"a driver that is not installed", OD_QUEUED, 4, "VXQUEUE1", "NODRIVER", PMERR_INV_DRIVER_NAME},
        {"a driver name with a path", OD_INFO, 4, "VXQUEUE1", "..\\XKENULL", PMERR_INV_DRIVER_NAME},
        {"an unknown queue", OD_QUEUED, 4, "NOSUCHQ", "XKENULL", PMERR_SPL_QUEUE_NOT_FOUND},
    };
    for (const Case &c : cases) {
        Open o(c.queue, c.driver);
        // Takes away an error left by an earlier call, so the code read after the open belongs to
        // this case.
        CalyxTakeLastError();
        EXPECT_EQ(o.dc(c.type, c.count), 0u) << c.what;
        EXPECT_EQ(CalyxTakeLastError(), c.error) << c.what;
    }
    // Driver data the driver cannot take.
    Open o;
    DRIVDATA dd{};
    // 12 bytes are less than the header of cb, version and a 32-byte name, so the record cannot be
    // a whole one.
    dd.cb = 12;
    o.dos.pdriv = &dd;
    EXPECT_EQ(o.dc(), 0u);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_INV_DC_DATA);
}

TEST(DevEscape, AJobThroughAContextAndAClosedHandleStaysAnError) {
    Root root;
    Open o;
    HDC hdc = o.dc();
    ASSERT_NE(hdc, 0u);
    EXPECT_EQ(DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, nullptr, nullptr), DEVESC_ERROR);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_STARTDOC_NOT_ISSUED);
    char doc[] = "Doc one";
    // 7 is the length of "Doc one" without its zero. The job's title is compared at the end, so
    // the length given here has to match.
    ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 7, reinterpret_cast<PBYTE>(doc), nullptr, nullptr), DEV_OK);
    // A second start is refused without harm to the first document: the write that follows still
    // succeeds.
    EXPECT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 7, reinterpret_cast<PBYTE>(doc), nullptr, nullptr), DEVESC_ERROR);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_STARTDOC_ISSUED);
    BYTE data[3] = {'a', 'b', 'c'};
    EXPECT_EQ(DevEscape(hdc, DEVESC_RAWDATA, 3, data, nullptr, nullptr), DEV_OK);
    // A length of 3 with no data is refused. The job still counts 3 bytes at the end, so the
    // refused call adds nothing to it.
    EXPECT_EQ(DevEscape(hdc, DEVESC_RAWDATA, 3, nullptr, nullptr, nullptr), DEVESC_ERROR);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_INV_IN_AREA);
    EXPECT_EQ(DevEscape(hdc, DEVESC_NEWFRAME, 0, nullptr, nullptr, nullptr), DEV_OK);
    // An unknown escape code has its own answer, distinct from DEVESC_ERROR, so a caller can tell
    // "not supported" from "failed".
    EXPECT_EQ(DevEscape(hdc, 4242, 0, nullptr, nullptr, nullptr), DEVESC_NOTIMPLEMENTED);
    // The job id: too small a buffer says how much is needed.
    BYTE buf[256] = {};
    // cb is both input and output: it goes in as the size of the buffer and comes back as the size
    // needed. That is more than the bare QMJOBINFO, so room for more than the structure is asked
    // for, and cb must be set again before the second call.
    LONG cb = 4;
    EXPECT_EQ(DevEscape(hdc, DEVESC_GETJOBID, 0, nullptr, &cb, buf), DEVESC_ERROR);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_INV_LENGTH_OR_COUNT);
    EXPECT_GT(cb, static_cast<LONG>(sizeof(QMJOBINFO)));
    cb = sizeof buf;
    ASSERT_EQ(DevEscape(hdc, DEVESC_GETJOBID, 0, nullptr, &cb, buf), DEV_OK);
    // info points into buf and is used down to the last query, after the context is closed, so buf
    // must not be used for anything else in between.
    auto *info = reinterpret_cast<const QMJOBINFO *>(buf);
    EXPECT_STREQ(info->pszQueueName, "VXQUEUE1");
    // End: the job id in a LONG (or a USHORT when only two bytes are given).
    LONG len = 2, id = 0x7FFF0000;
    ASSERT_EQ(DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, &len, reinterpret_cast<PBYTE>(&id)), DEV_OK);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(id & 0xFFFF, static_cast<LONG>(info->ulJobID));
    EXPECT_EQ(DevCloseDC(hdc), static_cast<HDC>(DEV_OK));
    // Closed: every later call on it fails alike, and no new context gets
    // the handle again.
    EXPECT_EQ(DevCloseDC(hdc), static_cast<HDC>(DEV_ERROR));
    EXPECT_EQ(CalyxTakeLastError(), PMERR_INV_HDC);
    // These calls pass no data and zero lengths, and still the error is the handle's: the handle
    // is checked before the arguments.
    for (LONG code : {DEVESC_STARTDOC, DEVESC_RAWDATA, DEVESC_ENDDOC, DEVESC_ABORTDOC, DEVESC_NEWFRAME,
                      DEVESC_GETJOBID, DEVESC_QUERYESCSUPPORT}) {
        EXPECT_EQ(DevEscape(hdc, code, 0, nullptr, nullptr, nullptr), DEVESC_ERROR) << code;
        EXPECT_EQ(CalyxTakeLastError(), PMERR_INV_HDC) << code;
    }
    HDC next = o.dc();
    EXPECT_NE(next, hdc);
    EXPECT_EQ(DevCloseDC(next), static_cast<HDC>(DEV_OK));
    // The job is in the queue with its three bytes and its page.
    std::vector<BYTE> a = Fetch([&](PVOID p, ULONG c, PULONG pc) {
        return SplQueryJob("", "VXQUEUE1", info->ulJobID, 4, p, c, pc);
    });
    // Stops the test when the query returned nothing, since the cast below would otherwise read
    // past the end of the vector.
    ASSERT_GE(a.size(), sizeof(PRJINFO4));
    auto *j = reinterpret_cast<const PRJINFO4 *>(a.data());
    EXPECT_EQ(j->ulSize, 3u);
    EXPECT_EQ(j->ulPagesSpooled, 1u);
    EXPECT_STREQ(j->pszDocument, "Doc one");
}

TEST(DevEscape, AnAbortedDocumentLeavesNoJobAndTheContextGoesOn) {
    Root root;
    Open o;
    HDC hdc = o.dc();
    ASSERT_NE(hdc, 0u);
    // A document may be started without a title.
    ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
    BYTE data[10] = {};
    EXPECT_EQ(DevEscape(hdc, DEVESC_RAWDATA, 10, data, nullptr, nullptr), DEV_OK);
    EXPECT_EQ(DevEscape(hdc, DEVESC_ABORTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
    ULONG cb = 0, ret = 0, total = 0;
    // No buffer is passed because only the total matters here. It must be 0 although ten bytes
    // were written before the abort.
    SplEnumJob("", "VXQUEUE1", 0, nullptr, 0, &ret, &total, &cb, nullptr);
    EXPECT_EQ(total, 0u);
    // The same handle takes a new document straight after the abort. Its ENDDOC is given four
    // bytes, so the id fills the whole LONG.
    ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEV_OK);
    LONG len = 4, id = 0;
    EXPECT_EQ(DevEscape(hdc, DEVESC_ENDDOC, 0, nullptr, &len, reinterpret_cast<PBYTE>(&id)), DEV_OK);
    EXPECT_GT(id, 0);
    DevCloseDC(hdc);
}

TEST(DevPostDeviceModes, TheDriverAnswersItsSizeAndDefaultsAndRefusesBadRecords) {
    Root root;
    // Without a record the answer is the size to allocate, not a status, whichever mode is asked
    // for here.
    EXPECT_EQ(DevPostDeviceModes(0, nullptr, "XKENULL", "", "", DPDM_POSTJOBPROP), XKE_RECORD_SIZE);
    // One byte more than the record, all filled with 0xEE, so that a write past the end can be
    // seen. cb below is set to the record's size without that byte, as it is what tells the driver
    // where to stop.
    std::vector<BYTE> rec(XKE_RECORD_SIZE + 1, 0xEE);
    auto *pdd = reinterpret_cast<PDRIVDATA>(rec.data());
    pdd->cb = XKE_RECORD_SIZE;
    EXPECT_EQ(DevPostDeviceModes(0, pdd, "XKENULL", "", "", DPDM_QUERYJOBPROP), XKE_DPDM_OK);
    EXPECT_EQ(memcmp(rec.data() + XKE_OFF_SIGNATURE, XKE_SIGNATURE, 4), 0);
    ULONG copies = 0, res = 0;
    memcpy(&copies, rec.data() + XKE_OFF_COPIES, 4);
    memcpy(&res, rec.data() + XKE_OFF_RESOLUTION, 4);
    EXPECT_EQ(copies, 1u);
    EXPECT_EQ(res, 300u);
    EXPECT_STREQ(reinterpret_cast<const char *>(rec.data() + XKE_OFF_FORM), "A4");
    EXPECT_EQ(rec[XKE_RECORD_SIZE], 0xEE); // nothing past the record
    // A short record gets only the fields it holds.
    std::vector<BYTE> small(XKE_SHORT_RECORD + 8, 0xEE);
    reinterpret_cast<PDRIVDATA>(small.data())->cb = XKE_SHORT_RECORD;
    EXPECT_EQ(DevPostDeviceModes(0, reinterpret_cast<PDRIVDATA>(small.data()), "XKENULL", "", "", DPDM_QUERYJOBPROP),
              XKE_DPDM_OK);
    EXPECT_EQ(small[XKE_SHORT_RECORD], 0xEE);
    // Records the driver refuses, options it does not know, drivers that
    // are not installed.
    pdd->cb = 20;
    EXPECT_EQ(DevPostDeviceModes(0, pdd, "XKENULL", "", "", DPDM_QUERYJOBPROP), XKE_DPDM_ERROR);
    // cb is put right first, so that the unknown option 7 is the one thing wrong with the next
    // call.
    pdd->cb = XKE_RECORD_SIZE;
    EXPECT_EQ(DevPostDeviceModes(0, pdd, "XKENULL", "", "", 7), XKE_DPDM_ERROR);
    EXPECT_EQ(DevPostDeviceModes(0, pdd, "NODRIVER", "", "", DPDM_QUERYJOBPROP), DEVESC_ERROR);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_INV_DRIVER_NAME);
    // The test setting: one byte past the record each time it is filled.
    ULONG flags = XKE_FLAG_OVERRUN;
    memcpy(rec.data() + XKE_OFF_FLAGS, &flags, 4);
    rec[XKE_RECORD_SIZE] = 0x46;
    EXPECT_EQ(DevPostDeviceModes(0, pdd, "XKENULL", "", "", DPDM_QUERYJOBPROP), XKE_DPDM_OK);
    EXPECT_EQ(rec[XKE_RECORD_SIZE], 0x00);
}

TEST(DevPostEscape, SizesAndValuesOfTheJobProperties) {
    Root root;
    std::vector<BYTE> rec(XKE_RECORD_SIZE + 1, 0x46);
    auto *pdd = reinterpret_cast<PDRIVDATA>(rec.data());
    pdd->cb = XKE_RECORD_SIZE;
    // Fills the record with defaults first, so that the escapes get a valid one. Copies is then
    // changed from 1 to 4, and the 4 read back below can come only from this record.
    ASSERT_EQ(DevPostDeviceModes(0, pdd, "XKENULL", "", "", DPDM_QUERYJOBPROP), XKE_DPDM_OK);
    ULONG copies = 4;
    memcpy(rec.data() + XKE_OFF_COPIES, &copies, 4);
    // The request is a header with the total size and a place for the answer, followed by the list
    // of properties. The {0, 0} pair ends the list, and it counts: three pairs need room for three
    // QUERYRECORDs.
    struct {
        ULONG cb, need;
        QUERYTUPLE t[3];
    } qs = {sizeof qs, 0, {{DJP_SJ_COPIES, DJP_CURRENT}, {DJP_SJ_ORIENTATION, DJP_CURRENT}, {0, 0}}};
    EXPECT_EQ(DevPostEscape("XKENULL", "", "", "", DEVPE_QUERYSIZE, sizeof qs, reinterpret_cast<PBYTE>(&qs),
                            XKE_RECORD_SIZE, rec.data()),
              0);
    EXPECT_EQ(qs.need, 3 * sizeof(QUERYRECORD));
    // Each record carries its own size of 20 and the property asked for; the last two fields are
    // filled in by the call. The record with property 0 closes the list.
    QUERYRECORD items[3] = {{20, DJP_SJ_COPIES, DJP_CURRENT, 0, 0}, {20, DJP_SJ_ORIENTATION, DJP_CURRENT, 0, 0},
                            {20, 0, 0, 0, 0}};
    EXPECT_EQ(DevPostEscape("XKENULL", "", "", "", DEVPE_QUERYJOBPROPERTIES, sizeof items,
                            reinterpret_cast<PBYTE>(items), XKE_RECORD_SIZE, rec.data()),
              0);
    EXPECT_EQ(items[0].ulNumReturned, 1u);
    EXPECT_EQ(items[0].ulValue, 4u);
    EXPECT_EQ(items[1].ulValue, 0u);
    EXPECT_EQ(rec[XKE_RECORD_SIZE], 0x46);
    EXPECT_EQ(DevPostEscape("XKENULL", "", "", "", 99, 0, nullptr, 0, nullptr), static_cast<LONG>(ERROR_NOT_SUPPORTED));
    // A missing driver is reported here by the return value, unlike DevPostDeviceModes, where the
    // code is in the last error.
    EXPECT_EQ(DevPostEscape("NODRIVER", "", "", "", DEVPE_QUERYSIZE, sizeof qs, reinterpret_cast<PBYTE>(&qs), 0,
                            nullptr),
              static_cast<LONG>(ERROR_MOD_NOT_FOUND));
}

TEST(QueueManager, FailedCallsSetTheLastError) {
    Root root;
    // 999 is not an open handle. The calls answer FALSE or 0, so the reason has to be taken from
    // the last error after each one.
    EXPECT_FALSE(SplQmStartDoc(999, "x"));
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_INV_HSPL);
    EXPECT_FALSE(SplQmWrite(999, 1, const_cast<char *>("x")));
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_INV_HSPL);
    EXPECT_EQ(SplQmEndDoc(999), 0u);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_INV_HSPL);
    Open o;
    HSPL h = SplQmOpen("*", 4, reinterpret_cast<PQMOPENDATA>(&o.dos));
    ASSERT_NE(h, 0u);
    // The handle is good but no document has been started, so there is nothing to abort or end.
    EXPECT_FALSE(SplQmAbortDoc(h));
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_NO_DATA);
    EXPECT_EQ(SplQmEndDoc(h), 0u);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_NO_DATA);
    EXPECT_FALSE(SplQmNewPage(h, 0));
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_INV_PARM);
    // No document is open here either, yet the error names the parameter: bad arguments are
    // reported ahead of the missing document. The same holds for page 0 above.
    EXPECT_FALSE(SplQmWrite(h, -1, nullptr));
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_INV_PARM);
    EXPECT_TRUE(SplQmClose(h));
    Open bad("NOSUCHQ");
    EXPECT_EQ(SplQmOpen("*", 4, reinterpret_cast<PQMOPENDATA>(&bad.dos)), 0u);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_QUEUE_NOT_FOUND);
}

TEST(Spooler, DisabledItAnswers2161AndTakesNoNewJob) {
    Root root;
    EXPECT_EQ(SplDisable("FARAWAY", nullptr), static_cast<APIRET>(ERROR_BAD_NETPATH));
    // The second argument must be null: a pointer is refused even when the value behind it is 0.
    int reserved = 0;
    EXPECT_EQ(SplDisable(nullptr, &reserved), static_cast<APIRET>(ERROR_INVALID_PARAMETER));
    // A document started before the spooler is disabled may still end.
    Open o;
    HSPL h = SplQmOpen("*", 4, reinterpret_cast<PQMOPENDATA>(&o.dos));
    ASSERT_NE(h, 0u);
    // Both the open and the start have to come before SplDisable, because neither is accepted
    // afterwards.
    ASSERT_TRUE(SplQmStartDoc(h, "before"));
    ASSERT_EQ(SplDisable(nullptr, nullptr), NO_ERROR);
    ULONG cb = 0;
    // With no buffer this query would normally answer NERR_BufTooSmall, as it does after SplEnable
    // below. The other code shows that the disabled state is checked first.
    EXPECT_EQ(SplQueryQueue("", "VXQUEUE1", 3, nullptr, 0, &cb), static_cast<APIRET>(NERR_SpoolerNotRunning));
    ULONG ret = 0, total = 0;
    EXPECT_EQ(SplEnumDevice("", 3, nullptr, 0, &ret, &total, &cb, nullptr),
              static_cast<APIRET>(NERR_SpoolerNotRunning));
    EXPECT_TRUE(SplQmWrite(h, 2, const_cast<char *>("ok")));
    EXPECT_NE(SplQmEndDoc(h), 0u);
    // The handle is still open, but a new document on it is refused like a new open. Closing it
    // still has to be done by the caller.
    EXPECT_FALSE(SplQmStartDoc(h, "after"));
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_SPOOLER_DISABLED);
    EXPECT_EQ(SplQmOpen("*", 4, reinterpret_cast<PQMOPENDATA>(&o.dos)), 0u);
    EXPECT_EQ(CalyxTakeLastError(), PMERR_SPL_SPOOLER_DISABLED);
    SplQmClose(h);
    // Another process sees the same state.
    std::string out;
    // The tool exits with 1 while the spooler is disabled and with 0 once it is enabled, so the
    // state is shared through the root and not kept in this process.
    EXPECT_EQ(root.Tool("queues", &out), 1) << out;
    ASSERT_EQ(SplEnable(nullptr, nullptr, nullptr), NO_ERROR);
    EXPECT_EQ(SplQueryQueue("", "VXQUEUE1", 3, nullptr, 0, &cb), static_cast<APIRET>(NERR_BufTooSmall));
    EXPECT_EQ(root.Tool("queues", &out), 0) << out;
}

} // namespace
