/*
 * Exercises ListPriorityQueue through insert, min, removeMin, size, empty, print and copying. The
 * parameterized Ordering cases check each key sequence twice, by its printed listing and by
 * draining the queue against a sorted copy. The remaining tests use key addresses to tell equal
 * keys apart, and captured output to compare what a queue holds. Each test builds its own queue,
 * so none depends on another having run.
 */
#include <algorithm>
#include <climits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ListPriorityQueue.h"
#include "cout_redirect.h"
#include "print_capture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

struct OrderingCase {
  const char* name;
  std::vector<int> keys; // in insertion order
  const char* listing;   // what print() must write
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OrderingCase; without it, a failure would show the parameter as raw bytes.
void PrintTo(const OrderingCase& c, std::ostream* os) { *os << c.name; }

class Ordering : public ::testing::TestWithParam<OrderingCase> {};

TEST_P(Ordering, ListsAndDrainsInAscendingOrder) {
  const OrderingCase& c = GetParam();
  ListPriorityQueue queue;
  for (const int& key : c.keys) {
    queue.insert(key);
  }
  EXPECT_EQ(printed(queue), c.listing);

  std::vector<int> expected = c.keys;
  std::sort(expected.begin(), expected.end());
  std::vector<int> drained;
  while (!queue.empty()) {
    // For {3, 2, 1} the expected size runs 3, 2, 1 as drained grows from 0 to 2 keys.
    EXPECT_EQ(queue.size(), expected.size() - drained.size());
    // push_back copies the key before removeMin takes it out of the queue.
    drained.push_back(queue.min());
    queue.removeMin();
  }
  EXPECT_EQ(drained, expected);
  EXPECT_EQ(queue.size(), 0U);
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
      // The name becomes part of the test's name, so it must be unique in the suite and hold only
      // letters, digits or underscores.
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
  // The address identifies one particular 5, which comparing values could not do once a second is
  // inserted.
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
  // Both 5s were held at the same time, so their addresses differ. Only the address is compared
  // here, as the key it named has been removed.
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

TEST(ListPriorityQueueTest, PrintDoesNotFlush) {
  ListPriorityQueue queue;
  queue.insert(1);
  RecordingBuf buf;
  {
    const CoutRedirect redirect(&buf);
    queue.print();
  }
  EXPECT_EQ(buf.str(), "1 ");
  EXPECT_EQ(buf.flushes(), 0);
}

TEST(ListPriorityQueueTest, EmptyMinAndRemoveMinThrowNamingTheCall) {
  ListPriorityQueue queue;
  queue.insert(1);
  queue.removeMin(); // a single key removed leaves the queue empty
  // Stops the test here on failure, since the throws below are expected only of an empty queue.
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

TEST(ListPriorityQueueTest, CopiesAreIndependent) {
  ListPriorityQueue original;
  original.insert(2);
  original.insert(1);

  ListPriorityQueue copy = original;
  // The original goes from 1 2 to 0 2; if the two shared keys, the copy's listing would change
  // too.
  original.removeMin();
  original.insert(0);

  EXPECT_EQ(printed(copy), "1 2 ");
  EXPECT_EQ(printed(original), "0 2 ");
}

} // namespace
