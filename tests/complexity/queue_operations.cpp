// Makes N operations of one kind on a queue that holds, or grows to, N keys,
// and then the same N operations on a bare std::list<int> doing the same
// walk, for callgrind to count: the queue's operations run inside
// `queueOperations` alone and the bare list's inside `listOperations`, so
// that `--toggle-collect` on each counts them and nothing of the setup.
// Usage: queue_operations KIND N
//   insert-new-minimum: N inserts into an empty queue, each a new minimum;
//   insert-at-back: N inserts into an empty queue, each behind every key;
//   min, removeMin, size, empty, print: N calls on a queue of N keys
//   (removeMin empties it; print writes to a stream that keeps nothing).
// Prints a sum of what the operations read, so that none can be left out.

#include "ListPriorityQueue.h"
#include "null_buf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <list>
#include <ostream>
#include <string>

namespace {

enum class Kind : std::uint8_t {
  InsertNewMinimum,
  InsertAtBack,
  Min,
  RemoveMin,
  Size,
  Empty,
  Print
};

// Returns false for a name that is no kind.
bool parseKind(const std::string& name, Kind& kind) {
  struct Named {
    const char* name;
    Kind kind;
  };
  static const Named kinds[] = {{"insert-new-minimum", Kind::InsertNewMinimum},
                                {"insert-at-back", Kind::InsertAtBack},
                                {"min", Kind::Min},
                                {"removeMin", Kind::RemoveMin},
                                {"size", Kind::Size},
                                {"empty", Kind::Empty},
                                {"print", Kind::Print}};
  for (const Named& named : kinds) {
    if (name == named.name) {
      kind = named.kind;
      return true;
    }
  }
  return false;
}

int keyFor(Kind kind, int n, int i) {
  return kind == Kind::InsertNewMinimum ? n - i : i;
}

// The counted operations on the queue; never inlined, so that callgrind sees
// the call.
[[gnu::noinline]] long long
queueOperations(Kind kind, int n, ListPriorityQueue& queue, std::ostream& out) {
  long long sum = 0;
  for (int i = 0; i < n; ++i) {
    switch (kind) {
    case Kind::InsertNewMinimum:
    case Kind::InsertAtBack:
      queue.insert(keyFor(kind, n, i));
      break;
    case Kind::Min:
      sum += queue.min();
      break;
    case Kind::RemoveMin:
      sum += queue.min();
      queue.removeMin();
      break;
    case Kind::Size:
      sum += static_cast<long long>(queue.size());
      break;
    case Kind::Empty:
      sum += queue.empty() ? 0 : 1;
      break;
    case Kind::Print:
      queue.print(out);
      break;
    }
  }
  return sum;
}

bool bareLess(const int& a, const int& b) { return a < b; }

// What each operation must do at least, on a bare list: the insert's walk
// from the front to the first greater key, the listing's copy and its keys
// written one by one.
[[gnu::noinline]] long long
listOperations(Kind kind, int n, std::list<int>& keys, std::ostream& out) {
  long long sum = 0;
  for (int i = 0; i < n; ++i) {
    switch (kind) {
    case Kind::InsertNewMinimum:
    case Kind::InsertAtBack: {
      const int e = keyFor(kind, n, i);
      auto p = keys.begin();
      while (p != keys.end() && !bareLess(e, *p)) {
        ++p;
      }
      keys.insert(p, e);
      break;
    }
    case Kind::Min:
      sum += keys.front();
      break;
    case Kind::RemoveMin:
      sum += keys.front();
      keys.pop_front();
      break;
    case Kind::Size:
      sum += static_cast<long long>(keys.size());
      break;
    case Kind::Empty:
      sum += keys.empty() ? 0 : 1;
      break;
    case Kind::Print: {
      std::list<int> copy = keys;
      while (!copy.empty()) {
        out << copy.front() << " ";
        copy.pop_front();
      }
      break;
    }
    }
  }
  return sum;
}

} // namespace

int main(int argc, char** argv) {
  Kind kind{};
  const int n = argc == 3 ? std::atoi(argv[2]) : 0;
  if (argc != 3 || !parseKind(argv[1], kind) || n <= 0) {
    std::cerr << "usage: queue_operations insert-new-minimum|insert-at-back|"
                 "min|removeMin|size|empty|print N\n";
    return 2;
  }
  ListPriorityQueue queue;
  std::list<int> keys;
  if (kind != Kind::InsertNewMinimum && kind != Kind::InsertAtBack) {
    for (int key = n - 1; key >= 0; --key) { // each a new minimum: O(1)
      queue.insert(key);
      keys.push_front(key);
    }
  }
  NullBuf sink;
  std::ostream out(&sink);
  const long long fromQueue = queueOperations(kind, n, queue, out);
  const long long fromList = listOperations(kind, n, keys, out);
  if (fromQueue != fromList || queue.size() != keys.size()) {
    std::cerr << "queue_operations: the queue and the bare list disagree\n";
    return 1;
  }
  std::cout << fromQueue << '\n';
  return 0;
}
