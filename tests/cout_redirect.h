// Helpers that point std::cout somewhere a test or benchmark chooses.

#ifndef LISTPRIORITYQUEUE_TESTS_COUT_REDIRECT_H
#define LISTPRIORITYQUEUE_TESTS_COUT_REDIRECT_H

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "ListPriorityQueue.h"

// Points std::cout at `to` for the object's lifetime, then restores the
// buffer, a clear state and the exception mask it had.
class CoutRedirect {
public:
  explicit CoutRedirect(std::streambuf* to)
      : exceptions_(std::cout.exceptions()), saved_(std::cout.rdbuf(to)) {}
  ~CoutRedirect() {
    std::cout.exceptions(std::ios::goodbit);
    std::cout.rdbuf(saved_); // also clears the state
    std::cout.exceptions(exceptions_);
  }
  CoutRedirect(const CoutRedirect&) = delete;
  CoutRedirect& operator=(const CoutRedirect&) = delete;
  CoutRedirect(CoutRedirect&&) = delete;
  CoutRedirect& operator=(CoutRedirect&&) = delete;

private:
  std::ios::iostate exceptions_;
  std::streambuf* saved_;
};

// Takes every character and keeps none.
class NullBuf : public std::streambuf {
protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char* /*s*/, std::streamsize n) override {
    return n;
  }
};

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

#endif // LISTPRIORITYQUEUE_TESTS_COUT_REDIRECT_H
