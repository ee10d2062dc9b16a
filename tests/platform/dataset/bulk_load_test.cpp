/*
 * Tests compare the bulk loader with the slower path of Append, field setters and Post, by
 * rendering both datasets through Snapshot and requiring identical text. The loader fills a client
 * dataset either record by record or by taking whole prepared columns. The shared tables kFields
 * and kRecords drive the comparison, and SetOld and SetBulk send each tagged Value to the matching
 * setter of either path. Further tests cover the view readers, which read stored values in index
 * order cell by cell or a column at a time; the edit buffer, whose unwritten columns show stored
 * values; index building checked against record-by-record placement; and the checks TakeColumns
 * makes before it takes anything. A loader is expected to send its listeners one notice when it
 * ends, whether through Finish or through its destructor.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/core/exceptions.h"
#include "tests/support/dataset_helpers.h"

namespace {

// Name is a text column of size 5, so longer texts in kRecords are cut to five characters; the
// other columns are float, boolean and integer, in the order SetOld and SetBulk address them by
// position.
const std::vector<FieldDecl> kFields = {
    {"Name", ftString, 5}, {"Amount", ftFloat}, {"Paid", ftBoolean}, {"Count", ftInteger}};

// One value to store: kind 'n' null, 't' text, 'f' number, 'b' truth value, 'i' integer.
struct Value {
    char kind;
    // Read only for kind 't'.
    std::string text;
    // Carries the float, the truth value (nonzero is true) and the integer; the integer cast
    // truncates toward zero, so 2.6 is stored as 2.
    double number = 0;
};

using Record = std::vector<Value>;

// Each record holds one Value per column of kFields, in order: row two tests cutting and nulls,
// row three an empty text, row four an all-null record, and the last three rows values of another
// kind than their column.
const std::vector<Record> kRecords = {
    {{'t', "short"}, {'f', "", 1.5}, {'b', "", 1}, {'i', "", 7}},
    {{'t', "far too long"}, {'n', ""}, {'b', "", 0}, {'n', ""}},
    {{'t', ""}, {'f', "", -2}, {'n', ""}, {'i', "", -3}},
    {{'n', ""}, {'n', ""}, {'n', ""}, {'n', ""}},
    // Values of another kind than the column's are converted.
    {{'f', "", 2.5}, {'i', "", 4}, {'t', "wahr"}, {'t', "12"}},
    {{'b', "", 1}, {'b', "", 1}, {'f', "", 0}, {'f', "", 2.6}},
    {{'t', "ab"}, {'t', ""}, {'i', "", 3}, {'b', "", 1}},
};

// Writes one Value through the TField setters of the current edit buffer, the path that Append and
// Post use; an unknown kind leaves the field untouched.
void SetOld(TField& f, const Value& v) {
    switch (v.kind) {
        case 'n':
            f.Clear();
            break;
        case 't':
            f.SetAsString(v.text);
            break;
        case 'f':
            f.SetAsFloat(v.number);
            break;
        case 'b':
            f.SetAsBoolean(v.number != 0);
            break;
        case 'i':
            f.SetAsInteger(static_cast<int64_t>(v.number));
            break;
    }
}

// Uses the same dispatch as SetOld but writes into the loader's current record by column number,
// so both paths receive identical input.
void SetBulk(TBulkLoader& loader, int field, const Value& v) {
    switch (v.kind) {
        case 'n':
            loader.SetNull(field);
            break;
        case 't':
            loader.SetText(field, v.text);
            break;
        case 'f':
            loader.SetFloat(field, v.number);
            break;
        case 'b':
            loader.SetBoolean(field, v.number != 0);
            break;
        case 'i':
            loader.SetInteger(field, static_cast<int64_t>(v.number));
            break;
    }
}

// Everything a reader of the dataset can see: state, cursor and the view.
std::string Snapshot(TClientDataSet& ds) {
    // The state is printed as its number; the header line shows the cursor and flags, and each
    // following line is one record in the active index order, with null shown as ~ and each cell
    // ended by |.
    std::string s = std::to_string(ds.State()) + " rec " + std::to_string(ds.RecNo()) + " of " +
                    std::to_string(ds.RecordCount()) + (ds.Bof() ? " bof" : "") +
                    (ds.Eof() ? " eof" : "") + (ds.Modified() ? " modified" : "") + "\n";
    for (int k = 0; k < ds.ViewCount(); ++k) {
        for (int j = 0; j < ds.Fields().Count(); ++j) {
            s += ds.ViewIsNull(k, j) ? std::string("~") : ds.ViewDisplayText(k, j);
            s += '|';
        }
        s += '\n';
    }
    return s;
}

// Every combination of no index, an ascending text index and a descending integer index, over an
// empty or a two-record dataset, so the loader must place records in the active order and leave
// the cursor where Append and Post leave it.
TEST(BulkLoaderTest, SameRecordsAndStateAsAppendAndPost) {
    for (const char* index : {"", "ByName", "ByCountDesc"}) {
        for (const bool hadRecords : {false, true}) {
            SCOPED_TRACE(std::string(index) + (hadRecords ? " after records" : ""));
            auto old = MakeDataSet(kFields);
            auto bulk = MakeDataSet(kFields);
            // Both datasets get identical indexes, selection and earlier rows before either path
            // loads, so any difference in Snapshot comes from the load itself.
            for (TClientDataSet* ds : {old.get(), bulk.get()}) {
                ds->AddIndex("ByName", "Name", {});
                ds->AddIndex("ByCountDesc", "Count", {ixDescending});
                ds->SetIndexName(index);
                if (hadRecords) AppendRows(*ds, {{"zz", "1", "", "5"}, {"a", "", "Wahr", "9"}});
                ds->First();
            }
            for (const Record& r : kRecords) {
                old->Append();
                for (size_t j = 0; j < r.size(); ++j)
                    SetOld(old->Fields()[static_cast<int>(j)], r[j]);
                old->Post();
            }
            // Counts every event, so the test can tell that the loader holds back notices while
            // records are added.
            int notices = 0;
            const TSubscription sub = bulk->AddListener([&](TDataEvent) { ++notices; });
            {
                TBulkLoader loader(*bulk, kRecords.size());
                loader.Reserve(0, kRecords.size(), 100);
                for (const Record& r : kRecords) {
                    loader.AddRecord();
                    for (size_t j = 0; j < r.size(); ++j)
                        SetBulk(loader, static_cast<int>(j), r[j]);
                }
                EXPECT_EQ(notices, 0);
                // Finish is called twice; the single notice checked below shows that the second
                // call neither fails nor sends another notice.
                loader.Finish();
                loader.Finish();
            }
            EXPECT_EQ(notices, 1);
            EXPECT_EQ(Snapshot(*bulk), Snapshot(*old));
            // Reads the current record's Name through the field, so the cursor must rest on a
            // record with the same value in both datasets.
            EXPECT_EQ(bulk->Fields()[0].AsString(), old->Fields()[0].AsString());
            // Reopened, both show the records the same way.
            old->Close();
            bulk->Close();
            old->Open();
            bulk->Open();
            EXPECT_EQ(Snapshot(*bulk), Snapshot(*old));
        }
    }
}

// Checks what the loader refuses, and that records added before the loader is destroyed stay even
// without Finish.
TEST(BulkLoaderTest, RefusalsAndUnfinishedLoads) {
    auto ds = MakeDataSet(kFields);
    ds->SetName("cdsQMT1");
    {
        TBulkLoader loader(*ds);
        // Before AddRecord there is no current record, and the setter raises the same message as a
        // field setter outside edit or insert mode.
        EXPECT_EQ(MessageOf<EDatabaseError>([&] { loader.SetText(0, "x"); }),
                  "cdsQMT1: Datenmenge befindet sich nicht im Editier- oder Einfügemodus");
        loader.AddRecord();
        // Column numbers run from 0 to 3 for the four fields, so 4 and -1 are out of range.
        EXPECT_THROW(loader.SetText(4, "x"), EListError);
        EXPECT_THROW(loader.SetText(-1, "x"), EListError);
        loader.SetInteger(3, 5);
        EXPECT_THROW(loader.SetText(3, "x"), EConvertError);  // the value stays
        // A text that is no truth value is refused for the boolean column, which stays null.
        EXPECT_THROW(loader.SetText(2, "vielleicht"), EConvertError);
        // Setting a column twice keeps only the last value, so the first record's Name is 2nd.
        loader.SetText(0, "first");
        loader.SetText(0, "2nd");
        loader.AddRecord();
        loader.SetText(0, "last");
        // Destroyed without Finish: the records stay, the last one current.
    }
    // Two records with the last one current: Count holds 5 in the first record and nothing in the
    // second.
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(Column(*ds, "Name"), (Texts{"2nd", "last"}));
    EXPECT_EQ(Column(*ds, "Count"), (Texts{"5", "~"}));
    EXPECT_EQ(Column(*ds, "Paid"), (Texts{"~", "~"}));

    // A pending edit is ended first; a closed dataset is refused.
    ds->Edit();
    // The edit goes to the current, second record, so its Name becomes edit while the first record
    // keeps 2nd.
    ds->Fields()[0].SetAsString("edit");
    TBulkLoader(*ds).Finish();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(Column(*ds, "Name"), (Texts{"2nd", "edit"}));
    ds->Close();
    // Constructing a loader on a closed dataset throws, so no loader exists to be destroyed.
    EXPECT_THROW(TBulkLoader loader(*ds), EDatabaseError);
}

// The Put setters must store exactly what the checked Set setters store, including cutting and
// empty texts.
TEST(BulkLoaderTest, UncheckedSettersStoreWhatTheSettersStore) {
    auto checked = MakeDataSet(kFields);
    auto unchecked = MakeDataSet(kFields);
    {
        TBulkLoader a(*checked, 3);
        TBulkLoader b(*unchecked, 3);
        // Keeps is true only for a column in range whose field type is exactly the one asked for.
        EXPECT_TRUE(b.Keeps(0, ftString));
        EXPECT_TRUE(b.Keeps(1, ftFloat));
        EXPECT_TRUE(b.Keeps(2, ftBoolean));
        EXPECT_FALSE(b.Keeps(0, ftFloat));
        EXPECT_FALSE(b.Keeps(3, ftFloat));  // an integer column
        EXPECT_FALSE(b.Keeps(4, ftString));
        EXPECT_FALSE(b.Keeps(-1, ftString));
        // Texts longer than the field are cut, an emptied text stays a text.
        const char* texts[] = {"far too long", "", "abc"};
        for (int r = 0; r < 3; ++r) {
            a.AddRecord();
            b.AddRecord();
            a.SetText(0, texts[r]);
            b.PutText(0, texts[r]);
            // r - 0.5 gives -0.5, 0.5 and 1.5, and r == 1 makes only the second record true.
            a.SetFloat(1, r - 0.5);
            b.PutFloat(1, r - 0.5);
            a.SetBoolean(2, r == 1);
            b.PutBoolean(2, r == 1);
        }
    }
    // Both loaders were destroyed at the end of the block without Finish.
    EXPECT_EQ(Snapshot(*unchecked), Snapshot(*checked));
}

// Each view reader takes a position in the active index and a column, and must match the field
// getters on the record at that position.
TEST(ViewValueTest, StoredValuesInViewOrder) {
    auto ds = MakeDataSet(kFields);
    // In AppendRows a ~ gives null; sorted by Name the order is a, b, c, so position k is RecNo k
    // + 1.
    AppendRows(*ds, {{"b", "15", "Wahr", "3"}, {"a", "~", "Falsch", "~"}, {"c", "-2", "~", "7"}});
    ds->AddIndex("ByName", "Name", {});
    ds->SetIndexName("ByName");
    const Texts names{"a", "b", "c"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ds->ViewText(k, 0), names[k]);
        ds->SetRecNo(k + 1);
        for (int j = 0; j < 4; ++j) {
            TField& f = ds->Fields()[j];
            SCOPED_TRACE(k * 10 + j);
            EXPECT_EQ(ds->ViewIsNull(k, j), f.IsNull());
            EXPECT_EQ(std::string(ds->ViewText(k, j)), f.AsString());
            // Name holds letters and cannot be read as a number, as the check after the loop
            // shows.
            if (j != 0) {
                EXPECT_EQ(ds->ViewFloat(k, j), f.AsFloat());
                EXPECT_EQ(ds->ViewInteger(k, j), f.AsInteger());
                EXPECT_EQ(ds->ViewBoolean(k, j), f.AsBoolean());
            }
        }
    }
    EXPECT_THROW(ds->ViewFloat(0, 0), EConvertError);  // "a" is no number
    // Position 3 lies past the three records, and column 4 past the four fields.
    EXPECT_THROW(ds->ViewIsNull(3, 0), EListError);
    EXPECT_THROW(ds->ViewIsNull(0, 4), EListError);

    // An edit in progress and an inserted record are not seen.
    ds->First();
    ds->Edit();
    ds->Fields()[0].SetAsString("x");
    // The view reads stored values, so the unposted x does not show.
    EXPECT_EQ(ds->ViewText(0, 0), "a");
    ds->Cancel();
    ds->Append();
    // ViewCount already counts the appended record, yet reading at its position is refused.
    EXPECT_EQ(ds->ViewCount(), 4);
    EXPECT_THROW(ds->ViewText(3, 0), EListError);
    ds->Cancel();
    ds->Close();
    // A closed dataset refuses view reads with a database error rather than a list error.
    EXPECT_THROW(ds->ViewText(0, 0), EDatabaseError);
}

// ViewColumn gives a column's kind and readers by position, and each must agree with the per-cell
// view readers in natural order and in descending Count order.
TEST(ViewValueTest, ColumnReadsAgreeWithTheViewReaders) {
    using TKind = TClientDataSet::TViewColumn::TKind;
    auto ds = MakeDataSet(kFields);
    // Name is null in the fourth record and Count in the second; those cells are skipped after the
    // null check.
    AppendRows(*ds, {{"b", "15", "Wahr", "3"},
                     {"a", "~", "Falsch", "~"},
                     {"c", "-2.5", "~", "7"},
                     {"~", "0", "Wahr", "-9"}});
    // A text edited to a longer one moves in its arena; in order and by an index.
    ds->First();
    ds->Edit();
    ds->Fields()[0].SetAsString("bbbb");
    ds->Post();
    ds->AddIndex("ByCountDesc", "Count", {ixDescending});
    for (const char* index : {"", "ByCountDesc"}) {
        ds->SetIndexName(index);
        SCOPED_TRACE(index);
        const TKind kinds[] = {TKind::Text, TKind::Float, TKind::Boolean, TKind::Integer};
        for (int j = 0; j < 4; ++j) {
            // Taken after SetIndexName, so its positions follow the selected index.
            const TClientDataSet::TViewColumn column = ds->ViewColumn(j);
            ASSERT_EQ(column.kind, kinds[j]);
            for (int k = 0; k < ds->RecordCount(); ++k) {
                SCOPED_TRACE(k * 10 + j);
                ASSERT_EQ(column.IsNull(k), ds->ViewIsNull(k, j));
                if (column.IsNull(k)) continue;
                switch (column.kind) {
                    case TKind::Text:
                        EXPECT_EQ(column.Text(k), ds->ViewText(k, j));
                        break;
                    case TKind::Float:
                        EXPECT_EQ(column.Float(k), ds->ViewFloat(k, j));
                        break;
                    case TKind::Boolean:
                        EXPECT_EQ(column.Boolean(k), ds->ViewBoolean(k, j));
                        break;
                    case TKind::Integer:
                        EXPECT_EQ(column.Integer(k), ds->ViewInteger(k, j));
                        break;
                }
            }
        }
    }
    EXPECT_THROW(ds->ViewColumn(4), EListError);
    EXPECT_THROW(ds->ViewColumn(-1), EListError);
    ds->Close();
    EXPECT_THROW(ds->ViewColumn(0), EDatabaseError);
}

TEST(EditBufferTest, UnwrittenColumnsReadAndKeepTheStoredValues) {
    auto ds = MakeDataSet(kFields);
    AppendRows(*ds, {{"a", "1", "Wahr", "3"}, {"b", "~", "Falsch", "4"}});
    int recordChanges = 0;
    const TSubscription sub =
        ds->AddListener([&](TDataEvent e) { recordChanges += e == TDataEvent::RecordChange; });
    ds->Last();
    ds->Edit();
    EXPECT_FALSE(ds->Modified());
    EXPECT_EQ(ds->Fields()[0].AsString(), "b");
    EXPECT_EQ(ds->ViewDisplayText(1, 3), "4");
    // A refused text leaves the record unmodified and Count at its stored 4.
    EXPECT_THROW(ds->Fields()[3].SetAsString("x"), EConvertError);
    EXPECT_FALSE(ds->Modified());
    EXPECT_EQ(ds->Fields()[3].AsString(), "4");
    ds->Fields()[3].SetAsInteger(5);
    ds->Fields()[3].SetAsInteger(6);
    ds->Fields()[0].Clear();
    EXPECT_TRUE(ds->Modified());
    EXPECT_EQ(recordChanges, 3);
    // Unlike ViewText, ViewDisplayText at the edited position shows the unposted 6, while other
    // positions keep their stored values.
    EXPECT_EQ(ds->ViewDisplayText(1, 3), "6");
    EXPECT_EQ(ds->ViewDisplayText(0, 3), "3");
    EXPECT_EQ(ds->Fields()[2].AsString(), "Falsch");
    ds->Post();
    // Clear made the second Name null, and Paid, which was never written, keeps Falsch.
    EXPECT_EQ(Column(*ds, "Name"), (Texts{"a", "~"}));
    EXPECT_EQ(Column(*ds, "Count"), (Texts{"3", "6"}));
    EXPECT_EQ(Column(*ds, "Paid"), (Texts{"Wahr", "Falsch"}));

    // Cancel keeps the stored values; the next edit starts from them.
    ds->First();
    ds->Edit();
    ds->Fields()[0].SetAsString("zz");
    ds->Cancel();
    ds->Edit();
    // After Cancel, the next Edit starts again from the stored a, not from zz.
    EXPECT_EQ(ds->Fields()[0].AsString(), "a");
    ds->Fields()[1].SetAsFloat(2);
    ds->Post();
    EXPECT_EQ(Column(*ds, "Name"), (Texts{"a", "~"}));
    EXPECT_EQ(Column(*ds, "Amount"), (Texts{"2", "~"}));

    // An insertion after an edit starts from nulls.
    ds->Append();
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(ds->Fields()[j].IsNull());
    ds->Fields()[2].SetAsBoolean(true);
    ds->Post();
    EXPECT_EQ(Column(*ds, "Paid"), (Texts{"Wahr", "Falsch", "Wahr"}));
    EXPECT_EQ(Column(*ds, "Name"), (Texts{"a", "~", "~"}));
}

// Building an index at once must give the order that posting the records one
// by one into the selected index gives (that path compares whole records).
TEST(IndexBuildTest, AgreesWithPlacingRecordByRecord) {
    // Texts that differ only in case, in escaped bytes, or after sixteen equal letters, together
    // with an empty text and a null (~), give the comparisons much to tell apart.
    const char* texts[] = {"M\xfcnchen",
                           "m\xfcnchen",
                           "M\xdcNCHEN",
                           "Munchen",
                           "",
                           "abcdefghijklmnopX",
                           "ABCDEFGHIJKLMNOPx",
                           "abcdefghijklmnop",
                           "abcdefghijklmnopx",
                           "~",
                           "K\xf6ln",
                           "koln"};
    // A fixed seed gives the same rows on every run.
    std::mt19937 rng(7);
    std::vector<Texts> rows;
    // Each row holds a Name, a Count from 0 to 3, and an Amount that is null one time in five and
    // otherwise 0 to 2.
    for (int i = 0; i < 600; ++i) {
        // Only every third row takes a random text; the others repeat texts[0].
        const int t = static_cast<int>(rng() % 12);
        // Long runs of one text, as a city column has them.
        rows.push_back({texts[i % 3 == 0 ? t : 0], std::to_string(rng() % 4),
                        rng() % 5 == 0 ? "~" : std::to_string(rng() % 3)});
    }
    // Each case passes its fields, options, desc and caseIns unchanged to AddIndex on both
    // datasets.
    const struct {
        const char* fields;
        TIndexOptions options;
        const char* desc;
        const char* caseIns;
    } cases[] = {{"Name", {}, "", ""},
                 {"Name", {ixDescending}, "", ""},
                 {"Name", {}, "", "Name"},
                 {"Name;Count", {}, "Count", ""},
                 {"Name;Amount;Count", {}, "Name", "Name"},
                 {"Count;Name", {}, "", ""},
                 {"Amount;Count", {ixDescending}, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + " " + c.desc + " " + c.caseIns);
        auto placed =
            MakeDataSet({{"Name", ftString, 30}, {"Count", ftInteger}, {"Amount", ftFloat}});
        auto built =
            MakeDataSet({{"Name", ftString, 30}, {"Count", ftInteger}, {"Amount", ftFloat}});
        for (TClientDataSet* ds : {placed.get(), built.get()})
            ds->AddIndex("I", c.fields, c.options, c.desc, c.caseIns);
        // placed selects the index before its rows are appended, so each Post places one record;
        // built appends in natural order and selects the index afterwards.
        placed->SetIndexName("I");
        AppendRows(*placed, rows);
        AppendRows(*built, rows);
        built->SetIndexName("I");
        // Only the record lines are compared; the header line with state and cursor is cut off at
        // its first newline.
        EXPECT_EQ(Snapshot(*built).substr(Snapshot(*built).find('\n')),
                  Snapshot(*placed).substr(Snapshot(*placed).find('\n')));
    }
}

}  // namespace

namespace {

// Name holds at most four characters, so longer is stored as long.
const std::vector<FieldDecl> kTakenFields = {
    {"Name", ftString, 4}, {"Amount", ftFloat}, {"Paid", ftBoolean}};

// Three records: ("ab", 1.5, true), (null, null, null), ("longer", -2,
// null): the truth values end after the first record.
std::vector<TColumnValues> ThreeRecords() {
    // The texts share one buffer, sliced per record by offset and length: record 0 is bytes 0 to 1
    // (ab), record 1 is empty, and record 2 is bytes 2 to 7 (longer). Bit i of present marks
    // record i as holding a value, so 0b101 marks records 0 and 2.
    std::vector<TColumnValues> columns(3);
    TColumnValues& name = columns[0];
    name.texts = "ablonger";
    name.offsets = {0, 0, 2};
    name.lengths = {2, 0, 6};
    for (TColumnValues& c : columns) c.present = {0b101};
    columns[1].floats = {1.5, 0, -2};
    // The boolean column marks only record 0 and holds one value for it.
    columns[2].present = {0b1};
    columns[2].bools = {1};
    return columns;
}

// Compares TakeColumns with the setters, first right after the load and then after edits on the
// loaded records.
TEST(BulkLoaderTest, TakenColumnsGiveWhatTheSettersGive) {
    for (const char* index : {"", "ByName"}) {
        SCOPED_TRACE(index);
        auto set = MakeDataSet(kTakenFields);
        auto taken = MakeDataSet(kTakenFields);
        for (TClientDataSet* ds : {set.get(), taken.get()}) {
            ds->AddIndex("ByName", "Name", {});
            ds->SetIndexName(index);
        }
        {
            TBulkLoader loader(*set, 3);
            loader.AddRecord();
            loader.SetText(0, "ab");
            loader.SetFloat(1, 1.5);
            loader.SetBoolean(2, true);
            loader.AddRecord();
            loader.AddRecord();
            loader.SetText(0, "longer");  // cut to the field's size
            loader.SetFloat(1, -2);
        }
        int notices = 0;
        const TSubscription sub = taken->AddListener([&](TDataEvent) { ++notices; });
        {
            TBulkLoader loader(*taken);
            std::vector<TColumnValues> columns = ThreeRecords();
            loader.TakeColumns(columns, 3);
            EXPECT_EQ(notices, 0);
        }
        // The loader was destroyed without Finish and still sent exactly one notice.
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(Snapshot(*taken), Snapshot(*set));
        // The records take edits as any others do: a shorter text in its
        // place, a longer one, a value past the end of a column's values.
        for (TClientDataSet* ds : {set.get(), taken.get()}) {
            for (const char* text : {"x", "zzz"}) {
                ds->First();
                ds->Edit();
                ds->Fields()[0].SetAsString(text);
                ds->Fields()[2].SetAsBoolean(true);
                ds->Post();
            }
            ds->Last();
            ds->Edit();
            ds->Fields()[2].SetAsBoolean(false);
            ds->Post();
            ds->Append();
            ds->Fields()[0].SetAsString("c");
            ds->Post();
        }
        // Three loaded records plus the appended c.
        EXPECT_EQ(taken->RecordCount(), 4);
        EXPECT_EQ(Snapshot(*taken), Snapshot(*set));
    }
}

TEST(BulkLoaderTest, ColumnsThatDoNotFitAreRefusedAndNothingChanges) {
    // In the cases, |= 8 sets bit 3, a record past the third; offsets[2] = 9 starts past the
    // 8-byte buffer; lengths[2] = 7 ends at byte 9 of 8; and offsets[2] = 1 covers bytes 1 to 6,
    // overlapping ab at byte 1.
    const struct {
        const char* what;
        void (*spoil)(std::vector<TColumnValues>&);
    } cases[] = {
        {"a column too few", [](std::vector<TColumnValues>& c) { c.pop_back(); }},
        {"a bit past the values", [](std::vector<TColumnValues>& c) { c[1].present[0] |= 8; }},
        {"bits missing", [](std::vector<TColumnValues>& c) { c[1].present.pop_back(); }},
        {"a value's bit past the values",
         [](std::vector<TColumnValues>& c) { c[1].floats.pop_back(); }},
        {"values past the last record",
         [](std::vector<TColumnValues>& c) { c[2].bools.resize(4); }},
        {"lengths too short", [](std::vector<TColumnValues>& c) { c[0].lengths.pop_back(); }},
        {"a text past the end", [](std::vector<TColumnValues>& c) { c[0].lengths[2] = 7; }},
        {"an offset past the end", [](std::vector<TColumnValues>& c) { c[0].offsets[2] = 9; }},
        // Editing one record would change another.
        {"two records share a text",
         [](std::vector<TColumnValues>& c) { c[0].offsets[2] = 0, c[0].lengths[2] = 2; }},
        {"a text overlaps the one before",
         [](std::vector<TColumnValues>& c) { c[0].offsets[2] = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = MakeDataSet(kTakenFields);
        std::vector<TColumnValues> columns = ThreeRecords();
        c.spoil(columns);
        TBulkLoader loader(*ds);
        EXPECT_EQ(MessageOf<EDatabaseError>([&] { loader.TakeColumns(columns, 3); }),
                  "cdsQMT1: Invalid parameter.");
        // Even after Finish, a refused take leaves the dataset with no records.
        loader.Finish();
        EXPECT_EQ(ds->RecordCount(), 0);
    }
    // Only into a dataset without records, and before any record is added.
    auto ds = MakeDataSet(kTakenFields);
    AppendRows(*ds, {{"x", "1", "true"}});
    {
        TBulkLoader loader(*ds);
        std::vector<TColumnValues> columns = ThreeRecords();
        // The dataset already holds a record, so the take is refused and the record stays.
        EXPECT_THROW(loader.TakeColumns(columns, 3), EDatabaseError);
    }
    EXPECT_EQ(ds->RecordCount(), 1);
    auto empty = MakeDataSet(kTakenFields);
    TBulkLoader loader(*empty);
    loader.AddRecord();
    std::vector<TColumnValues> columns = ThreeRecords();
    // A record was already added through this loader, so the take is refused.
    EXPECT_THROW(loader.TakeColumns(columns, 3), EDatabaseError);
}

}  // namespace
