// The binding every port-driver test shares: the three load-failure
// families, the type and address boxes of an entry point the module lacks,
// and the rule that the first module bound serves every later test.
#include "pd_fixture.h"

namespace pdtest {
namespace {

constexpr char kMissing[] = "C:\\CALYX\\DLL\\NOSUCH.PDR";

// The boxes of the lookups that follow a failed load (no module handle).
void ExpectLookupBoxes(const Shown &s, size_t first, const char *entry) {
    ASSERT_GE(s.boxes.size(), first + 2);
    const Box &type = s.boxes[first];
    EXPECT_EQ(type.title, "DosQueryProcType results");
    EXPECT_EQ(type.lines, (std::vector<std::string>{"DosQueryProcType failure",
                                                    std::string("DosQueryProcType for ") + entry + " rc = 6",
                                                    "ulprocType = 0"}));
    const Box &addr = s.boxes[first + 1];
    EXPECT_EQ(addr.title, "DosQueryProcAddr results");
    EXPECT_EQ(addr.lines, (std::vector<std::string>{"DosQueryProcAddr failure",
                                                    std::string("DosQueryProcAddr for ") + entry + " rc = 6",
                                                    "pfn = 0"}));
}

struct LoadFamilyCase {
    const char *name;
    ULONG menu;
    std::string steps; // the path field is typed by the case
    const char *entry;
    std::vector<std::string> loadLines; // empty: no load box
    bool lookups;                       // the type and address boxes follow
};

TEST_F(PortDriverTest, EachFamilyReportsAFailedLoadItsOwnWay) {
    const std::vector<std::string> open = {"DosLoadModule failure", "DosLoadModule rc = 2", "hmod = 0",
                                           "FailName = C:\\CALYX\\DLL\\NOSUCH.PDR"};
    const std::vector<std::string> boxed = {"DosLoadModule UNSUCCESSFULL", "rc = 2", "hmod = 0",
                                            "FailName = C:\\CALYX\\DLL\\NOSUCH.PDR"};
    const std::string p = std::string(" \"") + "C:\\\\CALYX\\\\DLL\\\\NOSUCH.PDR" + "\"\n";
    const LoadFamilyCase cases[] = {
        {"open", 4989, "set 8525" + p + "press 8522\n", "SPLPDOPEN", open, true},
        {"close", 4990, "set 8536" + p + "press 8533\n", "SPLPDCLOSE", boxed, true},
        {"abort", 4991, "set 8552" + p + "press 8549\n", "SPLPDABORTDOC", boxed, true},
        {"write", 4992, "set 8576" + p + "press 8573\n", "SPLPDWRITE", boxed, true},
        {"new page", 4993, "set 8688" + p + "press 8685\n", "SPLPDNEWPAGE", boxed, true},
        {"reset", 4998, "set 8566" + p + "press 8563\n", "SPLPDRESETABORT", boxed, true},
        {"enumerate", 4918, "set 8626" + p + "press 8623\n", "SPLPDENUMPORT", boxed, true},
        {"icon", 4928, "set 8636" + p + "press 8633\n", "SPLPDGETPORTICON", boxed, true},
        {"install", 4948, "set 8648" + p + "press 8645\n", "SPLPDINSTALLPORT", boxed, true},
        {"remove", 4968, "set 8658" + p + "press 8655\n", "SPLPDREMOVEPORT", boxed, true},
        {"set port", 4978, "set 8668" + p + "press 8665\n", "SPLPDSETPORT", boxed, true},
        {"remote set", 4997, "set 8680" + p + "press 8677\n", "SPLPDREMOTESETPORT", boxed, true},
        // The configuration test ends at the load box.
        {"configuration", 4999, "set 8648" + p + "press 8645\n", "SPLPDGETPORTCONFIG", boxed, false},
        // The BIDI tests keep the load lines in their text, without a box.
        {"query", 4994, "set 8594" + p + "press 8591\n", "SPLPDQUERY", {}, true},
        {"send command", 4996, "set 8744" + p + "press 8741\n", "SPLPDSENDCMD", {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shown s = Run(c.menu, c.steps);
        size_t next = 0;
        if (!c.loadLines.empty()) {
            ASSERT_GE(s.boxes.size(), 1u);
            EXPECT_EQ(s.boxes[0].title, "DosLoadModule results");
            EXPECT_EQ(s.boxes[0].lines, c.loadLines);
            next = 1;
        }
        if (c.lookups) {
            ExpectLookupBoxes(s, next, c.entry);
            next += 2;
        }
        EXPECT_EQ(s.boxes.size(), next) << "no call, no results box";
        EXPECT_EQ(hPdrMod, HMODULE(0));
        EXPECT_EQ(LastCall(), "");
    }
    // The set test has no path field: it tries vszDllPath, which the last
    // dialog left at the missing module.
    Shown s = Run(4995, "press 8611\n");
    ExpectLookupBoxes(s, 0, "SPLPDSET");
    EXPECT_EQ(s.boxes.size(), 2u);

    // A failed load is tried again by the next test.
    s = Run(4992, "set 8576 \"C:\\\\CALYX\\\\DLL\\\\PDTEST.PDR\"\npress 8573\n");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->title, "SplPdWrite results");
    EXPECT_NE(hPdrMod, HMODULE(0));
    EXPECT_EQ(LastCall(), "SPLPDWRITE h=0 data=\"012345678901234567890\" cb=21");
}

TEST_F(PortDriverTest, AModuleWithoutAnEntryPointShowsBothLookupBoxesAndCallsNothing) {
    Shown s = Run(4998, "press 8563\n");
    ASSERT_EQ(s.boxes.size(), 2u);
    EXPECT_EQ(s.boxes[0].title, "DosQueryProcType results");
    EXPECT_EQ(s.boxes[0].lines, (std::vector<std::string>{"DosQueryProcType failure",
                                                          "DosQueryProcType for SPLPDRESETABORT rc = 127",
                                                          "ulprocType = 0"}));
    EXPECT_EQ(s.boxes[1].title, "DosQueryProcAddr results");
    EXPECT_EQ(s.boxes[1].lines, (std::vector<std::string>{"DosQueryProcAddr failure",
                                                          "DosQueryProcAddr for SPLPDRESETABORT rc = 127",
                                                          "pfn = 0"}));
    EXPECT_EQ(pfnSplPdResetAbort, nullptr);
    EXPECT_EQ(s.dialogs, std::vector<ULONG>{8560});
    // Tried again next time; the other entry points keep working.
    EXPECT_EQ(Run(4998, "press 8563\n").boxes.size(), 2u);
    s = Run(4993, "press 8685\n");
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_EQ(s.Last()->title, "SplPdNewPage results");
    EXPECT_EQ(LastCall(), "SPLPDNEWPAGE h=0 page=2");
}

TEST_F(PortDriverTest, TheOpenTestKeepsLookupLinesInFrontOfItsResult) {
    // The open test does not restart its text after the binding, so lines
    // a lookup box left stay in front of the result.  With every entry
    // point present only the result remains.
    host.setRc("SPLPDOPEN", ERROR_ACCESS_DENIED);
    Shown s = Run(4989, "press 8522\n");
    ASSERT_EQ(s.boxes.size(), 1u);
    EXPECT_EQ(s.boxes[0].lines,
              (std::vector<std::string>{"CALL UNSUCCESSFULL", "SplPdOpen rc = 5",
                                        "ERROR_ACCESS_DENIED (Not authorized to open printer port)."}));
}

TEST_F(PortDriverTest, TheFirstModuleBoundServesEveryLaterTest) {
    Shown s = Run(4990, "press 8533\n");
    EXPECT_EQ(LastCall(), "SPLPDCLOSE h=0");
    HMODULE first = hPdrMod;
    ASSERT_NE(first, HMODULE(0));
    // Another path, typed into every kind of dialog: still the first module.
    s = Run(4918, "set 8626 \"C:\\\\CALYX\\\\DLL\\\\HPPD.PDR\"\npress 8623\n");
    EXPECT_EQ(hPdrMod, first);
    EXPECT_EQ(strcmp(vszDllPath, "C:\\CALYX\\DLL\\HPPD.PDR"), 0) << "the path typed is kept";
    EXPECT_EQ(LastCall().rfind("SPLPDENUMPORT ", 0), 0u);
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_TRUE(s.Last()->Has("pszPortName = PDT1"));
    s = Run(4999, "set 8648 \"C:\\\\CALYX\\\\DLL\\\\PARALLEL.PDR\"\npress 8645\n");
    EXPECT_EQ(LastCall().rfind("SPLPDGETPORTCONFIG ", 0), 0u);
    ASSERT_NE(s.Last(), nullptr);
    EXPECT_TRUE(s.Last()->Has("ConfigInfoList.ulItems = 4"));
    EXPECT_EQ(hPdrMod, first);
}

TEST_F(PortDriverTest, TheResultTextIsCutAtItsBuffersEnd) {
    // The text helper itself: a long port name written again and again.
    struct Guarded {
        char text[PD_TEXT_CHARS];
        char guard[16];
    } g;
    memset(&g, 'G', sizeof g);
    PDTEXT t;
    PdTextInit(&t, g.text, sizeof g.text);
    std::string longName(259, 'P');
    for (int i = 0; i < 4; ++i)
        PdTextAppend(&t, "pszPortName = %s\n", longName.c_str());
    EXPECT_EQ(t.ulPos, PD_TEXT_CHARS - 1u);
    EXPECT_EQ(strlen(g.text), PD_TEXT_CHARS - 1u);
    EXPECT_EQ(std::string(g.guard, sizeof g.guard), std::string(sizeof g.guard, 'G'));
    PdTextAppend(&t, "more\n");
    EXPECT_EQ(strlen(g.text), PD_TEXT_CHARS - 1u);
    PdTextRestart(&t);
    PdTextAppend(&t, "rc = %ld\n", 5L);
    EXPECT_STREQ(g.text, "rc = 5\n");

    // Through the tests: long port names overflow the enumeration's 800
    // characters, and the text ends at the buffer's end.
    host.setValue("ports", 5);
    host.setValue("portnamechars", 200);
    Shown s = Run(4918, "press 8623\n");
    ASSERT_NE(s.Last(), nullptr);
    size_t chars = 0;
    for (const auto &l : s.Last()->lines)
        chars += l.size() + 1;
    EXPECT_GE(chars, PD_ENUM_TEXT_CHARS - 2u);
    EXPECT_LE(chars, PD_ENUM_TEXT_CHARS);
    EXPECT_EQ(s.Last()->lines[0], "SplPdEnumPort CALL SUCCESSFULL");
    EXPECT_TRUE(s.Last()->Has("ulReturned = 5"));
    EXPECT_TRUE(s.Last()->Has("pszPortName = PDT1" + std::string(196, 'X')));
    EXPECT_FALSE(s.Last()->Has("pszPortDesc = Test port 5"));
}

} // namespace
} // namespace pdtest
