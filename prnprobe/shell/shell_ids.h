// The shell's resource ids: the string table's texts (error boxes and the
// common input dialog's labels) and the About dialog.  The resources
// (resources/shell.cpp) and the shell's code both use these names.
#ifndef PRNPROBE_SHELL_SHELL_IDS_H
#define PRNPROBE_SHELL_SHELL_IDS_H

#include <calyx/types.h>

// String-table identifiers of the error texts and the input dialog labels.
#define IDS_SETQUEUE_FAILED 3
#define IDS_SETJOB_FAILED 5
#define IDS_FUNCTION_FAILED 6
#define IDS_QUERYQUEUE_FAILED 11
#define IDS_NO_DRIVDATA 12
#define IDS_DEVICE_NAME 620
#define IDS_QUEUE_NAME 621
#define IDS_DRIVER 622
#define IDS_PORT 623
// The labels of the job-flow dialogs' handle fields (632 to 634) are named
// in jobflow/jobflow_ids.h.

// The About dialog: three centred lines and OK.
constexpr ULONG IDD_ABOUT = 400;

// The window the client opens for UM_PRTQUERY_RESULT: the BIDI query
// result window, a template of the BIDI family (its IDD_PRTQUERY_RESULT).
constexpr ULONG IDD_SHELL_PRTQUERY_RESULT = 10001;

#endif
