// The client window: paints and scrolls the result log and hands menu
// commands to the dispatcher.
#include "shell/dispatch.h"
#include "shell/prnprobe.h"
#include "shell/shell_ids.h"

// Draws the result log in the client window, scrolls it and passes menu commands on. ClientWndProc
// routes messages to the handlers: WM_CREATE measures the font, WM_SIZE derives the scroll ranges
// from those measures, and the scroll handlers move the positions that OnPaint subtracts when it
// places the lines. These values are kept in file-level variables, so creation has to come before
// sizing and painting. Painting leaves the whole window's rectangle in rcl, which UM_REPAINT_LOG
// then invalidates.
RECTL rcl;

// A weak symbol without a definition has a null address, which is why the result message tests it
// before opening the dialog.
MRESULT EXPENTRY DispPrtQueryDlgProc(HWND, ULONG, MPARAM, MPARAM) __attribute__((weak));

namespace {

// Display state, kept between messages.
ULONG cxChar, cxCaps, cyChar, cxTextTotal;
ULONG cxClient, cyClient;
// Vertical positions count log lines; horizontal ones use the same units as the character widths.
long sHscrollMax, sVscrollMax;
long sHscrollPos, sVscrollPos;
HWND hwndHscroll, hwndVscroll;

void OnCreate(HWND hwnd) {
    FONTMETRICS fm;
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    cxChar = static_cast<ULONG>(fm.lAveCharWidth);
    cxCaps = static_cast<ULONG>(fm.lEmInc);
    cyChar = static_cast<ULONG>(fm.lMaxBaselineExt);
    cxTextTotal = 38 * cxChar + 28 * cxCaps;
    // The scroll bars belong to the frame, not to this window, so they are looked up through the
    // parent.
    HWND frame = WinQueryWindow(hwnd, QW_PARENT);
    hwndHscroll = WinWindowFromID(frame, FID_HORZSCROLL);
    hwndVscroll = WinWindowFromID(frame, FID_VERTSCROLL);
}

void OnSize(MPARAM mp2) {
    cxClient = SHORT1FROMMP(mp2);
    cyClient = SHORT2FROMMP(mp2);

    // With cxChar 8 and cxCaps 16 the text width is 38 * 8 + 28 * 16 = 752, so a client 640 wide
    // gets a range of 112. The comparison comes first because the unsigned difference would wrap
    // for a client wider than the text.
    sHscrollMax = cxTextTotal > cxClient ? static_cast<long>(cxTextTotal - cxClient) : 0;
    // A larger window shrinks the range, so the old position may lie past the new end.
    if (sHscrollPos > sHscrollMax)
        sHscrollPos = sHscrollMax;
    WinSendMsg(hwndHscroll, SBM_SETSCROLLBAR, MPFROMSHORT(sHscrollPos), MPFROM2SHORT(0, sHscrollMax));
    WinEnableWindow(hwndHscroll, sHscrollMax != 0);

    ULONG v = cyChar ? cyClient / cyChar : 0;
    sVscrollMax = v < LOG_LINES ? static_cast<long>(LOG_LINES - v) : 0;
    if (sVscrollPos > sVscrollMax)
        sVscrollPos = sVscrollMax;
    WinSendMsg(hwndVscroll, SBM_SETSCROLLBAR, MPFROMSHORT(sVscrollPos), MPFROM2SHORT(0, sVscrollMax));
    WinEnableWindow(hwndVscroll, sVscrollMax != 0);
}

void OnPaint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
    GpiErase(hps);
    WinQueryWindowRect(hwnd, &rcl);
    WinFillRect(hps, &rcl, SYSCLR_WINDOW);
    for (USHORT i = 0; i < nlines && i < LOG_LINES; ++i) {
        POINTL ptl;
        ptl.x = static_cast<LONG>(cxCaps) - sHscrollPos;
        ptl.y = static_cast<LONG>(cyClient) - static_cast<LONG>(i + 1 - sVscrollPos) * static_cast<LONG>(cyChar);
        GpiCharStringAt(hps, &ptl, iLength[i], szLineBuf[i]);
    }
    WinEndPaint(hps);
}

// Keeps an increment inside 0 .. max from the current position.
long Limit(long inc, long pos, long max) {
    // With max 25, position 3 and increment -10 give -3, while position 20 and increment 10 give
    // 5. At either end the result is 0, which the callers take as nothing to scroll.
    if (pos + inc < 0)
        return -pos;
    if (pos + inc > max)
        return max - pos;
    return inc;
}

void OnVScroll(HWND hwnd, MPARAM mp2) {
    long inc;
    long page = cyChar ? static_cast<long>(cyClient / cyChar) : 0;
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP:
        inc = -1;
        break;
    case SB_LINEDOWN:
        inc = 1;
        break;
    case SB_PAGEUP:
        // A window lower than one text line has a page of 0, so paging falls back to a single
        // line.
        inc = page < 1 ? -1 : -page;
        break;
    case SB_PAGEDOWN:
        inc = page < 1 ? 1 : page;
        break;
    case SB_SLIDERTRACK:
        inc = static_cast<SHORT>(SHORT1FROMMP(mp2)) - sVscrollPos;
        break;
    default:
        inc = 0;
        break;
    }
    if (inc == 0)
        return;
    inc = Limit(inc, sVscrollPos, sVscrollMax);
    if (inc == 0)
        return;
    // The position must change before WinUpdateWindow, which repaints at once through OnPaint.
    sVscrollPos += inc;
    WinScrollWindow(hwnd, 0, static_cast<SHORT>(inc * static_cast<long>(cyChar)), nullptr, nullptr,
                    NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinSendMsg(hwndVscroll, SBM_SETPOS, MPFROMSHORT(sVscrollPos), MPVOID);
    WinUpdateWindow(hwnd);
}

void OnHScroll(HWND hwnd, MPARAM mp2) {
    long inc;
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINELEFT:
        inc = -static_cast<long>(cxCaps);
        break;
    case SB_LINERIGHT:
        inc = static_cast<long>(cxCaps);
        break;
    case SB_PAGELEFT:
        inc = -8 * static_cast<long>(cxCaps);
        break;
    case SB_PAGERIGHT:
        inc = 8 * static_cast<long>(cxCaps);
        break;
    case SB_SLIDERPOSITION:
        inc = static_cast<SHORT>(SHORT1FROMMP(mp2)) - sHscrollPos;
        break;
    default:
        inc = 0;
        break;
    }
    if (inc == 0)
        return;
    inc = Limit(inc, sHscrollPos, sHscrollMax);
    if (inc == 0)
        return;
    sHscrollPos += inc;
    // Moving right through the text shifts the picture left, hence the minus sign.
    WinScrollWindow(hwnd, -inc, 0, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinSendMsg(hwndHscroll, SBM_SETPOS, MPFROMSHORT(sHscrollPos), MPVOID);
}

} // namespace

MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    vhwnd = hwnd;
    switch (msg) {
    case WM_CREATE:
        OnCreate(hwnd);
        return 0;
    case WM_SIZE:
        OnSize(mp2);
        return 0;
    case WM_PAINT:
        OnPaint(hwnd);
        return 0;
    case WM_VSCROLL:
        OnVScroll(hwnd, mp2);
        return 0;
    case WM_HSCROLL:
        OnHScroll(hwnd, mp2);
        return 0;
    case WM_CHAR:
        switch (SHORT2FROMMP(mp2)) {
        case VK_UP:
        case VK_DOWN:
        case VK_PAGEUP:
        case VK_PAGEDOWN:
            // The keys go to the scroll bar, so keyboard scrolling takes the same path through
            // OnVScroll as the mouse.
            return WinSendMsg(hwndVscroll, msg, mp1, mp2);
        case VK_LEFT:
        case VK_RIGHT:
            return WinSendMsg(hwndHscroll, msg, mp1, mp2);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
    case UM_REPAINT_LOG:
        WinInvalidateRect(hwnd, &rcl, TRUE);
        WinUpdateWindow(hwnd);
        return 0;
    case WM_COMMAND:
        DispatchCommand(SHORT1FROMMP(mp1));
        return 0;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        return 0;
    case UM_PRTQUERY_RESULT:
        // The result window owns the block from here on.
        if (DispPrtQueryDlgProc)
            WinLoadDlg(HWND_DESKTOP, vhwnd, DispPrtQueryDlgProc, NULLHANDLE, IDD_SHELL_PRTQUERY_RESULT,
                       PVOIDFROMMP(mp1));
        return 0;
    case UM_CREATEPORT_RESULT:
        WinMessageBox(HWND_DESKTOP, vhwnd, static_cast<PCSZ>(PVOIDFROMMP(mp1)), "SplCreatePort results", 0,
                      MB_OK | MB_MOVEABLE);
        // The creation thread allocated the report for this window, which
        // releases it once shown.
        DosFreeMem(PVOIDFROMMP(mp1));
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT EXPENTRY AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) {
        WinDismissDlg(hwnd, 1);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
