// The script language's parser: any bytes as a script, through the same
// path prnprobe --script takes (read line by line from a descriptor into
// the compact step store), then every step taken back.  Each step taken
// must parse again to the same source and line order, and a refused
// script must name a line within it.
#include "script/lang.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace vxwin::script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int fd = memfd_create("script", MFD_CLOEXEC);
    if (fd < 0)
        abort();
    size_t n = size;
    if (n > 0 && write(fd, data, n) != static_cast<ssize_t>(n))
        abort();
    lseek(fd, 0, SEEK_SET);
    Program prog;
    int bad = 0;
    std::string why;
    bool ok = ReadScript(fd, prog, bad, why);
    close(fd);
    size_t lines = 1;
    for (size_t i = 0; i < n; ++i)
        lines += data[i] == '\n';
    if (!ok && (bad < 1 || static_cast<size_t>(bad) > lines || why.empty()))
        abort();
    Step s;
    int last = 0;
    while (prog.Next(s)) {
        if (s.line <= last || static_cast<size_t>(s.line) > lines || s.row == nullptr)
            abort();
        last = s.line;
        Step again;
        bool empty = true;
        std::string w;
        if (!ParseLine(s.line, s.source, again, empty, w) || empty || again.source != s.source)
            abort();
    }
    // The text path (steps fed in-process) agrees with the descriptor path.
    Program fed;
    int next = 0, badFed = 0;
    std::string whyFed;
    bool okFed = fed.AddText(std::string(reinterpret_cast<const char *>(data), n), 1, next, badFed, whyFed);
    if (okFed != ok || (!ok && badFed != bad))
        abort();
    return 0;
}
