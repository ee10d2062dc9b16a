#include "platform/core/file_saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
// The part of a file's name that the names of its temporary file and of the
// copy of its old text keep.
constexpr size_t kNameStem = 200;
// How many names a new file tries before it gives up on a folder where each is taken.
constexpr int kNameAttempts = 100;
// The copy of a file's old text is named after the file: its name, this,
// and six letters and digits ("prices.qmt.old-k3TqZ0").
constexpr const char* kCopyMark = ".old-";
// The program's folder in the user's cache folder, for copies of old texts
// that cannot stand beside their file.
constexpr const char* kCacheFolder = "qmt_editor";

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

// Writes bytes at offset of fd, a megabyte at a time.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    constexpr size_t kStep = size_t{1} << 20;
    const char* data = bytes.data();
    size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = system_calls::Pwrite(fd, data, size < kStep ? size : kStep, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// How an Overwrite ended.
enum class Overwritten { Done, Untouched, CutShort };

// Writes text over the whole of fd and puts it on the disk, in an order that
// leaves fd, at any moment it may be cut short, holding its old bytes, or a
// NUL for its first byte (a text ends at its first NUL, so that a file of
// neither text reads as no table), or text: first the NUL, then the rest of
// text, then its first byte, each on the disk before the next. Untouched:
// the first write failed, fd is as it was.
Overwritten Overwrite(int fd, std::string_view text) {
    if (text.empty()) {
        return system_calls::Ftruncate(fd, 0) == 0 && system_calls::Fsync(fd) == 0
                   ? Overwritten::Done
                   : Overwritten::CutShort;
    }
    if (!WriteAllAt(fd, std::string_view("", 1), 0)) return Overwritten::Untouched;
    const bool done = system_calls::Fsync(fd) == 0 && WriteAllAt(fd, text.substr(1), 1) &&
                      system_calls::Ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
                      system_calls::Fsync(fd) == 0 && WriteAllAt(fd, text.substr(0, 1), 0) &&
                      system_calls::Fsync(fd) == 0;
    return done ? Overwritten::Done : Overwritten::CutShort;
}

// Reads fd from offset 0 to its end into bytes. size: the size it had, read
// into room for one byte more, which finds the end.
bool ReadWhole(int fd, off_t size, LargeBytes& bytes) {
    for (size_t more = static_cast<size_t>(size) + 1;; more = 1) {
        if (!bytes.Room(more)) {
            errno = ENOMEM;
            return false;
        }
        const size_t room = bytes.Capacity() - bytes.Size();
        const ssize_t n =
            system_calls::Pread(fd, bytes.Cursor(), room, static_cast<off_t>(bytes.Size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        bytes.Advance(static_cast<size_t>(n));
    }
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

// Fills st for the entry file (not following a link); false when there is
// none. Raises EFCreateError with path when it cannot be looked at: a file
// that is there must never be taken for one that is not.
bool LookAt(const std::string& path, const std::string& file, struct stat& st) {
    if (system_calls::Lstat(file.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    RaiseCreate(path, errno);
}

// The file that path names once every symbolic link on its last part is
// followed (each link read relative to its own folder), also when the last
// link points at nothing yet. Raises EFCreateError for a loop or a chain too long.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (!LookAt(path, current, st) || !S_ISLNK(st.st_mode)) return current;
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

// The folder may refuse new entries (no write permission, immutable) while the
// file itself can still be written.
bool FolderRefused(int err) {
    return err == EACCES || err == EPERM;
}

// Six letters and digits for a new name, different at each call.
std::string NameSuffix() {
    static uint64_t state = 0;
    if (state == 0) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        state = (static_cast<uint64_t>(now.tv_sec) * 1000000007u) ^
                static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 40);
        state |= 1;
    }
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, ' ');
    uint64_t bits = state;
    for (char& c : suffix) {
        c = kChars[bits % 62];
        bits /= 62;
    }
    return suffix;
}

// Whether an unnamed file can be given a name: through its entry in
// /proc/self/fd, which every user may link from.
bool UnnamedFilesCanBeNamed() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Opens a folder for the calls that work within it and for its fsync; a
// folder that may be searched but not read only for the former. -1 with
// errno set when it cannot be opened.
int OpenFolder(const std::string& folder) {
    const int fd = system_calls::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return system_calls::Open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A new file in a folder, readable and writable by its owner only. Where the
// file system allows, it is made without a name (O_TMPFILE), so that nothing
// of it stays behind when the program ends before it is named; elsewhere it
// is made under its name at once. Its name is the prefix and six letters and
// digits. A name it was given is removed again when it ends, unless Keep was
// called.
class NewFile {
  public:
    NewFile(int folder, std::string prefix) : folder_(folder), prefix_(std::move(prefix)) {}
    ~NewFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty() && !kept_) system_calls::UnlinkAt(folder_, name_.c_str(), 0);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // False, with errno set, when no file can be made in the folder.
    bool Create() {
        if (UnnamedFilesCanBeNamed()) {
            fd_ = system_calls::OpenUnnamed(folder_, O_WRONLY | O_CLOEXEC, 0600);
            if (fd_ >= 0) return true;
            // Kernels (EISDIR) and file systems without unnamed files.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        }
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string name = prefix_ + NameSuffix();
            fd_ = system_calls::OpenAt(folder_, name.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
            if (fd_ >= 0) {
                name_ = std::move(name);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    int Fd() const { return fd_; }
    // Gives a file made without a name its name (one made named has it).
    // False, with errno set, when it cannot be named.
    bool Name() {
        if (!name_.empty()) return true;
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string name = prefix_ + NameSuffix();
            if (system_calls::LinkAt(AT_FDCWD, self.c_str(), folder_, name.c_str(),
                                     AT_SYMLINK_FOLLOW) == 0) {
                name_ = std::move(name);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    // False, with errno set, when the system reports an error on closing.
    bool Close() { return system_calls::Close(std::exchange(fd_, -1)) == 0; }
    const std::string& FileName() const { return name_; }
    // The name stays when this ends (it was renamed away, or is kept on purpose).
    void Keep() { kept_ = true; }
    // Removes the name now; false when it cannot be removed (it stays then).
    bool Remove() {
        if (name_.empty() || kept_) return true;
        if (system_calls::UnlinkAt(folder_, name_.c_str(), 0) != 0) return false;
        name_.clear();
        return true;
    }

  private:
    int folder_;
    std::string prefix_;
    int fd_ = -1;
    std::string name_;
    bool kept_ = false;
};

// The program's folder in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), made when missing; empty when there is none.
std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string base;
    if (cache != nullptr && cache[0] == '/') {
        base = cache;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.cache";
        ::mkdir(base.c_str(), 0700);
    } else {
        return {};
    }
    std::string ours = base + "/" + kCacheFolder;
    if (::mkdir(ours.c_str(), 0700) == 0) {
        // The new folder's entry must last as long as a copy in it.
        FileDescriptor parent(OpenFolder(base));
        if (parent.Get() >= 0) system_calls::Fsync(parent.Get());
    }
    return ours;
}

// The temporary folder ($TMPDIR, else /tmp).
std::string TempFolder() {
    const char* temp = std::getenv("TMPDIR");
    return temp != nullptr && temp[0] == '/' ? temp : "/tmp";
}

// A copy of a file's old text, kept on disk while the file is overwritten
// where it stands, so that a save cut short at any point leaves the old text
// somewhere: in the file, or in the copy. It is made durable (the copy and its
// folder's entry) before the file is touched, and removed again when this
// ends unless Keep was called.
class OldTextCopy {
  public:
    OldTextCopy() = default;
    ~OldTextCopy() { Close(); }
    OldTextCopy(const OldTextCopy&) = delete;
    OldTextCopy& operator=(const OldTextCopy&) = delete;

    // Makes the copy beside the file where a file can be made there,
    // otherwise in the program's cache folder, otherwise in the temporary
    // folder. False, with errno set to the reason it could not be made beside
    // the file, when none takes it.
    bool Make(const std::string& fileFolder, const std::string& fileName, std::string_view text) {
        if (MakeIn(fileFolder, fileName, text)) return true;
        const int err = errno;
        const std::string cache = CacheFolder();
        if ((!cache.empty() && MakeIn(cache, fileName, text)) ||
            MakeIn(TempFolder(), fileName, text))
            return true;
        errno = err;
        return false;
    }
    // Removes the copy, and makes that durable too: a copy that came back
    // after a crash would tell of a save cut short.
    void Drop() {
        if (file_ && file_->Remove() && folder_ >= 0) system_calls::Fsync(folder_);
        Close();
    }
    // Leaves the copy where it stands; returns its path.
    std::string Keep() {
        file_->Keep();
        return folderPath_ + "/" + file_->FileName();
    }

  private:
    bool MakeIn(const std::string& folder, const std::string& fileName, std::string_view text) {
        Close();
        folder_ = OpenFolder(folder);
        if (folder_ < 0) return false;
        file_.emplace(folder_, fileName.substr(0, kNameStem) + kCopyMark);
        if (file_->Create() && WriteAll(file_->Fd(), text.data(), text.size()) &&
            system_calls::Fsync(file_->Fd()) == 0 && file_->Name() && file_->Close() &&
            system_calls::Fsync(folder_) == 0) {
            folderPath_ = folder;
            return true;
        }
        const int err = errno;
        Close();
        errno = err;
        return false;
    }
    void Close() {
        file_.reset();
        if (folder_ >= 0) ::close(std::exchange(folder_, -1));
    }

    int folder_ = -1;
    std::string folderPath_;
    std::optional<NewFile> file_;
};

// Gives the disk blocks that a refused reservation took beyond the end of
// fd back (cutting it to the size it has, which changes no byte).
void GiveBackReservation(int fd, const struct stat& before) {
    struct stat now {};
    if (system_calls::Fstat(fd, &now) == 0 && now.st_blocks > before.st_blocks)
        system_calls::Ftruncate(fd, before.st_size);
}

// Overwrites the existing regular file target with bytes where it stands (same
// inode), for when replacing it would lose a hard link or no file can be
// created next to it. The old text is copied (see OldTextCopy) and room for
// the new one reserved before a byte of the file changes; the new text is
// written as Overwrite does, and when that fails, the old text is written
// back alike. Raises EFCreateError (with the reason err when given, when the
// file cannot be opened) when the save is refused with the file untouched,
// and EWriteError when it failed and the old text is back in the file. Should
// the old text not go back either, the file is left with a NUL for its first
// byte where that can be written (so that no mix of the two texts is taken
// for a table), the copy stays, and EWriteError names it.
void WriteInPlace(const std::string& path, const std::string& target, const struct stat& expected,
                  std::string_view bytes, int err) {
    FileDescriptor fd(system_calls::Open(target.c_str(),
                                         O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (fd.Get() < 0) RaiseCreate(path, err != 0 ? err : errno);
    struct stat st {};
    if (system_calls::Fstat(fd.Get(), &st) != 0) RaiseCreate(path, errno);
    // Someone put something else there since it was looked at.
    if (!S_ISREG(st.st_mode) || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino)
        RaiseCreate(path, EBUSY);

    LargeBytes old;
    if (!ReadWhole(fd.Get(), st.st_size, old)) RaiseCreate(path, errno);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target.substr(0, slash);
    OldTextCopy copy;
    if (!copy.Make(folder, target.substr(slash == std::string::npos ? 0 : slash + 1), old.View())) {
        RaiseCreate(path, errno);
    }

    // Nothing has changed yet. A full disk refuses the save here; where the
    // file system cannot reserve room, a full disk is met while writing and
    // the old text goes back into the blocks it had.
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > 0) {
        int reserved;
        do {
            reserved = system_calls::Fallocate(fd.Get(), 0, newSize);
        } while (reserved != 0 && errno == EINTR);
        if (reserved != 0 && errno != EOPNOTSUPP) {
            const int refused = errno;
            GiveBackReservation(fd.Get(), st);
            copy.Drop();
            RaiseCreate(path, refused);
        }
    }

    switch (Overwrite(fd.Get(), bytes)) {
        case Overwritten::Done:
            // The new text is on the disk: what closing reports changes nothing.
            system_calls::Close(fd.Release());
            copy.Drop();
            return;
        case Overwritten::Untouched:
            copy.Drop();
            throw EWriteError(Msg::WriteError);
        case Overwritten::CutShort:
            break;
    }
    if (Overwrite(fd.Get(), old.View()) == Overwritten::Done) {
        copy.Drop();
        throw EWriteError(Msg::WriteError);
    }
    // Neither text is whole in the file: it is to read as no table, and the
    // copy keeps the old text.
    if (WriteAllAt(fd.Get(), std::string_view("", 1), 0)) system_calls::Fsync(fd.Get());
    const std::string kept = copy.Keep();
    throw EWriteError(FormatMessage(Msg::OldTextKept, {ExpandFileName(path), kept}));
}

// Writes the text that text makes over target where it stands (see
// WriteInPlace), made whole in memory first: a text that cannot be made must
// not leave the file half overwritten. False when the text cannot be made, the
// file then untouched; otherwise raises as WriteInPlace does.
bool SaveInPlace(const std::string& path, const std::string& target, const struct stat& st,
                 const FileText& text, int err) {
    LargeBytes made;
    if (!text.Make([&made](std::string_view piece) { made.Append(piece); })) return false;
    WriteInPlace(path, target, st, made.View(), err);
    return true;
}

// Gives the new file fd the mode of the file it replaces, old (never its
// set-id and sticky bits), or without one the mode a new file gets. The
// superuser keeps the old file's owner and group; anyone else keeps its group
// when a member of it (the system refuses it otherwise, and the file takes the
// user's group). Raises EFCreateError when the mode, or the superuser's owner
// and group, cannot be set: a saved file never keeps the mode 0600 it was
// made with.
void SetOwnerAndMode(const std::string& path, int fd, const struct stat* old) {
    mode_t mode;
    if (old != nullptr) {
        if (::geteuid() == 0) {
            if (system_calls::Fchown(fd, old->st_uid, old->st_gid) != 0) RaiseCreate(path, errno);
        } else if (old->st_gid != ::getegid()) {
            (void)system_calls::Fchown(fd, static_cast<uid_t>(-1), old->st_gid);
        }
        mode = old->st_mode & 0777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (system_calls::Fchmod(fd, mode) != 0) RaiseCreate(path, errno);
}

// How ReplaceFile ended.
enum class Replace { Done, TextNotMade, FolderFailed };

// Writes the text that text makes into a new file in the folder folder and
// renames it over name there. old: the file it replaces, or nullptr. When no
// file can be made, named or renamed in the folder, returns FolderFailed
// with err set and leaves nothing behind; raises EFCreateError or
// EWriteError when the new file cannot be set up, written or made durable.
Replace ReplaceFile(const std::string& path, int folder, const std::string& name,
                    const struct stat* old, const FileText& text, int& err) {
    std::string prefix(1, '.');
    prefix.append(name, 0, kNameStem).push_back('.');
    NewFile temp(folder, std::move(prefix));
    if (!temp.Create()) {
        err = errno;
        return Replace::FolderFailed;
    }
    SetOwnerAndMode(path, temp.Fd(), old);

    // Each piece is written as it is made; every few megabytes the system
    // is asked to start putting them on the disk, while the next ones are made.
    constexpr off_t kWriteBackStep = off_t{8} << 20;
    off_t written = 0;
    off_t started = 0;  // writeback is asked for the bytes before this
    const int fd = temp.Fd();
    const bool made = text.Make([&](std::string_view piece) {
        if (!WriteAll(fd, piece.data(), piece.size())) throw EWriteError(Msg::WriteError);
        written += static_cast<off_t>(piece.size());
        if (written - started >= kWriteBackStep) {
            StartWriteBack(fd, started, static_cast<size_t>(written - started));
            started = written;
        }
    });
    if (!made) return Replace::TextNotMade;
    if (system_calls::Fsync(fd) != 0) throw EWriteError(Msg::WriteError);
    // A file made without a name gets one only now, right before the rename:
    // a save cut short at any other moment leaves nothing behind.
    if (!temp.Name()) {
        err = errno;
        return Replace::FolderFailed;
    }
    if (system_calls::RenameAt(folder, temp.FileName().c_str(), folder, name.c_str()) != 0) {
        err = errno;
        return Replace::FolderFailed;
    }
    temp.Keep();
    // The text is on the disk: what closing reports changes nothing.
    (void)temp.Close();
    return Replace::Done;
}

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

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    WriteFileAtomically(path, WholeText(bytes));
}

bool WriteFileAtomically(const std::string& path, const FileText& text) {
    if (path.empty()) RaiseCreate(path, ENOENT);

    // Write through symbolic links to the file they name, keeping the links.
    const std::string target = FollowLinks(path);
    struct stat st {};
    const bool exists = LookAt(path, target, st);
    if (exists) {
        if (S_ISDIR(st.st_mode)) RaiseCreate(path, EISDIR);
        // A device, FIFO or socket is never replaced by a file.
        if (!S_ISREG(st.st_mode)) RaiseNotRegular<EFCreateError>(Msg::FCreateError, path);
        // A file the user may not write stays as it is, as creating it over would
        // fail; so does a read-only file (no write bit at all), also for the superuser.
        if (::access(target.c_str(), W_OK) != 0) RaiseCreate(path, errno);
        if ((st.st_mode & 0222) == 0) RaiseCreate(path, EACCES);
        // Replacing a file with further hard links would split it from them.
        if (st.st_nlink > 1) return SaveInPlace(path, target, st, text, 0);
    }

    const size_t slash = target.rfind('/');
    const std::string folderName =
        slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    FileDescriptor folder(OpenFolder(folderName));
    if (folder.Get() < 0) RaiseCreate(path, errno);

    int err = 0;
    switch (ReplaceFile(path, folder.Get(), name, exists ? &st : nullptr, text, err)) {
        case Replace::Done:
            break;
        case Replace::TextNotMade:
            return false;
        case Replace::FolderFailed:
            // A folder that takes no new file, or a sticky folder that keeps
            // another user's file from being replaced though it is writable.
            if (exists && FolderRefused(err)) return SaveInPlace(path, target, st, text, err);
            RaiseCreate(path, err);
    }
    // Make the new directory entry durable too; a failure here loses nothing written.
    system_calls::Fsync(folder.Get());
    return true;
}
