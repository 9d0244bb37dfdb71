// The spooler's answers read by the program's own decoders: what PrtQuery
// returns through HPPD and the store shows in the result window's lines.
#include "prt_fixture.h"

#include "bidi/bidi.h"

#include <algorithm>

namespace prt {
namespace {

// Turns a query result into the text lines that the program's decoder prints, so the test below
// can compare them with a table. The test first creates a finished job and a paper jam, then runs
// every table row against that one state: Query fetches the answer, Lines decodes it, and the
// expected lines are searched in order. Matches are on whole lines, trailing spaces included, but
// other lines may stand between them.
std::vector<std::string> Lines(ULONG command, const Result &r) {
    std::vector<std::string> lines;
    // The lambda captures nothing, so it can serve as a plain callback; the vector travels through
    // the void pointer, and push_back copies the text into a string of its own.
    BIDILINESINK sink = {[](void *pv, const char *line) { static_cast<std::vector<std::string> *>(pv)->push_back(line); },
                         &lines};
    ULONG base = 0, cb = 0;
    BIDIADDRRANGE arena = {0, 0};
    BIDIDECODEENV env = {nullptr, nullptr, nullptr, 0};
    // Without an arena the decoder gets no address ranges. The range variable is declared outside
    // this block because env keeps a pointer to it until the decode call.
    if (CalyxBidiAddressArena(&base, &cb)) {
        arena = {base, cb};
        env.pRanges = &arena;
        env.cRanges = 1;
    }
    std::vector<uint8_t> buf(r.buf);
    // The decoder is given a buffer of the full query size with zeros after the answer; the real
    // length goes in separately as r.cb.
    buf.resize(BIDI_QUERY_BUFFER_SIZE, 0);
    DecodePrtQuery(&sink, &env, command, buf.data(), buf.size(), r.cb, r.rc, "", "LPT1", TYPE_SHORT_WAIT);
    return lines;
}

struct DecodeCase {
    const char *device;
    ULONG command;
    std::vector<uint8_t> in;
    std::vector<std::string> lines; // each must appear, in this order
};

// Little-endian input word: 0xFF becomes FF 00 00 00.
std::vector<uint8_t> word(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

TEST_F(PrtTest, TheProgramsDecodersReadTheAnswers) {
    // A finished job and a jam, so that the job list and an alert have entries.
    HFILE h = 0;
    ULONG flags = 0;
    // Writable arrays, since the calls take non-const pointers. The write passes 4, which covers
    // the three letters and the form feed but not the terminating null.
    CHAR port[] = "LPT1", data[] = "one\f";
    ULONG written = 0;
    ASSERT_EQ(PrtOpen(port, &h, &flags, 0, 0, 0, 0, nullptr), NO_ERROR);
    ASSERT_EQ(PrtWrite(h, data, 4, &written), NO_ERROR);
    // The job has to be closed before the table runs, because the completed-jobs row expects
    // exactly one entry.
    ASSERT_EQ(PrtClose(h), NO_ERROR);
    // The jam feeds two rows: the status row expects JamLocationCode = 1, and the alert row
    // expects the paper jam message.
    SetPrinter("LPT1", "jam.0.location", "1");

    // An empty input list means that the command takes no input. The strings repeat the decoder's
    // uneven spacing exactly, so tidying them would break the match.
    const DecodeCase cases[] = {
        {"LPT1", BIDI_Q_PORT, {},
         {"PrtQuery rc=0", "BIDI_Q_PORT ", "{PRTPORT_CAPS_BIDI_CAPABLE(0X00000001)}", "{LPT(01)}",
          "pszProtocol  - VXBIDI", "pszDeviceID  - MFG:VXLABS;MDL:VXLASER 24;CMD:VXPL,XKEPS;CLS:PRINTER;",
          "ulMaxHeldResponses   - 8"}},
        {"LPT1", BIDI_Q_DEVICE, {},
         {"BIDI_Q_DEVICE:", "{Long edge binding duplex Capable}", "interpreters - 2 ", "pszPrinterName - VXLASER 24 ",
          "pszSerialNo - VX24-000001 "}},
        {"LPT1", BIDI_Q_INTERPRETER, word(0), {"cTotal - 2  ", "cReturned - 2 ", "pszInterpreter-VXPL",
                                                "pszInterpreter-XKEPS"}},
        {"LPT1", BIDI_Q_INPUTBINS, {}, {"formSize  - 1 ", "{A(8 1/2*11 U.S)}", "pszInput - Tray 1 ", "pszForm - Letter ",
                                        "{Envelope 10(4 1/4*9 1/2)}", "pszInput - Manual feed "}},
        {"LPT1", BIDI_Q_OUTPUTBINS, {}, {"{Face down}", "pszOutput   - Top bin "}},
        {"LPT1", BIDI_Q_FONTS, {}, {"cTotal - 3", "{Bitmap}", "pszName  - VX Courier", "pszName  - XKE Roman"}},
        {"LPT1", BIDI_Q_JOBS_COMPLETE, {}, {"cTotal - 1", "cReturned - 1 ", "{Completed}", "jobID  - 1 ", "sheets  - 1 "}},
        {"LPT1", BIDI_Q_STORAGE, {}, {"{Flash}", "pszName  - Flash ", "{Disk or hardfile}", "pszDescription - Internal disk "}},
        {"LPT1", BIDI_Q_STATUS, word(0xFF),
         {"PrinterStatus=1 ", "{Prot. conv. can determine printer status}", "deviceAlerts1=2 ", "{Paper Jam alert}",
          "Jam Alert count = 1 ", "JamLocationCode = 1 ID = 0 ", "{Input}", "Supplies Levels count = 1 ",
          "Printer Statistics count = 2 ", "PrinterStatsCode = 1 Value = 1 "}},
        {"LPT1", BIDI_WAIT_ALERT, word(PRTALERT_Q_JAMS),
         {"BIDI_WAIT_ALERT ", "pszPortName  - LPT1 ", "{Paper Jam alert}", "pszAlertMsg -Paper jam "}},
        {"LPT1", BIDI_Q_CONVERTER_INFO, {}, {"pszBaseConverterName  - HPPD", "pszExtConverterName  - NULL"}},
        {"LPT1", BIDI_Q_SPOOLER_VERSION, {}, {"ulMajorVersion  -1 ", "ulMinorVersion  -0 "}},
        {"VXQUEUE1", BIDI_GET_DRIVER_VERSION, {}, {"szDriver=XKENULL  ", "szVersion=1.0  "}},
        {"VXQUEUE1", BIDI_GETPORTFROMQ, word(1), {"ulPorts=1  ", "returned pszPort[0]=LPT1"}},
        {"LPT1", BIDI_SPLQUERYPORT, word(2), {"returned pszPortName=LPT1", "returned pszPortDriver=HPPD",
                                              "returned pszProtocolConverter=NULL"}},
        {"LPT1", BIDI_GET_DEST_Q, {}, {"The PRTGETDESTQ_SET_TO_QUEUE bit is on.", "Destination Queue=VXQUEUE1"}},
        {"VXQUEUE1", BIDI_GET_SEPTRAY_SUPPORT, {}, {"The number of trays is 2", "szTrayname[0]=TRAY1",
                                                    "szDisplayTrayname[1]=Manual feed (Envelope 10)"}},
        {"LPT1", BIDI_GET_PORT_DESCRIPTION, {}, {"Port Description: Test printer on LPT1"}},
        {"", SPLR_ENUM_PRINT_DRIVERS, {}, {"Number of list entries=2", "Port Driver[0] is :XKENULL",
                                           "Port Driver Version [0] is :1.0", "Port Driver[1] is :XKETEXT"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        // An empty vector is passed as a null pointer explicitly, because data() on an empty
        // vector need not be null.
        Result r = Query(c.device, TYPE_SHORT_WAIT, c.command, c.in.empty() ? nullptr : c.in.data(),
                         static_cast<ULONG>(c.in.size()));
        ASSERT_EQ(r.rc, NO_ERROR);
        std::vector<std::string> lines = Lines(c.command, r);
        auto at = lines.begin();
        for (const auto &want : c.lines) {
            // The search resumes after the previous match, so a line that appears only earlier
            // counts as missing.
            auto found = std::find(at, lines.end(), want);
            // This must be an ASSERT: stepping past end() on the line after it would be undefined.
            ASSERT_NE(found, lines.end()) << "missing, or out of order: \"" << want << "\"\n"
                                          << testing::PrintToString(lines);
            at = found + 1;
        }
    }
}

} // namespace
} // namespace prt
