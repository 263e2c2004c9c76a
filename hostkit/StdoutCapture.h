// Captures what is written to the process's standard output (file descriptor
// 1) while it is alive: plugins print shader diagnostics there, and a host
// wants to show them with the failure that they explain.
#pragma once

#include <string>

namespace hostkit {

class StdoutCapture {
 public:
  StdoutCapture();   // starts capturing; does nothing when redirection fails
  ~StdoutCapture();  // stops, if Finish() was not called
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores standard output and returns everything written meanwhile.
  std::string Finish();

 private:
  int savedFd_ = -1;
  void* file_ = nullptr;  // FILE* of the temporary file
};

}  // namespace hostkit
