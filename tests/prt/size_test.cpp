// The size negotiation of PrtQuery, and arguments that are not the
// caller's memory.
#include "prt_fixture.h"

namespace prt {
namespace {

struct SizeCase {
    const char *device;
    ULONG command;
    uint32_t input; // one ULONG of input, or none when ~0
};

const SizeCase kSizeCases[] = {
    {"LPT1", BIDI_Q_PORT, ~0u},
    {"LPT1", BIDI_Q_DEVICE, ~0u},
    {"LPT1", BIDI_Q_INTERPRETER, 0},
    {"LPT1", BIDI_Q_FONTS, ~0u},
    {"LPT1", BIDI_Q_STATUS, 0xFF},
    {"VXQUEUE1", BIDI_GET_DRIVER_VERSION, ~0u},
    {"VXQUEUE1", BIDI_GETPORTFROMQ, 1},
    {"LPT1", BIDI_SPLQUERYPORT, 2},
    {"", SPLR_ENUM_PRINT_DRIVERS, ~0u},
};

TEST_F(PrtTest, NoBufferAsksForTheSizeAndThatSizeHoldsTheWholeAnswer) {
    for (const auto &c : kSizeCases) {
        SCOPED_TRACE(c.command);
        const void *in = c.input != ~0u ? &c.input : nullptr;
        ULONG cbIn = c.input != ~0u ? 4 : 0;
        Result whole = Query(c.device, TYPE_SHORT_WAIT, c.command, in, cbIn);
        ASSERT_EQ(whole.rc, NO_ERROR);
        Result probe = Query(c.device, TYPE_SHORT_WAIT, c.command, in, cbIn, 0);
        EXPECT_EQ(probe.rc, NERR_BufTooSmall);
        EXPECT_EQ(probe.cb, whole.cb);
        Result exact = Query(c.device, TYPE_SHORT_WAIT, c.command, in, cbIn, probe.cb);
        ASSERT_EQ(exact.rc, NO_ERROR);
        EXPECT_EQ(exact.cb, whole.cb);
        EXPECT_EQ(exact.buf, std::vector<uint8_t>(whole.buf.begin(), whole.buf.begin() + whole.cb));
    }
}

// A buffer one byte short gets part of a list (ERROR_MORE_DATA, as many
// whole entries as fit) or nothing of a structure (NERR_BufTooSmall); the
// length needed is the whole answer's; nothing is written past the buffer.
TEST_F(PrtTest, AShortBufferGetsWholeEntriesOrNothing) {
    struct {
        const char *device;
        ULONG command;
        APIRET rc;
        uint32_t returned; // entries in the part answered (lists)
        size_t countAt;    // where the list says how many it returned
    } cases[] = {
        {"LPT1", BIDI_Q_INTERPRETER, ERROR_MORE_DATA, 1, 4},
        {"LPT1", BIDI_Q_INPUTBINS, ERROR_MORE_DATA, 1, 4},
        {"LPT1", BIDI_Q_FONTS, ERROR_MORE_DATA, 2, 4},
        {"", SPLR_ENUM_PRINT_DRIVERS, ERROR_MORE_DATA, 1, 0},
        {"LPT1", BIDI_Q_PORT, NERR_BufTooSmall, 0, 0},
        {"LPT1", BIDI_Q_STATUS, NERR_BufTooSmall, 0, 0},
        {"LPT1", BIDI_GET_DEST_Q, NERR_BufTooSmall, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        Result whole = Query(c.device, TYPE_SHORT_WAIT, c.command);
        ASSERT_EQ(whole.rc, NO_ERROR);
        const char *device = c.device;
        // The caller's buffer, with guard bytes after the size it states.
        ULONG cb = whole.cb - 1;
        std::vector<uint8_t> buf(cb + 64, 0xAA);
        ULONG cbOut = cb;
        std::vector<char> dev(device, device + strlen(device) + 1);
        APIRET rc = PrtQuery(nullptr, dev.data(), TYPE_SHORT_WAIT, c.command, nullptr, 0, buf.data(), &cbOut);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(cbOut, whole.cb);
        for (size_t i = cb; i < buf.size(); ++i)
            ASSERT_EQ(buf[i], 0xAA) << "written at " << i;
        if (c.rc == ERROR_MORE_DATA) {
            uint32_t n = buf[c.countAt] | buf[c.countAt + 1] << 8;
            EXPECT_EQ(n, c.returned);
            // The entries answered are whole: their first string is there.
            size_t first = c.countAt == 4 ? 8 : 4;
            uint32_t off = buf[first] | buf[first + 1] << 8;
            if (c.command == BIDI_Q_INTERPRETER)
                off = buf[first + 20] | buf[first + 21] << 8;
            if (c.command == BIDI_Q_INPUTBINS)
                off = buf[first + 28] | buf[first + 29] << 8;
            if (c.command == BIDI_Q_FONTS)
                off = buf[first + 16] | buf[first + 17] << 8;
            ASSERT_LT(off, cb);
            EXPECT_GT(strnlen(reinterpret_cast<const char *>(buf.data() + off), cb - off), 0u);
        }
    }
}

// Raw numbers where the caller should give addresses: each is refused with
// ERROR_INVALID_PARAMETER, never read through.
TEST_F(PrtTest, AddressesThatAreNotTheCallersAreRefused) {
    const uintptr_t bad[] = {1, 16, 0xFFF, 0x8000, ~uintptr_t(0), ~uintptr_t(0) - 4095};
    CHAR port[] = "LPT1";
    std::vector<uint8_t> out(BIDI_QUERY_BUFFER_SIZE);
    for (uintptr_t b : bad) {
        SCOPED_TRACE(b);
        PVOID p = reinterpret_cast<PVOID>(b);
        ULONG cb = BIDI_QUERY_BUFFER_SIZE;
        EXPECT_EQ(PrtQuery(nullptr, port, TYPE_SHORT_WAIT, BIDI_Q_INPUTBINS, p, 8, out.data(), &cb),
                  ERROR_INVALID_PARAMETER)
            << "input";
        cb = BIDI_QUERY_BUFFER_SIZE;
        EXPECT_EQ(PrtQuery(nullptr, port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, p, &cb), ERROR_INVALID_PARAMETER)
            << "answer";
        EXPECT_EQ(PrtQuery(nullptr, port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(),
                           static_cast<PULONG>(p)),
                  ERROR_INVALID_PARAMETER)
            << "answer size";
        cb = BIDI_QUERY_BUFFER_SIZE;
        EXPECT_EQ(PrtQuery(nullptr, static_cast<PSZ>(p), TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), &cb),
                  ERROR_INVALID_PARAMETER)
            << "device name";
        cb = BIDI_QUERY_BUFFER_SIZE;
        EXPECT_EQ(PrtQuery(static_cast<PSZ>(p), port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), &cb),
                  ERROR_INVALID_PARAMETER)
            << "computer name";
        EXPECT_EQ(PrtSet(nullptr, port, TYPE_SHORT_WAIT, BIDI_SET_SW, p, 8), ERROR_INVALID_PARAMETER) << "set input";
        EXPECT_EQ(PrtSet(nullptr, static_cast<PSZ>(p), TYPE_SHORT_WAIT, BIDI_INIT, nullptr, 0),
                  ERROR_INVALID_PARAMETER)
            << "set device name";
        EXPECT_EQ(PrtSet(nullptr, port, TYPE_SHORT_WAIT, BIDI_SET_PORTSTATUS, p, 4), ERROR_INVALID_PARAMETER)
            << "spooler set input";
    }
}

TEST_F(PrtTest, NullAndOverlongArgumentsAreRefused) {
    CHAR port[] = "LPT1";
    std::vector<uint8_t> out(BIDI_QUERY_BUFFER_SIZE), in(16);
    ULONG cb = BIDI_QUERY_BUFFER_SIZE;
    EXPECT_EQ(PrtQuery(nullptr, port, TYPE_SHORT_WAIT, BIDI_Q_INPUTBINS, nullptr, 10, out.data(), &cb),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PrtQuery(nullptr, port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), nullptr),
              ERROR_INVALID_PARAMETER);
    cb = BIDI_QUERY_BUFFER_SIZE;
    EXPECT_EQ(PrtQuery(nullptr, port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, nullptr, &cb), ERROR_INVALID_PARAMETER);
    // An input length far beyond the 16 bytes that are there.
    cb = BIDI_QUERY_BUFFER_SIZE;
    EXPECT_EQ(PrtQuery(nullptr, port, TYPE_SHORT_WAIT, BIDI_Q_INPUTBINS, in.data(), 0xFFFFFFFF, out.data(), &cb),
              ERROR_INVALID_PARAMETER);
    // A stated buffer size far beyond the 4096 bytes that are there.
    cb = 0x7FFFFFFF;
    EXPECT_EQ(PrtQuery(nullptr, port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), &cb),
              ERROR_INVALID_PARAMETER);
    // A device name without its end within 260 characters.
    std::string longName(300, 'L');
    cb = BIDI_QUERY_BUFFER_SIZE;
    EXPECT_EQ(PrtQuery(nullptr, longName.data(), TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), &cb),
              ERROR_INVALID_PARAMETER);
    CHAR elsewhere[] = "\\\\NOWHERE";
    cb = BIDI_QUERY_BUFFER_SIZE;
    EXPECT_EQ(PrtQuery(elsewhere, port, TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), &cb), ERROR_BAD_NETPATH);
    EXPECT_EQ(cb, 0u) << "a refused call answers no bytes";
    // A refused type or name answers no bytes either: the caller must not
    // take its own buffer for an answer.
    cb = BIDI_QUERY_BUFFER_SIZE;
    EXPECT_EQ(PrtQuery(nullptr, port, 7, BIDI_Q_PORT, nullptr, 0, out.data(), &cb), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(cb, 0u);
    cb = BIDI_QUERY_BUFFER_SIZE;
    EXPECT_EQ(PrtQuery(nullptr, longName.data(), TYPE_SHORT_WAIT, BIDI_Q_PORT, nullptr, 0, out.data(), &cb),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(cb, 0u);
    // Inputs shorter than their structure.
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_SET_SW, in.data(), 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_SPLSETPORT, in.data(), 16), ERROR_INVALID_PARAMETER);
}

} // namespace
} // namespace prt
