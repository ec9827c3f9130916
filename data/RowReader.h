#pragma once

#include <bitset>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/GameConfig.h"
#include "data/Numbers.h"
#include "engine/base/Log.h"
#include "net/amf/OrnASObject.h"

// How a row key is read into its field.
enum class FieldKind {
    Int,             // the AMF integer reading
    Float,           // the AMF float reading
    TruncatedFloat,  // read as a float, stored truncated into an int
    Text,            // null reads as the empty text
    IntegerList,
    FloatList,
    StringList,
};

using ListField = engine::Retained<engine::Array>;

template <typename Row>
struct FieldSpec {
    const char* key;
    FieldKind kind;
    int Row::*intField = nullptr;
    float Row::*floatField = nullptr;
    std::string Row::*textField = nullptr;
    ListField Row::*listField = nullptr;
};

// Descriptor builders; Row is named once so that base-class fields (the id) convert.
template <typename Row>
struct Fields {
    using Entry = FieldSpec<Row>;
    static Entry integer(const char* key, int Row::*field) { return {key, FieldKind::Int, field}; }
    static Entry truncatedFloat(const char* key, int Row::*field) {
        return {key, FieldKind::TruncatedFloat, field};
    }
    static Entry real(const char* key, float Row::*field) { return {key, FieldKind::Float, nullptr, field}; }
    static Entry text(const char* key, std::string Row::*field) {
        return {key, FieldKind::Text, nullptr, nullptr, field};
    }
    static Entry list(const char* key, FieldKind kind, ListField Row::*field) {
        return {key, kind, nullptr, nullptr, nullptr, field};
    }
};

// Reads a row in one pass over its members against the descriptor list. A key given twice is read
// from its first member, as a lookup by key would find it.
//
// The rows of a table carry their keys in one order, so the reader remembers which field each
// member position matched in the last row and checks that field's key first; a different key falls
// back to the lookup by name. Rows are read on the main thread only.
template <typename Row>
class RowReader {
public:
    static constexpr std::size_t kMaxFields = 192;

    RowReader(std::initializer_list<FieldSpec<Row>> fields) : fields_(fields) {
        if (fields_.size() > kMaxFields) fields_.resize(kMaxFields);
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            index_.emplace(fields_[i].key, i);
            keyLengths_.push_back(std::char_traits<char>::length(fields_[i].key));
        }
    }

    void read(Row& row, const orn::OrnASObject* amf) const {
        engine::Array* members = amf ? amf->getChildren() : nullptr;
        if (!members) return;
        std::bitset<kMaxFields> seen;
        const std::size_t count = members->count();
        if (lastOrder_.size() < count) lastOrder_.resize(count, kNoField);
        for (std::size_t position = 0; position < count; ++position) {
            auto* member = static_cast<const orn::OrnASObject*>(members->data()[position]);
            if (!member || !member->hasMemberName()) continue;
            const std::size_t field = fieldOf(member->memberNameString(), lastOrder_[position]);
            lastOrder_[position] = field;
            if (field == kNoField || seen[field]) continue;
            seen[field] = true;
            apply(row, fields_[field], member);
        }
    }

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        out.reserve(fields_.size());
        for (const auto& field : fields_) out.emplace_back(field.key);
        return out;
    }

private:
    static constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

    static void apply(Row& row, const FieldSpec<Row>& field, const orn::OrnASObject* value);

    // The field read from `name`, trying `guess` first; kNoField when no field has that key.
    std::size_t fieldOf(const std::string& name, std::size_t guess) const {
        if (guess != kNoField && name.size() == keyLengths_[guess] &&
            std::char_traits<char>::compare(name.data(), fields_[guess].key, name.size()) == 0)
            return guess;
        auto found = index_.find(name);
        return found == index_.end() ? kNoField : found->second;
    }

    std::vector<FieldSpec<Row>> fields_;
    std::vector<std::size_t> keyLengths_;
    std::unordered_map<std::string, std::size_t> index_;
    mutable std::vector<std::size_t> lastOrder_;
};

template <typename Row>
void RowReader<Row>::apply(Row& row, const FieldSpec<Row>& field, const orn::OrnASObject* value) {
    switch (field.kind) {
        case FieldKind::Int:
            row.*field.intField = value->getIntValue();
            break;
        case FieldKind::TruncatedFloat:
            row.*field.intField = truncateToInt(value->getFloatValue());
            break;
        case FieldKind::Float:
            row.*field.floatField = value->getFloatValue();
            break;
        case FieldKind::Text:
            row.*field.textField = value->getStringValue();
            break;
        case FieldKind::IntegerList:
            (row.*field.listField).reset(GameConfig::createIntegerArray(value));
            break;
        case FieldKind::FloatList:
            (row.*field.listField).reset(GameConfig::createFloatArray(value));
            break;
        case FieldKind::StringList:
            (row.*field.listField).reset(GameConfig::createStringArray(value));
            break;
    }
}

// The common row reader: no row for a missing or null value, else a new autoreleased row with its
// defaults, overwritten by every key present.
template <typename Row>
Row* generateRow(const orn::OrnASObject* amf) {
    if (!amf || amf->getType() == orn::kTypeNull) return nullptr;
    Row* row = new Row();
    row->autorelease();
    Row::reader().read(*row, amf);
    return row;
}

// The element of a list of boxed numbers at an index; 0 when the list or the element is missing.
float floatAt(const engine::Array* list, int index);
int intAt(const engine::Array* list, int index);
