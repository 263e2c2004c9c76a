// Captures what is written to the process's standard output (file descriptor
// 1) while it is alive: plugins print shader diagnostics there, and a host
// wants to show them with the failure that they explain.
#pragma once

#include <string>

namespace hostkit {

class StdoutCapture {
 public:
  // Starts capturing `fd` (standard output unless told: 2 is standard error);
  // does nothing when redirection fails.
  explicit StdoutCapture(int fd = 1);
  ~StdoutCapture();  // stops, if Finish() was not called
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores standard output and returns everything written meanwhile.
  std::string Finish();

 private:
  int fd_ = 1;
  int savedFd_ = -1;
  void* file_ = nullptr;  // FILE* of the temporary file
};

}  // namespace hostkit
