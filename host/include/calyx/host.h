/* Host services outside the Calyx interface proper: start-up of a program
 * on this host (options, drive C, the face that shows its windows) and the
 * hooks tests use to drive the script face in-process. */
#ifndef CALYX_HOST_H
#define CALYX_HOST_H

#include <calyx/types.h>

/* Reads the host's options from the command line (--script FILE, --root
 * DIR, --fresh, --help), sets up drive C and picks the face.  Removes the
 * options it took from argv.  On a bad option or an unusable root it prints
 * why on standard error and ends the process (exit 2). */
CALYX_EXTERN_C VOID APIENTRY CalyxHostStartup(int *pargc, char **argv);

/* The usage text of the host options, for programs that print it. */
CALYX_EXTERN_C PCSZ APIENTRY CalyxHostUsage(void);

/* Script face, in-process (tests): installs the script face with no steps,
 * writing its transcript to the given file descriptor (-1: discard). */
CALYX_EXTERN_C VOID APIENTRY CalyxScriptFaceInstall(int fdTranscript);
/* Queues script steps (the script language, several lines allowed); they
 * run whenever the window system waits for input.  Answers 0, or the line
 * number of the first step that does not parse. */
CALYX_EXTERN_C ULONG APIENTRY CalyxScriptFeed(PCSZ pszSteps);
/* Number of expectations that failed so far. */
CALYX_EXTERN_C ULONG APIENTRY CalyxScriptFailures(void);

/* What the last paint of a window drew, for tests: text items with their
 * baseline positions, in drawing order.  Answers the number of items;
 * fills at most cMax. */
typedef struct _CALYXPAINTITEM {
    LONG x;
    LONG y;
    CHAR text[256];
} CALYXPAINTITEM;
CALYX_EXTERN_C ULONG APIENTRY CalyxScriptLastPaint(HWND hwnd, CALYXPAINTITEM *items, ULONG cMax);
/* How many times a window has been painted. */
CALYX_EXTERN_C ULONG APIENTRY CalyxScriptPaintCount(HWND hwnd);
/* The last message box shown: its title and text, and the number shown. */
CALYX_EXTERN_C ULONG APIENTRY CalyxScriptLastBox(PSZ pszTitle, ULONG cbTitle, PSZ pszText, ULONG cbText);

/* Runs posted messages until none is left (window thread only). */
CALYX_EXTERN_C VOID APIENTRY CalyxDrainMessages(void);

#endif
