// The program's main window in this process on the script face, on a drive
// C of its own, with the stand-in converter RECCNV.CNV (and SENDONLY.CNV,
// which lacks the translate entry) laid into its C:\CALYX\DLL; LEXNPA.CNV
// comes from the build's module folder.
#pragma once

#include "temp_root.h"

#include "converter/converter.h"
#include "shell/dispatch.h"
#include "shell/prnprobe.h"

#include <calyx/host.h>
#include <calyx/kernel.h>
#include <calyx/module.h>

#include "recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class CnvHost {
public:
    HWND client = NULLHANDLE;
    std::string root;

    static CnvHost &get() {
        static CnvHost host;
        return host;
    }

    // The number of message boxes shown so far, and the last one's text
    // (lines joined by "\n").
    static ULONG boxes(std::string *text = nullptr, std::string *title = nullptr) {
        char szTitle[256], szText[8192];
        ULONG n = CalyxScriptLastBox(szTitle, sizeof szTitle, szText, sizeof szText);
        if (title)
            *title = szTitle;
        if (text)
            *text = szText;
        return n;
    }
    static std::string lastBox() {
        std::string t;
        boxes(&t);
        return t;
    }

    // Chooses a menu command with script steps queued for its dialogs.
    static void run(ULONG id, const std::string &steps = "press 1\n") {
        if (!steps.empty()) {
            ASSERT_EQ(CalyxScriptFeed(steps.c_str()), 0u);
        }
        DispatchCommand(id);
    }

    // Waits for every worker, then handles what they posted.
    static void settle() {
        EXPECT_TRUE(CalyxWaitThreads(20000));
        CalyxDrainMessages();
    }

    // Loads a converter through dialog 9201 (the loaded one is unloaded
    // first); answers the load box's text.
    static std::string load(const std::string &file) {
        settle();
        if (hModCnv != 0)
            CnvUnloadCommand();
        std::string steps = "set 9203 \"";
        for (char c : file)
            steps += c == '\\' ? std::string("\\\\") : std::string(1, c);
        run(8401, steps + "\"\npress 1\n");
        return lastBox();
    }

    // The stand-in's record, through a reference of the test's own.
    CNVRECORD *record() {
        if (record_ == nullptr) {
            CHAR fail[100];
            PFN pfn = nullptr;
            if (DosLoadModule(fail, sizeof fail, "C:\\CALYX\\DLL\\RECCNV.CNV", &hRecorder_) == NO_ERROR &&
                DosQueryProcAddr(hRecorder_, RECCNV_ORD_RECORD, nullptr, &pfn) == NO_ERROR)
                record_ = reinterpret_cast<PFNCNVRECORD>(reinterpret_cast<void (*)(void)>(pfn))();
        }
        return record_;
    }
    HMODULE recorderModule() const { return hRecorder_; }

    // The capture file of a port, whole ("" when absent), and removing it.
    std::string capture(const std::string &port = "LPT1") const {
        std::ifstream in(root + "/" + port + ".DAT", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void clearCapture(const std::string &port = "LPT1") const {
        std::error_code ec;
        std::filesystem::remove(root + "/" + port + ".DAT", ec);
    }

    void writeFile(const std::string &rel, const std::string &text) const {
        std::ofstream(root + "/" + rel, std::ios::binary) << text;
    }

private:
    HMODULE hRecorder_ = 0;
    CNVRECORD *record_ = nullptr;

    CnvHost() {
        root = MakeTempRoot("prnprobe-cnv");
        if (root.empty())
            return;
        CalyxSetHostRoot(root.c_str());
        std::filesystem::create_directories(root + "/CALYX/DLL");
        for (const char *f : {"RECCNV.CNV", "SENDONLY.CNV"})
            std::filesystem::copy_file(std::string(CNV_STANDIN_DIR) + "/" + f, root + "/CALYX/DLL/" + f);
        int fd = open((root + "/transcript").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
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

// Polls (bounded) until cond holds.
template <class Cond> bool Eventually(Cond cond) {
    for (int i = 0; i < 4000; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}
