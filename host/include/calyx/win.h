/* Calyx window system (VXWIN) and the presentation-space calls the
 * programs paint with. */
#ifndef CALYX_WIN_H
#define CALYX_WIN_H

#include <calyx/types.h>

/* Gives programs the vocabulary for working with windows: numbers for messages, styles, flags and
   answers, the records they travel in, and the prototypes of the Win and Gpi calls. A program gets
   an anchor block from WinInitialize and a queue from WinCreateMsgQueue, registers a window
   procedure of type PFNWP, creates its windows, then takes messages with WinGetMsg and passes them
   to WinDispatchMsg, which calls that procedure. Two MPARAM values carry the arguments, and how
   they are read depends on the message number. Callers and the code behind the calls must agree on
   these numbers and layouts. */
typedef MRESULT(EXPENTRY *PFNWP)(HWND, ULONG, MPARAM, MPARAM);

/* Special windows. */
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)

/* Messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITDLG 0x003B
#define WM_CHAR 0x007A
/* Double clicks of mouse button 1 and 2 on a window (mp1: the pointer
 * position, x in the low half and y in the high half; mp2: 0). */
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DBLCLK 0x0076
/* Messages a program defines for itself start here. The message numbers above and the control
   messages below stay under it (the highest is MLM_QUERYTEXTLENGTH, 0x01BF), so WM_USER + n cannot
   clash with them. */
#define WM_USER 0x1000

/* Button messages; the click message is what a press sends. */
#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

/* Entry-field messages. */
#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B

/* Multi-line entry messages. */
#define MLM_SETTEXTLIMIT 0x01B0
#define MLM_QUERYTEXTLIMIT 0x01B1
#define MLM_QUERYTEXTLENGTH 0x01BF
#define MLM_SETREADONLY 0x01BC

/* List-box messages. */
#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E

/* LM_SEARCHSTRING: how the text is matched (low word of the first parameter;
 * the high word is the item the search starts after, LIT_FIRST for all). */
#define LSS_SUBSTRING 0x0001
/* The flags combine: a case-sensitive prefix search is 0x0002 | 0x0004 = 0x0006 in the low word.
   LIT_FIRST is -1, which is 0xFFFF in the 16-bit high word. */
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

/* Several LIT names share a value, so the direction decides the meaning. As an answer, -1 is
   LIT_NONE or LIT_MEMERROR and -3 is LIT_ERROR; as a position passed in, -1 is LIT_FIRST or
   LIT_END and -3 is LIT_SORTDESCENDING. Check an answer before using it as an item index. */
#define LIT_MEMERROR (-1)
#define LIT_ERROR (-3)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

/* Scroll-bar messages and commands. */
#define SBM_SETSCROLLBAR 0x01A0
#define SBM_SETPOS 0x01A1
#define SBM_QUERYPOS 0x01A2
#define SBM_QUERYRANGE 0x01A3
#define SBM_SETTHUMBSIZE 0x01A6

/* Vertical and horizontal names share numbers (SB_LINEUP and SB_LINELEFT are both 1), so the code
   alone does not tell the axis; WM_VSCROLL or WM_HSCROLL does. A switch cannot list both names of
   a pair as separate cases. */
#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

/* Notification codes sent with WM_CONTROL. */
#define BN_CLICKED 1
/* The codes overlap between kinds of control: 2 is BN_DBLCLICKED, EN_KILLFOCUS and LN_SETFOCUS. A
   WM_CONTROL handler has to find out which control sent the message before it looks at the code. */
#define BN_DBLCLICKED 2
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
/* Compare this for equality, not as bits: 0x0007 contains EN_SETFOCUS, EN_KILLFOCUS and EN_CHANGE
   together. */
#define MLN_CHANGE 0x0007
#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_ENTER 5

/* WM_CHAR: the key flags (low half of mp1) and virtual keys (high half of mp2). */
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
/* Releasing a key sends WM_CHAR too, so a handler that does not test this bit acts twice for one
   keystroke. */
#define KC_KEYUP 0x0040

/* These are not character codes: backspace is 0x05 here and 0x08 is VK_NEWLINE, while in ASCII
   0x08 is backspace. Compare them only with the virtual-key half of mp2, and only when
   KC_VIRTUALKEY is set. Enter has two codes, VK_NEWLINE and VK_ENTER. */
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_NEWLINE 0x08
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_ENTER 0x1E

/* Message-box styles and answers. */
#define MB_OK 0x0000
/* A style is built from fields: the button set in the low four bits, the icon in the next four,
   and single bits from 0x1000 up. MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE is 0x4014. The icon is
   a number, not a set of bits: 0x0030 (asterisk) contains both 0x0010 and 0x0020, so mask the
   field and compare it whole. */
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_ERROR MB_ICONHAND
#define MB_INFORMATION MB_ICONASTERISK
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
/* Test for 0xFFFF and not for -1: WinMessageBox returns a ULONG, in which -1 would be 0xFFFFFFFF
   and would not match. */
#define MBID_ERROR 0xFFFF

/* Dialog results and button ids. */
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

/* Frame creation flags. */
#define FCF_TITLEBAR 0x00000001
#define FCF_SYSMENU 0x00000002
#define FCF_MENU 0x00000004
#define FCF_SIZEBORDER 0x00000008
#define FCF_MINBUTTON 0x00000010
#define FCF_MAXBUTTON 0x00000020
/* Both buttons at once: FCF_MINBUTTON | FCF_MAXBUTTON, 0x10 | 0x20. A test for either one alone
   must use its own bit. */
#define FCF_MINMAX 0x00000030
#define FCF_VERTSCROLL 0x00000040
#define FCF_HORZSCROLL 0x00000080
#define FCF_DLGBORDER 0x00000100
#define FCF_BORDER 0x00000200
#define FCF_SHELLPOSITION 0x00000400
#define FCF_TASKLIST 0x00000800
#define FCF_NOBYTEALIGN 0x00001000
#define FCF_NOMOVEWITHOWNER 0x00002000
#define FCF_ICON 0x00004000
#define FCF_ACCELTABLE 0x00008000

/* Frame control ids. */
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

/* Window styles and class styles. */
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
/* The CS_ bits belong to the class and go into flStyle of WinRegisterClass; the WS_ bits belong to
   a single window and are given when it is created. */
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL

/* WinQueryWindow relations. */
#define QW_NEXT 0
/* These are relations to choose one from, not flags; or-ing them gives another relation, as
   QW_PREV | QW_TOP is QW_BOTTOM. */
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5

/* WinScrollWindow flags. */
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATERGN 0x0002

/* System colours. */
#define SYSCLR_WINDOW (-20L)
/* The system colours here are negative and the CLR_ values are not, so both kinds fit in the one
   LONG colour argument without clashing. */
#define SYSCLR_WINDOWTEXT (-13L)
#define CLR_BACKGROUND 0L
#define CLR_NEUTRAL 7L

/* Window-system error codes (WinGetLastError). */
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_NOT_IN_A_PM_SESSION 0x1022

/* The first four fields are the arguments of a PFNWP in the same order, which is what dispatching
   a message needs. WinGetMsg fills the record and WinDispatchMsg reads it. */
typedef struct _QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
} QMSG, *PQMSG;

typedef LONG ERRORID;
typedef LONG COLOR;

/* Size of each name field in bytes, so a terminated name has at most 31 characters. */
#define FACESIZE 32
typedef struct _FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
} FONTMETRICS, *PFONTMETRICS;

/* Anchor block and message queue. */
CALYX_EXTERN_C HAB APIENTRY WinInitialize(ULONG flOptions);
CALYX_EXTERN_C BOOL APIENTRY WinTerminate(HAB hab);
/* Needs the anchor block from WinInitialize, so that call comes first. Shutting down runs the
   other way: WinDestroyMsgQueue, then WinTerminate. */
CALYX_EXTERN_C HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
CALYX_EXTERN_C BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
CALYX_EXTERN_C BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL fCancelAlways);
CALYX_EXTERN_C HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);
CALYX_EXTERN_C ERRORID APIENTRY WinGetLastError(HAB hab);

/* Windows. */
CALYX_EXTERN_C BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                                              ULONG cbWindowData);
/* Yields two windows: the frame is the return value and the client comes back through phwndClient.
   The frame's parts are chosen by the FCF_ bits behind pflCreateFlags, and can be found later with
   WinWindowFromID and a FID_ number. */
CALYX_EXTERN_C HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                                PCSZ pszClientClass, PCSZ pszTitle, ULONG styleClient, HMODULE hmod,
                                                ULONG idResources, PHWND phwndClient);
CALYX_EXTERN_C BOOL APIENTRY WinDestroyWindow(HWND hwnd);
CALYX_EXTERN_C BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
CALYX_EXTERN_C HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
CALYX_EXTERN_C HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
CALYX_EXTERN_C ULONG APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
CALYX_EXTERN_C BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
/* The size comes before the buffer here, as in WinQueryDlgItemText and WinLoadString, the reverse
   of the usual C order. */
CALYX_EXTERN_C LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
CALYX_EXTERN_C LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
CALYX_EXTERN_C BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
CALYX_EXTERN_C BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
CALYX_EXTERN_C BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
CALYX_EXTERN_C HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
CALYX_EXTERN_C BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
CALYX_EXTERN_C BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                                             ULONG fl);
CALYX_EXTERN_C BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
CALYX_EXTERN_C PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
/* The pointer is kept in the window's extra bytes, so the class must have been registered with a
   cbWindowData of at least index + sizeof(PVOID). */
CALYX_EXTERN_C BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);

/* The SWP_ bits tell WinSetWindowPos which arguments count: cx and cy with SWP_SIZE, x and y with
   SWP_MOVE. Moving, sizing and showing at once is 0x0001 | 0x0002 | 0x0008 = 0x000B. */
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_SHOW 0x0008
#define SWP_ACTIVATE 0x0080
#define QWL_USER 0

/* Messages. */
CALYX_EXTERN_C BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                                       ULONG msgFilterLast);
CALYX_EXTERN_C MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
CALYX_EXTERN_C BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Waits for the window procedure and returns its answer, while WinPostMsg only queues the message.
   A pointer to a local variable may therefore be sent but not posted. */
CALYX_EXTERN_C MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
CALYX_EXTERN_C MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

/* Dialogs and controls. */
CALYX_EXTERN_C ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                                        PVOID pCreateParams);
CALYX_EXTERN_C HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                                        PVOID pCreateParams);
/* Runs a dialog made by WinLoadDlg until WinDismissDlg and returns the result given there.
   WinDlgBox does loading and running in one call; the split form lets the caller set up controls
   in between. */
CALYX_EXTERN_C ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
CALYX_EXTERN_C BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
CALYX_EXTERN_C MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
CALYX_EXTERN_C MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
CALYX_EXTERN_C ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
CALYX_EXTERN_C BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
/* The value comes back through a signed pointer even when fSigned is FALSE: 40000 is stored as
   -25536, so cast it to USHORT. The return value only says whether the conversion worked. */
CALYX_EXTERN_C BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);
CALYX_EXTERN_C BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);

#define WinCheckButton(hwndDlg, id, usChkstate) \
    ((ULONG)LONGFROMMR(WinSendDlgItemMsg(hwndDlg, id, BM_SETCHECK, MPFROMSHORT(usChkstate), 0)))
#define WinQueryButtonCheckstate(hwndDlg, id) \
    ((ULONG)LONGFROMMR(WinSendDlgItemMsg(hwndDlg, id, BM_QUERYCHECK, 0, 0)))

/* Message boxes and strings. */
CALYX_EXTERN_C ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                                            ULONG idWindow, ULONG flStyle);
CALYX_EXTERN_C LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);

/* Painting. */
CALYX_EXTERN_C HPS APIENTRY WinGetPS(HWND hwnd);
CALYX_EXTERN_C BOOL APIENTRY WinReleasePS(HPS hps);
/* Belongs to WM_PAINT and is paired with WinEndPaint; drawing at other times uses WinGetPS and
   WinReleasePS. The two pairs must not be mixed. */
CALYX_EXTERN_C HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
CALYX_EXTERN_C BOOL APIENTRY WinEndPaint(HPS hps);
CALYX_EXTERN_C BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
CALYX_EXTERN_C BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
CALYX_EXTERN_C BOOL APIENTRY WinUpdateWindow(HWND hwnd);
CALYX_EXTERN_C LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL prclScroll, PRECTL prclClip,
                                             LHANDLE hrgnUpdate, PRECTL prclUpdate, ULONG rgfsw);

CALYX_EXTERN_C BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
CALYX_EXTERN_C BOOL APIENTRY GpiErase(HPS hps);
CALYX_EXTERN_C LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCSZ pchString);
CALYX_EXTERN_C BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);

/* Success is 1 and failure 0, the opposite of the Dos calls, where NO_ERROR is 0. */
#define GPI_ERROR 0L
#define GPI_OK 1L

#endif
