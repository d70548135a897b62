// Capturing what ListPriorityQueue::print() writes: RecordingBuf keeps the
// characters and counts flushes; printed() returns one call's output.

#ifndef LISTPRIORITYQUEUE_TESTS_PRINT_CAPTURE_H
#define LISTPRIORITYQUEUE_TESTS_PRINT_CAPTURE_H

#include <sstream>
#include <string>

#include "ListPriorityQueue.h"
#include "cout_redirect.h"

// A string buffer that also counts flushes.
class RecordingBuf : public std::stringbuf {
public:
  int flushes() const { return flushes_; }

protected:
  int sync() override {
    ++flushes_;
    return std::stringbuf::sync();
  }

private:
  int flushes_ = 0;
};

// Returns what queue.print() writes to std::cout.
inline std::string printed(ListPriorityQueue& queue) {
  RecordingBuf buf;
  const CoutRedirect redirect(&buf);
  queue.print();
  return buf.str();
}

#endif // LISTPRIORITYQUEUE_TESTS_PRINT_CAPTURE_H
