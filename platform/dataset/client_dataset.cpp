// The dataset itself: creation and opening, the record states (browse, edit,
// insert) with posting and deleting, navigation, the selected index, the
// change notices and the view access.

#include "platform/dataset/client_dataset.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/core/exceptions.h"
#include "platform/core/number_text.h"
#include "platform/dataset/detail/collation.h"
#include "platform/dataset/detail/column_storage.h"
#include "platform/dataset/detail/field_lists.h"
#include "platform/dataset/detail/field_values.h"

using namespace dataset_detail;

namespace {

// Names of up to 31 bytes pass; CreateDataSet refuses a definition name of 32 bytes or more with
// this number in its message.
constexpr size_t kMaxFieldNameLength = 31;
constexpr int kMaxStringSize = 65530;  // a text length of 65531 or more is refused

// The %d is filled by FormatMessage with the text of kMaxRecords, so the message always states the
// fixed limit, not how many records are stored.
constexpr const char* kTooManyRecords =
    "Die Datenmenge kann nicht mehr als %d Datensätze aufnehmen";

}  // namespace

// ---------------------------------------------------------------- dataset

TClientDataSet::TClientDataSet() : indexDefs_(*this), impl_(std::make_unique<Storage>()) {}

TClientDataSet::~TClientDataSet() = default;

// Always throws. A named dataset prefixes its name converted to UTF-8: name "Orders" gives
// "Orders: <message>", while an empty name gives the bare message.
void TClientDataSet::DatabaseError(const std::string& message) const {
    if (name_.empty()) throw EDatabaseError(message);
    throw EDatabaseError(AnsiToUtf8(name_) + ": " + message);
}

void TClientDataSet::CheckActive() const {
    if (state_ == dsInactive) DatabaseError(Msg::DataSetClosed);
}

void TClientDataSet::CheckEditing() const {
    if (!Editing()) DatabaseError(Msg::NotEditing);
}

void TClientDataSet::SetState(TDataSetState state) {
    // Setting the state it already has sends nothing, so callers may call this freely on every
    // path.
    if (state_ == state) return;
    state_ = state;
    Notify(TDataEvent::StateChange);
}

void TClientDataSet::Notify(TDataEvent e) {
    // While controls are disabled, every kind of event collapses into one flag. EnableControls
    // later turns that flag into a single DataSetChange.
    if (disableCount_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    listeners_.Emit(e);
}

void TClientDataSet::EnableControls() {
    if (disableCount_ == 0 || --disableCount_ > 0 || !changedWhileDisabled_) return;
    changedWhileDisabled_ = false;
    Notify(TDataEvent::DataSetChange);
}

TField* TClientDataSet::FindField(std::string_view name) {
    // A linear scan comparing names with SameName; the first match wins.
    for (auto& f : fields_.fields_) {
        if (SameName(f->FieldName(), name)) return f.get();
    }
    return nullptr;
}

TField& TClientDataSet::FieldByName(std::string_view name) {
    TField* field = FindField(name);
    if (!field) DatabaseError(FormatMessage(Msg::FieldNotFound, {AnsiToUtf8(name)}));
    return *field;
}

void TClientDataSet::MakeFields() {
    // Destroys the previous field objects, so TField pointers taken before are no longer valid.
    // Field i is built from schema column i, so TField::Index addresses the storage column
    // directly.
    fields_.fields_.clear();
    const auto& schema = impl_->schema;
    for (size_t i = 0; i < schema.size(); ++i) {
        fields_.fields_.push_back(std::unique_ptr<TField>(new TField(
            *this, static_cast<int>(i), schema[i].name, schema[i].type, schema[i].size)));
    }
}

void TClientDataSet::CreateDataSet() {
    // All checks run before any state changes, so a refused definition leaves the dataset as it
    // was. Long names are tested for every definition first, then the count, then types and sizes,
    // then empty names.
    const int count = fieldDefs_.Count();
    for (int i = 0; i < count; ++i) {
        const AnsiString& name = fieldDefs_[i].Name();
        if (name.size() > kMaxFieldNameLength) {
            throw EDatabaseError(FormatMessage(
                Msg::FieldNameTooLong,
                {AnsiToUtf8(name), IntToStr(static_cast<int64_t>(kMaxFieldNameLength))}));
        }
    }
    if (count == 0) throw EDatabaseError(Msg::NoFieldsDefined);
    std::vector<ColumnSchema> schema;
    for (int i = 0; i < count; ++i) {
        const TFieldDef& def = fieldDefs_[i];
        Kind kind;
        // KindOf maps the field type to a storage kind; a type with no kind is refused.
        if (!KindOf(def.DataType(), kind)) throw EDatabaseError(Msg::InvalidFieldType);
        if (def.DataType() == ftString) {
            if (def.Size() == 0) throw EDatabaseError(Msg::InvalidParameter);
            if (def.Size() > kMaxStringSize) throw EDatabaseError(Msg::InvalidFieldType);
        }
        schema.push_back(ColumnSchema{def.Name(), def.DataType(), def.Size(), kind});
    }
    for (int i = 0; i < count; ++i) {
        if (fieldDefs_[i].Name().empty()) DatabaseError(Msg::FieldNameMissing);
    }

    // state_ is set directly instead of through SetState, so listeners are told only at the end,
    // after storage and fields are rebuilt. StateChange goes out only if the dataset was not
    // already browsing.
    const TDataSetState oldState = state_;
    state_ = dsBrowse;
    modified_ = false;
    fields_.fields_.clear();
    // Drops every record of the previous creation and builds empty columns from the new schema.
    impl_->Reset(std::move(schema));
    impl_->created = true;
    MakeFields();
    // Reapplies the stored index name to the new structure. Any failure falls back to natural
    // order without raising.
    if (!indexName_.empty()) {
        try {
            SelectIndex(indexName_);
        } catch (const Exception&) {
            // The new structure lacks the index or its fields: natural order.
            indexName_.clear();
            impl_->indexed = false;
        }
    }
    // A freshly created dataset holds no records, so it stands at both ends.
    bof_ = eof_ = true;
    if (oldState != dsBrowse) Notify(TDataEvent::StateChange);
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::Open() {
    if (Active()) return;
    // Records survive Close, so Open only needs the storage to have been created once.
    if (!impl_->created) DatabaseError(Msg::MissingDataPacket);
    // Fields must exist before SelectIndex, because SelectIndex resolves index field names through
    // FieldByName.
    MakeFields();
    try {
        // With cur at -1, SelectIndex finds no current record to keep and simply places the cursor
        // on the first record or none.
        impl_->cur = -1;
        impl_->indexed = false;
        if (!indexName_.empty()) SelectIndex(indexName_);
    } catch (...) {
        // On a failed index selection the dataset stays closed and keeps no field objects.
        fields_.fields_.clear();
        throw;
    }
    // Whatever SelectIndex chose, Open always starts on the first record of the view.
    impl_->cur = impl_->Count() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = impl_->Count() == 0;
    modified_ = false;
    SetState(dsBrowse);
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::DiscardEdit() {
    // -1 marks that no insertion is pending. The state is left to the caller to change.
    impl_->insertPos = impl_->insertBefore = -1;
    modified_ = false;
}

void TClientDataSet::Close() {
    if (!Active()) return;
    // A pending insertion or edit is dropped without posting.
    DiscardEdit();
    fields_.fields_.clear();
    SetState(dsInactive);
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::ResetStructure() {
    // Closing first makes SetIndexName take its closed branch, which only stores the empty name
    // and selects nothing.
    Close();
    FieldDefs().Clear();
    SetIndexName("");
    IndexDefs().Clear();
    // The records of the old structure go at once: they would only be in
    // the way of the new ones, and no field could read them.
    impl_->Reset({});
    impl_->created = false;
}

void TClientDataSet::CheckRoomForRecord(int64_t stored) const {
    // kMaxRecords is one below the int maximum. For example, stored = 2147483646 is refused, which
    // keeps the inserted record's 1-based position inside an int.
    if (stored >= kMaxRecords) {
        DatabaseError(FormatMessage(kTooManyRecords, {IntToStr(kMaxRecords)}));
    }
}

void TClientDataSet::BeginInsert(bool append) {
    CheckActive();
    // Posts or cancels any pending edit before the current record is read below.
    CheckBrowseMode();
    Storage& impl = *impl_;
    // The check uses slots rather than Count, so deleted records still use up the limit.
    CheckRoomForRecord(impl.slots);
    if (append || impl.Count() == 0) {
        impl.insertBefore = -1;
        impl.insertPos = impl.Count();
    } else {
        // Inserting before the current record keeps both its record number, for placing it in
        // natural order at Post, and its view position, for RecNo and the view. With the cursor on
        // view position 1 holding record 7, insertBefore = 7, insertPos = 1 and RecNo reports 2.
        impl.insertBefore = impl.CurrentRec();
        impl.insertPos = impl.cur;
    }
    // Begins an edit buffer not tied to any stored record.
    impl.StartBuffer(-1);
    modified_ = false;
    bof_ = eof_ = false;
    SetState(dsInsert);
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::Append() {
    BeginInsert(true);
}

void TClientDataSet::Insert() {
    BeginInsert(false);
}

void TClientDataSet::Edit() {
    CheckActive();
    // Editing again while already editing does nothing, so changes in the buffer are kept.
    if (Editing()) return;
    if (impl_->Count() == 0) {
        Append();
        return;
    }
    // Loads the buffer for the current record; only StateChange reaches the listeners.
    impl_->StartBuffer(impl_->CurrentRec());
    modified_ = false;
    SetState(dsEdit);
}

void TClientDataSet::Post() {
    CheckActive();
    CheckEditing();
    Storage& impl = *impl_;
    if (state_ == dsInsert) {
        // Only columns written during the edit are stored; the others stay null for the new
        // record.
        const int rec = impl.NewRecord();
        for (const int c : impl.written) impl.columns[c].Store(rec, impl.buffer[c]);
        // The new record goes into natural order just before insertBefore. For example, order
        // [4,2,9] with insertBefore 2 at natural position 1 becomes [4,new,2,9], and Renumber
        // refreshes the natural positions from 1 on.
        const size_t pos = impl.insertBefore >= 0
                               ? static_cast<size_t>(impl.natPos[impl.insertBefore])
                               : impl.order.size();
        impl.order.insert(impl.order.begin() + static_cast<std::ptrdiff_t>(pos), rec);
        impl.Renumber(pos);
        // With an index selected, the record moves to its sorted place and stays current there;
        // otherwise the cursor stands on its natural position.
        impl.cur = impl.indexed ? impl.PlaceInIndex(rec) : static_cast<int>(pos);
        DiscardEdit();
    } else {
        const int rec = impl.CurrentRec();
        bool keyChanged = false;
        // The index entry is moved only if a written column is part of the selected key. Other
        // edits keep the record's view position.
        for (const int c : impl.written) {
            impl.columns[c].Store(rec, impl.buffer[c]);
            for (const auto& p : impl.keyParts) keyChanged |= p.column == c;
        }
        if (impl.indexed && keyChanged) {
            impl.index.erase(impl.index.begin() + impl.cur);
            impl.cur = impl.PlaceInIndex(rec);
        }
        modified_ = false;
    }
    bof_ = eof_ = false;
    SetState(dsBrowse);
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::Cancel() {
    if (!Editing()) return;
    DiscardEdit();
    // Cancelling an append into an empty dataset leaves no record, so both end flags are set.
    // Otherwise the cursor stays on the record that was current.
    if (impl_->Count() == 0) bof_ = eof_ = true;
    SetState(dsBrowse);
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::Delete() {
    CheckActive();
    // Deleting while inserting just discards the unposted record.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    Storage& impl = *impl_;
    if (impl.Count() == 0) DatabaseError(Msg::EmptyDataSet);
    DiscardEdit();
    const int rec = impl.CurrentRec();
    // The record leaves natural order, and natPos -1 marks it deleted. Its storage slot is kept,
    // which is why slots still counts it.
    const size_t pos = static_cast<size_t>(impl.natPos[rec]);
    impl.order.erase(impl.order.begin() + static_cast<std::ptrdiff_t>(pos));
    impl.natPos[rec] = -1;
    impl.Renumber(pos);
    // The view entry at the cursor is the deleted record, since cur points to it in index order.
    if (impl.indexed) impl.index.erase(impl.index.begin() + impl.cur);
    // The cursor stays at the same position, or moves to the new last record. Deleting the last of
    // 3 records at cur 2 gives cur 1; deleting the only record gives cur -1 with both flags set.
    if (impl.cur >= impl.Count()) impl.cur = impl.Count() - 1;
    bof_ = eof_ = impl.Count() == 0;
    SetState(dsBrowse);
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::CheckBrowseMode() {
    CheckActive();
    if (Editing()) {
        // modified_ chooses the outcome: a changed record is posted, and Post may raise; an
        // unchanged one is cancelled.
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TClientDataSet::First() {
    CheckBrowseMode();
    impl_->cur = impl_->Count() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = impl_->Count() == 0;
    Notify(TDataEvent::Scroll);
}

void TClientDataSet::Last() {
    CheckBrowseMode();
    // On an empty dataset cur becomes -1 and both flags end up true.
    impl_->cur = impl_->Count() - 1;
    eof_ = true;
    bof_ = impl_->Count() == 0;
    Notify(TDataEvent::Scroll);
}

void TClientDataSet::Next() {
    MoveBy(1);
}

void TClientDataSet::Prior() {
    MoveBy(-1);
}

int TClientDataSet::MoveBy(int count) {
    CheckBrowseMode();
    // Returns without moving or notifying when moving toward an end whose flag is already set.
    if (count == 0 || (count > 0 && eof_) || (count < 0 && bof_)) return 0;
    Storage& impl = *impl_;
    bof_ = eof_ = false;
    int moved;
    if (count > 0) {
        // room is how far the cursor can go before reaching the end. With 5 records and cur 3,
        // count 4 gives room 1 and moved 1, so Eof is set and cur becomes 4. Count 1 from cur 3
        // also moves 1 but leaves Eof false, because it reaches the last record without going past
        // it.
        const int room = impl.Count() - 1 - impl.cur;
        moved = std::min(count, room);
        if (moved < count) eof_ = true;
    } else {
        // Backwards the same way: from cur 1, count -3 gives room -1 and moved -1, and Bof is set.
        const int room = -impl.cur;
        moved = std::max(count, room);
        if (moved > count) bof_ = true;
    }
    if (impl.Count() == 0) {
        moved = 0;
        bof_ = eof_ = true;
    }
    impl.cur += moved;
    Notify(TDataEvent::Scroll);
    return moved;
}

int TClientDataSet::RecordCount() const {
    return Active() ? impl_->Count() : 0;
}

int TClientDataSet::RecNo() const {
    if (!Active()) return 0;
    // The unposted record reports the place where it is shown in the view.
    if (state_ == dsInsert) return impl_->insertPos + 1;
    return impl_->cur + 1;
}

void TClientDataSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    // Out-of-range positions are ignored without a notice or an error.
    if (recNo < 1 || recNo > impl_->Count()) return;
    impl_->cur = recNo - 1;
    bof_ = eof_ = false;
    Notify(TDataEvent::Scroll);
}

// ---------------------------------------------------------------- indexes

void TClientDataSet::SelectIndex(const AnsiString& name) {
    Storage& impl = *impl_;
    // The record number is captured before the view changes, so the same record can be found again
    // in the new order.
    const int rec = impl.CurrentRec();
    if (name.empty()) {
        impl.indexed = false;
        impl.index.clear();
        // Natural order needs no index array, so its memory is released.
        impl.index.shrink_to_fit();
        impl.keyParts.clear();
    } else {
        const int i = indexDefs_.IndexOf(name);
        // Both this check and the field lookups below raise before the storage is touched. A
        // failed selection therefore leaves the previous order in place.
        if (i < 0) DatabaseError(FormatMessage(Msg::IndexNotFound, {AnsiToUtf8(name)}));
        const TIndexDef& def = indexDefs_.defs_[i];
        const auto& lists = indexDefs_.fieldLists_[i];
        const std::vector<AnsiString> descending = FieldList(*this, lists.first);
        const std::vector<AnsiString> caseInsensitive = FieldList(*this, lists.second);
        std::vector<KeyPart> parts;
        for (const auto& field : FieldList(*this, def.Fields)) {
            // A field sorts descending or ignores case when the index-wide option says so, or when
            // its own list names it.
            parts.push_back(KeyPart{
                FieldByName(field).Index(),
                def.Options.Contains(ixDescending) || ListContains(descending, field),
                def.Options.Contains(ixCaseInsensitive) || ListContains(caseInsensitive, field)});
        }
        if (parts.empty()) DatabaseError(FormatMessage(Msg::FieldNotFound, {""}));
        impl.index = impl.BuildIndex(parts);
        // keyParts stays beside the index so that Post can tell whether an edit touched the key.
        impl.keyParts = std::move(parts);
        impl.indexed = true;
    }
    // The current record stays current; an insertion keeps its place before
    // the record it goes before.
    impl.cur = rec >= 0 ? impl.FindInView(rec) : (impl.Count() > 0 ? 0 : -1);
    // In the new order the cursor stands on a record, at neither end.
    bof_ = eof_ = impl.Count() == 0;
    if (state_ == dsInsert) {
        // The pending insertion's view position is recomputed for the new order: before its anchor
        // record, or at the end.
        impl.insertPos = impl.insertBefore >= 0 ? impl.FindInView(impl.insertBefore) : impl.Count();
    }
}

void TClientDataSet::AddIndex(const AnsiString& name, const AnsiString& fields,
                              TIndexOptions options, const AnsiString& descFields,
                              const AnsiString& caseInsFields, int /*groupingLevel*/) {
    CheckBrowseMode();
    if (indexDefs_.IndexOf(name) >= 0) {
        DatabaseError(FormatMessage(Msg::DuplicateIndexName, {AnsiToUtf8(name)}));
    }
    // Every field named in any of the three lists must exist; FieldByName raises for the first one
    // that does not.
    for (const AnsiString* list : {&fields, &descFields, &caseInsFields}) {
        for (const auto& field : FieldList(*this, *list)) FieldByName(field);
    }
    if (FieldList(*this, fields).empty()) {
        DatabaseError(FormatMessage(Msg::FieldNotFound, {AnsiToUtf8(fields)}));
    }
    indexDefs_.defs_.push_back(TIndexDef{name, fields, options});
    // defs_ and fieldLists_ are parallel arrays kept at the same positions; DeleteIndex erases
    // both at the same i.
    indexDefs_.fieldLists_.emplace_back(descFields, caseInsFields);
}

void TClientDataSet::DeleteIndex(const AnsiString& name) {
    CheckBrowseMode();
    const int i = indexDefs_.IndexOf(name);
    if (i < 0) DatabaseError(FormatMessage(Msg::IndexNotFound, {AnsiToUtf8(name)}));
    // The selected index is dropped before its definition goes, so the view never refers to a
    // removed definition.
    if (!indexName_.empty() && SameName(indexName_, name)) ReturnToNaturalOrder();
    indexDefs_.defs_.erase(indexDefs_.defs_.begin() + i);
    indexDefs_.fieldLists_.erase(indexDefs_.fieldLists_.begin() + i);
}

void TClientDataSet::SetIndexName(const AnsiString& name) {
    if (!Active()) {
        indexName_ = name;
        return;
    }
    CheckBrowseMode();
    if (name == indexName_) return;
    // The name is stored only after SelectIndex succeeds, so a raise leaves the previous name and
    // order.
    SelectIndex(name);
    indexName_ = name;
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::ReturnToNaturalOrder() {
    // Selecting natural order cannot raise.
    SelectIndex("");
    indexName_.clear();
    Notify(TDataEvent::DataSetChange);
}

void TClientDataSet::IndexDefsCleared() {
    if (indexName_.empty()) return;
    // When open, a pending edit is ended before the order changes. When closed, the name is only
    // forgotten so that Open will not look for it.
    if (Active()) {
        CheckBrowseMode();
        ReturnToNaturalOrder();
    } else {
        indexName_.clear();
    }
}

// ---------------------------------------------------------------- view access

int TClientDataSet::ViewCount() const {
    if (!Active()) return 0;
    // An unposted insertion adds one row that RecordCount leaves out.
    return impl_->Count() + (state_ == dsInsert ? 1 : 0);
}

int TClientDataSet::ViewPosition() const {
    if (!Active()) return -1;
    return state_ == dsInsert ? impl_->insertPos : impl_->cur;
}

AnsiString TClientDataSet::ViewDisplayText(int viewPos, int fieldIndex) {
    CheckActive();
    // The field index is checked before the view position.
    TField& field = fields_[fieldIndex];
    CheckListIndex(viewPos, ViewCount());
    Storage& impl = *impl_;
    int mode = 1;
    int rec = -1;
    if (state_ == dsInsert) {
        // Rows after the insertion map one place lower among stored records: with insertPos 2,
        // view position 4 reads stored view entry 3.
        if (viewPos == impl.insertPos) {
            mode = 2;
        } else {
            rec = impl.View()[viewPos < impl.insertPos ? viewPos : viewPos - 1];
        }
    } else if (state_ == dsEdit && viewPos == impl.cur) {
        // The row being inserted or edited reads from the buffer (mode 2); any other row reads
        // stored record rec (mode 1).
        mode = 2;
    } else {
        rec = impl.View()[viewPos];
    }
    // The destructor restores the previous redirection even if DisplayText or an OnGetText hook
    // throws, so the field reverts to reading the current record.
    struct Redirect {
        Storage& impl;
        int oldMode, oldRec;
        ~Redirect() {
            impl.redirect = oldMode;
            impl.redirectRec = oldRec;
        }
    } restore{impl, impl.redirect, impl.redirectRec};
    impl.redirect = mode;
    impl.redirectRec = rec;
    return field.DisplayText();
}

namespace {

// A stored record's value for the view readers.
ValueRef StoredValue(const Storage& impl, int viewPos, int fieldIndex) {
    // Bounds are checked against Count, not ViewCount, so an unposted insertion can never be
    // reached here.
    CheckListIndex(viewPos, impl.Count());
    CheckListIndex(fieldIndex, static_cast<int>(impl.columns.size()));
    ValueRef ref;
    ref.column = &impl.columns[fieldIndex];
    ref.rec = impl.View()[viewPos];
    return ref;
}

}  // namespace

bool TClientDataSet::ViewIsNull(int viewPos, int fieldIndex) const {
    CheckActive();
    return StoredValue(*impl_, viewPos, fieldIndex).IsNull();
}

std::string_view TClientDataSet::ViewText(int viewPos, int fieldIndex) const {
    CheckActive();
    const ValueRef v = StoredValue(*impl_, viewPos, fieldIndex);
    const Kind kind = impl_->schema[fieldIndex].kind;
    // A text column returns a view into its storage, and null reads as empty. Other kinds format
    // into textForm, which the next call overwrites.
    if (kind == Kind::Text) return v.IsNull() ? std::string_view() : v.Text();
    impl_->textForm = TextForm(v, kind);
    return impl_->textForm;
}

double TClientDataSet::ViewFloat(int viewPos, int fieldIndex) const {
    CheckActive();
    return ReadFloat(StoredValue(*impl_, viewPos, fieldIndex), impl_->schema[fieldIndex].kind);
}

int64_t TClientDataSet::ViewInteger(int viewPos, int fieldIndex) const {
    CheckActive();
    return ReadInteger(StoredValue(*impl_, viewPos, fieldIndex), impl_->schema[fieldIndex].kind);
}

bool TClientDataSet::ViewBoolean(int viewPos, int fieldIndex) const {
    CheckActive();
    return ReadBoolean(StoredValue(*impl_, viewPos, fieldIndex), impl_->schema[fieldIndex].kind,
                       impl_->schema[fieldIndex].name);
}

TClientDataSet::TViewColumn TClientDataSet::ViewColumn(int fieldIndex) const {
    CheckActive();
    const Storage& impl = *impl_;
    CheckListIndex(fieldIndex, static_cast<int>(impl.columns.size()));
    const dataset_detail::Column& col = impl.columns[fieldIndex];
    // Zero-initialised, so pointers for arrays of other kinds are null or point to empty arrays.
    TViewColumn v{};
    switch (col.kind) {
        case Kind::Int:
            v.kind = TViewColumn::TKind::Integer;
            break;
        case Kind::Float:
            v.kind = TViewColumn::TKind::Float;
            break;
        case Kind::Bool:
            v.kind = TViewColumn::TKind::Boolean;
            break;
        case Kind::Text:
            v.kind = TViewColumn::TKind::Text;
            break;
    }
    v.records = impl.View().data();
    v.filled = col.filled;
    v.present = col.present.data();
    v.integers = col.ints.data();
    v.floats = col.floats.data();
    v.booleans = col.bools.data();
    v.texts = col.arena.data();
    // A column with wide offsets leaves offsets null, which makes TextOf use wideOffsets instead.
    v.offsets = col.wide ? nullptr : col.offsets.data();
    v.wideOffsets = col.wideOffsets.data();
    v.lengths = col.lengths.data();
    return v;
}
