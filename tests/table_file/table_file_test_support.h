#pragma once
// Helpers shared by the table file tests: captured messages and a readable
// dump of a dataset's definitions and records.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/show_message.h"
#include "table_file/read_sizes.h"
#include "tests/support/dataset_helpers.h"

namespace table_file_test {

using Rows = std::vector<Texts>;

// The first two lines of every table file.
inline const std::string kHead =
    "/* Quimbly Table Format 0.9 */\r\nquiTables[quiTables.length] = new Array(\r\n";

// The sizes with which the reader reads files, for one scope: windowFrom 0
// sends every file through the window of blocks, UINT64_MAX none.
class ReadingSizes {
  public:
    ReadingSizes(uint64_t windowFrom, size_t block)
        : saved_(table_file_reading::SetSizes({windowFrom, block})) {}
    ~ReadingSizes() { table_file_reading::SetSizes(saved_); }
    ReadingSizes(const ReadingSizes&) = delete;
    ReadingSizes& operator=(const ReadingSizes&) = delete;

  private:
    table_file_reading::Sizes saved_;
};

// Records every message shown while it lives.
class MessageRecorder {
  public:
    MessageRecorder() {
        saved_ =
            SetShowMessageHandler([this](const std::string& text) { messages.push_back(text); });
    }
    ~MessageRecorder() { SetShowMessageHandler(saved_); }
    Texts messages;

  private:
    ShowMessageHandler saved_;
};

// "name:kind:size" per field definition; kind S, I, F, B or a number.
inline Texts DefsOf(TClientDataSet& ds) {
    Texts out;
    for (int i = 0; i < ds.FieldDefs().Count(); ++i) {
        const TFieldDef& d = ds.FieldDefs()[i];
        const TFieldType t = d.DataType();
        const std::string kind = t == ftString    ? "S"
                                 : t == ftInteger ? "I"
                                 : t == ftFloat   ? "F"
                                 : t == ftBoolean ? "B"
                                                  : std::to_string(static_cast<int>(t));
        out.push_back(d.Name() + ":" + kind + ":" + std::to_string(d.Size()));
    }
    return out;
}

// One text per value, in view order: null, 'text, a number written with "."
// in 17 significant digits, true or false. Opens the dataset.
inline Rows RecordsOf(TClientDataSet& ds) {
    Rows rows;
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        Texts row;
        for (int j = 0; j < ds.Fields().Count(); ++j) {
            TField& f = ds.Fields()[j];
            char number[64];
            if (!f.IsNull() && f.DataType() != ftString && f.DataType() != ftBoolean)
                std::snprintf(number, sizeof number, "%.17g", f.AsFloat());
            row.push_back(f.IsNull()                  ? "null"
                          : f.DataType() == ftString  ? "'" + f.AsString()
                          : f.DataType() == ftBoolean ? (f.AsBoolean() ? "true" : "false")
                                                      : std::string(number));
        }
        rows.push_back(row);
    }
    return rows;
}

// A table with an index, which a load must either leave alone or replace:
// one text column "old" of size 10 holding one record "v".
inline void MakeOldTable(TClientDataSet& ds) {
    MakeTable(ds, {{"old", ftString, 10}});
    AppendRows(ds, {{"v"}});
    ds.IndexDefs().Clear();
    ds.IndexDefs().Add(TIndexDef{"oldIndex", "old", {}});
}

}  // namespace table_file_test
