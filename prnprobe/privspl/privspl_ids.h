// Dialog and control ids of the port-administration and control-panel
// tests, shared by their templates (resources/privspl.cpp) and their
// procedures.
#ifndef PRNPROBE_PRIVSPL_PRIVSPL_IDS_H
#define PRNPROBE_PRIVSPL_PRIVSPL_IDS_H

// Numbers ten dialogs and their controls, one run of ids for each test, with the dialog's own id
// as the lowest of its run. A template gives a control its id and the procedure finds the control
// by the same id, so both sides depend on these values. No number occurs twice and the runs do not
// overlap. They do not stand in numeric order: 9820 to 9894 come after 9951 to 9959, so a free
// number has to be looked for in the whole list.
enum : unsigned long {
    // SplCreatePort
    DID_SPLCREATEPORT = 9600,
    DID_CP_COMPUTER = 9608,
    DID_CP_PORTNAME = 9609,
    DID_CP_PORTDRIVER = 9610,
    DID_CP_VERSION = 9611,
    DID_CP_BUF = 9612,
    // OK and Cancel lie below the fields here and in the delete-port run, but above them in the
    // other runs, so comparing ids does not tell a button from a field.
    DID_CP_OK = 9606,
    DID_CP_CANCEL = 9607,

    // SplDeletePort
    DID_SPLDELETEPORT = 9700,
    DID_DP_COMPUTER = 9705,
    DID_DP_PORTNAME = 9706,
    DID_DP_OK = 9703,
    DID_DP_CANCEL = 9704,

    // SplQueryPath
    DID_SPLQUERYPATH = 9802,
    // From this run on, field ids rise by two and OK takes the number right after the last field:
    // 9804, 9806, 9808, then 9809.
    DID_QPA_COMPUTER = 9804,
    DID_QPA_REMOTEQUEUE = 9806,
    DID_QPA_LEVEL = 9808,
    DID_QPA_OK = 9809,
    DID_QPA_CANCEL = 9810,

    // SplQueryPort
    DID_SPLQUERYPORT = 9900,
    DID_QPO_COMPUTER = 9902,
    DID_QPO_PORTNAME = 9904,
    DID_QPO_LEVEL = 9906,
    DID_QPO_OK = 9907,
    DID_QPO_CANCEL = 9908,

    // SplSetPort
    DID_SPLSETPORT = 9920,
    DID_SP_COMPUTER = 9922,
    DID_SP_PORTNAME = 9924,
    DID_SP_LEVEL = 9926,
    DID_SP_PARMNUM = 9928,
    DID_SP_VALUE = 9930,
    DID_SP_OK = 9931,
    DID_SP_CANCEL = 9932,

    // SplGetPortFromQ
    DID_SPLGETPORTFROMQ = 9951,
    DID_GPQ_COMPUTER = 9953,
    DID_GPQ_QUEUENAME = 9955,
    DID_GPQ_LEVEL = 9957,
    DID_GPQ_OK = 9958,
    DID_GPQ_CANCEL = 9959,

    // SplRegisterControlPanel
    DID_SPLREGISTERCP = 9820,
    DID_RCP_NAME = 9822,
    DID_RCP_DLLPATH = 9824,
    DID_RCP_FLAGS = 9826,
    DID_RCP_RESERVED = 9828,
    DID_RCP_VERSION = 9830,
    DID_RCP_OK = 9831,
    DID_RCP_CANCEL = 9832,

    // SplGetControlPanelList
    DID_SPLGETCPLIST = 9840,
    DID_LCP_COMPUTER = 9842,
    DID_LCP_PORTNAME = 9844,
    DID_LCP_DEVICEID = 9846,
    DID_LCP_CAPS = 9848,
    DID_LCP_CBBUF = 9850,
    DID_LCP_PCBNEEDED = 9852,
    DID_LCP_OK = 9853,
    DID_LCP_CANCEL = 9854,

    // SplQueryControlPanel
    DID_SPLQUERYCP = 9860,
    DID_QCP_COMPUTER = 9862,
    DID_QCP_PORTNAME = 9864,
    DID_QCP_DEVICEID = 9866,
    DID_QCP_PANEL = 9868,
    DID_QCP_CAPS = 9870,
    DID_QCP_OPTIONS = 9872,
    DID_QCP_OK = 9873,
    DID_QCP_CANCEL = 9874,

    // SplDisplayControlPanel
    DID_SPLDISPLAYCP = 9880,
    DID_DCP_COMPUTER = 9882,
    DID_DCP_PORTNAME = 9884,
    DID_DCP_DEVICEID = 9886,
    DID_DCP_PANEL = 9888,
    DID_DCP_HAB = 9890,
    DID_DCP_CAPS = 9892,
    DID_DCP_OK = 9893,
    DID_DCP_CANCEL = 9894,
};

// Characters a field hands to its test (with the terminating NUL): names
// 39, the set-port value 179, the query-path level 9.
#define PRIVSPL_NAME_READ 40
#define PRIVSPL_VALUE_READ 180
// Nine characters and the NUL, so a level up to 999999999 is read whole.
#define PRIVSPL_LEVEL_READ 10

#endif
