#pragma once

// Backing fresh memory with pages before it is written. On these machines
// faulting pages in one at a time as a copy first touches them costs more
// than the copy itself: asking for a whole range at once is cheaper, and
// asking for huge pages (2 MiB, where the system allows them) cheaper still.

#include <cstddef>

// Asks the system to back [data, data + size) with memory now, in one call.
// Only a hint; ignored where the system cannot do it.
void PrefaultForWriting(char* data, std::size_t size);

// Asks for huge pages over the whole pages inside [data, data + size), for
// the parts not yet backed. Only a hint.
void AskForHugePages(char* data, std::size_t size);

// For a big buffer (the file's text, the saved text): asks for huge pages
// over [data, data + size), then backs it as PrefaultForWriting does. Only a
// hint; where huge pages are off or none are free, the range gets small ones.
void PrefaultBigBuffer(char* data, std::size_t size);
