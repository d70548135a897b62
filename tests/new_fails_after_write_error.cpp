// Preloaded into the demonstration program: every operator new throws
// std::bad_alloc once a write to standard output has failed, so a test can
// check that reporting the failure needs no memory. Delete is replaced too,
// so that every block goes back the way it came.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (std::ferror(stdout) != 0) {
    throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  return p;
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete(void* p) noexcept { std::free(p); }

void operator delete[](void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }

void operator delete[](void* p, std::size_t /*size*/) noexcept {
  std::free(p);
}
