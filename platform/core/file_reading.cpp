#include "platform/core/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/core/file_system.h"
#include "platform/core/system_calls.h"

using file_system::FileDescriptor;
using file_system::RaiseNotRegular;
using file_system::RaiseOpen;

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

void FileStream::Open(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_ = path;
    // Without blocking: opening a FIFO would otherwise wait for a writer.
    FileDescriptor fd(
        system_calls::Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) RaiseOpen(path, errno);
    struct stat st {};
    if (system_calls::Fstat(fd.Get(), &st) != 0) RaiseOpen(path, errno);
    if (S_ISDIR(st.st_mode)) RaiseOpen(path, EISDIR);
    // Devices, FIFOs and the like may never end (/dev/zero) or never answer.
    if (!S_ISREG(st.st_mode)) RaiseNotRegular<EFOpenError>(Msg::FOpenError, path);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<uint64_t>(st.st_size);
    fd_ = fd.Release();
}

size_t FileStream::ReadInto(LargeBytes& bytes, size_t n) {
    if (!bytes.Room(n)) RaiseOpen(path_, ENOMEM);
    while (true) {
        const ssize_t got = system_calls::Read(fd_, bytes.Cursor(), n);
        if (got < 0) {
            if (errno == EINTR) continue;
            RaiseOpen(path_, errno);
        }
        bytes.Advance(static_cast<size_t>(got));
        return static_cast<size_t>(got);
    }
}

void FileBytes::Load(const std::string& path) {
    FileStream file;
    file.Open(path);
    Load(file);
}

void FileBytes::Load(FileStream& file) {
    bytes_.Clear();
    released_ = 0;
    const std::string& path = file.Path();
    // One read for a regular file (one byte more, to see the end at once);
    // files that report no size (such as those under /proc) are read in blocks.
    const uint64_t size = file.Size();
    if (size >= SIZE_MAX / 2) RaiseOpen(path, ENOMEM);
    if (!bytes_.RoomForExactly(size > 0 ? static_cast<size_t>(size) + 1 : 65536))
        RaiseOpen(path, ENOMEM);
    while (true) {
        const size_t room = bytes_.Capacity() - bytes_.Size();
        if (file.ReadInto(bytes_, room > 0 ? room : bytes_.Capacity()) == 0) break;
    }
}

void FileBytes::ReleaseBefore(const char* upTo) noexcept {
    char* const data = bytes_.Data();
    if (upTo < data || upTo > data + bytes_.Size()) return;
    const auto upToAt = static_cast<size_t>(upTo - data);
    // In steps of many pages: each step is one call to the system.
    if (upToAt < released_ + 4 * large_memory::kHugePage) return;
    large_memory::Release(data + released_, upToAt - released_);
    released_ = upToAt & ~(large_memory::kHugePage - 1);
}
