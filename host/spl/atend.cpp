// The store is closed when the process ends, however it ends, so that the
// database's write-ahead log is folded back and its -wal and -shm files
// go.  A call still running in another thread gets a moment to finish; if
// it holds the spooler past that, the store is left as it is (the log is
// still consistent and the next opener replays it).
#include "spooler.h"

#include <calyx/kernel.h>

#include <chrono>
#include <thread>

namespace {

VOID APIENTRY closeAtEnd(void) {
    for (int i = 0; i < 200; ++i) {
        if (vxspl::Lock().try_lock()) {
            vxspl::Lock().unlock();
            CalyxSplClose();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

namespace vxspl {

void CloseStoreAtEnd() {
    static bool once = [] {
        CalyxAtProcessEnd(closeAtEnd);
        return true;
    }();
    (void)once;
}

} // namespace vxspl
