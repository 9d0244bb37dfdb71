// The decoders' shared reader: bounded little-endian reads from the
// returned buffer, offset strings, label tables and the line formatter.
//
// Every read is checked against the buffer.  The first read that would
// reach past the end stops the decoding for good: the reader answers 0 from
// then on and every later line is dropped, so the lines written up to that
// point stay and nothing after them appears.
#ifndef PRNPROBE_BIDI_DECODE_H
#define PRNPROBE_BIDI_DECODE_H

#include "bidi/bidi.h"

#include <stdarg.h>
#include <stddef.h>

namespace bidi {

// One value of a label group, or one bit of a flag set.
struct Label {
    ULONG value;
    const char *text;
};

// A piece of text inside the buffer (or inside a range the host vouches
// for), ready for "%.*s".
struct Text {
    const char *p;
    int len;
};

class Decoder {
public:
    Decoder(const BIDILINESINK *sink, const BIDIDECODEENV *env, const BYTE *buf, size_t size);

    bool ok() const { return ok_; }
    size_t size() const { return size_; }

    // Formats one line into the 2000-character line buffer (cut at 1999)
    // and hands it to the sink; nothing once the decoding has stopped.
    void Line(const char *fmt, ...) __attribute__((format(printf, 2, 3)));

    // Fixed-width reads at a byte offset from the buffer start.
    ULONG U8(size_t off);
    ULONG U16(size_t off);
    ULONG U32(size_t off);
    // Checks that cb bytes from off lie in the buffer (stops otherwise).
    bool Need(size_t off, size_t cb);
    // The cb bytes from off, or null (decoding stopped) when they do not
    // all lie in the buffer.
    const BYTE *Bytes(size_t off, size_t cb) { return Need(off, cb) ? buf_ + off : nullptr; }

    // The zero-terminated string at a byte offset from the buffer start;
    // a string without its zero ends at the buffer end.  An offset at or
    // past the end stops the decoding.
    Text StrAt(size_t off);
    // The same, cut at cchMax characters (fixed character fields).
    Text StrAt(size_t off, size_t cchMax);
    // An offset field: 0 gives "NULL", anything else StrAt(base + off).
    Text OffsetStr(size_t base, ULONG off);
    // An address field (PRTALERT): 0 gives "NULL"; an address inside the
    // buffer or inside a range of the environment gives the string there,
    // bounded by the end of that area; any other address gives no text
    // (valid is false) and the caller shows the number only.
    Text AddressStr(ULONG addr, bool *valid);

    // The one label of a value group, if the value has one.
    void LabelOf(ULONG value, const Label *table, size_t count);
    // One line per set bit that has a text, in the table's (ascending) order.
    void BitLines(ULONG value, const Label *table, size_t count);

    // The port-status text lookup of the environment.
    LONG LoadString(ULONG id, LONG cchMax, PSZ buffer);

private:
    const BIDILINESINK *sink_;
    const BIDIDECODEENV *env_;
    const BYTE *buf_;
    size_t size_;
    bool ok_ = true;
};

template <size_t N> inline void LabelOf(Decoder &d, ULONG value, const Label (&table)[N]) {
    d.LabelOf(value, table, N);
}
template <size_t N> inline void BitLines(Decoder &d, ULONG value, const Label (&table)[N]) {
    d.BitLines(value, table, N);
}

// Signed decimal as the program's %d and %ld print a 32-bit field.
inline LONG S(ULONG v) { return static_cast<LONG>(v); }

// The decoders of each family; each writes its title line first.
// Part of the result window itself (decode_query.cpp):
void DecodeReadPassthru(Decoder &d);
void DecodePort(Decoder &d);
void DecodeSw(Decoder &d);
void DecodeJobId(Decoder &d);
void DecodeResponseFmt(Decoder &d);
void DecodeReadAlert(Decoder &d);
void DecodeConverterInfo(Decoder &d);
void DecodeSpoolerVersion(Decoder &d);
void DecodeGetPortFromQ(Decoder &d);
void DecodePortStatus(Decoder &d);
void DecodePortDescription(Decoder &d);
void DecodeSplQueryPort(Decoder &d);
void DecodeDriverVersion(Decoder &d);
void DecodeGreVersion(Decoder &d);
void DecodeDestQ(Decoder &d);
void DecodeSepTray(Decoder &d);
void DecodeDrvSyncTime(Decoder &d);
void DecodeCopyJobDriver(Decoder &d);
void DecodeDriverList(Decoder &d);
// Device capabilities (decode_caps.cpp):
void DecodeDevice(Decoder &d);
void DecodeInterpreters(Decoder &d);
void DecodeInputBins(Decoder &d);
void DecodeOutputBins(Decoder &d);
void DecodeFonts(Decoder &d);
void DecodeJobsComplete(Decoder &d);
void DecodeJobsQueued(Decoder &d);
void DecodeStorage(Decoder &d);
// Status and alerts (decode_status.cpp):
void DecodeStatus(Decoder &d);
void DecodeWaitAlert(Decoder &d);

// The label of a form size ("{Invalid}" for a code the table lacks).
const char *FormSizeLabel(ULONG formSize);

} // namespace bidi

#endif
