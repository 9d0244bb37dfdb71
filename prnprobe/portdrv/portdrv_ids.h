// The port-driver tests' dialogs and controls, shared by the templates
// (resources/portdrv.cpp) and the dialog procedures of this folder.
#ifndef PRNPROBE_PORTDRV_PORTDRV_IDS_H
#define PRNPROBE_PORTDRV_PORTDRV_IDS_H

// A label nobody addresses.
constexpr long DID_PD_NOID = -1;
// Every port-driver dialog's cancel button: the default dialog procedure
// ends the dialog on it.
constexpr long DID_PD_CANCEL = 2;

// ---------------------------------------------------------------------------
// Document entry points.

// 8500: SplPdOpen.
constexpr unsigned long IDD_PD_OPEN = 8500;
// Control numbers need to be unique only within their own dialog. Those of the open dialog are
// tied to their targets in kOpenFields, so a new field needs a row there as well as a number here.
constexpr long DID_PDOPEN_PORTNAME = 8502;
// Read as a number into the open record, like the job, logical unit and page fields; each starts
// at 0.
constexpr long DID_PDOPEN_VERSION = 8505;
constexpr long DID_PDOPEN_JOBID = 8507;
// The first of four text fields whose contents are kept in the open block and reach the driver by
// pointer.
constexpr long DID_PDOPEN_USERNAME = 8509;
constexpr long DID_PDOPEN_FORMNAME = 8511;
constexpr long DID_PDOPEN_DRIVERNAME = 8513;
constexpr long DID_PDOPEN_INTERPRETER = 8515;
constexpr long DID_PDOPEN_LOGICALUNIT = 8517;
constexpr long DID_PDOPEN_STARTPAGE = 8519;
constexpr long DID_PDOPEN_ENDPAGE = 8521;
// Compared with the low 16 bits of the command message, so an OK number has to fit in 16 bits and
// differ from DID_PD_CANCEL.
constexpr long DID_PDOPEN_OK = 8522;
// Fills the shared path buffer, which the handle dialogs then show as their starting path.
constexpr long DID_PDOPEN_DLLPATH = 8525;

// 8530: SplPdClose.
constexpr unsigned long IDD_PD_CLOSE = 8530;
// Shown but not read back; the close test uses the shared handle.
constexpr long DID_PDCLOSE_HDEVICE = 8532;
constexpr long DID_PDCLOSE_OK = 8533;
constexpr long DID_PDCLOSE_DLLPATH = 8536;

// 8540: SplPdAbortDoc.
constexpr unsigned long IDD_PD_ABORTDOC = 8540;
// Unlike the close dialog's handle field, this one is read on OK and replaces the shared handle.
constexpr long DID_PDABORT_HDEVICE = 8542;
// The abort test neither fills nor reads this field; it passes a null data pointer.
constexpr long DID_PDABORT_DATA = 8544;
// Starts at 0 and is passed to the driver as typed.
constexpr long DID_PDABORT_CBDATA = 8546;
constexpr long DID_PDABORT_FLAGS = 8548;
constexpr long DID_PDABORT_OK = 8549;
constexpr long DID_PDABORT_DLLPATH = 8552;

// 8560: SplPdResetAbort.
constexpr unsigned long IDD_PD_RESETABORT = 8560;
// Read back into the shared handle before the reset is called.
constexpr long DID_PDRESET_HDEVICE = 8562;
constexpr long DID_PDRESET_OK = 8563;
constexpr long DID_PDRESET_DLLPATH = 8566;

// 8570: SplPdWrite.
constexpr unsigned long IDD_PD_WRITE = 8570;
// Read back on OK; the bytes to write have no field of their own.
constexpr long DID_PDWRITE_HDEVICE = 8572;
constexpr long DID_PDWRITE_OK = 8573;
constexpr long DID_PDWRITE_DLLPATH = 8576;

// 8680: SplPdNewPage.
constexpr unsigned long IDD_PD_NEWPAGE = 8680;
constexpr long DID_PDNEWPAGE_HDEVICE = 8682;
constexpr long DID_PDNEWPAGE_PAGENUMBER = 8684;
// Numbered after the page field, which takes no part in the test.
constexpr long DID_PDNEWPAGE_OK = 8685;
constexpr long DID_PDNEWPAGE_DLLPATH = 8688;

// ---------------------------------------------------------------------------
// Query, set and send command.

// 8580: SplPdQuery.
constexpr unsigned long IDD_PD_QUERY = 8580;
constexpr long DID_PDQUERY_PORTNAME = 8582;
constexpr long DID_PDQUERY_TYPE = 8584;
constexpr long DID_PDQUERY_COMMAND = 8586;
constexpr long DID_PDQUERY_INDATA = 8588;
constexpr long DID_PDQUERY_CBINDATA = 8590;
constexpr long DID_PDQUERY_OK = 8591;
constexpr long DID_PDQUERY_DLLPATH = 8594;

// 8600: SplPdSet (no path field).
constexpr unsigned long IDD_PD_SET = 8600;
// Laid out as in the query dialog: port name, type, command, input data and byte count stand at
// the same offsets from the dialog's number, +2 to +10, and OK at +11.
constexpr long DID_PDSET_PORTNAME = 8602;
constexpr long DID_PDSET_TYPE = 8604;
constexpr long DID_PDSET_COMMAND = 8606;
constexpr long DID_PDSET_INDATA = 8608;
constexpr long DID_PDSET_CBINDATA = 8610;
constexpr long DID_PDSET_OK = 8611;

// 8730: SplPdSendCmd.
constexpr unsigned long IDD_PD_SENDCMD = 8730;
// This dialog's numbers start at 8730, above the input-record dialogs defined below.
constexpr long DID_PDSEND_PORTNAME = 8732;
constexpr long DID_PDSEND_OPTIONS = 8734;
constexpr long DID_PDSEND_COMMAND = 8736;
constexpr long DID_PDSEND_INDATA = 8738;
constexpr long DID_PDSEND_CBINDATA = 8740;
constexpr long DID_PDSEND_OK = 8741;
constexpr long DID_PDSEND_DLLPATH = 8744;

// The input records of three query commands.
constexpr unsigned long IDD_PD_INTERPRETER = 8700;
constexpr long DID_PDINTERP_ID = 8702;
constexpr long DID_PDINTERP_OK = 8703;

constexpr unsigned long IDD_PD_INPUTBINS = 8710;
// Both bins dialogs use the same offsets: interpreter +2, OK +3 and the bin number +6, so 8716
// here matches 8726 there.
constexpr long DID_PDINBINS_INTERPRETER = 8712;
constexpr long DID_PDINBINS_OK = 8713;
constexpr long DID_PDINBINS_INPUTID = 8716;

constexpr unsigned long IDD_PD_OUTPUTBINS = 8720;
constexpr long DID_PDOUTBINS_INTERPRETER = 8722;
constexpr long DID_PDOUTBINS_OK = 8723;
constexpr long DID_PDOUTBINS_OUTPUTID = 8726;

// ---------------------------------------------------------------------------
// Port management.

// 8620: SplPdEnumPort.
constexpr unsigned long IDD_PD_ENUMPORT = 8620;
constexpr long DID_PDENUM_HAB = 8622;
constexpr long DID_PDENUM_OK = 8623;
constexpr long DID_PDENUM_DLLPATH = 8626;
constexpr long DID_PDENUM_BUF = 8628;
// Stands apart from the dialog's other numbers, which end at 8628, because 8630 already begins the
// next dialog.
constexpr long DID_PDENUM_CBBUF = 8690;

// 8630: SplPdGetPortIcon.
constexpr unsigned long IDD_PD_PORTICON = 8630;
constexpr long DID_PDICON_HAB = 8632;
constexpr long DID_PDICON_OK = 8633;
constexpr long DID_PDICON_DLLPATH = 8636;

// 8640: SplPdInstallPort, and SplPdGetPortConfig under another title.
constexpr unsigned long IDD_PD_INSTALLPORT = 8640;
// Two tests use this one dialog, so changing a number here affects both of their procedures.
constexpr long DID_PDINSTALL_HAB = 8642;
constexpr long DID_PDINSTALL_PORTNAME = 8644;
constexpr long DID_PDINSTALL_OK = 8645;
constexpr long DID_PDINSTALL_DLLPATH = 8648;

// 8650: SplPdRemovePort.
constexpr unsigned long IDD_PD_REMOVEPORT = 8650;
// The same offsets as in the install dialog: +2, +4, +5 and +8. The set-port dialog follows them
// too.
constexpr long DID_PDREMOVE_HAB = 8652;
constexpr long DID_PDREMOVE_PORTNAME = 8654;
constexpr long DID_PDREMOVE_OK = 8655;
constexpr long DID_PDREMOVE_DLLPATH = 8658;

// 8660: SplPdSetPort.
constexpr unsigned long IDD_PD_SETPORT = 8660;
constexpr long DID_PDSETPORT_HAB = 8662;
constexpr long DID_PDSETPORT_PORTNAME = 8664;
constexpr long DID_PDSETPORT_OK = 8665;
constexpr long DID_PDSETPORT_DLLPATH = 8668;

// 8670: SplPdRemoteSetPort.
constexpr unsigned long IDD_PD_REMOTESETPORT = 8670;
constexpr long DID_PDREMOTE_HAB = 8672;
// This extra field moves the port name to +6 and OK to +7, so the offsets of the set-port dialog
// do not carry over.
constexpr long DID_PDREMOTE_COMPUTER = 8674;
constexpr long DID_PDREMOTE_PORTNAME = 8676;
constexpr long DID_PDREMOTE_OK = 8677;
// The same number as IDD_PD_NEWPAGE. The two do not clash, since one names a control inside a
// dialog and the other a dialog template.
constexpr long DID_PDREMOTE_DLLPATH = 8680;

#endif
