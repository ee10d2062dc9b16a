// Column definitions from dialog rows and the restructure copy, without a window.
#include <gtest/gtest.h>

#include "editor/table_structure.h"
#include "platform/core/string_grid.h"
#include "tests/support/dataset_helpers.h"

namespace {

// The rows below the headings of a dialog's grid.
void SetGridRows(TStringGrid& g, const std::vector<Texts>& rows) {
    // The grid always gets four columns, enough for a restructure row's old name, name, kind and
    // length; a three-cell row, as used for a new table, leaves the fourth column empty.
    g.SetColCount(4);
    // One extra row holds the headings, so the first given row lands at grid row 1.
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            g.SetCells(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
}

// Names come out in the dataset's field order, which the checks compare with the order of the
// dialog rows.
Texts FieldNames(TClientDataSet& ds) {
    Texts names;
    for (int i = 0; i < ds.Fields().Count(); ++i) names.push_back(ds.Fields()[i].FieldName());
    return names;
}

// The new-table dialog's kinds, where "Integer" gives an integer column.
constexpr TKindNames kNew = TKindNames::WithInteger;
// The restructure dialog's kinds: "Integer" is not one of them and gets the default, a text column
// of 20.
constexpr TKindNames kRestructure = TKindNames::WithoutInteger;

}  // namespace

// Kind texts must match exactly, so "string", "BOOLEAN", "" and " Number" all get the default text
// column of 20. The length is read only for "String", so "abc" beside "Number" gives size 0 and no
// error.
TEST(SetKindTest, KindNamesGiveTypeAndLength) {
    const struct {
        const char* kind;
        const char* length;
        TKindNames kinds;
        TFieldType type;
        int size;
    } cases[] = {
        {"String", "32", kNew, ftString, 32},     {"String", "4096", kRestructure, ftString, 4096},
        {"Integer", "-----", kNew, ftInteger, 0}, {"Integer", "8", kRestructure, ftString, 20},
        {"Number", "abc", kNew, ftFloat, 0},      {"Boolean", "", kRestructure, ftBoolean, 0},
        {"string", "8", kNew, ftString, 20},      {"BOOLEAN", "", kNew, ftString, 20},
        {"", "", kRestructure, ftString, 20},     {" Number", "", kNew, ftString, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.length);
        TFieldDefs defs;
        TFieldDef& def = defs.AddFieldDef();
        // Each case adds one definition to fresh defs, so no type or size carries over from the
        // case before.
        SetKind(def, c.kind, c.length, c.kinds);
        EXPECT_EQ(def.DataType(), c.type);
        EXPECT_EQ(def.Size(), c.size);
    }
}

// The length is first parsed as an integer, so "-----" and "" fail quoting their own text; "-1"
// parses and is then refused as a size below zero.
TEST(SetKindTest, LengthOfAStringRowMustBeAWholeNumberNotBelowZero) {
    for (const char* length : {"-----", ""}) {
        TFieldDefs defs;
        EXPECT_EQ(MessageOf([&] { SetKind(defs.AddFieldDef(), "String", length, kNew); }),
                  FormatMessage(Msg::InvalidInteger, {length}));
    }
    TFieldDefs defs;
    EXPECT_EQ(MessageOf([&] { SetKind(defs.AddFieldDef(), "String", "-1", kRestructure); }),
              Msg::InvalidFieldSize);
}

TEST(AddFieldDefsTest, OneDefinitionPerRowFromTheNameColumnOn) {
    TStringGrid g;
    // Column 0 holds the old name, which AddFieldDefs skips when it starts at column 1, so the
    // inserted row's empty old name plays no part.
    SetGridRows(g, {{"old", "A", "String", "4"}, {"", "B", "Integer", "-----"}});
    TFieldDefs defs;
    // From column 1 on, each row is read as name, kind, length.
    AddFieldDefs(defs, g, 1, kNew);
    ASSERT_EQ(defs.Count(), 2);
    EXPECT_EQ(defs[0].Name(), "A");
    EXPECT_EQ(defs[0].Size(), 4);
    EXPECT_EQ(defs[1].Name(), "B");
    EXPECT_EQ(defs[1].DataType(), ftInteger);
}

// CreateTable reads its rows from column 0, so these rows carry no old-name cell.
TEST(CreateTableTest, GivesUpTheFormerTableAndMakesOneColumnPerRow) {
    auto table = MakeDataSet({{"Old", ftString}});
    AppendRows(*table, {{"a"}, {"b"}});
    table->AddIndex("OldIndex", "Old", {});
    table->SetIndexName("OldIndex");
    TStringGrid g;
    SetGridRows(g, {{"Name", "String", "8"}, {"Count", "Integer", "-----"}});
    // The former records, columns and index all go; the table is left open and empty with the new
    // columns.
    CreateTable(*table, g);
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(FieldNames(*table), (Texts{"Name", "Count"}));
    EXPECT_EQ(table->FieldByName("Name").Size(), 8);
    EXPECT_EQ(table->FieldByName("Count").DataType(), ftInteger);
    EXPECT_EQ(table->RecordCount(), 0);
    EXPECT_EQ(table->IndexDefs().Count(), 0);
    EXPECT_EQ(table->IndexName(), "");
}

class RestructureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source =
            MakeDataSet({{"S", ftString, 10}, {"F", ftFloat}, {"B", ftBoolean}, {"I", ftInteger}});
        AppendRows(*source, {{"12,5", "2,5", "true", "42"},
                             {"abc", "-1", "false", "~"},
                             {"~", "~", "~", "-7"},
                             {"7.5", "0,1", "true", "0"},
                             {"", "100", "false", "5"}});
        // A missing field name is reported with this name as a prefix, "cdsQMT2: ".
        target.SetName("cdsQMT2");
    }
    void Run(const std::vector<Texts>& rows) {
        SetGridRows(grid, rows);
        Restructure(*source, target, grid);
    }

    // A comma is the decimal mark for the whole fixture, so float cells such as "2,5" are read as
    // numbers when the rows are appended.
    DecimalMark mark{','};
    std::unique_ptr<TClientDataSet> source;
    TClientDataSet target;
    TStringGrid grid;
};

// Traced: S as a String of 3 cuts "12,5" to "12,"; S as Number reads "12,5" under a comma mark and
// gives null for "7.5", and under a dot mark the other way round; B as a String of 5 cuts "Falsch"
// to "Falsc".
TEST_F(RestructureTest, EachValueIsConvertedToTheKindOfItsNewColumn) {
    const struct {
        char mark;
        const char* from;
        const char* kind;
        const char* length;
        Texts values;  // "~" for null
    } cases[] = {
        {',', "S", "String", "3", {"12,", "abc", "~", "7.5", ""}},
        {',', "S", "Number", "", {"12,5", "~", "~", "~", "~"}},
        {'.', "S", "Number", "", {"~", "~", "~", "7.5", "~"}},
        {',', "S", "Boolean", "", {"~", "~", "~", "~", "~"}},
        {',', "S", "Integer", "", {"12,5", "abc", "~", "7.5", ""}},  // a text column of 20
        {',', "F", "String", "20", {"2,5", "-1", "~", "0,1", "100"}},
        {'.', "F", "String", "20", {"2.5", "-1", "~", "0.1", "100"}},
        {',', "F", "Number", "", {"2,5", "-1", "~", "0,1", "100"}},
        {',', "F", "Boolean", "", {"~", "~", "~", "~", "~"}},
        {',', "B", "String", "5", {"Wahr", "Falsc", "~", "Wahr", "Falsc"}},
        {',', "B", "Number", "", {"0", "0", "~", "0", "0"}},
        {',', "B", "Boolean", "", {"Wahr", "Falsch", "~", "Wahr", "Falsch"}},
        {',', "I", "String", "8", {"42", "~", "-7", "0", "5"}},
        {',', "I", "Number", "", {"0", "~", "0", "0", "0"}},
        {',', "I", "Boolean", "", {"~", "~", "~", "~", "~"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.kind + " with " + c.mark);
        // The mark this case's conversions run under.
        DecimalMark scoped(c.mark);
        // One row carries old column c.from into a new column "New"; each Run rebuilds the target
        // from the fixture's source.
        Run({{c.from, "New", c.kind, c.length}});
        EXPECT_EQ(Column(target, "New"), c.values);
    }
    // A length beside "Integer" is ignored in a restructure: the column is still text of 20.
    Run({{"S", "New", "Integer", "4"}});
    EXPECT_EQ(target.FieldByName("New").DataType(), ftString);
    EXPECT_EQ(target.FieldByName("New").Size(), 20);
}

TEST_F(RestructureTest, RowsDecideColumnsAndTheSourceViewDecidesRecordOrder) {
    // The copy follows the source's current index, not the order the records were appended in.
    source->AddIndex("IIndex", "I", {ixDescending});
    source->SetIndexName("IIndex");
    Run({{"F", "S", "Number", ""},         // renamed to a name the source has elsewhere
         {"S", "Text", "String", "10"},    // the old name moves to a new one
         {"", "Fresh", "Boolean", ""},     // inserted in the dialog
         {"S", "Again", "String", "10"},   // an old name used twice: only the first row gets it
         {"b", "Lower", "Boolean", ""}});  // names compare exactly: "b" is not "B"
    // Columns follow the dialog rows, whatever order the source's columns have.
    EXPECT_EQ(FieldNames(target), (Texts{"S", "Text", "Fresh", "Again", "Lower"}));
    EXPECT_EQ(Column(target, "S"), (Texts{"2,5", "100", "0,1", "~", "-1"}));
    EXPECT_EQ(Column(target, "Text"), (Texts{"12,5", "", "7.5", "~", "abc"}));
    for (const char* empty : {"Fresh", "Again", "Lower"})
        EXPECT_EQ(Column(target, empty), Texts(5, "~")) << empty;
    // The source's index is not carried over into the target.
    EXPECT_EQ(target.IndexName(), "");
    EXPECT_EQ(source->IndexName(), "IIndex");  // the source is read, not changed
    EXPECT_EQ(source->RecordCount(), 5);
}

TEST_F(RestructureTest, TargetGivesUpItsFormerTable) {
    // First the target gets a column, records and an index, so the next run has a former table to
    // give up.
    Run({{"S", "S", "String", "10"}});
    target.AddIndex("SIndex", "S", {});
    target.SetIndexName("SIndex");
    // Only inserted rows: no column is carried, so no records either.
    Run({{"", "A", "String", "4"}, {"", "B", "Number", ""}});
    EXPECT_TRUE(target.Active());
    EXPECT_EQ(FieldNames(target), (Texts{"A", "B"}));
    EXPECT_EQ(target.RecordCount(), 0);
    EXPECT_EQ(target.IndexDefs().Count(), 0);
    EXPECT_EQ(target.IndexName(), "");

    auto empty = MakeDataSet({{"X", ftString}});
    SetGridRows(grid, {{"X", "X", "String", "4"}});
    // With a carried column but no records in the source, the target is still empty.
    Restructure(*empty, target, grid);  // a source without records
    EXPECT_EQ(target.RecordCount(), 0);
}

TEST_F(RestructureTest, ARecordBeingInsertedIsStoredAndCopied) {
    // Append leaves the source in insert state with a record not yet posted.
    source->Append();
    source->FieldByName("S").SetAsString("typed");
    Run({{"S", "S", "String", "10"}});
    // The pending record is posted before copying, so it arrives as the sixth value, after the
    // five appended ones.
    EXPECT_EQ(source->State(), dsBrowse);
    EXPECT_EQ(Column(target, "S"), (Texts{"12,5", "abc", "~", "7.5", "", "typed"}));
}

TEST_F(RestructureTest, ARefusedDefinitionLeavesTheSourceAsItWas) {
    const struct {
        std::vector<Texts> rows;
        std::string message;
    } cases[] = {
        {{{"S", "a", "String", "4"}, {"F", "A", "Number", ""}},
         FormatMessage(Msg::DuplicateName, {"A"})},
        {{{"S", "a", "String", "-----"}}, FormatMessage(Msg::InvalidInteger, {"-----"})},
        {{{"S", std::string(32, 'n'), "Number", ""}},
         FormatMessage(Msg::FieldNameTooLong, {std::string(32, 'n'), "31"})},
        {{}, Msg::NoFieldsDefined},
        {{{"S", "", "Number", ""}}, std::string("cdsQMT2: ") + Msg::FieldNameMissing},
    };
    // The source is sorted by S, so the column check below also shows the view was kept:
    // ascending, the null first, then "", "12,5", "7.5", "abc".
    source->AddIndex("SIndex", "S", {});
    source->SetIndexName("SIndex");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The target is reopened with records each round, so each refusal is seen closing it and
        // dropping its index definitions.
        Run({{"S", "S", "String", "10"}});  // target open with records
        SetGridRows(grid, c.rows);
        // Names compare without regard to case, so "a" then "A" is a duplicate reported in the
        // second spelling; 32 letters exceed the limit of 31 quoted in the message; no rows at all
        // give NoFieldsDefined.
        EXPECT_EQ(MessageOf([&] { Restructure(*source, target, grid); }), c.message);
        EXPECT_FALSE(target.Active());
        EXPECT_EQ(target.IndexDefs().Count(), 0);
        EXPECT_EQ(source->IndexName(), "SIndex");
        EXPECT_EQ(Column(*source, "S"), (Texts{"~", "", "12,5", "7.5", "abc"}));
    }
}

// RestructureShown builds the shown table in the other dataset and returns that one; the loop
// moves it from first to second and back.
TEST_F(RestructureTest, TheShownTableMovesToTheOtherDatasetAndBack) {
    TClientDataSet& first = *source;
    TClientDataSet& second = target;
    SetGridRows(grid, {{"S", "S", "String", "10"}});
    const Texts values = Column(first, "S");
    for (TClientDataSet* shown : {&first, &second}) {
        TClientDataSet& other = shown == &first ? second : first;
        EXPECT_EQ(&RestructureShown(shown, first, second, grid), &other);
        EXPECT_EQ(Column(other, "S"), values);
        // The former table stays open with its records, without definitions.
        EXPECT_TRUE(shown->Active());
        EXPECT_EQ(shown->RecordCount(), 5);
        EXPECT_EQ(shown->FieldDefs().Count(), 0);
        EXPECT_EQ(shown->IndexDefs().Count(), 0);
    }
    // A refused restructure leaves the shown table its definitions.
    first.AddIndex("SIndex", "S", {});
    // An empty new name is refused; at this point first holds the table again after the loop, plus
    // the index just added.
    SetGridRows(grid, {{"S", "", "String", "10"}});
    EXPECT_EQ(MessageOf([&] { RestructureShown(&first, first, second, grid); }),
              std::string("cdsQMT2: ") + Msg::FieldNameMissing);
    EXPECT_EQ(first.FieldDefs().Count(), 1);
    EXPECT_EQ(first.IndexDefs().Count(), 1);
}
