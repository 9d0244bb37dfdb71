// The program's resources, one file per family: each family file defines
// its dialog templates as a table and registers it with
// PRNPROBE_DIALOG_FAMILY; resources.cpp merges them into the record the
// window system reads.
#ifndef PRNPROBE_RESOURCES_RESOURCES_H
#define PRNPROBE_RESOURCES_RESOURCES_H

#include <calyx/res.h>

struct DialogFamilyRegistration {
    DialogFamilyRegistration(const DLGRESOURCE *dialogs, ULONG count);
};

#define PRNPROBE_DIALOG_FAMILY(table)                                              \
    static const DialogFamilyRegistration table##_registration(table,              \
                                                               sizeof(table) /     \
                                                                   sizeof(table[0]))

// The id of a label nobody addresses.
constexpr LONG DID_NOID = -1;

#define CONTROLS(arr) arr, sizeof(arr) / sizeof(arr[0])

// Menu identifier 1: the main menu.
#define ID_RESOURCE 1

extern const MENURESOURCE kMainMenu;
extern const STRINGRESOURCE kStrings[];
extern const ULONG kStringCount;

#endif
