// The spooler's ports as other parts of the spooler reach them: adding a
// port to the port list, removing one, the module of a port driver, what a
// port's driver knows of the printer on it, and the port settings kept in
// the BIDI settings file.
//
// None of these may be called with the spooler lock held: each takes it
// itself, and the port-driver calls run outside it (a port driver may call
// the spooler back).
#ifndef VXSPL_PORTS_H
#define VXSPL_PORTS_H

#include <calyx/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace vxspl {

// A port driver named by its name ("PARALLEL") or by its module path
// ("C:\CALYX\DLL\PARALLEL.PDR"): its upper-case name and its module path.
// False when the text names no module the spooler can look for.
bool PortDriverModule(const std::string &nameOrPath, std::string &name, std::string &path);

// Adds the port to the spooler's port list: 0; ERROR_DEVICE_IN_USE when a
// port of that name is defined (with another driver; the same port of the
// same driver is no change and answers 0); ERROR_INVALID_PARAMETER for a
// name the spooler cannot keep.  The port driver is not asked.
APIRET AddPort(const std::string &name, const std::string &driver, const std::string &driverPath);

// Removes the port from the port list: 0; NERR_DestNotFound when there is
// none of that name; ERROR_DEVICE_IN_USE while a printer or a queue uses
// it.  The port's settings go with it.  The port driver is not asked.
APIRET RemovePort(const std::string &name);

// What the port's driver knows of the printer on it (from its cache; the
// spooler does not wait for the printer): its device id, its BIDI
// capabilities (PRTPORT) and the job flags (PRTSW).  Empty and 0 when the
// port has no driver or the driver knows nothing.
void PortAbilities(const std::string &port, std::string &deviceId, uint32_t &caps, uint32_t &jobFlags);

// The settings of a port kept in the BIDI settings file: its protocol
// converter ("" for none), its mode (PRPORTINFO2_MODE_*) and priority.
struct PortSettings {
    std::string converter;
    uint32_t mode = 1, priority = 1;
};
PortSettings ReadPortSettings(const std::string &port);
// The same from the settings already read (every key of the file).
PortSettings PortSettingsIn(const std::map<std::string, std::string> &settings, const std::string &port);
// Every key of the BIDI settings file, read once.
std::map<std::string, std::string> ReadAllSettings();

} // namespace vxspl

#endif
