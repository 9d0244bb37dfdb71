// PrtSet: the printer's set commands through the port driver, and the
// spooler's own set and administration commands, each shown by the query
// that reads it back.
#include "prt_fixture.h"

namespace prt {
namespace {

// One command sent to the printer for one job, with the state expected afterwards. The steps build
// on each other, because the printer keeps its job list from row to row; inserting or moving a row
// changes the counts of those after it.
struct JobStep {
    ULONG command;
    uint32_t job;
    APIRET rc;
    int queuedAfter;     // jobs queued at the printer afterwards
    uint32_t statusOf42; // fsStatus of job 42 when it is queued
};

TEST_F(PrtTest, JobControlAtThePrinter) {
    // The count goes 1, 2 as jobs 42 and 43 start, stays at 2 through hold and release, drops to 1
    // when 43 ends and to 0 when 42 is cancelled. The two refused steps in between must leave it
    // at 1. Job 0 is refused even though a job is queued, so it does not stand for the current
    // job.
    const JobStep steps[] = {
        {BIDI_STARTJOB, 42, NO_ERROR, 1, 0},
        {BIDI_STARTJOB, 43, NO_ERROR, 2, 0},
        {BIDI_HOLDJOB, 42, NO_ERROR, 2, PRTJOBS_PAUSED},
        {BIDI_RELEASEJOB, 42, NO_ERROR, 2, 0},
        {BIDI_ENDJOB, 43, NO_ERROR, 1, 0},
        {BIDI_CANCELJOB, 99, VXERR_SPL_INV_JOB_ID, 1, 0},
        {BIDI_ENDJOB, 0, VXERR_SPL_INV_JOB_ID, 1, 0},
        {BIDI_CANCELJOB, 42, NO_ERROR, 0, 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::to_string(s.command) + " " + std::to_string(s.job));
        SETJOBIN in = {s.job, 1};
        EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, s.command, &in, sizeof in), s.rc);
        // Read before the query below, which sets the last route anew. Refused steps are expected
        // to have reached the port driver too.
        EXPECT_EQ(CalyxPrtLastRoute(), ULONG(PRT_ROUTE_PORTDRIVER));
        Result q = Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED);
        ASSERT_EQ(q.rc, NO_ERROR);
        // The list head holds the number of entries returned at 4, and the first entry starts at
        // 8.
        EXPECT_EQ(q.u32(4), ULONG(s.queuedAfter));
        // In an entry the job number is at 4 and the status is a 16-bit value at 2, so for the
        // first entry they are at 12 and 10. The status is compared only while job 42 is the first
        // one listed.
        if (s.queuedAfter > 0 && q.u32(8 + 4) == 42) {
            EXPECT_EQ(q.u16(8 + 2), s.statusOf42);
        }
    }
    // Two jobs have left the queue, but only 43 was ended; the cancelled job 42 does not count as
    // completed.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_COMPLETE).u32(0), 1u);
    // Without hold and release in its protocol the printer refuses both.
    PRTSW sw = {PRTSW_JOB_CANCEL, 0};
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_SET_SW, &sw, sizeof sw), NO_ERROR);
    SETJOBIN in = {50, 1};
    // Job 50 is really queued, so the refusal that follows comes from the missing hold capability
    // and not from an unknown job.
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_STARTJOB, &in, sizeof in), NO_ERROR);
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_HOLDJOB, &in, sizeof in), ERROR_NOT_SUPPORTED);
    // The same command with only 4 bytes gives a different code, so the input length is checked
    // before the capability.
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_HOLDJOB, &in, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(PrtTest, PrinterSettingsAreReadBack) {
    PRTRESPONSE fmt = {PRTRESPONSE_LEN_FIELD, 'A', 0, 3, 4, 9};
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_RESPONSE_FMT, &fmt, sizeof fmt), NO_ERROR);
    Result r = Query("LPT1", TYPE_CACHE_UPDATE, BIDI_Q_RESPONSE_FMT);
    // Comparing vectors covers the length as well as the bytes, so a longer or shorter answer
    // fails too.
    EXPECT_EQ(std::vector<uint8_t>(r.buf.begin(), r.buf.begin() + r.cb),
              std::vector<uint8_t>(reinterpret_cast<uint8_t *>(&fmt), reinterpret_cast<uint8_t *>(&fmt) + sizeof fmt));

    // An array rather than a pointer, so that sizeof gives the 19 characters plus the terminating
    // zero, 20 bytes.
    CHAR id[] = "MFG:XKE;MDL:PLOT 3;";
    ASSERT_EQ(Set("LPT1", TYPE_LONG_WAIT, BIDI_SET_DEVICE_ID, id, sizeof id), NO_ERROR);
    // The new ID is read back through the port record, whose field at 16 holds the offset of the
    // device ID.
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_UPDATE, BIDI_Q_PORT).str(16), "MFG:XKE;MDL:PLOT 3;");
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_SET_DEVICE_ID), ERROR_INVALID_PARAMETER);

    PRTSETALERT level = {PRTALERT_CATEGORY_CORE, PRTALERT_TYPE_JAM};
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_SETALERT_LEVEL, &level, sizeof level), NO_ERROR);
    // The answer has the same two fields as the input, so the alert type is at 4, after the
    // category.
    EXPECT_EQ(Query("LPT1", TYPE_CACHE_UPDATE, BIDI_Q_ALERT_LEVEL).u32(4), ULONG(PRTALERT_TYPE_JAM));

    uint32_t size = 512;
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_PACKET_SIZE, &size, 4), NO_ERROR);
    // A packet size of 0 is refused, although the input has the right length.
    size = 0;
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_PACKET_SIZE, &size, 4), ERROR_INVALID_PARAMETER);
    PRTPORT portRec;
    memset(&portRec, 0, sizeof portRec);
    portRec.flBidiProtocol = PRTPORT_PROT_PORTDRV;
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_INIT_PROTCNV, &portRec, sizeof portRec), NO_ERROR);
    // The record that has just been accepted is refused when its length is given as 20, so the
    // length alone decides here.
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_INIT_PROTCNV, &portRec, 20), ERROR_INVALID_PARAMETER);
    // These commands are accepted without any input.
    for (ULONG c : {BIDI_NOTIFY_ENDJOBCONNECT, BIDI_NOTIFY_PORT_SELECTED, BIDI_NOTIFY_PORT_RELEASED, BIDI_SET_PORTDRV})
        EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, c), NO_ERROR) << c;
    // A virtual port is added and removed again; there is no second to remove.
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_ADD_VIRTUAL_PORT), NO_ERROR);
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_DEL_VIRTUAL_PORT), NO_ERROR);
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_DEL_VIRTUAL_PORT), ERROR_FILE_NOT_FOUND);
    // A number that is no set command is reported as an invalid function, not as a bad parameter.
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, 0x0011), ERROR_INVALID_FUNCTION);
}

TEST_F(PrtTest, AlertsCanBeDisabledAndEnabledByType) {
    PRTSETALERT offline = {PRTALERT_CATEGORY_CORE, PRTALERT_TYPE_OFFLINE};
    // Disabled before the printer goes off line, so that the change raises no alert and the wait
    // below runs into its time-out.
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_DISABLE_ALERT, &offline, sizeof offline), NO_ERROR);
    SetPrinter("LPT1", "online", "0");
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT).rc, ERROR_TIMEOUT);
    PRTSETALERT online = {PRTALERT_CATEGORY_CORE, PRTALERT_TYPE_ONLINE};
    // Only the off-line type was disabled, so only that one is enabled again; the on-line type has
    // stayed enabled throughout.
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_ENABLE_ALERT, &offline, sizeof offline), NO_ERROR);
    SetPrinter("LPT1", "online", "1");
    // The next alert is the on-line one, which shows that the suppressed off-line alert was
    // dropped and not kept for later. The alert type is at 8 in the answer.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT).u32(8), ULONG(PRTALERT_TYPE_ONLINE));
    PRTSETALERT badCategory = {2, 0};
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_ENABLE_ALERT, &badCategory, sizeof badCategory),
              ERROR_INVALID_PARAMETER);
    // The contents are valid, but 4 bytes hold only half of the structure.
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_ENABLE_ALERT, &online, 4), ERROR_INVALID_PARAMETER);
}

TEST_F(PrtTest, APowerOnResetClearsThePrintersJobs) {
    SETJOBIN in = {7, 1};
    // Without a queued job the empty list after the reset would prove nothing.
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_STARTJOB, &in, sizeof in), NO_ERROR);
    uint32_t powerOn = 1;
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_RESET, &powerOn, 4), NO_ERROR);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_JOBS_QUEUED).u32(0), 0u);
    // The reset raises an alert of its own, which a later wait picks up.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_WAIT_ALERT).u32(8), ULONG(PRTALERT_TYPE_POWERED_ON));
    // A 4-byte value is not enough: 0 and 8 are refused where 1 was accepted. Leaving the input
    // out is refused as well, so there is no default kind of reset.
    for (uint32_t bad : {0u, 8u}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_RESET, &bad, 4), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_RESET), ERROR_INVALID_PARAMETER);
}

TEST_F(PrtTest, ASilentPrinterTimesOutSetCommands) {
    SetPrinter("LPT1", "responding", "0");
    SETJOBIN in = {7, 1};
    // The command needs the printer's reply, and with none coming it ends with ERROR_TIMEOUT once
    // the short wait is over.
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_STARTJOB, &in, sizeof in), ERROR_TIMEOUT);
    // The port driver's own commands need no printer.
    EXPECT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_INIT_PORTDRV), NO_ERROR);
}

// One set command for the spooler path with its expected return code. The rows share one spooler,
// and what the accepted ones stored is read back after the loop.
struct SpoolerSetCase {
    const char *name;
    const char *device;
    ULONG command;
    std::vector<uint8_t> in;
    APIRET rc;
};

// Low byte first, so word(3) is 03 00 00 00.
std::vector<uint8_t> word(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> text(const char *s) { return std::vector<uint8_t>(s, s + strlen(s) + 1); }
// Hour and minute as two 16-bit values, low byte first: time(7, 30) is 07 00 1E 00.
std::vector<uint8_t> time(uint16_t h, uint16_t m) { return {uint8_t(h), uint8_t(h >> 8), uint8_t(m), uint8_t(m >> 8)}; }
// Builds the input of BIDI_SPLSETPORT. Name and number share a union, so a given name wins and the
// value is ignored. Any numeric parameter travels through ulMode, the priority included.
std::vector<uint8_t> splSetPort(ULONG level, ULONG parm, uint32_t value, const char *name = nullptr) {
    SPLSETPORTIN sp;
    // Clearing everything first also supplies the terminating zero, since strncpy copies at most
    // SPLSETPORT_NAME_CHARS - 1 characters.
    memset(&sp, 0, sizeof sp);
    sp.ulLevel = level;
    sp.ulParmNum = parm;
    if (name != nullptr)
        strncpy(sp.u.driverName, name, SPLSETPORT_NAME_CHARS - 1);
    else
        sp.u.ulMode = value;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&sp);
    return std::vector<uint8_t>(p, p + sizeof sp);
}

TEST_F(PrtTest, SpoolerSetCommandsAreCheckedAndKept) {
    // The order matters: several refused rows follow an accepted one for the same setting. Hour 24
    // and minute 60 come after 7:30, mode 4 after the BIDI mode and NOQUEUE after VXQUEUE2, so the
    // queries below also show that a refused command leaves the stored value alone.
    const SpoolerSetCase cases[] = {
        {"port status", "LPT1", BIDI_SET_PORTSTATUS, word(3), NO_ERROR},
        {"port status of no port", "LPT9", BIDI_SET_PORTSTATUS, word(3), ERROR_FILE_NOT_FOUND},
        {"port status without input", "LPT1", BIDI_SET_PORTSTATUS, {}, ERROR_INVALID_PARAMETER},
        {"destination queue", "LPT1", BIDI_SET_DEST_Q, text("VXQUEUE2"), NO_ERROR},
        {"destination queue that is not there", "LPT1", BIDI_SET_DEST_Q, text("NOQUEUE"), NERR_QNotFound},
        {"separator tray", "VXQUEUE1", BIDI_SET_SEPTRAY_SUPPORT, word(2), NO_ERROR},
        {"separator tray of no queue", "NOQUEUE", BIDI_SET_SEPTRAY_SUPPORT, word(2), NERR_QNotFound},
        {"synchronisation time", "LPT1", BIDI_SET_DRVSYNC_TIME, time(7, 30), NO_ERROR},
        {"an hour that is not", "LPT1", BIDI_SET_DRVSYNC_TIME, time(24, 0), ERROR_INVALID_PARAMETER},
        {"a minute that is not", "LPT1", BIDI_SET_DRVSYNC_TIME, time(1, 60), ERROR_INVALID_PARAMETER},
        {"IPC time-out", "LPT1", BIDI_SET_IPC_TIMEOUT, word(30), NO_ERROR},
        {"port mode", "LPT1", BIDI_SPLSETPORT, splSetPort(2, PRPO_MODE, PRPORTINFO2_MODE_BIDI_ENABLED), NO_ERROR},
        {"port mode out of range", "LPT1", BIDI_SPLSETPORT, splSetPort(2, PRPO_MODE, 4), ERROR_INVALID_PARAMETER},
        {"port priority", "LPT1", BIDI_SPLSETPORT, splSetPort(2, PRPO_PRIORITY, 7), NO_ERROR},
        {"port converter", "LPT1", BIDI_SPLSETPORT, splSetPort(2, PRPO_PROTOCOL_CNV, 0, "LEXNPA"), NO_ERROR},
        {"port level 1", "LPT1", BIDI_SPLSETPORT, splSetPort(1, PRPO_MODE, 1), ERROR_INVALID_LEVEL},
        {"port parameter 9", "LPT1", BIDI_SPLSETPORT, splSetPort(2, 9, 1), ERROR_INVALID_PARAMETER},
        {"unload a driver", "VXQUEUE1", BIDI_UNLOAD_PRINTDRIVER, text("XKENULL"), NO_ERROR},
        {"unload no driver", "VXQUEUE1", BIDI_UNLOAD_PRINTDRIVER, text("XKENONE"), VXERR_DRIVER_NOT_FOUND},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Set(c.device, TYPE_SHORT_WAIT, c.command, c.in.empty() ? nullptr : c.in.data(),
                      static_cast<ULONG>(c.in.size())),
                  c.rc);
        // The spooler is expected as the route for refused commands too, even though LPT1 is bound
        // to HPPD.
        EXPECT_EQ(CalyxPrtLastRoute(), ULONG(PRT_ROUTE_SPOOLER));
    }
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORTSTATUS).u32(0), 3u);
    Result dest = Query("LPT1", TYPE_SHORT_WAIT, BIDI_GET_DEST_Q);
    // The routing table sees only the queue flag for an untouched port; setting a destination adds
    // the ini-file flag.
    EXPECT_EQ(dest.u32(0), ULONG(PRTGETDESTQ_SET_IN_INIFILE | PRTGETDESTQ_SET_TO_QUEUE));
    EXPECT_STREQ(reinterpret_cast<const char *>(dest.buf.data() + 4), "VXQUEUE2");
    EXPECT_EQ(Query("VXQUEUE1", TYPE_SHORT_WAIT, BIDI_GET_SEPTRAY_SUPPORT).u32(0), ULONG(GETSEPTRAY_INTRAY_SELECTED));
    // The two 16-bit values read as one word: 7 in the low half and 30 in the high half,
    // 0x001E0007.
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_GET_DRVSYNC_TIME).u32(0), 7u | 30u << 16);
    Result port = Query("LPT1", TYPE_SHORT_WAIT, BIDI_SPLQUERYPORT);
    // The field at 8 was 0 in the routing table's row for this port; with a converter set it holds
    // the offset of the name.
    EXPECT_EQ(port.strAt(port.u32(8) & 0xFFFF), "LEXNPA");
    EXPECT_EQ(port.u32(16), ULONG(PRPORTINFO2_MODE_BIDI_ENABLED));
    EXPECT_EQ(port.u32(20), 7u);
    // A tray the printer does not have is flagged.
    auto nine = word(9);
    // The set command itself accepts tray 9; only the query compares it with the printer's trays.
    ASSERT_EQ(Set("VXQUEUE1", TYPE_SHORT_WAIT, BIDI_SET_SEPTRAY_SUPPORT, nine.data(), 4), NO_ERROR);
    EXPECT_EQ(Query("VXQUEUE1", TYPE_SHORT_WAIT, BIDI_GET_SEPTRAY_SUPPORT).u32(0), ULONG(GETSEPTRAY_INTRAY_INVALID));
}

// Without a status set, the port status is the printer's, in the numbers
// of the message module's texts.
TEST_F(PrtTest, ThePortStatusFollowsThePrinterUntilOneIsSet) {
    // The rows run in order on one printer, and each cause is taken away before the next is set.
    // Were a jam left in place, for instance, later rows could not expect 0. The value "-" on a
    // whole entry such as jam.0 removes it.
    struct {
        const char *key, *value;
        uint32_t status;
    } steps[] = {
        {"online", "1", 0},         {"online", "0", 2},           {"online", "1", 0},
        {"jam.0.location", "1", 4}, {"jam.0", "-", 0},            {"inbin.0.status", "0x8000", 3},
        {"inbin.0.status", "5", 0}, {"operator.0.code", "1", 7},  {"operator.0", "-", 0},
        {"responding", "0", 11},    {"responding", "1", 0},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.key) + " = " + s.value);
        SetPrinter("LPT1", s.key, s.value);
        // The answer comes even when the printer does not respond: that state is reported as
        // status 11.
        EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORTSTATUS).u32(0), s.status);
    }
    // Off line alone would give 2, as in the second row above, so reading 15 shows that the set
    // status overrides the printer's.
    SetPrinter("LPT1", "online", "0");
    uint32_t set = 15;
    ASSERT_EQ(Set("LPT1", TYPE_SHORT_WAIT, BIDI_SET_PORTSTATUS, &set, 4), NO_ERROR);
    EXPECT_EQ(Query("LPT1", TYPE_SHORT_WAIT, BIDI_Q_PORTSTATUS).u32(0), 15u);
}

TEST_F(PrtTest, AdministrationCommandsChangeTheSpooler) {
    // The definition is a list of KEY=value pairs separated by semicolons. The driver is given as
    // driver and device name joined by a dot; the version query below returns just the part before
    // the dot, XKETEXT.
    auto definition = text("DRIVERNAME=XKETEXT.XKE Text Printer;PORT=VXNET1");
    ASSERT_EQ(Set("VXQUEUE9", TYPE_SHORT_WAIT, SPLR_CREATE_QUEUE, definition.data(), static_cast<ULONG>(definition.size())),
              NO_ERROR);
    Result version = Query("VXQUEUE9", TYPE_SHORT_WAIT, BIDI_GET_DRIVER_VERSION);
    ASSERT_EQ(version.rc, NO_ERROR);
    EXPECT_STREQ(reinterpret_cast<const char *>(version.buf.data()), "XKETEXT");
    Result ports = Query("VXQUEUE9", TYPE_SHORT_WAIT, BIDI_GETPORTFROMQ);
    ASSERT_EQ(ports.u32(0), 1u);
    // The entry starts at 4 and its port name field is at 4 + 4 = 8; the offset in it counts from
    // the entry, hence the added 4.
    EXPECT_EQ(ports.strAt(4 + (ports.u32(8) & 0xFFFF)), "VXNET1");
    auto noPort = text("PORT=LPT9");
    // A queue cannot be created for a port that does not exist, and the code names the
    // destination, not the queue.
    EXPECT_EQ(Set("VXQUEUE8", TYPE_SHORT_WAIT, SPLR_CREATE_QUEUE, noPort.data(), static_cast<ULONG>(noPort.size())),
              NERR_DestNotFound);

    ASSERT_EQ(Set("XKEPLOT", TYPE_SHORT_WAIT, SPLR_ADD_PRINT_DRIVER), NO_ERROR);
    // The two drivers of the factory spooler and the one just added.
    EXPECT_EQ(Query("", TYPE_SHORT_WAIT, SPLR_ENUM_PRINT_DRIVERS).u32(0), 3u);
    // XKENULL is VXQUEUE1's driver and may not be deleted, which gives another code than a driver
    // that is not installed.
    EXPECT_EQ(Set("XKENULL", TYPE_SHORT_WAIT, SPLR_DELETE_PRINT_DRIVER), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Set("XKENONE", TYPE_SHORT_WAIT, SPLR_DELETE_PRINT_DRIVER), VXERR_DRIVER_NOT_FOUND);

    EXPECT_EQ(Set("NOPDR", TYPE_SHORT_WAIT, SPLR_ADD_PORT_DRIVER), VXERR_DRIVER_NOT_FOUND);
    // A port driver may be named by the full path of its module, and adding HPPD succeeds although
    // LPT1 already uses it.
    ASSERT_EQ(Set("C:\\CALYX\\DLL\\HPPD.PDR", TYPE_SHORT_WAIT, SPLR_ADD_PORT_DRIVER), NO_ERROR);
    // The fixture has bound LPT1 to HPPD, so the driver is in use and stays.
    EXPECT_EQ(Set("HPPD", TYPE_SHORT_WAIT, SPLR_DELETE_PORT_DRIVER), ERROR_ACCESS_DENIED);

    auto cnv = text("C:\\CALYX\\DLL\\LEXNPA.CNV;BASECNV=");
    ASSERT_EQ(Set("LEXNPA", TYPE_SHORT_WAIT, SPLR_ADD_PROTOCNV, cnv.data(), static_cast<ULONG>(cnv.size())), NO_ERROR);
    EXPECT_EQ(Set("LEXNPA", TYPE_SHORT_WAIT, SPLR_DELETE_PROTOCNV), NO_ERROR);
    // Deleting it a second time finds nothing, which proves that the first call removed the
    // converter.
    EXPECT_EQ(Set("LEXNPA", TYPE_SHORT_WAIT, SPLR_DELETE_PROTOCNV), ERROR_FILE_NOT_FOUND);
    // A printer panel needs input, unlike the driver commands above, where the device name is
    // enough.
    EXPECT_EQ(Set("PANEL1", TYPE_SHORT_WAIT, SPLR_ADD_PRINTERPANEL), ERROR_INVALID_PARAMETER);
}

} // namespace
} // namespace prt
