// Replaces the global operator new and delete of a test program with ones
// that can be made to fail (see failing_allocation.h).

#include "tests/support/failing_allocation.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Counts every call to Allocate since the last FailNth or Stop; the atomics use relaxed ordering,
// so only each value is kept whole, with no ordering against other memory.
std::atomic<long> count{0};
// Number of the allocation that fails, counted from 1; 0 means no allocation fails.
std::atomic<long> failAt{0};  // 0: none
std::atomic<bool> lasting{false};

// The count goes up before the check, so a failing call is counted as well. Example: after
// FailNth(3), calls 1 and 2 succeed, call 3 returns nullptr, and call 4 on succeeds unless lasting
// is set.
void* Allocate(std::size_t size, std::size_t alignment) noexcept {
    const long n = count.fetch_add(1, std::memory_order_relaxed) + 1;
    const long at = failAt.load(std::memory_order_relaxed);
    if (at != 0 && (n == at || (n > at && lasting.load(std::memory_order_relaxed)))) return nullptr;
    // A zero-byte request becomes one byte, so malloc(0) never hands back a null that the callers
    // would take as a failure.
    if (size == 0) size = 1;
    // Alignment 0 (the plain forms) or one no stricter than max_align_t goes to malloc, which
    // already meets it.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc takes a size that is a multiple of the alignment: size 100 with alignment 64
    // becomes 128.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded);
}

}  // namespace

namespace failing_allocation {

// The count is reset so that n counts from the next allocation on.
void FailNth(long n, bool last) {
    count.store(0, std::memory_order_relaxed);
    lasting.store(last, std::memory_order_relaxed);
    failAt.store(n, std::memory_order_relaxed);
}

long Count() {
    return count.load(std::memory_order_relaxed);
}

void Stop() {
    failAt.store(0, std::memory_order_relaxed);
    count.store(0, std::memory_order_relaxed);
}

}  // namespace failing_allocation

// The throwing forms turn a nullptr from Allocate into std::bad_alloc, while the nothrow forms
// further down return it as it is.
void* operator new(std::size_t size) {
    if (void* p = Allocate(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = Allocate(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = Allocate(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(a));
}
// Every delete form calls free, since all memory here comes from malloc or aligned_alloc; the size
// and alignment arguments go unused.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
