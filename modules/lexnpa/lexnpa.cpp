// LEXNPA.CNV, the protocol converter of the NPAP packet protocol.
//
// SPLPROTSENDCMD turns a BIDI command into one NPAP request packet and
// sends it through the send-command entry it is handed (a port driver's
// SPLPDSENDCMD, or a program's stand-in of the same shape).  A query given
// an answer area is then answered: from the converter's own cache of
// printer answers, or from the printer's reply packet, which the converter
// waits for as long as the BIDI type allows (TYPE_SHORT_WAIT the port's
// short wait, the other types the long one).  SPLPROTXLATECMD turns one
// reply of the printer (an NPAP reply packet, or a plain reply text) into
// the BIDI answer.  docs/converter.md describes the protocol, the types and
// the settings file C:\CALYX\LEXNPA.INI.
//
// Every pointer and length handed to an entry point is checked before it
// is used (the kernel's checked copy): a bad one answers
// ERROR_INVALID_PARAMETER.
#include <calyx/kernel.h>
#include <calyx/module.h>
#include <calyx/protcnv.h>
#include <npap.h>
#include <vprinter.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using vprn::BidiAnswer;
namespace npap = vprn::npap;

constexpr ULONG kMaxInput = 65536;
constexpr size_t kPortNameChars = 259;
constexpr ULONG kDefaultShortWait = 500; // ms
constexpr ULONG kDefaultLongWait = 3000; // ms
constexpr ULONG kMaxWait = 10000;        // ms, the bound of any wait
constexpr ULONG kPollMs = 5;
constexpr ULONG kRetryMs = 25;

// Options the converter hands the send entry: the data channel always (so
// that commands go on while a job streams), and FLG_SYNCH when it waits for
// the printer's reply.
constexpr ULONG kOptionsSend = FLG_DATACHANNEL;
constexpr ULONG kOptionsReply = FLG_DATACHANNEL | FLG_SYNCH;

// ---------------------------------------------------------------------------
// Checked access to the caller's memory.

bool readString(PSZ psz, std::string &out) {
    out.clear();
    if (psz == nullptr)
        return false;
    for (size_t i = 0; i <= kPortNameChars; ++i) {
        char c;
        if (!CalyxCopyChecked(&c, psz + i, 1))
            return false;
        if (c == '\0')
            return true;
        out += c;
    }
    return false;
}

bool readIn(PVOID p, ULONG cb, std::vector<uint8_t> &in) {
    in.clear();
    if (cb == 0)
        return true;
    if (p == nullptr || cb > kMaxInput)
        return false;
    in.resize(cb);
    return CalyxCopyChecked(in.data(), p, cb) != FALSE;
}

bool readUlong(PULONG p, ULONG &v) { return p != nullptr && CalyxCopyChecked(&v, p, sizeof v) != FALSE; }
bool writeUlong(PULONG p, ULONG v) { return p != nullptr && CalyxCopyChecked(p, &v, sizeof v) != FALSE; }
bool writeOut(PVOID p, const std::vector<uint8_t> &b) {
    return b.empty() || (p != nullptr && CalyxCopyChecked(p, b.data(), b.size()) != FALSE);
}

// ---------------------------------------------------------------------------
// Settings: C:\CALYX\LEXNPA.INI, "PORT.SHORTWAIT = ms" and "PORT.LONGWAIT".

ULONG waitOf(const std::string &port, const char *key, ULONG def) {
    std::string path = vprn::HostPath("C:\\CALYX\\LEXNPA.INI");
    vprn::KeyValues kv;
    if (path.empty() || !vprn::ReadKeyValues(path, kv))
        return def;
    auto it = kv.find(vprn::UpperName(port) + "." + key);
    uint64_t v = 0;
    if (it == kv.end() || !vprn::ParseNumber(it->second, v))
        return def;
    return static_cast<ULONG>(std::min<uint64_t>(v, kMaxWait));
}

// ---------------------------------------------------------------------------
// What the converter keeps per port (and host root) in this process.

struct PortState {
    std::map<std::string, BidiAnswer> cache;
    std::vector<uint16_t> initSeqs;           // BIDI_INIT_PROTCNV requests whose replies fill the cache
    std::map<uint16_t, std::string> late;     // timed-out queries: their replies still go to the cache
};

std::mutex g_lock;
std::map<std::string, PortState> g_ports;
std::atomic<uint32_t> g_seq{1};

std::string portKey(const std::string &port) {
    const char *root = CalyxHostRoot();
    return std::string(root != nullptr ? root : "") + "|" + vprn::UpperName(port);
}

std::string cacheKey(ULONG command, const std::vector<uint8_t> &in) {
    std::string k = std::to_string(command) + ":";
    k.append(reinterpret_cast<const char *>(in.data()), in.size());
    return k;
}

uint16_t nextSeq() {
    uint16_t s = static_cast<uint16_t>(g_seq.fetch_add(1));
    return s != 0 ? s : static_cast<uint16_t>(g_seq.fetch_add(1));
}

bool takesFromPrinter(ULONG command) { return command == BIDI_WAIT_ALERT || command == BIDI_READ_PASSTHRU; }
bool isQuery(ULONG command) { return command >= 0x8000 && command <= 0x8FFF; }

// Replies that arrived for the port's start or after their query gave up
// go into the cache.
void drain(const std::string &port) {
    std::vector<uint16_t> seqs;
    std::string key = portKey(port);
    {
        std::lock_guard<std::mutex> g(g_lock);
        PortState &ps = g_ports[key];
        seqs = ps.initSeqs;
        for (const auto &[s, k] : ps.late)
            seqs.push_back(s);
    }
    if (seqs.empty())
        return;
    auto replies = npap::TakeReplies(port, seqs);
    std::lock_guard<std::mutex> g(g_lock);
    PortState &ps = g_ports[key];
    for (const auto &bytes : replies) {
        npap::Packet p;
        BidiAnswer a;
        if (!npap::Decode(bytes.data(), bytes.size(), p) || p.kind != npap::kReply || p.rc != NO_ERROR ||
            !npap::DecodeAnswer(p.payload, a))
            continue;
        auto late = ps.late.find(p.seq);
        if (late != ps.late.end()) {
            ps.cache[late->second] = a;
            ps.late.erase(late);
        } else {
            ps.cache[cacheKey(p.command, {})] = a;
        }
    }
}

APIRET send(PFNSPLPDSENDCMD pfnSend, std::vector<char> &name, ULONG options, const npap::Packet &p) {
    std::vector<uint8_t> bytes = npap::Encode(p);
    return pfnSend(name.data(), options, p.command, bytes.data(), static_cast<ULONG>(bytes.size()));
}

// Sends a query and waits for its reply: 0 with the answer, the printer's
// code, the send entry's code or ERROR_TIMEOUT.
APIRET askPrinter(PFNSPLPDSENDCMD pfnSend, const std::string &port, ULONG type, ULONG command,
                  const std::vector<uint8_t> &in, ULONG waitMs, bool toCache, BidiAnswer &answer) {
    std::vector<char> name(port.begin(), port.end());
    name.push_back(0);
    auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        npap::Packet req;
        req.kind = npap::kQuery;
        req.seq = nextSeq();
        req.command = command;
        req.type = static_cast<uint8_t>(type);
        req.flags = npap::kWantReply;
        req.payload = in;
        APIRET rc = send(pfnSend, name, kOptionsReply, req);
        if (rc != NO_ERROR)
            return rc;
        std::vector<uint8_t> bytes;
        bool got = false;
        for (;;) {
            if (npap::TakeReply(port, req.seq, bytes)) {
                got = true;
                break;
            }
            if (Clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        if (!got) {
            if (toCache && !takesFromPrinter(command)) {
                std::lock_guard<std::mutex> g(g_lock);
                PortState &ps = g_ports[portKey(port)];
                if (ps.late.size() < 64)
                    ps.late[req.seq] = cacheKey(command, in);
            }
            return ERROR_TIMEOUT;
        }
        npap::Packet reply;
        if (!npap::Decode(bytes.data(), bytes.size(), reply) || reply.kind != npap::kReply)
            return ERROR_INVALID_DATA;
        // An alert or pass-through answer may come while the wait lasts.
        if (reply.rc == ERROR_INFO_NOT_AVAIL && takesFromPrinter(command)) {
            if (Clock::now() >= deadline)
                return ERROR_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
            continue;
        }
        if (reply.rc != NO_ERROR)
            return reply.rc;
        if (!npap::DecodeAnswer(reply.payload, answer))
            return ERROR_INVALID_DATA;
        if (toCache) {
            std::lock_guard<std::mutex> g(g_lock);
            g_ports[portKey(port)].cache[cacheKey(command, in)] = answer;
        }
        return NO_ERROR;
    }
}

// The converter's own answer to BIDI_Q_CONVERTER_INFO.
BidiAnswer converterInfo() {
    vprn::Writer b;
    b.U32(0x00010000); // ulBaseVersion 1.0
    b.U32(0);
    b.U32(0);
    b.U32(0); // no extension
    b.U32(0);
    b.U32(0);
    BidiAnswer a;
    a.kind = BidiAnswer::Single;
    a.single.fixed = b.b;
    a.single.strings = {{4, "LEXNPA"}, {8, "NPAP packet protocol converter"}};
    return a;
}

// Packs an answer into the caller's area as the size negotiation of every
// BIDI query does.
ULONG answerInto(const BidiAnswer &a, ULONG cbOut, PVOID pOutData, PULONG pcbOutData) {
    std::vector<uint8_t> out;
    uint32_t needed = 0;
    APIRET rc = vprn::Fit(a, cbOut, out, &needed);
    if (!writeOut(pOutData, out) || !writeUlong(pcbOutData, needed))
        return ERROR_INVALID_PARAMETER;
    return rc;
}

// ---------------------------------------------------------------------------
// The entry points.

ULONG APIENTRY SplProtSendCmd(PSZ pszPortName, ULONG ulType, ULONG ulCommand, PFN pfnPdSendCmd,
                              PFN pfnBaseProtSendCmd, PVOID pInData, ULONG cbInData, PVOID pOutData,
                              PULONG pcbOutData) {
    (void)pfnBaseProtSendCmd; // LEXNPA is a base converter: it needs no other
    std::string port;
    if (!readString(pszPortName, port) || port.empty())
        return ERROR_INVALID_PARAMETER;
    if (ulType > TYPE_WITHOUT_WRAPPER || pfnPdSendCmd == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> in;
    if (!readIn(pInData, cbInData, in))
        return ERROR_INVALID_PARAMETER;
    // An answer area is given by its address; its size may be 0 (the first
    // call of the size negotiation).
    bool area = pOutData != nullptr;
    ULONG cbOut = 0;
    if (area && (!readUlong(pcbOutData, cbOut) || !writeUlong(pcbOutData, cbOut)))
        return ERROR_INVALID_PARAMETER;
    auto pfnSend = reinterpret_cast<PFNSPLPDSENDCMD>(reinterpret_cast<void (*)(void)>(pfnPdSendCmd));
    std::vector<char> name(port.begin(), port.end());
    name.push_back(0);
    drain(port);

    if (ulCommand == BIDI_INIT_PROTCNV) {
        // The port record of the port the converter starts on.
        if (in.size() < sizeof(PRTPORT))
            return ERROR_INVALID_PARAMETER;
        npap::Packet req;
        req.kind = npap::kSet;
        req.seq = nextSeq();
        req.command = ulCommand;
        req.type = static_cast<uint8_t>(ulType);
        req.payload = in;
        {
            std::lock_guard<std::mutex> g(g_lock);
            PortState &ps = g_ports[portKey(port)];
            ps.cache.clear();
            ps.late.clear();
            ps.initSeqs.push_back(req.seq);
            if (ps.initSeqs.size() > 4)
                ps.initSeqs.erase(ps.initSeqs.begin());
        }
        return send(pfnSend, name, kOptionsSend, req);
    }

    if (!isQuery(ulCommand) || !area) {
        // Set commands, and queries sent with no answer area, go to the
        // printer as they are; nothing is read back.
        npap::Packet req;
        req.kind = isQuery(ulCommand) ? npap::kQuery : npap::kSet;
        req.seq = nextSeq();
        req.command = ulCommand;
        req.type = static_cast<uint8_t>(ulType);
        req.payload = in;
        return send(pfnSend, name, kOptionsSend, req);
    }

    if (ulCommand == BIDI_Q_CONVERTER_INFO)
        return answerInto(converterInfo(), cbOut, pOutData, pcbOutData);

    std::string key = cacheKey(ulCommand, in);
    BidiAnswer answer;
    bool have = false;
    {
        std::lock_guard<std::mutex> g(g_lock);
        PortState &ps = g_ports[portKey(port)];
        auto it = ps.cache.find(key);
        bool fromCache = ulType == TYPE_CACHE_ONLY ||
                         ((ulType == TYPE_SHORT_WAIT || ulType == TYPE_LONG_WAIT) && !vprn::IsVolatileQuery(ulCommand));
        if (fromCache && it != ps.cache.end()) {
            answer = it->second;
            have = true;
        }
    }
    if (!have) {
        if (ulType == TYPE_CACHE_ONLY) {
            writeUlong(pcbOutData, 0);
            return ERROR_INFO_NOT_AVAIL;
        }
        ULONG wait = ulType == TYPE_SHORT_WAIT ? waitOf(port, "SHORTWAIT", kDefaultShortWait)
                                               : waitOf(port, "LONGWAIT", kDefaultLongWait);
        APIRET rc = askPrinter(pfnSend, port, ulType, ulCommand, in, wait, ulType != TYPE_WITHOUT_WRAPPER, answer);
        if (rc != NO_ERROR) {
            writeUlong(pcbOutData, 0);
            return rc;
        }
    }
    return answerInto(answer, cbOut, pOutData, pcbOutData);
}

ULONG APIENTRY SplProtXlateCmd(PSZ pszPortName, ULONG ulType, PVOID pInData, ULONG cbInData,
                               PPDALERTINFO pAlertInfo, PVOID pOutData, PULONG pcbOutData) {
    std::string port;
    if (!readString(pszPortName, port))
        return ERROR_INVALID_PARAMETER;
    if (ulType > TYPE_WITHOUT_WRAPPER || cbInData < sizeof(ULONG) || cbInData > kMaxInput + sizeof(ULONG))
        return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> in;
    ULONG cbOut = 0;
    if (!readIn(pInData, cbInData, in) || !readUlong(pcbOutData, cbOut) || !writeUlong(pcbOutData, cbOut))
        return ERROR_INVALID_PARAMETER;
    if (cbOut != 0 && pOutData == nullptr)
        return ERROR_INVALID_PARAMETER;
    ULONG command = in[0] | in[1] << 8 | in[2] << 16 | ULONG(in[3]) << 24;
    const uint8_t *reply = in.data() + sizeof(ULONG);
    size_t cbReply = in.size() - sizeof(ULONG);

    PDALERTINFO info;
    info.ulVersion = 1;
    info.ulFlags = (command == BIDI_WAIT_ALERT || command == BIDI_READ_ALERT) ? PDALERT_IS_ALERT : 0;
    info.ulCommand = command;
    if (pAlertInfo != nullptr && !CalyxCopyChecked(pAlertInfo, &info, sizeof info))
        return ERROR_INVALID_PARAMETER;

    BidiAnswer answer;
    npap::Packet p;
    if (npap::Decode(reply, cbReply, p)) {
        // A reply packet: the printer's code, or its answer.
        if (p.kind != npap::kReply)
            return ERROR_INVALID_DATA;
        if (p.rc != NO_ERROR) {
            writeUlong(pcbOutData, 0);
            return p.rc;
        }
        if (!npap::DecodeAnswer(p.payload, answer))
            return ERROR_INVALID_DATA;
    } else if (npap::LooksLikePacket(reply, cbReply)) {
        return ERROR_INVALID_DATA; // a cut or damaged packet
    } else {
        // A plain reply text: its characters, up to its terminator (which
        // is not part of the answer), pass through as they are.
        size_t n = 0;
        while (n < cbReply && reply[n] != 0)
            ++n;
        answer.kind = BidiAnswer::Raw;
        answer.raw.assign(reply, reply + n);
    }
    return answerInto(answer, cbOut, pOutData, pcbOutData);
}

const CALYXEXPORT kEntries[] = {
    CALYX_EXPORT_ENTRY(CNV_ORD_SPLPROTSENDCMD, "SPLPROTSENDCMD", SplProtSendCmd),
    CALYX_EXPORT_ENTRY(CNV_ORD_SPLPROTXLATECMD, "SPLPROTXLATECMD", SplProtXlateCmd),
};

} // namespace

CALYX_EXPORT_TABLE(kEntries);
