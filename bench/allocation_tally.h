// AllocationTally: the bytes that a stretch of code holds from the allocator,
// counted by the benchmark's own global operator new and delete
// (allocation_tally.cpp), which call malloc and free as the C++ library's own
// do. A block counts as the allocator holds it: its usable size,
// malloc_usable_size(), and the one word of bookkeeping glibc's malloc keeps
// before it.

#ifndef LISTPRIORITYQUEUE_BENCH_ALLOCATION_TALLY_H
#define LISTPRIORITYQUEUE_BENCH_ALLOCATION_TALLY_H

#include <cstddef>

struct AllocationTally {
  // Allocated less freed while counting: signed, as code may free what it
  // held before.
  std::ptrdiff_t held = 0; // bytes
  std::ptrdiff_t blocks = 0;
};

// Counts every allocation and deallocation into `tally` until called with
// null. One tally at a time, for one thread's allocations: the benchmark
// runs on one.
void countAllocations(AllocationTally* tally) noexcept;

// Runs build() with its allocations counted into a fresh tally, and returns
// what build() left held: build() keeps what it built alive elsewhere.
template <class Build> AllocationTally tallied(Build build) {
  AllocationTally tally;
  countAllocations(&tally);
  try {
    build();
  } catch (...) {
    countAllocations(nullptr);
    throw;
  }
  countAllocations(nullptr);
  return tally;
}

#endif // LISTPRIORITYQUEUE_BENCH_ALLOCATION_TALLY_H
