// Protocol-converter test resources: the load dialog (9201), the request
// dialog of the send and translate commands (9210) and the settings dialog
// of the converter's send command (8750).
#include "converter/converter_ids.h"
#include "resources/resources.h"

#include <calyx/win.h>

namespace {

// Defines the converter test's three dialogs as constant tables: each control table is tied to a
// dialog id, title and size in the resource table, which the last line hands on. The load and send
// dialogs close with DID_OK and DID_CANCEL, the settings dialog with button ids of its own.
const DLGCONTROL kLoad[] = {
    {CTL_LABEL, -1, "File Name", 0, 0},
    {CTL_ENTRY, DID_CNV_FILENAME, nullptr, 254, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "Cancel", 0, 0},
};

// CTLS_GROUP stands on the first radio button only, so the five form one group. A button put in
// front of it would have to take the style over.
const DLGCONTROL kSend[] = {
    {CTL_LABEL, -1, "PortName", 0, 0},
    {CTL_ENTRY, DID_CNV_PORTNAME, nullptr, 259, 0},
    {CTL_RADIO, DID_CNV_TYPE_CACHE_ONLY, "TYPE_CACHE_ONLY", 0, CTLS_GROUP},
    {CTL_RADIO, DID_CNV_TYPE_SHORT_WAIT, "TYPE_SHORT_WAIT", 0, 0},
    {CTL_RADIO, DID_CNV_TYPE_LONG_WAIT, "TYPE_LONG_WAIT", 0, 0},
    {CTL_RADIO, DID_CNV_TYPE_CACHE_UPDATE, "TYPE_CACHE_UPDATE", 0, 0},
    {CTL_RADIO, DID_CNV_TYPE_WITHOUT_WRAPPER, "TYPE_WITHOUT_WRAPPER", 0, 0},
    {CTL_PUSHBUTTON, DID_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CANCEL, "CANCEL", 0, 0},
};

// The two list boxes stay empty.
const DLGCONTROL kSettings[] = {
    {CTL_LABEL, -1, "pszPortName:", 0, 0},
    {CTL_ENTRY, DID_CNV_SET_PORTNAME, nullptr, 39, 0},
    {CTL_LABEL, -1, "ulType:", 0, 0},
    {CTL_LISTBOX, DID_CNV_SET_TYPE, nullptr, 0, 0},
    {CTL_LABEL, -1, "ulCommand:", 0, 0},
    {CTL_LISTBOX, DID_CNV_SET_COMMAND, nullptr, 0, 0},
    {CTL_LABEL, -1, "Converter Name:", 0, 0},
    {CTL_ENTRY, DID_CNV_SET_CONVERTER, nullptr, 39, 0},
    {CTL_LABEL, -1, "PortDriver Path:", 0, 0},
    {CTL_ENTRY, DID_CNV_SET_DLLPATH, nullptr, 39, 0},
    {CTL_PUSHBUTTON, DID_CNV_SET_OK, "OK", 0, CTLS_DEFAULT},
    {CTL_PUSHBUTTON, DID_CNV_SET_CANCEL, "CANCEL", 0, 0},
};

// The control ids must match those the procedures use; titles and sizes can change without
// touching them.
const DLGRESOURCE kConverterDialogs[] = {
    {DID_CNV_LOAD, "Load Protocol Converter", 240, 70, CONTROLS(kLoad)},
    {DID_CNV_SEND, "SplProtSendCmd Entry", 200, 150, CONTROLS(kSend)},
    {DID_CNV_SETTINGS, "SplProtSendCmd Dialog", 240, 160, CONTROLS(kSettings)},
};

} // namespace

PRNPROBE_DIALOG_FAMILY(kConverterDialogs);
