// Measures ListPriorityQueue beside the structures a user would pick instead:
// a binary heap (std::priority_queue) and a balanced tree (std::multiset), at
// queue sizes n from smallestSize to largestSize and the powers of four
// between. In each case the three structures take the same keys in the same
// order into queues of the same sizes and memory history, and read what they
// return. The queue's cases are fitted to the costs its header promises, but
// for the one whose nodes lie in shuffled order; the heap's and the tree's to
// whichever curve fits them best.
//
// Google Benchmark's own flags run it, and two of its own: --largest_n=N stops
// the sizes at N (from smallestSize to largestSize), and --min_seconds=S times
// each case for at least S seconds (0.05 without it), for a quick run of every
// case. The time is set per case rather than by --benchmark_min_time, whose
// value one release of the library refuses with a unit and the next warns of
// without one; it adds "/min_time:S" to every case's name.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <list>
#include <ostream>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "ListPriorityQueue.h"
#include "node_pool.h"
#include "null_buf.h"

namespace {

using Heap = std::priority_queue<int, std::vector<int>, std::greater<int>>;
using Tree = std::multiset<int>;

// The key at sorted position i of every filled queue: even, so that odd keys
// fall between held ones.
int heldKey(std::size_t i) { return static_cast<int>(2 * i); }

// The timed change to a queue of n keys: an insertion, by the key it brings,
// or a removal.
enum class Change : std::uint8_t {
  InsertLarger,  // a key larger than all held: the sorted list walks to its end
  InsertSmaller, // a new minimum
  InsertRandom,  // an odd key, uniform over the n + 1 gaps around the held ones
  RemoveMin,     // no key: removeMin
};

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

// One adapter per structure: filled(n) builds a queue of the n keys
// heldKey(0) .. heldKey(n - 1); push, top and pop are the timed operations;
// undo(kind, queues, prototype, keys) returns every queue of a round to the
// keys of `prototype`, as filled() built it. In the round, queue q's operation
// i took keys[i * queues.size() + q]: insertions of `kind`, or removals of the
// smallest keys for Change::RemoveMin. Each undo frees exactly the nodes the
// round added, or gives back the nodes it removed, so that the next round runs
// on the same memory however many rounds a case happens to run (but for the
// list's random keys, below).
template <class Q> struct Adapter;

template <> struct Adapter<ListPriorityQueue> {
  // Largest first, so that every insertion is at the front and the nodes lie
  // in memory in the order they were allocated.
  static ListPriorityQueue filled(std::size_t n) {
    ListPriorityQueue q;
    for (std::size_t i = n; i > 0; --i) {
      q.insert(heldKey(i - 1));
    }
    return q;
  }
  static void push(ListPriorityQueue& q, int key) { q.insert(key); }
  static int top(const ListPriorityQueue& q) { return q.min(); }
  static void pop(ListPriorityQueue& q) { q.removeMin(); }

  static void undo(Change kind, std::vector<ListPriorityQueue>& queues,
                   const ListPriorityQueue& prototype,
                   const std::vector<int>& keys) {
    const std::size_t opsPerQueue = keys.size() / queues.size();
    switch (kind) {
    case Change::InsertLarger:
      // The new nodes are the last ones: copy assignment writes the
      // prototype's keys into the others in place and frees them.
      for (ListPriorityQueue& q : queues) {
        q = prototype;
      }
      break;
    case Change::InsertSmaller:
      for (ListPriorityQueue& q : queues) {
        for (std::size_t i = 0; i < opsPerQueue; ++i) {
          q.removeMin();
        }
      }
      break;
    case Change::InsertRandom: {
      // A list gives up no node from its middle, so the queues are rebuilt.
      // Recycled one by one, freed nodes would scatter the rebuilt lists
      // further each round, so they are merged back into large blocks first.
      // The nodes of `nextRoundNodes` are cut first and freed last, so that
      // the next round's insertions get recycled nodes, as in every other case.
      for (ListPriorityQueue& q : queues) {
        q = ListPriorityQueue();
      }
      mergeFreedMemory();
      const std::list<int> nextRoundNodes(keys.size());
      for (ListPriorityQueue& q : queues) {
        q = filled(prototype.size());
      }
      break;
    }
    case Change::RemoveMin:
      // The removed keys go back largest first, each a new minimum.
      for (ListPriorityQueue& q : queues) {
        for (std::size_t i = opsPerQueue; i > 0; --i) {
          q.insert(heldKey(i - 1));
        }
      }
      break;
    }
  }
};

template <> struct Adapter<Heap> {
  // Built at once from ascending keys, which are a heap already, with room to
  // grow: a vector reallocating inside a timed push would charge that one push
  // for copying the whole array.
  static Heap filled(std::size_t n) {
    std::vector<int> keys;
    keys.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      keys.push_back(heldKey(i));
    }
    return Heap(std::greater<int>(), std::move(keys));
  }
  static void push(Heap& q, int key) { q.push(key); }
  static int top(const Heap& q) { return q.top(); }
  static void pop(Heap& q) { q.pop(); }

  // Copy assignment copies the prototype's array into the queue's own
  // buffer, as libstdc++ does whenever that buffer is large enough, which
  // filled() made sure of: no allocation, and the same memory every round.
  static void undo(Change /*kind*/, std::vector<Heap>& queues,
                   const Heap& prototype, const std::vector<int>& /*keys*/) {
    for (Heap& q : queues) {
      q = prototype;
    }
  }
};

template <> struct Adapter<Tree> {
  // Largest first too, each key placed at once without the descent from the
  // root: the same tree, sooner.
  static Tree filled(std::size_t n) {
    Tree q;
    for (std::size_t i = n; i > 0; --i) {
      q.emplace_hint(q.begin(), heldKey(i - 1));
    }
    return q;
  }
  static void push(Tree& q, int key) { q.insert(key); } // behind its equals
  static int top(const Tree& q) { return *q.begin(); }
  static void pop(Tree& q) { q.erase(q.begin()); }

  // The round's nodes are found from their keys; the prototype is not needed.
  static void undo(Change kind, std::vector<Tree>& queues,
                   const Tree& /*prototype*/, const std::vector<int>& keys) {
    const std::size_t opsPerQueue = keys.size() / queues.size();
    switch (kind) {
    case Change::InsertLarger:
      for (Tree& q : queues) {
        for (std::size_t i = 0; i < opsPerQueue; ++i) {
          q.erase(std::prev(q.end()));
        }
      }
      break;
    case Change::InsertSmaller:
      for (Tree& q : queues) {
        for (std::size_t i = 0; i < opsPerQueue; ++i) {
          q.erase(q.begin());
        }
      }
      break;
    case Change::InsertRandom:
      // The new keys are odd, so find() names a node the round added.
      for (std::size_t k = 0; k < keys.size(); ++k) {
        Tree& q = queues[k % queues.size()];
        q.erase(q.find(keys[k]));
      }
      break;
    case Change::RemoveMin:
      for (Tree& q : queues) {
        for (std::size_t i = opsPerQueue; i > 0; --i) {
          q.emplace_hint(q.begin(), heldKey(i - 1));
        }
      }
      break;
    }
  }
};

// True when `a` and `b` hold the same keys; drains copies of both, so it is
// for checks, never for timed code.
template <class Q> bool sameKeys(Q a, Q b) {
  while (!a.empty() && !b.empty()) {
    if (Adapter<Q>::top(a) != Adapter<Q>::top(b)) {
      return false;
    }
    Adapter<Q>::pop(a);
    Adapter<Q>::pop(b);
  }
  return a.empty() && b.empty();
}

template <class Q>
bool allEqual(const std::vector<Q>& queues, const Q& prototype) {
  return std::all_of(queues.begin(), queues.end(), [&prototype](const Q& q) {
    return sameKeys(q, prototype);
  });
}

// `count` queues of n keys each, each built by filled() rather than copy
// constructed: a copy-constructed vector allocates only what it copies, so a
// copied heap would lose the room filled() gave it.
template <class Q>
std::vector<Q> freshQueues(std::size_t count, std::size_t n) {
  std::vector<Q> queues;
  queues.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    queues.push_back(Adapter<Q>::filled(n));
  }
  return queues;
}

// Like freshQueues(), but the nodes of all the queues together lie in
// shuffled order, as in a program that has long allocated and freed: they are
// the chunks of a NodePool, which hands them out in shuffled order whatever
// order malloc would. Returns no queues unless every node came from the pool
// and under one list step in eight, from a key to the next, stays within a
// cache line.
std::vector<ListPriorityQueue> shuffledQueues(std::size_t count,
                                              std::size_t n) {
  std::vector<ListPriorityQueue> queues(count);
  NodePool pool(count * n, 54321);
  std::size_t nearSteps = 0;
  allocateFrom(pool, [&queues, &nearSteps, n] {
    for (ListPriorityQueue& q : queues) {
      std::uintptr_t previousNode = 0;
      for (std::size_t i = n; i > 0; --i) {
        q.insert(heldKey(i - 1));
        // Each key goes in at the front: min() names the node just allocated.
        const auto node = reinterpret_cast<std::uintptr_t>(&q.min());
        const std::uintptr_t step =
            node > previousNode ? node - previousNode : previousNode - node;
        nearSteps += i < n && step < 64 ? 1 : 0;
        previousNode = node;
      }
    }
  });
  if (pool.handedOut() != count * n || pool.misses() != 0 ||
      8 * nearSteps >= count * (n - 1)) {
    queues.clear();
  }
  return queues;
}

// The keys of the `count` operations of a round on queues of n keys, in order.
std::vector<int> keysFor(Change kind, std::size_t n, std::size_t count) {
  std::vector<int> keys(count);
  std::mt19937 random(12345); // fixed, so that runs compare
  std::uniform_int_distribution<int> gap(0, static_cast<int>(n));
  for (std::size_t i = 0; i < count; ++i) {
    switch (kind) {
    case Change::InsertLarger:
      keys[i] = heldKey(n + i);
      break;
    case Change::InsertSmaller:
      keys[i] = -1 - static_cast<int>(i);
      break;
    case Change::InsertRandom:
      keys[i] = 2 * gap(random) - 1;
      break;
    case Change::RemoveMin:
      break;
    }
  }
  return keys;
}

// Where the nodes of the timed queues lie in memory.
enum class Nodes : std::uint8_t {
  InOrder,  // in allocation order, as in a freshly built queue
  Shuffled, // in shuffled order, as in a long-lived list: shuffledQueues()
};

// Times the change `kind` at queue size
// n, in rounds of kOpsPerRound operations with the timer paused between them:
// a pause costs two system calls, part of which is charged to the operations
// around it, the same share at every n. In a round each of the queues takes
// k = min(n/4, kOpsPerRound) operations, starting k/2 keys short of n for
// insertions or beyond it for removals, so that its size stays within n/8 of
// n and averages n, within half a key; for small n several queues take turns.
// Between rounds the adapter's undo() returns every queue to its prototype.
template <class Q, Change kind>
void timeChanges(benchmark::State& state, Nodes nodes) {
  using Structure = Adapter<Q>;
  constexpr std::size_t kOpsPerRound = 512;
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::size_t opsPerQueue =
      std::max<std::size_t>(1, std::min(n / 4, kOpsPerRound));
  const std::size_t queueCount = kOpsPerRound / opsPerQueue;
  constexpr bool removals = kind == Change::RemoveMin;
  const std::size_t startSize =
      removals ? n + opsPerQueue / 2 : n - opsPerQueue / 2;
  // Queue q's operation i takes roundKeys[i * queueCount + q].
  const std::vector<int> roundKeys =
      keysFor(kind, startSize, opsPerQueue * queueCount);
  mergeFreedMemory();
  const Q prototype = Structure::filled(startSize);
  std::vector<Q> queues;
  if constexpr (std::is_same_v<Q, ListPriorityQueue>) {
    queues = nodes == Nodes::Shuffled ? shuffledQueues(queueCount, startSize)
                                      : freshQueues<Q>(queueCount, startSize);
  } else {
    queues = freshQueues<Q>(queueCount, startSize);
  }
  if (queues.empty()) {
    state.SkipWithError("the nodes were not shuffled");
    return;
  }

  const auto operate = [](Q& queue, int key) {
    if constexpr (kind == Change::RemoveMin) {
      Structure::pop(queue);
    } else {
      Structure::push(queue, key);
    }
  };
#ifndef NDEBUG
  // Debug builds, whose timings mean nothing, check the queues as built and
  // rehearse one round untimed, so that every case's undo is checked at every
  // n however few iterations the run then gives it.
  assert(allEqual(queues, prototype));
  for (std::size_t k = 0; k < roundKeys.size(); ++k) {
    operate(queues[k % queueCount], roundKeys[k]);
  }
  Structure::undo(kind, queues, prototype, roundKeys);
  assert(allEqual(queues, prototype));
#endif

  std::size_t queueIndex = 0; // the queue the next operation goes to
  std::size_t keyIndex = 0;   // the next operation's place in roundKeys
  for (auto _ : state) {
    operate(queues[queueIndex], roundKeys[keyIndex]);
    benchmark::DoNotOptimize(queues[queueIndex]);
    ++keyIndex;
    if (++queueIndex == queueCount) {
      queueIndex = 0;
      if (keyIndex == roundKeys.size()) {
        state.PauseTiming();
        Structure::undo(kind, queues, prototype, roundKeys);
        // Debug builds only: the check's copies take and free nodes of their
        // own.
        assert(allEqual(queues, prototype));
        keyIndex = 0;
        state.ResumeTiming();
      }
    }
  }
  state.SetComplexityN(state.range(0));
}

template <class Q> void insertLarger(benchmark::State& state) {
  timeChanges<Q, Change::InsertLarger>(state, Nodes::InOrder);
}

// The same into lists whose nodes were allocated in shuffled order.
void insertLargerShuffled(benchmark::State& state) {
  timeChanges<ListPriorityQueue, Change::InsertLarger>(state, Nodes::Shuffled);
}

template <class Q> void insertSmaller(benchmark::State& state) {
  timeChanges<Q, Change::InsertSmaller>(state, Nodes::InOrder);
}

template <class Q> void insertRandom(benchmark::State& state) {
  timeChanges<Q, Change::InsertRandom>(state, Nodes::InOrder);
}

template <class Q> void removeMin(benchmark::State& state) {
  timeChanges<Q, Change::RemoveMin>(state, Nodes::InOrder);
}

// Reads the minimum's value. The queue counts as changed in every iteration,
// so the value is read again each time rather than once; it goes into a sum,
// because a key kept only by DoNotOptimize() need not be loaded at all (a
// compiler may hand the asm the key's place in the queue instead).
template <class Q> void min(benchmark::State& state) {
  mergeFreedMemory();
  Q q = Adapter<Q>::filled(static_cast<std::size_t>(state.range(0)));
  unsigned sum = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(q);
    sum += static_cast<unsigned>(Adapter<Q>::top(q));
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}

// ListPriorityQueue::print(), which the other structures have no counterpart
// of, into a stream whose buffer keeps nothing. One untimed listing first, so
// that the nodes the copies take are in place before the clock runs. The queue
// is not const: DoNotOptimize() then takes it as changed in every iteration,
// so that each listing reads the keys anew.
void print(benchmark::State& state) {
  mergeFreedMemory();
  ListPriorityQueue q = Adapter<ListPriorityQueue>::filled(
      static_cast<std::size_t>(state.range(0)));
  NullBuf nothing;
  std::ostream sink(&nothing);
  q.print(sink);
  for (auto _ : state) {
    q.print(sink);
    benchmark::DoNotOptimize(q);
  }
  state.SetComplexityN(state.range(0));
}

// The compiler that built the timed code, with its version, for the results'
// context: Google Benchmark records only how its own library was built.
std::string compiler() {
#if defined(__clang__)
  std::string name = "clang++ " __clang_version__;
#elif defined(__GNUC__)
  std::string name = "g++ " __VERSION__;
#else
  std::string name = "unknown";
#endif
  while (!name.empty() && name.back() == ' ') { // clang's version ends so
    name.pop_back();
  }
  return name;
}

// The spread of a case's repetitions, beside Google Benchmark's mean, median
// and standard deviation.
double minOf(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
double maxOf(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

// Every case, named OPERATION/STRUCTURE, with the cost it is fitted to: the
// queue's the one its header promises, the peers' whichever curve Google
// Benchmark finds closest, since their costs are what the comparison shows.
// The shuffled case has none: a step along its list costs more each time the
// shuffled nodes outgrow another cache, which no single curve describes.
struct Case {
  const char* name;
  void (*run)(benchmark::State&);
  benchmark::BigO fit;
};

// The sizes measured; the tables, the figure and the claims' sizes follow
// from the results.
constexpr std::int64_t smallestSize = 8;
constexpr std::int64_t largestSize = 1 << 16;

// The benchmark's own flags, taken out of the arguments before Google
// Benchmark reads them.
struct Flags {
  std::int64_t largestN = largestSize;
  double minSeconds = 0.05;
  std::string error; // set for a value out of its range
};

Flags takeFlags(int& argc, char** argv) {
  constexpr std::string_view largestFlag = "--largest_n=";
  constexpr std::string_view secondsFlag = "--min_seconds=";
  Flags flags;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    char* end = nullptr;
    if (arg.substr(0, largestFlag.size()) == largestFlag) {
      const std::string value(arg.substr(largestFlag.size()));
      flags.largestN = std::strtoll(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || flags.largestN < smallestSize ||
          flags.largestN > largestSize) {
        flags.error = "--largest_n takes a whole number from " +
                      std::to_string(smallestSize) + " to " +
                      std::to_string(largestSize) + "\n";
      }
    } else if (arg.substr(0, secondsFlag.size()) == secondsFlag) {
      const std::string value(arg.substr(secondsFlag.size()));
      flags.minSeconds = std::strtod(value.c_str(), &end);
      // At most a minute: a case that long is a typo, not a measurement.
      if (value.empty() || *end != '\0' || !(flags.minSeconds > 0) ||
          flags.minSeconds > 60) {
        flags.error = "--min_seconds takes a number of seconds, more than 0 "
                      "and at most 60\n";
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return flags;
}

} // namespace

// Memory that free() takes back stays with the process, and large blocks come
// from the same heap as small ones: otherwise a case that grows the heap
// after glibc has handed pages back would be charged for faulting them in.
int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, -1);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the largest glibc accepts
  benchmark::AddCustomContext("compiler", compiler());
  // The timed code's build type, as bench/CMakeLists.txt defines it.
  benchmark::AddCustomContext("build_type", LISTPRIORITYQUEUE_BUILD_TYPE);
  const Flags flags = takeFlags(argc, argv);
  if (!flags.error.empty()) {
    std::fputs(flags.error.c_str(), stderr);
    return 1;
  }
  const std::array<Case, 17> cases{{
      {"insertLarger/ListPriorityQueue", insertLarger<ListPriorityQueue>,
       benchmark::oN},
      {"insertLarger/Heap", insertLarger<Heap>, benchmark::oAuto},
      {"insertLarger/Tree", insertLarger<Tree>, benchmark::oAuto},
      {"insertLargerShuffled/ListPriorityQueue", insertLargerShuffled,
       benchmark::oNone},
      {"insertSmaller/ListPriorityQueue", insertSmaller<ListPriorityQueue>,
       benchmark::o1},
      {"insertSmaller/Heap", insertSmaller<Heap>, benchmark::oAuto},
      {"insertSmaller/Tree", insertSmaller<Tree>, benchmark::oAuto},
      {"insertRandom/ListPriorityQueue", insertRandom<ListPriorityQueue>,
       benchmark::oN},
      {"insertRandom/Heap", insertRandom<Heap>, benchmark::oAuto},
      {"insertRandom/Tree", insertRandom<Tree>, benchmark::oAuto},
      {"min/ListPriorityQueue", min<ListPriorityQueue>, benchmark::o1},
      {"min/Heap", min<Heap>, benchmark::oAuto},
      {"min/Tree", min<Tree>, benchmark::oAuto},
      {"removeMin/ListPriorityQueue", removeMin<ListPriorityQueue>,
       benchmark::o1},
      {"removeMin/Heap", removeMin<Heap>, benchmark::oAuto},
      {"removeMin/Tree", removeMin<Tree>, benchmark::oAuto},
      {"print/ListPriorityQueue", print, benchmark::oN},
  }};
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark(c.name, c.run)
        ->RangeMultiplier(4)
        ->Range(smallestSize, flags.largestN)
        ->MinTime(flags.minSeconds)
        ->Complexity(c.fit)
        ->ComputeStatistics("min", minOf)
        ->ComputeStatistics("max", maxOf);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
