// The BIDI answers of VXIPP.PDR, made of the printer's IPP attributes.
#include "ipp_map.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace vxipp {

using Answer = vprn::BidiAnswer;
using Bytes = vprn::Writer;
using vprn::Piece;

// Every field a BIDI answer of the driver fills from the printer, and the
// attribute it is made of.  Fields not listed are fixed (see docs/ipp.md).
const FieldMap kFieldMap[] = {
    {BIDI_Q_PORT, "ulpszDeviceID", "printer-device-id", "the text as it stands"},
    {BIDI_Q_PORT, "ulpszProtocol", "ipp-versions-supported", "\"IPP/\" and the highest version"},
    {BIDI_Q_PORT, "flPrinterStatus", "printer-state", "stopped: PRTPORT_STAT_OFFLINE; processing: PRTPORT_STAT_BUSY"},
    {BIDI_Q_PORT, "flBidiCapabilities", "printer-is-accepting-jobs",
     "BIDI_CAPABLE and BIDI_ACTIVE; NOT_RESPONDING when not accepting jobs"},
    {BIDI_Q_SW, "flJob", "operations-supported",
     "Cancel-Job: PRTSW_JOB_CANCEL; Hold-Job and Release-Job: PRTSW_JOB_HOLD_RELEASE"},
    {BIDI_Q_DEVICE, "majorRev, minorRev", "ipp-versions-supported", "the highest version"},
    {BIDI_Q_DEVICE, "ulpszPrinterName", "printer-make-and-model", "the text as it stands"},
    {BIDI_Q_DEVICE, "ulpszRevision", "printer-firmware-string-version", "the first value"},
    {BIDI_Q_DEVICE, "ulpszSerialNo", "printer-uuid", "the text after \"urn:uuid:\""},
    {BIDI_Q_DEVICE, "horizUnits, vertUnits", "printer-resolution-supported", "the highest resolution, dots per inch"},
    {BIDI_Q_DEVICE, "colorCaps", "color-supported", "true: PRTDEV_COLOR_CMYK; false: PRTDEV_COLOR_MONOCHROME"},
    {BIDI_Q_DEVICE, "duplexCaps", "sides-supported",
     "two-sided-long-edge: PRTDEV_DUPLEX_LONG_EDGE; two-sided-short-edge: PRTDEV_DUPLEX_SHORT_EDGE"},
    {BIDI_Q_DEVICE, "speed", "pages-per-minute", "as it stands (speedUnits 0, impressions per minute)"},
    {BIDI_Q_DEVICE, "markingTech", "marker-types",
     "toner: electrophotographic (0); ink: aqueous ink jet (4); solid-ink: solid ink jet (5); else unknown"},
    {BIDI_Q_DEVICE, "interpreters", "document-format-supported", "the number of formats"},
    {BIDI_Q_DEVICE, "inputs", "media-source-supported", "the number of sources other than auto"},
    {BIDI_Q_DEVICE, "outputs", "output-bin-supported", "the number of bins"},
    {BIDI_Q_INTERPRETER, "ulpszInterpreter", "document-format-supported", "one entry per format, logical unit 1 up"},
    {BIDI_Q_INTERPRETER, "horizRes, vertRes", "printer-resolution-supported", "the highest resolution"},
    {BIDI_Q_INPUTBINS, "ulpszInput, inputID", "media-source-supported",
     "one entry per source other than auto, id 1 up"},
    {BIDI_Q_INPUTBINS, "ulpszForm", "media-col-ready", "media-size-name of the entry whose media-source is the bin"},
    {BIDI_Q_INPUTBINS, "curCrossFormSize, curFeedFormSize", "media-col-ready",
     "media-size x-dimension and y-dimension, tenths of a millimetre"},
    {BIDI_Q_INPUTBINS, "topMargin ... rightMargin", "media-col-ready",
     "media-top/bottom/left/right-margin, tenths of a millimetre"},
    {BIDI_Q_OUTPUTBINS, "ulpszOutput, outputID", "output-bin-supported", "one entry per bin, id 1 up"},
    {BIDI_Q_STATUS, "printer status", "printer-state", "stopped: OFFLINE; processing: BUSY; always PROTCNV_KNOWS"},
    {BIDI_Q_STATUS, "device alerts, jam, operator, warning sections", "printer-state-reasons",
     "each reason its section by keyword (docs/ipp.md)"},
    {BIDI_Q_STATUS, "operator message", "printer-state-message", "the text of the operator entry of a stopped printer"},
    {BIDI_Q_STATUS, "supply levels", "marker-levels", "one entry per marker, id 1 up, level 0 to 7 of 100 per cent"},
    {BIDI_Q_STATUS, "supply levels", "marker-low-levels", "ALERT_ACTIVE at or below the marker's low level"},
    {BIDI_Q_STATUS, "supply alerts", "marker-names", "the name of each marker at or below its low level"},
    {BIDI_Q_STATUS, "supply alerts", "marker-types", "the code: 1 toner, 2 ink, 3 waste, 4 other"},
    {BIDI_WAIT_ALERT, "ulType, usSeverity, ulpszAlertMsg", "printer-state-reasons",
     "each reason once, while it lasts; the type by keyword, the severity by suffix"},
    {BIDI_Q_JOBS_COMPLETE, "ulPrinterJobID", "job-id", "Get-Jobs which-jobs completed, newest first"},
    {BIDI_Q_JOBS_COMPLETE, "fsStatus", "job-state", "completed, canceled, aborted: PRTJOBS_COMPLETED"},
    {BIDI_Q_JOBS_COMPLETE, "ulProcessTime", "time-at-processing", "seconds to time-at-completed"},
    {BIDI_Q_JOBS_COMPLETE, "ulProcessTime", "time-at-completed", "seconds from time-at-processing"},
    {BIDI_Q_JOBS_COMPLETE, "ulSheets", "job-media-sheets-completed", "as it stands"},
    {BIDI_Q_JOBS_COMPLETE, "ulImpressions", "job-impressions-completed", "as it stands"},
    {BIDI_Q_JOBS_QUEUED, "ulPrinterJobID", "job-id", "Get-Jobs which-jobs not-completed, oldest first"},
    {BIDI_Q_JOBS_QUEUED, "fsStatus", "job-state", "processing: PRTJOBS_PRINTING; held, stopped: PRTJOBS_PAUSED"},
    {BIDI_Q_JOBS_QUEUED, "ulSheets", "job-media-sheets-completed", "as it stands"},
    {BIDI_Q_JOBS_QUEUED, "ulImpressions", "job-impressions-completed", "as it stands"},
};
// The row count is computed from the table, so adding a row needs no second edit.
const size_t kFieldMapRows = sizeof kFieldMap / sizeof kFieldMap[0];

// A command counts as mapped when at least one table row carries it. A query whose answer is made
// only of fixed fields needs no row and gives false here.
bool MappedQuery(ULONG c) {
    for (const FieldMap &f : kFieldMap)
        if (f.command == c)
            return true;
    return false;
}

// These two queries are answered by JobsAnswer from the job groups of a response. The other answer
// functions read printer attributes instead.
bool JobsQuery(ULONG c) { return c == BIDI_Q_JOBS_COMPLETE || c == BIDI_Q_JOBS_QUEUED; }

// Collects the attribute names of the command's rows in table order, each name once. BIDI_Q_DEVICE
// has ipp-versions-supported in one row for two fields, while BIDI_Q_STATUS has
// printer-state-reasons and marker-types among several, and a name shared by two rows of a command
// must not be asked for twice. A command without rows gives an empty list.
std::vector<std::string> RequestedAttributes(ULONG c) {
    std::vector<std::string> out;
    for (const FieldMap &f : kFieldMap)
        if (f.command == c && std::find(out.begin(), out.end(), f.attribute) == out.end())
            out.push_back(f.attribute);
    return out;
}

namespace {

// One value of an attribute as text. IPP_TAG_ZERO lets the search match any value type, so
// keyword, name, text and URI attributes all work. A missing attribute, an index past the last
// value or a value that is not a string gives "", so callers can't tell absent from empty.
std::string text(ipp_t *ipp, const char *name, int index = 0) {
    ipp_attribute_t *a = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    if (a == nullptr || index >= ippGetCount(a))
        return "";
    const char *s = ippGetString(a, index, nullptr);
    return s != nullptr ? s : "";
}

// All values of an attribute as text, in the printer's order. A value that is not a string still
// adds an empty entry, which keeps positions lined up with parallel attributes such as those
// markers() joins by index.
std::vector<std::string> texts(ipp_t *ipp, const char *name) {
    std::vector<std::string> out;
    ipp_attribute_t *a = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    for (int i = 0; a != nullptr && i < ippGetCount(a); ++i) {
        const char *s = ippGetString(a, i, nullptr);
        out.push_back(s != nullptr ? s : "");
    }
    return out;
}

// The integer or enum values in the printer's order; a missing attribute gives an empty list.
std::vector<int> integers(ipp_t *ipp, const char *name) {
    std::vector<int> out;
    ipp_attribute_t *a = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    for (int i = 0; a != nullptr && i < ippGetCount(a); ++i)
        out.push_back(ippGetInteger(a, i));
    return out;
}

// The first value only; def is used when the attribute is absent or has no values.
int integer(ipp_t *ipp, const char *name, int def) {
    ipp_attribute_t *a = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    return a != nullptr && ippGetCount(a) > 0 ? ippGetInteger(a, 0) : def;
}

// Unlike the helpers above, this one asks for the boolean type, so an attribute of the same name
// with another type counts as missing and gives def.
bool boolean(ipp_t *ipp, const char *name, bool def) {
    ipp_attribute_t *a = ippFindAttribute(ipp, name, IPP_TAG_BOOLEAN);
    return a != nullptr ? ippGetBoolean(a, 0) != 0 : def;
}

bool hasOperation(ipp_t *ipp, ipp_op_t op) {
    for (int v : integers(ipp, "operations-supported"))
        if (v == op)
            return true;
    return false;
}

// The highest IPP version the printer names ("2.0" gives 2 and 0).
void version(ipp_t *ipp, unsigned &major, unsigned &minor) {
    // 1.0 is the floor: it is what remains when the attribute is missing or no value parses.
    major = 1;
    minor = 0;
    for (const std::string &v : texts(ipp, "ipp-versions-supported")) {
        unsigned a = 0, b = 0;
        // Both numbers must parse, and they are compared as numbers, major first. With "1.1",
        // "2.0" and "1.0" the result goes 1.1, then 2.0, and stays there.
        if (sscanf(v.c_str(), "%u.%u", &a, &b) == 2 && (a > major || (a == major && b > minor))) {
            major = a;
            minor = b;
        }
    }
}

// The highest resolution in dots per inch.
void resolution(ipp_t *ipp, unsigned &x, unsigned &y) {
    // 0 by 0 stands for a printer that names no resolution; the answers then carry zeros.
    x = y = 0;
    ipp_attribute_t *a = ippFindAttribute(ipp, "printer-resolution-supported", IPP_TAG_RESOLUTION);
    for (int i = 0; a != nullptr && i < ippGetCount(a); ++i) {
        ipp_res_t units;
        int yres = 0;
        int xres = ippGetResolution(a, i, &yres, &units);
        // Values per centimetre are turned into dots per inch in whole numbers, rounding down: 118
        // per cm gives 118 * 254 / 100 = 299. This must come before the comparison, which assumes
        // one unit for all values.
        if (units == IPP_RES_PER_CM) {
            xres = xres * 254 / 100;
            yres = yres * 254 / 100;
        }
        // Highest means the most dots per area, not the larger side. 1200 by 600 (720000) replaces
        // 600 by 600 (360000). On a tie the value listed first stays.
        if (static_cast<unsigned>(xres) * static_cast<unsigned>(yres) > x * y) {
            x = static_cast<unsigned>(xres);
            y = static_cast<unsigned>(yres);
        }
    }
}

// Wraps the written bytes as the fixed part of an entry. The caller then adds the strings, each
// with the byte offset of the zero word that was written to hold its place, so the order of the
// writes and those offsets must change together.
Piece piece(const Bytes &b) {
    Piece p;
    p.fixed = b.b;
    return p;
}

// "auto" is a choice and not a tray, so it is dropped before anything is counted or numbered.
// DeviceAnswer counts this list and InputBinsAnswer numbers it, so both agree: "auto", "tray-1",
// "tray-2" gives two bins, with tray-1 as id 1.
std::vector<std::string> inputSources(ipp_t *ipp) {
    std::vector<std::string> out;
    for (const std::string &s : texts(ipp, "media-source-supported"))
        if (s != "auto")
            out.push_back(s);
    return out;
}

// Limits a value to what a 16-bit field can hold: -1 becomes 0 and 70000 becomes 65535, where
// plain truncation would give an unrelated number.
uint32_t clamp16(long v) { return static_cast<uint32_t>(std::max(0L, std::min(v, 0xFFFFL))); }

} // namespace

Answer PortAnswer(ipp_t *p) {
    unsigned major = 1, minor = 0;
    version(p, major, minor);
    // A printer that does not tell its state is taken as idle, which leaves both status bits below
    // clear.
    int state = integer(p, "printer-state", IPP_PSTATE_IDLE);
    uint32_t caps = PRTPORT_CAPS_BIDI_CAPABLE | PRTPORT_CAPS_BIDI_ACTIVE;
    // When the attribute is missing the printer counts as accepting jobs. NOT_RESPONDING is added
    // to the two capability bits and does not replace them.
    if (!boolean(p, "printer-is-accepting-jobs", true))
        caps |= PRTPORT_CAPS_NOT_RESPONDING;
    uint32_t status = 0;
    if (state == IPP_PSTATE_STOPPED)
        status |= PRTPORT_STAT_OFFLINE;
    if (state == IPP_PSTATE_PROCESSING)
        status |= PRTPORT_STAT_BUSY;
    Bytes b;
    b.U32(caps);
    b.U32(PRTPORT_PROT_PORTDRV);
    b.U32(PRTPORT_TYPE_NETWORK);
    // This zero word and the next one hold the places of the two strings. Three words come before
    // them, hence the offsets 12 and 16 used below.
    b.U32(0);
    b.U32(0);
    b.U32(1);       // ulBidiLevel
    b.U32(status);
    b.U32(0);       // ulAdapterLevel
    b.U32(65536);   // ulMaxSendSize: the pieces Send-Document streams
    b.U32(65536);   // ulMaxReceiveSize
    b.U32(0);       // ulMaxHeldResponses: no pass-through
    Answer a;
    a.kind = Answer::Single;
    a.single = piece(b);
    a.single.strings = {{12, "IPP/" + std::to_string(major) + "." + std::to_string(minor)},
                        {16, text(p, "printer-device-id")}};
    return a;
}

Answer SwAnswer(ipp_t *p) {
    uint32_t job = PRTSW_JOB_BOUNDARY_SEND;
    if (hasOperation(p, IPP_OP_CANCEL_JOB))
        job |= PRTSW_JOB_CANCEL;
    // One flag covers both directions, so the printer must support Hold-Job and Release-Job
    // together; either one alone does not set it.
    if (hasOperation(p, IPP_OP_HOLD_JOB) && hasOperation(p, IPP_OP_RELEASE_JOB))
        job |= PRTSW_JOB_HOLD_RELEASE;
    Bytes b;
    b.U32(job);
    b.U32(0);
    Answer a;
    a.kind = Answer::Single;
    a.single = piece(b);
    return a;
}

Answer DeviceAnswer(ipp_t *p) {
    unsigned major = 1, minor = 0, x = 0, y = 0;
    version(p, major, minor);
    resolution(p, x, y);
    // The bits add up: a printer that lists both two-sided values gets both flags, and "one-sided"
    // adds nothing.
    uint32_t duplex = 0;
    for (const std::string &s : texts(p, "sides-supported")) {
        if (s == "two-sided-long-edge")
            duplex |= PRTDEV_DUPLEX_LONG_EDGE;
        else if (s == "two-sided-short-edge")
            duplex |= PRTDEV_DUPLEX_SHORT_EDGE;
    }
    // The prefix is nine characters long and is cut only when it is there. A value without it is
    // passed on whole, and a missing attribute leaves the serial number empty.
    std::string serial = text(p, "printer-uuid");
    if (serial.compare(0, 9, "urn:uuid:") == 0)
        serial.erase(0, 9);
    Bytes b;
    b.U16(major);
    b.U16(minor);
    b.U16(0xFFFF); // cLogicalConnections
    b.U16(0xFFFF); // cPhysicalConnections
    b.U16(0xFFFF); // cActiveConnections
    b.U16(0);
    b.U16(0);      // extensionRev
    b.U16(0);      // maxJobsComplete
    // The first marker of a known type decides. Toner maps to 0, a real answer, so "not found" has
    // to be tested against PRTDEV_UNKNOWN and not against zero.
    uint32_t marking = PRTDEV_UNKNOWN;
    for (const std::string &t : texts(p, "marker-types")) {
        uint32_t m = t == "toner" ? 0 : t == "ink" || t == "ink-cartridge" ? 4 : t == "solid-ink" ? 5 : PRTDEV_UNKNOWN;
        if (m != PRTDEV_UNKNOWN) {
            marking = m;
            break;
        }
    }
    b.U8(marking);
    b.U8(boolean(p, "color-supported", false) ? PRTDEV_COLOR_CMYK : PRTDEV_COLOR_MONOCHROME);
    b.U16(0);      // colorlevels
    b.U8(duplex);
    b.U8(5); // lengthUnits: tenths of a millimetre, as the bins' sizes
    b.U16(clamp16(x));
    b.U16(clamp16(y));
    b.U16(clamp16(integer(p, "pages-per-minute", 0)));
    b.U8(0);       // speedUnits: impressions per minute
    b.U8(PRTDEV_UNKNOWN);
    // The three counts are single bytes, so they stop at 255. The list answers stop at the same
    // number, which keeps these counts equal to the totals reported there.
    b.U8(static_cast<uint32_t>(std::min<size_t>(texts(p, "document-format-supported").size(), 255)));
    b.U8(static_cast<uint32_t>(std::min<size_t>(inputSources(p).size(), 255)));
    b.U8(static_cast<uint32_t>(std::min<size_t>(texts(p, "output-bin-supported").size(), 255)));
    b.U8(0);       // options
    b.U8(PRTDEV_UNKNOWN);
    b.U8(0);
    b.U32(65536);  // maxReceivePacketSize
    b.U16(1);      // maxOutstandingCmds
    b.U16(0);
    b.U32(0xFFFFFFFF); // memory: not known
    // Three zero words for the strings. The fields before them take 48 bytes, so they lie at 48,
    // 52 and 56; a field added or resized above moves all three offsets.
    b.U32(0);
    b.U32(0);
    b.U32(0);
    Answer a;
    a.kind = Answer::Single;
    a.single = piece(b);
    a.single.strings = {{48, text(p, "printer-make-and-model")},
                        {52, text(p, "printer-firmware-string-version")},
                        {56, serial}};
    return a;
}

// Builds one entry per document format, numbered from 1 in the printer's order. The first input
// word picks a single interpreter; 0, also the default when the word is absent, means all of them.
Answer InterpreterAnswer(ipp_t *p, const std::vector<uint8_t> &in) {
    uint32_t want = InputWord(in, 0, 0);
    unsigned x = 0, y = 0;
    resolution(p, x, y);
    Answer a;
    a.kind = Answer::List;
    auto formats = texts(p, "document-format-supported");
    for (size_t i = 0; i < formats.size() && i < 255; ++i) {
        // Counted before the filter, so the total is that of the whole list even when one entry is
        // asked for. With five formats and want 3, cTotal is 5 and entries holds one.
        ++a.cTotal;
        // The number is written as one byte, which is why the loop ends after 255 formats.
        uint32_t lu = static_cast<uint32_t>(i + 1);
        if (want != 0 && want != lu)
            continue;
        Bytes b;
        b.U8(lu);
        b.U8(0);
        b.U16(0);
        b.U32(0);          // features: none known
        b.U32(0xFFFFFFFF); // memory
        b.U16(0xFFFF);     // fontcount
        b.U8(0xFF);
        b.U8(0xFF);
        b.U16(clamp16(x));
        b.U16(clamp16(y));
        b.U32(0);
        Piece e = piece(b);
        // Offset 20 is the zero word written last, after 20 bytes of numbers.
        e.strings = {{20, formats[i]}};
        a.entries.push_back(e);
    }
    return a;
}

namespace {

// The media-col-ready entry of a source: its size name, size and margins.
struct Ready {
    std::string sizeName;
    // Lengths are in tenths of a millimetre. The zeros stay for a bin the printer reports no
    // loaded media for.
    long x = 0, y = 0, top = 0, bottom = 0, left = 0, right = 0;
};

// Indexes the loaded media by source name, so that InputBinsAnswer can look up each tray. An entry
// without a media-source can't be tied to a bin and is skipped.
std::map<std::string, Ready> readyMedia(ipp_t *p) {
    std::map<std::string, Ready> out;
    ipp_attribute_t *a = ippFindAttribute(p, "media-col-ready", IPP_TAG_BEGIN_COLLECTION);
    for (int i = 0; a != nullptr && i < ippGetCount(a); ++i) {
        ipp_t *col = ippGetCollection(a, i);
        std::string source = text(col, "media-source");
        if (source.empty())
            continue;
        Ready r;
        r.sizeName = text(col, "media-size-name");
        ipp_attribute_t *size = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
        if (size != nullptr) {
            ipp_t *sz = ippGetCollection(size, 0);
            // IPP gives these lengths in hundredths of a millimetre, and dividing by 10 gives the
            // tenths that DeviceAnswer declares as its length unit. A4 arrives as 21000 by 29700
            // and becomes 2100 by 2970.
            r.x = integer(sz, "x-dimension", 0) / 10;
            r.y = integer(sz, "y-dimension", 0) / 10;
        }
        r.top = integer(col, "media-top-margin", 0) / 10;
        r.bottom = integer(col, "media-bottom-margin", 0) / 10;
        r.left = integer(col, "media-left-margin", 0) / 10;
        r.right = integer(col, "media-right-margin", 0) / 10;
        // emplace does not overwrite, so when two entries name the same source the first one is
        // kept.
        out.emplace(source, r);
    }
    return out;
}

} // namespace

Answer InputBinsAnswer(ipp_t *p, const std::vector<uint8_t> &in) {
    // The first word selects an interpreter and the second a bin; 0 in either, or a missing word,
    // means no restriction.
    uint32_t interp = InputWord(in, 0, 0), bin = InputWord(in, 1, 0);
    auto sources = inputSources(p);
    auto ready = readyMedia(p);
    size_t formats = texts(p, "document-format-supported").size();
    Answer a;
    a.kind = Answer::List;
    for (size_t i = 0; i < sources.size() && i < 255; ++i) {
        ++a.cTotal;
        uint32_t id = static_cast<uint32_t>(i + 1);
        // The bins are the physical printer's: every interpreter reaches them.
        if ((interp != 0 && interp > formats) || (bin != 0 && bin != id))
            continue;
        Ready r;
        // A tray that has no media-col-ready entry is still listed, with an empty form name and
        // zero sizes and margins.
        auto it = ready.find(sources[i]);
        if (it != ready.end())
            r = it->second;
        Bytes b;
        b.U8(0xFF);
        b.U8(0);
        b.U16(0);
        b.U8(id);
        b.U8(0); // feedType
        b.U8(0); // formChar
        b.U8(0); // formSize
        b.U32(0); // maxCapacity: not known
        b.U16(0);
        b.U16(0);
        b.U16(clamp16(r.x));
        b.U16(clamp16(r.y));
        b.U16(clamp16(r.top));
        b.U16(clamp16(r.bottom));
        b.U16(clamp16(r.left));
        b.U16(clamp16(r.right));
        b.U32(0);
        b.U32(0);
        Piece e = piece(b);
        // The source name goes to offset 28 and the form name to 32, the two zero words at the end
        // of the fixed part.
        e.strings = {{28, sources[i]}, {32, r.sizeName}};
        a.entries.push_back(e);
    }
    return a;
}

Answer OutputBinsAnswer(ipp_t *p, const std::vector<uint8_t> &in) {
    uint32_t interp = InputWord(in, 0, 0), bin = InputWord(in, 1, 0);
    auto bins = texts(p, "output-bin-supported");
    // Interpreter numbers are the positions InterpreterAnswer gives the formats, so with three
    // formats 3 is in range and 4 selects no bins.
    size_t formats = texts(p, "document-format-supported").size();
    Answer a;
    a.kind = Answer::List;
    for (size_t i = 0; i < bins.size() && i < 255; ++i) {
        ++a.cTotal;
        uint32_t id = static_cast<uint32_t>(i + 1);
        if ((interp != 0 && interp > formats) || (bin != 0 && bin != id))
            continue;
        Bytes b;
        b.U8(0xFF);
        b.U8(0);
        b.U16(0);
        b.U8(id);
        b.U8(0);
        b.U8(0);
        b.U8(0);
        b.U32(0);
        b.U32(0);
        Piece e = piece(b);
        // The bin name belongs to the second of the two zero words, at offset 12; the first, at
        // offset 8, stays zero.
        e.strings = {{12, bins[i]}};
        a.entries.push_back(e);
    }
    return a;
}

namespace {

// A state reason without its -report, -warning or -error suffix, and the
// severity the suffix gives (1 report, 2 warning, 3 error).
std::string reasonBase(const std::string &r, unsigned *severity) {
    static const std::pair<const char *, unsigned> suffixes[] = {{"-report", 1}, {"-warning", 2}, {"-error", 3}};
    for (const auto &[s, sev] : suffixes) {
        size_t n = strlen(s);
        // The text must be longer than the suffix, so a reason that is nothing but "-error" is
        // kept whole. "media-low-warning" gives "media-low" with severity 2.
        if (r.size() > n && r.compare(r.size() - n, n, s) == 0) {
            if (severity != nullptr)
                *severity = sev;
            return r.substr(0, r.size() - n);
        }
    }
    if (severity != nullptr)
        *severity = 3; // a reason without a suffix is an error
    return r;
}

// "none" is the keyword for no reason at all and must not show up as an alert.
std::vector<std::string> reasons(ipp_t *p) {
    std::vector<std::string> out;
    for (const std::string &r : texts(p, "printer-state-reasons"))
        if (r != "none" && !r.empty())
            out.push_back(r);
    return out;
}

// The groups a state reason can fall into. StatusAnswer picks a section by them; alertType and
// alertMask turn them into the type and the mask bit of an alert.
enum class Kind { Input, Output, Jam, Supplies, Cover, Offline, Operator, Other };

// Sorts a reason by its keyword with the severity suffix removed, so "media-empty" and
// "media-empty-error" fall into the same group. The severity has to be taken from the full reason
// by a separate call to reasonBase.
Kind kindOf(const std::string &reason) {
    std::string b = reasonBase(reason, nullptr);
    if (b == "media-empty" || b == "media-needed" || b == "media-low" || b == "input-tray-missing")
        return Kind::Input;
    if (b == "output-area-full" || b == "output-area-almost-full" || b == "output-tray-missing")
        return Kind::Output;
    if (b == "media-jam")
        return Kind::Jam;
    // Supplies are matched by part of the word, since printers use many keywords for them, such as
    // "toner-low" and "marker-supply-empty". The exact keywords above are tested first and so win.
    if (b.find("marker") != std::string::npos || b.find("toner") != std::string::npos ||
        b.find("ink") != std::string::npos || b.find("developer") != std::string::npos)
        return Kind::Supplies;
    if (b == "cover-open" || b == "door-open" || b == "interlock-open")
        return Kind::Cover;
    if (b == "offline" || b == "paused" || b == "shutdown" || b == "moving-to-paused")
        return Kind::Offline;
    if (b == "other" || b == "spool-area-full" || b == "connecting-to-device")
        return Kind::Other;
    // A keyword not listed above is treated as something a person has to look at, so it is not
    // lost.
    return Kind::Operator;
}

// Writes one message entry: a code byte, a length byte and the characters without a terminator.
// The text is cut to 255 bytes first, because the length must fit its byte and match what follows.
void message(Bytes &b, uint32_t code, std::string text) {
    if (text.size() > 255)
        text.resize(255);
    b.U8(code);
    b.U8(static_cast<uint32_t>(text.size()));
    b.Chars(text, text.size());
}

struct Marker {
    std::string name;
    // -1 means the level is not known. It is different from 0, which is an empty supply.
    int level = -1, low = 0;
    std::string type;
};

// Joins four parallel attributes by position. marker-names sets the number of markers; where
// another list is shorter, the marker gets level -1, low level 0 or an empty type. The limit of
// 255 keeps ids and counts within a byte.
std::vector<Marker> markers(ipp_t *p) {
    auto names = texts(p, "marker-names");
    auto levels = integers(p, "marker-levels");
    auto lows = integers(p, "marker-low-levels");
    auto types = texts(p, "marker-types");
    std::vector<Marker> out;
    for (size_t i = 0; i < names.size() && i < 255; ++i) {
        Marker m;
        m.name = names[i];
        m.level = i < levels.size() ? levels[i] : -1;
        m.low = i < lows.size() ? lows[i] : 0;
        m.type = i < types.size() ? types[i] : "";
        out.push_back(m);
    }
    return out;
}

// A negative level is unknown and never counts as low. With no low level given the limit is 0, so
// only an empty marker is low.
bool markerLow(const Marker &m) { return m.level >= 0 && m.level <= m.low; }

// "toner" is compared whole, so "waste-toner" passes the first two tests and gets 3 through the
// search for "waste".
uint32_t markerCode(const std::string &type) {
    if (type == "toner")
        return 1;
    if (type == "ink" || type == "ink-cartridge")
        return 2;
    if (type.find("waste") != std::string::npos)
        return 3;
    return 4;
}

} // namespace

Answer StatusAnswer(ipp_t *p, const std::vector<uint8_t> &in) {
    // Each bit asks for one section; without an input word 0xFF asks for those in the low eight
    // bits. The three summary bytes at the start are filled from the printer's state whatever the
    // mask says.
    uint32_t want = InputWord(in, 0, 0xFF);
    int state = integer(p, "printer-state", IPP_PSTATE_IDLE);
    auto rs = reasons(p);
    auto ms = markers(p);
    std::vector<std::string> inputs, outputs, jams, operators, warnings;
    for (const std::string &r : rs) {
        unsigned severity = 3;
        // Only the severity is wanted here. The reason is filed with its suffix, so the messages
        // show the text the printer sent.
        reasonBase(r, &severity);
        switch (kindOf(r)) {
        case Kind::Input: inputs.push_back(r); break;
        case Kind::Output: outputs.push_back(r); break;
        case Kind::Jam: jams.push_back(r); break;
        case Kind::Supplies: break; // from the markers
        // Cover, Offline, Operator and Other have no section of their own. The severity decides:
        // "cover-open" has no suffix, counts as an error and goes to operators, while
        // "cover-open-warning" goes to warnings.
        default: (severity == 3 ? operators : warnings).push_back(r); break;
        }
    }
    // A supply alert comes from two places: a marker at or below its low level, or a state reason
    // about supplies. The second covers printers that report the reason but no usable marker
    // levels.
    bool supplyAlert = false;
    for (const Marker &m : ms)
        supplyAlert = supplyAlert || markerLow(m);
    for (const std::string &r : rs)
        supplyAlert = supplyAlert || kindOf(r) == Kind::Supplies;

    Bytes b;
    uint32_t printer = PRTSTATUS_PROTCNV_KNOWS;
    if (state == IPP_PSTATE_STOPPED)
        printer |= PRTSTATUS_OFFLINE;
    if (state == IPP_PSTATE_PROCESSING)
        printer |= PRTSTATUS_BUSY;
    b.U8(printer);
    b.U8((supplyAlert ? 0x01 : 0) | (!jams.empty() ? 0x02 : 0) | (!outputs.empty() ? 0x04 : 0) |
         (!inputs.empty() ? 0x08 : 0));
    // A stopped printer sets the operator bit even without an error reason, to match the printer's
    // own message that is put into the operator section below.
    b.U8((!warnings.empty() ? 0x02 : 0) | (!operators.empty() || state == IPP_PSTATE_STOPPED ? 0x08 : 0));
    // Input and output alerts name no bin IPP tells: bin id 0 for the printer.
    auto binSection = [&](const std::vector<std::string> &list, bool wanted) {
        // A section that was not asked for still writes its count byte as 0. The sections have no
        // tags and are found by position, so leaving the byte out would shift all that follow.
        size_t n = wanted ? std::min<size_t>(list.size(), 255) : 0;
        b.U8(static_cast<uint32_t>(n));
        for (size_t k = 0; k < n; ++k) {
            b.U8(0);
            b.U16(PRTSTATUS_ALERT_ACTIVE);
        }
    };
    binSection(inputs, (want & PRTSTATUS_Q_INPUTS) != 0);
    binSection(outputs, (want & PRTSTATUS_Q_OUTPUTS) != 0);
    // A jam entry is two bytes, both 0, so only the number of jams is told.
    size_t nj = (want & PRTSTATUS_Q_JAMS) != 0 ? std::min<size_t>(jams.size(), 255) : 0;
    b.U8(static_cast<uint32_t>(nj));
    for (size_t k = 0; k < nj; ++k) {
        b.U8(0);
        b.U8(0);
    }
    // Operator intervention: the printer's message when it is stopped, then
    // the error reasons.
    std::vector<std::string> opTexts;
    // The printer's message goes first and therefore gets code 1; the error reasons follow from
    // code 2. When the printer is not stopped the reasons start at code 1.
    if (state == IPP_PSTATE_STOPPED)
        opTexts.push_back(text(p, "printer-state-message"));
    for (const std::string &r : operators)
        opTexts.push_back(r);
    auto messages = [&](const std::vector<std::string> &list, bool wanted) {
        size_t n = wanted ? std::min<size_t>(list.size(), 255) : 0;
        b.U8(static_cast<uint32_t>(n));
        for (size_t k = 0; k < n; ++k)
            message(b, static_cast<uint32_t>(k + 1), list[k]);
    };
    messages(opTexts, (want & PRTSTATUS_Q_OPERATOR) != 0);
    messages(warnings, (want & PRTSTATUS_Q_WARNINGS) != 0);
    messages({}, false); // service required: IPP tells none apart
    messages({}, false); // configuration changes
    bool sup = (want & PRTSTATUS_Q_SUPPLIES) != 0;
    // No limit is needed here, since markers() already stops at 255.
    size_t ns = sup ? ms.size() : 0;
    b.U8(static_cast<uint32_t>(ns));
    for (size_t k = 0; k < ns; ++k) {
        const Marker &m = ms[k];
        // Scales 0 to 100 per cent to 0 to 7, rounded to the nearest step: 50 gives (350 + 50) /
        // 100 = 4, and 100 gives 750 / 100 = 7. Values above 100 are cut first so the result stays
        // within 7, and an unknown level is sent as 0.
        uint32_t level = m.level < 0 ? 0 : static_cast<uint32_t>(std::min(m.level, 100) * 7 + 50) / 100;
        b.U8(0);
        b.U8(static_cast<uint32_t>(k + 1));
        // The level and the alert flag share one word. An unknown level is sent as 0 without the
        // flag, whereas an empty marker has 0 with it.
        b.U16((level & PRTSTATUS_LEVEL_MASK) | (markerLow(m) ? PRTSTATUS_ALERT_ACTIVE : 0));
    }
    // The supply alerts are a second list, holding just the low markers by name. Their code tells
    // the kind of supply and is not a running number as in the other message sections.
    std::vector<std::pair<uint32_t, std::string>> low;
    for (const Marker &m : ms)
        if (markerLow(m))
            low.emplace_back(markerCode(m.type), m.name);
    size_t nl = sup ? std::min<size_t>(low.size(), 255) : 0;
    b.U8(static_cast<uint32_t>(nl));
    for (size_t k = 0; k < nl; ++k)
        message(b, low[k].first, low[k].second);
    b.U8(0); // statistics: none
    Answer a;
    a.kind = Answer::Raw;
    a.raw = b.b;
    return a;
}

// Turns a Get-Jobs response into a list in three steps: gather one row per job, sort the rows,
// then filter them by interpreter, job id and maximum count. The walk uses the message's own
// cursor, which ippFindAttribute also moves, so the text and integer helpers must not be called on
// jobs inside the loop.
Answer JobsAnswer(ipp_t *jobs, const std::vector<uint8_t> &in, bool complete) {
    uint32_t interp = InputWord(in, 0, 0), job = InputWord(in, 1, 0), max = InputWord(in, 2, 0);
    struct Row {
        uint32_t id, status, time, sheets, impressions;
    };
    std::vector<Row> rows;
    // The response holds one job group after another.
    Row cur{};
    bool in_job = false;
    // Ends the current job. A row is kept only if it has a job-id. The reset gives the next row a
    // time of 0xFFFFFFFF, which stays unless both times are known.
    auto flush = [&]() {
        if (in_job && cur.id != 0)
            rows.push_back(cur);
        cur = Row{};
        cur.time = 0xFFFFFFFF;
        in_job = false;
    };
    int processing = 0, completed = 0;
    // Nothing is stored by this first call; it gives the first row its starting values.
    flush();
    for (ipp_attribute_t *a = ippFirstAttribute(jobs); a != nullptr; a = ippNextAttribute(jobs)) {
        const char *name = ippGetName(a);
        // Groups are divided by an attribute without a name, and attributes of other groups, such
        // as the operation attributes, also end a job. Both times are cleared with it, so one
        // job's time is not set against another's.
        if (ippGetGroupTag(a) != IPP_TAG_JOB || name == nullptr) {
            flush();
            processing = completed = 0;
            continue;
        }
        in_job = true;
        int v = ippGetInteger(a, 0);
        if (strcmp(name, "job-id") == 0) {
            if (cur.id != 0) {
                // A job without a separator before it: a new group.
                Row keep = cur;
                rows.push_back(keep);
                cur = Row{};
                cur.time = 0xFFFFFFFF;
            }
            cur.id = static_cast<uint32_t>(v);
        } else if (strcmp(name, "job-state") == 0) {
            // A state not listed, such as pending, gives status 0.
            switch (v) {
            case IPP_JSTATE_PROCESSING: cur.status = PRTJOBS_PRINTING; break;
            case IPP_JSTATE_HELD:
            case IPP_JSTATE_STOPPED: cur.status = PRTJOBS_PAUSED; break;
            case IPP_JSTATE_COMPLETED:
            case IPP_JSTATE_CANCELED:
            case IPP_JSTATE_ABORTED: cur.status = PRTJOBS_COMPLETED; break;
            default: cur.status = 0; break;
            }
        } else if (strcmp(name, "job-media-sheets-completed") == 0) {
            // A negative count would become a huge unsigned number, so it is raised to 0.
            cur.sheets = static_cast<uint32_t>(std::max(v, 0));
        } else if (strcmp(name, "job-impressions-completed") == 0) {
            cur.impressions = static_cast<uint32_t>(std::max(v, 0));
        } else if (strcmp(name, "time-at-processing") == 0 && ippGetValueTag(a) == IPP_TAG_INTEGER) {
            // The two times may come in either order, so each branch stores its own and tries the
            // subtraction; the one that comes second succeeds. Processing at 1000 and completed at
            // 1042 gives 42 seconds. The tag test above leaves out a time sent as no-value, as for
            // a job that has not finished.
            processing = v;
            if (completed > 0 && processing > 0 && completed >= processing)
                cur.time = static_cast<uint32_t>(completed - processing);
        } else if (strcmp(name, "time-at-completed") == 0 && ippGetValueTag(a) == IPP_TAG_INTEGER) {
            completed = v;
            if (completed > 0 && processing > 0 && completed >= processing)
                cur.time = static_cast<uint32_t>(completed - processing);
        }
    }
    // The last job has no separator after it, so it is stored here.
    flush();
    // Job ids stand in for age: highest first for completed jobs, lowest first for queued ones.
    // The sort must come before the filter, because the maximum keeps the first entries in this
    // order.
    std::sort(rows.begin(), rows.end(), [complete](const Row &x, const Row &y) {
        return complete ? x.id > y.id : x.id < y.id;
    });
    Answer a;
    a.kind = Answer::List;
    for (const Row &r : rows) {
        // Counts each job in the response, also those the filter drops. With ten jobs and a
        // maximum of 3, cTotal is 10 and entries holds three.
        ++a.cTotal;
        // Every job is the printer's, interpreter 0.
        if (interp != 0 || (job != 0 && r.id != job) || (max != 0 && a.entries.size() >= max))
            continue;
        Bytes b;
        b.U8(0);
        b.U8(0);
        b.U16(r.status);
        b.U32(r.id);
        b.U32(r.time);
        b.U32(r.sheets);
        b.U32(r.impressions);
        a.entries.push_back(piece(b));
    }
    return a;
}

namespace {

uint32_t alertType(Kind k) {
    switch (k) {
    case Kind::Input: return PRTALERT_TYPE_INPUT;
    case Kind::Output: return PRTALERT_TYPE_OUTPUT;
    case Kind::Jam: return PRTALERT_TYPE_JAM;
    case Kind::Supplies: return PRTALERT_TYPE_SUPPLIES;
    case Kind::Cover: return PRTALERT_TYPE_COVER_OPEN;
    case Kind::Offline: return PRTALERT_TYPE_OFFLINE;
    case Kind::Operator: return PRTALERT_TYPE_OPERATOR;
    default: return PRTALERT_TYPE_OTHER;
    }
}

// The mask bit a caller must set to be told of such a reason. Inputs, outputs, jams and supplies
// have their own bit at any severity; the rest are split into operator and warning by severity 3,
// the same split StatusAnswer makes.
uint32_t alertMask(Kind k, unsigned severity) {
    switch (k) {
    case Kind::Input: return PRTALERT_Q_INPUTS;
    case Kind::Output: return PRTALERT_Q_OUTPUTS;
    case Kind::Jam: return PRTALERT_Q_JAMS;
    case Kind::Supplies: return PRTALERT_Q_SUPPLIES;
    default: return severity == 3 ? PRTALERT_Q_OPERATOR : PRTALERT_Q_WARNING;
    }
}

} // namespace

// Gives at most one alert per call: the first reason in the printer's order that is not yet
// reported and passes the mask. The caller must keep the same memory between calls, or a lasting
// reason would be reported again each time. When nothing is new it returns false and leaves alert
// as it was.
bool NextAlert(ipp_t *p, const std::string &port, ULONG mask, AlertMemory &memory, Answer &alert) {
    auto rs = reasons(p);
    // A reason that went away may be reported again when it comes back.
    for (auto it = memory.reported.begin(); it != memory.reported.end();)
        it = std::find(rs.begin(), rs.end(), *it) == rs.end() ? memory.reported.erase(it) : std::next(it);
    for (const std::string &r : rs) {
        // Reasons are remembered in full, suffix included, so "media-low-report" turning into
        // "media-low-warning" counts as a new alert.
        if (memory.reported.count(r) != 0)
            continue;
        unsigned severity = 3;
        reasonBase(r, &severity);
        Kind k = kindOf(r);
        // A reason the mask leaves out is not remembered, so a later call with a wider mask can
        // still report it.
        if ((alertMask(k, severity) & mask) == 0)
            continue;
        memory.reported.insert(r);
        // The reason comes first and the printer's message, if it has one, follows: "media-jam"
        // and "Open tray 2" give "media-jam: Open tray 2".
        std::string msg = r;
        std::string sm = text(p, "printer-state-message");
        if (!sm.empty())
            msg += ": " + sm;
        Bytes b;
        b.U32(0);
        b.U32(PRTALERT_CATEGORY_CORE);
        b.U32(alertType(k));
        b.U8(0);
        b.U8(0);
        b.U16(severity);
        b.U32(0);
        b.U32(0);
        b.U32(0);
        // Starts from an empty answer so that nothing from an earlier use of the caller's object
        // remains in it.
        alert = Answer();
        alert.kind = Answer::Single;
        alert.single = piece(b);
        // The port name belongs to the first word and the message to the last, at offset 24; both
        // were written as zero above.
        alert.single.strings = {{0, port}, {24, msg}};
        return true;
    }
    return false;
}

} // namespace vxipp
