// Print devices, printer drivers and their properties, ports, queue
// processors and the printer list.
#include "callermem.h"
#include "emit.h"
#include "ports.h"
#include "spooler.h"

#include <unistd.h>

using namespace vxspl;

namespace {

// A requested change to a Device, filled from caller memory first and checked against the store
// later. An unset field means the device keeps its value. A field that is set but empty is a value
// of its own, so it overwrites what was there.
struct DeviceEdit {
    std::optional<std::string> port, comment, drivers;
    std::optional<uint16_t> timeout;
};

// Checks the names an edit refers to without changing anything. It must run before apply, so that
// a bad port or driver is refused while the device still has its old values. Unset fields are
// skipped: an edit that sets just the timeout passes with no lookup at all.
APIRET validate(Store &s, const DeviceEdit &e) {
    // An empty port is let through without a lookup, which is how a device can be left with no
    // port.
    if (e.port && !e.port->empty() && s.FindPort(*e.port) == nullptr)
        return NERR_DestNotFound;
    // One unknown entry refuses the whole list. Each entry is reduced by DriverPart before the
    // lookup, while apply stores the list text as the caller gave it.
    if (e.drivers)
        for (const std::string &d : SplitList(*e.drivers))
            if (s.FindDriver(DriverPart(d)) == nullptr)
                return NERR_DriverNotFound;
    return NO_ERROR;
}

// Copies the set fields into the device in memory. It neither checks nor saves, so callers run
// validate before it and SaveDevice after it.
void apply(Device &d, const DeviceEdit &e) {
    if (e.port)
        d.port = *e.port;
    if (e.comment)
        d.comment = *e.comment;
    if (e.drivers)
        d.drivers = *e.drivers;
    if (e.timeout)
        d.timeout = *e.timeout;
}

// Turns a caller's PRDINFO3 into an edit. The record is copied into a local first, and the strings
// are then read through the copied pointers. It needs no store access, so both callers run it
// before they take the lock.
APIRET parseDevice(const void *pBuf, DeviceEdit &e, std::string *name) {
    PRDINFO3 r;
    if (ReadCaller(pBuf, &r, sizeof r) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // SplSetDevice passes a null name, since it finds the device by its own argument. The name
    // inside the record is then ignored, so a set can't rename a device.
    if (name != nullptr && ReadName(r.pszPrinterName, *name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (ReadText(r.pszLogAddr, e.port) != NO_ERROR || ReadText(r.pszComment, e.comment) != NO_ERROR ||
        ReadText(r.pszDrivers, e.drivers) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    // The number has no form that means unchanged, so a full record always sets the timeout. A
    // record with usTimeOut 0 stores 0, even if the caller meant to change just the comment.
    e.timeout = r.usTimeOut;
    return NO_ERROR;
}

// Tells whether a queue lists this device among its printers. The link is kept on the queue's side
// as a list of names, so each queue's list has to be split and compared. SplDeleteDevice refuses a
// device on this answer, and SplEnumPrinter picks the device's kind by it.
bool usedByQueue(Store &s, const Device &d) {
    for (auto &q : s.queues)
        for (const std::string &p : SplitList(q->printers))
            if (SameName(p, d.name))
                return true;
    return false;
}

// Emits one device at a level. Strings go through v.Str, which yields the pointer to store in the
// record, and the finished record goes out with v.Put. The same code serves the counting and the
// writing pass, so what it emits must depend on nothing that differs between them.
template <class V> void emitDevice(V &v, const Device &d, ULONG level, bool enumeration) {
    switch (level) {
    case 0:
        // An enumeration needs records of one size, so that the caller can step through them as an
        // array. A single query gets the name with its closing NUL and no padding.
        if (enumeration)
            PutNameRecord(v, d.name, PDLEN + 1);
        else
            v.Put(d.name.c_str(), d.name.size() + 1);
        break;
    case 2: {
        // The level 2 record is nothing but a pointer to the name.
        PSZ p = v.Str(d.name);
        v.Put(&p, sizeof p);
        break;
    }
    case 3: {
        PRDINFO3 r{};
        // The job the device prints now, if any.
        const Job *pj = PrintingJob(TheStore(), d.name);
        r.pszPrinterName = v.Str(d.name);
        r.pszUserName = pj != nullptr ? v.Str(pj->user) : nullptr;
        r.pszLogAddr = v.Str(d.port);
        r.uJobId = pj != nullptr ? pj->id : 0;
        r.fsStatus = d.status;
        r.pszStatus = v.Str(std::string(DeviceStatusText(TheStore(), d, pj)));
        r.pszComment = v.Str(d.comment);
        r.pszDrivers = v.Str(d.drivers);
        r.time = 0;
        r.usTimeOut = d.timeout;
        v.Put(&r, sizeof r);
        break;
    }
    default:
        break;
    }
}

// Must stay in step with the cases of emitDevice. A level accepted here but not handled there
// would succeed with an empty answer.
bool deviceLevel(ULONG level) { return level == 0 || level == 2 || level == 3; }

// The common frame of the calls that change one existing device: check the computer, read the
// name, lock, enter the store, then run fn inside Change. What fn returns becomes the result of
// the change. The lock is held until this returns, so fn must not take it again.
template <class F> APIRET deviceChange(PCSZ pszComputerName, PCSZ pszName, F &&fn) {
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string name;
    if (ReadName(pszName, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    // An unknown name is answered here, before a change is begun.
    if (TheStore().FindDevice(name) == nullptr)
        return NERR_DestNotFound;
    return Change([&](Store &s) -> APIRET {
        // The device is looked up again in the store that Change hands over, so fn never works on
        // a pointer obtained before the change began.
        Device *d = s.FindDevice(name);
        return d == nullptr ? NERR_DestNotFound : fn(s, *d);
    });
}

// The properties of a printer for a driver: its own set, else the driver's
// defaults (flagged), else none.
const PropSet *propsFor(Store &s, const std::string &printer, const std::string &driver, USHORT &flags) {
    // Flags are reset first, as a printer with its own set must report none. The default flag is
    // raised once that set is missing, so it is also set when the driver has no defaults and the
    // result is null.
    flags = 0;
    if (const PropSet *ps = s.FindProps(printer, driver))
        return ps;
    flags = PRDRIV_DEFAULT_PROPS;
    return s.FindProps("", driver);
}

} // namespace


// ---------------------------------------------------------------------------
// Print devices.

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplCreateDevice(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf,
                                                            ULONG cbBuf) {
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    // Level 3 is the one level that carries all the fields needed to make a device.
    if (ulLevel != 3)
        return ERROR_INVALID_LEVEL;
    if (pBuf == nullptr || cbBuf < sizeof(PRDINFO3))
        return ERROR_INVALID_PARAMETER;
    DeviceEdit e;
    std::string name;
    if ((rc = parseDevice(pBuf, e, &name)) != NO_ERROR)
        return rc;
    // Length and form are checked here, before the lock. Whether the name is already taken can be
    // told only under the lock, inside the change.
    if (!ValidNewName(name, PDLEN))
        return ERROR_INVALID_NAME;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    return Change([&](Store &s) -> APIRET {
        if (s.FindDevice(name) != nullptr)
            return NERR_DestExists;
        APIRET v = validate(s, e);
        if (v != NO_ERROR)
            return v;
        // The device is built and saved apart from the list and joins it last. If validate or
        // SaveDevice fails, the unique_ptr frees it and the list of devices was never touched.
        auto d = std::make_unique<Device>();
        d->name = name;
        d->seq = s.NextSeq();
        apply(*d, e);
        APIRET w = s.SaveDevice(*d);
        if (w != NO_ERROR)
            return w;
        s.devices.push_back(std::move(d));
        return NO_ERROR;
    });
}

// Changes a whole device or one field of it. With ulParmNum 0 the buffer holds a PRDINFO3; with
// another accepted number it holds just that field's value. Either form ends up as a DeviceEdit,
// so both share one path of validate, apply and save. The computer name is checked last, in
// deviceChange, so a wrong level is reported ahead of it.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplSetDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevel,
                                                         PVOID pBuf, ULONG cbBuf, ULONG ulParmNum) {
    if (ulLevel != 3)
        return ERROR_INVALID_LEVEL;
    if (ulParmNum != 0 && ulParmNum != PRD_LOGADDR_PARMNUM && ulParmNum != PRD_COMMENT_PARMNUM &&
        ulParmNum != PRD_DRIVERS_PARMNUM && ulParmNum != PRD_TIMEOUT_PARMNUM)
        return ERROR_INVALID_PARAMETER;
    if (pBuf == nullptr || cbBuf == 0)
        return ERROR_INVALID_PARAMETER;
    DeviceEdit e;
    APIRET rc = NO_ERROR;
    if (ulParmNum == 0) {
        if (cbBuf < sizeof(PRDINFO3))
            return ERROR_INVALID_PARAMETER;
        rc = parseDevice(pBuf, e, nullptr);
    } else if (ulParmNum == PRD_TIMEOUT_PARMNUM) {
        // The timeout lies in the buffer as a bare USHORT, so two bytes are enough.
        USHORT v = 0;
        if (cbBuf < sizeof v || ReadCaller(pBuf, &v, sizeof v) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        e.timeout = v;
    } else {
        std::string s;
        // For a single text field the characters are in the buffer itself, not behind a pointer,
        // so the read is given cbBuf as well as the general text limit.
        if (ReadCallerStringIn(static_cast<const char *>(pBuf), cbBuf, SPL_TEXT_MAX, s) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        (ulParmNum == PRD_LOGADDR_PARMNUM ? e.port : ulParmNum == PRD_COMMENT_PARMNUM ? e.comment : e.drivers) = s;
    }
    if (rc != NO_ERROR)
        return rc;
    return deviceChange(pszComputerName, pszPrintDeviceName, [&](Store &s, Device &d) -> APIRET {
        // The edit is checked inside the change because ports and drivers may come and go until
        // the lock is held.
        APIRET v = validate(s, e);
        if (v != NO_ERROR)
            return v;
        apply(d, e);
        return s.SaveDevice(d);
    });
}

// Answers one device at level 0, 2 or 3. The lock stays held while DeliverQuery runs emitDevice,
// because the emitter reads the device in place.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQueryDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevel,
                                                           PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
    if (pcbNeeded == nullptr)
        return ERROR_INVALID_PARAMETER;
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string name;
    if (ReadName(pszPrintDeviceName, name) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (!deviceLevel(ulLevel))
        return ERROR_INVALID_LEVEL;
    // A null buffer is accepted with a length of 0, which lets a caller ask just for the size it
    // needs.
    if (pBuf == nullptr && cbBuf != 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Device *d = TheStore().FindDevice(name);
    if (d == nullptr) {
        // The needed size is cleared, so a caller that goes by it doesn't use a leftover value.
        WriteCallerUlong(pcbNeeded, 0);
        return NERR_DestNotFound;
    }
    return DeliverQuery(pBuf, cbBuf, pcbNeeded, [&](auto &v) { emitDevice(v, *d, ulLevel, false); });
}

// Pauses or continues a device, or deletes or restarts the job it is printing. The store is
// changed first, inside deviceChange. The spool file and the printer are dealt with afterwards,
// and only if that change succeeded, because neither step can be undone.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplControlDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName,
                                                             ULONG ulControl) {
    if (ulControl > PRD_RESTART)
        return ERROR_INVALID_PARAMETER;
    // Carries the id out of the change to the unlink below. 0 stands for no file to remove, as
    // with pause, continue and restart.
    uint16_t deleted = 0;
    PrinterCancel atPrinter;
    APIRET rc = deviceChange(pszComputerName, pszPrintDeviceName, [&](Store &s, Device &d) -> APIRET {
        switch (ulControl) {
        case PRD_PAUSE:
            // Only the bits under PRD_STATUS_MASK are replaced, so the other status bits survive a
            // pause and a continue.
            d.status = static_cast<uint16_t>((d.status & ~PRD_STATUS_MASK) | PRD_PAUSED);
            return s.SaveDevice(d);
        case PRD_CONT:
            d.status = static_cast<uint16_t>((d.status & ~PRD_STATUS_MASK) | PRD_ACTIVE);
            return s.SaveDevice(d);
        default: {
            // Deleting or restarting the current job needs one.  The print
            // pass printing it sees the change after its page and stops.
            const Job *pj = PrintingJob(s, d.name);
            if (pj == nullptr)
                return NERR_DestIdle;
            // PrintingJob gives a const job, so it is looked up again by id to get one that may be
            // changed.
            Job *j = s.FindJob(pj->id);
            if (ulControl == PRD_DELETE) {
                deleted = j->id;
                // What is needed to cancel at the printer is taken while the job still exists.
                // After DropJob there would be nothing left to ask.
                atPrinter = JobAtPrinter(s, *j);
                return s.DropJob(j->id);
            }
            // A job the printer has is canceled there: it prints again
            // from its start, sent anew.
            atPrinter = JobAtPrinter(s, *j);
            // An empty spoolPath means there is nothing to cancel at the printer, and the extended
            // status is then left alone. Otherwise the bits saying the printer holds or has
            // started the job are cleared, as they no longer hold once it is canceled.
            if (!atPrinter.spoolPath.empty())
                j->extStatus &= ~(PRJ4_INPRINTER | PRJ4_HELDINPRINTER | PRJ4_JOBSTARTED);
            j->status = static_cast<uint16_t>(j->status & ~PRJ_QSTATUS); // queued again, to print from its start
            // Both page counts restart with the job. Left as they were, they would add the pages
            // of the broken-off run to those of the new one.
            j->pagesSent = 0;
            j->pagesPrinted = 0;
            return s.SaveJob(*j);
        }
        }
    });
    // By now deviceChange has returned and released the lock. Had the drop failed, the job would
    // still need its spool file, so the file goes only after success.
    if (rc == NO_ERROR && deleted != 0)
        unlink(TheStore().SpoolPath(deleted).c_str());
    if (rc == NO_ERROR)
        CancelAtPrinter(atPrinter);
    return rc;
}

// Removes a device no queue prints to, along with the properties kept for it. The saved entry is
// dropped first, so a failure there leaves the lists in memory as they were.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplDeleteDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName) {
    return deviceChange(pszComputerName, pszPrintDeviceName, [&](Store &s, Device &d) -> APIRET {
        if (usedByQueue(s, d))
            return NERR_DestInvalidOp;
        // A copy is needed because d lives inside the list entry erased below. The property loop
        // still compares names after d is gone.
        std::string name = d.name;
        APIRET rc = s.DropDevice(name);
        if (rc != NO_ERROR)
            return rc;
        for (auto it = s.devices.begin(); it != s.devices.end(); ++it)
            if (it->get() == &d) {
                s.devices.erase(it);
                break;
            }
        // Property sets are tied to a printer by name alone. Any left behind would be picked up by
        // a later device of the same name. The iterator advances only when nothing is erased,
        // since erase already returns the next element.
        for (auto it = s.propsets.begin(); it != s.propsets.end();)
            it = SameName((*it)->printer, name) ? s.propsets.erase(it) : it + 1;
        return NO_ERROR;
    });
}

// Lists the devices in store order. The lock is held until DeliverEnum returns, so the count
// passed in and the indexes the emitter gets refer to the same list.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplEnumDevice(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                                          PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                                                          PVOID pReserved) {
    APIRET rc = CheckEnumArgs(pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, pReserved);
    if (rc != NO_ERROR)
        return rc;
    if ((rc = CheckComputer(pszComputerName)) != NO_ERROR)
        return rc;
    if (!deviceLevel(ulLevel))
        return ERROR_INVALID_LEVEL;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Store &s = TheStore();
    return DeliverEnum(s.devices.size(), pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded,
                       [&](auto &v, size_t i) { emitDevice(v, *s.devices[i], ulLevel, true); });
}

// ---------------------------------------------------------------------------
// Printer drivers.

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplQueryDriver(PCSZ pszComputerName, PCSZ pszDriverName,
                                                           PCSZ pszPrinterName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                                           PULONG pcbNeeded) {
    // This is checked ahead of everything else because even the not-found answer below writes
    // through the pointer.
    if (pcbNeeded == nullptr)
        return ERROR_INVALID_PARAMETER;
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string driver, printer;
    if (ReadName(pszDriverName, driver) != NO_ERROR || ReadName(pszPrinterName, printer) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (ulLevel != 2)
        return ERROR_INVALID_LEVEL;
    if (pBuf == nullptr && cbBuf != 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Store &s = TheStore();
    // Both are looked up before either is reported. If both are missing, the caller is told about
    // the driver.
    Driver *dr = s.FindDriver(DriverPart(driver));
    Device *dev = s.FindDevice(printer);
    if (dr == nullptr || dev == nullptr) {
        WriteCallerUlong(pcbNeeded, 0);
        return dr == nullptr ? NERR_DriverNotFound : NERR_DestNotFound;
    }
    USHORT flags = 0;
    // The stored names are used rather than the caller's, since the caller's driver name may hold
    // more than the part the lookup uses.
    const PropSet *ps = propsFor(s, dev->name, dr->name, flags);
    return DeliverQuery(pBuf, cbBuf, pcbNeeded, [&](auto &v) {
        PRDRIVINFO2 r{};
        r.pszPrinterName = v.Str(dev->name);
        r.pszDriverName = v.Str(dr->name);
        r.usFlags = flags;
        r.cDriverProps = ps != nullptr ? Clip16(ps->props.size()) : 0;
        // The header goes out first and the DRIVPROPS records follow it one after another, which
        // is the layout SplSetDriver reads back. With two properties the order is PRDRIVINFO2,
        // DRIVPROPS 0, DRIVPROPS 1.
        v.Put(&r, sizeof r);
        if (ps != nullptr)
            for (const Prop &p : ps->props) {
                DRIVPROPS d{};
                d.pszKeyName = v.Str(p.key);
                d.cbBuf = static_cast<ULONG>(p.value.size());
                // An empty value is answered as a null pointer with cbBuf 0, a pair SplSetDriver
                // also accepts.
                d.pBuf = p.value.empty() ? nullptr : v.RawBytes(p.value);
                v.Put(&d, sizeof d);
            }
    });
}

// Replaces the properties of a printer for a driver. The caller's buffer is read in full before
// the lock is taken, so a bad entry anywhere in it leaves the stored set untouched.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplSetDriver(PCSZ pszComputerName, PCSZ pszDriverName, PCSZ pszPrinterName,
                                                         ULONG ulLevel, PVOID pBuf, ULONG cbBuf, ULONG ulParmNum) {
    APIRET rc = CheckComputer(pszComputerName);
    if (rc != NO_ERROR)
        return rc;
    std::string driver, printer;
    if (ReadName(pszDriverName, driver) != NO_ERROR || ReadName(pszPrinterName, printer) != NO_ERROR)
        return ERROR_INVALID_PARAMETER;
    if (ulLevel != 2)
        return ERROR_INVALID_LEVEL;
    if (ulParmNum != 0 || pBuf == nullptr || cbBuf < sizeof(PRDRIVINFO2))
        return ERROR_INVALID_PARAMETER;
    PRDRIVINFO2 hdr;
    // The count is limited before it is used to work out sizes or to drive the loop.
    if (ReadCaller(pBuf, &hdr, sizeof hdr) != NO_ERROR || hdr.cDriverProps > SPL_MAX_DRIVPROPS)
        return ERROR_INVALID_PARAMETER;
    // The records must all fit in the buffer behind the header. A count of 3, for example, needs
    // the header plus three DRIVPROPS.
    if (cbBuf < sizeof(PRDRIVINFO2) + hdr.cDriverProps * sizeof(DRIVPROPS))
        return ERROR_INVALID_PARAMETER;
    std::vector<Prop> props;
    for (USHORT i = 0; i < hdr.cDriverProps; ++i) {
        DRIVPROPS d;
        // Record i starts right after the header and the i records before it, so record 0 is at
        // offset sizeof(PRDRIVINFO2).
        const uint8_t *at = static_cast<const uint8_t *>(pBuf) + sizeof(PRDRIVINFO2) + i * sizeof(DRIVPROPS);
        if (ReadCaller(at, &d, sizeof d) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        Prop p;
        // The size is checked against its limit before resize, so a caller's number can't ask for
        // an allocation of arbitrary size.
        if (ReadName(d.pszKeyName, p.key) != NO_ERROR || d.cbBuf > SPL_MAX_PROPBYTES ||
            (d.cbBuf != 0 && d.pBuf == nullptr))
            return ERROR_INVALID_PARAMETER;
        p.value.resize(d.cbBuf);
        if (ReadCaller(d.pBuf, p.value.data(), d.cbBuf) != NO_ERROR)
            return ERROR_INVALID_PARAMETER;
        props.push_back(std::move(p));
    }
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    return Change([&](Store &s) -> APIRET {
        Driver *dr = s.FindDriver(DriverPart(driver));
        if (dr == nullptr)
            return NERR_DriverNotFound;
        Device *dev = s.FindDevice(printer);
        if (dev == nullptr)
            return NERR_DestNotFound;
        PropSet *ps = s.FindProps(dev->name, dr->name);
        if (ps == nullptr) {
            auto n = std::make_unique<PropSet>();
            n->printer = dev->name;
            n->driver = dr->name;
            // The plain pointer stays good after the move, because moving a unique_ptr hands over
            // ownership without moving the object.
            ps = n.get();
            s.propsets.push_back(std::move(n));
        }
        // The old set is replaced, not merged: a property missing from the buffer is gone. A count
        // of 0 leaves a set with no properties, and propsFor prefers a set it finds to the
        // driver's defaults.
        ps->props = std::move(props);
        return s.SaveProps(*ps);
    });
}

// Lists driver names as fixed-size records; level 0 is the one level offered.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplEnumDriver(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                                          PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                                                          PVOID pReserved) {
    APIRET rc = CheckEnumArgs(pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, pReserved);
    if (rc != NO_ERROR)
        return rc;
    if ((rc = CheckComputer(pszComputerName)) != NO_ERROR)
        return rc;
    if (ulLevel != 0)
        return ERROR_INVALID_LEVEL;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Store &s = TheStore();
    return DeliverEnum(s.drivers.size(), pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded,
                       [&](auto &v, size_t i) { PutNameRecord(v, s.drivers[i]->name, DRIVNLEN + 1); });
}

// ---------------------------------------------------------------------------
// Ports, queue processors, printers.

CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplEnumPort(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                                                        PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                                                        PVOID pReserved) {
    APIRET rc = CheckEnumArgs(pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, pReserved);
    if (rc != NO_ERROR)
        return rc;
    if ((rc = CheckComputer(pszComputerName)) != NO_ERROR)
        return rc;
    if (ulLevel > 2)
        return ERROR_INVALID_LEVEL;
    // A port's converter, mode and priority are kept with its BIDI settings.
    std::map<std::string, std::string> settings;
    // The settings are read once for all ports, before the lock, and only level 2 pays for it. The
    // emitter then picks each port's part from this one copy, so both passes see the same values.
    if (ulLevel == 2)
        settings = ReadAllSettings();
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Store &s = TheStore();
    return DeliverEnum(s.ports.size(), pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, [&](auto &v, size_t i) {
        const Port &p = *s.ports[i];
        if (ulLevel == 0) {
            PutNameRecord(v, p.name, PDLEN + 1);
        } else if (ulLevel == 1) {
            PRPORTINFO1 r{};
            r.pszPortName = v.Str(p.name);
            r.pszPortDriverName = v.Str(p.driver);
            r.pszPortDriverPathName = v.Str(p.path);
            v.Put(&r, sizeof r);
        } else {
            PortSettings ps = PortSettingsIn(settings, p.name);
            PRPORTINFO2 r{};
            r.pszPortName = v.Str(p.name);
            r.pszPortDriver = v.Str(p.driver);
            // A port without a converter answers null here rather than a pointer to an empty
            // string.
            r.pszProtocolConverter = ps.converter.empty() ? nullptr : v.Str(ps.converter);
            r.ulMode = ps.mode;
            r.ulPriority = ps.priority;
            v.Put(&r, sizeof r);
        }
    });
}

// Lists the queue processors: bare names at level 0, and name, path and data types at level 1.
// Higher levels are refused up front, so the emitter's else branch means level 1.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplEnumQueueProcessor(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf,
                                                                  ULONG cbBuf, PULONG pcReturned, PULONG pcTotal,
                                                                  PULONG pcbNeeded, PVOID pReserved) {
    APIRET rc = CheckEnumArgs(pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, pReserved);
    if (rc != NO_ERROR)
        return rc;
    if ((rc = CheckComputer(pszComputerName)) != NO_ERROR)
        return rc;
    if (ulLevel > 1)
        return ERROR_INVALID_LEVEL;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Store &s = TheStore();
    return DeliverEnum(s.qprocs.size(), pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, [&](auto &v, size_t i) {
        const QProc &p = *s.qprocs[i];
        if (ulLevel == 0) {
            PutNameRecord(v, p.name, QPNLEN + 1);
        } else {
            PRQPROCINFO r{};
            r.pszQProcName = v.Str(p.name);
            r.pszPathName = v.Str(p.path);
            r.pszDataTypes = v.Str(p.datatypes);
            v.Put(&r, sizeof r);
        }
    });
}

// Lists queues and devices together, filtered by the kinds in flType. Take a queue that prints to
// P1, and a device P2 no queue uses. Asking for SPL_PR_QUEUE and SPL_PR_DIRECT_DEVICE gives the
// queue and P2, while P1 is left out as a queued device.
CALYX_EXTERN_C CALYX_EXPORT APIRET APIENTRY SplEnumPrinter(PCSZ pszComputerName, ULONG uLevel, ULONG flType, PVOID pBuf,
                                                           ULONG cbBuf, PULONG pcReturned, PULONG pcTotal,
                                                           PULONG pcbNeeded, PVOID pReserved) {
    APIRET rc = CheckEnumArgs(pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, pReserved);
    if (rc != NO_ERROR)
        return rc;
    if ((rc = CheckComputer(pszComputerName)) != NO_ERROR)
        return rc;
    if (uLevel != 0)
        return ERROR_INVALID_LEVEL;
    // Unknown bits are refused rather than ignored. A mask that names no kind is valid and gives
    // an empty list.
    if ((flType & ~static_cast<ULONG>(SPL_PR_ALL)) != 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(Lock());
    if ((rc = TheStore().Enter()) != NO_ERROR)
        return rc;
    Store &s = TheStore();
    // Every printer here is this machine's, so SPL_PR_LOCAL_ONLY drops none.
    struct Entry {
        ULONG kind;
        // These point into the store's own strings, so an entry is good only while the lock is
        // held and the lists don't change.
        const std::string *name, *description;
    };
    std::vector<Entry> entries;
    if (flType & SPL_PR_QUEUE)
        for (auto &q : s.queues)
            entries.push_back({SPL_PR_QUEUE, &q->name, &q->comment});
    for (auto &d : s.devices) {
        // A device has exactly one of the two kinds, so it is listed at most once even if both are
        // asked for.
        ULONG kind = usedByQueue(s, *d) ? SPL_PR_QUEUED_DEVICE : SPL_PR_DIRECT_DEVICE;
        if (flType & kind)
            entries.push_back({kind, &d->name, &d->comment});
    }
    // The filtered list is built beforehand because DeliverEnum needs the number of entries and
    // reaches them by index.
    return DeliverEnum(entries.size(), pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded, [&](auto &v, size_t i) {
        PRINTERINFO r{};
        r.flType = entries[i].kind;
        r.pszComputerName = nullptr; // this machine
        r.pszPrintDestinationName = v.Str(*entries[i].name);
        r.pszDescription = v.Str(*entries[i].description);
        r.pszLocalName = v.Str(*entries[i].name);
        v.Put(&r, sizeof r);
    });
}
