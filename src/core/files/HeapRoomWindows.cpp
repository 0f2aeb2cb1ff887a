#include "core/files/HeapRoom.h"

#include <malloc.h>

// The C runtime's heap serves large blocks from the system directly and
// needs no room kept for it.
bool UseHeapRoomForLoading()
{
    return false;
}

void PrepareHeapForManyObjects() {}

void GiveBackFreedMemory()
{
    _heapmin();
}
