// The result window's header, error lines and dispatch, and the decoders of
// the smaller answer structures.
#include "bidi_test_util.h"

#include <gtest/gtest.h>

namespace {

// What switches decoding on is cbNeeded, not the return code: with 0 the buffer stays undecoded
// although its first ULONG is set and the command has a decoder. The seven lines expected here are
// the full header of a successful call whose type has a label, the same count that other tests
// take from kHeaderLines.
TEST(Header, SuccessWithZeroLengthGivesTheHeaderOnly) {
    ReplyBuffer b;
    b.u32(0, 0xFF); // would decode as PRTPORT if cbNeeded were not 0
    EXPECT_EQ(DecodeAll(BIDI_Q_PORT, b, 0, 0),
              (V{"PrtQuery rc=0", "ComputerName=SRV", "DeviceName=LPT1", "ulType =1", "{TYPE_SHORT_WAIT}",
                 "ulCommand = 800B(32779)", "cbNeeded=0"}));
}

// Error 182 is the one code tested here that adds two lines instead of one. Type 7 has no label,
// so the header has 7 + 2 - 1 = 8 lines. Null computer and device pointers must print as NULL,
// unlike empty strings, which leave nothing after the equals sign.
TEST(Header, InvalidOrdinalGivesTwoErrorLinesAndNullNames) {
    ReplyBuffer b;
    EXPECT_EQ(DecodeAll(BIDI_Q_SW, b, 0, ERROR_INVALID_ORDINAL, nullptr, 7, nullptr, nullptr),
              (V{"PrtQuery rc=182", "{ERROR_INVALID_ORDINAL}", " (VXSPL.DLL does not export this API)",
                 "ComputerName=NULL", "DeviceName=NULL", "ulType =7", "ulCommand = 800C(32780)", "cbNeeded=0"}));
}

// A code without a text of its own must still give exactly one line, {OTHER_ERRORS}, so that a
// failed call can be told from a good one by the line count alone. A new label in the decoder
// needs a row here, and a code that moves out of the fallback group needs its row changed.
TEST(Header, EveryReturnCodeHasItsOneErrorLine) {
    struct Case {
        ULONG rc;
        const char *line;
    } cases[] = {
        {1, "{ERROR_INVALID_FUNCTION(not supported).}"},
        {2, "{ERROR_FILE_NOT_FOUND(port name not valid).}"},
        {5, "{ERROR_ACCESS_DENIED}"},
        {8, "{ERROR_NOT_ENOUGH_MEMORY}"},
        {29, "{ERROR_WRITE_FAULT}"},
        {50, "{ERROR_NOT_SUPPORTED}"},
        {53, "{ERROR_BAD_NETPATH}"},
        {67, "{ERROR_BAD_NET_NAME}"},
        {87, "{ERROR_INVALID_PARAMETER}"},
        {211, "{ERROR_INFO_NOT_AVAIL}"},
        {234, "{ERROR_MORE_DATA}"},
        {640, "{ERROR_TIMEOUT}"},
        {683, "{ERROR_BIDI_NO_SUPPORT}"},
        {2123, "{NERR_BufTooSmall}"},
        {2150, "{The Print Queue does not exist}"},
        {2166, "{The printer driver does not exist}"},
        {16389, "{VXERR_SPL_INV_HSPL(invalid alert session ID).}"},
        {16393, "{VXERR_SPL_SPOOLER_NOT_INSTALLED}"},
        {16401, "{VXERR_SPL_INV_JOB_ID}"},
        {16449, "{VXERR_SPL_SESSION_TERM}"},
        // The set worker's codes that this window does not know.
        {8230, "{OTHER_ERRORS}"},
        {5697, "{OTHER_ERRORS}"},
        {2152, "{OTHER_ERRORS}"},
        {0xFFFFFFFF, "{OTHER_ERRORS}"},
    };
    ReplyBuffer b;
    for (const Case &c : cases) {
        // Command 0x8011 has no decoder and cbNeeded is 0, so whatever exceeds kHeaderLines can
        // only come from the return code.
        V lines = DecodeAll(0x8011, b, 0, c.rc);
        ASSERT_EQ(lines.size(), kHeaderLines + 1) << c.rc;
        // The return code is shown as a signed number: 0xFFFFFFFF must come out as -1, hence the
        // cast to int32_t before the conversion to text.
        EXPECT_EQ(lines[0], "PrtQuery rc=" + std::to_string(static_cast<int32_t>(c.rc)));
        EXPECT_EQ(lines[1], c.line) << c.rc;
    }
}

// The loop goes one past the last label on purpose. Type 5 must not index beyond the label table;
// its number is still printed, but without a label line.
TEST(Header, TypeLabelsForZeroToFourOnly) {
    const char *labels[] = {"{TYPE_CACHE_ONLY}", "{TYPE_SHORT_WAIT}", "{TYPE_LONG_WAIT}", "{TYPE_CACHE_UPDATE}",
                            "{TYPE_WITHOUT_WRAPPER}"};
    ReplyBuffer b;
    for (ULONG t = 0; t <= 5; ++t) {
        V lines = DecodeAll(0x8011, b, 0, 0, nullptr, t);
        EXPECT_EQ(lines[3], "ulType =" + std::to_string(t));
        // With a label the ulCommand line stands at index 5. Without one it moves up to index 4
        // and the header shrinks from seven lines to six, so code that looks for header lines by
        // fixed index holds only for types 0 to 4.
        if (t < 5) {
            ASSERT_EQ(lines.size(), 7u);
            EXPECT_EQ(lines[4], labels[t]);
        } else {
            ASSERT_EQ(lines.size(), 6u);
            EXPECT_EQ(lines[4], "ulCommand = 8011(32785)");
        }
    }
}

TEST(Header, ACommandWithoutDecoderAddsNothing) {
    ReplyBuffer b;
    b.str(0, "data");
    // cbNeeded is 4096 here, so decoding really is attempted and the missing body comes from the
    // unknown command alone. PrtQueryTitle must agree with the dispatch: it returns null for the
    // same commands that write no body.
    for (ULONG cmd : {0x8011u, 0x8019u, 0u, 0xA102u, 0xFFFFFFFFu}) {
        V lines = DecodeAll(cmd, b, 4096);
        EXPECT_EQ(lines.size(), kHeaderLines) << cmd;
        EXPECT_EQ(PrtQueryTitle(cmd), nullptr);
    }
    // The command is printed twice in one line, in hexadecimal and as a signed decimal, so the
    // highest value reads FFFFFFFF(-1).
    EXPECT_EQ(DecodeAll(0xFFFFFFFF, b)[5], "ulCommand = FFFFFFFF(-1)");
}

// ERROR_MORE_DATA comes with a partly filled buffer that is still worth showing, so a failure code
// must not suppress the decoder. The reported length of 6000 exceeds the 4096 bytes of the buffer;
// it only has to be nonzero here. The dash before a value belongs to the line's fixed text: 9
// prints as -9.
TEST(Header, AFailedCallThatReportsALengthStillHasItsBufferDecoded) {
    ReplyBuffer b;
    b.u32(0, 9).u32(4, 1);
    V lines = DecodeAll(BIDI_Q_JOBID, b, 6000, ERROR_MORE_DATA);
    EXPECT_EQ(lines, (V{"PrtQuery rc=234", "{ERROR_MORE_DATA}", "ComputerName=SRV", "DeviceName=LPT1", "ulType =1",
                        "{TYPE_SHORT_WAIT}", "ulCommand = 8017(32791)", "cbNeeded=6000", "BIDI_Q_JOBID ",
                        "'JOB ' = ", "InterpreterID  -9 ", "JobID  -1 "}));
}

// cbNeeded is 44 and the command has a decoder, so only the null buffer pointer holds decoding
// back; the size of 4096 passed beside it must not lead to a read. The empty computer name shows
// as nothing, not as NULL.
TEST(Header, NoBufferMeansNoDecoding) {
    Lines l;
    BIDILINESINK s = l.sink();
    DecodePrtQuery(&s, nullptr, BIDI_Q_PORT, nullptr, 4096, 44, 0, "", "", 0);
    EXPECT_EQ(l.all.size(), 7u);
    EXPECT_EQ(l.all[1], "ComputerName=");
}

// The title is checked in two places, as the first body line and as the result of PrtQueryTitle,
// so the two cannot drift apart. Trailing spaces and colons differ between commands and are part
// of the comparison.
TEST(Dispatch, EveryDecodedCommandWritesItsTitleLineFirst) {
    struct Case {
        ULONG cmd;
        const char *title;
    } cases[] = {
        {0x8001, "BIDI_READ_PASSTHRU "},        {0x800B, "BIDI_Q_PORT "},
        {0x800C, "BIDI_Q_SW "},                 {0x800D, "BIDI_Q_DEVICE:"},
        {0x800E, "BIDI_Q_INTERPRETER:"},        {0x800F, "BIDI_Q_INPUTBINS:"},
        {0x8010, "BIDI_Q_OUTPUTBINS: "},        {0x8012, "BIDI_Q_FONTS "},
        {0x8013, "BIDI_Q_JOBS_COMPLETE "},      {0x8014, "BIDI_Q_JOBS_QUEUED "},
        {0x8015, "BIDI_Q_STATUS "},             {0x8016, "BIDI_WAIT_ALERT "},
        {0x8017, "BIDI_Q_JOBID "},              {0x8018, "BIDI_Q_RESPONSE_FMT"},
        {0x801D, "BIDI_READ_ALERT"},            {0x8021, "BIDI_Q_CONVERTER_INFO"},
        {0x8022, "BIDI_Q_SPOOLER_VERSION"},     {0x8023, "BIDI_Q_STORAGE "},
        {0xA001, "BIDI_GETPORTFROMQ "},         {0xA003, "BIDI_Q_PORTSTATUS "},
        {0xA009, "BIDI_GET_PORT_DESCRIPTION "}, {0xA00A, "BIDI_SPLQUERYPORT "},
        {0xA00E, "BIDI_GET_DRIVER_VERSION "},   {0xA00F, "BIDI_GET_GRE_VERSION "},
        {0xA015, "BIDI_GET_DEST_Q "},           {0xA017, "BIDI_GET_SEPTRAY_SUPPORT "},
        {0xA019, "BIDI_GET_DRVSYNC_TIME "},     {0xA01C, "BIDI_GET_COPYJOBDRIVER "},
        {0xA030, "SPLR_ENUM_PRINT_DRIVERS "},   {0xA031, "SPLR_ENUM_PORT_DRIVERS "},
    };
    ReplyBuffer b;
    for (const Case &c : cases) {
        V body = Body(c.cmd, b);
        // An all-zero buffer is valid input for these decoders: counts are 0 and string offsets
        // are null, yet at least one line must follow the title.
        ASSERT_GE(body.size(), 2u) << c.title;
        EXPECT_EQ(body[0], c.title);
        EXPECT_STREQ(PrtQueryTitle(c.cmd), c.title);
    }
}

// The eleven ULONGs fill bytes 0 to 43, so the string starts at 44, and the ULONG at 12 holds that
// offset. The flags split into bits: 0x83 = 131 = 0x80 + 0x02 + 0x01 gives three labels, 0x14 = 20
// = 0x10 + 0x04 gives two. The device ID offset is 0 and therefore prints NULL, and 0xFFFFFFFF
// prints as -1.
TEST(Port, EveryFieldFlagAndLabel) {
    ReplyBuffer b;
    b.u32(0, 0x83).u32(4, 0x14).u32(8, 1).u32(12, 44).u32(16, 0).u32(20, 2).u32(24, 3).u32(28, 1);
    b.u32(32, 0xFFFFFFFF).u32(36, 4096).u32(40, 5).str(44, "PJL");
    EXPECT_EQ(Body(BIDI_Q_PORT, b),
              (V{"BIDI_Q_PORT ",
                 "PRTPORT =",
                 "flBidiCapabilities - 131",
                 "{PRTPORT_CAPS_BIDI_CAPABLE(0X00000001)}",
                 "{PRTPORT_CAPS_BIDI_ACTIVE(0x00000002)}",
                 "{PRTPORT_CAPS_NO_ASYNCH_STATUS(0x00000080)}",
                 "flBidiProtocol - 20",
                 "{PJL supported(0x00000004)}",
                 "{Reserved for port driver/protocol cnv. i.f.(0x00000010)}",
                 "ulPortType - 1",
                 "{LPT(01)}",
                 "pszProtocol  - PJL",
                 "pszDeviceID  - NULL",
                 "ulBidiLevel   - 2",
                 "flPrinterStatus  - 3",
                 "{Printer Offline PRTPORT_STAT_OFFLINE(0x00000001)}",
                 "{Printer Busy PRTPORT_STAT_BUSY(0x00000002)}",
                 "ulAdapterLevel   - 1",
                 "ulMaxSendSize   - -1",
                 "ulMaxReceiveSize   - 4096",
                 "ulMaxHeldResponses   - 5"}));
}

TEST(Port, PortTypeLabelsOnlyForDefinedValues) {
    struct Case {
        ULONG type;
        const char *label; // null: no label line
    } cases[] = {{0, nullptr}, {1, "{LPT(01)}"}, {2, "{COM(02)}"}, {3, "{NETWORK(03)}"}, {4, "{SCSI(04)}"},
                 {9, nullptr}};
    for (const Case &c : cases) {
        ReplyBuffer b;
        b.u32(8, c.type);
        // Because the label line is optional, index 5 shows either the label or the following
        // field. Checking it against pszProtocol proves that an undefined type adds no line at
        // all, not even an empty one.
        V body = Body(BIDI_Q_PORT, b);
        // title, PRTPORT =, two value lines, the type line, then the label or pszProtocol.
        ASSERT_GT(body.size(), 5u);
        EXPECT_EQ(body[4], "ulPortType - " + std::to_string(c.type));
        EXPECT_EQ(body[5], c.label ? c.label : "pszProtocol  - NULL") << c.type;
    }
}

// Offset 0x10000 is beyond the 4096 bytes, so the decoder gives up at that field: neither
// pszProtocol nor the fields after it are written, while the lines already sent to the sink stay.
TEST(Port, AStringOffsetPastTheBufferEndsTheDecodingThere) {
    ReplyBuffer b;
    b.u32(12, 0x10000); // ulpszProtocol far outside
    V body = Body(BIDI_Q_PORT, b);
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body.back(), "ulPortType - 0");
}

TEST(Port, AStringWithoutItsZeroEndsAtTheBufferEnd) {
    ReplyBuffer b;
    // Six characters from offset 4090 fill the buffer exactly: 4090 + 6 = 4096. The F replaces the
    // zero that would have ended the string, so only the buffer size can stop the read.
    b.u32(12, 4090).str(4090, "ABCDE").u8(4095, 'F'); // no zero before the end
    V body = Body(BIDI_Q_PORT, b);
    ASSERT_GT(body.size(), 5u);
    EXPECT_EQ(body[5], "pszProtocol  - ABCDEF");
}

TEST(Sw, EachSetBitGivesItsTwoLines) {
    ReplyBuffer b;
    // 0x101 = 257 has bits 0x001 and 0x100, and 0x12 = 18 has bits 0x02 and 0x10. Each of these
    // bits yields a description line followed by its constant's name, in rising bit order.
    b.u32(0, 0x101).u32(4, 0x12);
    EXPECT_EQ(Body(BIDI_Q_SW, b), (V{"BIDI_Q_SW ",
                                     "PRTSW =",
                                     "flJob - 257",
                                     "{Bidi Prot. requires query & set commands tobe issued}",
                                     "{PRTSW_JOB_BOUNDARY_SEND(0X00000001)}",
                                     "{Printer Supports EndPage feature}",
                                     "{PRTSW_JOB_ENDPAGE(0X00000100)}",
                                     "flDevice - 18 ",
                                     "{Printer can send alerts when a job begins printing}",
                                     "{PRTSW_DEV_JOBBEGIN_ALERT(0X00000002)}",
                                     "{Logical unit no. necessary to submit job}",
                                     "{PRTSW_DEV_LU_REQUIRED(0X00000010)}"}));
    // With no bits set only the two value lines remain; there is no text for an empty flag word.
    ReplyBuffer zero;
    EXPECT_EQ(Body(BIDI_Q_SW, zero), (V{"BIDI_Q_SW ", "PRTSW =", "flJob - 0", "flDevice - 0 "}));
}

// The rows pin down number formats and field widths. 0x8001 in a 16-bit field shows as 32769, so
// it is unsigned, while 0xFFFFFFFE in a ULONG shows as -2 after the line's own dash, giving --2.
// BIDI_GET_DEST_Q prints its flags in hexadecimal, and 0xA0 has none of the three labelled bits.
// In the converter row two fields share offset 24, which is allowed: both print XKNPA.
TEST(SmallStructures, ValueLinesAndLabels) {
    struct Case {
        ULONG cmd;
        ReplyBuffer buf;
        V body;
    } cases[] = {
        {BIDI_Q_RESPONSE_FMT, ReplyBuffer().u32(0, 0x15).u8(4, 'A').u8(5, 0xFF).u16(6, 0x8001).u16(8, 2).u16(10, 3),
         {"BIDI_Q_RESPONSE_FMT", "'PRTRESPONSE' = ", "flResponseType -21", "{First byte character}",
          "{Length field}", "{Length field contains length width}", "bFirstChar -65 ", "bLastChar  -255 ",
          "usLenFieldOffset  -32769 ", "usLenFieldWidth  -2 ", "usReserved  -3 "}},
        {BIDI_READ_ALERT, ReplyBuffer().u32(0, 1).u32(4, 0xFFFFFFFE),
         {"BIDI_READ_ALERT", "'PRTSETALERT' = ", "ulCategory  -1 ", "ulType  --2 "}},
        {BIDI_Q_SPOOLER_VERSION, ReplyBuffer().u32(0, 2).u32(4, 45),
         {"BIDI_Q_SPOOLER_VERSION", "'PRTSPLRVER' = ", "ulMajorVersion  -2 ", "ulMinorVersion  -45 "}},
        {BIDI_Q_CONVERTER_INFO,
         ReplyBuffer().u32(0, 3).u32(4, 24).u32(8, 0).u32(12, 7).u32(16, 31).u32(20, 24).str(24, "XKNPA").str(31,
                                                                                                          "EXT"),
         {"BIDI_Q_CONVERTER_INFO", "'PRTCNVINFO' = ", "ulBaseVersion  -3 ", "pszBaseConverterName  - XKNPA",
          "pszBaseDescription  - NULL", "ulExtensionVersion  -7 ", "pszExtConverterName  - EXT",
          "pszExtDescription  - XKNPA"}},
        {BIDI_GET_GRE_VERSION, ReplyBuffer().u32(0, 0x00020100), {"BIDI_GET_GRE_VERSION ", "ulGreVersion=131328 "}},
        {BIDI_GET_DRVSYNC_TIME, ReplyBuffer().u16(0, 7).u16(2, 0xFFFF),
         {"BIDI_GET_DRVSYNC_TIME ", "DRVSYNC time=7:65535"}},
        {BIDI_GET_DRIVER_VERSION, ReplyBuffer().str(0, "XKENULL").str(44, "1.20"),
         {"BIDI_GET_DRIVER_VERSION ", "szDriver=XKENULL  ", "szVersion=1.20  "}},
        {BIDI_GET_COPYJOBDRIVER, ReplyBuffer().str(0, "XKENULL.VX Printer"),
         {"BIDI_GET_COPYJOBDRIVER ", "DRIVER.DeviceName to use is XKENULL.VX Printer"}},
        {BIDI_GET_PORT_DESCRIPTION, ReplyBuffer().str(0, "Parallel port 1"),
         {"BIDI_GET_PORT_DESCRIPTION ", "Port Description: Parallel port 1"}},
        {BIDI_READ_PASSTHRU, ReplyBuffer().str(0, "@PJL INFO"), {"BIDI_READ_PASSTHRU ", "'pOutData:'@PJL INFO"}},
        {BIDI_GET_DEST_Q, ReplyBuffer().u32(0, 0x7).str(4, "VXQUEUE1"),
         {"BIDI_GET_DEST_Q ", "flSettings=7", " The PRTGETDESTQ_SET_IN_INIFILE bit is on.",
          "The PRTGETDESTQ_SET_TO_QUEUE bit is on.", "The PRTGETDESTQ_SET_TO_PORT bit is on.",
          "Destination Queue=VXQUEUE1"}},
        {BIDI_GET_DEST_Q, ReplyBuffer().u32(0, 0xA0),
         {"BIDI_GET_DEST_Q ", "flSettings=A0", "Destination Queue="}},
    };
    // The title, first in the expected body, is printed on a mismatch to tell the rows apart.
    for (const Case &c : cases)
        EXPECT_EQ(Body(c.cmd, c.buf), c.body) << c.body[0];
}

TEST(SmallStructures, TheDestinationQueueShowsAtMost260Characters) {
    ReplyBuffer b;
    // The 300 characters from offset 4 on are well inside the buffer, so the cut at 260 comes from
    // the width of the name field and not from the buffer end.
    b.fill(4, 300, 'Q');
    V body = Body(BIDI_GET_DEST_Q, b);
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[2], "Destination Queue=" + std::string(260, 'Q'));
}

TEST(SmallStructures, PassthruTextWithoutZeroIsCutAtTheLineLength) {
    ReplyBuffer b;
    b.fill(0, 4096, 'P');
    V body = Body(BIDI_READ_PASSTHRU, b);
    ASSERT_EQ(body.size(), 2u);
    // The whole line is limited to 1999 characters, prefix included. 'pOutData:' with its quotes
    // takes 11, which leaves 1988 of the 4096 data bytes.
    EXPECT_EQ(body[1].size(), 1999u);
    EXPECT_EQ(body[1], "'pOutData:'" + std::string(1999 - 11, 'P'));
}

// Entries start at offset 8 and take 96 bytes: a 32-byte name, then the display name at offset 32
// of the entry. The 40 T characters run over into the second field, whose text is then written
// over them. The first name thus has no zero of its own and must stop after 32 characters instead
// of running on into "Lower tray".
TEST(SepTray, TraysAndTheirNamesCutToTheirFields) {
    ReplyBuffer b;
    b.u32(0, 1).u32(4, 2).str(8, "TRAY1").str(40, "Upper tray");
    b.fill(8 + 96, 40, 'T').str(8 + 96 + 32, "Lower tray"); // first name fills its 32 characters
    EXPECT_EQ(Body(BIDI_GET_SEPTRAY_SUPPORT, b),
              (V{"BIDI_GET_SEPTRAY_SUPPORT ", "flSettings=1", "The GETSEPTRAY_INTRAY_SELECTED bit is on.",
                 "The number of trays is 2", "szTrayname[0]=TRAY1", "szDisplayTrayname[0]=Upper tray",
                 "szTrayname[1]=" + std::string(32, 'T'), "szDisplayTrayname[1]=Lower tray"}));
}

TEST(SepTray, NoTraysAndACountPastTheBuffer) {
    ReplyBuffer b;
    b.u32(0, 2);
    EXPECT_EQ(Body(BIDI_GET_SEPTRAY_SUPPORT, b),
              (V{"BIDI_GET_SEPTRAY_SUPPORT ", "flSettings=2", "The GETSEPTRAY_INTRAY_INVALID bit is on.",
                 "The number of trays is 0"}));
    // The count is printed as the signed value -1 but must not be taken as "no entries": as many
    // entries as fit are shown. The flags from above are still set, so four lines precede the
    // trays, and with two lines per tray the total is 4 + 84 = 88.
    b.u32(4, 0xFFFFFFFF);
    V body = Body(BIDI_GET_SEPTRAY_SUPPORT, b);
    // (4096 - 8) / 96 = 42 whole entries fit; the 43rd would reach past the end.
    ASSERT_EQ(body.size(), 4u + 2 * 42);
    EXPECT_EQ(body[3], "The number of trays is -1");
    EXPECT_EQ(body.back(), "szDisplayTrayname[41]=");
}

TEST(PortStatus, TheMessageModuleTextFollowsOnlyForANonZeroStatusWithAText) {
    struct Texts {
        // A static function of a local struct cannot use the test's local variables, so the call
        // counter arrives through pv, the context pointer that stands next to the function in the
        // environment.
        static LONG load(void *pv, ULONG id, LONG cchMax, PSZ buf) {
            ++*static_cast<int *>(pv);
            // A result of 0 means there is no text for this id. Otherwise the length is returned,
            // which snprintf supplies: 20 for this text.
            if (id != 12)
                return 0;
            return snprintf(buf, cchMax, "Printer out of paper");
        }
    };
    int calls = 0;
    BIDIDECODEENV env = {Texts::load, &calls, nullptr, 0};
    struct Case {
        ULONG status;
        V body;
    } cases[] = {
        {12,
         {"BIDI_Q_PORTSTATUS ", "Port Status = 12", "Meaning of Port Status as interpreted by",
          "\"DPPRTMRI.DLL\" is \"Printer out of paper\""}},
        {0, {"BIDI_Q_PORTSTATUS ", "Port Status = 0"}},
        {13, {"BIDI_Q_PORTSTATUS ", "Port Status = 13"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Body(BIDI_Q_PORTSTATUS, ReplyBuffer().u32(0, c.status), &env), c.body) << c.status;
    // The count covers the three decodes above. The last decode below has no environment, so it
    // can neither call the lookup nor show a text for status 12.
    EXPECT_EQ(calls, 3);
    // Without a lookup there is never a text.
    EXPECT_EQ(Body(BIDI_Q_PORTSTATUS, ReplyBuffer().u32(0, 12)).size(), 2u);
}

// After the count come pairs of offsets, driver first and version second: (20, 28) and (33, 0).
// They are used directly from the buffer start, unlike those of BIDI_GETPORTFROMQ, and the 0 in
// the second pair prints NULL.
TEST(DriverList, EntriesWithOffsetsFromTheBufferStart) {
    ReplyBuffer b;
    b.u32(0, 2).u32(4, 20).u32(8, 28).u32(12, 33).u32(16, 0).str(20, "XKENULL").str(28, "1.0").str(33, "VXPS");
    V expect = {"Number of list entries=2", "Port Driver[0] is :XKENULL", "Port Driver Version [0] is :1.0",
                "Port Driver[1] is :VXPS", "Port Driver Version [1] is :NULL"};
    for (ULONG cmd : {SPLR_ENUM_PRINT_DRIVERS, SPLR_ENUM_PORT_DRIVERS}) {
        V body = Body(cmd, b);
        ASSERT_EQ(body.size(), 6u);
        // The two commands share one layout and differ only in the title, so the comparison starts
        // after it.
        EXPECT_EQ(V(body.begin() + 1, body.end()), expect);
    }
    ReplyBuffer many;
    // The huge count must be limited by the buffer and not by the loop alone. 4092 / 8 leaves 511
    // whole pairs, numbered 0 to 510, and their zero offsets print NULL.
    many.u32(0, 0x7FFFFFFF);
    V body = Body(SPLR_ENUM_PORT_DRIVERS, many);
    EXPECT_EQ(body.size(), 2u + 2 * 511); // (4096 - 4) / 8 entries fit
    EXPECT_EQ(body.back(), "Port Driver Version [510] is :NULL");
}

TEST(SplQueryPort, StringsFromTheLow16BitsAndTheModeLine) {
    struct Case {
        ULONG mode;
        const char *line;
    } cases[] = {
        {1, "Auto detect mode. The port driver will tell the spooler if the printer is bidi capable"},
        {2, "Bidi disabled. The spooler will not use the printer in bidi mode"},
        {3, "Bidi enabled. This is only set when  an application knows a printer is capable of using a protocol "
            "converter, but the port driver does not know which converter to use"},
        {4, "PRNPROBE does not understand this ulMode"},
        {0, "PRNPROBE does not understand this ulMode"},
    };
    for (const Case &c : cases) {
        ReplyBuffer b;
        // Only the low 16 bits of a string field are the offset: 0x12340018 gives 0x18 = 24 and
        // 0x0005001D gives 0x1D = 29. Taken as full 32-bit values, both would lie far past the
        // buffer and end the decoding.
        b.u32(0, 0x12340018).u32(4, 0x0005001D).u32(8, 0).u32(12, 9).u32(16, c.mode).u32(20, 0xFFFFFFFF);
        b.str(24, "LPT1").str(29, "PARALLEL");
        EXPECT_EQ(Body(BIDI_SPLQUERYPORT, b),
                  (V{"BIDI_SPLQUERYPORT ", "returned pszPortName=LPT1", "returned pszPortDriver=PARALLEL",
                     "returned pszProtocolConverter=NULL", "ulReserved = 9",
                     "ulMode = " + std::to_string(c.mode), c.line, "ulPriority = -1"}));
    }
}

TEST(GetPortFromQ, StringsCountFromTheStartOfTheirEntry) {
    ReplyBuffer b;
    // Two entries at 4 and 24; strings after them at 44 onward.
    b.u32(0, 2);
    // Entries are five ULONGs, 20 bytes, and their offsets count from the entry itself. For the
    // entry at 4, 40 leads to 44 and 45 to 49. flJobs is printed in hexadecimal, so 0x10 reads 10.
    b.u32(4, 40).u32(8, 45).u32(12, 0).u32(16, 0x3).u32(20, 0x10);
    // The second entry reaches the same strings by smaller offsets: the low 16 bits of 0x00010014
    // are 20, and 24 + 20 = 44; 24 + 25 = 49. Its own device ID is at 24 + 30 = 54.
    b.u32(24, 0x00010014).u32(28, 25).u32(32, 30).u32(36, 0).u32(40, 1);
    b.str(44, "SRV").str(49, "LPT1").str(54, "MFG:VX;");
    EXPECT_EQ(Body(BIDI_GETPORTFROMQ, b),
              (V{"BIDI_GETPORTFROMQ ", "ulPorts=2  ", "returned pszComputer[0]=SRV", "returned pszPort[0]=LPT1",
                 "returned pszDeviceID[0]=NULL", "flBidiCapabilities[0]=3", "flJobs[0]=10",
                 "returned pszComputer[1]=SRV", "returned pszPort[1]=LPT1", "returned pszDeviceID[1]=MFG:VX;",
                 "flBidiCapabilities[1]=0", "flJobs[1]=1"}));
}

TEST(GetPortFromQ, AnOffsetPastTheBufferStopsInsideTheEntry) {
    ReplyBuffer b;
    // The entry's first string already fails the range check, so not even the computer line
    // appears. The count line was written before and stays.
    b.u32(0, 1).u32(4, 0xFFFF); // entry at 4: 4 + 0xFFFF is past the end
    EXPECT_EQ(Body(BIDI_GETPORTFROMQ, b), (V{"BIDI_GETPORTFROMQ ", "ulPorts=1  "}));
}

} // namespace
