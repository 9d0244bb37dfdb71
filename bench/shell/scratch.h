// A scratch folder for one benchmark run (drive C of the program, scripts),
// removed when the run ends.
#pragma once

#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace shellbench {

inline void removeTree(const std::string &dir) {
    auto one = [](const char *path, const struct stat *, int, struct FTW *) { return remove(path); };
    if (!dir.empty() && nftw(dir.c_str(), one, 16, FTW_DEPTH | FTW_PHYS) != 0)
        fprintf(stderr, "bench: could not remove %s\n", dir.c_str());
}

// Makes $TMPDIR/shellbench-<name>-XXXXXX (or under /tmp); with atExit the
// folder goes when the process exits normally.  Ends the process on failure.
inline std::string scratchDir(const char *name, bool atExit) {
    static std::string made; // the folder removed at exit
    const char *tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/shellbench-" + name + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        perror("bench: mkdtemp");
        exit(2);
    }
    if (atExit && made.empty()) {
        made = buf.data();
        atexit([] { removeTree(made); });
    }
    return buf.data();
}

} // namespace shellbench
