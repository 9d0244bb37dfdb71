// The query result's header, its error lines, the dispatch by command and
// the decoders of the smaller answer structures.
#include "bidi/decode.h"

#include <string.h>

namespace bidi {

namespace {

// Error lines of the result window.
struct ErrorLine {
    // Compared for equality with the query's return code, so a row stands for one exact value and
    // not for a group of bits.
    ULONG rc;
    const char *line;
};

// Searched from the top, and the first equal code wins, so a second row for the same code would
// never be printed. A code without a row ends in {OTHER_ERRORS}. ERROR_INVALID_ORDINAL has no row
// because it needs two lines, which ErrorLines writes itself.
const ErrorLine kErrorLines[] = {
    {ERROR_INVALID_FUNCTION, "{ERROR_INVALID_FUNCTION(not supported).}"},
    {ERROR_FILE_NOT_FOUND, "{ERROR_FILE_NOT_FOUND(port name not valid).}"},
    {ERROR_ACCESS_DENIED, "{ERROR_ACCESS_DENIED}"},
    {ERROR_NOT_ENOUGH_MEMORY, "{ERROR_NOT_ENOUGH_MEMORY}"},
    {ERROR_WRITE_FAULT, "{ERROR_WRITE_FAULT}"},
    {ERROR_NOT_SUPPORTED, "{ERROR_NOT_SUPPORTED}"},
    {ERROR_BAD_NETPATH, "{ERROR_BAD_NETPATH}"},
    {ERROR_BAD_NET_NAME, "{ERROR_BAD_NET_NAME}"},
    {ERROR_INVALID_PARAMETER, "{ERROR_INVALID_PARAMETER}"},
    {ERROR_INFO_NOT_AVAIL, "{ERROR_INFO_NOT_AVAIL}"},
    {ERROR_MORE_DATA, "{ERROR_MORE_DATA}"},
    {ERROR_TIMEOUT, "{ERROR_TIMEOUT}"},
    {ERROR_BIDI_NO_SUPPORT, "{ERROR_BIDI_NO_SUPPORT}"},
    {NERR_BufTooSmall, "{NERR_BufTooSmall}"},
    {NERR_QNotFound, "{The Print Queue does not exist}"},
    {NERR_DriverNotFound, "{The printer driver does not exist}"},
    {VXERR_SPL_INV_HSPL, "{VXERR_SPL_INV_HSPL(invalid alert session ID).}"},
    {VXERR_SPL_SPOOLER_NOT_INSTALLED, "{VXERR_SPL_SPOOLER_NOT_INSTALLED}"},
    {VXERR_SPL_INV_JOB_ID, "{VXERR_SPL_INV_JOB_ID}"},
    {VXERR_SPL_SESSION_TERM, "{VXERR_SPL_SESSION_TERM}"},
};

// Indexed directly by ulType, so the order of the strings is the mapping: 0 gives
// {TYPE_CACHE_ONLY} and 4 gives {TYPE_WITHOUT_WRAPPER}. Insert a string in the middle and the
// later types get the wrong line. The bound in DecodePrtQuery is computed from the array's size
// and follows when strings are appended.
const char *const kTypeLines[] = {
    "{TYPE_CACHE_ONLY}", "{TYPE_SHORT_WAIT}", "{TYPE_LONG_WAIT}", "{TYPE_CACHE_UPDATE}", "{TYPE_WITHOUT_WRAPPER}",
};

// Expects a nonzero rc; the caller skips it on success, since 0 has no row and would come out as
// {OTHER_ERRORS}. Each call gives one line, except for ERROR_INVALID_ORDINAL, which gives two.
void ErrorLines(Decoder &d, ULONG rc) {
    if (rc == ERROR_INVALID_ORDINAL) {
        d.Line("{ERROR_INVALID_ORDINAL}");
        d.Line(" (VXSPL.DLL does not export this API)");
        return;
    }
    // A linear search is enough here, as it runs at most once per decoded query.
    for (const ErrorLine &e : kErrorLines) {
        if (e.rc == rc) {
            // The row's text is passed as an argument and not as the format, so a percent sign
            // added to a row later would print as it stands.
            d.Line("%s", e.line);
            return;
        }
    }
    d.Line("{OTHER_ERRORS}");
}

// The dispatch table: command, title line, decoder.
struct Dispatch {
    ULONG ulCommand;
    // Doubles as the printed title line and as the result of PrtQueryTitle, so the trailing blanks
    // and colons are part of what callers see.
    const char *title;
    // Gets nothing but the Decoder; the command is not passed on, so a decoder shared by two
    // commands can't tell them apart. It must not be null, because DecodePrtQuery calls it
    // unchecked.
    void (*decode)(Decoder &);
};

// A command is decoded, and has a title, only if it has a row here. To add one, write a decoder
// that takes a Decoder& and add its row; the order matters only if a command were listed twice,
// when the first row would win. The two SPLR_ENUM commands share DecodeDriverList because their
// answers are read with the same list layout.
const Dispatch kDispatch[] = {
    {BIDI_READ_PASSTHRU, "BIDI_READ_PASSTHRU ", DecodeReadPassthru},
    {BIDI_Q_PORT, "BIDI_Q_PORT ", DecodePort},
    {BIDI_Q_SW, "BIDI_Q_SW ", DecodeSw},
    {BIDI_Q_DEVICE, "BIDI_Q_DEVICE:", DecodeDevice},
    {BIDI_Q_INTERPRETER, "BIDI_Q_INTERPRETER:", DecodeInterpreters},
    {BIDI_Q_INPUTBINS, "BIDI_Q_INPUTBINS:", DecodeInputBins},
    {BIDI_Q_OUTPUTBINS, "BIDI_Q_OUTPUTBINS: ", DecodeOutputBins},
    {BIDI_Q_FONTS, "BIDI_Q_FONTS ", DecodeFonts},
    {BIDI_Q_JOBS_COMPLETE, "BIDI_Q_JOBS_COMPLETE ", DecodeJobsComplete},
    {BIDI_Q_JOBS_QUEUED, "BIDI_Q_JOBS_QUEUED ", DecodeJobsQueued},
    {BIDI_Q_STATUS, "BIDI_Q_STATUS ", DecodeStatus},
    {BIDI_WAIT_ALERT, "BIDI_WAIT_ALERT ", DecodeWaitAlert},
    {BIDI_Q_JOBID, "BIDI_Q_JOBID ", DecodeJobId},
    {BIDI_Q_RESPONSE_FMT, "BIDI_Q_RESPONSE_FMT", DecodeResponseFmt},
    {BIDI_READ_ALERT, "BIDI_READ_ALERT", DecodeReadAlert},
    {BIDI_Q_CONVERTER_INFO, "BIDI_Q_CONVERTER_INFO", DecodeConverterInfo},
    {BIDI_Q_SPOOLER_VERSION, "BIDI_Q_SPOOLER_VERSION", DecodeSpoolerVersion},
    {BIDI_Q_STORAGE, "BIDI_Q_STORAGE ", DecodeStorage},
    {BIDI_GETPORTFROMQ, "BIDI_GETPORTFROMQ ", DecodeGetPortFromQ},
    {BIDI_Q_PORTSTATUS, "BIDI_Q_PORTSTATUS ", DecodePortStatus},
    {BIDI_GET_PORT_DESCRIPTION, "BIDI_GET_PORT_DESCRIPTION ", DecodePortDescription},
    {BIDI_SPLQUERYPORT, "BIDI_SPLQUERYPORT ", DecodeSplQueryPort},
    {BIDI_GET_DRIVER_VERSION, "BIDI_GET_DRIVER_VERSION ", DecodeDriverVersion},
    {BIDI_GET_GRE_VERSION, "BIDI_GET_GRE_VERSION ", DecodeGreVersion},
    {BIDI_GET_DEST_Q, "BIDI_GET_DEST_Q ", DecodeDestQ},
    {BIDI_GET_SEPTRAY_SUPPORT, "BIDI_GET_SEPTRAY_SUPPORT ", DecodeSepTray},
    {BIDI_GET_DRVSYNC_TIME, "BIDI_GET_DRVSYNC_TIME ", DecodeDrvSyncTime},
    {BIDI_GET_COPYJOBDRIVER, "BIDI_GET_COPYJOBDRIVER ", DecodeCopyJobDriver},
    {SPLR_ENUM_PRINT_DRIVERS, "SPLR_ENUM_PRINT_DRIVERS ", DecodeDriverList},
    {SPLR_ENUM_PORT_DRIVERS, "SPLR_ENUM_PORT_DRIVERS ", DecodeDriverList},
};

// The result points into the static table, so it stays valid and must not be freed. An unknown
// command gives nullptr, which both callers test before they use the row.
const Dispatch *FindDispatch(ULONG ulCommand) {
    for (const Dispatch &e : kDispatch)
        if (e.ulCommand == ulCommand)
            return &e;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Label tables of this family.

const Label kPortCaps[] = {
    {0x01, "{PRTPORT_CAPS_BIDI_CAPABLE(0X00000001)}"},
    {0x02, "{PRTPORT_CAPS_BIDI_ACTIVE(0x00000002)}"},
    {0x04, "{PRTPORT_CAPS_DEVICEID_LATER(0x00000004)}"},
    {0x08, "{PRTPORT_CAPS_Q_ALL_PORTS(0x00000008)}"},
    {0x10, "{PRTPORT_CAPS_NOT_RESPONDING(0x00000010)}"},
    {0x20, "{PRTPORT_CAPS_NOT_CONFIGURED(0x00000020)}"},
    {0x40, "{PRTPORT_CAPS_NOT_CONNECTED(0x00000040)}"},
    {0x80, "{PRTPORT_CAPS_NO_ASYNCH_STATUS(0x00000080)}"},
};

const Label kPortProtocol[] = {
    {0x01, "{Port driver will handle protocol(0x00000001)}"},
    {0x02, "{NPAP supported(0x00000002)}"},
    {0x04, "{PJL supported(0x00000004)}"},
    {0x08, "{SNMP supported(0x00000008)}"},
    {0x10, "{Reserved for port driver/protocol cnv. i.f.(0x00000010)}"},
};

// These are consecutive numbers and not single bits, which is why DecodePort hands this table to
// LabelOf and the flag tables to BitLines. Tested as bits, NETWORK (3) would also match LPT (1)
// and COM (2).
const Label kPortType[] = {
    {1, "{LPT(01)}"},
    {2, "{COM(02)}"},
    {3, "{NETWORK(03)}"},
    {4, "{SCSI(04)}"},
};

const Label kPrinterStatus[] = {
    {0x01, "{Printer Offline PRTPORT_STAT_OFFLINE(0x00000001)}"},
    {0x02, "{Printer Busy PRTPORT_STAT_BUSY(0x00000002)}"},
};

// The software-settings bits give two lines each: description, constant.
struct TwoLines {
    // A mask that is tested with &, so each row should carry a single bit; a row with two bits
    // would match when either one is set.
    ULONG bit;
    const char *description;
    const char *constant;
};

const TwoLines kSwJob[] = {
    {0x001, "{Bidi Prot. requires query & set commands tobe issued}", "{PRTSW_JOB_BOUNDARY_SEND(0X00000001)}"},
    {0x002, "{Bidi Prot. doesn't allow query & set(until job over)}", "{PRTSW_JOB_BOUNDARY_PROCESS(0X00000002)}"},
    {0x004, "{Bidi Prot. allows indication of true end of job}", "{PRTSW_JOB_TRUE_END(0X00000004)}"},
    {0x008, "{Bidi Prot. allows hold and release jobs}", "{PRTSW_JOB_HOLD_RELEASE(0X00000008)}"},
    {0x010, "{Bidi Prot. allows cancellation of jobs}", "{PRTSW_JOB_CANCEL(0X00000010)}"},
    {0x020, "{Cancellation requires resubmission}", "{PRTSW_JOB_MUST_RESUBMIT(0X00000020)}"},
    {0x040, "{Data packets require wrapper}", "{PRTSW_JOB_WRAPPER_REQUIRED(0X00000040)}"},
    {0x080, "{Printer Supports StartPage feature}", "{PRTSW_JOB_STARTPAGE(0X00000080)}"},
    {0x100, "{Printer Supports EndPage feature}", "{PRTSW_JOB_ENDPAGE(0X00000100)}"},
};

const TwoLines kSwDevice[] = {
    {0x01, "{Printer can send alerts after printing}", "{PRTSW_DEV_PAGEPRINT_ALERT(0X00000001)}"},
    {0x02, "{Printer can send alerts when a job begins printing}", "{PRTSW_DEV_JOBBEGIN_ALERT(0X00000002)}"},
    {0x04, "{Printer can send alert when job stacked}", "{PRTSW_DEV_JOBSTACK_ALERT(0X00000004)}"},
    {0x08, "{Printer can send alerts at a time interval}", "{PRTSW_DEV_TIMED_ALERT(0X00000008)}"},
    {0x10, "{Logical unit no. necessary to submit job}", "{PRTSW_DEV_LU_REQUIRED(0X00000010)}"},
};

// The array is taken by reference so that N is deduced and a table can grow without a count to
// maintain. Rows print in table order, two lines each: with kSwJob, a value of 0x41 matches 0x001
// and 0x040 and gives four lines. Bits without a row print nothing here, but they still show in
// the number that DecodeSw prints first.
template <size_t N> void TwoLineBits(Decoder &d, ULONG value, const TwoLines (&table)[N]) {
    if (value == 0)
        return;
    for (const TwoLines &t : table) {
        if (value & t.bit) {
            d.Line("%s", t.description);
            d.Line("%s", t.constant);
        }
    }
}

const Label kResponseType[] = {
    {0x01, "{First byte character}"},
    {0x02, "{Last byte character}"},
    {0x04, "{Length field}"},
    {0x08, "{Length field contains prefix byte}"},
    {0x10, "{Length field contains length width}"},
};

const Label kDestQ[] = {
    {0x1, " The PRTGETDESTQ_SET_IN_INIFILE bit is on."},
    {0x2, "The PRTGETDESTQ_SET_TO_QUEUE bit is on."},
    {0x4, "The PRTGETDESTQ_SET_TO_PORT bit is on."},
};

const Label kSepTray[] = {
    {0x1, "The GETSEPTRAY_INTRAY_SELECTED bit is on."},
    {0x2, "The GETSEPTRAY_INTRAY_INVALID bit is on."},
};

} // namespace

// The string is a literal from the dispatch table, so the caller neither frees it nor has to copy
// it. The result is nullptr for a command without a row, and a caller has to allow for that before
// printing it.
const char *PrtQueryTitleOf(ULONG ulCommand) {
    const Dispatch *e = FindDispatch(ulCommand);
    return e ? e->title : nullptr;
}

// ---------------------------------------------------------------------------
// The decoders of this family, each after its title line.

void DecodeReadPassthru(Decoder &d) {
    // The answer has no structure of its own: it is read as text from offset 0. Text carries a
    // length and a pointer, and %.*s prints at most that many characters, so the print doesn't
    // depend on a terminating zero in the buffer.
    Text t = d.StrAt(0);
    d.Line("'pOutData:'%.*s", t.len, t.p);
}

// Prints the fields one by one, with the raw number ahead of its labels so that a value the tables
// don't know can still be read. v and t are reused from field to field, so each print has to come
// before the next read.
void DecodePort(Decoder &d) {
    d.Line("PRTPORT =");
    ULONG v = d.U32(offsetof(PRTPORT, flBidiCapabilities));
    d.Line("flBidiCapabilities - %d", S(v));
    BitLines(d, v, kPortCaps);
    v = d.U32(offsetof(PRTPORT, flBidiProtocol));
    d.Line("flBidiProtocol - %d", S(v));
    BitLines(d, v, kPortProtocol);
    v = d.U32(offsetof(PRTPORT, ulPortType));
    d.Line("ulPortType - %d", S(v));
    LabelOf(d, v, kPortType);
    // The ulpsz fields hold offsets and not pointers. They count from the start of the buffer,
    // hence the base of 0.
    Text t = d.OffsetStr(0, d.U32(offsetof(PRTPORT, ulpszProtocol)));
    d.Line("pszProtocol  - %.*s", t.len, t.p);
    t = d.OffsetStr(0, d.U32(offsetof(PRTPORT, ulpszDeviceID)));
    d.Line("pszDeviceID  - %.*s", t.len, t.p);
    d.Line("ulBidiLevel   - %d", S(d.U32(offsetof(PRTPORT, ulBidiLevel))));
    v = d.U32(offsetof(PRTPORT, flPrinterStatus));
    d.Line("flPrinterStatus  - %d", S(v));
    BitLines(d, v, kPrinterStatus);
    d.Line("ulAdapterLevel   - %d", S(d.U32(offsetof(PRTPORT, ulAdapterLevel))));
    d.Line("ulMaxSendSize   - %d", S(d.U32(offsetof(PRTPORT, ulMaxSendSize))));
    d.Line("ulMaxReceiveSize   - %d", S(d.U32(offsetof(PRTPORT, ulMaxReceiveSize))));
    d.Line("ulMaxHeldResponses   - %d", S(d.U32(offsetof(PRTPORT, ulMaxHeldResponses))));
}

void DecodeSw(Decoder &d) {
    d.Line("PRTSW =");
    ULONG v = d.U32(offsetof(PRTSW, flJob));
    d.Line("flJob - %d", S(v));
    TwoLineBits(d, v, kSwJob);
    v = d.U32(offsetof(PRTSW, flDevice));
    d.Line("flDevice - %d ", S(v));
    TwoLineBits(d, v, kSwDevice);
}

void DecodeJobId(Decoder &d) {
    d.Line("'JOB ' = ");
    d.Line("InterpreterID  -%d ", S(d.U32(offsetof(PRTJOB, ulInterpreterID))));
    d.Line("JobID  -%d ", S(d.U32(offsetof(PRTJOB, ulPrinterJobID))));
}

void DecodeResponseFmt(Decoder &d) {
    d.Line("'PRTRESPONSE' = ");
    ULONG v = d.U32(offsetof(PRTRESPONSE, flResponseType));
    d.Line("flResponseType -%d", S(v));
    BitLines(d, v, kResponseType);
    // The accessor has to match the width of the field: the two characters are read with U8 and
    // the three fields after them with U16. A wider read would take in bytes of the neighbouring
    // field.
    d.Line("bFirstChar -%d ", S(d.U8(offsetof(PRTRESPONSE, bFirstChar))));
    d.Line("bLastChar  -%d ", S(d.U8(offsetof(PRTRESPONSE, bLastChar))));
    d.Line("usLenFieldOffset  -%d ", S(d.U16(offsetof(PRTRESPONSE, usLenFieldOffset))));
    d.Line("usLenFieldWidth  -%d ", S(d.U16(offsetof(PRTRESPONSE, usLenFieldWidth))));
    d.Line("usReserved  -%d ", S(d.U16(offsetof(PRTRESPONSE, usReserved))));
}

void DecodeReadAlert(Decoder &d) {
    d.Line("'PRTSETALERT' = ");
    d.Line("ulCategory  -%d ", S(d.U32(offsetof(PRTSETALERT, ulCategory))));
    d.Line("ulType  -%d ", S(d.U32(offsetof(PRTSETALERT, ulType))));
}

void DecodeSpoolerVersion(Decoder &d) {
    d.Line("'PRTSPLRVER' = ");
    d.Line("ulMajorVersion  -%d ", S(d.U32(offsetof(PRTSPLRVER, ulMajorVersion))));
    d.Line("ulMinorVersion  -%d ", S(d.U32(offsetof(PRTSPLRVER, ulMinorVersion))));
}

void DecodeConverterInfo(Decoder &d) {
    d.Line("'PRTCNVINFO' = ");
    d.Line("ulBaseVersion  -%d ", S(d.U32(offsetof(PRTCNVINFO, ulBaseVersion))));
    Text t = d.OffsetStr(0, d.U32(offsetof(PRTCNVINFO, ulpszBaseConverterName)));
    d.Line("pszBaseConverterName  - %.*s", t.len, t.p);
    t = d.OffsetStr(0, d.U32(offsetof(PRTCNVINFO, ulpszBaseDescription)));
    d.Line("pszBaseDescription  - %.*s", t.len, t.p);
    d.Line("ulExtensionVersion  -%d ", S(d.U32(offsetof(PRTCNVINFO, ulExtensionVersion))));
    t = d.OffsetStr(0, d.U32(offsetof(PRTCNVINFO, ulpszExtConverterName)));
    d.Line("pszExtConverterName  - %.*s", t.len, t.p);
    t = d.OffsetStr(0, d.U32(offsetof(PRTCNVINFO, ulpszExtDescription)));
    d.Line("pszExtDescription  - %.*s", t.len, t.p);
}

void DecodeDestQ(Decoder &d) {
    ULONG v = d.U32(offsetof(PRTGETDESTQ, flSettings));
    d.Line("flSettings=%X", v);
    BitLines(d, v, kDestQ);
    // The queue name is stored inside the structure and not reached through an offset, so it is
    // read at its own position, with the size of its array as the limit.
    Text t = d.StrAt(offsetof(PRTGETDESTQ, szQueueName), PRTGETDESTQ_QUEUE_CHARS);
    d.Line("Destination Queue=%.*s", t.len, t.p);
}

// The answer is a head with a tray count, followed by that many fixed-size SEPTRAY_NAME entries.
// The count comes from the buffer and is not trusted to match its size: each entry is checked
// before it is read. A count of 0 prints just the count line.
void DecodeSepTray(Decoder &d) {
    ULONG v = d.U32(offsetof(GETSEPTRAY, flSettings));
    d.Line("flSettings=%X", v);
    BitLines(d, v, kSepTray);
    ULONG cTrays = d.U32(offsetof(GETSEPTRAY, ulTrays));
    d.Line("The number of trays is %d", S(cTrays));
    for (ULONG i = 0; i < cTrays && d.ok(); ++i) {
        // The index is widened before the multiplication so that the product is computed in
        // size_t. Entries start after the head: entry 0 lies at GETSEPTRAY_HEAD_SIZE and entry 2
        // two whole SEPTRAY_NAME sizes further on.
        size_t entry = GETSEPTRAY_HEAD_SIZE + static_cast<size_t>(i) * sizeof(SEPTRAY_NAME);
        // Asks for the whole entry before any of it is printed, so a list that is cut short ends
        // after its last complete entry. This also keeps a huge count from running on past the
        // data.
        if (!d.Need(entry, sizeof(SEPTRAY_NAME)))
            break;
        // sizeof does not evaluate its operand, so the null pointer is never followed; the
        // expression just yields the size of the name array, which limits the read.
        Text t = d.StrAt(entry + offsetof(SEPTRAY_NAME, szTrayname), sizeof(((SEPTRAY_NAME *)0)->szTrayname));
        d.Line("szTrayname[%d]=%.*s", S(i), t.len, t.p);
        t = d.StrAt(entry + offsetof(SEPTRAY_NAME, szDisplayTrayname),
                    sizeof(((SEPTRAY_NAME *)0)->szDisplayTrayname));
        d.Line("szDisplayTrayname[%d]=%.*s", S(i), t.len, t.p);
    }
}

void DecodeCopyJobDriver(Decoder &d) {
    Text t = d.StrAt(0);
    d.Line("DRIVER.DeviceName to use is %.*s", t.len, t.p);
}

void DecodeDriverVersion(Decoder &d) {
    Text t = d.StrAt(offsetof(PRT_DRV_VERSION, szDriver), PRT_DRV_VERSION_DRIVER_CHARS);
    d.Line("szDriver=%.*s  ", t.len, t.p);
    // The driver name before it is limited to its own array; the version is read without an
    // explicit limit.
    t = d.StrAt(offsetof(PRT_DRV_VERSION, szVersion));
    d.Line("szVersion=%.*s  ", t.len, t.p);
}

// This answer is a single ULONG at offset 0, with no structure around it.
void DecodeGreVersion(Decoder &d) { d.Line("ulGreVersion=%d ", S(d.U32(0))); }

void DecodeDrvSyncTime(Decoder &d) {
    ULONG hours = d.U16(offsetof(DRVSYNC_TIME, Hours));
    ULONG minutes = d.U16(offsetof(DRVSYNC_TIME, Minutes));
    d.Line("DRVSYNC time=%d:%d", S(hours), S(minutes));
}

void DecodePortStatus(Decoder &d) {
    ULONG status = d.U32(0);
    d.Line("Port Status = %d", S(status));
    // Stops here if the status could not be read, so that no message is looked up for a number
    // that did not come from the buffer.
    if (!d.ok())
        return;
    char text[256];
    LONG n = d.LoadString(status, sizeof text, text);
    // The meaning is printed only when a text was found and the status is not 0. The lookup itself
    // also runs for 0, but its result is then dropped and the number stands alone.
    if (n > 0 && status != 0) {
        d.Line("Meaning of Port Status as interpreted by");
        d.Line("\"DPPRTMRI.DLL\" is \"%s\"", text);
    }
}

// Serves both SPLR_ENUM commands. A head with the count is followed by DRIVERENUM entries, which
// are checked one at a time as in DecodeSepTray.
void DecodeDriverList(Decoder &d) {
    ULONG cTotal = d.U32(offsetof(DRVENUM_LIST, cTotal));
    d.Line("Number of list entries=%d", S(cTotal));
    for (ULONG i = 0; i < cTotal && d.ok(); ++i) {
        size_t entry = DRVENUM_LIST_HEAD_SIZE + static_cast<size_t>(i) * sizeof(DRIVERENUM);
        if (!d.Need(entry, sizeof(DRIVERENUM)))
            break;
        // The entry's position is used to find the offset field, but the offset itself counts from
        // the start of the buffer, so the base stays 0. DecodeGetPortFromQ differs: there the
        // strings count from their own entry.
        Text t = d.OffsetStr(0, d.U32(entry + offsetof(DRIVERENUM, ulpszDriver)));
        d.Line("Port Driver[%d] is :%.*s", S(i), t.len, t.p);
        t = d.OffsetStr(0, d.U32(entry + offsetof(DRIVERENUM, ulpszVersion)));
        d.Line("Port Driver Version [%d] is :%.*s", S(i), t.len, t.p);
    }
}

void DecodePortDescription(Decoder &d) {
    Text t = d.StrAt(0);
    d.Line("Port Description: %.*s", t.len, t.p);
}

namespace {

// The string of a field whose low 16 bits are an offset from base; a field
// that is 0 as a whole has no string.
Text LowOffsetStr(Decoder &d, size_t base, ULONG field) {
    // The whole field is tested and not just its low half. 0x00120000 is not 0, so it does have a
    // string, which starts exactly at base.
    if (field == 0)
        return d.OffsetStr(base, 0);
    // The high half is masked off before the base is added: with base 0x10 and field 0x00120034
    // the string is read at 0x10 + 0x34 = 0x44.
    return d.StrAt(base + (field & 0xFFFF));
}

} // namespace

// The three names are found through LowOffsetStr with base 0, so their low 16 bits count from the
// start of the buffer. The mode is printed as a number first and then explained.
void DecodeSplQueryPort(Decoder &d) {
    Text t = LowOffsetStr(d, 0, d.U32(offsetof(PRPORTINFO2_BIDI, pszPortName)));
    d.Line("returned pszPortName=%.*s", t.len, t.p);
    t = LowOffsetStr(d, 0, d.U32(offsetof(PRPORTINFO2_BIDI, pszPortDriver)));
    d.Line("returned pszPortDriver=%.*s", t.len, t.p);
    t = LowOffsetStr(d, 0, d.U32(offsetof(PRPORTINFO2_BIDI, pszProtocolConverter)));
    d.Line("returned pszProtocolConverter=%.*s", t.len, t.p);
    d.Line("ulReserved = %d", S(d.U32(offsetof(PRPORTINFO2_BIDI, ulReserved))));
    ULONG mode = d.U32(offsetof(PRPORTINFO2_BIDI, ulMode));
    d.Line("ulMode = %d", S(mode));
    switch (mode) {
    case PRPORTINFO2_MODE_AUTODETECT:
        d.Line("Auto detect mode. The port driver will tell the spooler if the printer is bidi capable");
        break;
    case PRPORTINFO2_MODE_BIDI_DISABLED:
        d.Line("Bidi disabled. The spooler will not use the printer in bidi mode");
        break;
    case PRPORTINFO2_MODE_BIDI_ENABLED:
        d.Line("Bidi enabled. This is only set when  an application knows a printer is capable of using a "
               "protocol converter, but the port driver does not know which converter to use");
        break;
    // An unknown mode gets a line of its own and decoding goes on, so the priority is printed
    // whatever the mode is.
    default:
        d.Line("PRNPROBE does not understand this ulMode");
        break;
    }
    d.Line("ulPriority = %d", S(d.U32(offsetof(PRPORTINFO2_BIDI, ulPriority))));
}

// A head with the port count is followed by PORTFROMQ_BIDI entries. The loop ends at the count, at
// the first entry that does not fit, or once the decoder is no longer ok.
void DecodeGetPortFromQ(Decoder &d) {
    ULONG cPorts = d.U32(offsetof(GETPORTFROMQ_BIDI, ulPorts));
    d.Line("ulPorts=%d  ", S(cPorts));
    for (ULONG i = 0; i < cPorts && d.ok(); ++i) {
        size_t entry = GETPORTFROMQ_BIDI_HEAD_SIZE + static_cast<size_t>(i) * sizeof(PORTFROMQ_BIDI);
        if (!d.Need(entry, sizeof(PORTFROMQ_BIDI)))
            break;
        // The base is the entry and not the buffer, so equal field values in two entries lead to
        // different strings. A low half of 0x20 in entry 1 means 0x20 bytes after the start of
        // entry 1.
        Text t = LowOffsetStr(d, entry, d.U32(entry + offsetof(PORTFROMQ_BIDI, pszComputer)));
        d.Line("returned pszComputer[%d]=%.*s", S(i), t.len, t.p);
        t = LowOffsetStr(d, entry, d.U32(entry + offsetof(PORTFROMQ_BIDI, pszPort)));
        d.Line("returned pszPort[%d]=%.*s", S(i), t.len, t.p);
        t = LowOffsetStr(d, entry, d.U32(entry + offsetof(PORTFROMQ_BIDI, pszDeviceID)));
        d.Line("returned pszDeviceID[%d]=%.*s", S(i), t.len, t.p);
        d.Line("flBidiCapabilities[%d]=%X", S(i), d.U32(entry + offsetof(PORTFROMQ_BIDI, flBidiCapabilities)));
        d.Line("flJobs[%d]=%X", S(i), d.U32(entry + offsetof(PORTFROMQ_BIDI, flJobs)));
    }
}

} // namespace bidi

// ---------------------------------------------------------------------------
// The header and the dispatch.

const char *PrtQueryTitle(ULONG ulCommand) { return bidi::PrtQueryTitleOf(ulCommand); }

// Writes the header for any outcome and the body only if there is something to decode. A nonzero
// rc does not stop the body: with ERROR_MORE_DATA, a buffer and a nonzero cbNeeded, the error line
// is followed by whatever can be decoded.
void DecodePrtQuery(const BIDILINESINK *sink, const BIDIDECODEENV *env, ULONG ulCommand, const void *pBuf,
                    size_t cbBufSize, ULONG cbNeeded, ULONG rc, PCSZ pszComputerName, PCSZ pszDeviceName,
                    ULONG ulType) {
    using namespace bidi;
    // The header reads nothing from the buffer.
    Decoder header(sink, env, nullptr, 0);
    header.Line("PrtQuery rc=%d", S(rc));
    if (rc != 0)
        ErrorLines(header, rc);
    // Passing a null pointer to %s is undefined in the printf family, so a missing name is
    // replaced by the word NULL.
    header.Line("ComputerName=%s", pszComputerName ? pszComputerName : "NULL");
    header.Line("DeviceName=%s", pszDeviceName ? pszDeviceName : "NULL");
    header.Line("ulType =%d", S(ulType));
    // ulType is unsigned, so one comparison covers the whole range. From 5 up the table has no
    // string, and the number printed above is all there is.
    if (ulType < sizeof kTypeLines / sizeof kTypeLines[0])
        header.Line("%s", kTypeLines[ulType]);
    header.Line("ulCommand = %X(%d)", ulCommand, S(ulCommand));
    header.Line("cbNeeded=%d", S(cbNeeded));
    // cbNeeded serves here just as a sign that there is an answer. The limit given to the body's
    // decoder is cbBufSize, the size of the buffer itself.
    if (cbNeeded == 0 || pBuf == nullptr)
        return;
    // Looked up before the second decoder is built, so a command without a row ends after the
    // header, with no title and no error line.
    const Dispatch *e = FindDispatch(ulCommand);
    if (e == nullptr)
        return;
    // A second decoder, this time over the real buffer, as the header's was given none. Both write
    // to the same sink, so the body follows the header in the output.
    Decoder d(sink, env, static_cast<const BYTE *>(pBuf), cbBufSize);
    d.Line("%s", e->title);
    e->decode(d);
}
