// Redirects a file descriptor (1 or 2) into a temporary file (not a pipe: a chatty
// plugin would block on a full pipe that nobody reads).
#include "StdoutCapture.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fileno _fileno
#define close _close
#else
#include <unistd.h>
#endif

namespace hostkit {

namespace {
void FlushStream(int fd) { std::fflush(fd == 2 ? stderr : stdout); }
}  // namespace

StdoutCapture::StdoutCapture(int fd) : fd_(fd) {
  FlushStream(fd_);
  std::FILE* file = std::tmpfile();
  if (!file) return;
  const int saved = dup(fd_);
  if (saved < 0 || dup2(fileno(file), fd_) < 0) {
    if (saved >= 0) close(saved);
    std::fclose(file);
    return;
  }
  savedFd_ = saved;
  file_ = file;
}

StdoutCapture::~StdoutCapture() { Finish(); }

std::string StdoutCapture::Finish() {
  if (!file_) return {};
  FlushStream(fd_);
  dup2(savedFd_, fd_);
  close(savedFd_);
  savedFd_ = -1;
  auto* file = static_cast<std::FILE*>(file_);
  file_ = nullptr;
  std::string text;
  std::rewind(file);
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace hostkit
