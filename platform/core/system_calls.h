#pragma once
// The system calls through which files are read and saved and large blocks
// of memory are mapped. Each goes through one function here, so that a test
// can make the n-th call of a kind fail with an error number of its choice,
// as a full disk, a failing device or a lack of memory would; otherwise each
// is the system call itself. Every function returns what the system call
// returns (-1 with errno set on failure; Map and Remap MAP_FAILED).

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace system_calls {

// The kinds of call that can be made to fail.
enum class Call : int {
    Open,      // open, openat
    Stat,      // fstat, lstat
    Read,      // read, pread
    Write,     // write, pwrite
    Sync,      // fsync, fdatasync
    Truncate,  // ftruncate
    Allocate,  // fallocate
    Rename,    // rename, renameat
    Link,      // linkat
    Unlink,    // unlink, unlinkat
    Chmod,     // fchmod
    Chown,     // fchown
    Close,     // close
    Map,       // mmap, mremap
    Unnamed,   // open with O_TMPFILE
    kCount
};

int Open(const char* path, int flags, mode_t mode = 0);
int OpenAt(int dirFd, const char* path, int flags, mode_t mode = 0);
// A new file without a name in the folder dirFd (O_TMPFILE, with flags).
int OpenUnnamed(int dirFd, int flags, mode_t mode);
int Fstat(int fd, struct stat* st);
int Lstat(const char* path, struct stat* st);
ssize_t Read(int fd, void* buf, size_t n);
ssize_t Pread(int fd, void* buf, size_t n, off_t offset);
ssize_t Write(int fd, const void* buf, size_t n);
ssize_t Pwrite(int fd, const void* buf, size_t n, off_t offset);
int Fsync(int fd);
int Fdatasync(int fd);
int Ftruncate(int fd, off_t length);
// Reserves the disk blocks of [offset, offset + length) of fd without
// changing its size (fallocate with FALLOC_FL_KEEP_SIZE): writing there
// later cannot run out of room.
int Fallocate(int fd, off_t offset, off_t length);
int Rename(const char* from, const char* to);
int RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to);
int LinkAt(int fromDirFd, const char* from, int toDirFd, const char* to, int flags);
int Unlink(const char* path);
int UnlinkAt(int dirFd, const char* path, int flags);
int Fchmod(int fd, mode_t mode);
int Fchown(int fd, uid_t owner, gid_t group);
int Close(int fd);
void* Map(void* address, size_t length, int protection, int flags, int fd, off_t offset);
void* Remap(void* address, size_t length, size_t newLength, int flags);

}  // namespace system_calls

// For tests: which calls fail. Calls are counted per kind from the last Reset.
namespace system_faults {

// The n-th call of kind call from the last Reset (counted from 1) fails with
// err, and with lasting every later one of that kind as well (a full disk).
void Fail(system_calls::Call call, long n, int err, bool lasting = false);
// The n-th call of kind call from the last Reset ends the process with
// SIGKILL before it is made, as a crash or a killed program at that moment would.
void KillAt(system_calls::Call call, long n);
// How many calls of kind call were made since the last Reset.
long Calls(system_calls::Call call);
// Counts every kind from 0 again; no call fails.
void Reset();
// Runs action just before the n-th call of kind call from the last Reset
// (counted from 1), as another process might act between two calls; until
// the next Reset. action must not raise.
void Before(system_calls::Call call, long n, std::function<void()> action);

}  // namespace system_faults
