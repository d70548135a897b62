// Measures ListPriorityQueue beside the structures a user would pick instead,
// a binary heap (std::priority_queue) and a balanced tree (std::multiset), by
// the field's workloads: the hold model (Jones, CACM 1986), in which a queue
// of steady size n takes, per operation, its minimum out and that key plus a
// random increment back in; up/down (Ronngren and Ayani, 1997), n insertions
// then n removals; insertions of new minima among a share of strays; and the
// bytes each structure holds per key. Every case is named
// WORKLOAD/STRUCTURE/n and gives its time per operation; the memory cases
// give bytes per key, in the counter bytes_per_key. The three structures take
// the same keys in the same order.
//
// Google Benchmark's own flags run it, and two of its own: --largest_n=N stops
// the sizes at N (from smallestSize to largestSize), and --min_seconds=S times
// each case for at least S seconds (0.03 without it), for a quick run of every
// case. The time is set per case rather than by --benchmark_min_time, whose
// value one release of the library refuses with a unit and the next warns of
// without one; it adds "/min_time:S" to every case's name.

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <numeric>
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
#include "allocation_tally.h"

namespace {

using Heap = std::priority_queue<int, std::vector<int>, std::greater<int>>;
using Tree = std::multiset<int>;

// Merges the small chunks that free() keeps in glibc's fast bins for reuse, so
// that the next allocations are mostly cut in address order from large free
// blocks (the few chunks in the per-thread cache stay as they are): mallopt()
// does that merge before it sets anything, and M_PERTURB 0 is the default, so
// the call changes nothing else unless MALLOC_PERTURB_ was set. malloc_trim()
// would merge too, but hands the pages back to the kernel, and the timed
// operations would then pay to fault them in. Every case calls it before it
// builds its queues, so that they are laid out alike whatever the cases before
// it left behind; the memory cases do not, so that they count a queue's
// blocks as a program's allocator, with its history, hands them out.
void mergeFreedMemory() { mallopt(M_PERTURB, 0); }

// A number uniform on [0, 1), from the generator's raw output: the standard
// library's distributions may differ between implementations, and every
// build must time the same keys.
double uniform01(std::mt19937& random) {
  return (static_cast<double>(random()) + 0.5) / 4294967296.0;
}

// A key uniform on [low, high), as above.
std::int64_t uniformIn(std::mt19937& random, std::int64_t low,
                       std::int64_t high) {
  return low + static_cast<std::int64_t>(uniform01(random) *
                                         static_cast<double>(high - low));
}

// One adapter per structure: filled(sorted) builds a queue of the ascending
// keys `sorted`, its nodes in memory in the order they were allocated; push,
// top and pop are the timed operations; undo(queues, prototype, keys) returns
// every queue of a round to the keys of `prototype` after queue q's operation
// i inserted keys[i * queues.size() + q].
template <class Q> struct Adapter;

template <> struct Adapter<ListPriorityQueue> {
  // Largest first, so that every insertion is at the front.
  static ListPriorityQueue filled(const std::vector<int>& sorted) {
    ListPriorityQueue q;
    for (auto key = sorted.rbegin(); key != sorted.rend(); ++key) {
      q.insert(*key);
    }
    return q;
  }
  static void push(ListPriorityQueue& q, int key) { q.insert(key); }
  static int top(const ListPriorityQueue& q) { return q.min(); }
  static void pop(ListPriorityQueue& q) { q.removeMin(); }

  // A list gives up no node from its middle, so the queues are rebuilt.
  // Recycled one by one, freed nodes would scatter the rebuilt lists further
  // each round, so they are merged back into large blocks first. The nodes of
  // `nextRoundNodes` are cut first and freed last, so that the next round's
  // insertions get recycled nodes, as in the other structures.
  static void undo(std::vector<ListPriorityQueue>& queues,
                   const std::vector<int>& sorted,
                   const std::vector<int>& keys) {
    for (ListPriorityQueue& q : queues) {
      q = ListPriorityQueue();
    }
    mergeFreedMemory();
    const std::list<int> nextRoundNodes(keys.size());
    for (ListPriorityQueue& q : queues) {
      q = filled(sorted);
    }
  }
};

template <> struct Adapter<Heap> {
  // Ascending keys are a heap already. Room to grow: a vector reallocating
  // inside a timed push would charge that one push for copying the array.
  static Heap filled(const std::vector<int>& sorted) {
    std::vector<int> keys;
    keys.reserve(2 * sorted.size());
    keys.assign(sorted.begin(), sorted.end());
    return Heap(std::greater<int>(), std::move(keys));
  }
  static void push(Heap& q, int key) { q.push(key); }
  static int top(const Heap& q) { return q.top(); }
  static void pop(Heap& q) { q.pop(); }

  // Copy assignment copies the array into the queue's own buffer, which
  // filled() made large enough: no allocation, the same memory every round.
  static void undo(std::vector<Heap>& queues, const std::vector<int>& sorted,
                   const std::vector<int>& /*keys*/) {
    const Heap prototype = filled(sorted);
    for (Heap& q : queues) {
      q = prototype;
    }
  }
};

template <> struct Adapter<Tree> {
  // Largest first, each key placed at once without the descent from the root.
  static Tree filled(const std::vector<int>& sorted) {
    Tree q;
    for (auto key = sorted.rbegin(); key != sorted.rend(); ++key) {
      q.emplace_hint(q.begin(), *key);
    }
    return q;
  }
  static void push(Tree& q, int key) { q.insert(key); } // behind its equals
  static int top(const Tree& q) { return *q.begin(); }
  static void pop(Tree& q) { q.erase(q.begin()); }

  // Each node the round added is found by its key and freed.
  static void undo(std::vector<Tree>& queues,
                   const std::vector<int>& /*sorted*/,
                   const std::vector<int>& keys) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      Tree& q = queues[k % queues.size()];
      q.erase(q.find(keys[k]));
    }
  }
};

// The keys of `q` in the order they leave; drains a copy, so it is for
// checks, never for timed code.
template <class Q> std::vector<int> drained(Q q) {
  std::vector<int> keys;
  while (!q.empty()) {
    keys.push_back(Adapter<Q>::top(q));
    Adapter<Q>::pop(q);
  }
  return keys;
}

// The hold model's increments. Each has mean M = 64 n but the last, so that n
// keys spread over some 64 n values and rarely tie.
enum class Increments : std::uint8_t {
  Exponential, // mean M, cut at 20 M (a draw in some 500 million)
  Uniform,     // on [0, 2 M)
  Bimodal,     // 9 in 10 on [0, M/5), 1 in 10 on [8.2 M, 10 M): mean M
  EqualKeys,   // on {0, 1, 2, 3}: n keys share four values
};

constexpr std::int64_t kMeanPerKey = 64;
// The increments a case draws once; its holds cycle through them. So many
// that no branch predictor learns the cycle: a small queue forgets its start
// within a few holds, and would otherwise repeat its branches with the
// increments.
constexpr std::size_t kIncrements = 1 << 16;

std::int64_t meanIncrement(std::size_t n) {
  return kMeanPerKey * static_cast<std::int64_t>(n);
}

// The largest increment `kind` draws at size n.
std::int64_t largestIncrement(Increments kind, std::size_t n) {
  switch (kind) {
  case Increments::Exponential:
    return 20 * meanIncrement(n);
  case Increments::Uniform:
  case Increments::Bimodal:
    return 10 * meanIncrement(n);
  case Increments::EqualKeys:
    break;
  }
  return 3;
}

std::int64_t drawIncrement(Increments kind, std::size_t n,
                           std::mt19937& random) {
  const std::int64_t mean = meanIncrement(n);
  switch (kind) {
  case Increments::Exponential:
    return static_cast<std::int64_t>(
        std::min(-std::log(1 - uniform01(random)), 20.0) *
        static_cast<double>(mean));
  case Increments::Uniform:
    return uniformIn(random, 0, 2 * mean);
  case Increments::Bimodal:
    return uniform01(random) < 0.9
               ? uniformIn(random, 0, mean / 5)
               : uniformIn(random, 41 * mean / 5, 10 * mean);
  case Increments::EqualKeys:
    break;
  }
  return uniformIn(random, 0, 4);
}

// Where every structure's holds start at size n: the keys of a queue in the
// model's steady state, made by n holds on a heap after n keys drawn from 0,
// and shifted to start at 0; and the increments the timed holds take.
struct HoldStart {
  std::vector<int> sorted;
  std::vector<int> increments;
};

HoldStart holdStart(Increments kind, std::size_t n) {
  std::mt19937 random(12345); // fixed, so that runs compare
  std::priority_queue<std::int64_t, std::vector<std::int64_t>,
                      std::greater<std::int64_t>>
      warm;
  for (std::size_t i = 0; i < n; ++i) {
    warm.push(drawIncrement(kind, n, random));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t now = warm.top();
    warm.pop();
    warm.push(now + drawIncrement(kind, n, random));
  }
  HoldStart start;
  const std::int64_t now = warm.top();
  while (!warm.empty()) {
    start.sorted.push_back(static_cast<int>(warm.top() - now));
    warm.pop();
  }
  for (std::size_t i = 0; i < kIncrements; ++i) {
    start.increments.push_back(
        static_cast<int>(drawIncrement(kind, n, random)));
  }
#ifndef NDEBUG
  // Debug builds hold the draws to the distribution named: their mean, their
  // range, and the bimodal one's share in its lower mode.
  const double mean =
      static_cast<double>(std::accumulate(
          start.increments.begin(), start.increments.end(), std::int64_t{0})) /
      static_cast<double>(kIncrements);
  const double wanted = kind == Increments::EqualKeys
                            ? 1.5
                            : static_cast<double>(meanIncrement(n));
  assert(std::abs(mean / wanted - 1) < 0.05);
  assert(std::all_of(start.increments.begin(), start.increments.end(),
                     [kind, n](int increment) {
                       return increment >= 0 &&
                              increment <= largestIncrement(kind, n);
                     }));
  if (kind == Increments::Bimodal) {
    const auto lower = std::count_if(
        start.increments.begin(), start.increments.end(),
        [n](int increment) { return increment < meanIncrement(n) / 5; });
    assert(std::abs(static_cast<double>(lower) / kIncrements - 0.9) < 0.01);
  }
#endif
  return start;
}

// The starts each size and distribution needs, made once for the three
// structures.
class HoldStarts {
public:
  const HoldStart& at(Increments kind, std::size_t n) {
    auto [where, added] = starts_.try_emplace({kind, n});
    if (added) {
      where->second = holdStart(kind, n);
    }
    return where->second;
  }

private:
  std::map<std::pair<Increments, std::size_t>, HoldStart> starts_;
};

// `q` with every key less `offset`: built anew, its nodes in order.
template <class Q> Q rebased(const Q& q, int offset) {
  std::vector<int> keys = drained(q);
  for (int& key : keys) {
    key -= offset;
  }
  return Adapter<Q>::filled(keys);
}

// The hold model: each operation takes the minimum out and puts it back plus
// the next increment. The keys rise with every hold; before the minimum
// passes `limit`, past which a key plus an increment might not fit an int,
// the queue is rebuilt with its keys less the minimum, the timer paused.
template <class Q> struct Holds {
  Q queue;
  int limit;
  std::size_t next = 0; // the next increment's place

  void hold(benchmark::State* state, const std::vector<int>& increments) {
    int now = Adapter<Q>::top(queue);
    if (now > limit) {
      if (state != nullptr) {
        state->PauseTiming();
      }
      queue = rebased(queue, now);
      now = 0;
      if (state != nullptr) {
        state->ResumeTiming();
      }
    }
    Adapter<Q>::pop(queue);
    Adapter<Q>::push(queue, now + increments[next]);
    next = (next + 1) % increments.size();
  }
};

template <class Q>
void hold(benchmark::State& state, Increments kind, HoldStarts& starts) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const HoldStart& start = starts.at(kind, n);
  const int limit = static_cast<int>(INT_MAX - largestIncrement(kind, n));
#ifndef NDEBUG
  // Debug builds, whose timings mean nothing, rehearse 4 n holds untimed
  // against a model that never rebases. The minimum rises by about a mean
  // increment in n holds, so the rehearsal rebases a few times.
  {
    const int often =
        kind == Increments::EqualKeys ? 2 : static_cast<int>(meanIncrement(n));
    Holds<Q> rehearsed{Adapter<Q>::filled(start.sorted), often, 0};
    std::multiset<std::int64_t> model(start.sorted.begin(), start.sorted.end());
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < 4 * n; ++i) {
      const int before = Adapter<Q>::top(rehearsed.queue);
      const std::int64_t now = *model.begin();
      model.erase(model.begin());
      model.insert(now + start.increments[rehearsed.next]);
      rehearsed.hold(nullptr, start.increments);
      assert(before + offset == now);
      offset += before > rehearsed.limit ? before : 0;
    }
    const std::vector<int> keys = drained(rehearsed.queue);
    assert(std::equal(keys.begin(), keys.end(), model.begin(), model.end(),
                      [offset](int key, std::int64_t modelled) {
                        return key + offset == modelled;
                      }));
  }
#endif
  mergeFreedMemory();
  Holds<Q> holds{Adapter<Q>::filled(start.sorted), limit, 0};
  for (auto _ : state) {
    holds.hold(&state, start.increments);
  }
  benchmark::DoNotOptimize(holds.queue);
}

// Up/down: n random keys in, then n minima out, as one iteration; its time is
// per operation, by the counter "ops". Each cycle takes the next n keys of a
// pool of at least 65,536, so that a small queue's cycles do not repeat the
// same branches for a predictor to learn.
template <class Q> void upDown(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 random(12345); // fixed, so that runs compare
  std::vector<int> pool(n * (((std::size_t{1} << 16) + n - 1) / n));
  for (int& key : pool) {
    key = static_cast<int>(uniformIn(random, 0, meanIncrement(n)));
  }
  mergeFreedMemory();
  Q queue{};
  std::size_t first = 0; // the cycle's first key in the pool
  // One cycle, each minimum handed to took() as it leaves.
  const auto cycle = [&queue, &pool, &first, n](auto&& took) {
    for (std::size_t i = first; i < first + n; ++i) {
      Adapter<Q>::push(queue, pool[i]);
    }
    for (std::size_t i = 0; i < n; ++i) {
      took(Adapter<Q>::top(queue));
      Adapter<Q>::pop(queue);
    }
    first = (first + n) % pool.size();
  };
#ifndef NDEBUG
  // Debug builds run the cycles through the whole pool and once more, each
  // handing back its own keys in order.
  for (std::size_t c = 0; c <= pool.size() / n; ++c) {
    const auto window = pool.begin() + static_cast<std::ptrdiff_t>(first);
    std::vector<int> sorted(window, window + static_cast<std::ptrdiff_t>(n));
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> out;
    cycle([&out](int key) { out.push_back(key); });
    assert(out == sorted && queue.empty());
  }
  first = 0;
#endif
  unsigned sum = 0;
  for (auto _ : state) {
    cycle([&sum](int key) { sum += static_cast<unsigned>(key); });
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ops"] = static_cast<double>(2 * n);
}

// New minima, one key in `period` a stray, uniform over the gaps between the
// held keys, timed as rounds of insertions, one round an iteration: its time
// is per insertion, by the counter "ops", and is the round's own, by a steady
// clock around its insertions (Google Benchmark's manual time), so that the
// work between rounds costs the timed operations nothing. In a round each of
// the queues takes k = min(n/4, 4,096) keys, starting k/2 keys short of n, so
// that its size stays within n/8 of n and averages n; for n below 4,096
// several queues take turns, 1,024 keys a round in all. Between rounds the
// adapter's undo() returns every queue to the held keys, which are even: the
// strays are odd. Each round draws anew which of its keys stray, as many as
// its share, and where to: no branch predictor learns a round, and every
// queue meets strays.
template <class Q>
void frontStrays(benchmark::State& state, std::size_t period) {
  using Structure = Adapter<Q>;
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::size_t opsPerQueue =
      std::max<std::size_t>(1, std::min<std::size_t>(n / 4, 4096));
  const std::size_t queueCount = std::max<std::size_t>(1, 1024 / opsPerQueue);
  const std::size_t startSize = n - opsPerQueue / 2;
  std::vector<int> sorted(startSize);
  for (std::size_t i = 0; i < startSize; ++i) {
    sorted[i] = static_cast<int>(2 * i);
  }
  std::mt19937 random(12345); // fixed, so that runs compare
  // Queue q's insertion i takes keys[i * queueCount + q].
  std::vector<int> keys(opsPerQueue * queueCount);
  const std::size_t strays = (keys.size() + period / 2) / period;
  std::vector<std::size_t> places(keys.size());
  const auto drawKeys = [&] {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      keys[k] = -1 - static_cast<int>(k);
      places[k] = k;
    }
    // The strays' places: the first `strays` of a partial shuffle.
    for (std::size_t i = 0; i < strays; ++i) {
      const auto j = static_cast<std::size_t>(
          uniformIn(random, static_cast<std::int64_t>(i),
                    static_cast<std::int64_t>(keys.size())));
      std::swap(places[i], places[j]);
      keys[places[i]] = static_cast<int>(
          2 * uniformIn(random, 0, static_cast<std::int64_t>(startSize) + 1) -
          1);
    }
  };
  mergeFreedMemory();
  std::vector<Q> queues;
  queues.reserve(queueCount);
  for (std::size_t q = 0; q < queueCount; ++q) {
    queues.push_back(Structure::filled(sorted));
  }
  for (auto _ : state) {
    drawKeys();
    const auto begin = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < opsPerQueue; ++i) {
      for (std::size_t q = 0; q < queueCount; ++q) {
        Structure::push(queues[q], keys[i * queueCount + q]);
      }
    }
    benchmark::ClobberMemory();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    Structure::undo(queues, sorted, keys);
    // Debug builds, whose timings mean nothing, check every restore.
    assert(std::all_of(queues.begin(), queues.end(),
                       [&sorted](const Q& q) { return drained(q) == sorted; }));
  }
  state.counters["ops"] = static_cast<double>(keys.size());
}

// The bytes a queue of n keys holds from the allocator, per key, in the
// counter "bytes_per_key": the keys pushed one by one, as a user fills a
// queue, each a new minimum so that the list's fill takes O(n).
template <class Q> void memory(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  double bytesPerKey = 0;
  for (auto _ : state) {
    Q queue{};
    const AllocationTally tally = tallied([&queue, n] {
      for (std::size_t i = n; i > 0; --i) {
        Adapter<Q>::push(queue, static_cast<int>(i));
      }
    });
    // Debug builds: a node per key in the list and the tree, one array in
    // the heap, each block at least what it holds: a key and two links in a
    // list's node, three in a tree's.
    assert(tally.blocks ==
           (std::is_same_v<Q, Heap> ? 1 : static_cast<std::ptrdiff_t>(n)));
    const std::size_t links = std::is_same_v<Q, Heap>   ? 0
                              : std::is_same_v<Q, Tree> ? 3
                                                        : 2;
    assert(tally.held >= static_cast<std::ptrdiff_t>(
                             n * (sizeof(int) + links * sizeof(void*))));
    bytesPerKey = static_cast<double>(tally.held) / static_cast<double>(n);
    benchmark::DoNotOptimize(queue);
  }
  state.counters["bytes_per_key"] = bytesPerKey;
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

// The sizes measured, the powers of four from the smallest to the largest;
// the tables, the figure and the claims' sizes follow from the results.
constexpr std::int64_t smallestSize = 16;
constexpr std::int64_t largestSize = 1 << 20;
// Every key a hold makes fits an int, with a third of the room left for the
// minimum to rise in before the queue is rebased.
static_assert(20 * kMeanPerKey * largestSize <= INT_MAX / 3 * 2);
// Where the list's cases stop: each of its operations walks the list, and
// past these sizes one repetition of a case would outlast the whole run's
// share of it. Its front insertions stop there with the others, whose undo
// copies every queue per round.
constexpr std::int64_t largestListHold = 1 << 16;
constexpr std::int64_t largestListUpDown = 1 << 12;
// Up/down for the others, and the front insertions, stop where they give no
// new shape but cost the run most.
constexpr std::int64_t largestUpDown = 1 << 16;
constexpr std::int64_t largestFront = 1 << 16;

// The benchmark's own flags, taken out of the arguments before Google
// Benchmark reads them.
struct Flags {
  std::int64_t largestN = largestSize;
  double minSeconds = 0.03;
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

// A case: its name, what it runs, and the largest size it runs at.
struct Case {
  std::string name;
  std::function<void(benchmark::State&)> run;
  std::int64_t largest;
  bool once = false;   // one iteration a repetition: a measure, not a time
  bool manual = false; // timed by the case itself, as SetIterationTime()
};

template <class Q>
void addCases(std::vector<Case>& cases, const std::string& structure,
              HoldStarts& starts, bool list) {
  const std::array<std::pair<const char*, Increments>, 4> holds{{
      {"holdExponential", Increments::Exponential},
      {"holdUniform", Increments::Uniform},
      {"holdBimodal", Increments::Bimodal},
      {"holdEqualKeys", Increments::EqualKeys},
  }};
  for (const auto& [name, kind] : holds) {
    cases.push_back({std::string(name) + "/" + structure,
                     [increments = kind, &starts](benchmark::State& state) {
                       hold<Q>(state, increments, starts);
                     },
                     list ? largestListHold : largestSize});
  }
  cases.push_back({"upDown/" + structure, upDown<Q>,
                   list ? largestListUpDown : largestUpDown});
  const std::array<std::pair<const char*, std::size_t>, 3> strays{{
      {"frontStray0.1%", 1000},
      {"frontStray1%", 100},
      {"frontStray10%", 10},
  }};
  for (const auto& [name, period] : strays) {
    cases.push_back({std::string(name) + "/" + structure,
                     [every = period](benchmark::State& state) {
                       frontStrays<Q>(state, every);
                     },
                     largestFront, false, true});
  }
  cases.push_back({"memory/" + structure, memory<Q>, largestSize, true});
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
  HoldStarts starts; // outlives the run, which the cases take it into
  std::vector<Case> cases;
  addCases<ListPriorityQueue>(cases, "ListPriorityQueue", starts, true);
  addCases<Heap>(cases, "Heap", starts, false);
  addCases<Tree>(cases, "Tree", starts, false);
  for (const Case& c : cases) {
    // A C string, which every release of Google Benchmark takes.
    const char* name = c.name.c_str();
    benchmark::internal::Benchmark* registered =
        benchmark::RegisterBenchmark(name, c.run)
            ->RangeMultiplier(4)
            ->Range(smallestSize, std::min(flags.largestN, c.largest))
            ->ComputeStatistics("min", minOf)
            ->ComputeStatistics("max", maxOf);
    if (c.once) {
      registered->Iterations(1);
    } else {
      registered->MinTime(flags.minSeconds);
    }
    if (c.manual) {
      registered->UseManualTime();
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
