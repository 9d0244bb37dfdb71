// The argument checks the spooler's calls share, and the small helpers
// they lean on (lists of names, the default user, the time).
#ifndef VXSPL_CHECKS_H
#define VXSPL_CHECKS_H

#include <calyx/spl.h>

#include "objects.h"

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

namespace vxspl {

// The computer name: null or empty is this machine, so is its own name (with
// or without the leading double backslash); any other gives
// ERROR_BAD_NETPATH; an unreadable or over-long one ERROR_INVALID_PARAMETER.
APIRET CheckComputer(PCSZ psz);
// An object name: 1 to SPL_TEXT_MAX characters; null, empty, unreadable or
// over-long gives ERROR_INVALID_PARAMETER.
APIRET ReadName(PCSZ psz, std::string &out);
// A text field of a record: null gives nothing (the field is kept);
// unreadable or over-long gives ERROR_INVALID_PARAMETER.
APIRET ReadText(PCSZ psz, std::optional<std::string> &out, size_t cchMax = SPL_TEXT_MAX);
// A DRIVDATA the caller points at: 40 to SPL_MAX_DRIVDATA bytes by its cb.
APIRET ReadDrivData(const void *p, Bytes &out, size_t cbLimit = SPL_MAX_DRIVDATA);
// A name the spooler can keep for a new object: 1 to cchMax characters,
// printable, without blanks, commas, backslashes, slashes or colons.
bool ValidNewName(const std::string &name, size_t cchMax);

// The items of a comma-separated list, trimmed of blanks, empty ones left out.
std::vector<std::string> SplitList(const std::string &list);
// "DRIVER.Device" -> "DRIVER".
std::string DriverPart(const std::string &driverDotDevice);

// The user the spooler files jobs under when the caller names none.
std::string DefaultUser();
uint32_t Now();

// Checks shared by every enumeration: the count and size addresses, the
// reserved argument and the buffer.
APIRET CheckEnumArgs(PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                     PVOID pReserved);

} // namespace vxspl

#endif
