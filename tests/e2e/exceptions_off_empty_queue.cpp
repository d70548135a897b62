// Built with the library, exceptions off: asks an emptied queue for its
// minimum (argument `min`) or to remove it (`removeMin`), which must end the
// program. Returns 0 only if that call returned.
#include <cstring>

#include "ListPriorityQueue.h"

int main(int argc, char** argv) {
  ListPriorityQueue queue;
  queue.insert(1);
  queue.removeMin();
  if (argc == 2 && std::strcmp(argv[1], "min") == 0) {
    static_cast<void>(queue.min());
  } else if (argc == 2 && std::strcmp(argv[1], "removeMin") == 0) {
    queue.removeMin();
  } else {
    return 2;
  }
  return 0;
}
