// Dialog and control identifiers of the parallel-port tests, shared by the
// templates (resources/parport.cpp) and the procedures.
#ifndef PRNPROBE_PARPORT_IDS_H
#define PRNPROBE_PARPORT_IDS_H

enum {
    // Dialogs.
    IDD_PP_OPEN = 11021,     // PPortOpen
    IDD_PP_READ = 11023,     // PPortRead
    IDD_PP_HANDLE = 11024,   // the handle alone: close, query mode, query time-outs, device ID
    IDD_PP_HANDLE_TEXT = 11027, // the handle and one text: write, set mode
    IDD_PP_TIMEOUTS = 11028, // SetTransferModeTimeout
    IDD_PP_CHOICES = 9028,   // Choices ? (several rows of a choice list; the BIDI dialogs' template)

    // The open dialog.
    IDE_PP_DEVICENAME = 9032,
    IDE_PP_FILEATTRIB = 9132,
    IDB_PP_FILEATTRIB = 9134,
    IDE_PP_OPENFLAG = 9135,
    IDB_PP_OPENFLAG = 9137,
    IDE_PP_OPENMODE = 9138,
    IDB_PP_OPENMODE = 9140,

    // The other dialogs.
    IDE_PP_HANDLE = 11081,
    IDE_PP_TEXT = 11082,     // file name, mode, or the idle time-out
    IDT_PP_TEXT = 11083,     // its label
    IDC_PP_APPEND = 11084,
    IDC_PP_EDIT = 11085,
    IDE_PP_REQTIMEOUT = 11086,
    IDE_PP_CHANNEL = 11088,

    // The choice dialog's list.
    IDL_PP_CHOICES = 9029,
};

#endif
