// The decoders of what is happening at the printer now: the packed status
// packet of BIDI_Q_STATUS and the alert structure of BIDI_WAIT_ALERT.
#include "bidi/decode.h"

#include <string.h>

namespace bidi {

namespace {

// Turns two kinds of printer data into log lines: a packed status packet of variable length and an
// alert structure with fixed fields. DecodeStatus gives its Decoder to a PacketWalk, whose cursor
// moves through the packet, so the sections must be read in packet order. DecodeWaitAlert instead
// reads fields by offset and prints text behind an address only when the Decoder reports it valid.
// Both log a raw number before naming it from a label table; some tables hold bit masks, others
// whole codes.
const Label kPrinterStatusBits[] = {
    {PRTSTATUS_POWER_ON_INIT, "{Power on initialization}"},
    {PRTSTATUS_OFFLINE, "{Printer Offline}"},
    {PRTSTATUS_BUSY, "{Printer Busy}"},
};

// Masks, not codes, so several can be set at once: a byte of 0x05 holds 0x01 and 0x04, the supply
// and output alerts.
const Label kDeviceAlerts1[] = {
    {0x01, "{Printing supply alert}"},
    {0x02, "{Paper Jam alert}"},
    {0x04, "{Output alert}"},
    {0x08, "{Input alert}"},
};

const Label kDeviceAlerts2[] = {
    {0x01, "{Config change alert}"},
    {0x02, "{Warning alert}"},
    {0x04, "{Device Service Required alert} "},
    {0x08, "{Operator Intervention required alert}"},
};

const Label kInputStatus[] = {
    {PRTSTATUS_TRAY_MISSING, "{Tray Missing}"},
    {PRTSTATUS_UNAVAILABLE, "{Unavailable/broken}"},
    {PRTSTATUS_TEMP_UNAVAILABLE, "{Busy/Temporarily Unavailable}"},
    {PRTSTATUS_ALERT_ACTIVE, "{Alert Active}"},
};

const Label kOutputStatus[] = {
    {PRTSTATUS_TRAY_MISSING, "{Tray Missing}"},
    {PRTSTATUS_UNAVAILABLE, "{Unavailable/broken}"},
    {PRTSTATUS_TEMP_UNAVAILABLE, "{Busy/Temporarily Unavailable}"},
    {PRTSTATUS_ALERT_ACTIVE, "{AlertActive}"},
};

// Whole codes rather than masks: 3 is Internal, not Input and Output together.
const Label kJamLocation[] = {
    {0, "{Reserved}"}, {1, "{Input}"},    {2, "{Output}"}, {3, "{Internal}"},    {4, "{Duplex}"},
    {5, "{External}"}, {6, "{Stacker}"},  {7, "{Finisher}"}, {8, "{Marker}"},    {9, "{LogicalUnit}"},
    {0xFE, "{Other}"}, {0xFF, "{Unknown}"},
};

const Label kOperatorCodes[] = {
    {0, "{Reserved}"},
    {1, "{Cover or Door Open}"},
    {2, "{Waste Toner Box Full}"},
    {3, "{Print Ribbon Jam}"},
    {4, "{Waste Ink Reservoir Full}"},
    {0xFE, "{Other}"},
    {0xFF, "{Unknown}"},
};

const Label kWarningCodes[] = {
    {0, "{Reserved}"},
    {1, "{Toner Supply Low}"},
    {2, "{Ink Supply Low}"},
    {3, "{Paper Input Low}"},
    {4, "{Output Bin Nearly Full}"},
    {5, "{Cover or Panel Open}"},
    {6, "{Fusing Supplies Low}"},
    {0xFE, "{Other}"},
    {0xFF, "{Unknown}"},
};

const Label kServiceCodes[] = {
    {0, "{Reserved}"},
    {1, "{HardError}"},
    {2, "{SoftError}"},
    {0xFF, "{Unknown}"},
};

const Label kConfigCodes[] = {
    {0, "{Reserved}"},
    {1, "{Interpreter Related Resource Deleted}"},
    {2, "{Interpreter Related Resource Added}"},
    {3, "{Tray Removed}"},
    {4, "{Tray Inserted}"},
    {5, "{Cartridge Removed}"},
    {6, "{Cartridge Installed}"},
    {7, "{Installed Memory Reduced}"},
    {8, "{Installed Memory Increased}"},
    {0xFE, "{Configuration Change(Printer unable to classify change)}"},
    {0xFF, "{Unknown}"},
};

const Label kSupplyCodes[] = {
    {0, "{Reserved}"}, {1, "{Out Of Toner}"}, {2, "{Out of Ink}"}, {3, "{Ribbon Out}"},
    {0xFE, "{Other}"}, {0xFF, "{Unknown}"},
};

const Label kStatsCodes[] = {
    {0, "{Reserved}"},
    {1, "{Total Counter Units Printed In PrinterLife}"},
    {2, "{Total Counter Units Printed Since Power On}"},
    {3, "{Total Counter Units On Current Prinitng Supplies}"},
    {4, "{Current Value Of Host Resetable Counter}"},
    {0xFF, "{Unknown}"},
};

// A section of message alerts: code, length, message bytes per entry.
struct MessageSection {
    const char *countFmt;
    const char *emptyLine;
    // Must take two values, the code and then the message length, in the order MessageAlerts
    // passes them.
    const char *entryFmt;
    // Codes of this section; cLabels must be the row count, since the pointer carries no size.
    const Label *labels;
    size_t cLabels;
    const char *msgFmt;
};

// Expands to two initialisers, which fill labels and cLabels in that order. The argument has to be
// an array, because sizeof on a pointer would give a wrong row count.
#define LABELS(arr) arr, sizeof(arr) / sizeof(arr[0])
const MessageSection kOperator = {"Operator Alert count = %X ", "{No operator alerts active}",
                                  "OpAlertCode = %X Msglen = %X ", LABELS(kOperatorCodes), "Msg = %s "};
const MessageSection kWarning = {"Warning Alert count = %X ", "{No warning alerts active}",
                                 "WarningAlertCode = %X Msglen = %X ", LABELS(kWarningCodes), "Msg = %s"};
const MessageSection kService = {"Service Required Alert count = %X ", "{No Service required alerts active}",
                                 "ServiceAlertCode = %X Msglen = %X ", LABELS(kServiceCodes), "Msg = %s "};
const MessageSection kConfig = {"Configuration Alert count = %X ", "{No Configuration change alerts active}",
                                "ConfigChangeAlertCode = %X Msglen = %X ", LABELS(kConfigCodes), "Msg = %s "};
const MessageSection kSupplyAlerts = {"Supplies Alert count = %X ", "{No supplies alerts active}",
                                      "SuppliesAlertCode = %X Msglen = %X ", LABELS(kSupplyCodes), "Msg = %s "};
#undef LABELS

// Walks the packet from its first byte; pos is the next byte to read.
class PacketWalk {
public:
    explicit PacketWalk(Decoder &d) : d_(d) {}

    // The cursor moves on whether or not the Decoder could supply the byte; the section loops
    // therefore test ok() before each further entry.
    ULONG Byte() { return d_.U8(pos_++); }
    ULONG Word() {
        ULONG v = d_.U16(pos_);
        pos_ += 2;
        return v;
    }
    ULONG Long() {
        ULONG v = d_.U32(pos_);
        pos_ += 4;
        return v;
    }

    // A status section of id/status entries (input or output alerts).
    void StatusSection(const char *countFmt, const char *emptyLine, const char *entryFmt, const Label *bits,
                       size_t cBits) {
        // The section is one count byte and then three bytes an entry, an id and a status word. A
        // count of 2 makes it 1 + 2 * 3 = 7 bytes long.
        ULONG count = Byte();
        d_.Line(countFmt, count);
        if (count == 0) {
            d_.Line("%s", emptyLine);
            return;
        }
        for (ULONG i = 0; i < count && d_.ok(); ++i) {
            ULONG id = Byte();
            ULONG status = Word();
            d_.Line(entryFmt, id, S(status));
            // The status word carries flags and a level together: the flags are named here, and
            // the level is masked out below.
            d_.BitLines(status, bits, cBits);
            d_.Line("Level = %d ", S(status & PRTSTATUS_LEVEL_MASK));
        }
    }

    // Serves the five sections whose entries can carry text; the MessageSection supplies only
    // wording and codes. An entry is a code byte, a length byte and that many message bytes, so a
    // single entry of length 5 makes the section 1 + 2 + 5 = 8 bytes.
    void MessageAlerts(const MessageSection &s) {
        ULONG count = Byte();
        d_.Line(s.countFmt, count);
        if (count == 0) {
            d_.Line("%s", s.emptyLine);
            return;
        }
        for (ULONG i = 0; i < count && d_.ok(); ++i) {
            ULONG code = Byte();
            ULONG len = Byte();
            d_.Line(s.entryFmt, code, len);
            d_.LabelOf(code, s.labels, s.cLabels);
            if (len != 0) {
                const BYTE *bytes = d_.Bytes(pos_, len);
                if (bytes == nullptr)
                    return;
                // The message is copied and terminated before it is printed.
                char msg[1260];
                // The length came from one byte and so is at most 255; with the terminator that
                // needs 256 of the 1260 characters. A wider length field would need a bound check
                // here.
                memcpy(msg, bytes, len);
                msg[len] = 0;
                d_.Line(s.msgFmt, msg);
                // The cursor moves by the full length even if a zero byte in the message cuts the
                // printed text short; otherwise the next entry would be read from inside this
                // message.
                pos_ += len;
            }
        }
    }

    // Entries are two bytes, location and id, with no text: three jams take 1 + 3 * 2 = 7 bytes.
    void JamAlerts() {
        ULONG count = Byte();
        d_.Line("Jam Alert count = %X ", count);
        if (count == 0) {
            d_.Line("{No Jam alerts active}");
            return;
        }
        for (ULONG i = 0; i < count && d_.ok(); ++i) {
            ULONG location = Byte();
            ULONG id = Byte();
            d_.Line("JamLocationCode = %X ID = %X ", location, id);
            LabelOf(d_, location, kJamLocation);
        }
    }

    // Entries are four bytes: location, id and a status word. Only the alert flag and the level of
    // that word are logged, not its raw value.
    void SupplyLevels() {
        ULONG count = Byte();
        d_.Line("Supplies Levels count = %d ", S(count));
        if (count == 0) {
            d_.Line("{No Supplies Levels}");
            return;
        }
        for (ULONG i = 0; i < count && d_.ok(); ++i) {
            ULONG location = Byte();
            ULONG id = Byte();
            ULONG status = Word();
            d_.Line("SuppliesLocation = %X ID = %X ", location, id);
            if (status & PRTSTATUS_ALERT_ACTIVE)
                d_.Line("{AlertActive}");
            d_.Line("Level = %d ", S(status & PRTSTATUS_LEVEL_MASK));
        }
    }

    // Entries are five bytes, a code and a four-byte value, so two counters take 1 + 2 * 5 = 11
    // bytes.
    void Statistics() {
        ULONG count = Byte();
        d_.Line("Printer Statistics count = %X ", count);
        if (count == 0) {
            d_.Line("{No supplies Levels}");
            return;
        }
        for (ULONG i = 0; i < count && d_.ok(); ++i) {
            ULONG code = Byte();
            ULONG value = Long();
            d_.Line("PrinterStatsCode = %X Value = %d ", code, S(value));
            LabelOf(d_, code, kStatsCodes);
        }
    }

private:
    Decoder &d_;
    // Shared by all sections; each must leave it on the count byte of the next.
    size_t pos_ = 0;
};

} // namespace

// The walk looks for no section tags, so the order of the calls is the packet layout. Three fixed
// bytes come first, then ten sections that each open with a count byte; a packet with every count
// at zero is 3 + 10 = 13 bytes long.
void DecodeStatus(Decoder &d) {
    PacketWalk w(d);
    ULONG status = w.Byte();
    d.Line("PrinterStatus=%X ", status);
    // The raw value is logged in any case, but its bits are named only when the
    // PRTSTATUS_PROTCNV_KNOWS bit is set.
    if (status != 0 && (status & PRTSTATUS_PROTCNV_KNOWS)) {
        d.Line("{Prot. conv. can determine printer status}");
        BitLines(d, status, kPrinterStatusBits);
    }
    ULONG alerts = w.Byte();
    d.Line("deviceAlerts1=%X ", alerts);
    BitLines(d, alerts, kDeviceAlerts1);
    alerts = w.Byte();
    d.Line("deviceAlerts2=%X ", alerts);
    BitLines(d, alerts, kDeviceAlerts2);
    w.StatusSection("Input Alert count = %X", "{No Input alerts active}", "Input ID = %X  Status = %d ",
                    kInputStatus, sizeof kInputStatus / sizeof kInputStatus[0]);
    w.StatusSection("Output Alert Count = %X", "{No Output alerts active}", "Output ID = %X  Status = %d",
                    kOutputStatus, sizeof kOutputStatus / sizeof kOutputStatus[0]);
    w.JamAlerts();
    w.MessageAlerts(kOperator);
    w.MessageAlerts(kWarning);
    w.MessageAlerts(kService);
    w.MessageAlerts(kConfig);
    w.SupplyLevels();
    w.MessageAlerts(kSupplyAlerts);
    w.Statistics();
}

// ---------------------------------------------------------------------------

namespace {

const Label kAlertCategory[] = {
    {PRTALERT_CATEGORY_CORE, "{Core Alert}"},
    {PRTALERT_CATEGORY_EXTENDED, "{Extended Alert}"},
    {PRTALERT_CATEGORY_MAX_EXTENDED, "{Max Extended Alert}"},
};

const Label kAlertType[] = {
    {1, "{Input alert(ex:-out of paper)}"},
    {2, "{Output alert(ex:-output bin full)}"},
    {3, "{Paper Jam alert}"},
    {4, "{Operator intervention reqd.(ex:-print ribbon jam)}"},
    {5, "{Configuration changed(ex:-cartridge removed)}"},
    {6, "{Supplies alert(ex:-out of toner)}"},
    {7, "{Job started printing}"},
    {8, "{Job completed and stacked}"},
    {9, "{Page printed}"},
    {10, "{Job cancelled inside printer}"},
    {11, "{Job held inside printer}"},
    {12, "{Cover or panel open}"},
    {13, "{Printer powered on}"},
    {14, "{Printer reset}"},
    {15, "{Printer now online}"},
    {16, "{Printer now offline}"},
    {17, "{Timed alert}"},
    {0xFFFFFFFF, "{Other alert type}"},
};

const Label kAlertInterpreter[] = {
    {0, "{Current Interpreter}"},
    {0xFE, "{Not applicable}"},
    {0xFF, "{Unknown}"},
};

const Label kAlertSeverity[] = {
    {0, "{Informational}"}, {1, "{Warning}"}, {2, "{Error,printing stopped}"}, {3, "{Service required}"},
    {0xFE, "{Other}"},      {0xFF, "{Unknown}"},
};

// A string field of the alert that holds an address.  Only an address the
// decoder can check is read through; any other is shown as its number.
void AlertString(Decoder &d, const char *label, ULONG addr) {
    // Filled in by AddressStr. The text is used only when this is true, and it is printed by its
    // length, so it needs no terminator.
    bool valid;
    Text t = d.AddressStr(addr, &valid);
    if (valid)
        d.Line("%s%.*s ", label, t.len, t.p);
    else
        d.Line("%s(address 0x%08X not readable) ", label, addr);
}

} // namespace

// Each field is read at its offset in PRTALERT, so no read depends on another and their order only
// sets the order of the log lines. The width of each read must match the field.
void DecodeWaitAlert(Decoder &d) {
    d.Line("'PRTALERT' = ");
    AlertString(d, "pszPortName  - ", d.U32(offsetof(PRTALERT, ulpszPortName)));
    ULONG v = d.U32(offsetof(PRTALERT, ulCategory));
    d.Line("ulCategory  - %d", S(v));
    LabelOf(d, v, kAlertCategory);
    v = d.U32(offsetof(PRTALERT, ulType));
    d.Line("ulType -%d ", S(v));
    LabelOf(d, v, kAlertType);
    // Read as one byte so that 0xFE and 0xFF can match their rows; a wider read would mix in
    // neighbouring bytes.
    v = d.U8(offsetof(PRTALERT, interpreterID));
    d.Line("interpreterID -%d", S(v));
    LabelOf(d, v, kAlertInterpreter);
    d.Line("bReserved -%d", S(d.U8(offsetof(PRTALERT, bReserved))));
    v = d.U16(offsetof(PRTALERT, usSeverity));
    d.Line("usServerity -%d ", S(v));
    LabelOf(d, v, kAlertSeverity);
    d.Line("alertValue -%d ", S(d.U32(offsetof(PRTALERT, ulValue))));
    d.Line("PrinterJobID -%d ", S(d.U32(offsetof(PRTALERT, ulPrinterJobID))));
    AlertString(d, "pszAlertMsg -", d.U32(offsetof(PRTALERT, ulpszAlertMsg)));
}

} // namespace bidi
