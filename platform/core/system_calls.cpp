/*
 * Each wrapper counts its call per kind through Fails and then makes the real system call, unless
 * Fails says this call is to fail. In that case the wrapper returns the failure value with the
 * errno a test chose. Fails only looks at the tables once a test has armed them. It may then run
 * an action registered for that call number, or end the process. The system_faults functions fill
 * the per-kind fault and action tables and set armed. Reset clears the tables and the counters and
 * disarms again.
 */
#include "platform/core/system_calls.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <utility>

namespace {

using system_calls::Call;

constexpr int kKinds = static_cast<int>(Call::kCount);

struct Fault {
    long at = 0;  // 0: none
    int err = 0;
    // With lasting, every call after the at-th fails as well, as on a full disk.
    bool lasting = false;
    bool kill = false;  // ends the process instead
};

// Counted with relaxed atomics: a test may read them from another thread.
std::atomic<long> calls[kKinds];
Fault faults[kKinds];
// Lets Fails skip both tables until a fault or an action is set. Fail, KillAt and Before set it,
// and only Reset clears it.
std::atomic<bool> armed{false};
// What to run before a call: at the at-th of its kind.
struct Action {
    long at = 0;  // 0: none
    std::function<void()> run;
};
Action actions[kKinds];

// Counts a call of kind call; true, with errno set, when it is to fail.
bool Fails(Call call) noexcept {
    const int k = static_cast<int>(call);
    // The count is taken before the armed check, so Calls reports every call even when no fault is
    // set. n is 1 for the first call since Reset.
    const long n = calls[k].fetch_add(1, std::memory_order_relaxed) + 1;
    if (!armed.load(std::memory_order_relaxed)) return false;
    // The action runs only at its own call number and before the fault test, so the same call can
    // still be made to fail afterwards.
    if (actions[k].at == n && actions[k].run) actions[k].run();
    const Fault& f = faults[k];
    // Example: at 3 without lasting fails only call 3; with lasting it fails calls 3, 4, 5 and on.
    // Calls before at never fail.
    if (f.at == 0 || n < f.at || (n > f.at && !f.lasting)) return false;
    // SIGKILL cannot be caught, so the process ends here and the system call is never made.
    if (f.kill) ::raise(SIGKILL);
    errno = f.err;
    return true;
}

}  // namespace

namespace system_calls {

int Open(const char* path, int flags, mode_t mode) {
    // On a planned failure the call is not made and errno stays as Fails set it.
    return Fails(Call::Open) ? -1 : ::open(path, flags, mode);
}

int OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
    return Fails(Call::Open) ? -1 : ::openat(dirFd, path, flags, mode);
}

int OpenUnnamed(int dirFd, int flags, mode_t mode) {
    // Counted under Unnamed, not Open, so a test can fail the creation of an unnamed file on its
    // own.
    return Fails(Call::Unnamed) ? -1 : ::openat(dirFd, ".", flags | O_TMPFILE, mode);
}

int Fstat(int fd, struct stat* st) {
    return Fails(Call::Stat) ? -1 : ::fstat(fd, st);
}

int Lstat(const char* path, struct stat* st) {
    return Fails(Call::Stat) ? -1 : ::lstat(path, st);
}

ssize_t Read(int fd, void* buf, size_t n) {
    return Fails(Call::Read) ? -1 : ::read(fd, buf, n);
}

ssize_t Pread(int fd, void* buf, size_t n, off_t offset) {
    return Fails(Call::Read) ? -1 : ::pread(fd, buf, n, offset);
}

ssize_t Write(int fd, const void* buf, size_t n) {
    return Fails(Call::Write) ? -1 : ::write(fd, buf, n);
}

ssize_t Pwrite(int fd, const void* buf, size_t n, off_t offset) {
    return Fails(Call::Write) ? -1 : ::pwrite(fd, buf, n, offset);
}

int Fsync(int fd) {
    return Fails(Call::Sync) ? -1 : ::fsync(fd);
}

int Fdatasync(int fd) {
    return Fails(Call::Sync) ? -1 : ::fdatasync(fd);
}

int Ftruncate(int fd, off_t length) {
    return Fails(Call::Truncate) ? -1 : ::ftruncate(fd, length);
}

int Fallocate(int fd, off_t offset, off_t length) {
    return Fails(Call::Allocate) ? -1 : ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
}

int Rename(const char* from, const char* to) {
    return Fails(Call::Rename) ? -1 : ::rename(from, to);
}

int RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to) {
    return Fails(Call::Rename) ? -1 : ::renameat(fromDirFd, from, toDirFd, to);
}

int LinkAt(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) {
    return Fails(Call::Link) ? -1 : ::linkat(fromDirFd, from, toDirFd, to, flags);
}

int Unlink(const char* path) {
    return Fails(Call::Unlink) ? -1 : ::unlink(path);
}

int UnlinkAt(int dirFd, const char* path, int flags) {
    return Fails(Call::Unlink) ? -1 : ::unlinkat(dirFd, path, flags);
}

int Fchmod(int fd, mode_t mode) {
    return Fails(Call::Chmod) ? -1 : ::fchmod(fd, mode);
}

int Fchown(int fd, uid_t owner, gid_t group) {
    return Fails(Call::Chown) ? -1 : ::fchown(fd, owner, group);
}

int Close(int fd) {
    if (Fails(Call::Close)) {
        // The descriptor is gone all the same, as after a close that fails.
        const int err = errno;
        ::close(fd);
        // errno is put back because the real close may have changed it.
        errno = err;
        return -1;
    }
    return ::close(fd);
}

void* Map(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    // Map and Remap share one counter, so the n-th fault counts mmap and mremap calls together.
    return Fails(Call::Map) ? MAP_FAILED : ::mmap(address, length, protection, flags, fd, offset);
}

void* Remap(void* address, size_t length, size_t newLength, int flags) {
    return Fails(Call::Map) ? MAP_FAILED : ::mremap(address, length, newLength, flags);
}

}  // namespace system_calls

namespace system_faults {

void Fail(system_calls::Call call, long n, int err, bool lasting) {
    // Replaces any earlier fault of this kind; kill stays false.
    faults[static_cast<int>(call)] = Fault{n, err, lasting};
    armed.store(true, std::memory_order_relaxed);
}

void KillAt(system_calls::Call call, long n) {
    // err stays 0 because the process ends before errno could be seen.
    faults[static_cast<int>(call)] = Fault{n, 0, false, true};
    armed.store(true, std::memory_order_relaxed);
}

long Calls(system_calls::Call call) {
    return calls[static_cast<int>(call)].load(std::memory_order_relaxed);
}

void Reset() {
    armed.store(false, std::memory_order_relaxed);
    for (int k = 0; k < kKinds; ++k) {
        faults[k] = Fault{};
        actions[k] = Action{};
        // The counters restart at 0, so the next call of each kind is number 1 again.
        calls[k].store(0, std::memory_order_relaxed);
    }
}

void Before(system_calls::Call call, long n, std::function<void()> action) {
    // Replaces any earlier action of this kind, so each kind holds one action at a time.
    actions[static_cast<int>(call)] = Action{n, std::move(action)};
    armed.store(true, std::memory_order_relaxed);
}

}  // namespace system_faults
