// Resource lookup: the program's resources and those of its modules
// (dialog templates, menus, strings), and the string-table call.
#include "core.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace vxwin {

namespace {

// Finds dialogs, menus and strings by id in resource tables that the program or one of its modules
// supplies. The finders get the table from CalyxQueryResources, which uses the program's own table
// for a null module handle, and then search it in order, so the first entry with the id wins. A
// missing table gives the same null as a missing id. The pointers returned lead into the table
// itself, and only WinLoadString copies.
const CALYXRESOURCES *programResources() {
    static const CALYXRESOURCES *res = [] {
        void *self = dlopen(nullptr, RTLD_NOW);
        auto fn = reinterpret_cast<PFNCALYXRESOURCES>(dlsym(self ? self : RTLD_DEFAULT,
                                                            CALYX_RESOURCES_SYMBOL));
        if (!fn)
            fn = reinterpret_cast<PFNCALYXRESOURCES>(dlsym(RTLD_DEFAULT, CALYX_RESOURCES_SYMBOL));
        return fn ? fn() : nullptr;
    }();
    return res;
}

} // namespace

} // namespace vxwin

using namespace vxwin;

CALYX_EXTERN_C const CALYXRESOURCES *APIENTRY CalyxQueryResources(HMODULE hmod) {
    if (hmod == NULLHANDLE)
        return programResources();
    // Modules' resources come from the loader, when one is linked in.
    using PFNMOD = PFNCALYXRESOURCES(APIENTRY *)(HMODULE);
    // Looked up once, on the first call with a module handle. A failed lookup is remembered too,
    // so a loader that arrives later is not noticed.
    static auto fn = reinterpret_cast<PFNMOD>(dlsym(RTLD_DEFAULT, "CalyxModuleResources"));
    if (!fn)
        return nullptr;
    PFNCALYXRESOURCES res = fn(hmod);
    return res ? res() : nullptr;
}

CALYX_EXTERN_C const DLGRESOURCE *APIENTRY CalyxFindDialog(HMODULE hmod, ULONG id) {
    const CALYXRESOURCES *r = CalyxQueryResources(hmod);
    for (ULONG i = 0; r && i < r->cDialogs; ++i)
        if (r->dialogs[i].id == id)
            return &r->dialogs[i];
    return nullptr;
}

CALYX_EXTERN_C const MENURESOURCE *APIENTRY CalyxFindMenu(HMODULE hmod, ULONG id) {
    const CALYXRESOURCES *r = CalyxQueryResources(hmod);
    for (ULONG i = 0; r && i < r->cMenus; ++i)
        if (r->menus[i].id == id)
            return &r->menus[i];
    return nullptr;
}

CALYX_EXTERN_C const char *APIENTRY CalyxFindString(HMODULE hmod, ULONG id) {
    const CALYXRESOURCES *r = CalyxQueryResources(hmod);
    for (ULONG i = 0; r && i < r->cStrings; ++i)
        if (r->strings[i].id == id)
            return r->strings[i].text;
    return nullptr;
}

CALYX_EXTERN_C LONG APIENTRY WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
    if (pchBuffer == nullptr || cchMax <= 0)
        return 0;
    const char *s = CalyxFindString(hmod, id);
    // A string that is missing and one that is empty both return 0; only the missing one sets the
    // error.
    if (s == nullptr) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        pchBuffer[0] = '\0';
        return 0;
    }
    // Leaves room for the closing NUL: with cchMax 5, "Printer" is cut to "Prin" and 4 is
    // returned.
    size_t n = std::min<size_t>(strlen(s), static_cast<size_t>(cchMax - 1));
    memcpy(pchBuffer, s, n);
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}
