#pragma once
// Reading files: a regular file front to back, or whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/large_memory.h"

// A regular file read front to back, block by block, for a reader that
// walks it once and need not hold all of it.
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
    // the number appended, 0 at the end. Raises EFOpenError for a failed read
    // or when there is no memory for the bytes.
    size_t ReadInto(LargeBytes& bytes, size_t n);

  private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The bytes of a whole file, in a buffer that is not filled with zeros first.
class FileBytes {
  public:
    // Reads the whole file at path. Raises EFOpenError "Datei %s kann nicht
    // geöffnet werden. %s" (the full path, then the system's reason) when it
    // cannot be read, is no regular file or does not fit in memory.
    void Load(const std::string& path);
    // The same for a file just opened.
    void Load(FileStream& file);
    std::string_view View() const { return bytes_.View(); }
    // Gives back the memory of the bytes before upTo (a place within View())
    // that will not be read again; reads there give zeros afterwards.
    void ReleaseBefore(const char* upTo) noexcept;
    bool AnyReleased() const { return released_ > 0; }

  private:
    LargeBytes bytes_;
    size_t released_ = 0;  // the bytes before this are given back
};
