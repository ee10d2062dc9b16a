#include "platform/core/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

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
    try {
        path_ = path;
    } catch (const std::bad_alloc&) {
        RaiseOpen(path, ENOMEM);
    }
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
    changedSeconds_ = st.st_mtim.tv_sec;
    changedNanoseconds_ = st.st_mtim.tv_nsec;
    offset_ = 0;
    atEnd_ = false;
    fd_ = fd.Release();
}

size_t FileStream::ReadInto(LargeBytes& bytes, size_t n) {
    if (size_ > 0) {
        if (offset_ >= size_) return 0;
        n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset_));
    } else if (atEnd_) {
        return 0;
    }
    if (!bytes.Room(n)) RaiseOpen(path_, ENOMEM);
    while (true) {
        const ssize_t got =
            system_calls::Pread(fd_, bytes.Cursor(), n, static_cast<off_t>(offset_));
        if (got < 0) {
            if (errno == EINTR) continue;
            RaiseOpen(path_, errno);
        }
        if (got == 0) {
            // A file that ends before its size was cut short while it was read.
            if (size_ > 0) RaiseChanged();
            atEnd_ = true;
            CheckUnchanged();
            return 0;
        }
        bytes.Advance(static_cast<size_t>(got));
        offset_ += static_cast<uint64_t>(got);
        if (size_ > 0 && offset_ == size_) CheckUnchanged();
        return static_cast<size_t>(got);
    }
}

void FileStream::Rewind() {
    offset_ = 0;
    atEnd_ = false;
}

void FileStream::CheckUnchanged() const {
    struct stat st {};
    if (system_calls::Fstat(fd_, &st) != 0) RaiseOpen(path_, errno);
    // A write that keeps the size still changes the time of the last change
    // (to the nanosecond where the file system keeps it so).
    if (static_cast<uint64_t>(st.st_size) != size_ || st.st_mtim.tv_sec != changedSeconds_ ||
        st.st_mtim.tv_nsec != changedNanoseconds_)
        RaiseChanged();
}

void FileStream::RaiseChanged() const {
    throw EFOpenError(
        FormatMessage(Msg::FOpenError, {ExpandFileName(path_), Msg::ChangedWhileRead}));
}

void FileBytes::Load(const std::string& path) {
    FileStream file;
    file.Open(path);
    Load(file);
}

void FileBytes::Load(FileStream& file, size_t block) {
    bytes_.Clear();
    released_ = 0;
    file.Rewind();
    // Room for the whole file at once, up to a bound: a file may claim any
    // size (a sparse one takes no room on the disk) while its text ends at a
    // NUL byte long before. Files that report no size (such as those under
    // /proc) get room as they are read.
    constexpr uint64_t kFirstRoom = uint64_t{256} << 20;
    const uint64_t size = file.Size();
    if (!bytes_.RoomForExactly(size > 0 ? static_cast<size_t>(std::min(size, kFirstRoom)) : block))
        RaiseOpen(file.Path(), ENOMEM);
    while (true) {
        const size_t before = bytes_.Size();
        if (file.ReadInto(bytes_, block) == 0) return;
        // The text ends at its first NUL byte: nothing after it is read.
        if (const void* nul = std::memchr(bytes_.Data() + before, '\0', bytes_.Size() - before)) {
            bytes_.Truncate(static_cast<size_t>(static_cast<const char*>(nul) - bytes_.Data()));
            file.CheckUnchanged();
            return;
        }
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
