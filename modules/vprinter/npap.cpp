// The virtual printer's side of NPAP: request packets taken, replies
// queued for the converter of the process.
#include "npap.h"

#include <calyx/kernel.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>

namespace vprn::npap {

namespace {

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// The reply queue: what the printers have answered and the converters of
// this process have not read yet, per host root and port.

struct Reply {
    // Copied from the request; TakeReply and TakeReplies match on it alone, and the three replies
    // to BIDI_INIT_PROTCNV share one number.
    uint16_t seq;
    // Until this moment the reply counts as still under way. The steady clock keeps a change of
    // the system time from moving it.
    Clock::time_point due;
    std::vector<uint8_t> bytes;
};

// Replies that nobody collects would otherwise pile up for the life of the process; the 65th reply
// on a port pushes out the oldest.
constexpr size_t kMaxQueued = 64;

// Guards g_replies; the helpers that touch the map take it themselves, so hold it nowhere around a
// call to them.
std::mutex g_lock;
std::map<std::string, std::deque<Reply>> g_replies;

// The root is part of the key, so the same port under two host roots has two separate queues; a
// null root counts as empty text.
std::string queueKey(const std::string &port) {
    const char *root = CalyxHostRoot();
    return std::string(root != nullptr ? root : "") + "|" + UpperName(port);
}

// The due time is fixed and the packet encoded before the lock is taken, so the lock covers the
// queue work alone.
void queueReply(const std::string &port, const Packet &p, uint32_t delayMs) {
    Reply r{p.seq, Clock::now() + std::chrono::milliseconds(delayMs), Encode(p)};
    std::lock_guard<std::mutex> g(g_lock);
    auto &q = g_replies[queueKey(port)];
    q.push_back(std::move(r));
    while (q.size() > kMaxQueued)
        q.pop_front();
}

// The answer goes in only with NO_ERROR; after a failure needed stays 0 and the payload empty, and
// the receiver has rc to go by.
Packet replyTo(const Packet &req, uint32_t command, APIRET rc, const BidiAnswer *a) {
    Packet r;
    r.kind = kReply;
    r.seq = req.seq;
    r.command = command;
    r.rc = rc;
    if (a != nullptr && rc == NO_ERROR) {
        r.needed = static_cast<uint32_t>(FullSize(*a));
        r.payload = EncodeAnswer(*a);
    }
    return r;
}

} // namespace

// The return value tells only how the packet was taken. When a query wants a reply, its own error
// travels in the reply's rc and the caller here still gets NO_ERROR.
APIRET Receive(const std::string &port, const std::vector<uint8_t> &packet) {
    Packet req;
    if (!Decode(packet.data(), packet.size(), req) || req.kind == kReply)
        return ERROR_INVALID_DATA;
    State st;
    APIRET rc = Load(port, st);
    if (rc != NO_ERROR)
        return rc;
    // A printer that does not respond takes the bytes and answers nothing.
    if (st.num("responding") == 0)
        return NO_ERROR;
    uint32_t delay = st.num("delay");
    if (req.kind == kSet) {
        if (req.command == BIDI_INIT_PROTCNV) {
            // The converter starts: the printer describes itself.
            for (uint32_t c : {BIDI_Q_PORT, BIDI_Q_SW, BIDI_Q_DEVICE}) {
                // A failed query still queues its reply, with the code and no payload, so three
                // replies follow whatever each answer is.
                BidiAnswer a;
                APIRET qrc = Query(port, c, {}, a);
                queueReply(port, replyTo(req, c, qrc, &a), delay);
            }
            return NO_ERROR;
        }
        Set(port, req.command, req.payload);
        return NO_ERROR;
    }
    // A query that wants no reply leaves its answer held for
    // BIDI_READ_PASSTHRU, as a query sent raw does.
    if ((req.flags & kWantReply) == 0)
        return IsPrinterQuery(req.command) ? Send(port, req.command, req.payload) : ERROR_INVALID_FUNCTION;
    // The wrapper test comes first, so a request without the wrapper gets ERROR_INFO_NOT_AVAIL
    // even when its command is unknown.
    BidiAnswer a;
    if (req.type == TYPE_WITHOUT_WRAPPER && (st.num("sw.job") & PRTSW_JOB_WRAPPER_REQUIRED) != 0)
        rc = ERROR_INFO_NOT_AVAIL;
    else if (!IsPrinterQuery(req.command))
        rc = ERROR_INVALID_FUNCTION;
    else
        rc = Query(port, req.command, req.payload, a);
    queueReply(port, replyTo(req, req.command, rc, &a), delay);
    return NO_ERROR;
}

bool TakeReply(const std::string &port, uint16_t seq, std::vector<uint8_t> &out, bool *pfPending) {
    std::lock_guard<std::mutex> g(g_lock);
    if (pfPending)
        *pfPending = false;
    auto it = g_replies.find(queueKey(port));
    if (it == g_replies.end())
        return false;
    auto now = Clock::now();
    for (auto r = it->second.begin(); r != it->second.end(); ++r) {
        if (r->seq != seq)
            continue;
        // The first reply with this number decides: while it is not due, later ones with the same
        // number are not looked at.
        if (r->due > now) {
            if (pfPending)
                *pfPending = true;
            return false;
        }
        out = std::move(r->bytes);
        it->second.erase(r);
        return true;
    }
    return false;
}

std::vector<std::vector<uint8_t>> TakeReplies(const std::string &port, const std::vector<uint16_t> &seqs) {
    std::vector<std::vector<uint8_t>> out;
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_replies.find(queueKey(port));
    if (it == g_replies.end())
        return out;
    auto now = Clock::now();
    // The order is that of the queue, not of seqs, and replies not yet due stay for a later call.
    // The iterator moves either by erase or by the increment, never both.
    for (auto r = it->second.begin(); r != it->second.end();) {
        bool wanted = false;
        for (uint16_t s : seqs)
            wanted = wanted || s == r->seq;
        if (wanted && r->due <= now) {
            out.push_back(std::move(r->bytes));
            r = it->second.erase(r);
        } else {
            ++r;
        }
    }
    return out;
}

void ForgetReplies() {
    std::lock_guard<std::mutex> g(g_lock);
    g_replies.clear();
}

} // namespace vprn::npap
