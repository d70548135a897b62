// NodePool, and the global operator new and delete that hand out its chunks
// while it is lent: see node_pool.h.

#include "node_pool.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <random>

NodePool::NodePool(std::size_t count, unsigned seed)
    : count_(count), seed_(seed) {
  chunks_.reserve(count); // so that take() allocates nothing but the chunks
}

void* NodePool::take(std::size_t size) noexcept {
  if (size_ == 0) {
    size_ = size;
    for (std::size_t i = 0; i < count_; ++i) {
      chunks_.emplace_back(std::malloc(size));
      if (chunks_.back() == nullptr) {
        chunks_.clear(); // no chunk is handed out
        return nullptr;
      }
    }
    std::shuffle(chunks_.begin(), chunks_.end(), std::mt19937(seed_));
  }
  if (size != size_) {
    ++misses_;
    return nullptr;
  }
  if (next_ == chunks_.size()) {
    return nullptr;
  }
  return chunks_[next_++].release();
}

namespace {

// The pool lent to operator new, if any: the replaced operators have no
// other way to reach it.
NodePool* lentPool = nullptr;

} // namespace

void lendNodePool(NodePool* pool) noexcept { lentPool = pool; }

void* operator new(std::size_t size) {
  if (lentPool != nullptr) {
    if (void* chunk = lentPool->take(size)) {
      return chunk;
    }
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  return p;
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t /*size*/) noexcept {
  ::operator delete(p);
}

// The other forms route through the pair above
// (tests/support/forwarded_allocation_forms.cpp).
