// The spooler's port administration in-process, against a drive C of each
// test's own: a created port is a port of the spooler (listed, usable by a
// printer, answered for by its port driver, refused deletion while used),
// and every code of the port calls comes from a real situation.
#include "temp_root.h"

#include "script_run.h"

#include <calyx/bidi.h>
#include <calyx/spl.h>
#include <calyx/splpriv.h>
#include <calyx/spltool.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace spltest;

namespace {

// Calls the spooler and BIDI entry points directly in the test process and checks return codes,
// returned records and what a later listing shows. The fixture builds root_ before SetUp and
// destroys it after TearDown, so both CalyxPrtReset calls run while that drive still exists.
// Answers of variable size are fetched in two steps, first the size and then the data, and the
// helpers for names and port records wrap this. Several tests build on their own earlier calls,
// such as a port that must exist before it can be refused a second time, so the order of
// statements inside a test matters.
class PortAdmin : public ::testing::Test {
protected:
    void SetUp() override { CalyxPrtReset(); }
    void TearDown() override { CalyxPrtReset(); }

    // Fetch hands back the bytes but not the number of records, since that count stays in the
    // lambda's own ret. The list is therefore read a second time, into a buffer of the same size,
    // to learn the count. The names are copied into strings before buf goes away, because the
    // records hold only pointers to their text.
    std::vector<std::string> PortNames() {
        std::vector<BYTE> a = Fetch([](PVOID p, ULONG cb, PULONG pcb) {
            ULONG ret = 0, total = 0;
            return SplEnumPort(nullptr, 1, p, cb, &ret, &total, pcb, nullptr);
        });
        ULONG ret = 0, total = 0, cb = 0;
        std::vector<BYTE> buf(a.size());
        SplEnumPort(nullptr, 1, buf.data(), static_cast<ULONG>(buf.size()), &ret, &total, &cb, nullptr);
        std::vector<std::string> names;
        for (ULONG i = 0; i < ret; ++i)
            names.push_back(reinterpret_cast<PRPORTINFO1 *>(buf.data())[i].pszPortName);
        return names;
    }

    // Compares whole names, case included, so callers pass the stored form: a port created as lpt5
    // is found as LPT5. The ports are enumerated anew on each call, so the answer is the state at
    // that moment.
    bool Listed(const std::string &port) {
        for (const auto &n : PortNames())
            if (n == port)
                return true;
        return false;
    }

    // SplQueryPort level 2, fetched whole.
    std::vector<BYTE> QueryPort(PCSZ port, APIRET *prc = nullptr) {
        // The first call passes no buffer and is expected to fail with NERR_BufTooSmall and leave
        // the needed size in cb. Another code is final: it goes to prc as it is, and the returned
        // bytes are still zero, so a caller has to look at the code before it reads the record.
        ULONG cb = 0;
        APIRET rc = SplQueryPort(nullptr, port, 2, nullptr, 0, &cb);
        std::vector<BYTE> buf(cb ? cb : 1);
        if (rc == NERR_BufTooSmall)
            rc = SplQueryPort(nullptr, port, 2, buf.data(), cb, &cb);
        if (prc)
            *prc = rc;
        // The vector is returned in place or moved, so its bytes keep their address and the
        // pointers inside the record stay valid. A copy would leave them pointing into a released
        // buffer.
        return buf;
    }

    Root root_;
};

// The record is zeroed first, so the spooler sees null or zero for everything except the printer
// name, port and driver. The code is returned unchecked, which lets the test stop at once when the
// printer it relies on could not be made.
APIRET CreateDeviceOn(const char *printer, const char *port) {
    PRDINFO3 d;
    memset(&d, 0, sizeof d);
    d.pszPrinterName = const_cast<PSZ>(printer);
    d.pszLogAddr = const_cast<PSZ>(port);
    d.pszDrivers = const_cast<PSZ>("XKENULL.XKE Null Printer");
    return SplCreateDevice(nullptr, 3, &d, sizeof d);
}

TEST_F(PortAdmin, ACreatedPortIsARealPortOfTheSpooler) {
    ASSERT_EQ(SplCreatePort("", "lpt5", "PARALLEL", 0, nullptr, 0), NO_ERROR);
    // The port was created as lpt5 and is looked up as LPT5, so this also checks that the name is
    // stored in upper case.
    EXPECT_TRUE(Listed("LPT5"));
    std::string tool;
    EXPECT_EQ(root_.Tool("ports", &tool), 0);
    EXPECT_NE(tool.find("LPT5"), std::string::npos) << tool;

    // The port driver it names answers for it.
    BYTE out[4096];
    // PrtQuery takes the address of cb, so the value may differ afterwards. It is set to the full
    // size again before the second query below.
    ULONG cb = sizeof out;
    EXPECT_EQ(PrtQuery(nullptr, const_cast<PSZ>("LPT5"), TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out, &cb),
              NO_ERROR);
    // The route is that of the latest call, so it must be read before another query is made. The
    // mask keeps the low byte, which is the part compared with the route constant.
    EXPECT_EQ(CalyxPrtLastRoute() & 0xFF, static_cast<ULONG>(PRT_ROUTE_PORTDRIVER));

    // A printer and a queue can use it; while they do, it stays.
    ASSERT_EQ(CreateDeviceOn("PRINTER5", "LPT5"), NO_ERROR);
    // PRINTER5 is the reason for this refusal: the identical call further down succeeds once that
    // printer has been deleted.
    EXPECT_EQ(SplDeletePort(nullptr, "LPT5"), static_cast<APIRET>(ERROR_DEVICE_IN_USE));
    EXPECT_TRUE(Listed("LPT5"));
    ASSERT_EQ(SplDeleteDevice(nullptr, "PRINTER5"), NO_ERROR);

    EXPECT_EQ(SplDeletePort(nullptr, "LPT5"), NO_ERROR);
    EXPECT_FALSE(Listed("LPT5"));
    APIRET rc;
    // The returned bytes are dropped here; the test needs just the code of the first call, which
    // finds no such port.
    QueryPort("LPT5", &rc);
    EXPECT_EQ(rc, static_cast<APIRET>(NERR_DestNotFound));
    cb = sizeof out;
    EXPECT_NE(PrtQuery(nullptr, const_cast<PSZ>("LPT5"), TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out, &cb),
              NO_ERROR);
    // Gone from its port driver too: the name can be created again.
    EXPECT_EQ(SplCreatePort(nullptr, "LPT5", "C:\\CALYX\\DLL\\HPPD.PDR", 0, nullptr, 0), NO_ERROR);
    std::vector<BYTE> a = QueryPort("LPT5", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    // The driver was given as a full path with its extension, C:\CALYX\DLL\HPPD.PDR, and is
    // reported as the bare name HPPD.
    EXPECT_STREQ(reinterpret_cast<PRPORTINFO2 *>(a.data())->pszPortDriver, "HPPD");
}

TEST_F(PortAdmin, CreationCodesComeFromRealSituations) {
    // A port driver without the port-installation entry point.
    std::string dll = root_.Dir() + "/CALYX/DLL";
    // The NOINST row below needs a driver file that really lies in the DLL folder of this drive.
    // NOSUCH has no file at all and stands for the other case, ERROR_FILE_NOT_FOUND.
    std::system(("mkdir -p " + dll + " && cp " + PRIVSPL_TEST_PDR + " " + dll + "/NOINST.PDR").c_str());
    char address[] = "10.0.0.9";
    // The rows run from top to bottom against one spooler, so the first LPT6 row has to succeed
    // for the second to find the name taken. LPT7 is refused in all of its rows and stays free,
    // which means that no row fails merely because an earlier one created the port. The lpt1 row
    // shows that a clash is found regardless of case.
    struct Case {
        PCSZ computer, port, driver;
        ULONG version;
        PVOID buf;
        ULONG cb;
        APIRET rc;
    } cases[] = {
        {"", "LPT6", "PARALLEL", 0, nullptr, 0, NO_ERROR},
        {"", "LPT6", "HPPD", 0, nullptr, 0, ERROR_DEVICE_IN_USE},  // already defined
        {"", "lpt1", "PARALLEL", 0, nullptr, 0, ERROR_DEVICE_IN_USE}, // a factory port
        {"", "LPT7", "NOSUCH", 0, nullptr, 0, ERROR_FILE_NOT_FOUND},
        {"", "LPT7", "", 0, nullptr, 0, ERROR_FILE_NOT_FOUND},
        {"", "LPT7", "NOINST", 0, nullptr, 0, ERROR_NOT_SUPPORTED}, // no virtual ports
        {"\\\\FARAWAY", "LPT7", "PARALLEL", 0, nullptr, 0, ERROR_NOT_SUPPORTED},
        {"", "LPT7", "PARALLEL", 0, nullptr, 8, ERROR_INVALID_PARAMETER}, // a length without a buffer
        {"", "LPT7", "PARALLEL", 0, reinterpret_cast<PVOID>(16), 8, ERROR_INVALID_PARAMETER},
        {"", "", "PARALLEL", 0, nullptr, 0, ERROR_INVALID_PARAMETER},
        {"", "TOOLONGNAME", "PARALLEL", 0, nullptr, 0, ERROR_INVALID_PARAMETER},
        {"", "LPT7", "PARALLEL", 1, nullptr, 0, ERROR_INVALID_LEVEL},
        {"", "NET7", "HPPD", 0, address, sizeof address, NO_ERROR},
    };
    // The check does not stop the loop, so one wrong code does not hide the rows after it. Port
    // and driver are printed to tell which row it was.
    for (const Case &c : cases)
        EXPECT_EQ(SplCreatePort(c.computer, c.port, c.driver, c.version, c.buf, c.cb), c.rc)
            << c.port << " " << c.driver;
    // The codes alone do not show what was stored. LPT6 and NET7 come from the two successful
    // rows, while seven refused attempts must have left no LPT7 behind.
    EXPECT_TRUE(Listed("LPT6"));
    EXPECT_TRUE(Listed("NET7"));
    EXPECT_FALSE(Listed("LPT7"));
}

TEST_F(PortAdmin, NoPortIsCreatedWithoutARunningSpooler) {
    // A root whose store cannot be opened (a folder where the database
    // belongs): the spooler does not run there.
    std::string broken = MakeTempRoot("prnprobe-nospooler");
    ASSERT_FALSE(broken.empty());
    std::system(("mkdir -p " + broken + "/SPOOL/SPOOL.DB").c_str());
    // The store of the fixture's drive is closed before the root changes, so that the next call
    // has to open the one under the broken root, where a folder takes the place of the database
    // file.
    CalyxSplClose();
    ASSERT_EQ(CalyxSetHostRoot(broken.c_str()), NO_ERROR);
    EXPECT_EQ(SplCreatePort(nullptr, "LPT6", "PARALLEL", 0, nullptr, 0),
              static_cast<APIRET>(VXERR_SPL_SPOOLER_NOT_INSTALLED));
    // The same steps in reverse: close, return to the fixture's root, and only then remove the
    // broken folder, which must no longer be the current root at that point.
    CalyxSplClose();
    CalyxSetHostRoot(root_.Dir().c_str());
    RemoveTempRoot(broken);
    // Looks at the fixture's own drive again, where the refused port must not have appeared
    // either.
    EXPECT_FALSE(Listed("LPT6"));
}

TEST_F(PortAdmin, DeletionCodes) {
    EXPECT_EQ(SplDeletePort(nullptr, "LPT1"), static_cast<APIRET>(ERROR_DEVICE_IN_USE)); // PRINTER1
    EXPECT_EQ(SplDeletePort(nullptr, "NOPORT"), static_cast<APIRET>(NERR_DestNotFound));
    EXPECT_EQ(SplDeletePort(nullptr, ""), static_cast<APIRET>(ERROR_INVALID_PARAMETER));
    // COM1 is a port this drive has, so the refusal comes from the computer name and not from an
    // unknown port.
    EXPECT_EQ(SplDeletePort("\\\\FARAWAY", "COM1"), static_cast<APIRET>(ERROR_NOT_SUPPORTED));
    // A factory port no printer uses may go.
    EXPECT_EQ(SplDeletePort(nullptr, "COM2"), NO_ERROR);
    EXPECT_FALSE(Listed("COM2"));
}

TEST_F(PortAdmin, QueryPortNegotiatesItsSizeAndChecksItsArguments) {
    ULONG cb = 0;
    EXPECT_EQ(SplQueryPort(nullptr, "LPT1", 2, nullptr, 0, &cb), static_cast<APIRET>(NERR_BufTooSmall));
    // The answer is larger than the bare record because the texts its pointers refer to follow in
    // the same buffer.
    EXPECT_GT(cb, sizeof(PRPORTINFO2));
    // One byte less than needed is the closest failing size. It must give the same code and the
    // same needed size as the call without a buffer, while exactly cb bytes are enough below.
    std::vector<BYTE> small(cb - 1);
    ULONG cb2 = 0;
    EXPECT_EQ(SplQueryPort(nullptr, "LPT1", 2, small.data(), cb - 1, &cb2), static_cast<APIRET>(NERR_BufTooSmall));
    EXPECT_EQ(cb2, cb);
    std::vector<BYTE> buf(cb);
    ASSERT_EQ(SplQueryPort(nullptr, "LPT1", 2, buf.data(), cb, &cb2), NO_ERROR);
    const PRPORTINFO2 *r = reinterpret_cast<const PRPORTINFO2 *>(buf.data());
    EXPECT_STREQ(r->pszPortName, "LPT1");
    EXPECT_STREQ(r->pszPortDriver, "PARALLEL");
    EXPECT_EQ(r->pszProtocolConverter, nullptr);
    EXPECT_EQ(r->ulMode, static_cast<ULONG>(PRPORTINFO2_MODE_AUTODETECT));
    // Every pointer of the answer lies inside it.
    EXPECT_GE(reinterpret_cast<const BYTE *>(r->pszPortDriver), buf.data());
    // The upper bound is exclusive, since buf.data() + cb is the first address past the answer.
    EXPECT_LT(reinterpret_cast<const BYTE *>(r->pszPortDriver), buf.data() + cb);

    EXPECT_EQ(SplQueryPort(nullptr, "LPT1", 1, nullptr, 0, &cb), static_cast<APIRET>(ERROR_INVALID_LEVEL));
    EXPECT_EQ(SplQueryPort(nullptr, "LPT9", 2, nullptr, 0, &cb), static_cast<APIRET>(NERR_DestNotFound));
    EXPECT_EQ(SplQueryPort(nullptr, "LPT1", 2, nullptr, 0, nullptr), static_cast<APIRET>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SplQueryPort("\\\\FARAWAY", "LPT1", 2, nullptr, 0, &cb), static_cast<APIRET>(ERROR_NOT_SUPPORTED));
    // cb was handed to three of the refused calls above as their output, and here it is the length
    // given for buf. NO_ERROR thus also needs those calls to have left a usable size in it.
    EXPECT_EQ(SplQueryPort(nullptr, "COM1", 2, buf.data(), cb, &cb2), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<const PRPORTINFO2 *>(buf.data())->pszPortDriver, nullptr); // no driver
}

TEST_F(PortAdmin, SetPortChangesWhatQueriesAndTheBidiCommandsRead) {
    // The value is the lambda's own parameter, so its address is good for the length of the call.
    // Its size is that of a ULONG, which the spooler requires for mode and priority.
    auto setNumber = [](ULONG parm, ULONG value) { return SplSetPort(nullptr, "LPT2", 2, &value, sizeof value, parm); };
    // The length includes the closing NUL, so HPPD goes over as 5 bytes. A text without its NUL
    // inside the given length is refused, as the next test shows.
    auto setText = [](ULONG parm, const char *text) {
        return SplSetPort(nullptr, "LPT2", 2, const_cast<char *>(text), static_cast<ULONG>(strlen(text) + 1), parm);
    };
    EXPECT_EQ(setNumber(PRPO_MODE, 3), NO_ERROR);
    EXPECT_EQ(setNumber(PRPO_PRIORITY, 7), NO_ERROR);
    EXPECT_EQ(setText(PRPO_PROTOCOL_CNV, "VXCNV"), NO_ERROR);
    EXPECT_EQ(setText(PRPO_PORT_DRIVER, "HPPD"), NO_ERROR);

    APIRET rc;
    std::vector<BYTE> a = QueryPort("LPT2", &rc);
    ASSERT_EQ(rc, NO_ERROR);
    const PRPORTINFO2 *r = reinterpret_cast<const PRPORTINFO2 *>(a.data());
    EXPECT_EQ(r->ulMode, 3u);
    EXPECT_EQ(r->ulPriority, 7u);
    EXPECT_STREQ(r->pszProtocolConverter, "VXCNV");
    EXPECT_STREQ(r->pszPortDriver, "HPPD");
    // The new driver answers for the port.
    BYTE port[4096];
    ULONG cbPort = sizeof port;
    EXPECT_EQ(PrtQuery(nullptr, const_cast<PSZ>("LPT2"), TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, port, &cbPort),
              NO_ERROR);
    EXPECT_EQ(CalyxPrtLastRoute() & 0xFF, static_cast<ULONG>(PRT_ROUTE_PORTDRIVER));

    // The spooler's BIDI answer of the port reads the same settings.
    BYTE out[512];
    // level is the input of this query and cb the room in out, updated by the call; the two must
    // not be swapped.
    ULONG level = 2, cb = sizeof out;
    ASSERT_EQ(PrtQuery(nullptr, const_cast<PSZ>("LPT2"), TYPE_SHORT_WAIT, BIDI_SPLQUERYPORT, &level, sizeof level, out,
                       &cb),
              NO_ERROR);
    const PRPORTINFO2_BIDI *b = reinterpret_cast<const PRPORTINFO2_BIDI *>(out);
    EXPECT_EQ(b->ulMode, 3u);
    EXPECT_EQ(b->ulPriority, 7u);
    // And so does the port enumeration.
    ULONG needed = 0, ret = 0, total = 0;
    SplEnumPort(nullptr, 2, nullptr, 0, &ret, &total, &needed, nullptr);
    std::vector<BYTE> e(needed);
    ASSERT_EQ(SplEnumPort(nullptr, 2, e.data(), needed, &ret, &total, &needed, nullptr), NO_ERROR);
    // Without this flag a listing that lacks LPT2 would pass, because the comparisons inside the
    // loop would simply not run.
    bool seen = false;
    for (ULONG i = 0; i < ret; ++i) {
        const PRPORTINFO2 *p = reinterpret_cast<const PRPORTINFO2 *>(e.data()) + i;
        if (strcmp(p->pszPortName, "LPT2") == 0) {
            seen = true;
            EXPECT_EQ(p->ulMode, 3u);
            EXPECT_EQ(p->ulPriority, 7u);
            EXPECT_STREQ(p->pszProtocolConverter, "VXCNV");
        }
    }
    EXPECT_TRUE(seen);

    // An empty converter name takes the converter away.
    EXPECT_EQ(setText(PRPO_PROTOCOL_CNV, ""), NO_ERROR);
    // The assignment releases the previous answer, so r, which points into it, must not be used
    // from here on.
    a = QueryPort("LPT2", &rc);
    EXPECT_EQ(reinterpret_cast<const PRPORTINFO2 *>(a.data())->pszProtocolConverter, nullptr);
}

TEST_F(PortAdmin, SetPortRefusesBadValues) {
    // The numbers mark the edges: modes 0 and 4 are refused where 3 is taken, and priority 10
    // where 7 is taken. two is a valid mode, so the rows that use it fail for their length,
    // parameter number, level or port instead.
    ULONG zero = 0, four = 4, ten = 10, two = 2;
    struct Case {
        PCSZ port;
        ULONG level;
        PVOID buf;
        ULONG cb, parm;
        APIRET rc;
    } cases[] = {
        {"LPT2", 2, &zero, 4, PRPO_MODE, ERROR_INVALID_PARAMETER},
        {"LPT2", 2, &four, 4, PRPO_MODE, ERROR_INVALID_PARAMETER},
        {"LPT2", 2, &ten, 4, PRPO_PRIORITY, ERROR_INVALID_PARAMETER},
        {"LPT2", 2, &two, 3, PRPO_MODE, ERROR_INVALID_PARAMETER}, // short of a ULONG
        {"LPT2", 2, nullptr, 4, PRPO_MODE, ERROR_INVALID_PARAMETER},
        {"LPT2", 2, &two, 4, 5, ERROR_INVALID_PARAMETER},
        {"LPT2", 2, &two, 4, 0, ERROR_INVALID_PARAMETER},
        {"LPT2", 2, const_cast<char *>("NOSUCH"), 7, PRPO_PORT_DRIVER, ERROR_FILE_NOT_FOUND},
        {"LPT2", 2, const_cast<char *>("A B"), 4, PRPO_PROTOCOL_CNV, ERROR_INVALID_PARAMETER},
        {"LPT2", 2, const_cast<char *>("ABC"), 3, PRPO_PROTOCOL_CNV, ERROR_INVALID_PARAMETER}, // no NUL inside
        {"LPT2", 1, &two, 4, PRPO_MODE, ERROR_INVALID_LEVEL},
        {"LPT9", 2, &two, 4, PRPO_MODE, NERR_DestNotFound},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplSetPort(nullptr, c.port, c.level, c.buf, c.cb, c.parm), c.rc) << c.parm << " " << c.cb;
    // Stands outside the table because the rows carry no computer name; apart from that name, the
    // call is a valid one.
    EXPECT_EQ(SplSetPort("\\\\FARAWAY", "LPT2", 2, &two, 4, PRPO_MODE), static_cast<APIRET>(ERROR_NOT_SUPPORTED));
}

TEST_F(PortAdmin, QueryPathAnswersTheFolderOfTheQueuesDriver) {
    // The size call decides: with NERR_BufTooSmall the text is fetched and its code reported,
    // otherwise the first code is reported and the text stays empty. The size counts the NUL,
    // which is what lets the buffer be read as a C string.
    auto path = [](PCSZ queue, ULONG level, APIRET *prc) {
        ULONG cb = 0;
        APIRET rc = SplQueryPath(nullptr, queue, level, nullptr, 0, &cb);
        std::string s;
        if (rc == NERR_BufTooSmall) {
            std::vector<char> buf(cb);
            rc = SplQueryPath(nullptr, queue, level, buf.data(), cb, &cb);
            s = buf.data();
        }
        *prc = rc;
        return s;
    };
    APIRET rc;
    EXPECT_EQ(path("VXQUEUE1", 0, &rc), "C:\\CALYX\\DLL");
    EXPECT_EQ(rc, NO_ERROR);
    EXPECT_EQ(path("", 0, &rc), "C:\\CALYX\\DLL");
    EXPECT_EQ(rc, NO_ERROR);
    path("NOQUEUE", 0, &rc);
    EXPECT_EQ(rc, static_cast<APIRET>(NERR_QNotFound));
    path("VXQUEUE1", 1, &rc);
    EXPECT_EQ(rc, static_cast<APIRET>(ERROR_INVALID_LEVEL));
    ULONG cb = 0;
    EXPECT_EQ(SplQueryPath("\\\\FARAWAY", "VXQUEUE1", 0, nullptr, 0, &cb), static_cast<APIRET>(ERROR_NOT_SUPPORTED));

    // A queue without a driver has no path to one.
    PRQINFO3 q;
    // Zeroing leaves the driver name null, and that is the very condition this case needs. Only
    // the name and a priority are filled in.
    memset(&q, 0, sizeof q);
    q.pszName = const_cast<PSZ>("BARE");
    q.uPriority = PRQ_DEF_PRIORITY;
    ASSERT_EQ(SplCreateQueue(nullptr, 3, &q, sizeof q), NO_ERROR);
    path("BARE", 0, &rc);
    EXPECT_EQ(rc, static_cast<APIRET>(ERROR_NOT_SUPPORTED));
}

TEST_F(PortAdmin, PortsOfAQueueCarryWhatTheirDriversKnow) {
    ULONG cb = 0;
    ASSERT_EQ(SplGetPortFromQ(nullptr, "VXQUEUE1", 1, nullptr, 0, &cb), static_cast<APIRET>(NERR_BufTooSmall));
    std::vector<BYTE> buf(cb);
    ASSERT_EQ(SplGetPortFromQ(nullptr, "VXQUEUE1", 1, buf.data(), cb, &cb), NO_ERROR);
    const GETPORTFROMQ *g = reinterpret_cast<const GETPORTFROMQ *>(buf.data());
    // Stops the test unless there is exactly one port, since the lines below index the first
    // element.
    ASSERT_EQ(g->ulPorts, 1u);
    EXPECT_STREQ(g->aPorts[0].pszPort, "LPT1");
    ASSERT_NE(g->aPorts[0].pszDeviceID, nullptr);
    EXPECT_NE(strstr(g->aPorts[0].pszDeviceID, "MFG:VXLABS;"), nullptr);
    EXPECT_NE(g->aPorts[0].flBidiCapabilities, 0u);

    // A queue without printers has no ports: the count alone.
    PRQINFO3 q;
    memset(&q, 0, sizeof q);
    q.pszName = const_cast<PSZ>("BARE");
    q.uPriority = PRQ_DEF_PRIORITY;
    ASSERT_EQ(SplCreateQueue(nullptr, 3, &q, sizeof q), NO_ERROR);
    // Even an empty list needs room for its count, so the first call still answers
    // NERR_BufTooSmall rather than success.
    ASSERT_EQ(SplGetPortFromQ(nullptr, "BARE", 1, nullptr, 0, &cb), static_cast<APIRET>(NERR_BufTooSmall));
    std::vector<BYTE> b2(cb);
    ASSERT_EQ(SplGetPortFromQ(nullptr, "BARE", 1, b2.data(), cb, &cb), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<const GETPORTFROMQ *>(b2.data())->ulPorts, 0u);

    EXPECT_EQ(SplGetPortFromQ(nullptr, "VXQUEUE1", 2, nullptr, 0, &cb), static_cast<APIRET>(ERROR_INVALID_LEVEL));
    EXPECT_EQ(SplGetPortFromQ(nullptr, "NOQUEUE", 1, nullptr, 0, &cb), static_cast<APIRET>(NERR_QNotFound));
    EXPECT_EQ(SplGetPortFromQ(nullptr, "VXQUEUE1", 1, nullptr, 0, nullptr),
              static_cast<APIRET>(ERROR_INVALID_PARAMETER));
}

TEST_F(PortAdmin, BidiAdministrationAddsAndDeletesPortsAndDrivers) {
    // An array and not a pointer, so that sizeof gives the length of the text with its NUL, 34
    // bytes here.
    const char def[] = "NETADDR=10.1.1.1;PORTDRIVER=HPPD;";
    EXPECT_EQ(PrtSet(nullptr, const_cast<PSZ>("NET8"), TYPE_SHORT_WAIT, SPLR_ADD_PORT, const_cast<char *>(def),
                     sizeof def),
              NO_ERROR);
    EXPECT_TRUE(Listed("NET8"));
    EXPECT_EQ(PrtSet(nullptr, const_cast<PSZ>("NET8"), TYPE_SHORT_WAIT, SPLR_ADD_PORT, const_cast<char *>(def),
                     sizeof def),
              static_cast<APIRET>(ERROR_DEVICE_IN_USE));
    EXPECT_EQ(PrtSet(nullptr, const_cast<PSZ>("NET8"), TYPE_SHORT_WAIT, SPLR_DELETE_PORT, nullptr, 0), NO_ERROR);
    EXPECT_FALSE(Listed("NET8"));
    EXPECT_EQ(PrtSet(nullptr, const_cast<PSZ>("LPT1"), TYPE_SHORT_WAIT, SPLR_DELETE_PORT, nullptr, 0),
              static_cast<APIRET>(ERROR_DEVICE_IN_USE));

    auto drivers = [] {
        std::vector<BYTE> a = Fetch([](PVOID p, ULONG cb, PULONG pcb) {
            ULONG ret = 0, total = 0;
            return SplEnumDriver(nullptr, 0, p, cb, &ret, &total, pcb, nullptr);
        });
        std::vector<std::string> names;
        // The answer is a row of fixed fields, each DRIVNLEN + 1 bytes wide, so the count follows
        // from the size. The condition asks for a whole field to fit, so a shorter remainder at
        // the end is not read.
        for (size_t i = 0; (i + 1) * (DRIVNLEN + 1) <= a.size(); ++i)
            names.push_back(reinterpret_cast<const char *>(a.data()) + i * (DRIVNLEN + 1));
        return names;
    };
    auto has = [](const std::vector<std::string> &v, const char *n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    ASSERT_EQ(PrtSet(nullptr, const_cast<PSZ>("XKESPARE"), TYPE_SHORT_WAIT, SPLR_ADD_PRINT_DRIVER, nullptr, 0),
              NO_ERROR);
    EXPECT_TRUE(has(drivers(), "XKESPARE"));
    EXPECT_EQ(PrtSet(nullptr, const_cast<PSZ>("XKESPARE"), TYPE_SHORT_WAIT, SPLR_DELETE_PRINT_DRIVER, nullptr, 0),
              NO_ERROR);
    EXPECT_FALSE(has(drivers(), "XKESPARE"));
    // The same call as the one before it: now that the driver is gone, the answer must change from
    // success to not found.
    EXPECT_EQ(PrtSet(nullptr, const_cast<PSZ>("XKESPARE"), TYPE_SHORT_WAIT, SPLR_DELETE_PRINT_DRIVER, nullptr, 0),
              static_cast<APIRET>(VXERR_DRIVER_NOT_FOUND));
    // In use by a queue, or by a printer only.
    EXPECT_EQ(PrtSet(nullptr, const_cast<PSZ>("XKENULL"), TYPE_SHORT_WAIT, SPLR_DELETE_PRINT_DRIVER, nullptr, 0),
              static_cast<APIRET>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(PrtSet(nullptr, const_cast<PSZ>("XKETEXT"), TYPE_SHORT_WAIT, SPLR_DELETE_PRINT_DRIVER, nullptr, 0),
              static_cast<APIRET>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(has(drivers(), "XKETEXT"));
}

} // namespace
