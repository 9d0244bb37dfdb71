// The program's main window in this process on the script face, with the
// test port driver PDTEST.PDR on the module path and proposed by every
// port-driver dialog, and the transcript kept in a file so that a test
// reads every box a command showed.
#pragma once

#include "temp_root.h"

#include "portdrv/portdrv.h"
#include "portdrv/portdrv_ids.h"
#include "shell/dispatch.h"
#include "shell/prnprobe.h"

#include <calyx/host.h>
#include <calyx/kernel.h>
#include <calyx/module.h>

#include "pdtest.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pdtest {

constexpr char kTestModule[] = "C:\\CALYX\\DLL\\PDTEST.PDR";

struct Box {
    std::string title;
    std::vector<std::string> lines;
    bool Has(const std::string &line) const {
        for (const auto &l : lines)
            if (l == line)
                return true;
        return false;
    }
};

// What one command showed.
struct Shown {
    std::vector<ULONG> dialogs;
    std::vector<std::string> titles; // the dialogs' titles, in order
    std::vector<Box> boxes;
    const Box *Last() const { return boxes.empty() ? nullptr : &boxes.back(); }
};

inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

inline Shown ParseShown(const std::string &transcript) {
    Shown s;
    std::vector<std::string> lines = Lines(transcript);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (l.rfind("dialog ", 0) == 0) {
            s.dialogs.push_back(static_cast<ULONG>(strtoul(l.c_str() + 7, nullptr, 10)));
            size_t q1 = l.find('"'), q2 = l.rfind('"');
            s.titles.push_back(q2 > q1 ? l.substr(q1 + 1, q2 - q1 - 1) : "");
        } else if (l.rfind("box ", 0) == 0) {
            Box b;
            size_t q1 = l.find('"'), q2 = l.rfind('"');
            if (q1 != std::string::npos && q2 > q1)
                b.title = l.substr(q1 + 1, q2 - q1 - 1);
            while (i + 1 < lines.size() && lines[i + 1].rfind("  |", 0) == 0)
                b.lines.push_back(lines[++i].substr(3));
            s.boxes.push_back(b);
        }
    }
    return s;
}

class PdHost {
public:
    HWND client = NULLHANDLE;
    HAB hab = NULLHANDLE; // the program's own anchor block
    std::string root;

    static PdHost &get() {
        static PdHost host;
        return host;
    }

    // Runs menu command id with the steps for its dialogs; answers what it
    // showed.  Every step must be taken.
    Shown Run(ULONG id, const std::string &steps) {
        size_t at = transcript().size();
        EXPECT_EQ(CalyxScriptFeed(steps.c_str()), 0u) << steps;
        DispatchCommand(id);
        std::string all = transcript();
        return ParseShown(at < all.size() ? all.substr(at) : std::string());
    }

    // The test module's controls (null when it could not be loaded).
    PFNPDTESTRESET reset = nullptr;
    PFNPDTESTSETRC setRc = nullptr;
    PFNPDTESTSETVALUE setValue = nullptr;
    PFNPDTESTLASTCALL lastCall = nullptr;

    std::string LastCall() {
        char buf[1024] = {0};
        if (lastCall)
            lastCall(buf, sizeof buf);
        return buf;
    }

private:
    std::string path_;

    std::string transcript() const {
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    template <class T> static T entry(HMODULE hmod, ULONG ordinal) {
        PFN pfn = nullptr;
        if (DosQueryProcAddr(hmod, ordinal, nullptr, &pfn) != NO_ERROR)
            return nullptr;
        return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
    }

    PdHost() {
        static const std::string dir = MakeTempRoot("prnprobe-portdrv");
        if (!dir.empty()) {
            root = dir;
            CalyxSetHostRoot(dir.c_str());
            path_ = root + "/transcript";
        }
        CalyxSetModulePath(PDTEST_MODULE_DIR ":" CALYX_MODULES);
        CHAR fail[128];
        HMODULE hmod = NULLHANDLE;
        // The same file the program loads by its path: the same module.
        if (DosLoadModule(fail, sizeof fail, kTestModule, &hmod) == NO_ERROR) {
            reset = entry<PFNPDTESTRESET>(hmod, PDTEST_ORD_RESET);
            setRc = entry<PFNPDTESTSETRC>(hmod, PDTEST_ORD_SETRC);
            setValue = entry<PFNPDTESTSETVALUE>(hmod, PDTEST_ORD_SETVALUE);
            lastCall = entry<PFNPDTESTLASTCALL>(hmod, PDTEST_ORD_LASTCALL);
        }
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        CalyxScriptFaceInstall(fd);
        vhab = hab = WinInitialize(0);
        WinCreateMsgQueue(vhab, 0);
        WinRegisterClass(vhab, "Prnprobe", ClientWndProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                      FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0, NULLHANDLE, 1,
                                       &client);
    }
};

// Each test starts with the test module proposed by every dialog and its
// answers at their defaults.
class PortDriverTest : public ::testing::Test {
protected:
    PdHost &host = PdHost::get();

    void SetUp() override {
        ASSERT_NE(host.client, NULLHANDLE);
        ASSERT_NE(host.reset, nullptr) << "PDTEST.PDR is not on the module path";
        host.reset();
        // A test starts as the program does: nothing bound yet (so that the
        // tests also run one after another in one process).
        hPdrMod = 0;
        pfnSplPdOpen = nullptr;
        pfnSplPdClose = nullptr;
        pfnSplPdWrite = nullptr;
        pfnSplPdNewPage = nullptr;
        pfnSplPdAbortDoc = nullptr;
        pfnSplPdResetAbort = nullptr;
        pfnSplPdQuery = nullptr;
        pfnSplPdSet = nullptr;
        pfnSplPdSendCmd = nullptr;
        pfnSplPdEnumPort = nullptr;
        pfnSplPdGetPortIcon = nullptr;
        pfnSplPdInstallPort = nullptr;
        pfnSplPdRemovePort = nullptr;
        pfnSplPdSetPort = nullptr;
        pfnSplPdRemoteSetPort = nullptr;
        pfnSplPdGetPortConfig = nullptr;
        hDrvFile = 0;
        vhab = host.hab;
        vszComputerName[0] = '\0';
        strcpy(vszDllPath, kTestModule);
        strcpy(vszPortDriverName, kTestModule);
        strcpy(vszPortName, "LPT1");
    }

    Shown Run(ULONG id, const std::string &steps) { return host.Run(id, steps); }
    std::string LastCall() { return host.LastCall(); }
};

} // namespace pdtest
