/*
 * Turns a graph of model objects into codec bytes by walking each class's Schema fields. Control
 * runs from writeGameObject, which picks the class, to writeObject, which lays out a block, and
 * through writeValue back into the object, vector and string writers. They share the buffer's
 * position and the store, whose keys are positions, so a value has to be recorded before its first
 * byte goes out.
 */
#include "pvp/codec/CodecOutput.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <tuple>

namespace {
// The placeholder written for L; any value from 8192 to 1048575 takes exactly 3 bytes.
const int LENGTH_BASE = 8192;
const int LENGTH_WIDTH = 3;
}  // namespace

std::shared_ptr<CodecOutput> CodecOutput::encodeExcluding(model::GameObject* root,
                                                          std::initializer_list<int> fields) {
    auto out = std::make_shared<CodecOutput>();
    for (int number : fields) {
        if (number < 0) break;
        out->excluded.push_back(number);
    }
    out->writeGameObject(root, false);
    return out;
}

bool CodecOutput::isExcluded(int number) const {
    return std::find(excluded.begin(), excluded.end(), number) != excluded.end();
}

void CodecOutput::writestr(std::string s) {
    if (s.empty()) {
        write(-1);
        return;
    }
    int at = store_find(s);
    if (at >= 0) {
        write(-2);
        write(at);
        return;
    }
    store[position] = s;
    write(s);
}

void CodecOutput::writeCount(std::size_t count) {
    // A larger count would not survive the cast to int and could come out negative, where -1 and
    // -2 already mean null and back-reference.
    if (count > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("collection too large for the codec");
    write(static_cast<int>(count));
}

template <class P>
bool CodecOutput::writeReference(P* value) {
    if (value == nullptr) {
        write(-1);
        return true;
    }
    int at = store_find(value);
    if (at >= 0) {
        write(-2);
        write(at);
        return true;
    }
    // Recording before the contents are written lets an object that contains itself end in a
    // back-reference instead of endless recursion.
    store[position] = value;
    return false;
}

template <class X>
void CodecOutput::writeObject(X* obj, bool asBase) {
    if (obj == nullptr) {
        write(-1);
        return;
    }
    if (!asBase) {
        if (writeReference(obj)) return;
        write(model::Schema<X>::typeId);
    }
    int lengthAt = position;
    write(LENGTH_BASE);
    // The inherited part goes first, as a nested block with its own length and table; base is
    // taken after it, so this class's first written field has offset 0.
    if constexpr (!std::is_same<X, model::GameObject>::value) writeGameObject(obj, true);
    int base = position;
    std::map<int, int> table;
    std::apply([&](const auto&... field) { (writeField(*obj, field, table, base), ...); },
               model::Schema<X>::fields);

    // Patch L, which then covers the bytes from its end to the field table.
    int end = position;
    int fieldBytes = end - (lengthAt + LENGTH_WIDTH);
    if (fieldBytes > MAX_BLOCK_BYTES) throw std::length_error("object block too large for its 3-byte length");
    // Rewinds over the placeholder: with lengthAt 10 and end 33, fieldBytes is 20 and 8212
    // replaces 8192 in the same 3 bytes, leaving the fields behind it intact.
    position = lengthAt;
    write(LENGTH_BASE + fieldBytes);
    position = end;
    // Field tables are always written in full, never recorded.
    writeEntries(table);
}

template <class X, class C, class T>
void CodecOutput::writeField(X& obj, const model::Field<C, T>& field, std::map<int, int>& table, int base) {
    // Exclusion goes by number alone, in every block: 1 drops gid as well as a subclass's own
    // field 1, and neither gets a table entry.
    if (isExcluded(field.number)) return;
    table[field.number] = position - base;
    writeValue((obj.*field.get)());
}

template <class... X>
bool CodecOutput::writeAsMessage(model::GameObject* obj, model::TypeList<X...>) {
    auto tryAs = [&](auto* typed) {
        if (typed == nullptr) return false;
        writeObject(typed, false);
        return true;
    };
    // The fold stops at the first class that fits and gives false if none does.
    return (tryAs(dynamic_cast<X*>(obj)) || ...);
}

void CodecOutput::writeGameObject(model::GameObject* obj, bool asBase) {
    if (asBase || obj == nullptr) {
        writeObject(obj, asBase);
        return;
    }
    // Entries match by exact pointer type, so this finds only objects recorded as plain
    // GameObject; a message class is looked up under its own type in writeObject.
    int at = store_find(obj);
    if (at >= 0) {
        write(-2);
        write(at);
        return;
    }
    if (writeAsMessage(obj, model::MessageClasses{})) return;
    writeObject(obj, false);
}

template <class E>
void CodecOutput::writeVector(std::vector<E>* items) {
    if (writeReference(items)) return;
    const std::vector<E>& values = *items;
    writeCount(values.size());
    for (const auto& value : values) writeValue(value);
}

template <class K, class V>
void CodecOutput::writeMap(std::map<K, V>* entries) {
    if (writeReference(entries)) return;
    writeEntries(*entries);
}

template <class K, class V>
void CodecOutput::writeEntries(const std::map<K, V>& entries) {
    writeCount(entries.size());
    // Keys go out in ascending order, and string keys can become back-references too.
    for (const auto& entry : entries) {
        writeValue(entry.first);
        writeValue(entry.second);
    }
}

#define CODEC_DEFINE_OBJECT_WRITER(X)                        \
    void CodecOutput::write##X(model::X* obj, bool asBase) { \
        writeObject(obj, asBase);                            \
    }
CODEC_MESSAGE_CLASSES(CODEC_DEFINE_OBJECT_WRITER)
#undef CODEC_DEFINE_OBJECT_WRITER

#define CODEC_DEFINE_VECTOR_WRITER(a, b, name, type)                  \
    void CodecOutput::write##name##_array(std::vector<type>* items) { \
        writeVector(items);                                           \
    }
CODEC_VALUE_KINDS(CODEC_DEFINE_VECTOR_WRITER, -, -)
#undef CODEC_DEFINE_VECTOR_WRITER

#define CODEC_DEFINE_MAP_WRITER(kname, ktype, vname, vtype)                     \
    void CodecOutput::write##kname##_##vname(std::map<ktype, vtype>* entries) { \
        writeMap(entries);                                                      \
    }
CODEC_MAP_KINDS(CODEC_DEFINE_MAP_WRITER)
#undef CODEC_DEFINE_MAP_WRITER
