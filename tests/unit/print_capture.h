// Capturing what ListPriorityQueue::print writes: printed() returns what
// print(std::ostream&) writes into a string; RecordingBuf keeps characters
// and counts flushes; printedToCout() returns what print() writes to
// std::cout, with the flushes it made.

#ifndef LISTPRIORITYQUEUE_TESTS_PRINT_CAPTURE_H
#define LISTPRIORITYQUEUE_TESTS_PRINT_CAPTURE_H

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "ListPriorityQueue.h"

// Returns what queue.print(out) writes.
inline std::string printed(const ListPriorityQueue& queue) {
  std::ostringstream out;
  queue.print(out);
  return out.str();
}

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

struct CoutCapture {
  std::string text;
  int flushes;
};

// Returns what queue.print() writes to std::cout, and how often it flushed;
// std::cout gets its own buffer back, in a clear state, whatever print() does.
inline CoutCapture printedToCout(ListPriorityQueue& queue) {
  RecordingBuf buf;
  std::streambuf* const saved = std::cout.rdbuf(&buf);
  try {
    queue.print();
  } catch (...) {
    std::cout.rdbuf(saved);
    throw;
  }
  std::cout.rdbuf(saved); // also clears the state
  return {buf.str(), buf.flushes()};
}

#endif // LISTPRIORITYQUEUE_TESTS_PRINT_CAPTURE_H
