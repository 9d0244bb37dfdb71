// The jobs of a queue laid out as their level-2 answer: one array of
// PRJINFO2 records (their text pointers held as offsets into the texts)
// and one text area, in queue order.  SplEnumJob level 2 and
// SplQueryQueue level 4 are copied out of it: the size is known at once,
// and the fetch is a copy of the records with the caller's address added
// to each text pointer, then a copy of the texts.
//
// The store notes every job whose object may have been made, changed,
// moved or freed (NoteJobChanged), and when every job object may have gone
// (NoteJobsReset).  Before an answer the image of the queue is brought up
// to date with what was noted since, in time proportional to the change:
// the queue list is compared with the image's slots (a job added, removed
// or moved splices the slots that differ), and each noted job still in the
// queue is laid again in its slot.
#ifndef VXSPL_JOBIMAGE_H
#define VXSPL_JOBIMAGE_H

#include <calyx/spl.h>

#include <stdint.h>

namespace vxspl {

struct Queue;

// Notes for the images, made by the store (under the spooler lock).
void NoteJobChanged(uint16_t id);
void NoteJobsReset();

// SplEnumJob level 2 of q (the checks done, the store entered).
APIRET EnumJobsLevel2(Queue &q, PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded);
// SplQueryQueue level 4 of q (the checks done, the store entered).
APIRET QueryQueueLevel4(Queue &q, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded);

} // namespace vxspl

#endif
