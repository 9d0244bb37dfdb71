// The program's main window in this process on the script face, with the
// stand-in spooler and graphics engine first on the module path and the
// transcript kept in a file, so that a test can read every box and window
// the workers showed.
#pragma once

#include "temp_root.h"

#include "bidi/prtdialogs.h"
#include "bidi/prtworker.h"
#include "shell/prnprobe.h"

#include <calyx/host.h>
#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/splpriv.h>

#include "fake_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

constexpr APIRET kNotAllocated = 487; // DosFreeMem of a block it does not hold

class WorkerHost {
public:
    HWND client = NULLHANDLE;

    static WorkerHost &get() {
        static WorkerHost host;
        return host;
    }

    bool haveStandIns() const { return copySpl_ != nullptr && copyGre_ != nullptr; }

    FAKESPLRECORD spooler() const {
        FAKESPLRECORD r = {};
        if (copySpl_)
            copySpl_(&r);
        return r;
    }
    FAKEGRERECORD engine() const {
        FAKEGRERECORD r = {};
        if (copyGre_)
            copyGre_(&r);
        return r;
    }

    // Where the transcript ends now, and what was written after a mark.
    size_t mark() const { return transcript().size(); }
    std::string since(size_t at) const {
        std::string all = transcript();
        return at < all.size() ? all.substr(at) : std::string();
    }

    // Waits for every worker, then handles what they posted.
    void settle() const {
        EXPECT_TRUE(CalyxWaitThreads(20000));
        CalyxDrainMessages();
    }

    // The number of message boxes shown so far, and the last one.
    static ULONG boxes(std::string *title = nullptr, std::string *text = nullptr) {
        char szTitle[256], szText[8192];
        ULONG n = CalyxScriptLastBox(szTitle, sizeof szTitle, szText, sizeof szText);
        if (title)
            *title = szTitle;
        if (text)
            *text = szText;
        return n;
    }

    // Queues answers for the next message boxes (the script face takes
    // steps while a modal dialog waits; the About box serves for that).
    static void queueAnswers(const std::string &steps) {
        ASSERT_EQ(CalyxScriptFeed((steps + "press 1\n").c_str()), 0u);
        OpenDialog(400, AboutDlgProc);
    }

private:
    std::string path_;
    PFNFAKESPLCOPY copySpl_ = nullptr;
    PFNFAKEGRECOPY copyGre_ = nullptr;

    std::string transcript() const {
        std::ifstream in(path_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    template <typename T> static T resolve(PCSZ pszModule) {
        CHAR szFail[80];
        HMODULE hmod = NULLHANDLE;
        if (DosLoadModule(szFail, sizeof szFail, pszModule, &hmod) != NO_ERROR)
            return nullptr;
        PFN pfn = nullptr;
        if (DosQueryProcAddr(hmod, FAKE_ORD_RECORD, nullptr, &pfn) != NO_ERROR)
            return nullptr;
        // The handle stays open: the module keeps its record for the run.
        return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(pfn));
    }

    WorkerHost() {
        static const std::string root = MakeTempRoot("prnprobe-workers");
        if (!root.empty()) {
            CalyxSetHostRoot(root.c_str());
            path_ = root + "/transcript";
        }
        CalyxSetModulePath(BIDI_WORKERS_FAKE_DIR);
        copySpl_ = resolve<PFNFAKESPLCOPY>(VXSPL_MODULE);
        copyGre_ = resolve<PFNFAKEGRECOPY>(VXGRE_MODULE);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        CalyxScriptFaceInstall(fd);
        vhab = WinInitialize(0);
        WinCreateMsgQueue(vhab, 0);
        WinRegisterClass(vhab, "Prnprobe", ClientWndProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                      FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0, NULLHANDLE, 1,
                                       &client);
    }
};

// Stops the test unless the window and both stand-in modules are there.
#define REQUIRE_STAND_INS()                                \
    do {                                                   \
        WorkerHost &h_ = WorkerHost::get();                \
        ASSERT_NE(h_.client, NULLHANDLE);                  \
        ASSERT_TRUE(h_.haveStandIns());                    \
    } while (0)
