// The values the BIDI dialogs share and their value lists.  Each list ends
// with its "{LIST_END}" row, whose value is the current value of the field
// the list serves (here: its initial value).  The texts are shown as they
// stand.
#include "bidi/prtdialogs.h"

char vszObjectName[NAME_CHARS] = "";
char vszControl[NAME_CHARS] = "";
char szTemp[NAME_CHARS];

ChoiceList FlagList[] = {
    {"FLAG_WAIT", 1},
    {"ZERO_FLAG", 0},
    {CHOICE_LIST_END, 1},
};

ChoiceList StatusList[] = {
    {"INPUTS", 0x01},
    {"OUTPUTS", 0x02},
    {"JAMS", 0x04},
    {"OPER. INTERVENTION REQD", 0x08},
    {"WARNINGS", 0x10},
    {"SERVICE REQUIRED", 0x20},
    {"CONFIGURATION CHANGES", 0x40},
    {"SUPPLIES", 0x80},
    {CHOICE_LIST_END, 1},
};

ChoiceList AlertList[] = {
    {"INPUTS", 0x001},
    {"OUTPUTS", 0x002},
    {"JAMS", 0x004},
    {"OPER. INTERVENTION REQD", 0x008},
    {"WARNING", 0x010},
    {"SERVICE REQUIRED", 0x020},
    {"CONFIGURATION CHANGES", 0x040},
    {"SUPPLIES", 0x080},
    {"JOB", 0x100},
    {"PAGE PRINTED", 0x200},
    {"INTERPRETER", 0x400},
    {CHOICE_LIST_END, 1},
};

// The last two rows stand for the same value.
ChoiceList ResetList[] = {
    {"POWER ON", 1},
    {"BIDI SW PROTOCOL", 2},
    {"POWER ON & EXIT BIDI SW", 4},
    {"PRINTER & EXIT BIDI SW", 4},
    {CHOICE_LIST_END, 1},
};

ChoiceList ResponseList[] = {
    {"FIRST BYTE CHAR", 0x01},
    {"LAST BYTE CHAR", 0x02},
    {"LENGTH FIELD", 0x04},
    {"LENGTH FLD PREFIX", 0x08},
    {"LENGTH FLD LENGTH", 0x10},
    {CHOICE_LIST_END, 1},
};

ChoiceList FileAttribList[] = {
    {"FILE_ARCHIVED", 0x20},
    {"FILE_DIRECTORY", 0x10},
    {"FILE_SYSTEM", 0x04},
    {"FILE_HIDDEN", 0x02},
    {"FILE_READONLY", 0x01},
    {CHOICE_LIST_END, 0},
};

ChoiceList OpenList[] = {
    {"FAIL_IF_EXISTS", 0},
    {"OPEN_IF_EXISTS", 0x01},
    {"REPLACE_IF_EXISTS", 0x02},
    {"CREATE_IF_NEW", 0x10},
    {"FAIL_IF_NEW", 0},
    {"OPEN_WITH_JOB_OPTION", 0x200},
    {CHOICE_LIST_END, 0x10},
};

ChoiceList ModeList[] = {
    {"ACCESS_READWRITE", 0x02},
    {"ACCESS_WRITEONLY", 0x01},
    {"ACCESS_READONELY", 0},
    {"SHARE_DENYNONE", 0x40},
    {"SHARE_DENYREAD", 0x30},
    {"SHARE_DENYWRITE", 0x20},
    {"SHARE_DENYREADWRITE", 0x10},
    {"FLAGS_NOINHERIT    ", 0x80},
    {"FLAGS_RANDOMSEQUENTIAL", 0x300},
    {"FLAGS_RANDOM", 0x200},
    {"FLAGS_SEQUENTIAL", 0x100},
    {"FLAGS_NO_LOCALITY", 0},
    {"FLAGS_NO_CHACHE", 0x1000},
    {"FLAGS_FAIL_ON_ERROR", 0x2000},
    {"FLAGS_WIRTE_THROUGH", 0x4000},
    {"FLAGS_DASD", 0x8000},
    {"FLAGS_NONSPOOLED", 0x40000},
    {CHOICE_LIST_END, 0x40},
};
