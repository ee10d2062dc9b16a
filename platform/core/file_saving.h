#pragma once
// Saving files: the new text replaces the old file in one step; where a file
// must be overwritten where it stands, its old text is kept until the new one
// is on the disk.

#include <functional>
#include <string>
#include <string_view>

// Writes bytes to path, as TStringList::SaveToFile does.
// - The text goes into a new file in the target's folder, made without a
//   name where the file system allows (O_TMPFILE), elsewhere under a hidden
//   temporary name ("." + name + "." + six letters and digits); it is put on
//   the disk, named, renamed over the target, and the folder's entry put on
//   the disk. A save that fails or is killed leaves the old file as it was
//   and no temporary file; only a kill between naming the new file and the
//   rename (two system calls in a row) leaves it under its hidden name.
// - Symbolic links are followed (also to a file that does not exist yet) and
//   kept. A folder, device, FIFO or socket is refused, and so is a file the
//   user may not write or one without any write bit (also for the superuser).
// - The new file gets the old one's permission bits (never set-id or
//   sticky); the superuser keeps its owner and group, anyone else its group
//   when a member of it. When the bits, or the superuser's owner and group,
//   cannot be set, the save fails.
// - A file with further hard links, and a writable file in a folder that
//   takes no new file (or a sticky folder that keeps another user's file from
//   being replaced), is overwritten where it stands. Its old text is first
//   copied, and put on the disk, to the file's name + ".old-" + six letters
//   and digits: beside it, else in the folder qmt_editor of the user's cache
//   folder ($XDG_CACHE_HOME, else ~/.cache), else in the temporary folder
//   ($TMPDIR, else /tmp); then room for the new text is reserved. Without a
//   copy or room the save is refused, the file untouched. The file's first
//   byte is made NUL while the rest of the new text is written (a text ends
//   at its first NUL: a file cut short between the two texts reads as no
//   table), and the new first byte is written last. When writing the new text
//   or putting it on the disk fails, the old text is written back alike. The
//   copy is removed unless the old text cannot go back either: then it
//   stays, named by the EWriteError raised, and the file keeps its NUL. A
//   save killed part way leaves the old or the new text in the file, or the
//   old text in the copy and a file that reads as no table.
// Raises EFCreateError when the file cannot be created, replaced or
// overwritten (the old file then as it was), EWriteError when writing fails.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// The text of a file, made piece by piece for a writer that need not hold
// all of it at once: Make calls put with each piece in order, and returns
// false when the text cannot be made (what it put so far is then of no use).
// Make may be called more than once and makes the same text each time.
class FileText {
  public:
    using Put = std::function<void(std::string_view)>;
    virtual bool Make(const Put& put) const = 0;

  protected:
    ~FileText() = default;
};

// As above, with the text that text makes, written as it is made (made whole
// in memory first for a file overwritten where it stands). Returns false,
// with every file as it was, when the text cannot be made.
bool WriteFileAtomically(const std::string& path, const FileText& text);
