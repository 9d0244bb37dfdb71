// The program's main window in this process, on the script face: the same
// steps as start-up, without the message loop.
#pragma once

#include "temp_root.h"

#include "shell/prnprobe.h"

#include <calyx/host.h>
#include <calyx/kernel.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Builds the main window once per process and wraps the messages that tests send to it. The first
// get() sets the host root and installs the script face before WinInitialize, then creates queue,
// class and window and keeps the handles. Size, scroll positions and published lines live on from
// test to test, so a test sets those it depends on.
struct ProgramWindow {
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    HWND vscroll = NULLHANDLE;
    HWND hscroll = NULLHANDLE;

    static ProgramWindow &get() {
        static ProgramWindow w;
        return w;
    }

    static LONG pos(HWND sb) { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, 0, 0))); }
    // The range answer holds the first position in its low half and the last in its high half.
    static LONG last(HWND sb) {
        return static_cast<SHORT>(SHORT2FROMMR(WinSendMsg(sb, SBM_QUERYRANGE, 0, 0)));
    }

    void size(int cx, int cy) { WinSendMsg(client, WM_SIZE, MPVOID, MPFROM2SHORT(cx, cy)); }
    // The arguments are swapped in the message: slider position low, command high.
    void vscrollCmd(USHORT cmd, SHORT pos = 0) {
        WinSendMsg(client, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(pos, cmd));
    }
    void hscrollCmd(USHORT cmd, SHORT pos = 0) {
        WinSendMsg(client, WM_HSCROLL, MPFROMSHORT(FID_HORZSCROLL), MPFROM2SHORT(pos, cmd));
    }
    // Scrolls both bars back to 0.
    void home() {
        // Each bar gets the slider command it acts on; the horizontal one ignores tracking.
        vscrollCmd(SB_SLIDERTRACK, 0);
        hscrollCmd(SB_SLIDERPOSITION, 0);
    }

    // The lines of the last paint of the client window.
    std::vector<CALYXPAINTITEM> painted() {
        // One slot more than the log has lines, so a surplus item would show up in the count.
        std::vector<CALYXPAINTITEM> items(LOG_LINES + 1);
        ULONG n = CalyxScriptLastPaint(client, items.data(), static_cast<ULONG>(items.size()));
        items.resize(n);
        return items;
    }

private:
    ProgramWindow() {
        // Static, so that the lambda can use it without a capture, as atexit requires. It is
        // constructed before the handler is registered and therefore destroyed only after the
        // handler has run.
        static const std::string root = MakeTempRoot("prnprobe-shell");
        if (!root.empty()) {
            CalyxSetHostRoot(root.c_str());
            atexit([] { RemoveTempRoot(root); });
        }
        CalyxScriptFaceInstall(-1);
        vhab = WinInitialize(0);
        WinCreateMsgQueue(vhab, 0);
        WinRegisterClass(vhab, "Prnprobe", ClientWndProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                      FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION |
                      FCF_TASKLIST | FCF_ICON;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Prnprobe", nullptr, 0,
                                       NULLHANDLE, 1, &client);
        frame = hwndFrame;
        vscroll = WinWindowFromID(frame, FID_VERTSCROLL);
        hscroll = WinWindowFromID(frame, FID_HORZSCROLL);
    }
};

// Writes n lines "line i" and publishes them the way a test does.
inline void PublishLines(int n, const char *fmt = "line %d") {
    // Writing restarts at slot 0; slots from n on keep their old text.
    numlines = 0;
    for (int i = 0; i < n; ++i)
        LogPrintf(fmt, i);
    LogPublish();
    CalyxDrainMessages();
}
