// An allocator preloaded into the demonstration program that is as unhelpful
// as the C library may be, in the mode LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR
// names:
//   fail-after-write-error: once a write to standard output has failed, the
//     first malloc, calloc or realloc (and so operator new) ends the program
//     with status 70 and a line saying so. Failing the call instead would not
//     do: a caller that copes with a failed allocation, as glibc's strerror
//     does, would hide that it asked for memory at all;
//   clobber-errno: every call succeeds and leaves errno set to EAGAIN, as a
//     successful library call is allowed to.
// Until the mode acts, each call goes to the C library's own allocator.
// Preloaded with no mode, or one it does not know, it ends the program at
// once with status 64 and a line naming what it was given: a misspelt mode
// never leaves it idle.
//
// A case must also know that its mode was put to the test, so at exit the
// library writes the mode's name and a line break to the file that
// LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR_RECORD names, if the mode fired:
// fail-after-write-error once it saw the write error (any allocation from
// then on would have ended the program), clobber-errno once it changed errno
// in an allocation after the write error. No file means the mode never
// fired, or the library was never loaded.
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
#include <fcntl.h>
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
constexpr int unknownMode = 64;
constexpr const char* modeVariable = "LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR";
constexpr const char* recordVariable =
    "LISTPRIORITYQUEUE_HOSTILE_ALLOCATOR_RECORD";

bool mode(const char* name) noexcept {
  const char* chosen = std::getenv(modeVariable);
  return chosen != nullptr && std::strcmp(chosen, name) == 0;
}

bool writeFailed() noexcept { return std::ferror(stdout) != 0; }

// Whether clobber-errno has changed errno in an allocation made after the
// write error: the state the record needs, as nothing else shows it at exit.
bool clobberedAfterWriteError = false;

void clobber() noexcept {
  if (writeFailed()) {
    clobberedAfterWriteError = true;
  }
  errno = EAGAIN;
}

// Returns what a call that succeeded gave, having set errno where asked to.
void* granted(void* p) noexcept {
  if (p != nullptr && mode("clobber-errno")) {
    clobber();
  }
  return p;
}

// Writes `text` to standard error with write(2) alone: no allocation.
void say(const char* text) noexcept {
  if (write(STDERR_FILENO, text, std::strlen(text)) < 0) {
    // Nothing more to say.
  }
}

[[noreturn]] void quit(const char* why, int status = notInControl) noexcept {
  say(why);
  _exit(status);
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
    clobber();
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
    const char* chosen = std::getenv(modeVariable);
    say("hostile allocator: ");
    if (chosen == nullptr) {
      say("preloaded without a mode: ");
      say(modeVariable);
      say(" is not set");
    } else {
      say("unknown mode \"");
      say(chosen);
      say("\" in ");
      say(modeVariable);
    }
    quit(" (it knows fail-after-write-error and clobber-errno)\n", unknownMode);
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

// At exit, after the program's own exit handlers: records the mode if it
// fired (see the top of this file).
[[gnu::destructor]] void recordFiring() noexcept {
  const char* record = std::getenv(recordVariable);
  const bool fired =
      mode("fail-after-write-error") ? writeFailed() : clobberedAfterWriteError;
  if (record == nullptr || !fired) {
    return;
  }
  const int fd = open(record, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return; // no record: the case fails
  }
  const char* name = std::getenv(modeVariable);
  if (write(fd, name, std::strlen(name)) < 0 || write(fd, "\n", 1) < 0) {
    // A short record fails the case as no record does.
  }
  close(fd);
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
