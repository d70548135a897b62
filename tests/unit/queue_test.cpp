#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iomanip>
#include <ios>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ListPriorityQueue.h"
#include "print_capture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

struct OrderingCase {
  const char* name;
  std::vector<int> keys; // in insertion order
  const char* listing;   // what print() must write
};

void PrintTo(const OrderingCase& c, std::ostream* os) { *os << c.name; }

class Ordering : public ::testing::TestWithParam<OrderingCase> {};

TEST_P(Ordering, ListsAndDrainsInAscendingOrder) {
  const OrderingCase& c = GetParam();
  ListPriorityQueue queue;
  for (const int& key : c.keys) {
    queue.insert(key);
  }
  const ListPriorityQueue& view = queue;
  EXPECT_EQ(printed(view), c.listing);

  std::vector<int> expected = c.keys;
  std::sort(expected.begin(), expected.end());
  std::vector<int> drained;
  while (!queue.empty()) {
    EXPECT_EQ(queue.size(), expected.size() - drained.size());
    drained.push_back(queue.min());
    queue.removeMin();
  }
  EXPECT_EQ(drained, expected);
  EXPECT_EQ(queue.size(), 0U);
}

// print() is print(std::cout): the same bytes, and no flush either.
TEST_P(Ordering, PrintWritesTheSameBytesToCoutUnflushed) {
  ListPriorityQueue queue;
  for (const int& key : GetParam().keys) {
    queue.insert(key);
  }
  const CoutCapture captured = printedToCout(queue);
  EXPECT_EQ(captured.text, printed(queue));
  EXPECT_EQ(captured.text, GetParam().listing);
  EXPECT_EQ(captured.flushes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Ordering,
    ::testing::Values(
        OrderingCase{"Single", {42}, "42 "},
        OrderingCase{"Descending", {3, 2, 1}, "1 2 3 "},
        OrderingCase{"Ascending", {1, 2, 3}, "1 2 3 "},
        OrderingCase{"NewFrontAndBack", {2, 3, 1, 4}, "1 2 3 4 "},
        OrderingCase{"Mixed", {5, 1, 4, 1, 3, 5}, "1 1 3 4 5 5 "},
        OrderingCase{"Equal", {7, 7, 7}, "7 7 7 "},
        OrderingCase{"Signed", {1, -1}, "-1 1 "},
        // Neighbours at the extremes differ below float's precision, so a
        // comparison through float, or one that wraps, misorders them.
        OrderingCase{"Extremes",
                     {INT_MAX, INT_MIN + 1, INT_MIN, INT_MAX - 1},
                     "-2147483648 -2147483647 2147483646 2147483647 "},
        OrderingCase{"ExtremesAmongOthers",
                     {0, INT_MAX, -1, INT_MIN, 1, INT_MAX - 1, INT_MIN + 1},
                     "-2147483648 -2147483647 -1 0 1 2147483646 2147483647 "}),
    [](const ::testing::TestParamInfo<OrderingCase>& test) {
      return std::string(test.param.name);
    });

TEST(ListPriorityQueueTest, NewQueueIsEmpty) {
  ListPriorityQueue queue;
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(queue.size(), 0U);
  EXPECT_EQ(printed(queue), "");
}

TEST(ListPriorityQueueTest, MinKeepsNamingTheSameKeyAcrossInserts) {
  ListPriorityQueue queue;
  queue.insert(5);
  const int* first = &queue.min();

  queue.insert(5); // an equal key goes behind the first
  queue.insert(9);
  EXPECT_EQ(&queue.min(), first);

  queue.insert(2); // a smaller key becomes the front; the 5 stays put
  EXPECT_EQ(queue.min(), 2);
  EXPECT_EQ(*first, 5);

  queue.removeMin();
  EXPECT_EQ(&queue.min(), first);
  queue.removeMin();
  EXPECT_EQ(queue.min(), 5);
  EXPECT_NE(&queue.min(), first); // now the second 5
}

TEST(ListPriorityQueueTest, PrintRepeatsAndLeavesTheQueueUnchanged) {
  ListPriorityQueue queue;
  queue.insert(3);
  queue.insert(1);
  queue.insert(2);
  const int* minimum = &queue.min();

  EXPECT_EQ(printed(queue), "1 2 3 ");
  EXPECT_EQ(printed(queue), "1 2 3 ");
  EXPECT_EQ(queue.size(), 3U);
  EXPECT_EQ(&queue.min(), minimum);
}

TEST(ListPriorityQueueTest, PrintWritesToItsStreamAloneWithoutFlushing) {
  ListPriorityQueue queue;
  queue.insert(2);
  queue.insert(1);
  RecordingBuf buf;
  std::ostream out(&buf);
  out << "keys: ";
  const ListPriorityQueue& view = queue;
  view.print(out);
  view.print(out);
  EXPECT_EQ(buf.str(), "keys: 1 2 1 2 ");
  EXPECT_EQ(buf.flushes(), 0);
  EXPECT_TRUE(out.good());
}

// print() inserts each key with the stream's own format and changes none of
// it; only the width, which every insertion resets, is used up by the first
// key. An empty queue inserts nothing, so the width is left for the caller.
TEST(ListPriorityQueueTest, PrintWritesInTheStreamsFormatAndKeepsIt) {
  struct FormatCase {
    const char* name;
    std::vector<int> keys;
    void (*format)(std::ostream&);
    const char* listing;
    std::streamsize widthAfter;
  };
  const FormatCase cases[] = {
      {"hex",
       {255, -1, 16},
       [](std::ostream& o) { o << std::hex; },
       "ffffffff 10 ff ",
       0},
      {"hex, showbase, uppercase",
       {255, 16},
       [](std::ostream& o) {
         o << std::hex << std::showbase << std::uppercase;
       },
       "0X10 0XFF ",
       0},
      {"showpos",
       {16, -1, 0},
       [](std::ostream& o) { o << std::showpos; },
       "-1 +0 +16 ",
       0},
      {"setw and fill: the first key alone",
       {3, 10, 2},
       [](std::ostream& o) { o << std::setfill('*') << std::setw(4); },
       "***2 3 10 ",
       0},
      {"setw, left",
       {7, 8},
       [](std::ostream& o) { o << std::left << std::setw(3); },
       "7   8 ",
       0},
      {"setw on an empty queue",
       {},
       [](std::ostream& o) { o << std::setw(6); },
       "",
       6},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListPriorityQueue queue;
    for (const int key : c.keys) {
      queue.insert(key);
    }
    std::ostringstream out;
    out.precision(3);
    c.format(out);
    const std::ios_base::fmtflags flags = out.flags();
    const char fill = out.fill();
    queue.print(out);
    EXPECT_EQ(out.str(), c.listing);
    EXPECT_EQ(out.flags(), flags);
    EXPECT_EQ(out.fill(), fill);
    EXPECT_EQ(out.precision(), 3);
    EXPECT_EQ(out.width(), c.widthAfter);
  }
}

// size() counts past what 16 bits hold. New minima only, so that the inserts
// cost O(1) each, even in the sanitized and valgrind runs.
TEST(ListPriorityQueueTest, SizeCountsBeyond65535Keys) {
  constexpr std::size_t kKeys = 70000;
  ListPriorityQueue queue;
  for (std::size_t i = 1; i <= kKeys; ++i) {
    queue.insert(-static_cast<int>(i));
    ASSERT_EQ(queue.size(), i);
  }
  EXPECT_FALSE(queue.empty());
  EXPECT_EQ(queue.min(), -static_cast<int>(kKeys));
  for (std::size_t i = kKeys; i > 0; --i) {
    ASSERT_EQ(queue.size(), i);
    queue.removeMin();
  }
  EXPECT_TRUE(queue.empty());
}

TEST(ListPriorityQueueTest, EmptyMinAndRemoveMinThrowNamingTheCall) {
  ListPriorityQueue queue;
  queue.insert(1);
  queue.removeMin(); // a single key removed leaves the queue empty
  ASSERT_TRUE(queue.empty());

  EXPECT_THAT(
      [&queue] { (void)queue.min(); },
      ThrowsMessage<std::out_of_range>(HasSubstr("ListPriorityQueue::min")));
  EXPECT_THAT([&queue] { queue.removeMin(); },
              ThrowsMessage<std::out_of_range>(
                  HasSubstr("ListPriorityQueue::removeMin")));

  // The failed calls leave a usable, empty queue.
  EXPECT_EQ(queue.size(), 0U);
  queue.insert(4);
  EXPECT_EQ(queue.min(), 4);
}

// A copy holds the source's keys in nodes of its own: afterwards the source
// still holds every key, and changing either queue leaves the other alone.
// Assignment first lets go of the target's own keys.
struct CopyCase {
  const char* name;
  std::vector<int> keys;   // the source's, in insertion order
  bool assign;             // copy assignment, else copy construction
  std::vector<int> target; // assignment: the keys the target held before
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class Copying : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Copying, TheCopyAndTheSourceAreIndependent) {
  const CopyCase& c = GetParam();
  ListPriorityQueue source;
  for (const int key : c.keys) {
    source.insert(key);
  }
  const std::string listing = printed(source);

  ListPriorityQueue target;
  if (c.assign) {
    for (const int key : c.target) {
      target.insert(key);
    }
    target = source;
  } else {
    ListPriorityQueue constructed(source);
    target = std::move(constructed);
  }
  EXPECT_EQ(printed(source), listing) << "the copy took the source's keys";
  EXPECT_EQ(source.size(), c.keys.size());
  EXPECT_EQ(printed(target), listing);
  EXPECT_EQ(target.size(), c.keys.size());
  if (!c.keys.empty()) {
    EXPECT_NE(&target.min(), &source.min()) << "the copy shares nodes";
  }

  source.insert(INT_MIN);
  target.insert(INT_MAX);
  EXPECT_EQ(source.min(), INT_MIN);
  EXPECT_EQ(printed(source), "-2147483648 " + listing);
  EXPECT_EQ(printed(target), listing + "2147483647 ");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Copying,
    ::testing::Values(
        CopyCase{"ConstructFromMany", {2, 1, 7, 1}, false, {}},
        CopyCase{"ConstructFromEmpty", {}, false, {}},
        CopyCase{"AssignToEmpty", {2, 1, 7, 1}, true, {}},
        // The target's smaller keys must not survive the assignment.
        CopyCase{"AssignOverSmallerKeys", {6, 2, 6}, true, {-5, 0, 1, 1}},
        CopyCase{"AssignFromEmpty", {}, true, {3, 2}}),
    [](const ::testing::TestParamInfo<CopyCase>& test) {
      return std::string(test.param.name);
    });

// Assigning a queue to itself keeps every key, whether it is named directly
// or through a reference, as a copy assignment that first lets go of the
// target's keys would lose them.
class SelfAssignment : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(SelfAssignment, KeepsEveryKey) {
  ListPriorityQueue queue;
  for (const int key : GetParam()) {
    queue.insert(key);
  }
  const std::string listing = printed(queue);

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wself-assign-overloaded"
#endif
  queue = queue;
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  EXPECT_EQ(printed(queue), listing) << "queue = queue";
  EXPECT_EQ(queue.size(), GetParam().size());

  const ListPriorityQueue& alias = queue;
  queue = alias;
  EXPECT_EQ(printed(queue), listing) << "queue = alias";
  EXPECT_EQ(queue.size(), GetParam().size());
}

INSTANTIATE_TEST_SUITE_P(Keys, SelfAssignment,
                         ::testing::Values(std::vector<int>{},
                                           std::vector<int>{5},
                                           std::vector<int>{2, 1, 7, 1}));

// Moving steals the list: the moved-to queue holds the very nodes the
// moved-from one held, so min() names the same stored key at the same address
// and every key stays in order. Assignment first lets go of the target's own
// keys. The moved-from queue is left valid, with unspecified keys (as a
// moved-from std::list is): its size() counts the keys it then yields, and it
// takes new ones.
struct MoveCase {
  const char* name;
  std::vector<int> keys;   // the moved queue's, in insertion order
  bool assign;             // move assignment, else move construction
  std::vector<int> target; // assignment: the keys the target held before
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Moving : public ::testing::TestWithParam<MoveCase> {
protected:
  static void fill(ListPriorityQueue& queue, const std::vector<int>& keys) {
    for (const int key : keys) {
      queue.insert(key);
    }
  }

  // The moved-from queue is valid: it yields as many keys as size() says, in
  // order, then is empty and usable.
  static void expectValidAfterMove(ListPriorityQueue& from) {
    const std::size_t held = from.size();
    std::size_t yielded = 0;
    int last = INT_MIN;
    while (!from.empty()) {
      ASSERT_LE(last, from.min());
      last = from.min();
      from.removeMin();
      ++yielded;
    }
    EXPECT_EQ(yielded, held);
    from.insert(8);
    from.insert(6);
    EXPECT_EQ(printed(from), "6 8 ");
  }
};

TEST_P(Moving, TheMovedToQueueHoldsTheSameStoredKeys) {
  const MoveCase& c = GetParam();
  ListPriorityQueue from;
  fill(from, c.keys);
  const std::string listing = printed(from);
  const int* front = from.empty() ? nullptr : &from.min();

  const auto expectStolen = [&](const ListPriorityQueue& to) {
    EXPECT_EQ(to.size(), c.keys.size());
    EXPECT_EQ(to.empty(), c.keys.empty());
    EXPECT_EQ(printed(to), listing);
    if (front == nullptr) {
      EXPECT_THROW((void)to.min(), std::out_of_range);
    } else {
      EXPECT_EQ(&to.min(), front) << "the move copied the keys";
      EXPECT_EQ(*front, *std::min_element(c.keys.begin(), c.keys.end()));
    }
  };
  if (c.assign) {
    ListPriorityQueue to;
    fill(to, c.target);
    to = std::move(from);
    expectStolen(to);
  } else {
    ListPriorityQueue to(std::move(from));
    expectStolen(to);
  }
  // NOLINTNEXTLINE(bugprone-use-after-move): what a moved-from queue promises
  expectValidAfterMove(from);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Moving,
    ::testing::Values(
        MoveCase{"ConstructFromSingle", {4}, false, {}},
        MoveCase{"ConstructFromMany", {5, -3, 9, -3, 7}, false, {}},
        MoveCase{"ConstructFromEmpty", {}, false, {}},
        MoveCase{"AssignToEmpty", {5, -3, 9, -3, 7}, true, {}},
        // The target's smaller keys must not survive the assignment.
        MoveCase{"AssignOverSmallerKeys", {6, 2, 6}, true, {-5, 0, 1, 1}},
        MoveCase{"AssignFromEmpty", {}, true, {3, 2}}),
    [](const ::testing::TestParamInfo<MoveCase>& test) {
      return std::string(test.param.name);
    });

// Moves cannot throw, so a growing std::vector of queues moves them rather
// than copying, and a reference from min() survives the growth.
static_assert(std::is_nothrow_move_constructible_v<ListPriorityQueue>);
static_assert(std::is_nothrow_move_assignable_v<ListPriorityQueue>);

TEST(ListPriorityQueueTest, AGrowingVectorOfQueuesKeepsTheirStoredKeys) {
  std::vector<ListPriorityQueue> queues(1);
  queues.front().insert(5);
  queues.front().insert(3);
  const int* const front = &queues.front().min();
  const std::size_t capacity = queues.capacity();
  while (queues.capacity() == capacity) {
    queues.emplace_back();
  }
  EXPECT_EQ(&queues.front().min(), front) << "growth copied the keys";
  EXPECT_EQ(printed(queues.front()), "3 5 ");
}

// The signatures the header documents, which callers may take the address of.
static_assert(std::is_same_v<decltype(&ListPriorityQueue::insert),
                             void (ListPriorityQueue::*)(const int&)>);
static_assert(std::is_same_v<decltype(&ListPriorityQueue::min),
                             const int& (ListPriorityQueue::*)() const>);
static_assert(std::is_same_v<decltype(&ListPriorityQueue::removeMin),
                             void (ListPriorityQueue::*)()>);
static_assert(std::is_same_v<decltype(&ListPriorityQueue::size),
                             std::size_t (ListPriorityQueue::*)() const>);
static_assert(std::is_same_v<decltype(&ListPriorityQueue::empty),
                             bool (ListPriorityQueue::*)() const>);
// print() is not const, print(std::ostream&) is: each cast compiles only so.
[[maybe_unused]] constexpr auto printToCout =
    static_cast<void (ListPriorityQueue::*)()>(&ListPriorityQueue::print);
[[maybe_unused]] constexpr auto printToStream =
    static_cast<void (ListPriorityQueue::*)(std::ostream&) const>(
        &ListPriorityQueue::print);

// Long random sequences of operations on one queue, checked after every
// operation against a model of what the queue promises. Each case grows the
// queue to thousands of keys and drains it, then does the same at small
// sizes; on every size a key often becomes the new front, the new back, or an
// equal of either. The seeds are fixed, so a failure, which names its seed and
// operation, replays on every run.
struct ModelCase {
  const char* name;
  std::uint64_t seed;
  std::size_t peak; // the largest size the queue grows to
  int low;          // keys are drawn uniformly from [low, high] ...
  int high;
  std::vector<int> choices; // ... or, when not empty, from these
};

void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << c.name << " (seed " << c.seed << ")";
}

class RandomOperations : public ::testing::TestWithParam<ModelCase> {
protected:
  // One random operation, then the check of what a user can see: mostly
  // inserts while growing, mostly removals while draining.
  void step(bool growing) {
    // A listing costs O(n): about one in n operations at size n.
    if (draw(16 + model.size()) == 0) {
      print();
    } else if (draw(8) < (growing ? 7U : 1U)) {
      insert(drawKey());
    } else {
      removeMin();
    }
  }

  // Checks the whole listing, and every reference min() has returned.
  void print() {
    std::string expected;
    for (const auto& [entry, at] : model) {
      expected += std::to_string(entry.first) + " ";
      if (at != nullptr) {
        ASSERT_EQ(*at, entry.first) << "a reference from min() changed";
      }
    }
    const std::string listing = printed(queue);
    if (listing != expected) {
      // The listings run to thousands of characters: show where they part.
      const auto at = static_cast<std::size_t>(std::distance(
          listing.begin(), std::mismatch(listing.begin(), listing.end(),
                                         expected.begin(), expected.end())
                               .first));
      const std::size_t from = at < 24 ? 0 : at - 24;
      FAIL() << "print() differs from character " << at << " of "
             << expected.size() << ": it wrote \"..."
             << listing.substr(from, 48) << "\", where the model has \"..."
             << expected.substr(from, 48) << "\"";
    }
    check();
  }

  void removeMin() {
    if (model.empty()) {
      ASSERT_THROW(queue.removeMin(), std::out_of_range);
      check();
      return;
    }
    // The removed key's node is still counted as named while the new front
    // is checked: the front was linked before, so it cannot share its address.
    const int* removed = model.begin()->second;
    model.erase(model.begin());
    queue.removeMin();
    check();
    named.erase(removed);
  }

  std::size_t size() const { return model.size(); }

private:
  // Every key held, in the order the queue promises (by key; equal keys by
  // insertion), with the address of its stored key once min() has named it.
  // Only min() shows a node, so a key's node is learnt when the key first
  // becomes the minimum; whenever it is the minimum again, min() must name
  // that same node, not a later equal key's.
  using Entry = std::pair<int, std::uint64_t>; // key, insertion number
  std::map<Entry, const int*> model;
  // The addresses in `model`: nodes that are linked, so no other key's.
  std::set<const int*> named;
  std::uint64_t insertions = 0;
  ListPriorityQueue queue;
  std::mt19937_64 random{GetParam().seed};

  // A number in [0, n), the same from every standard library.
  std::uint64_t draw(std::uint64_t n) { return random() % n; }

  int drawKey() {
    if (!model.empty()) {
      const int front = model.begin()->first.first;
      const int back = std::prev(model.end())->first.first;
      switch (draw(16)) {
      case 0:
        return front;
      case 1:
        return front == INT_MIN ? front : front - 1;
      case 2:
        return back;
      case 3:
        return back == INT_MAX ? back : back + 1;
      default:
        break;
      }
    }
    const ModelCase& c = GetParam();
    if (!c.choices.empty()) {
      return c.choices.at(draw(c.choices.size()));
    }
    const auto span = static_cast<std::uint64_t>(std::int64_t{c.high} -
                                                 std::int64_t{c.low} + 1);
    return static_cast<int>(std::int64_t{c.low} +
                            static_cast<std::int64_t>(draw(span)));
  }

  void insert(int key) {
    queue.insert(key);
    model.emplace(Entry{key, insertions++}, nullptr);
    check();
  }

  // What a user sees: size(), empty(), and min() with the node it names,
  // each asked through a const reference, as a reader of the queue may.
  void check() {
    const ListPriorityQueue& view = queue;
    ASSERT_EQ(view.size(), model.size());
    ASSERT_EQ(view.empty(), model.empty());
    if (model.empty()) {
      ASSERT_THROW((void)view.min(), std::out_of_range);
      return;
    }
    const auto& [entry, at] = *model.begin();
    const int& minimum = view.min();
    ASSERT_EQ(minimum, entry.first);
    if (at == nullptr) {
      // A key that has just become the minimum: its node is one that min()
      // has never named while it stayed linked.
      ASSERT_EQ(named.count(&minimum), 0U)
          << "min() names the node of another key";
      named.insert(&minimum);
      model.begin()->second = &minimum;
    } else {
      ASSERT_EQ(&minimum, at)
          << "min() no longer names the first inserted of the smallest keys";
    }
  }
};

TEST_P(RandomOperations, MatchAModelFromEmptyToThousandsOfKeys) {
  std::size_t operation = 0;
  const auto where = [&operation] {
    return "seed " + std::to_string(GetParam().seed) + ", operation " +
           std::to_string(operation);
  };
  // The sizes the queue grows to, draining it after each.
  for (const std::size_t peak :
       {GetParam().peak, std::size_t{12}, std::size_t{300}, std::size_t{40}}) {
    for (; size() < peak; ++operation) {
      ASSERT_NO_FATAL_FAILURE(step(true)) << where();
    }
    ASSERT_NO_FATAL_FAILURE(print()) << where();
    ++operation;
    for (; size() > 0; ++operation) {
      ASSERT_NO_FATAL_FAILURE(step(false)) << where();
    }
    ASSERT_NO_FATAL_FAILURE(removeMin()) << where();
    ++operation;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RandomOperations,
    ::testing::Values(ModelCase{"NarrowRange", 1, 2000, -3, 3, {}},
                      ModelCase{"FullRange", 2, 4000, INT_MIN, INT_MAX, {}},
                      ModelCase{"Extremes",
                                3,
                                2000,
                                0,
                                0,
                                {INT_MIN, INT_MIN + 1, INT_MIN + 2, INT_MAX - 2,
                                 INT_MAX - 1, INT_MAX}}),
    [](const ::testing::TestParamInfo<ModelCase>& test) {
      return std::string(test.param.name);
    });

} // namespace
