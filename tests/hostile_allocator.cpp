// An allocator preloaded into the demonstration program that is as unhelpful
// as the C library may be, chosen by LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR:
//   fail-after-write-error: once a write to standard output has failed, the
//     first malloc, calloc or realloc (and so operator new) ends the program
//     with status 70 and a line saying so. Failing the call instead would not
//     do: a caller that copes with a failed allocation, as glibc's strerror
//     does, would hide that it asked for memory at all;
//   clobber-errno: every call succeeds and leaves errno set to EAGAIN, as a
//     successful library call is allowed to.
// Otherwise, and until then, each call goes to the C library's own allocator.
//
// Where AddressSanitizer's allocator comes first (the library is then
// preloaded behind the sanitizer's runtime, or the program holds the runtime
// itself), this library's malloc is never called. It then hooks the
// sanitizer's allocator instead, to the same ends: clobber-errno sets errno
// after each allocation, fail-after-write-error ends the program at the first
// allocation after the write error. Where neither is possible, the program
// ends at once with status 70: a case never passes with this library idle.

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

// glibc's allocator under its exported internal names, which stay reachable
// when malloc itself is replaced.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __libc_malloc(std::size_t size) noexcept;
extern "C" void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
extern "C" void* __libc_realloc(void* p, std::size_t size) noexcept;
extern "C" void __libc_free(void* p) noexcept;
// NOLINTEND(bugprone-reserved-identifier)

namespace {

constexpr int notInControl = 70;

bool mode(const char* name) noexcept {
  const char* chosen = std::getenv("LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR");
  return chosen != nullptr && std::strcmp(chosen, name) == 0;
}

bool writeFailed() noexcept { return std::ferror(stdout) != 0; }

// Returns what a call that succeeded gave, having set errno where asked to.
void* granted(void* p) noexcept {
  if (p != nullptr && mode("clobber-errno")) {
    errno = EAGAIN;
  }
  return p;
}

[[noreturn]] void quit(const char* why) noexcept {
  const std::size_t length = std::strlen(why);
  if (write(STDERR_FILENO, why, length) < 0) {
    // Nothing more to say.
  }
  _exit(notInControl);
}

// Ends the program if, in fail-after-write-error, an allocation is asked for
// after the write error.
void quitIfAfterWriteError() noexcept {
  if (mode("fail-after-write-error") && writeFailed()) {
    quit("hostile allocator: memory allocated after the write error\n");
  }
}

// Called by the sanitizer's allocator after each allocation it makes.
void onAllocation(const volatile void* /*p*/, std::size_t /*size*/) {
  quitIfAfterWriteError();
  if (mode("clobber-errno")) {
    errno = EAGAIN;
  }
}

void onFree(const volatile void* /*p*/) {}

// Whether the malloc that the program calls is this library's.
bool inControl() noexcept {
  void* active = dlsym(RTLD_DEFAULT, "malloc");
  Dl_info activeIn{};
  Dl_info self{};
  return active != nullptr && dladdr(active, &activeIn) != 0 &&
         dladdr(reinterpret_cast<void*>(&inControl), &self) != 0 &&
         activeIn.dli_fbase == self.dli_fbase;
}

using InstallHooks = int (*)(void (*)(const volatile void*, std::size_t),
                             void (*)(const volatile void*));

[[gnu::constructor]] void takeControl() noexcept {
  if (!mode("fail-after-write-error") && !mode("clobber-errno")) {
    return;
  }
  if (inControl()) {
    return;
  }
  const auto install = reinterpret_cast<InstallHooks>(
      dlsym(RTLD_DEFAULT, "__sanitizer_install_malloc_and_free_hooks"));
  if (install == nullptr || install(onAllocation, onFree) == 0) {
    quit("hostile allocator: not in control of the program's allocations\n");
  }
}

} // namespace

// The C library's headers name the parameters with reserved names.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" void* malloc(std::size_t size) noexcept {
  quitIfAfterWriteError();
  return granted(__libc_malloc(size));
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
  quitIfAfterWriteError();
  return granted(__libc_calloc(count, size));
}

extern "C" void* realloc(void* p, std::size_t size) noexcept {
  quitIfAfterWriteError();
  return granted(__libc_realloc(p, size));
}

extern "C" void free(void* p) noexcept { __libc_free(p); }
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
