// Counts heap allocations made by this thread while a counter is alive (the test binary
// replaces the global operator new for this).
#pragma once

#include <cstddef>

namespace effect_test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  size_t count() const;
};

}  // namespace effect_test
