#pragma once
// Saving files: the new text replaces the old file in one step.

#include <functional>
#include <string>
#include <string_view>

// Writes bytes to path atomically, as TStringList::SaveToFile does.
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

// As above, with the text that text makes, written as it is made. Returns
// false, with every file as it was, when the text cannot be made.
bool WriteFileAtomically(const std::string& path, const FileText& text);
