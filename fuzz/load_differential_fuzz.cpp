// Arbitrary bytes as a table file, read by the reader and by its plain
// earlier form: both must give the same outcome, messages, definitions and
// values.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/show_message.h"
#include "fuzz/reading_sizes.h"
#include "table_file/sy_db.h"
#include "tests/table_file/reference_table_file.h"

namespace {

// One file per process, so that parallel fuzzing processes never write over each other's input;
// /dev/shm keeps it in memory where it is writable.
std::string TempPath() {
    const std::string dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return dir + "/qmt_fuzz_diff_" + std::to_string(::getpid()) + ".qmt";
}

// Messages shown during the current load, appended by the handler set in LLVMFuzzerTestOneInput;
// Outcome clears it before each load.
std::string gMessages;

// Everything observable after a load, as text.
std::string Outcome(bool (*load)(const std::string&, TClientDataSet&), const std::string& path) {
    // Both readers get a table that is already open with a column and an index, so the outcome
    // also shows what each does with a former structure.
    TClientDataSet ds;
    TFieldDef& def = ds.FieldDefs().AddFieldDef();
    def.SetName("old");
    def.SetDataType(ftString);
    ds.CreateDataSet();
    ds.IndexDefs().Add(TIndexDef{"oldIndex", "old", {}});
    gMessages.clear();
    const bool loaded = load(path, ds);
    std::string out = loaded ? "loaded" : "failed";
    out += gMessages;
    out += ds.Active() ? " open" : " closed";
    out += " '" + ds.IndexName() + "' " + std::to_string(ds.IndexDefs().Count());
    for (int i = 0; i < ds.FieldDefs().Count(); ++i) {
        const TFieldDef& d = ds.FieldDefs()[i];
        out += " " + d.Name() + ":" + std::to_string(d.DataType()) + ":" + std::to_string(d.Size());
    }
    // A failed load is compared by its result, messages and structure only.
    if (!loaded) return out;
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        out += "\n";
        for (int j = 0; j < ds.Fields().Count(); ++j) {
            TField& f = ds.Fields()[j];
            if (f.IsNull()) {
                out += "~|";
            } else if (f.DataType() == ftFloat) {
                char buf[40];
                // %a prints the double's exact value in hex, so the smallest rounding difference
                // between the readers shows.
                std::snprintf(buf, sizeof buf, "%a|", f.AsFloat());
                out += buf;
            } else {
                out += f.AsString() + "|";
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = TempPath();
    static bool quiet = [] {
        SetShowMessageHandler([](const std::string& text) { gMessages += " [" + text + "]"; });
        return true;
    }();
    (void)quiet;
    // The reading sizes come from the input's own hash, so rerunning an input repeats its block
    // sizes.
    ChooseReadingSizes(data, size);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    // Any difference between the two texts aborts, which the fuzzer reports as a finding for this
    // input.
    if (Outcome(reference::LoadTableFile, path) != Outcome(LoadTableFile, path)) std::abort();
    return 0;
}
