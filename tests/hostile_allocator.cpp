// An allocator preloaded into the demonstration program that is as unhelpful
// as the C library may be, chosen by LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR:
//   fail-after-write-error: once a write to standard output has failed, every
//     malloc, calloc and realloc fails, and with them operator new;
//   clobber-errno: every call succeeds and leaves errno set to EAGAIN, as a
//     successful library call is allowed to.
// Otherwise, and until then, each call goes to the C library's own allocator.
// AddressSanitizer brings an allocator of its own, so sanitized builds do
// without this.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// glibc's allocator under its exported internal names, which stay reachable
// when malloc itself is replaced.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __libc_malloc(std::size_t size) noexcept;
extern "C" void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
extern "C" void* __libc_realloc(void* p, std::size_t size) noexcept;
extern "C" void __libc_free(void* p) noexcept;
// NOLINTEND(bugprone-reserved-identifier)

namespace {

bool mode(const char* name) noexcept {
  const char* chosen = std::getenv("LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR");
  return chosen != nullptr && std::strcmp(chosen, name) == 0;
}

// Whether this call is to fail; sets errno as a failed call does.
bool refuse() noexcept {
  if (!mode("fail-after-write-error") || std::ferror(stdout) == 0) {
    return false;
  }
  errno = ENOMEM;
  return true;
}

// Returns what a call that succeeded gave, having set errno where asked to.
void* granted(void* p) noexcept {
  if (p != nullptr && mode("clobber-errno")) {
    errno = EAGAIN;
  }
  return p;
}

} // namespace

// The C library's headers name the parameters with reserved names.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" void* malloc(std::size_t size) noexcept {
  return refuse() ? nullptr : granted(__libc_malloc(size));
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
  return refuse() ? nullptr : granted(__libc_calloc(count, size));
}

extern "C" void* realloc(void* p, std::size_t size) noexcept {
  return refuse() ? nullptr : granted(__libc_realloc(p, size));
}

extern "C" void free(void* p) noexcept { __libc_free(p); }
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
