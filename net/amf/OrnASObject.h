#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Object.h"

namespace orn {

// AMF3 value markers; a node's type is the marker the codec writes for it.
enum DataType : int32_t {
    kTypeUndefined = 0,
    kTypeNull = 1,
    kTypeFalse = 2,
    kTypeTrue = 3,
    kTypeInteger = 4,
    kTypeDouble = 5,
    kTypeString = 6,
    kTypeDate = 8,
    kTypeArray = 9,
    kTypeObject = 10,
    kTypeByteArray = 12,
};

// The length that asks objectWithString for a text rather than a byte array.
constexpr uint32_t kStringLength = 0xFFFFFFFFu;

// AMF3 integers carry 29 signed bits; wider numbers travel as doubles.
constexpr int kAmfIntMax = 0x0FFFFFFF;
constexpr int kAmfIntMin = -0x10000000;

class OrnAMFCodec;

// One AMF value and, through its children, a whole tree. An object's members are its children in
// order, each carrying its own member name.
class OrnASObject : public engine::Object {
public:
    // Out of line on purpose: a defaulted-in-class constructor makes `new OrnASObject()` zero the
    // whole node before constructing it, which costs every decoded value.
    OrnASObject();
    ~OrnASObject() override;

    // Nodes come from a pool: a decode makes and frees them by the hundred thousand.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Factories: every result is a new autoreleased node.
    static OrnASObject* objectArrayWithCapacity(unsigned int capacity);
    static OrnASObject* objectWithClassname(const char* className, unsigned int capacity);
    static OrnASObject* objectWithoutClassName(unsigned int capacity);
    // kStringLength (-1): a text up to its terminator; any other length: a byte array of that many bytes.
    static OrnASObject* objectWithString(const char* text, uint32_t length);
    static OrnASObject* objectWithInt(int value);
    static OrnASObject* objectWithKeyAndValueForString(const char* key, const char* text);
    // Specialised for int and unsigned long long only.
    template <typename T>
    static OrnASObject* objectWithKeyAndValues(const char* key, T value, int type);
    static OrnASObject* objectWithKeyAndValue(const char* key, const char* text);

    // Null, false, true, integer, double and string convert; every other type reads 0 / 0.0 / "".
    int getIntValue() const;
    double getDoubleValue() const;  // integers and texts go through single precision
    float getFloatValue() const;
    std::string getStringValue() const;

    // First child whose member name is exactly `key`; null on a null node or without children.
    OrnASObject* valueForKey(const char* key) const;
    // The children of an array or object node, else null.
    engine::Array* getChildren() const;
    // The children array for arrays and objects, else the value bytes (null when there are none).
    const void* getValue() const;

    // Specialised for bool and double: replace the value bytes; type 0 picks the natural type.
    template <typename T>
    void setValue(T value, int type);

    // Forgets names and value bytes and empties the children (the array itself stays).
    void clear();

    DataType getType() const { return type_; }
    uint32_t getLength() const { return length_; }
    const char* getClassName() const { return hasClassName_ ? classNameString().c_str() : nullptr; }
    const char* getMemberName() const { return hasMemberName_ ? memberName_.c_str() : nullptr; }
    bool hasMemberName() const { return hasMemberName_; }

    const std::string& memberNameString() const { return memberName_; }
    const std::string& classNameString() const;
    // The raw value bytes (a text without its terminator, or the host-order number).
    const std::string& valueBytes() const {
        if (numberInline_) keepNumberAsText();
        return value_;
    }

    void setMemberName(const char* name);
    void setMemberName(std::string&& name);
    void setClassName(const char* name);
    // Appends a child, creating the children array (capacity 4) when there is none.
    void appendChild(OrnASObject* child);

private:
    friend class OrnAMFCodec;

    static OrnASObject* make(DataType type);
    // assign() without its overlap handling: the bytes never lie inside `target`.
    static void replaceText(std::string& target, const char* bytes, std::size_t length) {
        target.clear();
        target.append(bytes, length);
    }
    void setInt(int value);
    void setDouble(double value, DataType type);
    void setText(const char* text, std::size_t length, DataType type);
    // Numbers keep their bytes in the node; valueBytes() turns them into text storage when asked.
    void setNumber(const void* bytes, uint32_t length);
    void keepNumberAsText() const;
    // The first sizeof(T) value bytes as a T; 0 when there are fewer.
    template <typename T>
    T readNumber() const {
        T value{};
        if (numberInline_) {
            if (length_ >= sizeof(T)) std::memcpy(&value, number_, sizeof(T));
        } else if (value_.size() >= sizeof(T)) {
            std::memcpy(&value, value_.data(), sizeof(T));
        }
        return value;
    }
    void assignClassName(const char* name, std::size_t length);
    void createChildren(unsigned int capacity);

    // Ordered so the small fields share words: every decoded value is one of these.
    // Held apart: most nodes have none, and an empty one needs no text.
    std::unique_ptr<std::string> className_;
    // std::string keeps a terminator after the bytes, so texts read as C strings. Mutable: numbers
    // are copied in only when their bytes are asked for.
    mutable std::string value_;
    std::string memberName_;
    engine::Array* children_ = nullptr;
    // The writer's string table without a hash map: the table generation and index under which
    // this string node was last written.
    mutable uint64_t writtenGeneration_ = 0;
    mutable uint32_t writtenIndex_ = 0;
    uint32_t length_ = 0;
    DataType type_ = kTypeUndefined;
    bool hasClassName_ = false;
    bool hasMemberName_ = false;
    bool hasValue_ = false;
    mutable bool numberInline_ = false;  // the value bytes are number_, not value_
    char number_[8];
};

template <>
OrnASObject* OrnASObject::objectWithKeyAndValues<int>(const char* key, int value, int type);
template <>
OrnASObject* OrnASObject::objectWithKeyAndValues<unsigned long long>(const char* key,
                                                                     unsigned long long value, int type);
template <>
void OrnASObject::setValue<bool>(bool value, int type);
template <>
void OrnASObject::setValue<double>(double value, int type);

// Replaces the node's member name by a copy of `key` (null removes it).
void setValueKey(OrnASObject* node, const char* key);
// Appends `child` to `node`, creating the children array with capacity 4 first when it has none.
void appendAmfArgument(OrnASObject* node, OrnASObject* child);
// A request's argument list of integers (autoreleased).
OrnASObject* intArgumentList(std::initializer_list<int> values);

}  // namespace orn
