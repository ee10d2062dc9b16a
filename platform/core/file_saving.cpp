#include "platform/core/file_saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/core/exceptions.h"
#include "platform/core/file_system.h"
#include "platform/core/system_calls.h"
#include "platform/core/large_memory.h"

using file_system::FileDescriptor;
using file_system::RaiseCreate;
using file_system::RaiseNotRegular;

namespace {

// How many symbolic links a save follows in a row (as the system does).
constexpr int kMaxLinkDepth = 40;
// The part of a file's name its temporary file's name keeps.
constexpr size_t kTempNameStem = 200;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = system_calls::Write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Asks the system to start writing [offset, offset + size) of fd to its
// disk without waiting for it; the later fsync then has less left to wait for.
void StartWriteBack(int fd, off_t offset, size_t size) {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd, offset, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)size;
#endif
}

// The file that path names once every symbolic link on its last part is
// followed (each link read relative to its own folder), also when the last
// link points at nothing yet. Raises EFCreateError for a loop or a chain too long.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (system_calls::Lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) RaiseCreate(path, errno);
        if (static_cast<size_t>(n) >= link.size()) RaiseCreate(path, ENAMETOOLONG);
        link.resize(static_cast<size_t>(n));
        if (link.empty()) RaiseCreate(path, ENOENT);
        if (link[0] == '/') {
            current = link;
        } else {
            const size_t slash = current.rfind('/');
            current = slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
        }
    }
    RaiseCreate(path, ELOOP);
}

// Overwrites the existing regular file target where it stands (same inode),
// for when replacing it would lose a hard link or no file can be created next
// to it. Returns false with errno set when it cannot be opened for writing.
bool WriteInPlace(const std::string& target, const struct stat& expected, std::string_view bytes) {
    FileDescriptor fd(system_calls::Open(
        target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (fd.Get() < 0) return false;
    struct stat st {};
    if (system_calls::Fstat(fd.Get(), &st) != 0) return false;
    // Someone put something else there since it was looked at.
    if (!S_ISREG(st.st_mode) || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino) {
        errno = EBUSY;
        return false;
    }
    if (!WriteAll(fd.Get(), bytes.data(), bytes.size()) ||
        system_calls::Ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0 ||
        system_calls::Fsync(fd.Get()) != 0 || system_calls::Close(fd.Release()) != 0) {
        throw EWriteError(Msg::WriteError);
    }
    return true;
}

// The folder may refuse new entries (no write permission, immutable) while the
// file itself can still be written.
bool FolderRefused(int err) {
    return err == EACCES || err == EPERM;
}

}  // namespace

namespace {

// A text that stands whole in memory already.
class WholeText final : public FileText {
  public:
    explicit WholeText(std::string_view bytes) : bytes_(bytes) {}
    bool Make(const Put& put) const override {
        put(bytes_);
        return true;
    }

  private:
    std::string_view bytes_;
};

// Writes the text that text makes over target where it stands (made whole
// in memory first: a text that cannot be made must not leave the file half
// overwritten). False when the text cannot be made, the file then untouched;
// otherwise raises EFCreateError with the reason err when given (0: the
// reason the file could not be opened) if the file cannot be opened, and
// EWriteError as WriteInPlace does.
bool MakeAndWriteInPlace(const std::string& path, const std::string& target, const struct stat& st,
                         const FileText& text, int err) {
    LargeBytes made;
    if (!text.Make([&made](std::string_view piece) { made.Append(piece); })) return false;
    if (!WriteInPlace(target, st, made.View())) RaiseCreate(path, err != 0 ? err : errno);
    return true;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, WholeText(bytes));
}

bool WriteFileAtomically(const std::string& path, const FileText& text) {
    if (path.empty()) RaiseCreate(path, ENOENT);

    // Write through symbolic links to the file they name, keeping the links.
    const std::string target = FollowLinks(path);
    struct stat st {};
    bool exists = false;
    if (system_calls::Lstat(target.c_str(), &st) == 0) {
        exists = true;
        if (S_ISDIR(st.st_mode)) RaiseCreate(path, EISDIR);
        // A device, FIFO or socket is never replaced by a file.
        if (!S_ISREG(st.st_mode)) RaiseNotRegular<EFCreateError>(Msg::FCreateError, path);
        // A file the user may not write stays as it is, as creating it over would
        // fail; so does a read-only file (no write bit at all), also for the superuser.
        if (::access(target.c_str(), W_OK) != 0) RaiseCreate(path, errno);
        if ((st.st_mode & 0222) == 0) RaiseCreate(path, EACCES);
        // Replacing a file with further hard links would split it from them.
        if (st.st_nlink > 1) return MakeAndWriteInPlace(path, target, st, text, 0);
    }

    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // "." + name + ".XXXXXX" stays within the longest name a folder takes.
    std::string tempName = folder + "." + name.substr(0, kTempNameStem) + ".XXXXXX";
    FileDescriptor fd(::mkostemp(tempName.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        const int err = errno;
        if (exists && FolderRefused(err)) return MakeAndWriteInPlace(path, target, st, text, err);
        RaiseCreate(path, err);
    }

    bool ok = false;
    int createErr = 0;
    {
        // Remove the temporary file on every way out that did not rename it.
        struct TempGuard {
            const std::string& name;
            bool& done;
            ~TempGuard() {
                if (!done) system_calls::Unlink(name.c_str());
            }
        } guard{tempName, ok};

        mode_t mode;
        if (exists) {
            // The superuser keeps the file's owner and group; anyone else keeps
            // the group when a member of it. Set-id and sticky bits never carry over.
            if (::geteuid() == 0) {
                (void)system_calls::Fchown(fd.Get(), st.st_uid, st.st_gid);
            } else if (st.st_gid != ::getegid()) {
                (void)system_calls::Fchown(fd.Get(), static_cast<uid_t>(-1), st.st_gid);
            }
            mode = st.st_mode & 0777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        system_calls::Fchmod(fd.Get(), mode);

        // Each piece is written as it is made; every few megabytes the system
        // is asked to start putting them on the disk, while the next ones are made.
        constexpr off_t kWriteBackStep = off_t{8} << 20;
        off_t written = 0;
        off_t started = 0;  // writeback is asked for the bytes before this
        const bool made = text.Make([&](std::string_view piece) {
            if (!WriteAll(fd.Get(), piece.data(), piece.size())) throw EWriteError(Msg::WriteError);
            written += static_cast<off_t>(piece.size());
            if (written - started >= kWriteBackStep) {
                StartWriteBack(fd.Get(), started, static_cast<size_t>(written - started));
                started = written;
            }
        });
        if (!made) return false;
        if (system_calls::Fsync(fd.Get()) != 0 || system_calls::Close(fd.Release()) != 0) {
            throw EWriteError(Msg::WriteError);
        }
        if (system_calls::Rename(tempName.c_str(), target.c_str()) != 0) {
            createErr = errno;
        } else {
            ok = true;
        }
    }
    if (!ok) {
        // A sticky folder keeps another user's file from being replaced, though
        // it may be writable.
        if (exists && FolderRefused(createErr))
            return MakeAndWriteInPlace(path, target, st, text, createErr);
        RaiseCreate(path, createErr);
    }

    // Make the new directory entry durable too; a failure here loses nothing written.
    const std::string dirName = folder.empty() ? std::string(".") : folder;
    const int dirFd = system_calls::Open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        system_calls::Fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
