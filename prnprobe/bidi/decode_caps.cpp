// The decoders of what a printer has and does: device characteristics,
// interpreters, input and output bins, fonts, jobs and storage.
#include "bidi/decode.h"

namespace bidi {

namespace {

// Written after a number whose bits are all ones. The output bins, margins and jobs have their own
// wordings for the same case.
const char kNotAble[] = "{Printer not able to supply information}";

// LabelOf looks for the exact value, so gaps are allowed: a code of 7 finds no entry and shows as
// a number only.
const Label kColorCaps[] = {
    {0, "{Monochrome}"}, {1, "{Spot Color}"}, {2, "{3-primary(CMY) Color}"}, {3, "{4-primary(CMYK) Color}"},
    {0xFE, "{Other}"},   {0xFF, "{Unknown}"},
};

// These values are bits, for BitLines: 3 writes the short edge and the long edge lines, while 8
// writes none.
const Label kDuplexCaps[] = {
    {0x1, "{Short edge binding duplex Capable}"},
    {0x2, "{Long edge binding duplex Capable}"},
    {0x4, "{Tumble duplex Capable}"},
};

const Label kLengthUnits[] = {
    {0, "{.001 inches}"},      {1, "{.01 inches}"},      {2, "{.1 inches}"},  {3, "{inches}"},
    {4, "{.01 millimetres}"},  {5, "{.1 millimetres}"},  {6, "{millimetres]"}, {7, "{centimetres}"},
    {8, "{1/1440 inch}"},      {0xFE, "{Other}"},        {0xFF, "{Unknown}"},
};

const Label kMarkingTech[] = {
    {0, "{Electrophotographic}"},
    {1, "{Dot matrix}"},
    {2, "{Impact-moving head formed}"},
    {3, "{Impact Band}"},
    {4, "{Aqueous Ink Jet}"},
    {5, "{Solid Ink Jet}"},
    {6, "{Pen}"},
    {7, "{Thermal transfer}"},
    {8, "{Thermal sensitive}"},
    {9, "{Thermal diffusion}"},
    {10, "{Electrostatic}"},
    {11, "{Photographic}"},
    {12, "{Ion Deposition}"},
    {13, "{E-beam}"},
    {0xFE, "{Other}"},
    {0xFF, "{Unknown}"},
};

// Codes 0 to 15 run in the same order as kCounterUnits below, there without the time part. Values
// are stored explicitly, so the order of rows has no effect on the lookup.
const Label kSpeedUnits[] = {
    {0, "{Impressions or sheets per minute}"},
    {1, "{Inches per second}"},
    {2, "{feet per second}"},
    {3, "{yards per second}"},
    {4, "{Millimetres per second}"},
    {5, "{Centimetres per second}"},
    {6, "{Decimetres per second}"},
    {7, "{Meters per second}"},
    {8, "{Characters per second}"},
    {9, "{Tens of characters per second}"},
    {10, "{Hundreds of chars. per second}"},
    {11, "{Thousands of chars.per second}"},
    {12, "{Lines per minute}"},
    {13, "{Tens of lines per minute}"},
    {14, "{Hundreds of lines per minute}"},
    {15, "{Thousands of lines per minute}"},
    {0xFE, "{Other}"},
    {0xFF, "{Unknown}"},
};

const Label kCounterUnits[] = {
    {0, "{Pages}"},
    {1, "{Inches}"},
    {2, "{feet}"},
    {3, "{yards}"},
    {4, "{Millimetres}"},
    {5, "{Centimetres}"},
    {6, "{Decimetres}"},
    {7, "{Meters}"},
    {8, "{Characters}"},
    {9, "{Tens of characters}"},
    {10, "{Hundreds of chars}"},
    {11, "{Thousands of chars}"},
    {12, "{Lines}"},
    {13, "{Tens of lines}"},
    {14, "{Hundreds of lines}"},
    {15, "{Thousands of lines}"},
    {0xFE, "{Other}"},
    {0xFF, "{Unknown}"},
};

const Label kMsgLanguage[] = {
    {0, "{English}"},
    {1, "{German}"},
    {2, "{French}"},
    {3, "{Canadian French}"},
    {4, "{Spanish}"},
    {5, "{Italian}"},
    {6, "{Danish}"},
    {7, "{Norwegian}"},
    {8, "{Dutch}"},
    {9, "{Japanese}"},
    {10, "{Korean}"},
    {11, "{Traditional Chinese}"},
    {12, "{Simplified Chinese}"},
    {13, "{Swedish}"},
    {14, "{Portugese}"},
    {15, "{Finish}"},
    {0xFE, "{Other}"},
    {0xFF, "{Unknown}"},
};

// Bit 0x01 has no text here, so it shows up only in the number on the features line.
// DecodeInterpreters consults this table only after its test of PRTINTERP_FEATURES_VALID.
const Label kInterpFeatures[] = {
    {0x02, "{Interpreter Can save state on switching}"},
    {0x04, "{Interpreter Runs simultaneously with others}"},
    {0x08, "{Interpreter Reports resident font information}"},
    {0x10, "{Interpreter Reports font card information}"},
    {0x20, "{Interpreter Reports download font info}"},
    {0x40, "{Interpreter Reports disk font info}"},
    {0x80, "{Interpreter Supports soft resource fault handling}"},
};

const Label kFeedType[] = {
    {0, "{Reserved}"},           {1, "{Sheet feed auto}"}, {2, "{Sheet feed manual}"}, {3, "{Continuous roll}"},
    {4, "{Continuous fan fold}"}, {0xFE, "{Other}"},        {0xFF, "{Unknown}"},
};

const Label kFormChar[] = {
    {0, "{Reserved}"}, {1, "{Paper}"}, {2, "{Envelope}"}, {3, "{Transparency}"},
    {4, "{Labels}"},   {0xFE, "{Other}"}, {0xFF, "{Unknown}"},
};

// Both 0x40 and 0x80 carry the reserved text, so a value of 0xC0 writes that line twice, once for
// each bit.
const Label kOutFeatures1[] = {
    {0x01, "{Face up}"},
    {0x02, "{Offset capability}"},
    {0x04, "{Security available}"},
    {0x08, "{Bursting available}"},
    {0x10, "{Collation available}"},
    {0x20, "{Face down}"},
    {0x40, "{Reserved}"},
    {0x80, "{Reserved}"},
};

const Label kOutFeatures2[] = {
    {0x01, "{Stapline available}"},
    {0x02, "{Binding available}"},
    {0x04, "{Punching available}"},
};

// The field is read as 32 bits, so the two special values are 32 bits wide as well. A plain 0xFF
// would match neither of them and get no text.
const Label kStorageMedia[] = {
    {0, "{Resident}"},
    {1, "{Removable font card}"},
    {2, "{Disk}"},
    {3, "{RAM}"},
    {4, "{Flash}"},
    {5, "{ROM}"},
    {0xFFFFFFFE, "{Font Details list aborted}"},
    {0xFFFFFFFF, "{Unknown}"},
};

// Here code 0 stands for other; the table has no 0xFE or 0xFF row, and those codes show as numbers
// only.
const Label kTechnology[] = {
    {0, "{OTHER}"}, {1, "{ATM TYPE 1}"}, {2, "{True Type}"}, {3, "{Intellifont}"}, {4, "{Bitmap}"},
};

// Looked up as whole values, not as bits: a status of 3 gets no text, although 1 and 2 both have
// one.
const Label kJobStatus[] = {
    {1, "{Completed}"},
    {2, "{Printing}"},
    {4, "{Paused}"},
};

// Also matched as a whole 32-bit value, so 6 does not produce the disk and flash lines.
const Label kStorageType[] = {
    {1, "{Font Cartridge}"},
    {2, "{Disk or hardfile}"},
    {4, "{Flash}"},
    {0xFFFFFFFE, "{Other type of media}"},
    {0xFFFFFFFF, "{Media type unknown}"},
};

// Form sizes: groups of consecutive codes.
const char *const kForms01[] = {
    "{A(8 1/2*11 U.S)}", "{B(11*17)}",      "{C(17*22)}",
    "{D(22*34)}",        "{E(34*44)]",      "{F(44*68)}",
    "{Legal(8 1/2*14)}", "{1/2 Letter(8 1/2*5 1/2)}", "{Executive(7 1/4*10 1/2)}",
};
// The position in the array is the code: the first entry is 0x10, and A4, at index 6, is 0x16. An
// entry inserted in the middle would shift the codes of all entries behind it; new ones belong at
// the end.
const char *const kForms10[] = {
    "{4AO(1682*2378)}", "{2AO(1189*1682)}", "{AO(841*1189)}", "{A1(594*841)}", "{A2(420*594)}",
    "{A3(297*420)}",    "{A4(210*297)}",    "{A5(148*210)}",  "{A6(105*148)}", "{A7(74*105)}",
    "{A8(52*74)}",      "{A9(37*52)}",      "{A10(26*37)}",
};
// Six entries, so the codes 0x20 to 0x25 are known and 0x26 is already invalid.
const char *const kForms20[] = {
    "{RA0(860*1220)}", "{RA1(610*860)}", "{RA2(430*610)}", "{SRA0(900*1280)}", "{SRA1(640*900)}", "{SRA2(450*640)}",
};
const char *const kForms30[] = {
    "{B0(1000*1414)}", "{B1(707*1000)}", "{B2(500*707)}", "{B3(353*500)}", "{B4(250*353)}", "{B5(176*250)}",
    "{B6(125*176)}",   "{B7(88*125)}",   "{B8(62*88)}",   "{B9(44*62)}",   "{B10(31*44)}",
};
const char *const kForms40[] = {
    "{C0(917*1297)}", "{C1(648*917)}", "{C2(458*648)}", "{C3(324*458)}", "{C4(229*324)}",
    "{C5(162*229)}",  "{C6(114*162)}", "{C7(81*114)}",  "{C8(57*81)}",
};
// Eleven entries cover 0x50 to 0x5A. Some sizes also occur under plain names in the B and C
// groups, but the codes differ.
const char *const kForms50[] = {
    "{EnvelopeC3(324*458)}",    "{EnvelopeB4(250*353)}", "{EnvelopeC4(229*324)}", "{EnvelopeB5(176*250)}",
    "{EnvelopeC5(162*229)}",    "{EnvelopeB6/C4(125*324)}", "{EnvelopeB6(125*324)}", "{EnvelopeC6(114*162)}",
    "{EnvelopeDL(110*220)}",    "{EnvelopeC7/6(81*162)}", "{EnvelopeC7(81*114)}",
};
const char *const kForms60[] = {
    "{PostCard(100*148Japanese mm)}",
    "{DoublePostCard(200*148 Japanese mm)}",
    "{Envelope Long3(120*235 Japanese mm)}",
    "{Envelope Long4(90*205 Japanese mm)}",
};
// The names repeat those of the 0x30 group with other measures: B4 is 250*353 under 0x34 and
// 257*364 under 0x74. Only the first text names the series, so the printed measures tell the two
// apart.
const char *const kForms70[] = {
    "{B0(1030*1456JIS B Series)}", "{B1(728*1030)}", "{B2(515*728)}", "{B3(364*515)}",
    "{B4(257*364)}",               "{B5(182*257)}",  "{B6(128*182)}", "{B7(91*128)}",
    "{B8(64*91)}",                 "{B9(45*64)}",    "{B10(32*45)}",
};
const char *const kForms80[] = {
    "{Envelope7-3/4(3 7/8*7 1/2)}",
    "{Envelope9(3 7/8*8 7/8)}",
    "{Envelope 10(4 1/4*9 1/2)}",
};

// A group covers the codes from first to first + count - 1, and labels must point to at least
// count texts.
struct FormGroup {
    ULONG first;
    const char *const *labels;
    ULONG count;
};

// The count comes from the array's size, so a label added at the end extends the group by itself.
// This needs a true array; a pointer would give a wrong count.
#define FORM_GROUP(first, arr) {first, arr, sizeof(arr) / sizeof(arr[0])}
// Groups must not grow into the next one's first code, because the search takes the first group
// that fits. Codes between groups stay invalid: the first holds nine labels, 0x01 to 0x09, so 0x0A
// to 0x0F belong to none.
const FormGroup kFormGroups[] = {
    FORM_GROUP(0x01, kForms01), FORM_GROUP(0x10, kForms10), FORM_GROUP(0x20, kForms20),
    FORM_GROUP(0x30, kForms30), FORM_GROUP(0x40, kForms40), FORM_GROUP(0x50, kForms50),
    FORM_GROUP(0x60, kForms60), FORM_GROUP(0x70, kForms70), FORM_GROUP(0x80, kForms80),
};
#undef FORM_GROUP

// Special value of a 16-bit connection count.
void Unknown16(Decoder &d, ULONG v) {
    // The caller has already written the number, which reads 65535 because a 16-bit value is not
    // sign-extended; this adds the explanation below it.
    if (v == 0xFFFF)
        d.Line("{Unknown}");
}

// The two count lines of a list answer; answers cReturned.
ULONG ListHead(Decoder &d, const char *totalFmt) {
    // The total is written before the second count is read, so a buffer that ends between them
    // still shows the total. If either read fails the answer is 0 and the caller's loop does not
    // start. The callers' formats differ only in their trailing blanks.
    ULONG cTotal = d.U32(offsetof(GENERICRETURN, cTotal));
    d.Line(totalFmt, S(cTotal));
    ULONG cReturned = d.U32(offsetof(GENERICRETURN, cReturned));
    d.Line("cReturned - %d ", S(cReturned));
    return cReturned;
}

// The byte offset of entry i of a list, or false (decoding stopped) when
// the entry does not lie wholly in the buffer.
bool Entry(Decoder &d, ULONG i, size_t cbEntry, size_t *off) {
    *off = BIDI_LIST_HEAD_SIZE + static_cast<size_t>(i) * cbEntry;
    // The whole entry is checked before its first line is written. An entry cut off by the buffer
    // end therefore leaves no trace, not even its title line, and the reads of its fixed fields
    // cannot fail later.
    return d.Need(*off, cbEntry);
}

} // namespace

// Unlike LabelOf, this answers a text for each code, so the caller can write the line without a
// test. The three special codes are settled first, as they belong to no group.
const char *FormSizeLabel(ULONG formSize) {
    if (formSize == 0)
        return "{Reserved}";
    if (formSize == 0xFE)
        return "{Other}";
    if (formSize == 0xFF)
        return "{Unknown}";
    // For 0x16 the group at 0x10 fits, since 6 is below its 13 labels, and the answer is A4. For
    // 0x1D the difference is 13, no later group starts low enough, and the result is invalid. The
    // first test must precede the subtraction, which is unsigned and would wrap.
    for (const FormGroup &g : kFormGroups)
        if (formSize >= g.first && formSize - g.first < g.count)
            return g.labels[formSize - g.first];
    return "{Invalid}";
}

// The structure is not checked as a whole: a short answer shows its fields up to the first one
// that is cut. Order matters for this reason, as whatever follows that field is dropped.
void DecodeDevice(Decoder &d) {
    d.Line("PRTDEVCHAR=");
    // The read is an argument, so it runs before Line looks at the state. A failed read thus
    // suppresses its own line too, and no false 0 is shown.
    d.Line("minorRev  - %d", S(d.U16(offsetof(PRTDEVCHAR, minorRev))));
    d.Line("majorRev  - %d", S(d.U16(offsetof(PRTDEVCHAR, majorRev))));
    ULONG v = d.U16(offsetof(PRTDEVCHAR, cLogicalConnections));
    d.Line("LogicalConnections - %d ", S(v));
    Unknown16(d, v);
    v = d.U16(offsetof(PRTDEVCHAR, cPhysicalConnections));
    d.Line("PhysicalConnections - %d ", S(v));
    Unknown16(d, v);
    v = d.U16(offsetof(PRTDEVCHAR, cActiveConnections));
    d.Line("ActiveConnections - %d ", S(v));
    Unknown16(d, v);
    d.Line("usReserved - %d ", S(d.U16(offsetof(PRTDEVCHAR, usReserved))));
    d.Line("extensionRev - %d ", S(d.U16(offsetof(PRTDEVCHAR, extensionRev))));
    d.Line("maxJobsComplete - %d ", S(d.U16(offsetof(PRTDEVCHAR, maxJobsComplete))));
    v = d.U8(offsetof(PRTDEVCHAR, colorCaps));
    d.Line("colorCaps - %d ", S(v));
    LabelOf(d, v, kColorCaps);
    d.Line("colorlevels - %d ", S(d.U16(offsetof(PRTDEVCHAR, colorlevels))));
    // The duplex field is a bit set and may write several lines; the color, unit and language
    // codes around it write at most one.
    v = d.U8(offsetof(PRTDEVCHAR, duplexCaps));
    d.Line("duplexCaps - %d ", S(v));
    BitLines(d, v, kDuplexCaps);
    v = d.U8(offsetof(PRTDEVCHAR, lengthUnits));
    d.Line("lengthUnits - %d ", S(v));
    LabelOf(d, v, kLengthUnits);
    v = d.U8(offsetof(PRTDEVCHAR, markingTech));
    d.Line("markingTech - %d", S(v));
    LabelOf(d, v, kMarkingTech);
    // The names shown are horizRes and vertRes, while the values come from the fields horizUnits
    // and vertUnits.
    d.Line("horizRes - %d ", S(d.U16(offsetof(PRTDEVCHAR, horizUnits))));
    d.Line("vertRes - %d ", S(d.U16(offsetof(PRTDEVCHAR, vertUnits))));
    d.Line("speed - %d ", S(d.U16(offsetof(PRTDEVCHAR, speed))));
    v = d.U8(offsetof(PRTDEVCHAR, speedUnits));
    d.Line("speedUnits - %d ", S(v));
    LabelOf(d, v, kSpeedUnits);
    v = d.U8(offsetof(PRTDEVCHAR, counterUnits));
    d.Line("counterUnits - %d ", S(v));
    LabelOf(d, v, kCounterUnits);
    d.Line("interpreters - %d ", S(d.U8(offsetof(PRTDEVCHAR, interpreters))));
    d.Line("inputs - %d ", S(d.U8(offsetof(PRTDEVCHAR, inputs))));
    d.Line("outputs - %d ", S(d.U8(offsetof(PRTDEVCHAR, outputs))));
    d.Line("options - %d ", S(d.U8(offsetof(PRTDEVCHAR, options))));
    v = d.U8(offsetof(PRTDEVCHAR, msgLanguage));
    d.Line("msgLanguage - %d ", S(v));
    LabelOf(d, v, kMsgLanguage);
    d.Line("ubReserved - %d ", S(d.U8(offsetof(PRTDEVCHAR, ubReserved))));
    // S makes 32-bit values signed, so a size of 0x80000000 or more appears negative.
    d.Line("maxReceivePacketSize - %d ", S(d.U32(offsetof(PRTDEVCHAR, maxReceivePacketSize))));
    d.Line("maxOutstandingCmds - %d ", S(d.U16(offsetof(PRTDEVCHAR, maxOutstandingCmds))));
    d.Line("usReserved1 - %d ", S(d.U16(offsetof(PRTDEVCHAR, usReserved1))));
    d.Line("memory - %d ", S(d.U32(offsetof(PRTDEVCHAR, memory))));
    // Base 0 means the string offsets count from the start of the buffer. An offset of 0 is shown
    // as NULL and decoding goes on; one past the end stops it, and the strings after it are lost.
    Text t = d.OffsetStr(0, d.U32(offsetof(PRTDEVCHAR, ulpszPrinterName)));
    // The length must be given: a string that runs to the buffer end has no zero to stop at.
    d.Line("pszPrinterName - %.*s ", t.len, t.p);
    t = d.OffsetStr(0, d.U32(offsetof(PRTDEVCHAR, ulpszRevision)));
    d.Line("pszRevision - %.*s ", t.len, t.p);
    t = d.OffsetStr(0, d.U32(offsetof(PRTDEVCHAR, ulpszSerialNo)));
    d.Line("pszSerialNo - %.*s ", t.len, t.p);
}

void DecodeInterpreters(Decoder &d) {
    // The loop follows the count of returned entries, not the total, which may be larger than what
    // the buffer holds. A count too high for the buffer ends at the first entry that does not fit.
    ULONG cReturned = ListHead(d, "cTotal - %d  ");
    for (ULONG i = 0; i < cReturned && d.ok(); ++i) {
        size_t e;
        if (!Entry(d, i, sizeof(PRTINTERP), &e))
            break;
        d.Line(" PRTINTERP");
        d.Line("logicalUnit -%d", S(d.U8(e + offsetof(PRTINTERP, logicalUnit))));
        ULONG features = d.U32(e + offsetof(PRTINTERP, features));
        d.Line("features -%d", S(features));
        // There are three cases: 0 shows the number only, a value without PRTINTERP_FEATURES_VALID
        // gets the single text that features are not supported, and any other value gets a line
        // for each known bit.
        if (features != 0) {
            if ((features & PRTINTERP_FEATURES_VALID) == 0)
                d.Line("{Features not supported by printer}");
            else
                BitLines(d, features, kInterpFeatures);
        }
        d.Line("bReserved - %d ", S(d.U8(e + offsetof(PRTINTERP, bReserved))));
        d.Line("usreserved -%d", S(d.U16(e + offsetof(PRTINTERP, usReserved))));
        ULONG v = d.U32(e + offsetof(PRTINTERP, memory));
        d.Line("memory  -%d", S(v));
        // Each special value is as wide as its field. Memory is compared with 0xFFFFFFFF and shown
        // as -1, the font count with 0xFFFF and shown as 65535, the bin counts with 0xFF and shown
        // as 255.
        if (v == 0xFFFFFFFF)
            d.Line("%s", kNotAble);
        v = d.U16(e + offsetof(PRTINTERP, fontcount));
        d.Line("fontcount -%d", S(v));
        if (v == 0xFFFF)
            d.Line("%s", kNotAble);
        v = d.U8(e + offsetof(PRTINTERP, inputs));
        d.Line("inputs -%d", S(v));
        if (v == 0xFF)
            d.Line("%s", kNotAble);
        v = d.U8(e + offsetof(PRTINTERP, outputs));
        d.Line("outputs -%d", S(v));
        if (v == 0xFF)
            d.Line("%s", kNotAble);
        d.Line("horizRes -%d", S(d.U16(e + offsetof(PRTINTERP, horizRes))));
        d.Line("vertRes -%d", S(d.U16(e + offsetof(PRTINTERP, vertRes))));
        // The offset is relative to the buffer, not to the entry, so e is not added here as it is
        // for the fields.
        Text t = d.OffsetStr(0, d.U32(e + offsetof(PRTINTERP, ulpszInterpreter)));
        d.Line("pszInterpreter-%.*s", t.len, t.p);
    }
}

void DecodeInputBins(Decoder &d) {
    ULONG cReturned = ListHead(d, "cTotal - %d");
    for (ULONG i = 0; i < cReturned && d.ok(); ++i) {
        size_t e;
        if (!Entry(d, i, sizeof(PRTINPUTS), &e))
            break;
        d.Line("PRTINPUTS =");
        ULONG v = d.U8(e + offsetof(PRTINPUTS, logicalUnit));
        d.Line("logicalUnit - %d ", S(v));
        // 0xFF is no unit number here but marks a bin of the printer itself.
        if (v == 0xFF)
            d.Line("{Bin returned from physical printer(not interpreter).}");
        d.Line("bReserved  - %d ", S(d.U8(e + offsetof(PRTINPUTS, bReserved))));
        d.Line("usReserved - %d ", S(d.U16(e + offsetof(PRTINPUTS, usReserved))));
        d.Line("inputID - %d ", S(d.U8(e + offsetof(PRTINPUTS, inputID))));
        v = d.U8(e + offsetof(PRTINPUTS, feedType));
        d.Line("feedType - %d ", S(v));
        LabelOf(d, v, kFeedType);
        v = d.U8(e + offsetof(PRTINPUTS, formChar));
        d.Line("formChar  - %d ", S(v));
        LabelOf(d, v, kFormChar);
        v = d.U8(e + offsetof(PRTINPUTS, formSize));
        d.Line("formSize  - %d ", S(v));
        // A text follows the number in every case: a code of 0x0A, which lies between two groups,
        // shows as 10 and then as invalid.
        d.Line("%s", FormSizeLabel(v));
        v = d.U32(e + offsetof(PRTINPUTS, maxCapacity));
        d.Line("maxCapacity - %d ", S(v));
        if (v == 0xFFFFFFFF)
            d.Line("%s", kNotAble);
        // One row per 16-bit field that is treated alike. The rows are written in table order, and
        // each format must take exactly one int, since the compiler cannot check it at the call.
        struct Sized {
            size_t off;
            const char *fmt;
        };
        static const Sized kSizes[] = {
            {offsetof(PRTINPUTS, maxCrossFormSize), "maxCrossFormSize - %d "},
            {offsetof(PRTINPUTS, maxFeedFormSize), "maxFeedFormSize  - %d "},
            {offsetof(PRTINPUTS, curCrossFormSize), "curCrossFormSize - %d "},
            {offsetof(PRTINPUTS, curFeedFormSize), "curFeedFormSize  - %d "},
        };
        for (const Sized &s : kSizes) {
            v = d.U16(e + s.off);
            d.Line(s.fmt, S(v));
            if (v == 0xFFFF)
                d.Line("{Printer not able to supply info. size unknown}");
        }
        // The margins have a table of their own because their unknown value gets a different text.
        // A field added to either table must be 16 bits wide, as both loops read it with U16.
        static const Sized kMargins[] = {
            {offsetof(PRTINPUTS, topMargin), "topMargin  - %d "},
            {offsetof(PRTINPUTS, botMargin), "botMargin  - %d "},
            {offsetof(PRTINPUTS, leftMargin), "leftMargin - %d "},
            {offsetof(PRTINPUTS, rightMargin), "rightMargin - %d "},
        };
        for (const Sized &s : kMargins) {
            v = d.U16(e + s.off);
            d.Line(s.fmt, S(v));
            if (v == 0xFFFF)
                d.Line("{Printer cannot determine this value.}");
        }
        // Strings come last in each entry. A bad offset here ends the whole list, not just this
        // entry: the loop sees ok() as false and later bins are not shown.
        Text t = d.OffsetStr(0, d.U32(e + offsetof(PRTINPUTS, ulpszInput)));
        d.Line("pszInput - %.*s ", t.len, t.p);
        t = d.OffsetStr(0, d.U32(e + offsetof(PRTINPUTS, ulpszForm)));
        d.Line("pszForm - %.*s ", t.len, t.p);
    }
}

// The entries follow the same scheme as the input bins: whole entry checked, numbers with their
// texts, then the string.
void DecodeOutputBins(Decoder &d) {
    ULONG cReturned = ListHead(d, "cTotal - %d  ");
    for (ULONG i = 0; i < cReturned && d.ok(); ++i) {
        size_t e;
        if (!Entry(d, i, sizeof(PRTOUTPUTS), &e))
            break;
        d.Line("PRTOUTPUTS =");
        ULONG v = d.U8(e + offsetof(PRTOUTPUTS, logicalUnit));
        d.Line("logicalUnit - %d ", S(v));
        if (v == 0xFF)
            d.Line("{Bin returned from physical printer not interpreter.}");
        d.Line("bReserved - %d ", S(d.U8(e + offsetof(PRTOUTPUTS, bReserved))));
        d.Line("usReserved  - %d ", S(d.U16(e + offsetof(PRTOUTPUTS, usReserved))));
        d.Line("outputID  - %d ", S(d.U8(e + offsetof(PRTOUTPUTS, outputID))));
        d.Line("positions  - %d ", S(d.U8(e + offsetof(PRTOUTPUTS, positions))));
        // The features are spread over two bytes with a table each. Bit 0x01 means face up in the
        // first and stapling in the second, so the tables must not be exchanged.
        v = d.U8(e + offsetof(PRTOUTPUTS, features1));
        d.Line("features1 - %d ", S(v));
        BitLines(d, v, kOutFeatures1);
        v = d.U8(e + offsetof(PRTOUTPUTS, features2));
        d.Line("features2   - %d ", S(v));
        BitLines(d, v, kOutFeatures2);
        v = d.U32(e + offsetof(PRTOUTPUTS, maxCapacity));
        d.Line("maxCapacity - %d ", S(v));
        if (v == 0xFFFFFFFF)
            d.Line("{Printer cannot determine this value.}");
        Text t = d.OffsetStr(0, d.U32(e + offsetof(PRTOUTPUTS, ulpszOutput)));
        d.Line("pszOutput   - %.*s ", t.len, t.p);
    }
}

void DecodeFonts(Decoder &d) {
    ULONG cReturned = ListHead(d, "cTotal - %d");
    for (ULONG i = 0; i < cReturned && d.ok(); ++i) {
        size_t e;
        if (!Entry(d, i, sizeof(PRTFONTS), &e))
            break;
        d.Line("PRTFONTS =");
        d.Line("interpreterID - %d", S(d.U8(e + offsetof(PRTFONTS, interpreterID))));
        ULONG v = d.U16(e + offsetof(PRTFONTS, usStorageTypeID));
        d.Line("storageTypeID - %d ", S(v));
        // Only 0 and 0xFFFF have a meaning of their own; other identifiers show as numbers. The
        // compare is with 16 bits, like the read.
        if (v == 0)
            d.Line("{First font storage type identifier}");
        else if (v == 0xFFFF)
            d.Line("{Unknown}");
        v = d.U32(e + offsetof(PRTFONTS, ulStorageType));
        d.Line("storageMedia  - %d", S(v));
        LabelOf(d, v, kStorageMedia);
        d.Line("reserved  - %d", S(d.U8(e + offsetof(PRTFONTS, bReserved))));
        v = d.U32(e + offsetof(PRTFONTS, ulFontID));
        d.Line("fontID   - %d", S(v));
        // All ones prints as -1 on the line above, and this text explains it.
        if (v == 0xFFFFFFFF)
            d.Line("{Font Identifier is unknown.}");
        v = d.U32(e + offsetof(PRTFONTS, ulTechnology));
        d.Line("Technology  - %d", S(v));
        LabelOf(d, v, kTechnology);
        Text t = d.OffsetStr(0, d.U32(e + offsetof(PRTFONTS, ulpszName)));
        d.Line("pszName  - %.*s", t.len, t.p);
        t = d.OffsetStr(0, d.U32(e + offsetof(PRTFONTS, ulpszDescription)));
        d.Line("pszDescription  - %.*s", t.len, t.p);
    }
}

namespace {

// Completed and queued jobs have the same entry layout, so both decoders run through here and
// differ only in the format of the total line.
void DecodeJobs(Decoder &d, const char *totalFmt) {
    static const char kUnable[] = "{Interpreter unable to return information.}";
    ULONG cReturned = ListHead(d, totalFmt);
    for (ULONG i = 0; i < cReturned && d.ok(); ++i) {
        size_t e;
        if (!Entry(d, i, sizeof(PRTJOBS), &e))
            break;
        d.Line("PRTJOBS =");
        d.Line("interpreterID  - %d ", S(d.U8(e + offsetof(PRTJOBS, interpreterID))));
        d.Line("bReserved  - %d ", S(d.U8(e + offsetof(PRTJOBS, bReserved))));
        ULONG v = d.U16(e + offsetof(PRTJOBS, fsStatus));
        d.Line("jobStatus  - %d ", S(v));
        LabelOf(d, v, kJobStatus);
        d.Line("jobID  - %d ", S(d.U32(e + offsetof(PRTJOBS, ulPrinterJobID))));
        v = d.U32(e + offsetof(PRTJOBS, ulProcessTime));
        d.Line("processTime  - %d ", S(v));
        if (v == 0xFFFF) // the 16-bit "unknown", as the printer reports it
            d.Line("%s", kUnable);
        v = d.U32(e + offsetof(PRTJOBS, ulSheets));
        d.Line("sheets  - %d ", S(v));
        // Sheets and impressions use the full 32-bit unknown value, so a count of 65535 is a
        // normal number here.
        if (v == 0xFFFFFFFF)
            d.Line("%s", kUnable);
        v = d.U32(e + offsetof(PRTJOBS, ulImpressions));
        d.Line("impressions  - %d ", S(v));
        if (v == 0xFFFFFFFF)
            d.Line("%s", kUnable);
    }
}

} // namespace

// Neither decoder writes a line telling which kind of job list it is; the output differs by two
// trailing blanks only.
void DecodeJobsComplete(Decoder &d) { DecodeJobs(d, "cTotal - %d"); }
void DecodeJobsQueued(Decoder &d) { DecodeJobs(d, "cTotal - %d  "); }

void DecodeStorage(Decoder &d) {
    ULONG cReturned = ListHead(d, "cTotal - %d  ");
    for (ULONG i = 0; i < cReturned && d.ok(); ++i) {
        size_t e;
        if (!Entry(d, i, sizeof(PRTSTORAGE), &e))
            break;
        d.Line("PRTSTORAGE =");
        // The type's number line is always followed by a text only if the exact value is listed,
        // so an unlisted type leaves just the number.
        ULONG v = d.U32(e + offsetof(PRTSTORAGE, ulType));
        d.Line("ulType  - %d ", S(v));
        LabelOf(d, v, kStorageType);
        d.Line("ulID  - %d ", S(d.U32(e + offsetof(PRTSTORAGE, ulID))));
        d.Line("ulSize  - %d ", S(d.U32(e + offsetof(PRTSTORAGE, ulSize))));
        d.Line("ulAvail  - %d ", S(d.U32(e + offsetof(PRTSTORAGE, ulAvail))));
        // The offset is kept because it is shown twice, first as a hexadecimal number and then as
        // the string it leads to.
        ULONG off = d.U32(e + offsetof(PRTSTORAGE, ulpszName));
        d.Line("ulpszName  - %X ", off);
        // The raw offset is already written when the string is looked up. With a 100-byte buffer
        // and an offset of 200, the line with C8 still appears and then decoding stops, which
        // leaves the offending offset as the last line.
        Text t = d.OffsetStr(0, off);
        d.Line("pszName  - %.*s ", t.len, t.p);
        off = d.U32(e + offsetof(PRTSTORAGE, ulpszDescription));
        d.Line("ulpszDescription  - %X ", off);
        // An offset of 0 shows as 0 and then as NULL, so an absent description can be told from an
        // empty one, which has an offset but no characters.
        t = d.OffsetStr(0, off);
        d.Line("pszDescription - %.*s ", t.len, t.p);
    }
}

} // namespace bidi
