#include "platform/core/large_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define QMT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMT_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef QMT_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/core/system_calls.h"

namespace large_memory {

namespace {

#ifdef QMT_ADDRESS_SANITIZER
// A mapped block ends at least this far before its mapping does, so that an
// access just past its size lands in its poisoned end.
constexpr size_t kRedZone = 64;
#else
constexpr size_t kRedZone = 0;
#endif

// The length of the mapping of a block: whole huge pages, so that its last
// part is backed by one as well.
size_t MappedLength(size_t bytes) {
    return (bytes + kRedZone + kHugePage - 1) & ~(kHugePage - 1);
}

// What a block of bytes counts against the limit.
size_t Cost(size_t bytes) {
    return Mapped(bytes) ? MappedLength(bytes) : bytes;
}

// Tells AddressSanitizer which part of a mapping [block, block + length) the
// block uses (its first bytes): the rest is poisoned.
void Poison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes,
            [[maybe_unused]] size_t length) {
#ifdef QMT_ADDRESS_SANITIZER
    __asan_unpoison_memory_region(block, bytes);
    __asan_poison_memory_region(static_cast<char*>(block) + bytes, length - bytes);
#endif
}

// A new mapping of a block: poisoned past its bytes, and looked through for
// pointers by LeakSanitizer as the heap is.
void Announce(void* block, size_t bytes, size_t length) {
    Poison(block, bytes, length);
#ifdef QMT_ADDRESS_SANITIZER
    __lsan_register_root_region(block, length);
#endif
}

// Undoes Announce before the mapping goes or moves.
void Withdraw([[maybe_unused]] void* block, [[maybe_unused]] size_t length) {
#ifdef QMT_ADDRESS_SANITIZER
    __lsan_unregister_root_region(block, length);
    __asan_unpoison_memory_region(block, length);
#endif
}

std::atomic<size_t> gInUse{0};
std::atomic<size_t> gLimit{0};  // 0: the machine's physical memory

size_t PhysicalMemory() {
    static const size_t bytes = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) return SIZE_MAX;
        const auto p = static_cast<size_t>(pages);
        const auto s = static_cast<size_t>(pageSize);
        return p > SIZE_MAX / s ? SIZE_MAX : p * s;
    }();
    return bytes;
}

// Counts cost bytes more as taken; false, counting nothing, past the limit.
bool Take(size_t cost) noexcept {
    const size_t limit = Limit();
    size_t inUse = gInUse.load(std::memory_order_relaxed);
    do {
        if (cost > limit || inUse > limit - cost) return false;
    } while (!gInUse.compare_exchange_weak(inUse, inUse + cost, std::memory_order_relaxed));
    return true;
}

void Give(size_t cost) noexcept {
    gInUse.fetch_sub(cost, std::memory_order_relaxed);
}

void* Map(size_t bytes) noexcept {
    if (bytes > SIZE_MAX - 3 * kHugePage) return nullptr;
    const size_t length = MappedLength(bytes);
    // Mapped one huge page longer, then cut to a huge page's boundary.
    const size_t span = length + kHugePage;
    void* raw = system_calls::Map(nullptr, span, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const uintptr_t tail = aligned + length;
    if (start + span > tail) ::munmap(reinterpret_cast<void*>(tail), start + span - tail);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(block, length, MADV_HUGEPAGE);
#endif
    Announce(block, bytes, length);
    return block;
}

}  // namespace

bool Mapped(size_t bytes) noexcept {
    return bytes >= kLargeBlock;
}

size_t Limit() noexcept {
    const size_t set = gLimit.load(std::memory_order_relaxed);
    return set != 0 ? set : PhysicalMemory();
}

size_t SetLimit(size_t bytes) noexcept {
    return gLimit.exchange(bytes, std::memory_order_relaxed);
}

size_t InUse() noexcept {
    return gInUse.load(std::memory_order_relaxed);
}

void* Allocate(size_t bytes) {
    const size_t cost = Cost(bytes);
    if (!Take(cost)) throw std::bad_alloc();
    void* block = nullptr;
    if (!Mapped(bytes)) {
        block = ::operator new(bytes, std::nothrow);
    } else {
        block = Map(bytes);
    }
    if (block == nullptr) {
        Give(cost);
        throw std::bad_alloc();
    }
    return block;
}

void Free(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    Give(Cost(bytes));
    if (!Mapped(bytes)) {
        ::operator delete(block);
        return;
    }
    Withdraw(block, MappedLength(bytes));
    ::munmap(block, MappedLength(bytes));
}

void* Resize(void* block, size_t bytes, size_t wanted) noexcept {
    if (block == nullptr) {
        try {
            return Allocate(wanted);
        } catch (...) {
            return nullptr;
        }
    }
    if (Mapped(bytes) && Mapped(wanted)) {
        const size_t from = MappedLength(bytes);
        const size_t to = MappedLength(wanted);
        if (from == to) {
            Poison(block, wanted, to);
            return block;
        }
        if (to > from && !Take(to - from)) return nullptr;
        Withdraw(block, from);
        // The system moves the pages instead of copying them.
        void* moved = system_calls::Remap(block, from, to, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) {
            Announce(block, bytes, from);
            if (to > from) Give(to - from);
            return nullptr;
        }
        if (to < from) Give(from - to);
#ifdef MADV_HUGEPAGE
        ::madvise(moved, to, MADV_HUGEPAGE);
#endif
        Announce(moved, wanted, to);
        return moved;
    }
    void* other = nullptr;
    try {
        other = Allocate(wanted);
    } catch (...) {
        return nullptr;
    }
    std::memcpy(other, block, bytes < wanted ? bytes : wanted);
    Free(block, bytes);
    return other;
}

void Release(void* from, size_t bytes) noexcept {
    // Whole huge pages only: giving back part of one would break it up.
    constexpr uintptr_t page = kHugePage;
    const auto start = reinterpret_cast<uintptr_t>(from);
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t last = (start + bytes) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace large_memory

bool LargeBytes::RoomForExactly(size_t capacity) noexcept {
    if (capacity <= capacity_) return true;
    void* grown = large_memory::Resize(data_, capacity_, capacity);
    if (grown == nullptr) return false;
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return true;
}

bool LargeBytes::Grow(size_t n) noexcept {
    if (n > SIZE_MAX - size_) return false;
    const size_t needed = size_ + n;
    const size_t doubled = capacity_ > SIZE_MAX / 2 ? SIZE_MAX : capacity_ * 2;
    return (doubled > needed && RoomForExactly(doubled)) || RoomForExactly(needed);
}
