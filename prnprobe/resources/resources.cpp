// The record the window system reads: the main menu, the string table and
// every family's dialog templates, merged on first use.
#include "resources/resources.h"

#include <mutex>
#include <vector>

namespace {

std::vector<DLGRESOURCE> &dialogTable() {
    static std::vector<DLGRESOURCE> table;
    return table;
}

} // namespace

DialogFamilyRegistration::DialogFamilyRegistration(const DLGRESOURCE *dialogs, ULONG count) {
    dialogTable().insert(dialogTable().end(), dialogs, dialogs + count);
}

CALYX_EXTERN_C CALYX_EXPORT const CALYXRESOURCES *APIENTRY CalyxResources(void) {
    static CALYXRESOURCES record;
    static std::once_flag once;
    std::call_once(once, [] {
        record.menus = &kMainMenu;
        record.cMenus = 1;
        record.dialogs = dialogTable().data();
        record.cDialogs = static_cast<ULONG>(dialogTable().size());
        record.strings = kStrings;
        record.cStrings = kStringCount;
    });
    return &record;
}
