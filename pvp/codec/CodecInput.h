#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pvp/codec/CodecBuffer.h"
#include "pvp/codec/CodecKinds.h"
#include "util/any.h"

// Reads one root object back from codec bytes. Every reader takes a position (0 or more: read
// there; negative: at the current position) and leaves `position` behind what it read; a
// back-reference that is read afresh restores it to just behind the reference.
//
// Malformed or hostile input ends in IOException and nothing else: nesting is limited to
// MAX_DEPTH, the values read (re-reads through back-references included) to WORK_PER_BYTE per
// input byte, the text handed out (copies through back-references included) to TEXT_PER_BYTE per
// input byte plus TEXT_BASE, and every count, offset and table position is checked before it is used.
class CodecInput : public CodecInputBuffer {
public:
    // Well-formed messages nest about five deep.
    static const int MAX_DEPTH = 32;
    static const int WORK_PER_BYTE = 16;
    static const int WORK_BASE = 64;
    // A back-reference takes a few bytes and copies a whole text, so memory would grow with the
    // square of the frame; the floor lets honest frames reuse their texts freely.
    static const int TEXT_PER_BYTE = 64;
    static const int TEXT_BASE = 4 << 20;

    CodecInput(const char* bytes, int size);
    CodecInput(const char* bytes, int offset, int size);

    // Everything decoded so far (objects made by the type-id dispatch excepted), by the offset
    // where its encoding begins: strings by value, collections and objects as shared pointers.
    std::map<int, any> store;

    // The root read from the `length` bytes that begin `offset` bytes into `bytes`, when it is a
    // T; null for a null root or one of another class.
    template <class T>
    static std::shared_ptr<T> decode(const char* bytes, int length, int offset) {
        CodecInput in(bytes, offset, length);
        return std::dynamic_pointer_cast<T>(in.readGameObject(nullptr, 0));
    }

    // -1 is the empty string, -2 and an offset a string met before.
    virtual std::string readstr(int pos);

    // Null target: reads a value through the type-id dispatch (ids 1-7 make their class, any
    // other id a plain GameObject). Non-null target: reads a bare block into it.
    std::shared_ptr<model::GameObject> readGameObject(std::shared_ptr<model::GameObject> target, int pos);

    // Null target: reads an object value, taking its marker as the type id unchecked.
    // Non-null target: reads a bare block into it.
#define CODEC_DECLARE_OBJECT_READER(X) \
    std::shared_ptr<model::X> read##X(std::shared_ptr<model::X> target, int pos);
    CODEC_MESSAGE_CLASSES(CODEC_DECLARE_OBJECT_READER)
#undef CODEC_DECLARE_OBJECT_READER

#define CODEC_DECLARE_VECTOR_READER(a, b, name, type) \
    std::shared_ptr<std::vector<type>> read##name##_array(int pos);
    CODEC_VALUE_KINDS(CODEC_DECLARE_VECTOR_READER, -, -)
#undef CODEC_DECLARE_VECTOR_READER

#define CODEC_DECLARE_MAP_READER(kname, ktype, vname, vtype) \
    std::shared_ptr<std::map<ktype, vtype>> read##kname##_##vname(int pos);
    CODEC_MAP_KINDS(CODEC_DECLARE_MAP_READER)
#undef CODEC_DECLARE_MAP_READER

private:
    template <class T>
    struct Tag {
        using type = T;
    };
    struct Block {
        int fieldsAt;  // g: the position after L
        int end;       // e: the position after the field table
        std::shared_ptr<std::map<int, int>> table;
    };
    class Nesting;

    void charge(long long units);
    void chargeText(long long bytes);
    int nextInt(int pos);
    // A table or field position, checked to lie within the data.
    int checkedPosition(long long at) const;
    Block readHeader(int pos);
    template <class X>
    void readBody(X& target, const Block& block);
    template <class X, class C, class T>
    void readField(X& target, const model::Field<C, T>& field, const std::map<int, int>& table, int base);
    template <class X>
    std::shared_ptr<X> readObject(std::shared_ptr<X> target, int pos);
    // The block of an object value whose marker began at `at`: the object recorded there, or a
    // new X, recorded before its fields are read.
    template <class X>
    std::shared_ptr<X> readRecordedBlock(int at);
    template <class... X>
    std::shared_ptr<model::GameObject> readAsMessage(int typeId, model::TypeList<X...>);
    template <class T, class ReadAt>
    T followReference(ReadAt readAt);
    // Records value at `at` unless something is recorded there, and answers what is recorded.
    template <class T>
    T record(int at, T value);
    template <class E>
    std::shared_ptr<std::vector<E>> readVector(int pos);
    template <class K, class V>
    std::shared_ptr<std::map<K, V>> readMap(int pos);

    bool readValue(Tag<bool>);
    int readValue(Tag<int>) {
        return nextInt(-1);
    }
    float readValue(Tag<float>);
    std::string readValue(Tag<std::string>) {
        return readstr(-1);
    }
    std::shared_ptr<model::GameObject> readValue(Tag<std::shared_ptr<model::GameObject>>) {
        return readGameObject(nullptr, -1);
    }
    template <class X>
    std::shared_ptr<X> readValue(Tag<std::shared_ptr<X>>) {
        return readObject<X>(nullptr, -1);
    }
    template <class E>
    std::shared_ptr<std::vector<E>> readValue(Tag<std::shared_ptr<std::vector<E>>>) {
        return readVector<E>(-1);
    }

    int depth = 0;
    long long work = 0;
    long long budget = 0;
    long long textCharged = 0;
    long long textBudget = 0;
};
