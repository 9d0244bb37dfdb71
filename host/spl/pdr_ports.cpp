// The port drivers' side door into the spooler's port list: a port driver
// that installs or removes one of its ports tells the spooler here, and the
// change goes into the store like any other.
//
// A port driver may be called by the spooler itself while the spooler
// holds its lock (a port created through the spooler reaches its driver's
// install entry point); the lock is therefore only tried for a while.  If
// it stays taken, the caller is taken to be the spooler at work on that
// very port, which keeps its list itself, and the note is dropped.
#include <calyx/splpdr.h>

#include "spooler.h"

#include <chrono>
#include <thread>

namespace vxspl {

namespace {

constexpr auto kLockPatience = std::chrono::milliseconds(500);

// Runs fn(store) under the spooler lock, or answers 0 without running it
// when the lock stays taken (see above).
template <class F> APIRET withSpooler(F &&fn) {
    std::unique_lock<std::mutex> g(Lock(), std::try_to_lock);
    auto until = std::chrono::steady_clock::now() + kLockPatience;
    while (!g.owns_lock()) {
        if (std::chrono::steady_clock::now() >= until)
            return NO_ERROR;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        g.try_lock();
    }
    Store &s = TheStore();
    APIRET rc = s.Enter();
    if (rc != NO_ERROR)
        return rc;
    return fn(s);
}

bool readArg(PCSZ psz, std::string &out) {
    std::optional<std::string> v;
    if (ReadText(psz, v) != NO_ERROR || !v || v->empty())
        return false;
    out = *v;
    return true;
}

std::string upperName(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace
} // namespace vxspl

using namespace vxspl;

CALYX_EXTERN_C APIRET APIENTRY CalyxSplPdrPortInstalled(PCSZ pszPort, PCSZ pszDriver, PCSZ pszPath) {
    std::string port, driver, path;
    if (!readArg(pszPort, port) || !readArg(pszDriver, driver) || !readArg(pszPath, path) ||
        !ValidNewName(port, SPL_TEXT_MAX))
        return ERROR_INVALID_PARAMETER;
    return withSpooler([&](Store &s) -> APIRET {
        Port *p = s.FindPort(port);
        if (p != nullptr && p->driver)
            return NO_ERROR; // bound already (to this driver or another)
        return Change([&](Store &st) -> APIRET {
            Port *q = st.FindPort(port);
            if (q == nullptr) {
                auto np = std::make_unique<Port>();
                np->name = upperName(port);
                np->seq = st.NextSeq();
                np->driver = upperName(driver);
                np->path = path;
                APIRET r = st.SavePort(*np);
                if (r == NO_ERROR)
                    st.ports.push_back(std::move(np));
                return r;
            }
            q->driver = upperName(driver);
            q->path = path;
            return st.SavePort(*q);
        });
    });
}

CALYX_EXTERN_C APIRET APIENTRY CalyxSplPdrPortRemoved(PCSZ pszPort, PCSZ pszDriver) {
    std::string port, driver;
    if (!readArg(pszPort, port) || !readArg(pszDriver, driver))
        return ERROR_INVALID_PARAMETER;
    return withSpooler([&](Store &s) -> APIRET {
        Port *p = s.FindPort(port);
        if (p == nullptr || !p->driver || !SameName(*p->driver, driver))
            return NO_ERROR;
        for (const auto &d : s.devices)
            if (SameName(d->port, port))
                return ERROR_ACCESS_DENIED;
        // The objects may be read again when the change begins: the port is
        // looked up afresh inside it.
        return Change([&](Store &st) -> APIRET {
            Port *q = st.FindPort(port);
            if (q == nullptr || !q->driver || !SameName(*q->driver, driver))
                return NO_ERROR;
            std::string name = q->name;
            return st.DropPort(name);
        });
    });
}
