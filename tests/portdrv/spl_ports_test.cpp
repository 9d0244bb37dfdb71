// The spooler's side door for port drivers: what a driver's install and
// removal notes do to the spooler's port list.
#include "script_run.h"

#include <calyx/splpdr.h>

#include <string>

using namespace spltest;

namespace {

// The spooler's ports as "NAME DRIVER" words.
std::vector<std::string> Ports() {
    std::vector<BYTE> buf = Fetch([](PVOID p, ULONG cb, PULONG pcb) {
        ULONG r = 0, t = 0;
        return SplEnumPort(nullptr, 1, p, cb, &r, &t, pcb, nullptr);
    });
    ULONG r = 0, t = 0, need = 0;
    SplEnumPort(nullptr, 1, buf.data(), static_cast<ULONG>(buf.size()), &r, &t, &need, nullptr);
    std::vector<std::string> out;
    const PRPORTINFO1 *p = reinterpret_cast<const PRPORTINFO1 *>(buf.data());
    for (ULONG i = 0; i < r; ++i)
        out.push_back(std::string(p[i].pszPortName) + " " +
                      (p[i].pszPortDriverName ? p[i].pszPortDriverName : "-"));
    return out;
}

bool Has(const std::vector<std::string> &v, const std::string &s) {
    for (const auto &x : v)
        if (x == s)
            return true;
    return false;
}

TEST(PortDriverSpooler, InstalledPortsJoinAndRemovedPortsLeaveTheList) {
    Root root;
    ASSERT_EQ(CalyxSplPdrPortInstalled("vxnet4", "HPPD", "C:\\CALYX\\DLL\\HPPD.PDR"), NO_ERROR);
    EXPECT_TRUE(Has(Ports(), "VXNET4 HPPD"));
    // A port without a driver is bound; one bound to another driver stays.
    ASSERT_EQ(CalyxSplPdrPortInstalled("COM1", "HPPD", "C:\\CALYX\\DLL\\HPPD.PDR"), NO_ERROR);
    EXPECT_TRUE(Has(Ports(), "COM1 HPPD"));
    ASSERT_EQ(CalyxSplPdrPortInstalled("LPT2", "HPPD", "C:\\CALYX\\DLL\\HPPD.PDR"), NO_ERROR);
    EXPECT_TRUE(Has(Ports(), "LPT2 PARALLEL"));

    // Removal: only the driver's own port, and not while a printer uses it.
    EXPECT_EQ(CalyxSplPdrPortRemoved("LPT2", "HPPD"), NO_ERROR);
    EXPECT_TRUE(Has(Ports(), "LPT2 PARALLEL"));
    EXPECT_EQ(CalyxSplPdrPortRemoved("LPT2", "PARALLEL"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Has(Ports(), "LPT2 PARALLEL"));
    EXPECT_EQ(CalyxSplPdrPortRemoved("NOPORT", "HPPD"), NO_ERROR);
    ASSERT_EQ(CalyxSplPdrPortRemoved("VXNET4", "hppd"), NO_ERROR);
    EXPECT_FALSE(Has(Ports(), "VXNET4 HPPD"));

    // What another process sees, after the store is opened afresh.
    CalyxSplClose();
    std::vector<std::string> again = Ports();
    EXPECT_TRUE(Has(again, "COM1 HPPD"));
    EXPECT_FALSE(Has(again, "VXNET4 HPPD"));

    EXPECT_EQ(CalyxSplPdrPortInstalled(nullptr, "HPPD", "C:\\X.PDR"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CalyxSplPdrPortInstalled("BAD,NAME", "HPPD", "C:\\X.PDR"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CalyxSplPdrPortRemoved("", "HPPD"), ERROR_INVALID_PARAMETER);
}

TEST(PortDriverScript, WithoutAnAnchorBlockTheDriverLeavesTheSpoolersListAlone) {
    // The spooler calls a driver's install and removal without an anchor
    // block and keeps its list itself: so does a tester who types 0.
    Root root;
    Transcript t = root.Script("menu 4948\nset 8642 0\nset 8644 VXNET8\npress 8645\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_FALSE(t.boxes.empty());
    EXPECT_EQ(t.boxes.back().lines[0], "rc = 0");
    std::string ports;
    ASSERT_EQ(root.Tool("ports", &ports), 0);
    EXPECT_EQ(ports.find("VXNET8"), std::string::npos) << ports;
    EXPECT_NE(Slurp(root.Dir() + "/CALYX/HPPD.INI").find("VXNET8.DESCRIPTION"), std::string::npos);
}

TEST(PortDriverScript, ABidiDeletedPortLeavesTheSpooler) {
    Root root;
    Transcript t = root.Script("menu 4994\nset 8582 VXNET1\npress 8591\n"
                               "menu 4995\nselect 8606 25\npress 8611\n");
    ASSERT_EQ(t.status, 0) << t.err << t.out;
    ASSERT_FALSE(t.boxes.empty());
    EXPECT_EQ(t.boxes.back().lines[0], "SplPdSet CALL SUCCESSFULL");
    std::string ports;
    ASSERT_EQ(root.Tool("ports", &ports), 0);
    EXPECT_EQ(ports.find("VXNET1"), std::string::npos) << ports;
}

} // namespace
