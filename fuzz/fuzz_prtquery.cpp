// DisplayPrtQuery's decoding over every command: arbitrary return codes,
// types, lengths (cbNeeded) and buffer contents.
//
// Input: a selector byte, cbNeeded (4 bytes), rc (4), ulType (1), then the
// buffer's bytes.  Selector bit 7 chooses the buffer: clear, the program's
// own 4096-byte buffer (the bytes from its start, zero after them); set, a
// buffer of exactly the remaining bytes, so that the sanitizer sees the
// first byte read past any end.  The low bits pick the command.
#include "fuzz_common.h"

#include <vector>

namespace {

const ULONG kCommands[] = {
    BIDI_READ_PASSTHRU, BIDI_Q_PORT,          BIDI_Q_SW,           BIDI_Q_DEVICE,
    BIDI_Q_INTERPRETER, BIDI_Q_INPUTBINS,     BIDI_Q_OUTPUTBINS,   BIDI_Q_FONTS,
    BIDI_Q_JOBS_COMPLETE, BIDI_Q_JOBS_QUEUED, BIDI_Q_STATUS,       BIDI_WAIT_ALERT,
    BIDI_Q_JOBID,       BIDI_Q_RESPONSE_FMT,  BIDI_READ_ALERT,     BIDI_Q_CONVERTER_INFO,
    BIDI_Q_SPOOLER_VERSION, BIDI_Q_STORAGE,   BIDI_GETPORTFROMQ,   BIDI_Q_PORTSTATUS,
    BIDI_GET_PORT_DESCRIPTION, BIDI_SPLQUERYPORT, BIDI_GET_DRIVER_VERSION, BIDI_GET_GRE_VERSION,
    BIDI_GET_DEST_Q,    BIDI_GET_SEPTRAY_SUPPORT, BIDI_GET_DRVSYNC_TIME, BIDI_GET_COPYJOBDRIVER,
    SPLR_ENUM_PRINT_DRIVERS, SPLR_ENUM_PORT_DRIVERS, BIDI_Q_OPTIONS, 0xFFFFFFFF,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in{data, size};
    ULONG selector = in.take(1);
    ULONG cbNeeded = in.take(4);
    ULONG rc = in.take(4);
    ULONG ulType = in.take(1);
    ULONG cmd = kCommands[(selector & 0x7F) % (sizeof kCommands / sizeof kCommands[0])];

    std::vector<BYTE> buf;
    if (selector & 0x80) {
        buf.assign(in.p, in.p + in.n);
    } else {
        buf.assign(BIDI_QUERY_BUFFER_SIZE, 0);
        memcpy(buf.data(), in.p, in.n < buf.size() ? in.n : buf.size());
    }
    // An empty vector has no storage: give the decoder a real pointer with
    // no readable bytes behind it.
    BYTE *p = buf.empty() ? nullptr : buf.data();
    std::vector<BYTE> none(1);
    if (!p)
        p = none.data();

    size_t lines = 0;
    BIDILINESINK sink = {fuzz::CheckLine, &lines};
    BIDIDECODEENV env = {fuzz::CarelessLoadString, nullptr, nullptr, 0};
    DecodePrtQuery(&sink, &env, cmd, p, buf.size(), cbNeeded, rc, "SRV", (selector & 0x40) ? nullptr : "LPT1",
                   ulType);
    return 0;
}
