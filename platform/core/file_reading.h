#pragma once
// Reading files: a regular file front to back, or whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/large_memory.h"

// A regular file read front to back, block by block, for a reader that
// walks it once and need not hold all of it. Reading ends at the size the
// file had when it was opened; a file that is cut short, grows or is written
// while it is read is refused, so that what was read is always the whole
// file as it stood.
class FileStream {
  public:
    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    // Opens the file at path for reading. Raises EFOpenError "Datei %s kann
    // nicht geöffnet werden. %s" (the full path, then the system's reason)
    // when it cannot be opened or is no regular file; never waits on a FIFO.
    void Open(const std::string& path);
    // The size the file had when it was opened (0 for files that report none).
    uint64_t Size() const { return size_; }
    const std::string& Path() const { return path_; }
    // Appends up to n more bytes of the file to bytes (growing it as needed);
    // the number appended, 0 at the end. A file that reported a size is read
    // to exactly that size, one that reported none (such as those under
    // /proc) until the system gives no more; at the end the file is checked
    // as by CheckUnchanged. Raises EFOpenError for a failed read, when there
    // is no memory for the bytes, or when the file ends before its size.
    size_t ReadInto(LargeBytes& bytes, size_t n);
    // Reads from the start again: the same file, through the descriptor
    // opened, whatever stands at its path by now.
    void Rewind();
    // Raises EFOpenError with the reason "Die Datei wurde beim Lesen
    // geändert" when the file's size or time of last change is no longer
    // the one it had when it was opened.
    void CheckUnchanged() const;

  private:
    [[noreturn]] void RaiseChanged() const;

    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t offset_ = 0;  // where the next read begins
    bool atEnd_ = false;   // a file without a size gave no more
    int64_t changedSeconds_ = 0;
    long changedNanoseconds_ = 0;
};

// The text of a whole file: its bytes up to its first NUL byte, where the
// text ends and the reading stops, in a buffer that is not filled with zeros
// first.
class FileBytes {
  public:
    static constexpr size_t kBlock = size_t{1} << 20;

    // Reads the file at path. Raises EFOpenError "Datei %s kann nicht
    // geöffnet werden. %s" (the full path, then the system's reason) when it
    // cannot be read, is no regular file, changes while it is read or does
    // not fit in memory.
    void Load(const std::string& path);
    // The same for a file opened, read from its start in reads of block bytes.
    void Load(FileStream& file, size_t block = kBlock);
    std::string_view View() const { return bytes_.View(); }
    // Gives back the memory of the bytes before upTo (a place within View())
    // that will not be read again; reads there give zeros afterwards.
    void ReleaseBefore(const char* upTo) noexcept;
    bool AnyReleased() const { return released_ > 0; }

  private:
    LargeBytes bytes_;
    size_t released_ = 0;  // the bytes before this are given back
};
