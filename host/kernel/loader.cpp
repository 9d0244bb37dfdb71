// The module loader: DosLoadModule, DosQueryProcAddr, DosQueryProcType,
// DosFreeModule and DosQueryModuleName over shared objects.
//
// Where a module is found:
//  - by name ("VXSPL", "HPPD.PDR"): a name without an extension gets ".DLL";
//    the file is looked for, without regard to case, in each folder of the
//    module path in turn (calyx/module.h: CALYX_LIBPATH, the host root's
//    CALYX/DLL folder, the build's module folder);
//  - by Calyx path ("C:\CALYX\DLL\HPPD.PDR"): the path is mapped onto the
//    host root (CalyxMapPath).  The loader never copies modules into the
//    root.  Instead, a path in C:\CALYX\DLL whose file is not present under
//    the root is looked for by its file name on the module path, so the
//    module paths the program proposes work on a fresh root with the
//    modules the build laid out.
//
// A module is identified by its file (device and inode): the same file
// loaded twice, by name or by path, gives the same handle and one more
// reference; DosFreeModule drops one, and the last one unloads it.
// Handles are small numbers handed out once; a freed handle stays invalid.
#include "paths.h"

#include <calyx/kernel.h>
#include <calyx/module.h>

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxName = 260; // longest module name or path accepted, terminator included

struct Module {
    void *dl = nullptr;
    dev_t dev = 0;
    ino_t ino = 0;
    ULONG uses = 0;
    std::string calyxName; // fully qualified name, "C:\CALYX\DLL\VXSPL.DLL"
    const CALYXEXPORTTABLE *exports = nullptr;
    PFNCALYXRESOURCES resources = nullptr;
};

std::mutex g_lock;
std::map<HMODULE, Module> g_modules;
HMODULE g_nextHandle = 1;
std::optional<std::vector<std::string>> g_pathOverride;
ULONG g_loadCalls = 0;
ULONG g_freeCalls = 0;

void splitDirs(const char *list, std::vector<std::string> &out) {
    if (list == nullptr)
        return;
    std::string cur;
    for (const char *p = list;; ++p) {
        if (*p == ':' || *p == '\0') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
            if (*p == '\0')
                break;
        } else {
            cur += *p;
        }
    }
}

// LIBDIR/prnprobe/modules when this library is LIBDIR/prnprobe/libcalyxkernel.so.
std::string installedModuleDir() {
    static const std::string dir = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void *>(&DosLoadModule), &info) == 0 || info.dli_fname == nullptr)
            return std::string();
        std::string self = info.dli_fname;
        size_t slash = self.rfind('/');
        if (slash == std::string::npos)
            return std::string();
        std::string d = self.substr(0, slash) + "/modules";
        struct stat st;
        return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? d : std::string();
    }();
    return dir;
}

std::vector<std::string> modulePath() {
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (g_pathOverride)
            return *g_pathOverride;
    }
    std::vector<std::string> dirs;
    splitDirs(getenv("CALYX_LIBPATH"), dirs);
    char rootDll[4096];
    if (CalyxHostRoot() != nullptr && CalyxMapPath("C:\\CALYX\\DLL", rootDll, sizeof rootDll) == NO_ERROR)
        dirs.push_back(rootDll);
    // Installed: the modules folder beside this library (wherever the tree
    // was installed); only a build uses its own module folder.
    std::string installed = installedModuleDir();
    if (!installed.empty()) {
        dirs.push_back(installed);
        return dirs;
    }
#ifdef CALYX_BUILD_MODULE_DIR
    dirs.push_back(CALYX_BUILD_MODULE_DIR);
#endif
    return dirs;
}

bool isRegularFile(const std::string &path, struct stat *st) {
    return stat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

// The regular file of dir whose name equals file, the same case preferred;
// among several that differ only in case, the first in byte order.
bool findInDir(const std::string &dir, const std::string &file, std::string &found) {
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return false;
    std::vector<std::string> candidates;
    while (dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, file.c_str()) == 0)
            candidates.push_back(e->d_name);
    }
    closedir(d);
    std::string best;
    bool have = false;
    for (const auto &c : candidates) {
        struct stat st;
        if (!isRegularFile(dir + "/" + c, &st))
            continue;
        if (c == file) {
            best = c;
            have = true;
            break;
        }
        if (!have || c < best) {
            best = c;
            have = true;
        }
    }
    if (have)
        found = dir + "/" + best;
    return have;
}

// Looks the file up on the module path.
bool searchModulePath(const std::string &file, std::string &hostPath, std::string &calyxName) {
    for (const auto &dir : modulePath()) {
        if (findInDir(dir, file, hostPath)) {
            // The module path stands for C:\CALYX\DLL.
            calyxName = "C:\\CALYX\\DLL\\" + hostPath.substr(hostPath.rfind('/') + 1);
            return true;
        }
    }
    return false;
}

struct Resolved {
    std::string hostPath;
    std::string calyxName;
};

bool hasBadChar(const std::string &s) {
    for (unsigned char c : s)
        if (c < 0x20 || strchr("<>|\"*?", c) != nullptr)
            return true;
    return false;
}

APIRET resolveByName(const std::string &name, Resolved &r) {
    if (hasBadChar(name))
        return ERROR_INVALID_NAME;
    std::string file = name;
    if (file.find('.') == std::string::npos)
        file += ".DLL";
    if (!searchModulePath(file, r.hostPath, r.calyxName))
        return ERROR_MOD_NOT_FOUND;
    return NO_ERROR;
}

APIRET resolveByPath(const std::string &path, Resolved &r) {
    const char *p = path.c_str();
    if (p[0] != '\0' && p[1] == ':') {
        if (p[0] != 'C' && p[0] != 'c')
            return ERROR_INVALID_DRIVE;
        p += 2;
    }
    // The components as CalyxMapPath reads them.
    std::vector<std::string> parts = calyxkernel::PathComponents(p);
    if (parts.empty())
        return ERROR_FILE_NOT_FOUND;
    for (const auto &part : parts)
        if (hasBadChar(part))
            return ERROR_INVALID_NAME;

    const char *root = CalyxHostRoot();
    bool parentExists = false;
    if (root != nullptr) {
        char mapped[4096];
        APIRET rc = CalyxMapPath(path.c_str(), mapped, sizeof mapped);
        if (rc != NO_ERROR)
            return rc;
        struct stat st;
        if (isRegularFile(mapped, &st)) {
            r.hostPath = mapped;
            std::string rel = r.hostPath.substr(strlen(root));
            for (char &c : rel)
                if (c == '/')
                    c = '\\';
            r.calyxName = "C:" + rel;
            return NO_ERROR;
        }
        std::string parent = mapped;
        parent.erase(parent.rfind('/'));
        parentExists = stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // C:\CALYX\DLL\X not under the root: the module path stands for that folder.
    if (parts.size() == 3 && strcasecmp(parts[0].c_str(), "CALYX") == 0 &&
        strcasecmp(parts[1].c_str(), "DLL") == 0) {
        if (searchModulePath(parts[2], r.hostPath, r.calyxName))
            return NO_ERROR;
        return ERROR_FILE_NOT_FOUND;
    }
    if (root == nullptr)
        return ERROR_NOT_READY;
    return parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

void setFailName(PSZ pszName, ULONG cbName, const std::string &name) {
    if (pszName == nullptr || cbName == 0)
        return;
    size_t n = name.size() < cbName - 1 ? name.size() : cbName - 1;
    memcpy(pszName, name.data(), n);
    pszName[n] = '\0';
}

std::string baseName(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Turns the dynamic linker's complaint into a code and the name of what
// made the load fail: a missing imported module, a missing imported entry,
// or the module itself.
APIRET explainLoadFailure(const std::string &hostPath, const std::string &given, std::string &failName) {
    const char *err = dlerror();
    std::string msg = err ? err : "";
    failName = given;
    size_t colon = msg.find(": ");
    std::string object = colon == std::string::npos ? "" : msg.substr(0, colon);
    std::string rest = colon == std::string::npos ? msg : msg.substr(colon + 2);
    if (rest.rfind("cannot open shared object file", 0) == 0) {
        if (!object.empty() && object != hostPath) {
            failName = baseName(object);
            return ERROR_MOD_NOT_FOUND;
        }
        if (rest.find("Permission denied") != std::string::npos)
            return ERROR_ACCESS_DENIED;
        return ERROR_BAD_EXE_FORMAT;
    }
    size_t sym = msg.find("undefined symbol: ");
    if (sym != std::string::npos) {
        std::string name = msg.substr(sym + strlen("undefined symbol: "));
        size_t end = name.find_first_of(" ,(");
        if (end != std::string::npos)
            name.erase(end);
        if (!name.empty())
            failName = name;
        return ERROR_PROC_NOT_FOUND;
    }
    return ERROR_BAD_EXE_FORMAT;
}

// A symbol of the module itself, not one that dlsym found in a module it imports.
void *ownSymbol(void *dl, struct link_map *map, const char *name) {
    void *sym = dlsym(dl, name);
    if (sym == nullptr)
        return nullptr;
    Dl_info info;
    struct link_map *owner = nullptr;
    if (dladdr1(sym, &info, reinterpret_cast<void **>(&owner), RTLD_DL_LINKMAP) == 0 || owner != map)
        return nullptr;
    return sym;
}

Module *findModule(HMODULE hmod) {
    auto it = g_modules.find(hmod);
    return it == g_modules.end() ? nullptr : &it->second;
}

// The entry of the export table: by exact name when one is given, else by ordinal.
const CALYXEXPORT *findExport(const Module &m, ULONG ordinal, PCSZ pszName, APIRET &rc) {
    rc = pszName != nullptr ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_ORDINAL;
    if (m.exports == nullptr)
        return nullptr;
    for (ULONG i = 0; i < m.exports->cEntries; ++i) {
        const CALYXEXPORT &e = m.exports->entries[i];
        if (e.pfn == nullptr)
            continue;
        if (pszName != nullptr ? (e.name != nullptr && strcmp(e.name, pszName) == 0)
                               : (ordinal != 0 && e.ordinal == ordinal)) {
            rc = NO_ERROR;
            return &e;
        }
    }
    return nullptr;
}

// The entry point of a loaded module's export, looked up under the lock:
// *ppfn is set when the answer is 0 and left alone otherwise.
APIRET lookupEntry(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn) {
    std::lock_guard<std::mutex> g(g_lock);
    Module *m = findModule(hmod);
    if (m == nullptr)
        return ERROR_INVALID_HANDLE;
    APIRET rc;
    if (const CALYXEXPORT *e = findExport(*m, ordinal, pszName, rc))
        *ppfn = e->pfn;
    return rc;
}

} // namespace

CALYX_EXTERN_C APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod) {
    {
        std::lock_guard<std::mutex> g(g_lock);
        ++g_loadCalls;
    }
    if (phmod == nullptr)
        return ERROR_INVALID_PARAMETER;
    *phmod = NULLHANDLE;
    if (pszModname == nullptr)
        return ERROR_INVALID_PARAMETER;
    size_t len = strnlen(pszModname, kMaxName);
    std::string given(pszModname, len);
    if (len >= kMaxName) {
        setFailName(pszName, cbName, given);
        return ERROR_FILENAME_EXCED_RANGE;
    }
    if (len == 0) {
        setFailName(pszName, cbName, given);
        return ERROR_INVALID_NAME;
    }

    Resolved r;
    bool isPath = given.find_first_of("\\/:") != std::string::npos;
    APIRET rc = isPath ? resolveByPath(given, r) : resolveByName(given, r);
    struct stat st;
    if (rc == NO_ERROR && !isRegularFile(r.hostPath, &st))
        rc = ERROR_FILE_NOT_FOUND;
    if (rc != NO_ERROR) {
        setFailName(pszName, cbName, given);
        return rc;
    }

    auto adopt = [&](HMODULE &out) {
        for (auto &[h, m] : g_modules) {
            if (m.dev == st.st_dev && m.ino == st.st_ino) {
                ++m.uses;
                out = h;
                return true;
            }
        }
        return false;
    };
    {
        std::lock_guard<std::mutex> g(g_lock);
        HMODULE h;
        if (adopt(h)) {
            *phmod = h;
            return NO_ERROR;
        }
    }

    // Mapped without the lock: a module's initialisation may load modules itself.
    dlerror();
    void *dl = dlopen(r.hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (dl == nullptr) {
        std::string failName;
        rc = explainLoadFailure(r.hostPath, given, failName);
        setFailName(pszName, cbName, failName);
        return rc;
    }
    struct link_map *map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        dlclose(dl);
        setFailName(pszName, cbName, given);
        return ERROR_BAD_EXE_FORMAT;
    }
    Module m;
    m.dl = dl;
    m.dev = st.st_dev;
    m.ino = st.st_ino;
    m.uses = 1;
    m.calyxName = r.calyxName;
    m.exports = static_cast<const CALYXEXPORTTABLE *>(ownSymbol(dl, map, CALYX_EXPORTS_SYMBOL));
    m.resources = reinterpret_cast<PFNCALYXRESOURCES>(ownSymbol(dl, map, CALYX_RESOURCES_SYMBOL));
    if (m.exports != nullptr &&
        (m.exports->ulVersion != CALYX_EXPORTS_VERSION ||
         (m.exports->cEntries != 0 && m.exports->entries == nullptr) || m.exports->cEntries > 65535)) {
        dlclose(dl);
        setFailName(pszName, cbName, given);
        return ERROR_BAD_EXE_FORMAT;
    }

    bool extra = false;
    {
        std::lock_guard<std::mutex> g(g_lock);
        HMODULE h;
        if (adopt(h)) {
            // Another thread registered the same file meanwhile.
            extra = true;
            *phmod = h;
        } else {
            h = g_nextHandle++;
            g_modules.emplace(h, std::move(m));
            *phmod = h;
        }
    }
    if (extra)
        dlclose(dl);
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosFreeModule(HMODULE hmod) {
    void *unload = nullptr;
    {
        std::lock_guard<std::mutex> g(g_lock);
        ++g_freeCalls;
        Module *m = findModule(hmod);
        if (m == nullptr)
            return ERROR_INVALID_HANDLE;
        if (--m->uses == 0) {
            unload = m->dl;
            g_modules.erase(hmod);
        }
    }
    if (unload != nullptr)
        dlclose(unload);
    return NO_ERROR;
}

CALYX_EXTERN_C APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn) {
    if (ppfn == nullptr)
        return ERROR_INVALID_PARAMETER;
    *ppfn = nullptr;
    return lookupEntry(hmod, ordinal, pszName, ppfn);
}

CALYX_EXTERN_C APIRET APIENTRY DosQueryProcType(HMODULE hmod, ULONG ordinal, PCSZ pszName, PULONG pulproctype) {
    if (pulproctype == nullptr)
        return ERROR_INVALID_PARAMETER;
    PFN pfn = nullptr;
    APIRET rc = lookupEntry(hmod, ordinal, pszName, &pfn);
    if (rc == NO_ERROR)
        *pulproctype = PT_32BIT;
    return rc;
}

CALYX_EXTERN_C APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch) {
    if (pch == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(g_lock);
    Module *m = findModule(hmod);
    if (m == nullptr)
        return ERROR_INVALID_HANDLE;
    if (m->calyxName.size() + 1 > cbName)
        return ERROR_BUFFER_OVERFLOW;
    memcpy(pch, m->calyxName.c_str(), m->calyxName.size() + 1);
    return NO_ERROR;
}

CALYX_EXTERN_C PFNCALYXRESOURCES APIENTRY CalyxModuleResources(HMODULE hmod) {
    std::lock_guard<std::mutex> g(g_lock);
    Module *m = findModule(hmod);
    return m == nullptr ? nullptr : m->resources;
}

CALYX_EXTERN_C APIRET APIENTRY CalyxSetModulePath(PCSZ pszDirs) {
    std::lock_guard<std::mutex> g(g_lock);
    if (pszDirs == nullptr) {
        g_pathOverride.reset();
        return NO_ERROR;
    }
    std::vector<std::string> dirs;
    splitDirs(pszDirs, dirs);
    g_pathOverride = std::move(dirs);
    return NO_ERROR;
}

CALYX_EXTERN_C ULONG APIENTRY CalyxModuleUseCount(HMODULE hmod) {
    std::lock_guard<std::mutex> g(g_lock);
    Module *m = findModule(hmod);
    return m == nullptr ? 0 : m->uses;
}

CALYX_EXTERN_C VOID APIENTRY CalyxQueryLoaderStats(CALYXLOADERSTATS *pStats) {
    if (pStats == nullptr)
        return;
    std::lock_guard<std::mutex> g(g_lock);
    pStats->cLoadCalls = g_loadCalls;
    pStats->cFreeCalls = g_freeCalls;
    pStats->cLoaded = static_cast<ULONG>(g_modules.size());
}
