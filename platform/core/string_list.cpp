/*
 * Gives the list index access with a range check, splits an entry at its first '=', and turns a
 * text into lines and lines back into a text. SetText hands the splitting to ForEachTextLine, and
 * Text joins every line with CR LF. LoadFromFile reads the file through FileBytes and then calls
 * SetText. SaveToFile writes Text() through WriteFileAtomically.
 */
#include "platform/core/string_list.h"

#include <new>

#include "platform/core/exceptions.h"
#include "platform/core/file_reading.h"
#include "platform/core/file_saving.h"
#include "platform/core/file_system.h"

using file_system::RaiseOpen;

const AnsiString& TStringList::operator[](int index) const {
    CheckListIndex(index, Count());
    return items_[static_cast<size_t>(index)];
}

AnsiString& TStringList::operator[](int index) {
    CheckListIndex(index, Count());
    return items_[static_cast<size_t>(index)];
}

AnsiString TStringList::Names(int index) const {
    const AnsiString& s = (*this)[index];
    // Only the first '=' splits, so "a=b=c" gives the name "a" and the value "b=c".
    const size_t eq = s.find('=');
    return eq == AnsiString::npos ? s : s.substr(0, eq);
}

AnsiString TStringList::ValueFromIndex(int index) const {
    const AnsiString& s = (*this)[index];
    const size_t eq = s.find('=');
    return eq == AnsiString::npos ? AnsiString() : s.substr(eq + 1);
}

void TStringList::SetText(std::string_view text) {
    // The old entries go first; when adding a line raises, the list keeps only the lines added
    // before it.
    items_.clear();
    ForEachTextLine(text, [this](std::string_view line) { items_.emplace_back(line); });
}

std::string TStringList::Text() const {
    size_t size = 0;
    // Two bytes per line for CR LF make the one reserve cover the whole output: lines "a" and "bc"
    // give 1+2+2+2 = 7.
    for (const auto& s : items_) size += s.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& s : items_) {
        out += s;
        out += "\r\n";
    }
    return out;
}

void TStringList::LoadFromFile(const std::string& path) {
    FileBytes bytes;
    bytes.Load(path);
    try {
        SetText(bytes.View());
    } catch (const std::bad_alloc&) {
        // A lack of memory while splitting is reported as an open failure with ENOMEM, the same
        // way as a file that cannot be read.
        RaiseOpen(path, ENOMEM);
    }
}

void TStringList::SaveToFile(const std::string& path) const {
    WriteFileAtomically(path, Text());
}
