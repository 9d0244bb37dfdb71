// DosQueryFileInfo at the standard level: the size of an open file, read
// through the file pointer calls (the position is put back).
#include <calyx/dosfile.h>
#include <calyx/kernel.h>

CALYX_EXTERN_C APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
    if (ulInfoLevel != FIL_STANDARD)
        return ERROR_INVALID_LEVEL;
    ULONG here = 0, size = 0;
    APIRET rc = DosSetFilePtr(hf, 0, FILE_CURRENT, &here);
    if (rc != NO_ERROR)
        return ERROR_INVALID_HANDLE;
    if (pInfo == nullptr || cbInfoBuf < sizeof(FILESTATUS3))
        return ERROR_BUFFER_OVERFLOW;
    rc = DosSetFilePtr(hf, 0, FILE_END, &size);
    ULONG back = 0;
    DosSetFilePtr(hf, static_cast<LONG>(here), FILE_BEGIN, &back);
    if (rc != NO_ERROR)
        return ERROR_INVALID_HANDLE;
    FILESTATUS3 fs{};
    fs.cbFile = size;
    fs.cbFileAlloc = (size + 4095u) / 4096u * 4096u;
    fs.attrFile = FILE_NORMAL;
    return CalyxCopyChecked(pInfo, &fs, sizeof fs) ? NO_ERROR : ERROR_INVALID_PARAMETER;
}
