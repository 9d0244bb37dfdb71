// Calls the spooler in a process that never set a host root and prints the
// codes it answers, for the tests.
#include <calyx/spl.h>

#include <stdio.h>

int main() {
    ULONG r = 0, t = 0, need = 0;
    APIRET enumRc = SplEnumQueue(nullptr, 3, nullptr, 0, &r, &t, &need, nullptr);
    APIRET queryRc = SplQueryQueue(nullptr, "VXQUEUE1", 3, nullptr, 0, &need);
    ULONG reserved = 0;
    APIRET initRc = SplQmInitialize(&reserved);
    printf("%lu %lu %lu\n", static_cast<unsigned long>(enumRc), static_cast<unsigned long>(queryRc),
           static_cast<unsigned long>(initRc));
    return 0;
}
