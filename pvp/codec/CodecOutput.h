#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "pvp/codec/CodecBuffer.h"
#include "pvp/codec/CodecKinds.h"
#include "util/any.h"

// Writes one root object, and everything it refers to, as codec bytes. Strings that repeat (by
// content) and collections and objects that repeat (by identity) become back-references to the
// offset of their first occurrence.
class CodecOutput : public CodecOutputBuffer {
public:
    // L is a 3-byte integer from 8192, so an object's fields may take at most this many bytes.
    static const int MAX_BLOCK_BYTES = 1040383;

    // Everything written so far (field tables excepted), by offset: strings by value,
    // collections and objects as plain pointers, which the store does not own.
    std::map<int, any> store;
    // Field numbers left out of every block.
    std::vector<int> excluded;

    // encode(root, 1, -1): the field numbers before the first negative one are left out.
    // The encoding is the first `position` bytes of the writer's `data`.
    template <class... N>
    static std::shared_ptr<CodecOutput> encode(model::GameObject* root, N... fields) {
        static_assert((std::is_integral<N>::value && ...), "field numbers are ints");
        return encodeExcluding(root, {static_cast<int>(fields)...});
    }
    template <class... N>
    static std::shared_ptr<CodecOutput> encode(const std::shared_ptr<model::GameObject>& root, N... fields) {
        return encode(root.get(), fields...);
    }

    // The empty string is -1 here, unlike the byte layer's write(std::string&).
    virtual void writestr(std::string s);

    // The offset of the first entry holding exactly a T equal to value, or -1.
    template <class T>
    int store_find(const T& value) const {
        for (const auto& entry : store) {
            const T* held = any_cast<T>(&entry.second);
            if (held != nullptr && *held == value) return entry.first;
        }
        return -1;
    }

    // asBase false: marker or type id, then the block; asBase true: the bare block.
    // A plain GameObject value goes through the dispatch to its most derived message class.
    void writeGameObject(model::GameObject* obj, bool asBase);
    void writeGameObject(const std::shared_ptr<model::GameObject>& obj, bool asBase) {
        writeGameObject(obj.get(), asBase);
    }

#define CODEC_DECLARE_OBJECT_WRITER(X)                                 \
    void write##X(model::X* obj, bool asBase);                         \
    void write##X(const std::shared_ptr<model::X>& obj, bool asBase) { \
        write##X(obj.get(), asBase);                                   \
    }
    CODEC_MESSAGE_CLASSES(CODEC_DECLARE_OBJECT_WRITER)
#undef CODEC_DECLARE_OBJECT_WRITER

#define CODEC_DECLARE_VECTOR_WRITER(a, b, name, type)                           \
    void write##name##_array(std::vector<type>* items);                         \
    void write##name##_array(const std::shared_ptr<std::vector<type>>& items) { \
        write##name##_array(items.get());                                       \
    }
    CODEC_VALUE_KINDS(CODEC_DECLARE_VECTOR_WRITER, -, -)
#undef CODEC_DECLARE_VECTOR_WRITER

#define CODEC_DECLARE_MAP_WRITER(kname, ktype, vname, vtype)                              \
    void write##kname##_##vname(std::map<ktype, vtype>* entries);                         \
    void write##kname##_##vname(const std::shared_ptr<std::map<ktype, vtype>>& entries) { \
        write##kname##_##vname(entries.get());                                            \
    }
    CODEC_MAP_KINDS(CODEC_DECLARE_MAP_WRITER)
#undef CODEC_DECLARE_MAP_WRITER

private:
    static std::shared_ptr<CodecOutput> encodeExcluding(model::GameObject* root,
                                                        std::initializer_list<int> fields);

    bool isExcluded(int number) const;
    // Null, or a value met before: writes -1, or -2 and its offset, and answers true.
    // Otherwise records the value under the current position and answers false.
    template <class P>
    bool writeReference(P* value);
    template <class X>
    void writeObject(X* obj, bool asBase);
    template <class X, class C, class T>
    void writeField(X& obj, const model::Field<C, T>& field, std::map<int, int>& table, int base);
    template <class... X>
    bool writeAsMessage(model::GameObject* obj, model::TypeList<X...>);
    template <class E>
    void writeVector(std::vector<E>* items);
    template <class K, class V>
    void writeMap(std::map<K, V>* entries);
    template <class K, class V>
    void writeEntries(const std::map<K, V>& entries);
    void writeCount(std::size_t count);

    void writeValue(bool value) {
        write(value);
    }
    void writeValue(int value) {
        write(value);
    }
    void writeValue(float value) {
        write(value, PRECISION);
    }
    void writeValue(const std::string& value) {
        writestr(value);
    }
    void writeValue(const std::shared_ptr<model::GameObject>& obj) {
        writeGameObject(obj.get(), false);
    }
    template <class X>
    void writeValue(const std::shared_ptr<X>& obj) {
        writeObject<X>(obj.get(), false);
    }
    template <class E>
    void writeValue(const std::shared_ptr<std::vector<E>>& items) {
        writeVector<E>(items.get());
    }
};
