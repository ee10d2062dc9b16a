// Filling a dataset straight into its columns (see TBulkLoader).

#include <algorithm>

#include "platform/core/exceptions.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/detail/column_storage.h"
#include "platform/dataset/detail/field_values.h"

using namespace dataset_detail;

TBulkLoader::TBulkLoader(TClientDataSet& dataset, size_t expectedRecords) : dataSet_(dataset) {
    dataSet_.CheckBrowseMode();
    Storage& impl = *dataSet_.impl_;
    // natPos is indexed by record slot, so it is reserved past the slot count. order holds one
    // entry per record in its visible order, so it is reserved past its own size. AddRecord then
    // grows neither of them for the expected records.
    impl.natPos.reserve(static_cast<size_t>(impl.slots) + expectedRecords);
    impl.order.reserve(impl.order.size() + expectedRecords);
}

TBulkLoader::~TBulkLoader() {
    // After an explicit Finish the destructor does nothing.
    if (finished_) return;
    try {
        Finish();
    } catch (...) {
        // Only bringing the index up to date or a listener can fail here: the
        // dataset returns to natural order, on the last record added.
        Storage& impl = *dataSet_.impl_;
        // Only an index that fell behind the records is dropped; a listener failing after the
        // index was rebuilt leaves the index and the cursor alone.
        if (impl.indexed && impl.index.size() != impl.order.size()) {
            impl.indexed = false;
            impl.index.clear();
            impl.keyParts.clear();
            dataSet_.indexName_.clear();
            // Without a record added, last_ names no slot and the cursor stays where it was.
            if (added_) impl.cur = impl.natPos[last_];
        }
    }
}

void TBulkLoader::Reserve(int fieldIndex, size_t records, size_t textBytes) {
    Storage& impl = *dataSet_.impl_;
    CheckListIndex(fieldIndex, static_cast<int>(impl.columns.size()));
    if (records == 0) return;
    // Room is counted on top of the slots already stored: 100 existing slots and 50 records
    // reserve 150.
    impl.columns[fieldIndex].Reserve(static_cast<size_t>(impl.slots) + records, textBytes);
}

void TBulkLoader::AddRecord() {
    Storage& impl = *dataSet_.impl_;
    last_ = impl.NewRecord();
    // The new slot's natural position is its place at the end of order; with 5 entries in order,
    // the new slot gets natPos 5.
    impl.natPos[last_] = static_cast<int32_t>(impl.order.size());
    impl.order.push_back(last_);
    added_ = true;
}

int TBulkLoader::Column(int fieldIndex) const {
    const Storage& impl = *dataSet_.impl_;
    CheckListIndex(fieldIndex, static_cast<int>(impl.columns.size()));
    // Raises until AddRecord has run, so no setter writes before there is a record for it.
    if (!added_) dataSet_.DatabaseError(Msg::NotEditing);
    return fieldIndex;
}

namespace {

// A value of another kind than the column's: converted as the field's setter
// converts it, then stored (nothing changes when the conversion raises).
template <class Write>
void StoreThroughSlot(Storage& impl, int c, int rec, Write write) {
    Slot slot;
    impl.columns[c].Load(rec, slot);
    // The record's current value is loaded, changed by write and stored back. When write raises,
    // Store is never reached and the column is unchanged.
    write(slot, impl.schema[c]);
    impl.columns[c].Store(rec, slot);
}

}  // namespace

void TBulkLoader::SetNull(int fieldIndex) {
    Storage& impl = *dataSet_.impl_;
    impl.columns[Column(fieldIndex)].SetNull(static_cast<size_t>(last_));
}

void TBulkLoader::SetText(int fieldIndex, std::string_view text) {
    Storage& impl = *dataSet_.impl_;
    const int c = Column(fieldIndex);
    dataset_detail::Column& col = impl.columns[c];
    if (col.kind != Kind::Text) {
        StoreThroughSlot(impl, c, last_,
                         [&](Slot& slot, const ColumnSchema& s) { WriteString(slot, s, text); });
        return;
    }
    // A negative schema size counts as 0 and cuts the text to nothing; with size 10, a 25-byte
    // text keeps its first 10 bytes.
    const size_t size = static_cast<size_t>(std::max(impl.schema[c].size, 0));
    col.PutText(static_cast<size_t>(last_), text.substr(0, size));
}

void TBulkLoader::SetFloat(int fieldIndex, double value) {
    Storage& impl = *dataSet_.impl_;
    const int c = Column(fieldIndex);
    dataset_detail::Column& col = impl.columns[c];
    if (col.kind != Kind::Float) {
        StoreThroughSlot(impl, c, last_,
                         [&](Slot& slot, const ColumnSchema& s) { WriteFloat(slot, s, value); });
        return;
    }
    col.PutFloat(static_cast<size_t>(last_), value);
}

void TBulkLoader::SetBoolean(int fieldIndex, bool value) {
    Storage& impl = *dataSet_.impl_;
    const int c = Column(fieldIndex);
    dataset_detail::Column& col = impl.columns[c];
    if (col.kind != Kind::Bool) {
        StoreThroughSlot(impl, c, last_,
                         [&](Slot& slot, const ColumnSchema& s) { WriteBoolean(slot, s, value); });
        return;
    }
    col.PutBool(static_cast<size_t>(last_), value);
}

void TBulkLoader::SetInteger(int fieldIndex, int64_t value) {
    Storage& impl = *dataSet_.impl_;
    const int c = Column(fieldIndex);
    dataset_detail::Column& col = impl.columns[c];
    if (col.kind != Kind::Int) {
        StoreThroughSlot(impl, c, last_,
                         [&](Slot& slot, const ColumnSchema& s) { WriteInteger(slot, s, value); });
        return;
    }
    col.PutInt(static_cast<size_t>(last_), value);
}

bool TBulkLoader::Keeps(int fieldIndex, TFieldType type) const {
    const Storage& impl = *dataSet_.impl_;
    // An index out of range answers false instead of raising.
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(impl.columns.size())) return false;
    Kind kind;
    return KindOf(type, kind) && impl.columns[fieldIndex].kind == kind;
}

// Unlike the Set methods, these check neither the index nor that a record was added, and they
// convert nothing. The caller must have added a record and confirmed the field's kind, for example
// with Keeps.
void TBulkLoader::PutText(int fieldIndex, std::string_view text) {
    Storage& impl = *dataSet_.impl_;
    const size_t size = static_cast<size_t>(std::max(impl.schema[fieldIndex].size, 0));
    impl.columns[fieldIndex].PutText(static_cast<size_t>(last_), text.substr(0, size));
}

void TBulkLoader::PutFloat(int fieldIndex, double value) {
    dataset_detail::Column& col = dataSet_.impl_->columns[fieldIndex];
    col.PutFloat(static_cast<size_t>(last_), value);
}

void TBulkLoader::PutBoolean(int fieldIndex, bool value) {
    dataset_detail::Column& col = dataSet_.impl_->columns[fieldIndex];
    col.PutBool(static_cast<size_t>(last_), value);
}

namespace {

// Whether v holds the values of records records in the layout of a column
// of kind kind (see TColumnValues).
bool Fits(const TColumnValues& v, Kind kind, size_t records) {
    size_t filled = 0;
    switch (kind) {
        case Kind::Float:
            filled = v.floats.size();
            break;
        case Kind::Bool:
            filled = v.bools.size();
            break;
        case Kind::Text:
            filled = v.lengths.size();
            if (v.offsets.size() != filled) return false;
            break;
        default:
            return false;
    }
    // present holds one bit per value in 64-bit words, so 130 values need 3 words. More values
    // than records is refused; fewer is accepted.
    if (filled > records || v.present.size() != (filled + 63) / 64) return false;
    // No bit past the values.
    if (filled % 64 != 0 && (v.present.back() >> (filled % 64)) != 0) return false;
    if (kind != Kind::Text) return true;
    // Each text within texts, in a range of its own: the ranges that hold
    // bytes follow one another in record order.
    const uint64_t size = v.texts.size();
    uint64_t end = 0;
    for (size_t r = 0; r < filled; ++r) {
        const uint64_t offset = v.offsets[r];
        const uint64_t length = v.lengths[r];
        // Written as length > size - offset, so offset + length cannot overflow.
        if (offset > size || length > size - offset) return false;
        if (length == 0) continue;
        // Empty texts may point anywhere within range. Each non-empty text must start at or after
        // the end of the previous non-empty one, so no two of them overlap.
        if (offset < end) return false;
        end = offset + length;
    }
    return true;
}

}  // namespace

void TBulkLoader::TakeColumns(std::vector<TColumnValues>& columns, size_t records) {
    Storage& impl = *dataSet_.impl_;
    const auto fail = [&] { dataSet_.DatabaseError(Msg::InvalidParameter); };
    // Accepted only on a dataset without records, before any AddRecord, and with one set of values
    // per column.
    if (added_ || impl.slots != 0 || columns.size() != impl.columns.size()) fail();
    if (records > static_cast<size_t>(TClientDataSet::kMaxRecords)) fail();
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!Fits(columns[c], impl.columns[c].kind, records)) fail();
    }
    // Zero records passes the checks but changes nothing, not even added_.
    if (records == 0) return;
    // Both orders first: nothing below raises.
    LargeVector<int32_t> order(records);
    LargeVector<int32_t> natPos(records);
    // Slot r is the r-th record both in view order and in natural position.
    for (size_t r = 0; r < records; ++r) order[r] = natPos[r] = static_cast<int32_t>(r);
    impl.order = std::move(order);
    impl.natPos = std::move(natPos);
    for (size_t c = 0; c < columns.size(); ++c) {
        TColumnValues& v = columns[c];
        dataset_detail::Column& col = impl.columns[c];
        col.present = std::move(v.present);
        switch (col.kind) {
            case Kind::Float:
                col.filled = v.floats.size();
                col.floats = std::move(v.floats);
                break;
            case Kind::Bool:
                col.filled = v.bools.size();
                col.bools = std::move(v.bools);
                break;
            default: {
                col.filled = v.lengths.size();
                col.arena = std::move(v.texts);
                col.offsets = std::move(v.offsets);
                col.lengths = std::move(v.lengths);
                const auto size = static_cast<uint32_t>(std::max(impl.schema[c].size, 0));
                // Lengths above the schema size are cut, as PutText cuts texts; the bytes in the
                // arena stay as they are.
                for (uint32_t& length : col.lengths) length = std::min(length, size);
                break;
            }
        }
    }
    impl.slots = static_cast<int>(records);
    // last_ becomes the final record, so Finish puts the cursor on it.
    last_ = impl.slots - 1;
    added_ = true;
}

void TBulkLoader::Finish() {
    if (finished_) return;
    // Set before the work, so a raise below is not retried by the destructor, which takes its
    // fallback path instead.
    finished_ = true;
    TClientDataSet& ds = dataSet_;
    Storage& impl = *ds.impl_;
    if (added_) {
        if (impl.indexed) {
            // The index is built once over all records rather than once per record; cur is the
            // last added record's place in that view.
            impl.index = impl.BuildIndex(impl.keyParts);
            impl.cur = impl.FindInView(last_);
        } else {
            impl.cur = impl.natPos[last_];
        }
        ds.bof_ = ds.eof_ = false;
        ds.modified_ = false;
    }
    // Listeners are told even when no record was added.
    ds.Notify(TDataEvent::DataSetChange);
}
