// NPAP packets as a converter reads them off the wire: the packet frame
// and the answer a reply carries.  A packet that decodes encodes back to
// the same bytes, and so does the answer it carries.
#include <npap.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    vprn::npap::Packet p;
    if (!vprn::npap::Decode(data, size, p))
        return 0;
    if (vprn::npap::Encode(p) != std::vector<uint8_t>(data, data + size))
        abort();
    vprn::BidiAnswer a;
    if (vprn::npap::DecodeAnswer(p.payload, a) && vprn::npap::EncodeAnswer(a) != p.payload)
        abort();
    return 0;
}
