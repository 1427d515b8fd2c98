#pragma once
// Hints to the system about memory: large pages behind large blocks, and
// memory the program let go of handed back.
#include <cstddef>

namespace platform::sys {

// Asks for large pages behind the whole large pages (2 MB) inside the block;
// nothing changes where the system has none.
void preferLargePages(void* data, std::size_t bytes);

// Hands the pages of freed memory back to the system, where the allocator
// keeps them otherwise. For the moments when much has just been let go at
// once (a drawing closed); it takes a few milliseconds, so not for a loop.
void ReleaseFreedMemory();

}
