// One output path, written as ffmpeg users expect. A regular file, or a name
// that does not exist yet, is written under NAME.part and renamed over it
// only when complete, keeping an existing file's mode (and its owner where
// allowed), so an interrupted or failed write leaves no file that looks
// complete. Anything else is written straight through: a symlink's target, a
// FIFO, a character device, /dev/stdout; those stay what they are.
#pragma once

#include <string>
#include <vector>

namespace orvohost {

class OutputFile {
 public:
  // Throws HostError for a folder.
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Path() const { return path_; }  // the user's name, for messages
  const std::string& WritePath() const { return writePath_; }
  bool Replaces() const { return replaces_; }  // through NAME.part
  // Moves the temporary file into place; throws HostError naming Path().
  void Commit();
  // Removes the temporary file (nothing for a straight-through path).
  void Discard();

 private:
  std::string path_;
  std::string writePath_;
  bool replaces_ = false;
  bool done_ = false;
  int partHandle_ = -1;
};

// "cannot write output PATH: REASON" as the system gives it.
[[noreturn]] void ThrowWriteError(const std::string& path, int errorNumber);

// Throws HostError naming `path` and the system's reason when it cannot be
// written: checked before any frame is rendered.
void CheckWritable(const std::string& path);

// `bytes` as the whole content of `path`, the way OutputFile writes it.
void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace orvohost
