// Uses the queue through its library target: keys come out smallest first,
// and print() lists what is left.

#include <initializer_list>
#include <iostream>

#include "ListPriorityQueue.h"

int main() {
  ListPriorityQueue queue;
  for (const int key : {5, -2, 9, 1}) {
    queue.insert(key);
  }
  if (queue.min() != -2) {
    return 1;
  }
  queue.removeMin();
  if (queue.min() != 1 || queue.size() != 3) {
    return 1;
  }
  queue.print(); // "1 5 9 "
  std::cout << '\n';
  return std::cout ? 0 : 1;
}
