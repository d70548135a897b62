// The global operator new and delete that count into the tally lent by
// countAllocations(): see allocation_tally.h.

#include "allocation_tally.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

// A block as the allocator holds it: its usable bytes and the word of
// bookkeeping that glibc's malloc keeps before them.
std::ptrdiff_t footprint(void* p) noexcept {
  return static_cast<std::ptrdiff_t>(malloc_usable_size(p) +
                                     sizeof(std::size_t));
}

// The tally being counted into, if any: the replaced operators have no other
// way to reach it.
AllocationTally* counting = nullptr;

} // namespace

void countAllocations(AllocationTally* tally) noexcept { counting = tally; }

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  if (counting != nullptr) {
    counting->held += footprint(p);
    ++counting->blocks;
  }
  return p;
}

void operator delete(void* p) noexcept {
  if (counting != nullptr && p != nullptr) {
    counting->held -= footprint(p);
    --counting->blocks;
  }
  std::free(p);
}

void operator delete(void* p, std::size_t /*size*/) noexcept {
  ::operator delete(p);
}

// The other forms route through the pair above
// (tests/support/forwarded_allocation_forms.cpp).
