/*
 * Tests how LoadTableFile turns a table file into column definitions and records, and how it
 * fails. Each case goes through the fixture's Load, which writes the bytes to a scratch file and
 * loads it into ds_. The result is compared through DefsOf, as "name:kind:size" strings, and
 * through RecordsOf. Before each load, MakeOldTable puts an open, indexed one-column table into
 * ds_, so the checks show what a load replaced and what it kept. messages_ collects the messages
 * shown during a test.
 */
#include <gtest/gtest.h>

#include "platform/core/large_memory.h"
#include "table_file/sy_db.h"
#include "tests/table_file/table_file_test_support.h"

namespace {

using namespace table_file_test;
using Defs = Texts;

class LoadTableFileTest : public testing::Test {
  protected:
    // Every call overwrites the same t.qmt, so cases in a loop reuse one path.
    bool Load(const std::string& bytes) {
        WriteBytes(dir_.File("t.qmt"), bytes);
        return LoadTableFile(dir_.File("t.qmt"), ds_);
    }
    ScratchDir dir_;
    TClientDataSet ds_;
    MessageRecorder messages_;
    DecimalMark mark_{','};
};

// A table file: the two opening lines, then the given lines ("|" between
// them), each ended by CR LF.
std::string File(std::string lines) {
    // Each "|" becomes CR LF. The search resumes at the inserted "\r", which is not a "|", so no
    // text is skipped; "a|b" gives "a\r\nb" before the final break is added.
    for (size_t at = lines.find('|'); at != std::string::npos; at = lines.find('|', at))
        lines.replace(at, 1, "\r\n");
    return kHead + lines + "\r\n";
}

// Text sizes are 16 plus the longest text in the column: "hello" has 5 characters, giving a:S:21,
// while a column of only null or empty text stays at 16.
TEST_F(LoadTableFileTest, LoadsWhatTheRulesPrescribe) {
    const struct {
        const char* what;
        std::string file;
        Defs defs;
        Rows records;
    } cases[] = {
        {"four lines: columns and no records", File(R"("a","b",|2);)"), {"a:S:16", "b:S:16"}, {}},
        {"lines 1, 2 and the last are not examined",
         "anything\r\n\\\\,x,\r\n\"a\",\r\n\"x\",\r\n99 wrong);\r\n",
         {"a:S:17"},
         {{"'x"}}},
        {"a line after the closing line turns it into a record",
         File("\"a\",|1,|1);|extra,"),
         {"a:F:0"},
         {{"1"}, {"null"}}},
        {"text sizes: 16 plus the longest text",
         File(R"("a","n","e",|"abc",null,"",|"hello",null,"",|3);)"),
         {"a:S:21", "n:S:16", "e:S:16"},
         {{"'abc", "null", "'"}, {"'hello", "null", "'"}}},
        {"a number after texts makes a number column",
         File(R"("a",|"12",|" 7 ",|3.5,|1);)"),
         {"a:F:0"},
         {{"12"}, {"7"}, {"3.5"}}},
        {"the first truth value fixes the kind",
         File(R"("a",|"x",|false,|5,|"true",|true,|1);)"),
         {"a:B:0"},
         {{"false"}, {"false"}, {"false"}, {"true"}, {"true"}}},
        {"null, quoted or not, is null in every kind",
         File(R"("s","n","b",|"null",null,"null",|null,1,true,|3);)"),
         {"s:S:20", "n:F:0", "b:B:0"},
         {{"null", "null", "null"}, {"null", "1", "true"}}},
        {"lone LF, lone CR and a missing last break",
         "1\n2\r\"a\",\r\"x\",\n\r\n1);",
         {"a:S:17"},
         {{"'x"}, {"null"}}},
        {"texts in a number column convert with a full stop",
         File(R"("a",|2.5,|"1.5e3",|"2,25",|1,|1);)"),
         {"a:F:0"},
         {{"2.5"}, {"1500"}, {"2.25"}, {"1"}}}};

    // Numbers are read with "." whatever the decimal mark.
    for (const char mark : {',', '.'}) {
        // Sets the decimal mark for one pass of the cases, so each case runs once with ',' and
        // once with '.'.
        DecimalMark m(mark);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " mark " + mark);
            MakeOldTable(ds_);
            ASSERT_TRUE(Load(c.file));
            // A successful load leaves the dataset closed with its index definitions gone, and the
            // new definitions and records waiting to be opened.
            EXPECT_FALSE(ds_.Active());
            EXPECT_EQ(ds_.IndexDefs().Count(), 0);
            EXPECT_EQ(DefsOf(ds_), c.defs);
            EXPECT_EQ(RecordsOf(ds_), c.records) << "in file order";
        }
    }
    EXPECT_TRUE(messages_.messages.empty());
}

// The limits are traced by size: 65515 x's give 16 + 65515 = 65531, which is refused, while 65514
// give 65530, which loads. Likewise a 32-character name fails and a 31-character name passes.
TEST_F(LoadTableFileTest, FailuresReturnFalseWithTheDefinitionsBuiltSoFar) {
    const std::string name31(31, 'n');
    const std::string name32(32, 'n');
    const struct {
        const char* what;
        std::string file;
        Defs defsAfter;
        bool loadError;  // "QMT Load Error" shown
    } cases[] = {
        {"header cannot be split", File("\"a\",b,|1,|1);"), {}, true},
        {"header with a backslash", File("\\|1);"), {}, true},
        {"header without tokens", File("|1,|1);"), {}, false},
        {"names equal without regard to case",
         File(R"("Name","x","NAME",|3);)"),
         {"Name:S:16", "x:S:16", ":0:0"},
         false},
        {"an empty name", File(R"("a","",|2);)"), {"a:S:16", ":S:16"}, false},
        {"a name of 32 characters", File("\"" + name32 + "\",|1);"), {name32 + ":S:16"}, false},
        {"a text size of 65531",
         File("\"a\",|\"" + std::string(65515, 'x') + "\",|1);"),
         {"a:S:65531"},
         false},
        {"a record line that cannot be split", File("\"a\",|1,|abc,|1);"), {"a:F:0"}, false},
        {"more tokens than columns, after the earlier tokens of the line",
         File(R"("a","b",|1,"xyz",|"q","longer text",3,|2);)"),
         {"a:F:0", "b:S:27"},
         false},
        {"more tokens than columns in a line that the load pass would reject first",
         File("\"a\",|bad,|1,2,|1);"),
         {"a:F:0"},
         false},
        {"a text in a number column that does not convert",
         File(R"("a",|"x",|"y",|1,|1);)"),
         {"a:F:0"},
         false},
        {"a truth value in a number column", File("\"a\",|1,|true,|1);"), {"a:F:0"}, false},
        {"a number outside the range of a double", File("\"a\",|1E999,|1);"), {"a:F:0"}, false},
        {"a backslash after the last comma", File(R"("a",|"x",\|1);)"), {"a:S:16"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.messages.clear();
        MakeOldTable(ds_);

        // Whatever the cause, a failure closes the dataset and clears its indexes, but keeps the
        // column definitions built before the failing line, as defsAfter lists.
        EXPECT_FALSE(Load(c.file));
        EXPECT_FALSE(ds_.Active());
        EXPECT_EQ(ds_.IndexDefs().Count(), 0);
        EXPECT_EQ(ds_.IndexName(), "");
        EXPECT_EQ(DefsOf(ds_), c.defsAfter);
        // Only a header that cannot be split, or one holding a backslash, shows "QMT Load Error";
        // every other failure is silent.
        EXPECT_EQ(messages_.messages, c.loadError ? std::vector<std::string>{"QMT Load Error"}
                                                  : std::vector<std::string>{});
    }
    // The limits themselves still load.
    ASSERT_TRUE(Load(File("\"" + name31 + "\",|\"" + std::string(65514, 'x') + "\",|1);")));
    EXPECT_EQ(DefsOf(ds_), (Defs{name31 + ":S:65530"}));
}

// Inputs that never reach a header or first record leave the old table open, with its single index
// and its one record still in place.
TEST_F(LoadTableFileTest, ShortOrUnreadableFilesLeaveTheDatasetUntouched) {
    for (const std::string& file :
         {std::string(), File("\"a\","), std::string("\r\n\r\n\r\n"),
          File("\"a\"," + std::string(1, '\0') + "|1,|1);"), std::string("unreadable")}) {
        MakeOldTable(ds_);
        if (file == "unreadable") {
            // The "unreadable" entry loads a path that was never written, so the loader throws
            // EFOpenError instead of returning false.
            EXPECT_THROW(LoadTableFile(dir_.File("missing.qmt"), ds_), EFOpenError);
        } else {
            EXPECT_FALSE(Load(file));
        }
        EXPECT_TRUE(ds_.Active());
        EXPECT_EQ(ds_.IndexDefs().Count(), 1);
        EXPECT_EQ(DefsOf(ds_), (Defs{"old:S:10"}));
        EXPECT_EQ(RecordsOf(ds_), (Rows{{"'v"}}));
    }
    EXPECT_TRUE(messages_.messages.empty());
}

// The attacker's file, empty record lines and then one line that gives every
// column a value, asks each column for room for every record: a table whose
// columns would take more memory than there is is refused before they take
// it. With fewer columns the same lines load.
TEST_F(LoadTableFileTest, ATableTooLargeForTheMemoryFails) {
    // Together with the final line of values, these empty lines give 2100001 records.
    constexpr size_t kEmptyLines = 2100000;  // a file read in blocks
    auto file = [&](int columns) {
        std::string names, values;
        for (int j = 0; j < columns; ++j)
            names += "\"c" + std::to_string(j) + "\",", values += "1,";
        std::string text = kHead + names;
        for (size_t i = 0; i <= kEmptyLines; ++i) text += "\r\n";
        return text + values + "\r\n2);";
    };
    // Room for two columns of numbers for every record (8 bytes each).
    struct Limit {
        // The cap is set 96 MiB above current use, which is 100663296 bytes, and the destructor
        // puts the old cap back. Two float columns need 2 × 8 × 2100001 = 33600016 bytes, which
        // fits. Eight columns need 134400064 bytes, which does not.
        size_t before = large_memory::SetLimit(large_memory::InUse() + (size_t{96} << 20));
        ~Limit() { large_memory::SetLimit(before); }
    } limit;
    for (const int columns : {8, 2}) {
        SCOPED_TRACE(columns);
        MakeOldTable(ds_);
        const bool loaded = Load(file(columns));
        // Both loads build definitions up to the last column; only the two-column file gets as far
        // as loading its records.
        EXPECT_EQ(loaded, columns == 2);
        EXPECT_FALSE(ds_.Active());
        EXPECT_EQ(DefsOf(ds_).back(), "c" + std::to_string(columns - 1) + ":F:0");
        if (!loaded) continue;
        ds_.Open();
        ASSERT_EQ(ds_.RecordCount(), static_cast<int>(kEmptyLines) + 1);
        // The empty lines load as nulls, and only the final record carries the value 1.
        EXPECT_TRUE(ds_.ViewIsNull(0, 1));
        EXPECT_TRUE(ds_.ViewIsNull(static_cast<int>(kEmptyLines) - 1, 1));
        EXPECT_EQ(ds_.ViewFloat(static_cast<int>(kEmptyLines), 1), 1);
    }
}

}  // namespace
