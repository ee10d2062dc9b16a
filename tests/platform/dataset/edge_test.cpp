#include <gtest/gtest.h>

#include "platform/core/ansi.h"
#include "platform/dataset/detail/column_storage.h"
#include "tests/support/dataset_helpers.h"

namespace {

const std::string kDuplicate = "Komponente mit der Bezeichnung %s existiert bereits";

std::string DuplicateOf(const std::string& name) {
    return FormatMessage(kDuplicate, {AnsiToUtf8(name)});
}

// Names equal without regard to case, in the folding of Windows-1252 letters.
TEST(FieldDefNamesTest, DuplicatesAreFoundThroughRenamesClearAndCaseFolding) {
    TClientDataSet ds;
    TFieldDefs& defs = ds.FieldDefs();
    TFieldDef& a = defs.AddFieldDef();
    TFieldDef& b = defs.AddFieldDef();
    TFieldDef& c = defs.AddFieldDef();
    a.SetName("Preis");
    b.SetName("\xC4rger");  // Ärger
    c.SetName("");
    defs.AddFieldDef().SetName("");  // empty names are never compared
    // Every Windows-1252 letter that has another case, in lower case, and ÷.
    const std::string lower =
        "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
        "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD\xFE\x9A\x9C\x9E\xFF\xF7";
    const std::string upper =
        "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
        "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD\xDE\x8A\x8C\x8E\x9F";
    defs.AddFieldDef().SetName(lower);

    const struct {
        const char* what;
        std::string name;
        bool refused;
    } cases[] = {{"other case", "PREIS", true},
                 {"umlaut in the other case", "\xE4RGER", true},  // äRGER
                 {"every letter in the other case", upper + "\xF7", true},
                 {"the multiplication sign is no capital division sign", upper + "\xD7", false},
                 {"y with diaeresis folds to its lower case", "\x9F", false},
                 {"sharp s is not ss", "Prei\xDF", false},
                 {"a prefix", "Prei", false},
                 {"a longer name", "Preise", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.refused) {
            EXPECT_EQ(MessageOf<EDatabaseError>([&] { c.SetName(k.name); }), DuplicateOf(k.name));
            EXPECT_EQ(c.Name(), "") << "a refused name leaves the definition as it was";
        } else {
            c.SetName(k.name);
            EXPECT_EQ(c.Name(), k.name);
        }
    }
    // 0x9F and 0xFF are one letter in two cases.
    c.SetName("\x9F");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { defs.AddFieldDef().SetName("\xFF"); }),
              DuplicateOf("\xFF"));

    a.SetName("PREIS");  // a definition may take its own name in another case
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { b.SetName("preis"); }), DuplicateOf("preis"));
    a.SetName("Menge");  // the old name is free again
    b.SetName("preis");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { c.SetName("MENGE"); }), DuplicateOf("MENGE"));
    a.SetName("");  // an emptied name frees its old one
    c.SetName("MENGE");
    EXPECT_EQ(b.Name(), "preis");

    defs.Clear();
    TFieldDef& fresh = defs.AddFieldDef();
    fresh.SetName("Preis");
    defs.AddFieldDef().SetName("menge");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { defs.AddFieldDef().SetName("MENGE"); }),
              DuplicateOf("MENGE"));
}

TEST(FieldDefNamesTest, EachDataSetKeepsItsOwnNames) {
    TClientDataSet first, second;
    first.FieldDefs().AddFieldDef().SetName("x");
    second.FieldDefs().AddFieldDef().SetName("X");
    EXPECT_EQ(second.FieldDefs()[0].Name(), "X");
}

// The name of a column may hold ";" and begin or end with a blank; the whole
// field-list text then names that field.
TEST(IndexOnSpecialNamesTest, AWholeFieldListThatNamesAFieldIndexesOnIt) {
    auto ds = MakeDataSet({{"a;b", ftInteger},
                           {" lead", ftInteger},
                           {"trail ", ftInteger},
                           {"a", ftInteger},
                           {"b", ftInteger},
                           {"lead", ftInteger}});
    AppendRows(*ds, {{"2", "3", "1", "1", "3", "2"},
                     {"1", "1", "3", "3", "2", "3"},
                     {"3", "2", "2", "2", "1", "1"}});
    const struct {
        std::string fields;
        std::string ordered;  // the key column
        Texts order;
    } cases[] = {{"a;b", "a;b", {"1", "2", "3"}},
                 {" lead", " lead", {"1", "2", "3"}},
                 {"trail ", "trail ", {"1", "2", "3"}},
                 {"A;B", "a;b", {"1", "2", "3"}},       // names compare without regard to case
                 {"b;a", "b", {"1", "2", "3"}},         // no field of that name: a list
                 {" lead ", "lead", {"1", "2", "3"}}};  // no field of that name: trimmed
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string name = c.fields + "Index" + std::to_string(++n);
        ds->AddIndex(name, c.fields, {});
        ds->SetIndexName(name);
        EXPECT_EQ(ds->IndexName(), name);
        EXPECT_EQ(Column(*ds, c.ordered), c.order);
        ds->AddIndex(name + "D", c.fields, {}, c.fields);
        ds->SetIndexName(name + "D");
        EXPECT_EQ(Column(*ds, c.ordered), (Texts{c.order.rbegin(), c.order.rend()}))
            << "the descending list names the field the same way";
    }
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { ds->AddIndex("x", "a;c", {}); }),
              "cdsQMT1: Feld 'c' nicht gefunden");
}

TEST(RecordRoomTest, CountsAndPositionsStayInts) {
    TClientDataSet ds;
    ds.SetName("cdsQMT1");
    const int64_t limit = TClientDataSet::kMaxRecords;
    EXPECT_EQ(limit, 2147483646);
    ds.CheckRoomForRecord(0);
    ds.CheckRoomForRecord(limit - 1);
    for (const int64_t stored : {limit, limit + 1, int64_t{1} << 40}) {
        EXPECT_EQ(MessageOf<EDatabaseError>([&] { ds.CheckRoomForRecord(stored); }),
                  "cdsQMT1: Die Datenmenge kann nicht mehr als 2147483646 Datens\xC3\xA4tze "
                  "aufnehmen")
            << stored;
    }
}

}  // namespace

namespace {

// A text column whose arena outgrows 4-byte offsets goes on with 8-byte ones
// (4 GB of texts are too many for a test: the step is taken by hand).
TEST(ColumnStorageTest, TextsKeepTheirPlacesOnceTheirOffsetsAreWidened) {
    dataset_detail::Column column(dataset_detail::Kind::Text);
    column.PutText(0, "abc");
    column.PutText(5, "de");
    column.Widen();
    column.PutText(0, "q");       // in its place
    column.PutText(5, "longer");  // at the arena's end
    column.PutText(70, "far");    // past the values so far
    Texts texts;
    for (const size_t r : {0, 1, 5, 69, 70, 71})
        texts.push_back(column.IsNull(r) ? "~" : std::string(column.Text(r)));
    EXPECT_EQ(texts, (Texts{"q", "~", "longer", "~", "far", "~"}));
}

}  // namespace
