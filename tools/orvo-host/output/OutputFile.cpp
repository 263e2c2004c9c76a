// Writing output paths for OutputFile.h.
#include "output/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "HostError.h"
#include "output/Interrupt.h"

namespace orvohost {

namespace {

// Through a temporary name only where the path is, or will be, a regular file.
bool ReplacesByRename(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0) return true;  // missing: a new regular file
  if (S_ISLNK(link.st_mode)) {
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
      throw HostError("output " + path + " is a folder");
    return false;
  }
  if (S_ISDIR(link.st_mode)) throw HostError("output " + path + " is a folder");
  return S_ISREG(link.st_mode);
}

// The folder a new file of `path` goes into.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void ThrowWriteError(const std::string& path, int errorNumber) {
  throw HostError("cannot write output " + path + ": " + std::strerror(errorNumber));
}

OutputFile::OutputFile(const std::string& path)
    : path_(path), writePath_(path), replaces_(ReplacesByRename(path)) {
  if (replaces_) {
    writePath_ = path + ".part";
    partHandle_ = RegisterPartFile(writePath_);
  }
}

OutputFile::~OutputFile() {
  if (!done_) Discard();
}

void OutputFile::Commit() {
  if (done_) return;
  done_ = true;
  if (!replaces_) return;
  struct stat existing {};
  if (stat(path_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    // The new content takes the old file's mode and, where allowed, its owner.
    if (chown(writePath_.c_str(), existing.st_uid, existing.st_gid) != 0) {
      // Only the superuser may give a file away: the owner stays ours.
    }
    chmod(writePath_.c_str(), existing.st_mode & 07777);
  }
  if (std::rename(writePath_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    unlink(writePath_.c_str());
    ForgetPartFile(partHandle_);
    ThrowWriteError(path_, error);
  }
  ForgetPartFile(partHandle_);
}

void OutputFile::Discard() {
  done_ = true;
  if (!replaces_) return;
  unlink(writePath_.c_str());
  ForgetPartFile(partHandle_);
  partHandle_ = -1;
}

void CheckWritable(const std::string& path) {
  if (ReplacesByRename(path)) {
    // The temporary file must be creatable in the folder.
    const std::string folder = FolderOf(path);
    if (access(folder.c_str(), W_OK | X_OK) != 0) ThrowWriteError(path, errno);
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && access(path.c_str(), W_OK) != 0)
      ThrowWriteError(path, errno);
    return;
  }
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) {
    // A dangling symlink: its target is created in its own folder.
    char resolved[4096];
    const ssize_t length = readlink(path.c_str(), resolved, sizeof resolved - 1);
    if (length <= 0) ThrowWriteError(path, errno);
    resolved[length] = '\0';
    std::string targetPath = resolved;
    if (targetPath[0] != '/') targetPath = FolderOf(path) + "/" + targetPath;
    if (access(FolderOf(targetPath).c_str(), W_OK | X_OK) != 0) ThrowWriteError(path, errno);
    return;
  }
  if (access(path.c_str(), W_OK) != 0) ThrowWriteError(path, errno);
}

void WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  OutputFile output(path);
  const int fd = open(output.WritePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) ThrowWriteError(path, errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      close(fd);
      ThrowWriteError(path, error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) ThrowWriteError(path, errno);
  output.Commit();
}

}  // namespace orvohost
