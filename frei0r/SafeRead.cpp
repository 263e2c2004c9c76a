/*
 * Reads memory that may be unmapped by having the kernel do the copying, so a bad address comes
 * back as a failed copy instead of a fault. Both readers split their range at 4096-byte boundaries
 * and pass each piece to CopyChunk, the one step that differs by platform. Outside Windows it
 * tries process_vm_readv first and falls back to a pipe that callers share under a mutex.
 */
#include "SafeRead.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace orvo::frei0r {
namespace {

constexpr std::uintptr_t kChunk = 4096;  // no read crosses a page boundary

#if defined(_WIN32)
bool CopyChunk(const void* from, void* to, std::size_t size) {
  SIZE_T copied = 0;
  return ReadProcessMemory(GetCurrentProcess(), from, to, size, &copied) && copied == size;
}
#else
// Through a pipe: the kernel refuses a copy from unmapped memory (EFAULT)
// instead of faulting, even where a sandbox forbids process_vm_readv.
bool CopyThroughPipe(const void* from, void* to, std::size_t size) {
  static std::mutex mutex;
  static int fds[2] = {-1, -1};
  std::lock_guard<std::mutex> lock(mutex);
  if (fds[0] < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    fds[0] = fds[1] = -1;
    return false;
  }
  const ssize_t written = write(fds[1], from, size);
  if (written <= 0) return false;
  // Takes out what went in even after a short write, so the shared pipe is empty for the next
  // caller and no stale bytes turn up in a later copy.
  const ssize_t read = ::read(fds[0], to, static_cast<std::size_t>(written));
  return written == static_cast<ssize_t>(size) && read == written;
}

bool CopyChunk(const void* from, void* to, std::size_t size) {
  iovec local{to, size};
  iovec remote{const_cast<void*>(from), size};
  const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  if (copied == static_cast<ssize_t>(size)) return true;
  // EFAULT settles it: the source is unreadable. Other errors, such as the call being forbidden,
  // say nothing about the memory, so the pipe decides.
  if (copied < 0 && errno == EFAULT) return false;
  return CopyThroughPipe(from, to, size);
}
#endif

}  // namespace

std::optional<std::string> ReadTextSafely(const void* address, std::size_t limit) {
  if (!address) return std::nullopt;
  std::string text;
  auto at = reinterpret_cast<std::uintptr_t>(address);
  char chunk[kChunk];
  while (text.size() < limit) {
    // Stops at the page boundary, so text that ends just before an unmapped page is still found:
    // at offset 4090 the first chunk is 6 bytes.
    std::size_t size = static_cast<std::size_t>(kChunk - at % kChunk);
    if (size > limit - text.size()) size = limit - text.size();
    if (!CopyChunk(reinterpret_cast<const void*>(at), chunk, size)) return std::nullopt;
    const void* end = std::memchr(chunk, '\0', size);
    if (end) {
      text.append(chunk, static_cast<const char*>(end) - chunk);
      return text;
    }
    text.append(chunk, size);
    at += size;
  }
  // No NUL within limit bytes is a failure, not a truncation, so the longest text returned has
  // limit - 1 characters.
  return std::nullopt;
}

std::optional<const void*> ReadPointerSafely(const void* address) {
  if (!address) return std::nullopt;
  unsigned char bytes[sizeof(void*)];
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  // Bytes left in this page: at offset 4092 an 8-byte pointer is read as 4 and 4.
  const std::size_t first = static_cast<std::size_t>(kChunk - at % kChunk);
  if (first >= sizeof bytes) {
    if (!CopyChunk(address, bytes, sizeof bytes)) return std::nullopt;
  } else if (!CopyChunk(address, bytes, first) ||
             !CopyChunk(reinterpret_cast<const void*>(at + first), bytes + first,
                        sizeof bytes - first)) {
    return std::nullopt;
  }
  const void* pointer = nullptr;
  std::memcpy(&pointer, bytes, sizeof pointer);
  return pointer;
}

}  // namespace orvo::frei0r
