/* Calyx resource format: menus, dialog templates and string tables as data.
 *
 * A program or module publishes its resources through one exported function
 * named CalyxResources that answers its CALYXRESOURCES record.  The window
 * system asks the program's when a call names "resources from the program
 * file" (hmod NULLHANDLE) and a module's when a call names that module.
 *
 * A dialog template lists its controls in order; the window system lays
 * them out from that order alone: a label followed by a field (entry,
 * multi-line entry, list box) forms one row, as does a check box followed
 * by a field; radio buttons, check boxes and lone labels take a row each,
 * the radio buttons of a group in a box of their own; a push button that
 * comes right after a field with more rows after it (a field's "?" button)
 * sits at the end of that field's row; the other push buttons go to one row
 * at the bottom.  Lists and multi-line entries share the height the other
 * rows leave of the template's cy. */
#ifndef CALYX_RES_H
#define CALYX_RES_H

#include <calyx/types.h>

/* Control kinds. */
#define CTL_LABEL 1
#define CTL_ENTRY 2
#define CTL_MLE 3
#define CTL_CHECKBOX 4
#define CTL_RADIO 5
#define CTL_PUSHBUTTON 6
#define CTL_LISTBOX 7

/* Control styles. */
#define CTLS_DEFAULT 0x0001    /* push button: the default button */
#define CTLS_MULTIPLESEL 0x0002 /* list box: several items may be selected */
#define CTLS_CENTER 0x0004     /* label: centred text */
#define CTLS_READONLY 0x0008   /* entry or multi-line entry: not editable */
#define CTLS_DISABLED 0x0010   /* starts disabled */
#define CTLS_GROUP 0x0020      /* radio button: starts a new group */
#define CTLS_WIDE 0x0040       /* list box or multi-line entry: full dialog width */

typedef struct _DLGCONTROL {
    USHORT kind;      /* CTL_* */
    LONG id;          /* control id; -1 for labels nobody addresses */
    const char *text; /* label or initial text; may be null */
    USHORT limit;     /* entry text limit in characters; 0 = the default of 32 */
    ULONG style;      /* CTLS_* */
} DLGCONTROL;

typedef struct _DLGRESOURCE {
    ULONG id;
    const char *title;
    USHORT cx, cy; /* size in dialog units */
    const DLGCONTROL *controls;
    ULONG count;
} DLGRESOURCE;

/* Menu items: a submenu has sub/count set; a separator has the flag set. */
#define MIS_TEXT 0x0001
#define MIS_SUBMENU 0x0010
#define MIS_SEPARATOR 0x0004

typedef struct _MENURESITEM {
    LONG id; /* command id; -1 for submenus and separators */
    const char *text;
    ULONG style;
    const struct _MENURESITEM *sub;
    ULONG count;
} MENURESITEM;

typedef struct _MENURESOURCE {
    ULONG id;
    const MENURESITEM *items;
    ULONG count;
} MENURESOURCE;

typedef struct _STRINGRESOURCE {
    ULONG id;
    const char *text;
} STRINGRESOURCE;

typedef struct _CALYXRESOURCES {
    const MENURESOURCE *menus;
    ULONG cMenus;
    const DLGRESOURCE *dialogs;
    ULONG cDialogs;
    const STRINGRESOURCE *strings;
    ULONG cStrings;
} CALYXRESOURCES;

#define CALYX_RESOURCES_SYMBOL "CalyxResources"
typedef const CALYXRESOURCES *(APIENTRY *PFNCALYXRESOURCES)(void);

/* The window system's own lookups, for faces, tests and tools. */
CALYX_EXTERN_C const CALYXRESOURCES *APIENTRY CalyxQueryResources(HMODULE hmod);
CALYX_EXTERN_C const DLGRESOURCE *APIENTRY CalyxFindDialog(HMODULE hmod, ULONG id);
CALYX_EXTERN_C const MENURESOURCE *APIENTRY CalyxFindMenu(HMODULE hmod, ULONG id);
CALYX_EXTERN_C const char *APIENTRY CalyxFindString(HMODULE hmod, ULONG id);

#endif
