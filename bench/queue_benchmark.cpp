// Measures ListPriorityQueue beside the structures a user would pick instead:
// a binary heap (std::priority_queue) and a balanced tree (std::multiset).
// Every case runs over queue sizes n from 8 to 65,536 and is fitted to a Big-O.
//
// Figures are for freshly built queues, whose nodes lie in memory in the
// order they were allocated. A long-lived list whose nodes are scattered over
// the heap walks slower per node, once it outgrows the caches.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "ListPriorityQueue.h"
#include "cout_redirect.h"
#include "null_buf.h"

namespace {

using Heap = std::priority_queue<int, std::vector<int>, std::greater<int>>;
using Tree = std::multiset<int>;

// One interface over the three structures.
void push(ListPriorityQueue& q, int key) { q.insert(key); }
void push(Heap& q, int key) { q.push(key); }
void push(Tree& q, int key) { q.insert(key); } // lands behind its equals

const int& top(const ListPriorityQueue& q) { return q.min(); }
const int& top(const Heap& q) { return q.top(); }
const int& top(const Tree& q) { return *q.begin(); }

void pop(ListPriorityQueue& q) { q.removeMin(); }
void pop(Heap& q) { q.pop(); }
void pop(Tree& q) { q.erase(q.begin()); }

// The key at sorted position i of every filled queue. Odd keys fall between
// them.
int heldKey(std::size_t i) { return static_cast<int>(2 * i); }

// A queue of the n keys heldKey(0) .. heldKey(n - 1), inserted largest first
// so that every insertion into the sorted list is at its front.
template <class Q> Q filled(std::size_t n) {
  Q q;
  for (std::size_t i = n; i > 0; --i) {
    push(q, heldKey(i - 1));
  }
  return q;
}

// The heap is built at once, with room to grow: a vector reallocating inside
// a timed push would be charged to that one push.
template <> Heap filled<Heap>(std::size_t n) {
  std::vector<int> keys;
  keys.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    keys.push_back(heldKey(i));
  }
  return Heap(std::greater<int>(), std::move(keys));
}

// Which key an insertion brings into a queue of n keys.
enum class NewKey {
  Larger,  // larger than all held: the sorted list walks to its end
  Smaller, // a new minimum
  Random,  // uniform over the held keys' range
  None,    // the operation takes no key
};

// The keys of the first `count` operations after a restore, in order.
std::vector<int> keysFor(NewKey kind, std::size_t n, std::size_t count) {
  std::vector<int> keys(count);
  std::mt19937 random(12345); // fixed, so that runs compare
  std::uniform_int_distribution<int> anywhere(0, heldKey(n));
  for (std::size_t i = 0; i < count; ++i) {
    switch (kind) {
    case NewKey::Larger:
      keys[i] = heldKey(n + i);
      break;
    case NewKey::Smaller:
      keys[i] = -1 - static_cast<int>(i);
      break;
    case NewKey::Random:
      keys[i] = anywhere(random);
      break;
    case NewKey::None:
      break;
    }
  }
  return keys;
}

// `count` queues of n keys each, built rather than copied: a copied heap
// loses the room filled() gave it.
template <class Q>
std::vector<Q> freshQueues(std::size_t count, std::size_t n) {
  std::vector<Q> queues;
  for (std::size_t i = 0; i < count; ++i) {
    queues.push_back(filled<Q>(n));
  }
  return queues;
}

// Times op(queue, key) on queues of n keys. Each queue takes at most n/16
// operations, so its size stays within n/16 of n, before restore(queues, ops)
// returns every queue to its n keys with the timer paused. For small n several
// queues take turns, so that the timer pauses only once per kOpsPerRestore
// operations: each pause still charges about half a microsecond, under 1 ns an
// operation. More turns would spread the queues beyond the L2 cache.
template <class Q, class Op, class Restore>
void timeChanges(benchmark::State& state, NewKey kind, Op op, Restore restore) {
  constexpr std::size_t kOpsPerRestore = 512;
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::size_t opsPerQueue = std::max<std::size_t>(1, n / 16);
  const std::size_t queueCount =
      std::max<std::size_t>(1, kOpsPerRestore / opsPerQueue);
  // Queue q's operation i takes keys[i * queueCount + q].
  const std::vector<int> keys = keysFor(kind, n, opsPerQueue * queueCount);
  std::vector<Q> queues = freshQueues<Q>(queueCount, n);

  std::size_t queue = 0;
  std::size_t key = 0;
  for (auto _ : state) {
    op(queues[queue], keys[key]);
    benchmark::DoNotOptimize(queues[queue]);
    ++key;
    if (++queue == queueCount) {
      queue = 0;
      if (key == keys.size()) {
        state.PauseTiming();
        restore(queues, opsPerQueue);
        key = 0;
        state.ResumeTiming();
      }
    }
  }
  state.SetComplexityN(state.range(0));
}

// Keys inserted into the middle or at the back cannot be taken out again, so
// the queues are rebuilt. Recycled one by one, freed nodes would scatter the
// rebuilt lists further each round and slow their walk by an amount that
// depends on how many rounds a case happened to run. So the freed nodes are
// first merged back into large free blocks, from which the new ones are cut
// in address order: glibc's mallopt() does that merge before it sets
// anything, and M_PERTURB 0 is the default, so the call changes nothing else.
// malloc_trim() would merge too, but hands the pages back to the kernel, and
// the timed inserts would then pay for faulting them in again.
template <class Q> void timeInserts(benchmark::State& state, NewKey kind) {
  const auto n = static_cast<std::size_t>(state.range(0));
  timeChanges<Q>(
      state, kind, [](Q& q, int key) { push(q, key); },
      [n](std::vector<Q>& queues, std::size_t /*ops*/) {
        const std::size_t count = queues.size();
        queues.clear();
        mallopt(M_PERTURB, 0);
        queues = freshQueues<Q>(count, n);
      });
}

template <class Q> void insertLarger(benchmark::State& state) {
  timeInserts<Q>(state, NewKey::Larger);
}

template <class Q> void insertRandom(benchmark::State& state) {
  timeInserts<Q>(state, NewKey::Random);
}

// New minima are taken out again; the allocator hands the same nodes back in
// the next round.
template <class Q> void insertSmaller(benchmark::State& state) {
  timeChanges<Q>(
      state, NewKey::Smaller, [](Q& q, int key) { push(q, key); },
      [](std::vector<Q>& queues, std::size_t ops) {
        for (Q& q : queues) {
          for (std::size_t i = 0; i < ops; ++i) {
            pop(q);
          }
        }
      });
}

// The removed keys, the smallest held, go back in, each a new minimum.
template <class Q> void removeMin(benchmark::State& state) {
  timeChanges<Q>(
      state, NewKey::None, [](Q& q, int /*key*/) { pop(q); },
      [](std::vector<Q>& queues, std::size_t ops) {
        for (Q& q : queues) {
          for (std::size_t i = ops; i > 0; --i) {
            push(q, heldKey(i - 1));
          }
        }
      });
}

template <class Q> void min(benchmark::State& state) {
  const Q q = filled<Q>(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(top(q));
  }
  state.SetComplexityN(state.range(0));
}

void print(benchmark::State& state) {
  ListPriorityQueue q =
      filled<ListPriorityQueue>(static_cast<std::size_t>(state.range(0)));
  NullBuf sink;
  const CoutRedirect redirect(&sink);
  for (auto _ : state) {
    q.print();
    benchmark::DoNotOptimize(q);
  }
  state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(4)->Range(8, 1 << 16)->Complexity();
}

} // namespace

BENCHMARK_TEMPLATE(insertLarger, ListPriorityQueue)->Apply(sizes);
BENCHMARK_TEMPLATE(insertLarger, Heap)->Apply(sizes);
BENCHMARK_TEMPLATE(insertLarger, Tree)->Apply(sizes);
BENCHMARK_TEMPLATE(insertSmaller, ListPriorityQueue)->Apply(sizes);
BENCHMARK_TEMPLATE(insertSmaller, Heap)->Apply(sizes);
BENCHMARK_TEMPLATE(insertSmaller, Tree)->Apply(sizes);
BENCHMARK_TEMPLATE(insertRandom, ListPriorityQueue)->Apply(sizes);
BENCHMARK_TEMPLATE(insertRandom, Heap)->Apply(sizes);
BENCHMARK_TEMPLATE(insertRandom, Tree)->Apply(sizes);
BENCHMARK_TEMPLATE(min, ListPriorityQueue)->Apply(sizes);
BENCHMARK_TEMPLATE(min, Heap)->Apply(sizes);
BENCHMARK_TEMPLATE(min, Tree)->Apply(sizes);
BENCHMARK_TEMPLATE(removeMin, ListPriorityQueue)->Apply(sizes);
BENCHMARK_TEMPLATE(removeMin, Heap)->Apply(sizes);
BENCHMARK_TEMPLATE(removeMin, Tree)->Apply(sizes);
BENCHMARK(print)->Apply(sizes);

BENCHMARK_MAIN();
