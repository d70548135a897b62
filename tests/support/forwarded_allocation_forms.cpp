// For a program that replaces the plain global operator new(std::size_t) and
// operator delete(void*), and the sized delete beside it (g++ asks for the two
// deletes in one file): every other replaceable form, routed through that
// pair, so that no allocation escapes the program's own pair and every block
// goes back the way it came (AddressSanitizer's own forms would report a
// block of malloc's freed by a replaced operator delete). A program links
// this file beside its own definitions of the pair.

#include <cstddef>
#include <new>

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}

void operator delete[](void* p) noexcept { ::operator delete(p); }

void operator delete[](void* p, std::size_t /*size*/) noexcept {
  ::operator delete(p);
}

void operator delete(void* p, const std::nothrow_t& /*tag*/) noexcept {
  ::operator delete(p);
}

void operator delete[](void* p, const std::nothrow_t& /*tag*/) noexcept {
  ::operator delete(p);
}
