// A scratch folder for one benchmark run (drive C of the program, scripts),
// removed when the run ends.
#pragma once

#include "temp_root.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace shellbench {

inline void removeTree(const std::string &dir) {
    if (!RemoveTempRoot(dir))
        fprintf(stderr, "bench: could not remove %s\n", dir.c_str());
}

// Makes $TMPDIR/shellbench-<name>-XXXXXX (or under /tmp); with atExit the
// folder goes when the process exits normally.  Ends the process on failure.
inline std::string scratchDir(const char *name, bool atExit) {
    static std::string made; // the folder removed at exit
    std::string dir = MakeTempRoot((std::string("shellbench-") + name).c_str());
    if (dir.empty()) {
        perror("bench: mkdtemp");
        exit(2);
    }
    if (atExit && made.empty()) {
        made = dir;
        atexit([] { removeTree(made); });
    }
    return dir;
}

} // namespace shellbench
