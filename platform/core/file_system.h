#pragma once
// What reading and saving files share: a descriptor closed on every way out,
// the absolute form of a path for messages, and the errors that name a file.

#include <unistd.h>

#include <string>
#include <utility>

#include "platform/core/exceptions.h"

// The absolute form of path (the platform's ExpandFileName), for messages.
std::string ExpandFileName(const std::string& path);

namespace file_system {

// Closes a descriptor on every path out of a scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// The system's reason for the error number err.
std::string Reason(int err);

// EFOpenError "Datei %s kann nicht geöffnet werden. %s" with the full path
// and the reason for err.
[[noreturn]] void RaiseOpen(const std::string& path, int err);
// EFCreateError "Datei %s kann nicht erstellt werden. %s" alike.
[[noreturn]] void RaiseCreate(const std::string& path, int err);

// For a device, FIFO or socket, which the system itself would not refuse.
template <class E>
[[noreturn]] void RaiseNotRegular(const char* pattern, const std::string& path) {
    throw E(FormatMessage(pattern, {ExpandFileName(path), Msg::NotRegularFile}));
}

}  // namespace file_system
