#pragma once

// The heap's policy for loading files: a loaded file's tree is many small
// objects, and on these machines faulting them in 4 KiB at a time costs more
// than building them. A program may let its heap keep room for them, at the
// cost of address space while it loads; the core never changes how the
// process's heap behaves on its own.

// Called once from a program's main, before anything is loaded: lets later
// loads give the heap hundreds of MiB of room at its top, with huge pages
// over it. Left off where address space is counted against a limit (the
// system's strict overcommit rule, or the process's own RLIMIT_AS or
// RLIMIT_DATA), so that a file loads wherever it would without the room.
// Nothing on systems whose allocator cannot do it. True when it was taken.
bool UseHeapRoomForLoading();

// Before building many small objects at once (a loaded file's tree): makes
// sure the heap has room at its top and asks for huge pages over it. Does
// nothing unless the program took UseHeapRoomForLoading.
void PrepareHeapForManyObjects();

// After a document is released (closed, replaced, or a load that failed):
// gives the memory the heap keeps free back to the system, so that an idle
// program does not hold the largest file it ever opened.
void GiveBackFreedMemory();
