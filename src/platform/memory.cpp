#include "platform/memory.h"

#include <malloc.h>

void KeepFreedMemory()
{
    // Blocks of up to 32 MB (the most the allocator allows) come from the heap, and up to
    // 256 MB freed at its top stay with the program.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}
