// ListPriorityQueue: a minimum-priority queue of int keys.
//
// The keys are held in ascending order in a std::list<int>, so the smallest
// key is always the front element. Reading and removing the minimum cost O(1);
// an insertion pays for the order with a walk from the front. A key equal to
// keys already held goes behind all of them, so equal keys leave in the order
// they came in.
//
// List nodes never move once linked: a reference returned by min() names the
// same stored key until that key is removed or the queue is destroyed, whatever
// is inserted meanwhile.
//
// Copying copies every key; moving steals the list, nodes and all, so a
// reference from min() names the same key in the moved-to queue. A moved-from
// queue is valid but holds unspecified keys, as a moved-from std::list does.
// Not thread-safe: concurrent use of one queue needs outside locking.

#ifndef LISTPRIORITYQUEUE_H
#define LISTPRIORITYQUEUE_H

#include <cstddef>
#include <iosfwd>
#include <list>

class ListPriorityQueue {
public:
  // Returns the number of keys held. O(1).
  std::size_t size() const;

  // Returns true when no key is held. O(1).
  bool empty() const;

  // Stores a copy of `e` behind every held key not greater than it. O(k) for
  // the k held keys not greater than `e`; allocates exactly one node. If that
  // allocation fails, throws std::bad_alloc and leaves the queue unchanged.
  void insert(const int& e);

  // Returns the smallest key; of several equal ones, the first inserted. O(1).
  // On an empty queue, throws std::out_of_range, in every build type.
  // Where ListPriorityQueue.cpp itself is compiled with exceptions off
  // (-fno-exceptions), it writes that exception's message as one line to
  // standard error and ends the program by std::abort instead; a caller's own
  // flags do not change a library built with exceptions.
  const int& min() const;

  // Removes the key that min() names and releases its node. O(1).
  // On an empty queue, throws std::out_of_range and removes nothing, in every
  // build type; with exceptions off, ends the program as min() does.
  void removeMin();

  // Writes every key in ascending order to `out`, each followed by one space,
  // with no line break and no flush; an empty queue writes nothing. Works on a
  // copy of the keys made before the first write, so O(n) time and memory for
  // the n keys held. If the copy cannot be made, throws std::bad_alloc having
  // written nothing. If the stream throws, the exception propagates. Either
  // way the queue is left unchanged. Output errors are otherwise left in
  // `out`'s state.
  //
  // Each key is inserted with `out << key`, so in the stream's current format:
  // a caller's std::hex, std::showpos or std::uppercase shows in every key,
  // while a std::setw pads the first key alone, as that insertion resets the
  // width to 0 (an empty queue leaves it set). The format flags, fill and
  // precision are left as they were.
  void print(std::ostream& out) const;

  // print(std::cout).
  void print();

private:
  // Strict signed order of keys; reads no member.
  bool isLess(const int& a, const int& b) const;

  // The initializer quiets g++'s -Weffc++; clang-tidy takes it for
  // redundant. NOLINTNEXTLINE(readability-redundant-member-init)
  std::list<int> keys_{};
};

#endif // LISTPRIORITYQUEUE_H
