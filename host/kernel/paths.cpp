// Calyx paths on the host tree: "C:\A\B" names root/A/B, each component
// matched to an existing entry without regard to case.
#include "paths.h"

#include <calyx/kernel.h>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The existing entry of dir whose name equals name ignoring case, or name.
std::string matchComponent(const std::string &dir, const std::string &name) {
    // An entry of that very name is the answer: no need to read a folder
    // that may hold tens of thousands of entries.
    struct stat st;
    if (lstat((dir + "/" + name).c_str(), &st) == 0)
        return name;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        return name;
    std::string found = name;
    bool exact = false;
    while (dirent *e = readdir(d)) {
        if (strcmp(e->d_name, name.c_str()) == 0) {
            exact = true;
            break;
        }
        if (strcasecmp(e->d_name, name.c_str()) == 0)
            found = e->d_name;
    }
    closedir(d);
    return exact ? name : found;
}

} // namespace

namespace calyxkernel {

std::vector<std::string> PathComponents(const char *path) {
    std::vector<std::string> parts;
    std::string cur;
    for (const char *q = path;; ++q) {
        if (*q == '\\' || *q == '/' || *q == '\0') {
            if (cur == "..") {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!cur.empty() && cur != ".") {
                parts.push_back(cur);
            }
            cur.clear();
            if (*q == '\0')
                break;
        } else {
            cur += *q;
        }
    }
    return parts;
}

} // namespace calyxkernel

CALYX_EXTERN_C APIRET APIENTRY CalyxMapPath(PCSZ calyxPath, PSZ hostPath, ULONG cbHostPath) {
    if (calyxPath == nullptr || hostPath == nullptr || cbHostPath == 0)
        return ERROR_INVALID_PARAMETER;
    const char *root = CalyxHostRoot();
    if (root == nullptr)
        return ERROR_NOT_READY;
    const char *p = calyxPath;
    if (p[0] != '\0' && p[1] == ':') {
        if (p[0] != 'C' && p[0] != 'c')
            return ERROR_INVALID_DRIVE;
        p += 2;
    }
    if (strlen(p) >= 260)
        return ERROR_FILENAME_EXCED_RANGE;
    // No character of the path (a component that ".." drops included) may
    // be a control character or one of < > | ".
    for (const char *q = p; *q != '\0'; ++q)
        if (static_cast<unsigned char>(*q) < 0x20 || strchr("<>|\"", *q) != nullptr)
            return ERROR_INVALID_NAME;
    std::vector<std::string> parts = calyxkernel::PathComponents(p);
    std::string out = root;
    for (const auto &part : parts) {
        std::string m = matchComponent(out, part);
        out += '/';
        out += m;
    }
    if (out.size() + 1 > cbHostPath)
        return ERROR_BUFFER_OVERFLOW;
    memcpy(hostPath, out.c_str(), out.size() + 1);
    return NO_ERROR;
}
