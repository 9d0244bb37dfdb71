// What the Prt and BIDI tests share: a fresh host root with the factory
// spooler, HPPD's ports on short waits, LPT1 bound to HPPD, and helpers
// that call PrtQuery and read its answer.
#ifndef PRT_TESTS_FIXTURE_H
#define PRT_TESTS_FIXTURE_H

#include "temp_root.h"

#include <calyx/bidi.h>
#include <calyx/kernel.h>
#include <calyx/portdrv.h>
#include <calyx/spl.h>
#include <calyx/spltool.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace prt {

// HPPD's waits in the tests: short enough to keep the suite quick, far
// enough apart that a printer delay between them is unambiguous.
constexpr ULONG kShortWait = 150;
constexpr ULONG kLongWait = 1500;

struct Result {
    APIRET rc = 0;
    ULONG cb = 0;
    std::vector<uint8_t> buf;
    ULONG route = 0;

    uint32_t u32(size_t at) const {
        return at + 4 <= buf.size() ? buf[at] | buf[at + 1] << 8 | buf[at + 2] << 16 | uint32_t(buf[at + 3]) << 24
                                    : 0xDEADBEEF;
    }
    uint32_t u16(size_t at) const { return at + 2 <= buf.size() ? buf[at] | buf[at + 1] << 8 : 0xDEAD; }
    uint32_t u8(size_t at) const { return at < buf.size() ? buf[at] : 0xDE; }
    // The string at a buffer offset held in the 32-bit field at 'field'.
    std::string str(size_t field) const { return strAt(u32(field)); }
    std::string strAt(size_t off) const {
        if (off == 0 || off >= buf.size())
            return "(none)";
        const char *s = reinterpret_cast<const char *>(buf.data() + off);
        return std::string(s, strnlen(s, buf.size() - off));
    }
};

inline Result Query(const char *device, ULONG type, ULONG command, const void *in = nullptr, ULONG cbIn = 0,
                    ULONG cbOut = BIDI_QUERY_BUFFER_SIZE) {
    Result r;
    r.buf.assign(cbOut, 0);
    r.cb = cbOut;
    std::vector<char> dev(device, device + strlen(device) + 1);
    r.rc = PrtQuery(nullptr, dev.data(), type, command, const_cast<void *>(in), cbIn,
                    cbOut != 0 ? r.buf.data() : nullptr, &r.cb);
    r.route = CalyxPrtLastRoute();
    return r;
}

inline APIRET Set(const char *device, ULONG type, ULONG command, const void *in = nullptr, ULONG cbIn = 0) {
    std::vector<char> dev(device, device + strlen(device) + 1);
    return PrtSet(nullptr, dev.data(), type, command, const_cast<void *>(in), cbIn);
}

inline int Tool(std::vector<std::string> args) {
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    return CalyxPrtTool(static_cast<int>(argv.size()), argv.data());
}

// Changes one key of a port's virtual printer, as "vxspl printer" does.
inline void SetPrinter(const std::string &port, const std::string &key, const std::string &value) {
    ASSERT_EQ(Tool({"printer", port, "set", key, value}), 0) << key << " = " << value;
}

class PrtTest : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override {
        root = MakeTempRoot("calyx-prt");
        ASSERT_FALSE(root.empty());
        CalyxPrtReset();
        CalyxSplClose();
        ASSERT_EQ(CalyxSetHostRoot(root.c_str()), NO_ERROR);
        std::ofstream ini(root + "/CALYX/HPPD.INI");
        for (const char *p : {"LPT1", "LPT2", "VXNET1"})
            ini << p << ".DESCRIPTION = Test printer on " << p << "\n"
                << p << ".SHORTWAIT = " << kShortWait << "\n"
                << p << ".LONGWAIT = " << kLongWait << "\n";
        ini.close();
        // The first queue's port goes to HPPD, so that queue commands reach
        // a BIDI printer.
        SPLSETPORTIN sp;
        memset(&sp, 0, sizeof sp);
        sp.ulLevel = 2;
        sp.ulParmNum = PRPO_PORT_DRIVER;
        strcpy(sp.u.driverName, "HPPD");
        ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_SPLSETPORT, &sp, sizeof sp), NO_ERROR);
    }

    void TearDown() override {
        CalyxPrtReset();
        CalyxSplClose();
        RemoveTempRoot(root);
    }

    std::string readFile(const std::string &rel) {
        std::ifstream f(root + "/" + rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
};

} // namespace prt

#endif
