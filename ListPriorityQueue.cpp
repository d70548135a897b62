#include "ListPriorityQueue.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace {

// An empty queue's error: std::out_of_range, or where exceptions are off, the
// same message on standard error and an abnormal end.
[[noreturn]] void failEmptyQueue(const char* message) {
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
  throw std::out_of_range(message);
#else
  std::fprintf(stderr, "%s\n", message);
  std::abort();
#endif
}

} // namespace

std::size_t ListPriorityQueue::size() const { return keys_.size(); }

bool ListPriorityQueue::empty() const { return keys_.empty(); }

bool ListPriorityQueue::isLess(const int& a, const int& b) const {
  return a < b;
}

void ListPriorityQueue::insert(const int& e) {
  // Stopping only at a strictly greater key puts `e` behind its equals.
  auto p = keys_.begin();
  while (p != keys_.end() && !isLess(e, *p)) {
    ++p;
  }
  keys_.insert(p, e); // The node is built before it is linked.
}

const int& ListPriorityQueue::min() const {
  if (keys_.empty()) {
    failEmptyQueue("ListPriorityQueue::min: empty queue");
  }
  return keys_.front();
}

void ListPriorityQueue::removeMin() {
  if (keys_.empty()) {
    failEmptyQueue("ListPriorityQueue::removeMin: empty queue");
  }
  keys_.pop_front();
}

void ListPriorityQueue::print(std::ostream& out) const {
  // Copying first means a failed allocation cannot leave a partial listing.
  std::list<int> copy = keys_;
  while (!copy.empty()) {
    out << copy.front() << " ";
    copy.pop_front();
  }
}

// Not const, as it has always been declared; the stream overload serves const
// queues.
// NOLINTNEXTLINE(readability-make-member-function-const)
void ListPriorityQueue::print() { print(std::cout); }

#ifndef LISTPRIORITYQUEUE_NO_MAIN
namespace {

// The C library's description of `error`, or null for a number it has none
// for, allocating nothing. glibc's strerror looks for a translation, which
// allocates; strerrordesc_np (glibc 2.32 on) returns the static English text.
// Elsewhere strerror_r (strerror_s on Windows) writes it into `buffer`, as
// strerror may allocate for a number it cannot describe.
#if defined(__GLIBC__) &&                                                      \
    (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
const char* errorDescription(int error, char* /*buffer*/,
                             std::size_t /*size*/) noexcept {
  return strerrordesc_np(error);
}
#elif defined(_WIN32)
const char* errorDescription(int error, char* buffer,
                             std::size_t size) noexcept {
  return strerror_s(buffer, size, error) == 0 ? buffer : nullptr;
}
#else
// POSIX's strerror_r returns 0 once it has filled the buffer; an older
// glibc's returns the text, in the buffer or static.
[[maybe_unused]] const char* describedBy(int status,
                                         const char* buffer) noexcept {
  return status == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* describedBy(const char* text,
                                         const char* /*buffer*/) noexcept {
  return text;
}
const char* errorDescription(int error, char* buffer,
                             std::size_t size) noexcept {
  return describedBy(strerror_r(error, buffer, size), buffer);
}
#endif

} // namespace

// Runs a fixed script against one queue and writes its transcript to standard
// output; every line break is std::endl, so each line is flushed as it ends.
// Exits with status 1, after one line on standard error, if any write failed.
// Out of memory, std::bad_alloc ends the program uncaught: there is nothing
// useful left to do.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main() {
  ListPriorityQueue queue;

  // Standard output writes only when it is flushed, at a line break or at the
  // end. The errno of the first failed write is taken at once, since the calls
  // that follow may change errno; a failed stream writes nothing more.
  bool writeFailed = false;
  int cause = 0;
  const auto noteFailure = [&writeFailed, &cause] {
    if (!std::cout && !writeFailed) {
      writeFailed = true;
      cause = errno;
    }
  };
  const auto lineBreak = [&noteFailure] {
    // std::endl for its flush: each line goes out in a write of its own.
    // NOLINTNEXTLINE(performance-avoid-endl)
    std::cout << std::endl;
    noteFailure();
  };

  const auto listing = [&queue, &lineBreak] {
    lineBreak();
    std::cout << "Priority Queue Elements : ";
    queue.print();
  };
  // The minimum is read before any of its report is written.
  const auto minimumReport = [&queue, &lineBreak] {
    const int minimum = queue.min();
    lineBreak();
    lineBreak();
    std::cout << "Min = " << minimum;
    lineBreak();
  };
  const auto removal = [&queue, &lineBreak] {
    lineBreak();
    std::cout << "Removing Minimum Element ! ";
    lineBreak();
    queue.removeMin();
    const int minimum = queue.min();
    lineBreak();
    std::cout << "Min = " << minimum;
    lineBreak();
  };

  std::cout << "Inserting Three Priority Queue Elements (3,2,1) ! ";
  lineBreak();
  queue.insert(3);
  queue.insert(2);
  queue.insert(1);
  listing();
  minimumReport();
  removal();

  lineBreak();
  std::cout << "Inserting Two Priority Queue Elements (1,4) ! ";
  lineBreak();
  queue.insert(1);
  queue.insert(4);
  listing();
  minimumReport();
  removal();
  listing();

  // A write that failed must not end in a success status. The report is
  // composed whole before any of it is written, with nothing that can
  // allocate or throw, and goes out in one write: it is never left half
  // written, even when memory is what ran out.
  std::cout.flush();
  noteFailure();
  if (writeFailed) {
    std::array<char, 256> line{};
    std::array<char, 200> words{};
    const char* const description =
        errorDescription(cause, words.data(), words.size());
    int length = 0;
    if (cause == 0) {
      length = std::snprintf(line.data(), line.size(),
                             "ListPriorityQueue: write error\n");
    } else if (description == nullptr) {
      // As glibc's strerror words a number it has no description for.
      length = std::snprintf(
          line.data(), line.size(),
          "ListPriorityQueue: write error: Unknown error %d\n", cause);
    } else {
      length = std::snprintf(line.data(), line.size(),
                             "ListPriorityQueue: write error: %.200s\n",
                             description);
    }
    if (length > 0) {
      std::fwrite(line.data(), 1, static_cast<std::size_t>(length), stderr);
    }
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
#endif
