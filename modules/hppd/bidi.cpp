// HPPD: the BIDI entry points (SplPdQuery, SplPdSet, SplPdSendCmd).
#include "hppd.h"

#include <calyx/devdrv.h>

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>

namespace hppd {

// Answers BIDI queries, set commands and raw commands for one port, from the driver itself, from
// the cached printer answers or by asking the printer. Each entry point checks its arguments, then
// looks at the port's PortRuntime in g_ports, which holds the active and initialized flags and the
// cache. g_lock guards that record but is let go before anything that waits on a printer or calls
// the spooler. After BIDI_TERM or BIDI_SHUTDOWN the queries and raw commands answer
// ERROR_BIDI_NO_SUPPORT until BIDI_INIT turns the port on again.
bool ownQuery(ULONG command) { return command == BIDI_Q_CONVERTER_INFO || command == BIDI_Q_PORTDRV; }

// Picks the source of the answer under g_lock, asks the printer without the lock if that gave
// nothing, and then fits the answer to the caller's buffer. *pcbOutData is the buffer's size on
// entry and the size needed on return.
ULONG APIENTRY SplPdQuery(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData, ULONG cbInData,
                          PVOID pOutData, PULONG pcbOutData) {
    ULONG cbOut = 0;
    if (!hppd::ReadValue(pcbOutData, cbOut) || !hppd::Writable(pcbOutData, sizeof(ULONG)))
        return ERROR_INVALID_PARAMETER;
    // A size of 0 skips the buffer check, so a caller that only wants the size needed is not
    // refused here for lack of a buffer.
    if (cbOut != 0 && !hppd::Writable(pOutData, cbOut))
        return ERROR_INVALID_PARAMETER;
    std::string port;
    APIRET rc = portArg(pszPortName, port);
    if (rc != NO_ERROR)
        return rc;
    if (ulType > TYPE_WITHOUT_WRAPPER)
        return ERROR_INVALID_PARAMETER;
    if (!vprn::IsPrinterQuery(ulCommand) && !ownQuery(ulCommand))
        return ERROR_INVALID_FUNCTION;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    std::string key = cacheKey(ulCommand, in);
    BidiAnswer answer;
    bool have = false;
    {
        std::lock_guard<std::mutex> g(g_lock);
        // A port seen for the first time gets a fresh record here, with bidiActive true, so
        // queries work without a BIDI_INIT before them.
        PortRuntime &rt = g_ports[port];
        if (!rt.bidiActive)
            return ERROR_BIDI_NO_SUPPORT;
        // Must come before the cache lookup, so that a late answer that has arrived meanwhile can
        // serve this query. It runs with g_lock held, as ownAnswer does, and neither may take that
        // lock again.
        realizePending(port, rt);
        if (ownQuery(ulCommand)) {
            answer = ownAnswer(port, ulCommand);
            have = true;
        } else {
            auto it = rt.cache.find(key);
            bool cached = it != rt.cache.end();
            // TYPE_CACHE_ONLY takes even a volatile answer if one is cached. The two wait types
            // pass over a cached volatile answer and go to the printer, and TYPE_CACHE_UPDATE and
            // TYPE_WITHOUT_WRAPPER go there whatever the cache holds.
            bool fromCache = ulType == TYPE_CACHE_ONLY ||
                             ((ulType == TYPE_SHORT_WAIT || ulType == TYPE_LONG_WAIT) &&
                              !vprn::IsVolatileQuery(ulCommand));
            if (fromCache && cached) {
                answer = it->second.answer;
                have = true;
            } else if (ulType == TYPE_CACHE_ONLY) {
                hppd::WriteValue(pcbOutData, ULONG(0));
                return ERROR_INFO_NOT_AVAIL;
            }
        }
    }
    if (!have) {
        ULONG shortWait = setting(port, "SHORTWAIT", kDefaultShortWait);
        ULONG longWait = setting(port, "LONGWAIT", kDefaultLongWait);
        if (ulType == TYPE_WITHOUT_WRAPPER) {
            vprn::State st;
            if ((rc = vprn::Load(port, st)) != NO_ERROR)
                return rc;
            if ((st.num("sw.job") & PRTSW_JOB_WRAPPER_REQUIRED) != 0) {
                hppd::WriteValue(pcbOutData, ULONG(0));
                return ERROR_INFO_NOT_AVAIL;
            }
        }
        // Only TYPE_SHORT_WAIT gets the short wait; TYPE_CACHE_UPDATE and TYPE_WITHOUT_WRAPPER
        // wait as long as TYPE_LONG_WAIT, 3000 ms by default.
        ULONG wait = ulType == TYPE_SHORT_WAIT ? shortWait : longWait;
        rc = askPrinter(port, ulCommand, in, wait, ulType != TYPE_WITHOUT_WRAPPER, answer);
        if (rc != NO_ERROR) {
            hppd::WriteValue(pcbOutData, ULONG(0));
            return rc;
        }
    }
    std::vector<uint8_t> out;
    uint32_t needed = 0;
    // The result of Fit is returned only after the bytes and the needed size are written, so a
    // caller whose buffer was too small still learns what size to bring.
    rc = vprn::Fit(answer, cbOut, out, &needed);
    if (!hppd::WriteOut(pOutData, out.data(), out.size()))
        return ERROR_INVALID_PARAMETER;
    hppd::WriteValue(pcbOutData, needed);
    return rc;
}

// Commands that manage the port are dealt with in the switch, whatever bidiActive says; the others
// fall through to the printer. BIDI_INIT has to be among the first, or a port that was shut down
// could not be turned on again.
ULONG APIENTRY SplPdSet(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PVOID pInData, ULONG cbInData) {
    std::string port, typed;
    APIRET rc = portArg(pszPortName, port, &typed);
    if (rc != NO_ERROR)
        return rc;
    if (ulType > TYPE_WITHOUT_WRAPPER)
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    switch (ulCommand) {
    case BIDI_INIT_PORTDRV: {
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_ports[port].initialized = true;
        }
        // Called after the lock's block has ended, because g_lock is not recursive and must not be
        // held if initPort needs it.
        initPort(port);
        return NO_ERROR;
    }
    case BIDI_SET_PORTDRV: {
        std::lock_guard<std::mutex> g(g_lock);
        // The settings arrive low byte first: 01 02 00 00 gives 0x0201, or 513. Fewer than four
        // bytes set 0. The cast keeps a top byte of 0x80 or more from shifting into the sign of an
        // int.
        g_ports[port].settings = in.size() >= 4 ? in[0] | in[1] << 8 | in[2] << 16 | ULONG(in[3]) << 24 : 0;
        return NO_ERROR;
    }
    case BIDI_INIT_PROTCNV:
        // HPPD is the port's protocol converter; it takes the port record.
        return in.size() >= sizeof(PRTPORT) ? NO_ERROR : ERROR_INVALID_PARAMETER;
    case BIDI_TERM:
    case BIDI_SHUTDOWN: {
        std::lock_guard<std::mutex> g(g_lock);
        // BIDI_TERM only turns the port off and keeps its cache. BIDI_SHUTDOWN also clears
        // initialized, so raw commands then need BIDI_INIT_PORTDRV as well as BIDI_INIT.
        PortRuntime &rt = g_ports[port];
        rt.bidiActive = false;
        if (ulCommand == BIDI_SHUTDOWN) {
            rt.cache.clear();
            rt.pending.clear();
            rt.initialized = false;
        }
        return NO_ERROR;
    }
    case BIDI_INIT: {
        rc = viaDevice(port) ? deviceExchange(port, PRTBIDI_SET, BIDI_INIT, in, nullptr)
                             : vprn::Set(port, BIDI_INIT, in);
        std::lock_guard<std::mutex> g(g_lock);
        g_ports[port].bidiActive = true;
        return rc;
    }
    case BIDI_ADD_VIRTUAL_PORT:
        return addVirtualPort(port, in);
    case BIDI_DEL_VIRTUAL_PORT:
        return delVirtualPort(port, in);
    case BIDI_DEL_PORT: {
        // A virtual port goes alone; a port goes with its virtual ports.
        if (typed != port)
            return delVirtualPort(port, std::vector<uint8_t>(typed.begin(), typed.end()));
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (portOpen(port))
                return ERROR_ACCESS_DENIED;
        }
        // The port leaves the spooler's list with the driver's, unless a
        // printer still uses it.
        rc = CalyxSplPdrPortRemoved(port.c_str(), PDR_NAME);
        // The spooler is asked before anything is removed, so its refusal leaves the port's record
        // and settings as they were. A spooler that is not running does not stop the removal.
        if (rc != NO_ERROR && rc != NERR_SpoolerNotRunning)
            return rc;
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_ports.erase(port);
        }
        return changeSettings([&](vprn::KeyValues &kv) {
            // The virtual ports are looked up while the port's keys are still there, and the loop
            // runs over a list of its own, so removing keys does not disturb it.
            for (const auto &v : virtualPortsOf(kv, port))
                removePortKeys(kv, v);
            removePortKeys(kv, port);
            return APIRET(NO_ERROR);
        });
    }
    default:
        break;
    }
    {
        std::lock_guard<std::mutex> g(g_lock);
        // BIDI_RESET is the one printer command let through while the port is off.
        if (!g_ports[port].bidiActive && ulCommand != BIDI_RESET)
            return ERROR_BIDI_NO_SUPPORT;
    }
    // Set commands reach the printer, which must answer within the wait.
    vprn::State st;
    if ((rc = vprn::Load(port, st)) != NO_ERROR)
        return rc;
    // Unlike in SplPdQuery, every type but TYPE_LONG_WAIT gets the short wait here.
    ULONG wait = ulType == TYPE_LONG_WAIT ? setting(port, "LONGWAIT", kDefaultLongWait)
                                          : setting(port, "SHORTWAIT", kDefaultShortWait);
    // A printer that would answer too late never gets the command. With a delay of 800 and the
    // default short wait of 500, the call sleeps 500 ms and times out; with the long wait of 3000
    // it goes on. A delay equal to the wait is still in time.
    if (st.num("responding") == 0 || st.num("delay") > wait) {
        sleepMs(wait);
        return ERROR_TIMEOUT;
    }
    if (viaDevice(port))
        return deviceExchange(port, PRTBIDI_SET, ulCommand, in, nullptr); // the reply comes after the delay
    sleepMs(st.num("delay"));
    return vprn::Set(port, ulCommand, in);
}

// Sends a raw command without applying the port's waits. The flags are checked first, then the
// port's state, then whether the printer can take data.
ULONG APIENTRY SplPdSendCmd(PSZ pszPortName, ULONG flOptions, ULONG ulCommand, PVOID pInData, ULONG cbInData) {
    std::string port;
    APIRET rc = portArg(pszPortName, port);
    if (rc != NO_ERROR)
        return rc;
    std::vector<uint8_t> in;
    if ((rc = inputArg(pInData, cbInData, in)) != NO_ERROR)
        return rc;
    const ULONG known = FLG_MUSTCOMPLETE | FLG_SYNCH | FLG_MORECMDS | FLG_DATACHANNEL | FLG_SNMPCHANNEL |
                        FLG_RESERVEDCHANNEL;
    if ((flOptions & ~known) != 0)
        return ERROR_INVALID_PARAMETER;
    ULONG channel = flOptions & (FLG_DATACHANNEL | FLG_SNMPCHANNEL | FLG_RESERVEDCHANNEL);
    // At most one of the data and SNMP channels may be named, and the reserved one is refused.
    // Naming none gives 0, which passes here but counts as not the data channel while a document
    // is open.
    if ((channel & FLG_RESERVEDCHANNEL) != 0 || channel == (FLG_DATACHANNEL | FLG_SNMPCHANNEL))
        return ERROR_INVALID_PATH;
    {
        std::lock_guard<std::mutex> g(g_lock);
        PortRuntime &rt = g_ports[port];
        if (!rt.bidiActive)
            return ERROR_BIDI_NO_SUPPORT;
        if (!rt.initialized)
            return VXERR_SPL_CNV_NOT_INIT;
        // Commands share the wire with a job's data only on the data channel.
        if (portOpen(port) && channel != FLG_DATACHANNEL)
            return VXERR_SPL_JOB_PRINTING;
    }
    vprn::State st;
    if ((rc = vprn::Load(port, st)) != NO_ERROR)
        return rc;
    if (st.num("responding") == 0 || st.num("online") == 0)
        return ERROR_WRITE_FAULT;
    if (viaDevice(port))
        return deviceExchange(port, PRTBIDI_COMMAND, ulCommand, in, nullptr);
    return vprn::Send(port, ulCommand, in);
}

} // namespace hppd
