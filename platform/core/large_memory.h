#pragma once
// Memory for the large arrays of a table: a file's bytes, a column's values,
// the text of a file being written.
//
// A block of kLargeBlock bytes or more is mapped from the system on its own,
// aligned to a huge page and asked to be backed by huge pages where the
// system offers them: filling a block of many megabytes then costs one page
// fault per 2 MB instead of one per 4 kB, and a freed block goes back to the
// system at once. Its bytes are zero until written, and its pages cost no
// memory until then. Smaller blocks come from the ordinary heap.
//
// The blocks together never take more than a limit, the machine's physical
// memory: a block past it is refused when it is asked for, before any of it
// is touched, instead of being granted and then filled until the system
// ends the program.
//
// Under AddressSanitizer the blocks are mapped as well; the unused end of a
// mapped block is poisoned, so that an access past a block's size is caught.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace large_memory {

inline constexpr size_t kHugePage = size_t{2} << 20;
inline constexpr size_t kLargeBlock = size_t{1} << 20;

// A block of at least bytes bytes; raises std::bad_alloc when there is none.
void* Allocate(size_t bytes);
// Gives back a block of Allocate, with the size it was asked for.
void Free(void* block, size_t bytes) noexcept;
// The block grown or shrunk to wanted bytes (its first min(bytes, wanted)
// bytes kept, the block moved when it must); nullptr, with the block left as
// it was, when there is no memory for it.
void* Resize(void* block, size_t bytes, size_t wanted) noexcept;
// Gives the system the whole huge pages within [from, from + bytes) of a
// block: the memory stays the block's, but reads there give zeros again.
void Release(void* from, size_t bytes) noexcept;
// Whether a block of that many bytes is mapped from the system (its bytes
// zero until written) rather than taken from the heap.
bool Mapped(size_t bytes) noexcept;

// The most bytes that all blocks may take together (a mapped block counts
// with its whole huge pages): the machine's physical memory, unless set.
size_t Limit() noexcept;
// Sets the limit; 0 returns to the machine's physical memory. Returns the
// limit set before (0 when none was).
size_t SetLimit(size_t bytes) noexcept;
// The bytes that the blocks alive now take, as counted against the limit.
size_t InUse() noexcept;

}  // namespace large_memory

// Bytes in one block (see large_memory) that grows as it is filled: by
// doubling, or by no more than is asked when the doubled block cannot be had,
// so that it never fails for want of room that it does not use. A large block
// grows in place where the system can move its pages instead of copying them.
class LargeBytes {
  public:
    LargeBytes() = default;
    LargeBytes(const LargeBytes&) = delete;
    LargeBytes& operator=(const LargeBytes&) = delete;
    ~LargeBytes() { large_memory::Free(data_, capacity_); }

    char* Data() { return data_; }
    const char* Data() const { return data_; }
    size_t Size() const { return size_; }
    size_t Capacity() const { return capacity_; }
    std::string_view View() const { return std::string_view(data_, size_); }

    // Room for n more bytes after Size; false when the memory cannot be had.
    bool Room(size_t n) noexcept { return capacity_ - size_ >= n || Grow(n); }
    // Room for capacity bytes in all, exactly; false when it cannot be had.
    bool RoomForExactly(size_t capacity) noexcept;
    // Room for n more bytes; raises std::bad_alloc when there is none.
    void Reserve(size_t n) {
        if (!Room(n)) throw std::bad_alloc();
    }
    // The next byte to write: room first, then Advance by what was written.
    char* Cursor() { return data_ + size_; }
    void Advance(size_t n) { size_ += n; }
    void Clear() { size_ = 0; }
    // Drops the bytes from n on.
    void Truncate(size_t n) {
        if (n < size_) size_ = n;
    }
    // Drops the first n bytes; the rest moves to the front.
    void EraseFront(size_t n) {
        if (n >= size_) {
            size_ = 0;
            return;
        }
        std::memmove(data_, data_ + n, size_ - n);
        size_ -= n;
    }
    void Append(const char* bytes, size_t n) {
        Reserve(n);
        if (n != 0) std::memcpy(data_ + size_, bytes, n);
        size_ += n;
    }
    void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
    void Push(char c) {
        Reserve(1);
        data_[size_++] = c;
    }

  private:
    bool Grow(size_t n) noexcept;

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// An allocator for containers that may grow large (see large_memory).
template <class T>
class LargeAllocator {
  public:
    using value_type = T;

    LargeAllocator() noexcept = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(large_memory::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { large_memory::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;
using LargeString = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

// An array of plain values (trivially copyable) in large memory, growing as
// it is filled. Its room past its size is kept zero, so that growing it by
// zeros (resize) writes nothing: the fresh pages of a mapped block stay
// untouched, and cost no memory, until a value is stored in them. For
// arrays in which zero means "nothing here".
template <class T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    using value_type = T;

    LargeArray() = default;
    LargeArray(std::initializer_list<T> values) {
        reserve(values.size());
        for (const T& v : values) push_back(v);
    }
    LargeArray(const LargeArray& other) {
        reserve(other.size_);
        if (other.size_ != 0) std::memcpy(data_, other.data_, other.size_ * sizeof(T));
        size_ = other.size_;
    }
    LargeArray(LargeArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    LargeArray& operator=(LargeArray other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~LargeArray() { large_memory::Free(data_, capacity_ * sizeof(T)); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == capacity_) Grow(size_ + 1);
        data_[size_++] = value;
    }
    void pop_back() { data_[--size_] = T{}; }
    // n values; new ones are zero, and nothing is written for them.
    void resize(size_t n) {
        if (n > capacity_) Grow(n);
        if (n < size_) std::memset(static_cast<void*>(data_ + n), 0, (size_ - n) * sizeof(T));
        size_ = n;
    }
    void resize(size_t n, const T& value) {
        const size_t old = size_;
        resize(n);
        for (size_t i = old; i < n; ++i) data_[i] = value;
    }
    void assign(size_t n, const T& value) {
        resize(0);
        resize(n, value);
    }
    void reserve(size_t n) {
        if (n > capacity_) Reallocate(n);
    }
    // Empties the array and gives its memory back.
    void clear() { *this = LargeArray(); }

  private:
    // Room for at least n values: twice the room, or n when that is more.
    void Grow(size_t n) {
        const size_t doubled = capacity_ > SIZE_MAX / sizeof(T) / 2 ? n : capacity_ * 2;
        Reallocate(doubled > n ? doubled : n);
    }
    void Reallocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* grown = large_memory::Resize(data_, capacity_ * sizeof(T), n * sizeof(T));
        if (grown == nullptr) throw std::bad_alloc();
        // A mapped block's room is zero as it came; a block from the heap is
        // not.
        if (!large_memory::Mapped(n * sizeof(T))) {
            std::memset(static_cast<char*>(grown) + capacity_ * sizeof(T), 0,
                        (n - capacity_) * sizeof(T));
        }
        data_ = static_cast<T*>(grown);
        capacity_ = n;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
