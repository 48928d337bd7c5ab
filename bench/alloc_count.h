// Counts every heap allocation of the process (malloc and friends, operator new), so the
// benchmark can report allocations per frame of the timed loop.
#pragma once

#include <cstdint>

namespace bench {

// False when the count is unavailable (sanitizer builds own the allocator).
bool AllocationCountAvailable();
// Allocations made so far by every thread.
uint64_t AllocationCount();

}  // namespace bench
