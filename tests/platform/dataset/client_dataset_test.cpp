#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "platform/core/ansi.h"
#include "tests/support/dataset_helpers.h"

namespace {

const std::string kNotEditing =
    "cdsQMT1: Datenmenge befindet sich nicht im Editier- oder Einfügemodus";

TEST(CreateDataSetTest, RefusalsComeInTheirOrder) {
    const std::string longName(32, 'x');
    const struct {
        const char* what;
        std::vector<FieldDecl> fields;
        std::string message;  // empty: created
    } cases[] = {
        {"long name beats all",
         {{"", ftString, 0}, {longName, ftString}},
         "Feldname " + longName + " überschreitet 31 Zeichen"},
        {"no definitions",
         {},
         "Es wurden keine Felder definiert.  Datenmenge kann nicht erzeugt werden"},
        {"size 0 before empty name", {{"", ftString}, {"A", ftString, 0}}, "Invalid parameter."},
        {"too long a text", {{"A", ftString, 65531}}, "Invalid field type."},
        {"empty name", {{"A", ftFloat}, {"", ftBoolean}}, "cdsQMT1: Feldname fehlt"},
        {"limits", {{std::string(31, 'y'), ftString, 65530}, {"B", ftString, 1}}, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TClientDataSet ds;
        ds.SetName("cdsQMT1");
        DefineFields(ds, c.fields);
        if (c.message.empty()) {
            ds.CreateDataSet();
            EXPECT_EQ(ds.State(), dsBrowse);
        } else {
            EXPECT_EQ(MessageOf<EDatabaseError>([&] { ds.CreateDataSet(); }), c.message);
            EXPECT_FALSE(ds.Active());
        }
    }
}

TEST(EditingTest, AppendPostCancel) {
    auto ds = MakeDataSet({{"Name", ftString}});
    ds->Edit();  // on an empty dataset: appends
    EXPECT_EQ(ds->State(), dsInsert);
    ds->Post();  // an explicit post keeps even an unchanged record
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_TRUE(ds->Fields()[0].IsNull());
    ds->Delete();
    AppendRows(*ds, {{"a"}, {"b"}});

    ds->First();
    ds->Append();
    EXPECT_EQ(ds->ViewPosition(), 2);
    ds->Fields()[0].SetAsString("c");
    ds->Cancel();
    EXPECT_EQ(ds->Fields()[0].AsString(), "a");  // back on the record current before
    EXPECT_EQ(ds->RecordCount(), 2);

    EXPECT_EQ(MessageOf<EDatabaseError>([&] { ds->Post(); }), kNotEditing);
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { ds->Fields()[0].SetAsString("x"); }), kNotEditing);
}

TEST(EditingTest, MovingEndsAnEditInProgress) {
    const std::pair<const char*, std::function<void(TClientDataSet&)>> moves[] = {
        {"Next", [](TClientDataSet& ds) { ds.Next(); }},
        {"SetIndexName",
         [](TClientDataSet& ds) { ds.SetIndexName(ds.IndexName().empty() ? "ix" : ""); }},
    };
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        auto ds = MakeDataSet({{"Name", ftString}});
        AppendRows(*ds, {{"b"}, {"a"}});
        ds->AddIndex("ix", "Name", {});

        ds->Append();  // unchanged: dropped
        move(*ds);
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->RecordCount(), 2);

        ds->Append();  // changed: posted
        ds->Fields()[0].SetAsString("c");
        move(*ds);
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(ds->RecordCount(), 3);
    }
}

TEST(EditingTest, DeleteMakesTheNextRecordCurrent) {
    auto ds = MakeDataSet({{"Name", ftString}});
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { ds->Delete(); }),
              "cdsQMT1: Operation nicht zulässig bei einer leeren Datenmenge");
    AppendRows(*ds, {{"a"}, {"b"}, {"c"}});
    ds->SetRecNo(2);
    ds->Delete();
    EXPECT_EQ(ds->Fields()[0].AsString(), "c");
    ds->Delete();  // the last one: the new last becomes current
    EXPECT_EQ(ds->Fields()[0].AsString(), "a");
    ds->Edit();
    ds->Fields()[0].SetAsString("edited");
    ds->Delete();  // deletes the edited record, changes and all
    EXPECT_TRUE(ds->IsEmpty() && ds->Eof() && ds->Bof());
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecNo(), 0);
}

TEST(FieldTest, TextFormsOfEachKind) {
    auto ds = MakeDataSet({{"S", ftString, 5}, {"I", ftInteger}, {"F", ftFloat}, {"B", ftBoolean}});
    const struct {
        char mark;
        const char* field;
        const char* typed;
        const char* shown;                         // "~" null
    } cases[] = {{',', "S", "abcdefgh", "abcde"},  // cut to the size
                 {',', "I", "", "~"},
                 {',', "F", "2,5", "2,5"},
                 {'.', "F", "2.5", "2.5"},
                 {',', "B", "TRUE", "Wahr"},
                 {',', "B", "falsch", "Falsch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        DecimalMark mark(c.mark);
        ds->Append();
        TField& f = ds->FieldByName(c.field);
        f.SetAsString(c.typed);
        ds->Post();
        EXPECT_EQ(f.IsNull() ? "~" : f.AsString(), c.shown);
    }
}

TEST(FieldTest, RefusedTexts) {
    auto ds = MakeDataSet({{"Num", ftInteger}, {"F", ftFloat}, {"B", ftBoolean}});
    DecimalMark mark(',');
    ds->Append();
    ds->Fields()[0].SetAsInteger(7);
    EXPECT_EQ(MessageOf<EConvertError>([&] { ds->Fields()[0].SetAsString("1,5"); }),
              "'1,5' ist kein gültiger Integerwert für Feld 'Num'");
    EXPECT_EQ(ds->Fields()[0].AsInteger(), 7);  // the value stays
    EXPECT_THROW(ds->Fields()[2].SetAsString("ja"), EConvertError);
    EXPECT_TRUE(ds->Fields()[2].IsNull());
}

}  // namespace

namespace {

TEST(ListenerTest, ListenersHearUntilTheirSubscriptionGoes) {
    auto ds = MakeDataSet({{"Name", ftString}});
    AppendRows(*ds, {{"a"}, {"b"}});
    std::vector<TDataEvent> first, second;
    TSubscription a = ds->AddListener([&](TDataEvent e) { first.push_back(e); });
    TSubscription b;
    {
        const TSubscription scoped = ds->AddListener([&](TDataEvent e) { second.push_back(e); });
        ds->First();
    }
    ds->Next();
    EXPECT_EQ(first, (std::vector<TDataEvent>{TDataEvent::Scroll, TDataEvent::Scroll}));
    EXPECT_EQ(second, std::vector<TDataEvent>{TDataEvent::Scroll});

    // A listener that drops itself on its first notice hears nothing more,
    // also not the rest of the same change.
    b = ds->AddListener([&](TDataEvent e) {
        second.push_back(e);
        b.Reset();
    });
    ds->Append();  // DataSetChange after StateChange
    EXPECT_EQ(second, (std::vector<TDataEvent>{TDataEvent::Scroll, TDataEvent::StateChange}));
    a.Reset();
    ds->Cancel();
    EXPECT_EQ(first.size(), 4u);
    // A subscription outliving its dataset is harmless.
    b = ds->AddListener([](TDataEvent) {});
    ds.reset();
    b.Reset();
}

// A structure given up takes its records along: nothing of the old table can
// be opened under the new definitions, and the new table starts empty.
TEST(ClientDataSetTest, AGivenUpStructureKeepsNoRecords) {
    auto ds = MakeDataSet({{"a", ftString, 5}, {"b", ftFloat}});
    AppendRows(*ds, {{"x", "1"}, {"y", "2"}});
    ds->ResetStructure();
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->FieldDefs().Count(), 0);
    DefineFields(*ds, {{"c", ftBoolean}});
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { ds->Open(); }),
              "cdsQMT1: Fehlender Datenprovider oder Datenpaket");
    ds->CreateDataSet();
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(Column(*ds, "c"), Texts{});
}

}  // namespace

namespace {

// Columns that hold few values, as a table of many empty lines leaves them,
// against a plain model (rows of texts, "~" null, in natural order) over a
// random run of batches of empty records, edits, values set back to null,
// insertions and deletions, sorts, and restructures that copy the records
// into a new structure the way the restructure command does. Column "N"
// never holds a value.
TEST(SparseColumnsTest, AgreeWithAPlainModel) {
    std::vector<FieldDecl> fields = {
        {"T", ftString, 4}, {"F", ftFloat}, {"B", ftBoolean}, {"I", ftInteger}, {"N", ftString}};
    auto ds = MakeDataSet(fields);
    std::vector<Texts> model;
    std::mt19937 rng(16);
    auto below = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    // Writes a value of column j's kind (null a third of the time) into the current record.
    auto write = [&](size_t j) {
        const TFieldType type = fields[j].type;
        const std::string v = below(3) == 0       ? "~"
                              : type == ftString  ? std::string(below(5), 'a' + below(3))
                              : type == ftBoolean ? (below(2) ? "Wahr" : "Falsch")
                                                  : std::to_string(static_cast<int>(below(9)) - 4);
        TField& f = ds->Fields()[static_cast<int>(j)];
        v == "~" ? f.Clear() : f.SetAsString(v);
        return v;
    };
    auto view = [&] {
        std::vector<Texts> rows(static_cast<size_t>(ds->RecordCount()));
        for (int k = 0; k < ds->RecordCount(); ++k) {
            for (int j = 0; j < static_cast<int>(fields.size()); ++j)
                rows[k].push_back(ds->ViewIsNull(k, j) ? "~" : std::string(ds->ViewText(k, j)));
        }
        return rows;
    };
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        // Half the time one of the first records, so that values are also
        // overwritten and set back to null.
        const size_t r = below(below(2) ? model.size() + 1 : 4) % std::max<size_t>(model.size(), 1);
        const size_t j = below(fields.size() - 1);  // not "N"
        const size_t op = model.empty() ? 0 : below(11);
        if (op == 0) {  // a batch of empty records
            const size_t n = 1 + below(600);
            TBulkLoader loader(*ds, n);
            for (size_t i = 0; i < n; ++i) loader.AddRecord();
            model.insert(model.end(), n, Texts(fields.size(), "~"));
        } else if (op <= 7) {  // a value edited, or a record inserted before another or appended
            ds->SetRecNo(static_cast<int>(r) + 1);
            op == 6 ? ds->Insert() : op == 7 ? ds->Append() : ds->Edit();
            Texts row(fields.size(), "~");
            (op < 6 ? model[r] : row)[j] = write(j);
            ds->Post();
            if (op >= 6) model.insert(op == 7 ? model.end() : model.begin() + r, row);
        } else if (op == 8) {
            ds->SetRecNo(static_cast<int>(r) + 1);
            ds->Delete();
            model.erase(model.begin() + static_cast<ptrdiff_t>(r));
        } else if (op == 9) {  // sorted by one column: nulls first, ties in natural order
            const bool desc = below(2) == 1;
            const std::string name = fields[j].name + (desc ? "D" : "A");
            if (ds->IndexDefs().IndexOf(name) < 0)
                ds->AddIndex(name, fields[j].name,
                             desc ? TIndexOptions{ixDescending} : TIndexOptions{});
            ds->SetIndexName(name);
            // Texts of small letters, and "Falsch" before "Wahr", go by their bytes.
            const bool numbers = fields[j].type == ftFloat || fields[j].type == ftInteger;
            auto key = [&](const Texts& row) {
                const bool null = row[j] == "~";
                return std::make_tuple(!null, numbers && !null ? std::stod(row[j]) : 0.0,
                                       numbers ? "" : row[j]);
            };
            std::vector<Texts> sorted = model;
            std::stable_sort(sorted.begin(), sorted.end(), [&](const Texts& a, const Texts& b) {
                return desc ? key(b) < key(a) : key(a) < key(b);
            });
            ASSERT_EQ(view(), sorted);
            ds->SetIndexName("");
        } else if (op == 10) {  // restructured: the columns turned one place on, copied by name
            std::rotate(fields.begin(), fields.begin() + 1, fields.end() - 1);
            auto target = MakeDataSet(fields);
            for (size_t i = 0; i < model.size(); ++i) target->Append(), target->Post();
            for (const FieldDecl& field : fields) {
                TField& to = target->FieldByName(field.name);
                TField& from = ds->FieldByName(field.name);
                for (ds->First(), target->First(); !ds->Eof(); ds->Next(), target->Next()) {
                    target->Edit();
                    if (!from.IsNull()) to.SetAsString(from.AsString());
                    target->Post();
                }
            }
            for (Texts& row : model) std::rotate(row.begin(), row.begin() + 1, row.end() - 1);
            ds = std::move(target);
        }
        if (step % 10 == 0 || step == 199) {
            ASSERT_EQ(view(), model);
        }
    }
}

}  // namespace
