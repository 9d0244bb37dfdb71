// NPAP packets and the answers they carry, as both ends of the wire read
// and write them (no printer state here: the fuzz target builds this alone).
#include "npap.h"

namespace vprn::npap {

namespace {

using bidiwire::Le16;
using bidiwire::Le32;
using bidiwire::PutLe16;
using bidiwire::PutLe32;

// Makes all bytes of a packet, check byte included, add up to 0 modulo 256. Bytes adding up to
// 0x1F0 leave 0xF0 in sum and give 0x10; a sum of 0 gives 0x100, which the cast turns into 0.
uint8_t checkByte(const uint8_t *data, size_t cb) {
    uint8_t sum = 0;
    for (size_t i = 0; i < cb; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    return static_cast<uint8_t>(0x100 - sum);
}

bool knownKind(uint8_t k) { return k == kQuery || k == kSet || k == kReply; }

// Reading a serialised answer, never past its end.
struct Reader {
    // A reference, not a copy: the vector must outlive the reader.
    const std::vector<uint8_t> &b;
    size_t at = 0;
    // Once false it stays false, so a caller may read several values and test it once at the end;
    // a failed read gives 0 and does not move on.
    bool ok = true;
    uint32_t u32() {
        if (at + 4 > b.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = Le32(b.data() + at);
        at += 4;
        return v;
    }
    uint8_t u8() {
        if (at + 1 > b.size()) {
            ok = false;
            return 0;
        }
        return b[at++];
    }
    bool bytes(size_t n, std::vector<uint8_t> &out) {
        // Comparing n with what is left, rather than at + n with the size, cannot overflow for a
        // huge length; at never passes the size, so the subtraction cannot wrap.
        if (!ok || n > b.size() - at) {
            ok = false;
            return false;
        }
        out.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        at += n;
        return true;
    }
};

// Layout: length and bytes of the fixed part, the number of strings, then offset, length and bytes
// of each. Eight fixed bytes with the string "AB" at offset 4 take 4+8+4+4+4+2 = 26 bytes.
// getPiece must read the same order.
void putPiece(std::vector<uint8_t> &b, const Piece &p) {
    PutLe32(b, static_cast<uint32_t>(p.fixed.size()));
    b.insert(b.end(), p.fixed.begin(), p.fixed.end());
    PutLe32(b, static_cast<uint32_t>(p.strings.size()));
    for (const auto &[off, s] : p.strings) {
        PutLe32(b, static_cast<uint32_t>(off));
        PutLe32(b, static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
}

bool getPiece(Reader &r, Piece &p) {
    uint32_t n = r.u32();
    // A length that could not be read comes back as 0, but bytes() still fails then because ok is
    // already false.
    if (!r.bytes(n, p.fixed))
        return false;
    uint32_t count = r.u32();
    if (!r.ok || count > kMaxPayload)
        return false;
    p.strings.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t off = r.u32();
        uint32_t len = r.u32();
        // With 8 fixed bytes, offset 4 passes and offset 5 does not, since only 3 bytes follow it.
        // The test against the size comes first so that the subtraction cannot wrap.
        std::vector<uint8_t> s;
        // A string field lies wholly inside the fixed part.
        if (!r.bytes(len, s) || off > p.fixed.size() || p.fixed.size() - off < 4)
            return false;
        p.strings.emplace_back(off, std::string(s.begin(), s.end()));
    }
    return r.ok;
}

} // namespace

// Bytes 8 to 15 depend on the kind, but both forms fill all eight, so the payload length is always
// at byte 16. Decode refuses a payload longer than kMaxPayload.
std::vector<uint8_t> Encode(const Packet &p) {
    std::vector<uint8_t> b;
    b.reserve(kOverhead + p.payload.size());
    b.push_back(kStart);
    b.push_back(p.kind);
    PutLe16(b, p.seq);
    PutLe32(b, p.command);
    if (p.kind == kReply) {
        PutLe32(b, p.rc);
        PutLe32(b, p.needed);
    } else {
        b.push_back(p.type);
        b.push_back(p.flags);
        PutLe16(b, 0);
        PutLe32(b, 0);
    }
    PutLe32(b, static_cast<uint32_t>(p.payload.size()));
    b.insert(b.end(), p.payload.begin(), p.payload.end());
    // Must come last: it covers every byte before it, header and payload.
    b.push_back(checkByte(b.data(), b.size()));
    return b;
}

bool LooksLikePacket(const uint8_t *data, size_t cb) {
    return data != nullptr && cb >= kOverhead && data[0] == kStart && knownKind(data[1]);
}

// Use p only after true: the reserved bytes are tested when part of it is already filled in.
bool Decode(const uint8_t *data, size_t cb, Packet &p) {
    if (!LooksLikePacket(data, cb))
        return false;
    uint32_t n = Le32(data + 16);
    // The length must match exactly, so a packet with bytes after it is refused as well as a cut
    // one.
    if (n > kMaxPayload || cb != kOverhead + n || checkByte(data, cb - 1) != data[cb - 1])
        return false;
    p.kind = data[1];
    p.seq = static_cast<uint16_t>(Le16(data + 2));
    p.command = Le32(data + 4);
    if (p.kind == kReply) {
        p.rc = Le32(data + 8);
        p.needed = Le32(data + 12);
        p.type = p.flags = 0;
    } else {
        // The reserved bytes of a request are 0.
        for (size_t i = 10; i < 16; ++i)
            if (data[i] != 0)
                return false;
        p.type = data[8];
        p.flags = data[9];
        p.rc = p.needed = 0;
    }
    p.payload.assign(data + kHeader, data + kHeader + n);
    return true;
}

std::vector<uint8_t> EncodeAnswer(const BidiAnswer &a) {
    std::vector<uint8_t> b;
    switch (a.kind) {
    case BidiAnswer::Raw:
        b.push_back(0);
        PutLe32(b, static_cast<uint32_t>(a.raw.size()));
        b.insert(b.end(), a.raw.begin(), a.raw.end());
        break;
    case BidiAnswer::Single:
        b.push_back(1);
        putPiece(b, a.single);
        break;
    case BidiAnswer::List:
        b.push_back(2);
        // The total and the number of entries carried are sent separately, so the two may differ.
        PutLe32(b, a.cTotal);
        PutLe32(b, static_cast<uint32_t>(a.entries.size()));
        for (const auto &e : a.entries)
            putPiece(b, e);
        break;
    }
    return b;
}

// The first byte picks the form, as EncodeAnswer wrote it. After false, a may hold part of an
// answer.
bool DecodeAnswer(const std::vector<uint8_t> &bytes, BidiAnswer &a) {
    Reader r{bytes};
    a = BidiAnswer{};
    switch (r.u8()) {
    case 0:
        a.kind = BidiAnswer::Raw;
        r.bytes(r.u32(), a.raw);
        break;
    case 1:
        a.kind = BidiAnswer::Single;
        if (!getPiece(r, a.single))
            return false;
        break;
    case 2: {
        a.kind = BidiAnswer::List;
        a.cTotal = r.u32();
        uint32_t n = r.u32();
        // The bound must come before resize, which would otherwise allocate whatever count the
        // bytes claim.
        if (!r.ok || n > kMaxPayload)
            return false;
        a.entries.resize(n);
        for (auto &e : a.entries)
            if (!getPiece(r, e))
                return false;
        break;
    }
    default:
        return false;
    }
    // Bytes left over after the answer make it bad too; this also catches a raw answer whose
    // length or bytes ran short.
    return r.ok && r.at == bytes.size();
}

} // namespace vprn::npap
