// The keys of a virtual printer's state file: scalars with their factory
// values, and the lists whose entries are "list.N.field".
#ifndef VPRINTER_STATE_KEYS_H
#define VPRINTER_STATE_KEYS_H

#include "vprinter.h"

#include <string>
#include <vector>

namespace vprn {

struct ScalarKey {
    const char *key;
    const char *factory;
    bool text;
};

struct ListField {
    const char *name;
    bool text;
};

struct ListKey {
    const char *name;
    std::vector<ListField> fields;
};

const ScalarKey *FindScalar(const std::string &key);
const ListKey *FindList(const std::string &list);
const ScalarKey *ScalarsBegin();
const ScalarKey *ScalarsEnd();

// Queues an alert for BIDI_WAIT_ALERT when its type is enabled (at most 64
// are held; the oldest make room).
void QueueAlert(State &s, uint32_t type, uint32_t severity, uint32_t value, uint32_t mask,
                const std::string &message);

// Held responses for BIDI_READ_PASSTHRU (at most port.maxheld).
void HoldResponse(State &s, uint32_t command, const std::vector<uint8_t> &bytes);
using bidiwire::DecodeHex;
using bidiwire::EncodeHex;

} // namespace vprn

#endif
