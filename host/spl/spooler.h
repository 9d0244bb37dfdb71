// The spooler family's header: everything the spooler's calls share, one
// header each by concern.
//   objects.h  the objects the spooler keeps (jobs, queues, devices, ...)
//   store.h    the store that keeps them, its lock and its changes
//   checks.h   the argument checks the calls share
//   answer.h   answer packing (sizing and writing records)
//   kept.h     the kept-answer cache
#ifndef VXSPL_SPOOLER_H
#define VXSPL_SPOOLER_H

#include "answer.h"
#include "callermem.h"
#include "checks.h"
#include "kept.h"
#include "objects.h"
#include "store.h"

#endif
