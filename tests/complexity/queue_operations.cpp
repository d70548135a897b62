// Makes N operations of one kind on a queue that holds, or grows to, N keys,
// for callgrind to count: the operations run inside `operate` alone, so that
// `--toggle-collect` on it counts them and nothing of the setup.
// Usage: queue_operations KIND N
//   insert-new-minimum: N inserts into an empty queue, each a new minimum;
//   insert-at-back: N inserts into an empty queue, each behind every key;
//   min, removeMin, print: N calls on a queue of N keys (removeMin empties
//   it; print writes to a stream that keeps nothing).
// Prints a sum of what the operations read, so that none can be left out.

#include "ListPriorityQueue.h"
#include "null_buf.h"

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>

namespace {

enum class Kind { InsertNewMinimum, InsertAtBack, Min, RemoveMin, Print };

// Returns false for a name that is no kind.
bool parseKind(const std::string& name, Kind& kind) {
  if (name == "insert-new-minimum") {
    kind = Kind::InsertNewMinimum;
  } else if (name == "insert-at-back") {
    kind = Kind::InsertAtBack;
  } else if (name == "min") {
    kind = Kind::Min;
  } else if (name == "removeMin") {
    kind = Kind::RemoveMin;
  } else if (name == "print") {
    kind = Kind::Print;
  } else {
    return false;
  }
  return true;
}

// The counted operations; never inlined, so that callgrind sees the call.
[[gnu::noinline]] long long operate(Kind kind, int n, ListPriorityQueue& queue,
                                    std::ostream& out) {
  long long sum = 0;
  for (int i = 0; i < n; ++i) {
    switch (kind) {
    case Kind::InsertNewMinimum:
      queue.insert(n - i);
      break;
    case Kind::InsertAtBack:
      queue.insert(i);
      break;
    case Kind::Min:
      sum += queue.min();
      break;
    case Kind::RemoveMin:
      sum += queue.min();
      queue.removeMin();
      break;
    case Kind::Print:
      queue.print(out);
      break;
    }
  }
  return sum + static_cast<long long>(queue.size());
}

} // namespace

int main(int argc, char** argv) {
  Kind kind{};
  const int n = argc == 3 ? std::atoi(argv[2]) : 0;
  if (argc != 3 || !parseKind(argv[1], kind) || n <= 0) {
    std::cerr << "usage: queue_operations "
                 "insert-new-minimum|insert-at-back|min|removeMin|print N\n";
    return 2;
  }
  ListPriorityQueue queue;
  if (kind != Kind::InsertNewMinimum && kind != Kind::InsertAtBack) {
    for (int key = n - 1; key >= 0; --key) { // each a new minimum: O(1)
      queue.insert(key);
    }
  }
  NullBuf sink;
  std::ostream out(&sink);
  std::cout << operate(kind, n, queue, out) << '\n';
  return 0;
}
