#pragma once
// Hints to the system about large blocks of memory.
#include <cstddef>

namespace platform::sys {

// Asks for large pages behind the whole large pages (2 MB) inside the block;
// nothing changes where the system has none.
void preferLargePages(void* data, std::size_t bytes);

}
