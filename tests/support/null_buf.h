// NullBuf: a stream buffer that takes every character and keeps none.

#ifndef LISTPRIORITYQUEUE_SUPPORT_NULL_BUF_H
#define LISTPRIORITYQUEUE_SUPPORT_NULL_BUF_H

#include <ios>
#include <streambuf>

class NullBuf : public std::streambuf {
protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char* /*s*/, std::streamsize n) override {
    return n;
  }
};

#endif // LISTPRIORITYQUEUE_SUPPORT_NULL_BUF_H
