// Checks what the queue allocates and releases, and what it leaves behind
// when an allocation or the output stream fails. This binary replaces the
// global operator new and delete, so it holds no other tests.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ios>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ListPriorityQueue.h"
#include "null_buf.h"
#include "print_capture.h"

namespace {

// What the replaced operator new and delete saw while an AllocationWatch was
// alive.
struct AllocationLog {
  struct Block {
    std::uintptr_t begin;
    std::size_t size;
  };

  bool watching = false;
  std::size_t attempts = 0;    // calls of operator new
  std::size_t failAt = 0;      // the attempt to fail, counted from 1; 0: none
  std::size_t allocations = 0; // successful calls
  std::size_t releases = 0;    // calls of operator delete on non-null pointers
  std::array<Block, 64> blocks{}; // the first successful allocations, in order

  std::size_t live() const { return allocations - releases; }
};

// The replacement operators have no other way to reach their log.
AllocationLog allocationLog;

// Starts a fresh log for its lifetime; `failAt` makes that attempt throw.
// Read allocationLog after the watch ends: test assertions allocate too.
class AllocationWatch {
public:
  explicit AllocationWatch(std::size_t failAt = 0) {
    allocationLog = AllocationLog{};
    allocationLog.failAt = failAt;
    allocationLog.watching = true;
  }
  ~AllocationWatch() { allocationLog.watching = false; }
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;
  AllocationWatch(AllocationWatch&&) = delete;
  AllocationWatch& operator=(AllocationWatch&&) = delete;
};

} // namespace

void* operator new(std::size_t size) {
  if (allocationLog.watching &&
      ++allocationLog.attempts == allocationLog.failAt) {
    throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  if (allocationLog.watching) {
    if (allocationLog.allocations < allocationLog.blocks.size()) {
      allocationLog.blocks.at(allocationLog.allocations) = {
          reinterpret_cast<std::uintptr_t>(p), size};
    }
    ++allocationLog.allocations;
  }
  return p;
}

void operator delete(void* p) noexcept {
  if (allocationLog.watching && p != nullptr) {
    ++allocationLog.releases;
  }
  std::free(p);
}

void operator delete(void* p, std::size_t /*size*/) noexcept {
  ::operator delete(p);
}

// The other forms route through the pair above
// (tests/support/forwarded_allocation_forms.cpp).

namespace {

// Whether `key` lies inside the memory of `block`.
bool holds(const AllocationLog::Block& block, const int& key) {
  const auto at = reinterpret_cast<std::uintptr_t>(&key);
  return at >= block.begin && at + sizeof key <= block.begin + block.size;
}

ListPriorityQueue queueOf(const std::vector<int>& keys) {
  ListPriorityQueue queue;
  for (const int& key : keys) {
    queue.insert(key);
  }
  return queue;
}

// What a LimitedBuf does once it is full.
enum class Fault : std::uint8_t {
  Throws,  // throws StreamFault, as a buffer whose device fails may
  Refuses, // reports failure, as a full disk does: the stream sets badbit
};
struct StreamFault {};

void PrintTo(Fault fault, std::ostream* os) {
  *os << (fault == Fault::Throws ? "throws" : "refuses");
}

// Keeps the first `capacity` characters, in room reserved beforehand so that
// writing allocates nothing; then fails as `fault` says.
class LimitedBuf : public std::streambuf {
public:
  LimitedBuf(std::size_t capacity, Fault fault)
      : capacity_(capacity), fault_(fault) {
    written_.reserve(capacity);
  }
  const std::string& written() const { return written_; }

protected:
  int_type overflow(int_type c) override {
    if (written_.size() == capacity_) {
      if (fault_ == Fault::Throws) {
        throw StreamFault{};
      }
      return traits_type::eof();
    }
    written_.push_back(traits_type::to_char_type(c));
    return c;
  }

private:
  std::size_t capacity_;
  Fault fault_;
  std::string written_;
};

struct InsertCase {
  const char* name;
  std::vector<int> held; // inserted before the watched insert
  int key;
  const char* listing; // what print() writes of `held`
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class Insert : public ::testing::TestWithParam<InsertCase> {
protected:
  ListPriorityQueue queue = queueOf(GetParam().held);
};

TEST_P(Insert, AllocatesOneNodeAndRemoveMinReleasesOne) {
  {
    const AllocationWatch watch;
    queue.insert(GetParam().key);
  }
  EXPECT_EQ(allocationLog.allocations, 1U);
  EXPECT_EQ(allocationLog.releases, 0U);
  {
    const AllocationWatch watch;
    queue.removeMin();
  }
  EXPECT_EQ(allocationLog.allocations, 0U);
  EXPECT_EQ(allocationLog.releases, 1U);
}

TEST_P(Insert, AllocationFailureThrowsAndLeavesTheQueueAsItWas) {
  const int* minimum = queue.empty() ? nullptr : &queue.min();
  {
    const AllocationWatch watch(1);
    EXPECT_THROW(queue.insert(GetParam().key), std::bad_alloc);
  }
  EXPECT_EQ(allocationLog.live(), 0U);
  EXPECT_EQ(queue.size(), GetParam().held.size());
  if (minimum != nullptr) {
    EXPECT_EQ(&queue.min(), minimum);
  }
  EXPECT_EQ(printed(queue), GetParam().listing);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Insert,
    ::testing::Values(InsertCase{"IntoEmpty", {}, 1, ""},
                      InsertCase{"NewFront", {2, 4, 6}, 1, "2 4 6 "},
                      InsertCase{"EqualToHeld", {2, 4, 6}, 4, "2 4 6 "},
                      InsertCase{"NewBack", {2, 4, 6}, 7, "2 4 6 "}),
    [](const ::testing::TestParamInfo<InsertCase>& test) {
      return std::string(test.param.name);
    });

TEST(ListPriorityQueueAllocationTest, EqualKeysLeaveInInsertionOrder) {
  const std::vector<int> keys = {5, 3, 5, 8, 5, 3};
  ListPriorityQueue queue;
  {
    const AllocationWatch watch;
    for (const int& key : keys) {
      queue.insert(key);
    }
  }
  ASSERT_EQ(allocationLog.allocations, keys.size());
  const AllocationLog log = allocationLog;

  // Insertion i allocated log.blocks[i]; order the insertions by key, ties
  // by insertion, and each must in turn hold the minimum.
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::stable_sort(
      order.begin(), order.end(),
      [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  for (const std::size_t insertion : order) {
    EXPECT_TRUE(holds(log.blocks.at(insertion), queue.min()))
        << "expected the key from insertion " << insertion;
    queue.removeMin();
  }
}

TEST(ListPriorityQueueAllocationTest, PrintCopiesOneNodePerKeyAndReleasesThem) {
  const ListPriorityQueue queue = queueOf({1, 2, 3, 4});
  NullBuf nothing;
  std::ostream out(&nothing);
  {
    const AllocationWatch watch;
    queue.print(out);
  }
  EXPECT_EQ(allocationLog.allocations, 4U);
  EXPECT_EQ(allocationLog.releases, 4U);
  EXPECT_TRUE(out.good());
}

class PrintCopyFailsAtNode : public ::testing::TestWithParam<std::size_t> {};

// The copy is made before the first write, so a failed copy writes nothing.
TEST_P(PrintCopyFailsAtNode, ThrowsWritesNothingAndLeaksNothing) {
  const ListPriorityQueue queue = queueOf({1, 2, 3, 4});
  LimitedBuf buf(64, Fault::Throws);
  std::ostream out(&buf);
  {
    const AllocationWatch watch(GetParam());
    EXPECT_THROW(queue.print(out), std::bad_alloc);
  }
  EXPECT_EQ(allocationLog.live(), 0U);
  EXPECT_EQ(buf.written(), "");
  EXPECT_TRUE(out.good());
  EXPECT_EQ(printed(queue), "1 2 3 4 ");
}

INSTANTIATE_TEST_SUITE_P(Nodes, PrintCopyFailsAtNode,
                         ::testing::Values(1U, 2U, 3U, 4U));

// The listing of 10, 20, 30 is "10 20 30 "; the stream's buffer fails after
// the given number of its characters. A buffer that throws reaches print()
// only through a stream whose exception mask has badbit, and print() lets the
// exception through; a buffer that refuses leaves badbit in the stream's
// state, which print() leaves for its caller to read. Either way the copy is
// released and the queue is as it was.
class PrintStreamFails
    : public ::testing::TestWithParam<std::tuple<std::size_t, Fault>> {};

TEST_P(PrintStreamFails, ReleasesTheCopyAndLeavesTheErrorToTheCaller) {
  const auto [capacity, fault] = GetParam();
  ListPriorityQueue queue = queueOf({10, 20, 30});
  const int* minimum = &queue.min();
  LimitedBuf buf(capacity, fault);
  std::ostream out(&buf);
  if (fault == Fault::Throws) {
    out.exceptions(std::ios::badbit);
  }
  bool threw = false;
  {
    const AllocationWatch watch;
    try {
      queue.print(out);
    } catch (const StreamFault&) {
      threw = true;
    }
  }
  EXPECT_EQ(threw, fault == Fault::Throws);
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(allocationLog.live(), 0U);
  EXPECT_EQ(buf.written(), std::string("10 20 30 ").substr(0, capacity));
  EXPECT_EQ(queue.size(), 3U);
  EXPECT_EQ(&queue.min(), minimum);
  EXPECT_EQ(printed(queue), "10 20 30 ");
}

// Before the first key, inside it, at its space, at the next key, at the last
// space.
INSTANTIATE_TEST_SUITE_P(
    Characters, PrintStreamFails,
    ::testing::Combine(::testing::Values(0U, 1U, 2U, 3U, 8U),
                       ::testing::Values(Fault::Throws, Fault::Refuses)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, Fault>>& test) {
      return (std::get<1>(test.param) == Fault::Throws ? "Throws" : "Refuses") +
             std::string("After") + std::to_string(std::get<0>(test.param));
    });

} // namespace
