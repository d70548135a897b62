// Measures ListPriorityQueue beside the structures a user would pick instead:
// a binary heap (std::priority_queue) and a balanced tree (std::multiset), at
// queue sizes n from 8 to 65,536, each case but one fitted to a Big-O. In each
// case the three structures take the same keys in the same order into queues
// of the same sizes and memory history, and read what they return.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <queue>
#include <random>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "ListPriorityQueue.h"
#include "cout_redirect.h"
#include "null_buf.h"

namespace {

// std::priority_queue, with untimed ways back to an earlier array.
class Heap
    : public std::priority_queue<int, std::vector<int>, std::greater<int>> {
public:
  Heap() = default;
  // `sorted` must be ascending: it is then a heap already. Keeps its capacity.
  explicit Heap(std::vector<int> sorted)
      : priority_queue(std::greater<int>(), std::move(sorted)) {}

  // Each makes this heap's array equal to `from`'s again, in this heap's own
  // buffer: no allocation while its capacity suffices.

  // Copies the whole array.
  void restore(const Heap& from) { c.assign(from.c.begin(), from.c.end()); }

  // After pushes of keys larger than all of `from`'s, which stay where they
  // land: drops them.
  void truncate(const Heap& from) { c.resize(from.c.size()); }

  // After any pushes onto `from`'s array: only the slots a pushed key can have
  // climbed through differ, the ancestors of the new slots; they are copied
  // back level by level, in O(pushes + log n). A small array is copied whole,
  // which is quicker than the climb.
  void undoPushes(const Heap& from) {
    std::size_t first = from.c.size();
    std::size_t last = c.size();
    if (first <= 256) {
      restore(from);
      return;
    }
    c.resize(first);
    while (first > 0 && last > first) {
      first = (first - 1) / 2; // the parents of the slots [first, last)
      // Slots at or past from's end were dropped by the resize.
      last = std::min((last - 2) / 2 + 1, from.c.size());
      std::copy(from.c.data() + first, from.c.data() + last, c.data() + first);
    }
  }
};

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

// The key at sorted position i of every filled queue: even, so that odd keys
// fall between held ones.
int heldKey(std::size_t i) { return static_cast<int>(2 * i); }

// A queue of the n keys heldKey(0) .. heldKey(n - 1), inserted largest first,
// so that every insertion into the sorted list is at its front and its nodes
// lie in memory in the order they were allocated.
template <class Q> Q filled(std::size_t n) {
  Q q;
  for (std::size_t i = n; i > 0; --i) {
    push(q, heldKey(i - 1));
  }
  return q;
}

// The heap is built at once, with room to grow: a vector reallocating inside
// a timed push would charge that one push for copying the whole array.
template <> Heap filled<Heap>(std::size_t n) {
  std::vector<int> keys;
  keys.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    keys.push_back(heldKey(i));
  }
  return Heap(std::move(keys));
}

// The tree is built from the back too, but each key placed at once, without
// the descent from the root: the same tree, sooner.
template <> Tree filled<Tree>(std::size_t n) {
  Tree q;
  for (std::size_t i = n; i > 0; --i) {
    q.emplace_hint(q.begin(), heldKey(i - 1));
  }
  return q;
}

// `count` queues of n keys each, built rather than copied: a copied heap
// loses the room filled() gave it.
template <class Q>
std::vector<Q> freshQueues(std::size_t count, std::size_t n) {
  std::vector<Q> queues;
  queues.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    queues.push_back(filled<Q>(n));
  }
  return queues;
}

// Merges the small chunks that free() keeps in glibc's fast bins for reuse, so
// that the next allocations are mostly cut in address order from large free
// blocks (the few chunks in the per-thread cache stay as they are): mallopt()
// does that merge before it sets anything, and M_PERTURB 0 is the default, so
// the call changes nothing else unless MALLOC_PERTURB_ was set. malloc_trim()
// would merge too, but hands the pages back to the kernel, and the timed
// operations would then pay to fault them in. Every case calls it before it
// builds its queues, so that they are laid out alike whatever the cases before
// it left behind.
void mergeFreedMemory() { mallopt(M_PERTURB, 0); }

// Like freshQueues(), but the nodes of all the queues together lie in
// shuffled order, as in a program that has long allocated and freed. glibc
// hands freed chunks of one size back last freed first, so nodes of that size
// are freed in shuffled order just before the queues take them; nothing in
// between may ask for a large block, which would merge the freed chunks again.
// Returns no queues unless under one list step in eight, from a key to the
// next, stays within a cache line.
std::vector<ListPriorityQueue> scatteredQueues(std::size_t count,
                                               std::size_t n) {
  std::vector<ListPriorityQueue> queues(count);
  std::vector<ListPriorityQueue> singles(count * n);
  for (ListPriorityQueue& single : singles) {
    single.insert(0);
  }
  std::shuffle(singles.begin(), singles.end(), std::mt19937(54321));
  for (ListPriorityQueue& single : singles) {
    single.removeMin();
  }
  std::size_t nearSteps = 0;
  for (ListPriorityQueue& q : queues) {
    std::uintptr_t previous = 0;
    for (std::size_t i = n; i > 0; --i) {
      q.insert(heldKey(i - 1));
      // Each key goes in at the front: min() names the node just allocated.
      const auto at = reinterpret_cast<std::uintptr_t>(&q.min());
      const std::uintptr_t step = at > previous ? at - previous : previous - at;
      nearSteps += i < n && step < 64 ? 1 : 0;
      previous = at;
    }
  }
  if (8 * nearSteps >= count * (n - 1)) {
    queues.clear();
  }
  return queues;
}

// Which key an insertion brings into a queue of n keys.
enum class NewKey {
  Larger,  // larger than all held: the sorted list walks to its end
  Smaller, // a new minimum
  Random,  // odd, uniform over the n + 1 gaps around the held keys
  None,    // the operation takes no key
};

// The keys of the `count` operations of a round on queues of n keys, in order.
std::vector<int> keysFor(NewKey kind, std::size_t n, std::size_t count) {
  std::vector<int> keys(count);
  std::mt19937 random(12345); // fixed, so that runs compare
  std::uniform_int_distribution<int> gap(0, static_cast<int>(n));
  for (std::size_t i = 0; i < count; ++i) {
    switch (kind) {
    case NewKey::Larger:
      keys[i] = heldKey(n + i);
      break;
    case NewKey::Smaller:
      keys[i] = -1 - static_cast<int>(i);
      break;
    case NewKey::Random:
      keys[i] = 2 * gap(random) - 1;
      break;
    case NewKey::None:
      break;
    }
  }
  return keys;
}

// Where the nodes of the timed queues lie in memory.
enum class Nodes {
  InOrder,  // in allocation order, as in a freshly built queue
  Shuffled, // in shuffled order, as in a long-lived one: scatteredQueues()
};

// Times op(queue, key) at queue size n, in rounds of kOpsPerRound operations
// with the timer paused between them: a pause costs two system calls, part of
// which is charged to the operations around it, the same share at every n.
// In a round each of the queues takes k = min(n/4, kOpsPerRound) operations,
// starting k/2 keys short of n for insertions or beyond it for removals, so
// that its size stays within n/8 of n and averages n, within half a key; for
// small n several queues take turns. Between rounds restore(queues, prototype,
// keys) returns every queue to the keys of `prototype`, a queue as filled<Q>()
// builds it (the tree's restores need none and get an empty one), and as far
// as possible to the nodes it had.
template <class Q, class Op, class Restore>
void timeChanges(benchmark::State& state, NewKey kind, Nodes nodes, Op op,
                 Restore restore) {
  constexpr std::size_t kOpsPerRound = 512;
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::size_t opsPerQueue =
      std::max<std::size_t>(1, std::min(n / 4, kOpsPerRound));
  const std::size_t queueCount = kOpsPerRound / opsPerQueue;
  const bool removals = kind == NewKey::None;
  const std::size_t start =
      removals ? n + opsPerQueue / 2 : n - opsPerQueue / 2;
  // Queue q's operation i takes keys[i * queueCount + q].
  const std::vector<int> keys = keysFor(kind, start, opsPerQueue * queueCount);
  mergeFreedMemory();
  const Q prototype = std::is_same_v<Q, Tree> ? Q() : filled<Q>(start);
  std::vector<Q> queues;
  if constexpr (std::is_same_v<Q, ListPriorityQueue>) {
    queues = nodes == Nodes::Shuffled ? scatteredQueues(queueCount, start)
                                      : freshQueues<Q>(queueCount, start);
  } else {
    queues = freshQueues<Q>(queueCount, start);
  }
  if (queues.empty()) {
    state.SkipWithError("the allocator did not scatter the nodes");
    return;
  }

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
        restore(queues, prototype, keys);
        key = 0;
        state.ResumeTiming();
      }
    }
  }
  state.SetComplexityN(state.range(0));
}

// Restores after a round of insertions, queue q's i-th having inserted
// keys[i * queues.size() + q] into a queue equal to `prototype`. Each frees
// exactly the nodes the round added (but for the list's random keys, below),
// and the next round's insertions get those back: the queues' memory is the
// same in every round, however many rounds a case happens to run.

void takeOut(NewKey kind, std::vector<ListPriorityQueue>& queues,
             const ListPriorityQueue& prototype, const std::vector<int>& keys) {
  const std::size_t ops = keys.size() / queues.size();
  switch (kind) {
  case NewKey::Larger:
    // The new nodes are the last ones: copy assignment writes the prototype's
    // keys into the others in place and frees them.
    for (ListPriorityQueue& q : queues) {
      q = prototype;
    }
    break;
  case NewKey::Smaller:
    for (ListPriorityQueue& q : queues) {
      for (std::size_t i = 0; i < ops; ++i) {
        q.removeMin();
      }
    }
    break;
  case NewKey::Random: {
    // A list gives up no node from its middle, so the queues are rebuilt.
    // Recycled one by one, freed nodes would scatter the rebuilt lists further
    // each round, so they are merged back into large blocks first. Nodes for
    // the next round's keys are cut first and freed last, so that those
    // insertions get recycled nodes, as in every other case.
    for (ListPriorityQueue& q : queues) {
      q = ListPriorityQueue();
    }
    mergeFreedMemory();
    std::list<int> spare(keys.size());
    for (ListPriorityQueue& q : queues) {
      q = filled<ListPriorityQueue>(prototype.size());
    }
    break;
  }
  case NewKey::None:
    break;
  }
}

void takeOut(NewKey kind, std::vector<Heap>& queues, const Heap& prototype,
             const std::vector<int>& /*keys*/) {
  for (Heap& q : queues) {
    if (kind == NewKey::Larger) {
      q.truncate(prototype);
    } else {
      q.undoPushes(prototype);
    }
  }
}

// The tree needs no prototype: its new nodes are found from their keys.
void takeOut(NewKey kind, std::vector<Tree>& queues, const Tree& /*prototype*/,
             const std::vector<int>& keys) {
  const std::size_t ops = keys.size() / queues.size();
  switch (kind) {
  case NewKey::Larger:
    for (Tree& q : queues) {
      for (std::size_t i = 0; i < ops; ++i) {
        q.erase(std::prev(q.end()));
      }
    }
    break;
  case NewKey::Smaller:
    for (Tree& q : queues) {
      for (std::size_t i = 0; i < ops; ++i) {
        q.erase(q.begin());
      }
    }
    break;
  case NewKey::Random:
    // The new keys are odd, so find() names a node the round added.
    for (std::size_t k = 0; k < keys.size(); ++k) {
      Tree& q = queues[k % queues.size()];
      q.erase(q.find(keys[k]));
    }
    break;
  case NewKey::None:
    break;
  }
}

// Restores after a round of removals, each queue having lost its `ops`
// smallest keys: they go back in, largest first, each a new minimum; the
// heap's array is copied back.
void putBack(std::vector<ListPriorityQueue>& queues,
             const ListPriorityQueue& /*prototype*/, std::size_t ops) {
  for (ListPriorityQueue& q : queues) {
    for (std::size_t i = ops; i > 0; --i) {
      q.insert(heldKey(i - 1));
    }
  }
}
void putBack(std::vector<Heap>& queues, const Heap& prototype,
             std::size_t /*ops*/) {
  for (Heap& q : queues) {
    q.restore(prototype);
  }
}
void putBack(std::vector<Tree>& queues, const Tree& /*prototype*/,
             std::size_t ops) {
  for (Tree& q : queues) {
    for (std::size_t i = ops; i > 0; --i) {
      q.emplace_hint(q.begin(), heldKey(i - 1));
    }
  }
}

template <class Q>
void timeInserts(benchmark::State& state, NewKey kind, Nodes nodes) {
  timeChanges<Q>(
      state, kind, nodes, [](Q& q, int key) { push(q, key); },
      [kind](std::vector<Q>& queues, const Q& prototype,
             const std::vector<int>& keys) {
        takeOut(kind, queues, prototype, keys);
      });
}

template <class Q> void insertLarger(benchmark::State& state) {
  timeInserts<Q>(state, NewKey::Larger, Nodes::InOrder);
}

// The same into lists whose nodes were allocated in shuffled order.
void insertLargerScattered(benchmark::State& state) {
  timeInserts<ListPriorityQueue>(state, NewKey::Larger, Nodes::Shuffled);
}

template <class Q> void insertSmaller(benchmark::State& state) {
  timeInserts<Q>(state, NewKey::Smaller, Nodes::InOrder);
}

template <class Q> void insertRandom(benchmark::State& state) {
  timeInserts<Q>(state, NewKey::Random, Nodes::InOrder);
}

template <class Q> void removeMin(benchmark::State& state) {
  timeChanges<Q>(
      state, NewKey::None, Nodes::InOrder, [](Q& q, int /*key*/) { pop(q); },
      [](std::vector<Q>& queues, const Q& prototype,
         const std::vector<int>& keys) {
        putBack(queues, prototype, keys.size() / queues.size());
      });
}

// Reads the minimum's value. The queue counts as changed in every iteration,
// so the value is read again each time rather than once; it goes into a sum,
// because a key kept only by DoNotOptimize() need not be loaded at all (g++ 12
// hands the asm the key's place in the queue instead).
template <class Q> void min(benchmark::State& state) {
  mergeFreedMemory();
  Q q = filled<Q>(static_cast<std::size_t>(state.range(0)));
  unsigned sum = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    sum += static_cast<unsigned>(top(q));
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}

// ListPriorityQueue::print(), which the other structures have no counterpart
// of, into a buffer that keeps nothing. One untimed listing first, so that the
// nodes the copies take are in place before the clock runs.
void print(benchmark::State& state) {
  mergeFreedMemory();
  ListPriorityQueue q =
      filled<ListPriorityQueue>(static_cast<std::size_t>(state.range(0)));
  NullBuf sink;
  const CoutRedirect redirect(&sink);
  q.print();
  for (auto _ : state) {
    q.print();
    benchmark::DoNotOptimize(q);
  }
  state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(4)->Range(8, 1 << 16);
}

void fittedSizes(benchmark::internal::Benchmark* b) {
  sizes(b);
  b->Complexity();
}

} // namespace

BENCHMARK_TEMPLATE(insertLarger, ListPriorityQueue)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(insertLarger, Heap)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(insertLarger, Tree)->Apply(fittedSizes);
// No Big-O: a step along the list costs more each time the shuffled nodes
// outgrow another cache, which no single Big-O describes.
BENCHMARK(insertLargerScattered)->Apply(sizes);
BENCHMARK_TEMPLATE(insertSmaller, ListPriorityQueue)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(insertSmaller, Heap)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(insertSmaller, Tree)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(insertRandom, ListPriorityQueue)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(insertRandom, Heap)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(insertRandom, Tree)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(min, ListPriorityQueue)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(min, Heap)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(min, Tree)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(removeMin, ListPriorityQueue)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(removeMin, Heap)->Apply(fittedSizes);
BENCHMARK_TEMPLATE(removeMin, Tree)->Apply(fittedSizes);
BENCHMARK(print)->Apply(fittedSizes);

// Memory that free() takes back stays with the process, and large blocks come
// from the same heap as small ones: otherwise a case that grows the heap
// after glibc has handed pages back would be charged for faulting them in.
int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, -1);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the largest glibc accepts
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
