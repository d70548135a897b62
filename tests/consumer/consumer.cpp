// A user's program of the queue, built by every parent-project check and by
// the Debian package's tests: it exits with status 0 only when every result is
// right, both listings included, and names each wrong one on standard error.
// Standard output gets the listing, "1 5 9 ", for a reader.

#include <initializer_list>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "ListPriorityQueue.h"

namespace {

// What print() writes to std::cout; std::cout is pointed back afterwards.
// print() can throw only std::bad_alloc, which ends this program anyway.
std::string printedToCout(ListPriorityQueue& queue) {
  std::ostringstream captured;
  std::streambuf* const previous = std::cout.rdbuf(captured.rdbuf());
  queue.print();
  std::cout.rdbuf(previous);
  return captured.str();
}

// True when removeMin on an empty queue throws std::out_of_range and leaves
// it empty.
bool emptyRemovalThrows() {
  ListPriorityQueue empty;
  try {
    empty.removeMin();
  } catch (const std::out_of_range&) {
    return empty.empty();
  }
  return false;
}

} // namespace

int main() {
  int wrong = 0;
  const auto expect = [&wrong](const bool right, const char* what) {
    if (!right) {
      std::cerr << "consumer: wrong " << what << '\n';
      ++wrong;
    }
  };

  ListPriorityQueue queue;
  for (const int key : {5, -2, 9, 1}) {
    queue.insert(key);
  }
  expect(queue.size() == 4 && queue.min() == -2, "size or min after inserts");
  queue.removeMin();
  expect(queue.size() == 3 && queue.min() == 1, "size or min after removeMin");

  std::ostringstream listing;
  const ListPriorityQueue& unchangeable = queue;
  unchangeable.print(listing);
  expect(listing.str() == "1 5 9 ", "listing from print(std::ostream&)");
  expect(printedToCout(queue) == "1 5 9 ", "listing from print()");
  expect(emptyRemovalThrows(), "removeMin on an empty queue");

  std::cout << listing.str() << '\n';
  std::cout.flush();
  expect(!std::cout.fail(), "write to standard output");
  return wrong == 0 ? 0 : 1;
}
