// The main menu (resource 1): "~Test" with every test, "~Quit" and "~About".
#include "resources/resources.h"

namespace {

// Each row holds a command id, the text, the item style, a child table and the child's row count.
// Text rows have an id and no child. Separators and submenu rows carry -1, so they offer no
// command of their own. The tilde marks the mnemonic letter. Separators count as rows: this table
// has ten rows for nine commands, and the lettering runs on across the gap from D to E.
const MENURESITEM kMenu2[] = {
    {11001, "~A. PPOpen", MIS_TEXT, nullptr, 0},
    {11002, "~B. PPWrite", MIS_TEXT, nullptr, 0},
    {11003, "~C. PPRead", MIS_TEXT, nullptr, 0},
    {11004, "~D. PPClose", MIS_TEXT, nullptr, 0},
    {-1, nullptr, MIS_SEPARATOR, nullptr, 0},
    {11005, "~E. PPSetMode", MIS_TEXT, nullptr, 0},
    {11006, "~F. PPQueryMode", MIS_TEXT, nullptr, 0},
    {11007, "~G. PPSetXfermodeTO", MIS_TEXT, nullptr, 0},
    {11008, "~H. PPQueryXfermodeTO", MIS_TEXT, nullptr, 0},
    {11009, "~I. PPKQueryDevID", MIS_TEXT, nullptr, 0},
};

// The ids of the Spl object menus follow a pattern: the last digit goes with the object and the
// middle digit with the verb. DEVICE ends in 0, and 2 is create, 3 delete, 4 enum, 7 query and 9
// set, so 240 is SplEnum on a device. Keep to it when adding rows, but look for a clash first,
// because the PORT menu breaks it.
const MENURESITEM kMenu3[] = {
    {200, "~A. SplControl", MIS_TEXT, nullptr, 0},
    {220, "~B. SplCreate", MIS_TEXT, nullptr, 0},
    {230, "~C. SplDelete", MIS_TEXT, nullptr, 0},
    {240, "~D. SplEnum", MIS_TEXT, nullptr, 0},
    {270, "~E. SplQuery", MIS_TEXT, nullptr, 0},
    {290, "~F. SplSet", MIS_TEXT, nullptr, 0},
};

// Last digit 1. The texts repeat those of the DEVICE menu, so only the id tells the two apart:
// SplEnum is 241 here and 240 there. Code that handles the command must go by id, not by text.
const MENURESITEM kMenu4[] = {
    {241, "~A. SplEnum", MIS_TEXT, nullptr, 0},
    {271, "~B. SplQuery", MIS_TEXT, nullptr, 0},
    {291, "~C. SplSet", MIS_TEXT, nullptr, 0},
};

// Last digit 2. Three more verbs appear here: 1 is copy, 5 is hold and 8 is release, which gives
// 212, 252 and 282.
const MENURESITEM kMenu5[] = {
    {212, "~A. SplCopy", MIS_TEXT, nullptr, 0},
    {232, "~B. SplDelete", MIS_TEXT, nullptr, 0},
    {242, "~C. SplEnum", MIS_TEXT, nullptr, 0},
    {252, "~D. SplHold", MIS_TEXT, nullptr, 0},
    {272, "~E. SplQuery", MIS_TEXT, nullptr, 0},
    {282, "~F. SplRelease", MIS_TEXT, nullptr, 0},
    {292, "~G. SplSet", MIS_TEXT, nullptr, 0},
};

// Last digit 3, with query as the single verb: 7 in the middle and 3 at the end give 273.
const MENURESITEM kMenu6[] = {
    {273, "~A. SplQuery", MIS_TEXT, nullptr, 0},
};

// Only SplEnum, 244, follows the digit pattern, with 4 for this menu. The other ids fall outside
// it, and 297 and 298 sit where the pattern would put a set verb. A SplSet added to the
// QUEUEPROCESSOR menu, whose last digit is 7, would come out as 297 and collide with
// SplCreatePort.
const MENURESITEM kMenu7[] = {
    {244, "~A. SplEnum", MIS_TEXT, nullptr, 0},
    {297, "~B. SplCreatePort", MIS_TEXT, nullptr, 0},
    {298, "~C. SplDeletePort", MIS_TEXT, nullptr, 0},
    {9801, "~D. SplQueryPort", MIS_TEXT, nullptr, 0},
    {9933, "~E. SplSetPort", MIS_TEXT, nullptr, 0},
    {9950, "~F. SplGetPortFromQ", MIS_TEXT, nullptr, 0},
};

// Rows are in menu order, not id order: 4928 follows 4948, and 4999 stands in the first group
// although 4989 to 4998 make up the second. A range test from 4989 to 4999 would therefore also
// catch SplPdGetPortConfig. The table has 17 rows with its separator, for 16 commands.
const MENURESITEM kMenu8[] = {
    {4918, "~A. SplPdEnumPort", MIS_TEXT, nullptr, 0},
    {4948, "~B. SplPdInstallPort", MIS_TEXT, nullptr, 0},
    {4928, "~C. SplPdGetPortIcon", MIS_TEXT, nullptr, 0},
    {4968, "~D. SplPdRemovePort", MIS_TEXT, nullptr, 0},
    {4978, "~E. SplPdSetPort", MIS_TEXT, nullptr, 0},
    {4999, "~F. SplPdGetPortConfig", MIS_TEXT, nullptr, 0},
    {-1, nullptr, MIS_SEPARATOR, nullptr, 0},
    {4989, "~G. SplPdOpen", MIS_TEXT, nullptr, 0},
    {4990, "~H. SplPdClose", MIS_TEXT, nullptr, 0},
    {4991, "~I. SplPdAbortDoc", MIS_TEXT, nullptr, 0},
    {4992, "~J. SplPdWrite", MIS_TEXT, nullptr, 0},
    {4993, "~K. SplPdNewPage", MIS_TEXT, nullptr, 0},
    {4994, "~L. SplPdQuery", MIS_TEXT, nullptr, 0},
    {4995, "~M. SplPdSet", MIS_TEXT, nullptr, 0},
    {4996, "~N. SplPdSendCmd", MIS_TEXT, nullptr, 0},
    {4997, "~O. SplPdRemoteSetPort", MIS_TEXT, nullptr, 0},
    {4998, "~P. SplPdResetAbort", MIS_TEXT, nullptr, 0},
};

// Last digit 5, so the enum verb gives 245.
const MENURESITEM kMenu9[] = {
    {245, "~A. SplEnum", MIS_TEXT, nullptr, 0},
};

// Last digit 6, and the fullest use of the digit pattern: eight verbs from create, 226, to set,
// 296. Purge, with middle digit 6, appears in this menu alone.
const MENURESITEM kMenu10[] = {
    {226, "~A. SplCreate", MIS_TEXT, nullptr, 0},
    {236, "~B. SplDelete", MIS_TEXT, nullptr, 0},
    {246, "~C. SplEnum", MIS_TEXT, nullptr, 0},
    {256, "~D. SplHold", MIS_TEXT, nullptr, 0},
    {266, "~E. SplPurge", MIS_TEXT, nullptr, 0},
    {276, "~F. SplQuery", MIS_TEXT, nullptr, 0},
    {286, "~G. SplRelease", MIS_TEXT, nullptr, 0},
    {296, "~H. SplSet", MIS_TEXT, nullptr, 0},
};

// Last digit 7. Of the ids that the pattern would give this menu, 297 is already taken by
// SplCreatePort in the PORT menu.
const MENURESITEM kMenu11[] = {
    {247, "~A. SplEnum", MIS_TEXT, nullptr, 0},
};

// The ids run from 450 to 459 without a gap and in row order, so the id less 450 is the row's
// index: SplQmWrite, 457, is row 7. A row inserted in the middle would break that relation.
const MENURESITEM kMenu12[] = {
    {450, "~A. SplQmInitialize", MIS_TEXT, nullptr, 0},
    {451, "~B. SplQmOpen", MIS_TEXT, nullptr, 0},
    {452, "~C. SplQmStartDoc", MIS_TEXT, nullptr, 0},
    {453, "~D. SplQmEndDoc", MIS_TEXT, nullptr, 0},
    {454, "~E. SplQmAbortDoc", MIS_TEXT, nullptr, 0},
    {455, "~F. SplQmAbort", MIS_TEXT, nullptr, 0},
    {456, "~G. SplQmClose", MIS_TEXT, nullptr, 0},
    {457, "~H. SplQmWrite", MIS_TEXT, nullptr, 0},
    {458, "~I. SplQmNewPage", MIS_TEXT, nullptr, 0},
    {459, "~I. SplQmGetJobID", MIS_TEXT, nullptr, 0},
};

const MENURESITEM kMenu13[] = {
    {430, "~A. SplEnable", MIS_TEXT, nullptr, 0},
    {431, "~B. SplDisable", MIS_TEXT, nullptr, 0},
};

// A menu of one command still needs its own table, since a submenu row takes a table and a count.
// The next id, 9801, belongs to SplQueryPort in the PORT menu, so it is not free for a second row
// here.
const MENURESITEM kMenu14[] = {
    {9800, "~A. SplQueryPath", MIS_TEXT, nullptr, 0},
};

const MENURESITEM kMenu15[] = {
    {9940, "~A. SplRegisterControlPanel", MIS_TEXT, nullptr, 0},
    {9941, "~B. SplGetControlPanelList", MIS_TEXT, nullptr, 0},
    {9942, "~C. SplQueryControlPanel", MIS_TEXT, nullptr, 0},
    {9943, "~D. SplDisplayControlPanel", MIS_TEXT, nullptr, 0},
};

// The labels count in hexadecimal: after ~9 come ~A to ~F and then ~10, so ~12 is the row at index
// 18. The ids do not follow the labels. They jump from 8347 to 8362 because most of the values
// between belong to the PrtSet menu, so a range test on 8333 to 8381 would mix queries with set
// commands.
const MENURESITEM kMenu17[] = {
    {8809, "~0. CHECK_BAD_PARAMS", MIS_TEXT, nullptr, 0},
    {8333, "~1. BIDI_READ_PASSTHRU", MIS_TEXT, nullptr, 0},
    {8335, "~2. BIDI_Q_PORT", MIS_TEXT, nullptr, 0},
    {8336, "~3. BIDI_Q_SW", MIS_TEXT, nullptr, 0},
    {8337, "~4. BIDI_Q_DEVICE", MIS_TEXT, nullptr, 0},
    {8338, "~5. BIDI_Q_INTERPRETER", MIS_TEXT, nullptr, 0},
    {8339, "~6. BIDI_Q_INPUTBINS", MIS_TEXT, nullptr, 0},
    {8340, "~7. BIDI_Q_OUTPUTBINS", MIS_TEXT, nullptr, 0},
    {8342, "~8. BIDI_Q_FONTS", MIS_TEXT, nullptr, 0},
    {8343, "~9. BIDI_Q_JOBS_COMPLETE", MIS_TEXT, nullptr, 0},
    {8344, "~A. BIDI_Q_JOBS_QUEUED", MIS_TEXT, nullptr, 0},
    {8345, "~B. BIDI_Q_STATUS", MIS_TEXT, nullptr, 0},
    {8346, "~C. BIDI_WAIT_ALERT", MIS_TEXT, nullptr, 0},
    {8347, "~D. BIDI_Q_JOBID", MIS_TEXT, nullptr, 0},
    {8362, "~E. BIDI_Q_RESPONSE_FMT", MIS_TEXT, nullptr, 0},
    {8363, "~F. BIDI_READ_ALERT", MIS_TEXT, nullptr, 0},
    {8364, "~10. BIDI_Q_CONVERTER_INFO", MIS_TEXT, nullptr, 0},
    {8380, "~11. BIDI_Q_SPOOLER_VERSION", MIS_TEXT, nullptr, 0},
    {8381, "~12. BIDI_Q_STORAGE", MIS_TEXT, nullptr, 0},
};

// Labels are hexadecimal here too, up to ~1B, which is 27; with the ~0 row at the end that makes
// 28 rows. Some rows stand out of id order, such as 8365 between 8353 and 8356, and 8378 before
// 8374. CHECK_BAD_PARAMS is 8819 here and 8809 in the PrtQuery menu, so the same text leads to two
// different commands.
const MENURESITEM kMenu18[] = {
    {8348, "~1. BIDI_SEND_PASSTHRU", MIS_TEXT, nullptr, 0},
    {8349, "~2. BIDI_STARTJOB", MIS_TEXT, nullptr, 0},
    {8350, "~3. BIDI_ENDJOB", MIS_TEXT, nullptr, 0},
    {8351, "~4. BIDI_HOLDJOB", MIS_TEXT, nullptr, 0},
    {8352, "~5. BIDI_RELEASEJOB", MIS_TEXT, nullptr, 0},
    {8353, "~6. BIDI_CANCELJOB", MIS_TEXT, nullptr, 0},
    {8365, "~7. BIDI_INIT_PORTDRV", MIS_TEXT, nullptr, 0},
    {8356, "~8. BIDI_RESET", MIS_TEXT, nullptr, 0},
    {8357, "~9. BIDI_SHUTDOWN", MIS_TEXT, nullptr, 0},
    {8358, "~A. BIDI_INIT", MIS_TEXT, nullptr, 0},
    {8359, "~B. BIDI_TERM", MIS_TEXT, nullptr, 0},
    {8360, "~C. BIDI_RESPONSE_FMT", MIS_TEXT, nullptr, 0},
    {8361, "~D. BIDI_PACKET_SIZE", MIS_TEXT, nullptr, 0},
    {8366, "~E. BIDI_INIT_PROTCNV", MIS_TEXT, nullptr, 0},
    {8367, "~F. BIDI_SET_SW", MIS_TEXT, nullptr, 0},
    {8368, "~10. BIDI_SET_PORTDRV", MIS_TEXT, nullptr, 0},
    {8369, "~11. BIDI_START_PASSTHRU", MIS_TEXT, nullptr, 0},
    {8370, "~12. BIDI_END_PASSTHRU", MIS_TEXT, nullptr, 0},
    {8371, "~13. BIDI_NOTIFY_ENDJOBCONNECT", MIS_TEXT, nullptr, 0},
    {8372, "~14. BIDI_NOTIFY_PORT_SELECTED", MIS_TEXT, nullptr, 0},
    {8373, "~15. BIDI_NOTIFY_PORT_RELEASED", MIS_TEXT, nullptr, 0},
    {8378, "~16. BIDI_SET_DEVICE_ID", MIS_TEXT, nullptr, 0},
    {8374, "~17. BIDI_ENABLE_ALERT", MIS_TEXT, nullptr, 0},
    {8375, "~18. BIDI_DISABLE_ALERT", MIS_TEXT, nullptr, 0},
    {8376, "~19. BIDI_ADD_VIRTUAL_PORT", MIS_TEXT, nullptr, 0},
    {8377, "~1A. BIDI_DEL_VIRTUAL_PORT", MIS_TEXT, nullptr, 0},
    {8379, "~1B. BIDI_DEL_PORT", MIS_TEXT, nullptr, 0},
    {8819, "~0. CHECK_BAD_PARAMS", MIS_TEXT, nullptr, 0},
};

// Child of the last PrtSPLR row, and declared before that table because the row needs its address
// and its size. Its ids 8907 to 8910 carry on after 8906, the highest id in the parent.
const MENURESITEM kMenu20[] = {
    {8907, "~1. PRPO_MODE", MIS_TEXT, nullptr, 0},
    {8908, "~2. PRPO_PRIORTY", MIS_TEXT, nullptr, 0},
    {8909, "~3. PRPO_PORT_DRIVER", MIS_TEXT, nullptr, 0},
    {8910, "~4. PRPO_PROTOCOL_CNV", MIS_TEXT, nullptr, 0},
};

// These labels count in decimal, unlike the two BIDI menus above: ~10 follows ~9 directly and is
// the tenth row. Rows 1 to 10 read values; from 11 on they set them or unload a driver. The ids
// leap from 8399 to 8900, since 8401 and up belong to the protocol converter. The last row has no
// command id, as its four children carry them.
const MENURESITEM kMenu19[] = {
    {8382, "~1. BIDI_GET_DRIVER_VERSION", MIS_TEXT, nullptr, 0},
    {8383, "~2. BIDI_GET_GRE_VERSION", MIS_TEXT, nullptr, 0},
    {8384, "~3. BIDI_GETPORTFROMQ", MIS_TEXT, nullptr, 0},
    {8394, "~4. BIDI_Q_PORTSTATUS", MIS_TEXT, nullptr, 0},
    {8395, "~5. BIDI_GET_PORT_DESCRIPTION", MIS_TEXT, nullptr, 0},
    {8396, "~6. BIDI_SPLQUERYPORT", MIS_TEXT, nullptr, 0},
    {8399, "~7. BIDI_GET_DEST_Q", MIS_TEXT, nullptr, 0},
    {8901, "~8. BIDI_GET_SEP_TRAY_SUPPORT", MIS_TEXT, nullptr, 0},
    {8906, "~9. BIDI_GET_COPYJOB_DRIVER", MIS_TEXT, nullptr, 0},
    {8903, "~10. BIDI_GET_GET_DRVSYNC_TIME", MIS_TEXT, nullptr, 0},
    {8393, "~11. BIDI_SET_PORTSTATUS", MIS_TEXT, nullptr, 0},
    {8900, "~12. BIDI_SET_DEST_Q", MIS_TEXT, nullptr, 0},
    {8902, "~13. BIDI_SET_SEPTRAY_SUPPORT", MIS_TEXT, nullptr, 0},
    {8398, "~14. BIDI_SET_IPC_TIMEOUT", MIS_TEXT, nullptr, 0},
    {8904, "~15. BIDI_SET_DRVSYNC_TIME", MIS_TEXT, nullptr, 0},
    {8905, "~16. BIDI_UNLOAD_PRINTDRIVER", MIS_TEXT, nullptr, 0},
    {-1, "~17. BIDI_SPLSETPORT", MIS_SUBMENU, kMenu20, sizeof(kMenu20) / sizeof(kMenu20[0])},
};

// Joins plain commands with three submenus in one table. The ids are not in row order: PrtWrite is
// 8328 but stands second, between 8325 and 8326. The separator counts as a row, so the table is
// ten rows long.
const MENURESITEM kMenu16[] = {
    {8325, "~A. PrtOpen", MIS_TEXT, nullptr, 0},
    {8328, "~B. PrtWrite", MIS_TEXT, nullptr, 0},
    {8326, "~C. PrtAbort", MIS_TEXT, nullptr, 0},
    {8327, "~D. PrtClose", MIS_TEXT, nullptr, 0},
    {-1, nullptr, MIS_SEPARATOR, nullptr, 0},
    {8329, "~E. PrtNewPage", MIS_TEXT, nullptr, 0},
    {8330, "~F. PrtAbortDoc", MIS_TEXT, nullptr, 0},
    {-1, "~G. PrtQuery", MIS_SUBMENU, kMenu17, sizeof(kMenu17) / sizeof(kMenu17[0])},
    {-1, "~H. PrtSet", MIS_SUBMENU, kMenu18, sizeof(kMenu18) / sizeof(kMenu18[0])},
    {-1, "~I.  PrtSPLR", MIS_SUBMENU, kMenu19, sizeof(kMenu19) / sizeof(kMenu19[0])},
};

// The ids 4012 and 4013 fill the gap that the parent leaves between 4011 and 4014, so the
// numbering follows the reading order through the submenu.
const MENURESITEM kMenu22[] = {
    {4012, "~1 SPECIFY DRIVERNAME/PORT", MIS_TEXT, nullptr, 0},
    {4013, "~2 SPECIFY ARBITRARY STRING", MIS_TEXT, nullptr, 0},
};

// Fills the parent's gap between 4015 and 4018. The second row has the same text as the one under
// SPLR_CREATE_QUEUE, but it is 4017 here and 4013 there.
const MENURESITEM kMenu23[] = {
    {4016, "~1 SPECIFY NETADDR/PORTDRIVER", MIS_TEXT, nullptr, 0},
    {4017, "~2 SPECIFY ARBITRARY STRING", MIS_TEXT, nullptr, 0},
};

// Eleven rows are commands and two open submenus with two commands each, which accounts for all
// fifteen ids from 4010 to 4024. A new command can't take a number inside that run without
// renumbering.
const MENURESITEM kMenu21[] = {
    {4010, "~1 SPLR_ENUM_PRINT_DRIVERS", MIS_TEXT, nullptr, 0},
    {4011, "~2 SPLR_ENUM_PORT_DRIVERS", MIS_TEXT, nullptr, 0},
    {-1, "~3 SPLR_CREATE_QUEUE", MIS_SUBMENU, kMenu22, sizeof(kMenu22) / sizeof(kMenu22[0])},
    {4014, "~4 SPLR_ADD_PORT_DRIVER", MIS_TEXT, nullptr, 0},
    {4015, "~5 SPLR_ADD_PRINT_DRIVER", MIS_TEXT, nullptr, 0},
    {-1, "~6 SPLR_ADD_PORT", MIS_SUBMENU, kMenu23, sizeof(kMenu23) / sizeof(kMenu23[0])},
    {4018, "~7 SPLR_DELETE_PORT_DRIVER", MIS_TEXT, nullptr, 0},
    {4019, "~8 SPLR_DELETE_PRINT_DRIVER", MIS_TEXT, nullptr, 0},
    {4020, "~9 SPLR_DELETE_PORT", MIS_TEXT, nullptr, 0},
    {4021, "~A SPLR_ADD_PROTOCNV", MIS_TEXT, nullptr, 0},
    {4022, "~B SPLR_ADD_PRINTERPANEL", MIS_TEXT, nullptr, 0},
    {4023, "~C SPLR_DELETE_PROTOCNV", MIS_TEXT, nullptr, 0},
    {4024, "~D SPLR_DELETE_PRINTERPANEL", MIS_TEXT, nullptr, 0},
};

// The names shared with the SplProtSendCmd query menu have ids exactly 60 higher here:
// BIDI_Q_DEVICE is 8475 against 8415, and BIDI_Q_JOBID 8485 against 8425. Rows without a twin,
// such as BIDI_Q_OPTIONS at 8479, leave the matching number, 8419, unused. BIDI_UNKNOWN does not
// follow the offset: it is 8499 here and 8403 there.
const MENURESITEM kMenu25[] = {
    {8471, "BIDI_READ_~PASSTHRU", MIS_TEXT, nullptr, 0},
    {8472, "BIDI_Q_ALERT_~LEVEL", MIS_TEXT, nullptr, 0},
    {8474, "BIDI_Q_S~W", MIS_TEXT, nullptr, 0},
    {8475, "BIDI_Q_~DEVICE", MIS_TEXT, nullptr, 0},
    {8476, "BIDI_Q_~INTERPRETER", MIS_TEXT, nullptr, 0},
    {8477, "BIDI_Q_I~NPUTBINS", MIS_TEXT, nullptr, 0},
    {8478, "BIDI_Q_O~UTPUTBINS", MIS_TEXT, nullptr, 0},
    {8479, "BIDI_Q_~OPTIONS", MIS_TEXT, nullptr, 0},
    {8480, "BIDI_Q_~FONTS", MIS_TEXT, nullptr, 0},
    {8481, "BIDI_Q_JOBS_~COMPLETE", MIS_TEXT, nullptr, 0},
    {8482, "BIDI_Q_JOBS_~QUEUED", MIS_TEXT, nullptr, 0},
    {8483, "BIDI_Q_S~TATUS", MIS_TEXT, nullptr, 0},
    {8485, "BIDI_Q_~JOBID", MIS_TEXT, nullptr, 0},
    {8486, "BIDI_Q_~RESPONSE_FMT", MIS_TEXT, nullptr, 0},
    {8490, "BIDI_READ_ALERT~SESSION", MIS_TEXT, nullptr, 0},
    {8499, "BIDI_UNKNOWN", MIS_TEXT, nullptr, 0},
};

// Many of these texts also occur in the PrtQuery menu under other ids: BIDI_Q_FONTS is 8420 here
// and 8342 there. The last four rows, 8405 to 8408, are lower than the first, 8411, so the first
// and last rows do not give the bounds of the range.
const MENURESITEM kMenu27[] = {
    {8411, "BIDI_READ_~PASSTHRU", MIS_TEXT, nullptr, 0},
    {8413, "BIDI_Q_P~ORT", MIS_TEXT, nullptr, 0},
    {8414, "BIDI_Q_S~W", MIS_TEXT, nullptr, 0},
    {8415, "BIDI_Q_~DEVICE", MIS_TEXT, nullptr, 0},
    {8416, "BIDI_Q_~INTERPRETER", MIS_TEXT, nullptr, 0},
    {8417, "BIDI_Q_I~NPUTBINS", MIS_TEXT, nullptr, 0},
    {8418, "BIDI_Q_O~UTPUTBINS", MIS_TEXT, nullptr, 0},
    {8420, "BIDI_Q_~FONTS", MIS_TEXT, nullptr, 0},
    {8421, "BIDI_Q_JOBS_~COMPLETE", MIS_TEXT, nullptr, 0},
    {8422, "BIDI_Q_JOBS_~QUEUED", MIS_TEXT, nullptr, 0},
    {8423, "BIDI_Q_S~TATUS", MIS_TEXT, nullptr, 0},
    {8424, "BIDI_WAIT_~ALERT", MIS_TEXT, nullptr, 0},
    {8425, "BIDI_Q_~JOBID", MIS_TEXT, nullptr, 0},
    {8426, "BIDI_Q_~RESPONSE_FMT", MIS_TEXT, nullptr, 0},
    {8427, "BIDI_~Q_PORTDRV", MIS_TEXT, nullptr, 0},
    {8405, "BIDI_READ_ALERT", MIS_TEXT, nullptr, 0},
    {8406, "BIDI_Q_~CONVERTER_INFO", MIS_TEXT, nullptr, 0},
    {8407, "BIDI_Q_SPOOLER_VERSION", MIS_TEXT, nullptr, 0},
    {8408, "BIDI_Q_STORAGE", MIS_TEXT, nullptr, 0},
};

// No text here has a tilde, so no row defines a mnemonic. BIDI_START_ALERTSESSION is 8430, below
// the rest of the list, while its counterpart BIDI_END_ALERTSESSION closes the run at 8460. A
// range check beginning at 8441 would miss the start command.
const MENURESITEM kMenu28[] = {
    {8441, "BIDI_SEND_PASSTHRU", MIS_TEXT, nullptr, 0},
    {8442, "BIDI_STARTJOB", MIS_TEXT, nullptr, 0},
    {8443, "BIDI_ENDJOB", MIS_TEXT, nullptr, 0},
    {8444, "BIDI_HOLDJOB", MIS_TEXT, nullptr, 0},
    {8445, "BIDI_RELEASEJOB", MIS_TEXT, nullptr, 0},
    {8446, "BIDI_CANCELJOB", MIS_TEXT, nullptr, 0},
    {8448, "BIDI_INIT_PORTDRV", MIS_TEXT, nullptr, 0},
    {8449, "BIDI_RESET", MIS_TEXT, nullptr, 0},
    {8450, "BIDI_SHUTDOWN", MIS_TEXT, nullptr, 0},
    {8451, "BIDI_INIT", MIS_TEXT, nullptr, 0},
    {8452, "BIDI_TERM", MIS_TEXT, nullptr, 0},
    {8453, "BIDI_RESPONSE_FMT", MIS_TEXT, nullptr, 0},
    {8454, "BIDI_PACKET_SIZE", MIS_TEXT, nullptr, 0},
    {8455, "BIDI_INIT_PROTCNV", MIS_TEXT, nullptr, 0},
    {8456, "BIDI_SET_SW", MIS_TEXT, nullptr, 0},
    {8457, "BIDI_SET_PORTDRV", MIS_TEXT, nullptr, 0},
    {8458, "BIDI_START_PASSTHRU", MIS_TEXT, nullptr, 0},
    {8459, "BIDI_END_PASSTHRU", MIS_TEXT, nullptr, 0},
    {8430, "BIDI_START_ALERTSESSION", MIS_TEXT, nullptr, 0},
    {8460, "BIDI_END_ALERTSESSION", MIS_TEXT, nullptr, 0},
};

// Splits the send commands into query and set lists, with BIDI_UNKNOWN as a direct command beside
// them.
const MENURESITEM kMenu26[] = {
    {8403, "BIDI_UNKNOWN", MIS_TEXT, nullptr, 0},
    {-1, "Query Commands", MIS_SUBMENU, kMenu27, sizeof(kMenu27) / sizeof(kMenu27[0])},
    {-1, "Set Commands", MIS_SUBMENU, kMenu28, sizeof(kMenu28) / sizeof(kMenu28[0])},
};

// The translate branch opens one flat list, while the send branch goes one level deeper. A query
// under it is reached through five tables: the bar, Test, this one, the send menu and the query
// list.
const MENURESITEM kMenu24[] = {
    {8401, "~Load", MIS_TEXT, nullptr, 0},
    {8402, "~Unload", MIS_TEXT, nullptr, 0},
    {-1, "SplProt~XlateCmd", MIS_SUBMENU, kMenu25, sizeof(kMenu25) / sizeof(kMenu25[0])},
    {-1, "SplProt~SendCmd", MIS_SUBMENU, kMenu26, sizeof(kMenu26) / sizeof(kMenu26[0])},
};

const MENURESITEM kMenu30[] = {
    {12011, "~1 From Queue", MIS_TEXT, nullptr, 0},
    {12012, "~2 From File", MIS_TEXT, nullptr, 0},
};

// Thirteen commands and one submenu cover 12000 to 12014 in reading order. The two children of
// LoadDrivData take 12011 and 12012, so the next row here resumes at 12013.
const MENURESITEM kMenu29[] = {
    {12000, "~A.OpenDC", MIS_TEXT, nullptr, 0},
    {12001, "~B.StartDoc", MIS_TEXT, nullptr, 0},
    {12002, "~C.StartDoc With Prop", MIS_TEXT, nullptr, 0},
    {12003, "~D.EndDoc", MIS_TEXT, nullptr, 0},
    {12004, "~E.AbortDoc", MIS_TEXT, nullptr, 0},
    {12005, "~F.CloseDC", MIS_TEXT, nullptr, 0},
    {12006, "~G.RawData", MIS_TEXT, nullptr, 0},
    {12007, "~H.NewFrame", MIS_TEXT, nullptr, 0},
    {12008, "~I.NewFrame With Prop", MIS_TEXT, nullptr, 0},
    {12009, "~J.GetJobID", MIS_TEXT, nullptr, 0},
    {12010, "~K.SaveDrivData", MIS_TEXT, nullptr, 0},
    {-1, "~L.LoadDrivData", MIS_SUBMENU, kMenu30, sizeof(kMenu30) / sizeof(kMenu30[0])},
    {12013, "~M.DevPostDeviceModes", MIS_TEXT, nullptr, 0},
    {12014, "~N.DevPostEscape", MIS_TEXT, nullptr, 0},
};

// All 18 rows open submenus, so none is a command itself. In each row the table and the sizeof
// must name the same array. The arrays share one element type, so a mismatched pair still
// compiles, and a count taken from a longer table would lead a reader past the end of the shorter
// one.
const MENURESITEM kMenu1[] = {
    {-1, "~1284", MIS_SUBMENU, kMenu2, sizeof(kMenu2) / sizeof(kMenu2[0])},
    {-1, "~DEVICE", MIS_SUBMENU, kMenu3, sizeof(kMenu3) / sizeof(kMenu3[0])},
    {-1, "D~RIVER", MIS_SUBMENU, kMenu4, sizeof(kMenu4) / sizeof(kMenu4[0])},
    {-1, "~JOB", MIS_SUBMENU, kMenu5, sizeof(kMenu5) / sizeof(kMenu5[0])},
    {-1, "JOB~FILE", MIS_SUBMENU, kMenu6, sizeof(kMenu6) / sizeof(kMenu6[0])},
    {-1, "~PORT", MIS_SUBMENU, kMenu7, sizeof(kMenu7) / sizeof(kMenu7[0])},
    {-1, "P~ORTDRIVER", MIS_SUBMENU, kMenu8, sizeof(kMenu8) / sizeof(kMenu8[0])},
    {-1, "PR~INTER", MIS_SUBMENU, kMenu9, sizeof(kMenu9) / sizeof(kMenu9[0])},
    {-1, "~QUEUE", MIS_SUBMENU, kMenu10, sizeof(kMenu10) / sizeof(kMenu10[0])},
    {-1, "Q~UEUEPROCESSOR", MIS_SUBMENU, kMenu11, sizeof(kMenu11) / sizeof(kMenu11[0])},
    {-1, "~SPLQM", MIS_SUBMENU, kMenu12, sizeof(kMenu12) / sizeof(kMenu12[0])},
    {-1, "SP~L", MIS_SUBMENU, kMenu13, sizeof(kMenu13) / sizeof(kMenu13[0])},
    {-1, "~SplQuery", MIS_SUBMENU, kMenu14, sizeof(kMenu14) / sizeof(kMenu14[0])},
    {-1, "~SplControlPanel", MIS_SUBMENU, kMenu15, sizeof(kMenu15) / sizeof(kMenu15[0])},
    {-1, "PR~T", MIS_SUBMENU, kMenu16, sizeof(kMenu16) / sizeof(kMenu16[0])},
    {-1, "PRTW~EB", MIS_SUBMENU, kMenu21, sizeof(kMenu21) / sizeof(kMenu21[0])},
    {-1, "Protocol ~Converter", MIS_SUBMENU, kMenu24, sizeof(kMenu24) / sizeof(kMenu24[0])},
    {-1, "~DevEscape", MIS_SUBMENU, kMenu29, sizeof(kMenu29) / sizeof(kMenu29[0])},
};

// Root of the tree, and declared last of the item tables since each table must come after its
// children. Quit and About sit directly on the bar as commands 2 and 3, well below the ids of the
// tests.
const MENURESITEM kMenuBar[] = {
    {-1, "~Test", MIS_SUBMENU, kMenu1, sizeof(kMenu1) / sizeof(kMenu1[0])},
    {2, "~Quit", MIS_TEXT, nullptr, 0},
    {3, "~About", MIS_TEXT, nullptr, 0},
};

} // namespace

// Stands outside the unnamed namespace, so it is the one object here that other source files could
// be given; the item tables are reached through its pointers. A const object at this level has
// internal linkage unless an earlier declaration makes it extern, so keep any such declaration in
// the header in step with it.
const MENURESOURCE kMainMenu = {ID_RESOURCE, kMenuBar, sizeof(kMenuBar) / sizeof(kMenuBar[0])};
