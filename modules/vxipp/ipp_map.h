// How VXIPP.PDR builds BIDI answers out of a printer's IPP attributes: the
// table of BIDI fields and the attributes they come from (docs/ipp.md holds
// the same table for readers), and the builders that use it.
#ifndef VXIPP_IPP_MAP_H
#define VXIPP_IPP_MAP_H

#include <bidiwire/answer.h>
#include <cups/cups.h>
#include <vprinter.h>

#include <set>
#include <string>
#include <vector>

namespace vxipp {

// One row of the mapping: a field of a BIDI answer and the IPP attribute
// it is made of.  The attributes a query asks the printer for are exactly
// the ones its rows name.
struct FieldMap {
    ULONG command;         // the BIDI query
    const char *field;     // the field of its answer
    const char *attribute; // the IPP attribute (Get-Printer-Attributes or Get-Jobs)
    const char *rule;      // how the value becomes the field
};

extern const FieldMap kFieldMap[];
extern const size_t kFieldMapRows;

// The queries the printer's attributes answer, and which of them come from
// Get-Jobs rather than Get-Printer-Attributes.
bool MappedQuery(ULONG command);
bool JobsQuery(ULONG command);
// The attribute names the rows of a command name, without repeats.
std::vector<std::string> RequestedAttributes(ULONG command);

// What the alert reader remembers per port between calls: the state
// reasons it has already reported.
struct AlertMemory {
    std::set<std::string> reported;
};

// The answers.  printer is a Get-Printer-Attributes response; jobs a
// Get-Jobs response; in the caller's input record (already copied).
vprn::BidiAnswer PortAnswer(ipp_t *printer);
vprn::BidiAnswer SwAnswer(ipp_t *printer);
vprn::BidiAnswer DeviceAnswer(ipp_t *printer);
vprn::BidiAnswer InterpreterAnswer(ipp_t *printer, const std::vector<uint8_t> &in);
vprn::BidiAnswer InputBinsAnswer(ipp_t *printer, const std::vector<uint8_t> &in);
vprn::BidiAnswer OutputBinsAnswer(ipp_t *printer, const std::vector<uint8_t> &in);
vprn::BidiAnswer StatusAnswer(ipp_t *printer, const std::vector<uint8_t> &in);
vprn::BidiAnswer JobsAnswer(ipp_t *jobs, const std::vector<uint8_t> &in, bool complete);
// The next alert of the printer's state reasons the mask asks for and the
// memory has not reported; false when there is none.
bool NextAlert(ipp_t *printer, const std::string &port, ULONG mask, AlertMemory &memory, vprn::BidiAnswer &alert);

// The little-endian word at index of an input record, or absent.
using bidiwire::InputWord;

} // namespace vxipp

#endif
