// NodePool: memory chunks of one size that the benchmark's operator new hands
// out in shuffled order while the pool is lent to it, so that the nodes a
// container allocates meanwhile lie in that order whatever order the C
// library's allocator would give them in.
//
// The benchmark replaces the global operator new and delete (node_pool.cpp):
// they call malloc and free, as the C++ library's own do, and serve a request
// from a lent pool first. Every chunk is a block of malloc's, so whoever ends
// up holding it frees it with operator delete like any other.

#ifndef LISTPRIORITYQUEUE_BENCH_NODE_POOL_H
#define LISTPRIORITYQUEUE_BENCH_NODE_POOL_H

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

class NodePool {
public:
  // Room for `count` chunks, shuffled by `seed`. The chunks are allocated, in
  // one go, at the first request made of the lent pool, of that request's
  // size: the size of a container's node need not be known in advance.
  NodePool(std::size_t count, unsigned seed);

  // The next chunk, for a request of `size` bytes while the pool is lent; null
  // once every chunk is out, or for a size other than the first request's
  // (counted in misses()), or when malloc fails.
  void* take(std::size_t size) noexcept;

  std::size_t handedOut() const { return next_; }
  std::size_t misses() const { return misses_; }

private:
  struct Free {
    void operator()(void* p) const noexcept { std::free(p); }
  };

  std::size_t count_;
  unsigned seed_;
  std::size_t size_ = 0; // 0 until the first request
  std::vector<std::unique_ptr<void, Free>> chunks_;
  std::size_t next_ = 0; // chunks_[next_] is handed out next
  std::size_t misses_ = 0;
};

// Lends `pool` to operator new, or with null ends the loan. One pool at a
// time, for one thread's allocations: the benchmark runs on one.
void lendNodePool(NodePool* pool) noexcept;

// Runs build() with `pool` lent to operator new.
template <class Build> void allocateFrom(NodePool& pool, Build build) {
  lendNodePool(&pool);
  try {
    build();
  } catch (...) {
    lendNodePool(nullptr);
    throw;
  }
  lendNodePool(nullptr);
}

#endif // LISTPRIORITYQUEUE_BENCH_NODE_POOL_H
