// Control panels in-process: registration with every code of its table
// from a real situation, the list of panels for a printer and the query,
// against the virtual printer's panel module VXPANEL.DLL.
#include "script_run.h"

#include <calyx/bidi.h>
#include <calyx/splpriv.h>
#include <calyx/spltool.h>

#include <cstring>
#include <string>
#include <vector>

using namespace spltest;

namespace {

const char kPanelPath[] = "C:\\CALYX\\DLL\\VXPANEL.DLL";

class Panels : public ::testing::Test {
protected:
    void SetUp() override { CalyxPrtReset(); }
    void TearDown() override { CalyxPrtReset(); }
    Root root_;
};

// The list of panels: the code, and the list when the code is 0.
APIRET List(PCSZ port, PCSZ deviceId, ULONG caps, std::string *list) {
    ULONG cb = 0;
    char none[1];
    APIRET rc = SplGetControlPanelList(nullptr, port, deviceId, caps, none, 0, &cb);
    if (rc != NERR_BufTooSmall)
        return rc;
    std::vector<char> buf(cb);
    rc = SplGetControlPanelList(nullptr, port, deviceId, caps, buf.data(), cb, &cb);
    if (rc == NO_ERROR && list != nullptr)
        *list = buf.data();
    return rc;
}

TEST_F(Panels, RegistrationCodesComeFromRealSituations) {
    const char conv[] = "C:\\CALYX\\DLL\\VXCNV.DLL";
    ASSERT_EQ(PrtSet(nullptr, const_cast<PSZ>("VXCONV"), TYPE_SHORT_WAIT, SPLR_ADD_PROTOCNV, const_cast<char *>(conv),
                     sizeof conv),
              NO_ERROR);
    struct Case {
        PCSZ name, path;
        ULONG flags, version;
        APIRET rc;
    } cases[] = {
        {"VXPANEL", kPanelPath, 1, 0, ERROR_INVALID_PARAMETER},
        {"VXPANEL", kPanelPath, 0, 1, ERROR_INVALID_LEVEL},
        {"VXPANEL", "C:\\CALYX\\DLL\\NOSUCH.DLL", 0, 0, ERROR_MOD_NOT_FOUND},
        {"VXPANEL", "", 0, 0, ERROR_MOD_NOT_FOUND},
        {"VXPANEL", "C:\\CALYX\\DLL\\HPPD.PDR", 0, 0, ERROR_PROC_NOT_FOUND}, // not a control panel
        {"", kPanelPath, 0, 0, ERROR_INVALID_PARAMETER},
        {nullptr, kPanelPath, 0, 0, ERROR_INVALID_PARAMETER},
        {"VXPANEL", nullptr, 0, 0, ERROR_INVALID_PARAMETER},
        {"VXCONV", kPanelPath, 0, 0, ERROR_INVALID_NAME}, // a protocol converter's name
        {"vxpanel", kPanelPath, 0, 0, NO_ERROR},
        {"VXPANEL", kPanelPath, 0, 0, ERROR_INVALID_NAME}, // another control panel's
        {"VXPANEL2", "VXPANEL", 0, 0, NO_ERROR},           // by module name
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplRegisterControlPanel(c.name, c.path, c.flags, nullptr, c.version), c.rc)
            << (c.name ? c.name : "(null)") << " " << (c.path ? c.path : "(null)");
    std::string list;
    ASSERT_EQ(List("LPT1", "", 0, &list), NO_ERROR);
    EXPECT_EQ(list, "VXPANEL,VXPANEL2");
}

TEST_F(Panels, TheListHoldsThePanelsThatServeThePrinter) {
    // Nothing registered: no panel serves any printer.
    EXPECT_EQ(List("LPT1", "", 0, nullptr), static_cast<APIRET>(ERROR_NOT_SUPPORTED));
    ASSERT_EQ(SplRegisterControlPanel("VXPANEL", kPanelPath, 0, nullptr, 0), NO_ERROR);

    std::string list;
    // The virtual printer on LPT1, known by its port or by its device id.
    EXPECT_EQ(List("LPT1", "", 0, &list), NO_ERROR);
    EXPECT_EQ(list, "VXPANEL");
    EXPECT_EQ(List("", "MFG:VXLABS;MDL:VXLASER 24;", 0, &list), NO_ERROR);
    // A port without a driver knows no printer: only a BIDI printer gets
    // the generic panel.
    EXPECT_EQ(List("COM1", "", 0, nullptr), static_cast<APIRET>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(List("COM1", "", 1, &list), NO_ERROR);
    EXPECT_EQ(List("", "MFG:OTHER;MDL:X;", 0, nullptr), static_cast<APIRET>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(List("LPT9", "", 0, nullptr), static_cast<APIRET>(NERR_DestNotFound));

    // Size negotiation: the size needed, a buffer one short is too small.
    ULONG cb = 0;
    char none[1];
    EXPECT_EQ(SplGetControlPanelList(nullptr, "LPT1", "", 0, none, 0, &cb), static_cast<APIRET>(NERR_BufTooSmall));
    EXPECT_EQ(cb, sizeof "VXPANEL");
    char small[sizeof "VXPANEL"] = {0};
    EXPECT_EQ(SplGetControlPanelList(nullptr, "LPT1", "", 0, small, cb - 1, &cb),
              static_cast<APIRET>(NERR_BufTooSmall));
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(SplGetControlPanelList(nullptr, "LPT1", "", 0, small, sizeof small, nullptr),
              static_cast<APIRET>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SplGetControlPanelList("\\\\FARAWAY", "LPT1", "", 0, small, sizeof small, &cb),
              static_cast<APIRET>(ERROR_NOT_SUPPORTED));
}

TEST_F(Panels, QueryTellsWhichPanelTheModuleOffers) {
    ASSERT_EQ(SplRegisterControlPanel("VXPANEL", kPanelPath, 0, nullptr, 0), NO_ERROR);
    struct Case {
        PCSZ port, deviceId, panel;
        ULONG caps;
        APIRET rc;
        ULONG options;
    } cases[] = {
        {"LPT1", "", "VXPANEL", 0, NO_ERROR, 2},                    // the printer's own panel
        {"", "MFG:VXLABS;MDL:VXLASER 24;", "vxpanel", 0, NO_ERROR, 2},
        {"COM1", "", "VXPANEL", CPL_CAPS_BIDI, NO_ERROR, CPL_OPTION_GENERIC},
        {"COM1", "", "VXPANEL", 0, ERROR_NOT_SUPPORTED, 0},
        {"LPT1", "", "NOPANEL", 0, ERROR_INVALID_NAME, 0},
        {"LPT1", "", "", 0, ERROR_INVALID_NAME, 0},
        {"LPT9", "", "VXPANEL", 0, NERR_DestNotFound, 0},
    };
    for (const Case &c : cases) {
        ULONG options = 99;
        EXPECT_EQ(SplQueryControlPanel(nullptr, c.port, c.deviceId, c.panel, c.caps, &options), c.rc)
            << c.port << " " << c.panel;
        EXPECT_EQ(options, c.options) << c.port << " " << c.panel;
    }
    EXPECT_EQ(SplQueryControlPanel(nullptr, "LPT1", "", "VXPANEL", 0, nullptr),
              static_cast<APIRET>(ERROR_INVALID_PARAMETER));

    // A protocol converter's name is asked like a panel's: a converter
    // module without the panel entry points has no panel.
    const char conv[] = "C:\\CALYX\\DLL\\HPPD.PDR";
    ASSERT_EQ(PrtSet(nullptr, const_cast<PSZ>("VXCONV"), TYPE_SHORT_WAIT, SPLR_ADD_PROTOCNV, const_cast<char *>(conv),
                     sizeof conv),
              NO_ERROR);
    ULONG options = 0;
    EXPECT_EQ(SplQueryControlPanel(nullptr, "LPT1", "", "VXCONV", 0, &options),
              static_cast<APIRET>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(SplDisplayControlPanel(nullptr, "LPT1", "", "VXCONV", NULLHANDLE, 0),
              static_cast<APIRET>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(SplDisplayControlPanel(nullptr, "LPT1", "", "NOPANEL", NULLHANDLE, 0),
              static_cast<APIRET>(ERROR_INVALID_NAME));
}

} // namespace
