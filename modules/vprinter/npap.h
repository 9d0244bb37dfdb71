// NPAP, the packet protocol of the converter LEXNPA.CNV, on both ends of
// the wire: the packets themselves (shared by the converter and the
// printer), and the virtual printer's side, which takes a request packet
// that reached it through its port driver and queues its reply packet for
// the converter to read.  docs/converter.md describes the protocol.
#ifndef VPRINTER_NPAP_H
#define VPRINTER_NPAP_H

#include "vprinter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vprn::npap {

constexpr uint8_t kStart = 0xA5;
constexpr uint8_t kQuery = 'Q';
constexpr uint8_t kSet = 'S';
constexpr uint8_t kReply = 'R';
constexpr size_t kHeader = 20;            // bytes before the payload
constexpr size_t kOverhead = kHeader + 1; // header and check byte
constexpr size_t kMaxPayload = 65536;

// Request flags (byte 9).
constexpr uint8_t kWantReply = 0x01;

struct Packet {
    uint8_t kind = 0;      // kQuery, kSet, kReply
    uint16_t seq = 0;      // the request's number; a reply carries its request's
    uint32_t command = 0;  // the BIDI command
    uint8_t type = 0;      // request: the BIDI type (0 to 4)
    uint8_t flags = 0;     // request: kWantReply
    uint32_t rc = 0;       // reply: the printer's code
    uint32_t needed = 0;   // reply: the whole answer's length
    std::vector<uint8_t> payload; // request: the BIDI input; reply: the answer (Encode/DecodeAnswer)
};

std::vector<uint8_t> Encode(const Packet &p);
// Answers true for a whole packet with a good check byte; false for
// anything else (a plain reply text, a cut or damaged packet).
bool Decode(const uint8_t *data, size_t cb, Packet &p);
// Does the data begin like a packet (start byte and a known kind)?
bool LooksLikePacket(const uint8_t *data, size_t cb);

// An answer as a reply carries it: its structure whole, so that the
// receiver can pack it into whatever buffer its caller gives.
std::vector<uint8_t> EncodeAnswer(const BidiAnswer &a);
bool DecodeAnswer(const std::vector<uint8_t> &bytes, BidiAnswer &a);

// ---------------------------------------------------------------------------
// The printer's side.

// A request packet sent to the printer on the port.  A query is answered
// by a reply queued after the printer's delay (one that wants no reply
// leaves its answer held for BIDI_READ_PASSTHRU); a set is carried out
// without a reply; BIDI_INIT_PROTCNV is
// answered by three replies with the port, software and device answers.
// A printer that does not respond queues nothing.  Answers 0 when the
// packet was taken, ERROR_INVALID_DATA for one that is not a good request.
APIRET Receive(const std::string &port, const std::vector<uint8_t> &packet);

// Takes the reply to request seq on the port once it has arrived: true
// with its bytes.  *pfPending (may be null) tells whether it is on its way.
bool TakeReply(const std::string &port, uint16_t seq, std::vector<uint8_t> &out, bool *pfPending = nullptr);
// The replies that have arrived on the port for any of the given requests
// (taken out of the queue), in order.
std::vector<std::vector<uint8_t>> TakeReplies(const std::string &port, const std::vector<uint16_t> &seqs);
// Forgets the replies queued in this process (all ports, every root).
void ForgetReplies();

} // namespace vprn::npap

#endif
