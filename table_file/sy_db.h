#pragma once
// Reading and writing table files (.qmt).
//
// A table file is 8-bit text whose every line ends with CR LF:
//   line 1   /* Quimbly Table Format 0.9 */
//   line 2   quiTables[quiTables.length] = new Array(
//   line 3   the header line: each column name in quotes, followed by ","
//   then     one line per record: each value followed by "," (a quoted text
//            with backslash escapes, true or false, a number, or null)
//   last     the number of columns followed by ");"
// Column kinds and text lengths are not stored; the reader infers them.

#include <string>

#include "platform/dataset/client_dataset.h"

// Reads the file at path into dataset. Lines 1, 2 and the last line are never
// examined; line 3 names the columns; every line between is one record. A
// column becomes a truth-value or number column from the first record whose
// value in it is a truth value or a number, and stays a text column (of size
// 16 plus its longest text) otherwise. Numbers are read with "." as decimal
// mark whatever the locale.
//
// Result false: fewer than four lines (the dataset is untouched), or any
// failure after the lines were read (the dataset is closed, its index
// definitions cleared, its field definitions as far as they were built). A
// header line that cannot be split also shows "QMT Load Error". On success
// the dataset is closed and holds one record per record line.
//
// The text ends at the file's first NUL byte, and the reading stops there.
// A file that cannot be read whole raises EFOpenError "Datei %s kann nicht
// geöffnet werden. %s": it cannot be opened or is no regular file, a read
// fails, there is no memory for its bytes, or it changes while it is read
// (cut short, grown or written to; the reason is then "Die Datei wurde beim
// Lesen geändert"; a file replaced at its path meanwhile is read as it was
// opened). A file below 4 MB is read whole before the dataset is
// touched, and then leaves it untouched. A larger one is read through a
// window of blocks, its table built as it comes, so that it is never held
// whole: the old table is given up as soon as the file's first four lines
// are read (the old and the new table are never held at once), and a
// reading that fails after that leaves the dataset closed and empty (no
// field or index definitions, no records).
bool LoadTableFile(const std::string& path, TClientDataSet& dataset);

// Writes dataset to path as a table file, names and texts enclosed in quote
// (the editor passes the double quote) and escaped alike (every backslash
// doubled, then a backslash before every quote character; a name or text
// without either stands as it is), records in the order the dataset
// presents them, numbers with "." as decimal mark. The text is written as it
// is made, a piece at a time, into a new file that replaces the one at path
// only once it is whole and on the disk; a file that is overwritten where it
// stands (one with further hard links, or in a folder that takes no new
// file) gets its text made whole in memory first, and its old text is kept
// in a copy until the new one is on the disk (see WriteFileAtomically). On
// false the file at path is as it was and no other file is left, except when
// such an overwrite could neither be finished nor undone: the file then
// begins with a NUL byte (it loads as no table) and its old text stays in
// the copy (its name + ".old-" + six letters and digits, beside it, in the
// user's cache folder or in the temporary folder). False also for a column
// name or text holding CR or LF and for a number that is infinite or not a
// number, which the format cannot hold. Afterwards the dataset is open and
// at its end. Never raises.
bool SaveTableFile(const std::string& path, char quote, TDataSet& dataset);
