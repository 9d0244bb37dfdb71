// Reading and writing memory the caller of a spooler call hands over.
//
// Every pointer a caller gives the spooler is untrusted.  These helpers
// copy through the kernel (process_vm_readv / process_vm_writev on the
// process itself), so an address that is not mapped, or not writable,
// gives ERROR_INVALID_PARAMETER instead of a fault.  Where the kernel
// refuses those calls altogether, they fall back to plain copies.
#ifndef VXSPL_CALLERMEM_H
#define VXSPL_CALLERMEM_H

#include <calyx/types.h>

#include <stddef.h>
#include <string>

namespace vxspl {

// Copies cb bytes from the caller's address p into dst.
APIRET ReadCaller(const void *p, void *dst, size_t cb);

// Copies cb bytes from src to the caller's address p.
APIRET WriteCaller(void *p, const void *src, size_t cb);

// Writes one ULONG to a caller's address; a null address gives 87.
APIRET WriteCallerUlong(PULONG p, ULONG value);

// Several pieces written in one kernel copy: all of them, or an error.
struct CallerPiece {
    void *dst;
    const void *src;
    size_t cb;
};
APIRET WriteCallerPieces(const CallerPiece *pieces, size_t n);

// Makes sure the cb bytes at p can be written, by writing through the
// kernel the bytes of src that fall on the first byte of each page; the
// caller then copies the rest itself.
APIRET ProbeCallerWritable(void *p, const void *src, size_t cb);

// Makes sure the cb bytes at p can be written without changing any of
// them: the first byte of each page is read and written back through the
// kernel (a few calls for the whole buffer, none per record).  Answers
// ERROR_NOT_SUPPORTED where the kernel copies are refused (the caller then
// takes the checked way).
APIRET ProbeCallerBuffer(void *p, size_t cb);

// This process's id (kept; a child of fork gets its own).
int CallerPid();

// Reads a zero-terminated text of at most cchMax characters (without the
// zero) from the caller's address p.  A text whose zero is not found in
// the first cchMax + 1 bytes gives ERROR_INVALID_PARAMETER, as does an
// address that cannot be read.  A null address is the caller's to judge:
// it gives ERROR_INVALID_PARAMETER here.
APIRET ReadCallerString(const char *p, size_t cchMax, std::string &out);

// As ReadCallerString, but the text must end inside the cb bytes at p.
APIRET ReadCallerStringIn(const char *p, size_t cb, size_t cchMax, std::string &out);

} // namespace vxspl

#endif
