// write_faults: runs a program with its write(2) calls on descriptors 1 and 2
// seen, and optionally failed, by this launcher, without ptrace.
//
// Usage: write_faults LOG [N ERRNO] -- PROGRAM [ARG...]
//
// The program inherits this launcher's standard streams and environment. A
// seccomp filter installed just before exec hands every write(2) on
// descriptor 1 or 2 to this process (SECCOMP_RET_USER_NOTIF), which lets it
// go ahead unchanged (SECCOMP_USER_NOTIF_FLAG_CONTINUE), except the Nth write
// on descriptor 1, which fails with ERRNO (a number, or a name such as EIO)
// without reaching the kernel's file. Each write is one line of LOG, in
// order: "FD LENGTH", with " failed" appended to the failed one. The length
// is the count asked for; a write the kernel shortens is logged in full.
// writev(2) and pwrite(2) on those descriptors are logged as "FD writev" and
// "FD pwrite" (so that a check can refuse them) and go ahead.
//
// Exits with the program's status, or 128 + the signal that ended it; 125 if
// the launcher itself failed, or if the program ended before its Nth write
// on descriptor 1 (the fault asked for was never made: a line on stderr says
// so); 127 if the program could not be run.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
constexpr unsigned int nativeArch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned int nativeArch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr unsigned int nativeArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr unsigned int nativeArch = AUDIT_ARCH_ARM;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr unsigned int nativeArch = AUDIT_ARCH_RISCV64;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned int nativeArch = AUDIT_ARCH_PPC64LE;
#elif defined(__powerpc64__)
constexpr unsigned int nativeArch = AUDIT_ARCH_PPC64;
#elif defined(__s390x__)
constexpr unsigned int nativeArch = AUDIT_ARCH_S390X;
#elif defined(__mips__) && defined(__MIPSEL__) && _MIPS_SIM == _ABI64
constexpr unsigned int nativeArch = AUDIT_ARCH_MIPSEL64;
#elif defined(__loongarch64)
constexpr unsigned int nativeArch = AUDIT_ARCH_LOONGARCH64;
#else
#error "write_faults: no audit architecture known for this target"
#endif

constexpr int launcherFailed = 125;
constexpr int programNotRun = 127;

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "write_faults: %s: %s\n", what, std::strerror(errno));
  std::_Exit(launcherFailed);
}

// Offsets into struct seccomp_data, for the filter's loads.
constexpr unsigned int archAt = offsetof(seccomp_data, arch);
constexpr unsigned int nrAt = offsetof(seccomp_data, nr);
// The low 32 bits of the first argument, the descriptor.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned int fdAt = offsetof(seccomp_data, args);
#else
constexpr unsigned int fdAt = offsetof(seccomp_data, args) + 4;
#endif

sock_filter statement(unsigned short code, unsigned int k) {
  return sock_filter{code, 0, 0, k};
}

sock_filter jumpIfEqual(unsigned int k, unsigned char skipIfTrue,
                        unsigned char skipIfFalse) {
  return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, skipIfTrue, skipIfFalse, k};
}

// Installs the filter: write, writev and pwrite64 on descriptor 1 or 2 of
// the native architecture go to the listener; every other call is allowed.
// Returns the listener's descriptor.
int installFilter() {
  sock_filter code[] = {
      statement(BPF_LD | BPF_W | BPF_ABS, archAt),
      jumpIfEqual(nativeArch, 1, 0),
      statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      statement(BPF_LD | BPF_W | BPF_ABS, nrAt),
      jumpIfEqual(SYS_write, 3, 0),
      jumpIfEqual(SYS_writev, 2, 0),
      jumpIfEqual(SYS_pwrite64, 1, 0),
      statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      statement(BPF_LD | BPF_W | BPF_ABS, fdAt),
      jumpIfEqual(1, 2, 0),
      jumpIfEqual(2, 1, 0),
      statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      statement(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]),
                     code};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1L, 0L, 0L, 0L) != 0) {
    die("no_new_privs");
  }
  const long listener = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
  if (listener < 0) {
    die("seccomp filter with a listener");
  }
  return static_cast<int>(listener);
}

// One byte with room for one descriptor beside it, as SCM_RIGHTS carries it.
// The header points into the object itself, so it is never copied or moved.
struct DescriptorMessage {
  char byte = 0;
  iovec part{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};

  DescriptorMessage() {
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
  }
  ~DescriptorMessage() = default;
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;
  DescriptorMessage(DescriptorMessage&&) = delete;
  DescriptorMessage& operator=(DescriptorMessage&&) = delete;
};

// Returns false if it could not be sent.
bool sendDescriptor(int socket, int fd) {
  DescriptorMessage sent;
  cmsghdr* header = CMSG_FIRSTHDR(&sent.message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  return sendmsg(socket, &sent.message, 0) == 1;
}

int receiveDescriptor(int socket) {
  DescriptorMessage received;
  msghdr& message = received.message;
  if (recvmsg(socket, &message, MSG_CMSG_CLOEXEC) != 1) {
    die("receiving the listener");
  }
  const cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (header == nullptr || header->cmsg_level != SOL_SOCKET ||
      header->cmsg_type != SCM_RIGHTS) {
    errno = EPROTO;
    die("receiving the listener");
  }
  int fd = -1;
  std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  return fd;
}

int errnoNamed(const std::string& name) {
  struct Known {
    const char* name;
    int value;
  };
  static const Known known[] = {
      {"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EFBIG", EFBIG},
      {"EPIPE", EPIPE},   {"EBADF", EBADF},   {"EAGAIN", EAGAIN},
      {"EINTR", EINTR},   {"EDQUOT", EDQUOT}, {"ESHUTDOWN", ESHUTDOWN},
      {"ENOMEM", ENOMEM}, {"EACCES", EACCES}, {"EINVAL", EINVAL},
  };
  for (const Known& k : known) {
    if (name == k.name) {
      return k.value;
    }
  }
  char* end = nullptr;
  const long value = std::strtol(name.c_str(), &end, 10);
  if (end == name.c_str() || *end != '\0' || value <= 0 || value > 4095) {
    return 0;
  }
  return static_cast<int>(value);
}

// Answers every notification until no task uses the filter any more.
// Returns the number of writes on descriptor 1.
long supervise(int listener, std::FILE* log, long failAt, int failWith) {
  long stdoutWrites = 0;
  seccomp_notif_sizes sizes{};
  if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) {
    die("seccomp notification sizes");
  }
  // The kernel's structures may be larger than this program's headers say;
  // 8-byte words align them as their 64-bit members need.
  const auto words = [](std::size_t bytes) { return (bytes + 7) / 8; };
  std::vector<std::uint64_t> requestSpace(
      words(std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif))));
  std::vector<std::uint64_t> responseSpace(words(std::max<std::size_t>(
      sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp))));
  for (;;) {
    pollfd ready{listener, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      die("waiting for a write");
    }
    if ((ready.revents & POLLIN) == 0) {
      return stdoutWrites; // POLLHUP: every task under the filter has gone.
    }
    std::fill(requestSpace.begin(), requestSpace.end(), 0);
    auto* request = reinterpret_cast<seccomp_notif*>(requestSpace.data());
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0) {
      if (errno == EINTR || errno == ENOENT) {
        continue; // interrupted, or the task died before it was read
      }
      die("receiving a write");
    }
    std::fill(responseSpace.begin(), responseSpace.end(), 0);
    auto* response =
        reinterpret_cast<seccomp_notif_resp*>(responseSpace.data());
    response->id = request->id;
    response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    const auto fd = static_cast<int>(request->data.args[0]);
    const int nr = request->data.nr;
    if (nr == SYS_write) {
      const bool fail = fd == 1 && ++stdoutWrites == failAt;
      std::fprintf(log, "%d %llu%s\n", fd,
                   static_cast<unsigned long long>(request->data.args[2]),
                   fail ? " failed" : "");
      if (fail) {
        response->flags = 0;
        response->error = -failWith;
      }
    } else {
      std::fprintf(log, "%d %s\n", fd, nr == SYS_writev ? "writev" : "pwrite");
    }
    // The task may have died meanwhile; its id is then no longer valid.
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_ID_VALID, &request->id) != 0) {
      continue;
    }
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, response) != 0 &&
        errno != ENOENT) {
      die("answering a write");
    }
  }
}

[[noreturn]] void usage() {
  std::fputs("usage: write_faults LOG [N ERRNO] -- PROGRAM [ARG...]\n", stderr);
  std::_Exit(launcherFailed);
}

} // namespace

int main(int argc, char** argv) {
  int separator = 1;
  while (separator < argc && std::strcmp(argv[separator], "--") != 0) {
    ++separator;
  }
  if (separator != 2 && separator != 4) {
    usage();
  }
  if (separator + 1 >= argc) {
    usage();
  }
  long failAt = 0;
  int failWith = 0;
  if (separator == 4) {
    char* end = nullptr;
    failAt = std::strtol(argv[2], &end, 10);
    failWith = errnoNamed(argv[3]);
    if (*end != '\0' || failAt <= 0 || failWith == 0) {
      usage();
    }
  }
  std::FILE* log = std::fopen(argv[1], "we");
  if (log == nullptr) {
    die(argv[1]);
  }

  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    die("socketpair");
  }
  const pid_t child = fork();
  if (child < 0) {
    die("fork");
  }
  if (child == 0) {
    const int listener = installFilter();
    const bool sent = sendDescriptor(sockets[1], listener);
    // With no listener left, a write the filter hands over fails (ENOSYS)
    // rather than waiting for an answer.
    close(listener);
    if (!sent) {
      die("sending the listener");
    }
    close(sockets[1]);
    execvp(argv[separator + 1], argv + separator + 1);
    std::fprintf(stderr, "write_faults: %s: %s\n", argv[separator + 1],
                 std::strerror(errno));
    std::_Exit(programNotRun);
  }
  close(sockets[1]);
  const int listener = receiveDescriptor(sockets[0]);
  close(sockets[0]);
  const long stdoutWrites = supervise(listener, log, failAt, failWith);
  close(listener);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      die("waitpid");
    }
  }
  if (std::fclose(log) != 0) {
    die("writing the log");
  }
  if (stdoutWrites < failAt) {
    std::fprintf(stderr,
                 "write_faults: write %ld to descriptor 1 never came; the "
                 "program made %ld\n",
                 failAt, stdoutWrites);
    return launcherFailed;
  }
  if (WIFSIGNALED(status)) {
    return 128 + WTERMSIG(status);
  }
  return WEXITSTATUS(status);
}
