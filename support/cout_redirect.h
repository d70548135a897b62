// CoutRedirect: points std::cout at a buffer of the caller's for a scope.

#ifndef LISTPRIORITYQUEUE_SUPPORT_COUT_REDIRECT_H
#define LISTPRIORITYQUEUE_SUPPORT_COUT_REDIRECT_H

#include <ios>
#include <iostream>
#include <streambuf>

// Points std::cout at `to` for the object's lifetime, then restores the
// buffer, a clear state and the exception mask it had. `to` must outlive it.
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

#endif // LISTPRIORITYQUEUE_SUPPORT_COUT_REDIRECT_H
