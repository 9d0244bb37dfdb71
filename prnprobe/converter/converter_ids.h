// Dialog and control ids of the protocol-converter tests, shared by their
// templates (resources/converter.cpp) and their procedures.
#ifndef PRNPROBE_CONVERTER_CONVERTER_IDS_H
#define PRNPROBE_CONVERTER_CONVERTER_IDS_H

#include <calyx/types.h>

// 9201: load a converter.
constexpr ULONG DID_CNV_LOAD = 9201;
constexpr ULONG DID_CNV_FILENAME = 9203;

// 9210: the port and type of a send or translate request.
constexpr ULONG DID_CNV_SEND = 9210;
constexpr ULONG DID_CNV_PORTNAME = 9211;
constexpr ULONG DID_CNV_TYPE_CACHE_ONLY = 9214;      // ulType 0
constexpr ULONG DID_CNV_TYPE_SHORT_WAIT = 9215;      // 1
constexpr ULONG DID_CNV_TYPE_LONG_WAIT = 9216;       // 2
constexpr ULONG DID_CNV_TYPE_CACHE_UPDATE = 9217;    // 3
constexpr ULONG DID_CNV_TYPE_WITHOUT_WRAPPER = 9218; // 4

// 8750: the settings kept for the converter's send command.
constexpr ULONG DID_CNV_SETTINGS = 8750;
constexpr ULONG DID_CNV_SET_PORTNAME = 8752;
constexpr ULONG DID_CNV_SET_TYPE = 8754;
constexpr ULONG DID_CNV_SET_COMMAND = 8756;
constexpr ULONG DID_CNV_SET_CONVERTER = 8758;
constexpr ULONG DID_CNV_SET_DLLPATH = 8760;
constexpr ULONG DID_CNV_SET_OK = 8761;
constexpr ULONG DID_CNV_SET_CANCEL = 8762;

#endif
