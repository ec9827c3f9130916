/*
 * Implements the value node of an AMF tree: a type, an optional member name and class name, a
 * payload, and a child list made on demand. Numbers sit as raw bytes inside the node and texts in
 * a string, with numberInline_ telling which one holds the payload. The getters convert according
 * to the type, so a payload setter has to keep type, length and flags in step. Factories return
 * autoreleased nodes; appending them to a parent builds the tree.
 */
#include "net/amf/OrnASObject.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "net/amf/NodePool.h"

namespace orn {

namespace {

// Casting a double outside the int range is undefined in C++, hence the bounds first; NaN passes
// neither comparison and is caught before them. 1e10 gives INT_MAX, -2.7 gives -2.
int clampToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);  // truncation toward zero
}

bool fitsAmfInt(long long value) {
    return value >= kAmfIntMin && value <= kAmfIntMax;
}

// The pool is never deleted, so it still exists for nodes released during static destruction.
NodePool& nodePool() {
    static NodePool* pool = new NodePool(sizeof(OrnASObject));
    return *pool;
}

// The children of an array or object node: an engine array whose storage comes from its own pool.
class ChildList final : public engine::Array {
public:
    static void* operator new(std::size_t size) {
        static NodePool* pool = new NodePool(sizeof(ChildList));
        return size == sizeof(ChildList) ? pool->allocate() : NodePool::allocateHeap(size);
    }
    static void operator delete(void* block) { NodePool::deallocate(block); }
};

}  // namespace

// Moves the raw bytes of the number, not its decimal digits, into value_: an int 5 becomes four
// bytes. length_ stays the same, as the payload does not change.
void OrnASObject::keepNumberAsText() const {
    value_.assign(number_, length_);
    numberInline_ = false;
}

// The length must fit number_; the callers here pass 1, 4 or 8 bytes. Setting the type is left to
// the caller.
void OrnASObject::setNumber(const void* bytes, uint32_t length) {
    value_.clear();
    std::memcpy(number_, bytes, length);
    numberInline_ = true;
    hasValue_ = true;
    length_ = length;
}

void* OrnASObject::operator new(std::size_t size) {
    return size == sizeof(OrnASObject) ? nodePool().allocate() : NodePool::allocateHeap(size);
}

void OrnASObject::operator delete(void* block) { NodePool::deallocate(block); }

OrnASObject::OrnASObject() = default;

OrnASObject::~OrnASObject() {
    if (children_) children_->release();
}

OrnASObject* OrnASObject::make(DataType type) {
    auto* node = new OrnASObject();
    node->type_ = type;
    node->autorelease();
    return node;
}

// AMF3 integers carry 29 bits, so a larger value changes the node's type: 300000000 exceeds
// 268435455 and is stored as a double.
void OrnASObject::setInt(int value) {
    if (fitsAmfInt(value)) {
        const int32_t bits = value;
        setNumber(&bits, sizeof(bits));
        type_ = kTypeInteger;
    } else {
        setDouble(static_cast<double>(value), kTypeDouble);
    }
}

void OrnASObject::setDouble(double value, DataType type) {
    setNumber(&value, sizeof(value));
    type_ = type;
}

void OrnASObject::setText(const char* text, std::size_t length, DataType type) {
    replaceText(value_, text ? text : "", text ? length : 0);
    numberInline_ = false;
    hasValue_ = true;
    length_ = static_cast<uint32_t>(value_.size());
    type_ = type;
}

// Capacity matters only on the call that makes the list; an existing list is kept with its
// children.
void OrnASObject::createChildren(unsigned int capacity) {
    if (children_) return;
    children_ = new ChildList();
    children_->initWithCapacity(capacity);
}

OrnASObject* OrnASObject::objectArrayWithCapacity(unsigned int capacity) {
    OrnASObject* node = make(kTypeArray);
    node->createChildren(capacity);
    return node;
}

OrnASObject* OrnASObject::objectWithClassname(const char* className, unsigned int capacity) {
    OrnASObject* node = make(kTypeObject);
    node->setClassName(className);
    node->createChildren(capacity);
    return node;
}

OrnASObject* OrnASObject::objectWithoutClassName(unsigned int capacity) {
    OrnASObject* node = make(kTypeObject);
    node->createChildren(capacity);
    return node;
}

OrnASObject* OrnASObject::objectWithString(const char* text, uint32_t length) {
    OrnASObject* node = make(kTypeString);
    // Only the kStringLength marker makes a string, measured up to its terminator; an explicit
    // length makes a byte array, for which getStringValue() answers with an empty text.
    if (length == kStringLength)
        node->setText(text, text ? std::strlen(text) : 0, kTypeString);
    else
        node->setText(text, length, kTypeByteArray);
    return node;
}

OrnASObject* OrnASObject::objectWithInt(int value) {
    OrnASObject* node = make(kTypeInteger);
    node->setInt(value);
    return node;
}

OrnASObject* OrnASObject::objectWithKeyAndValueForString(const char* key, const char* text) {
    OrnASObject* node = objectWithString(text, kStringLength);
    node->setMemberName(key);
    return node;
}

template <>
OrnASObject* OrnASObject::objectWithKeyAndValues<int>(const char* key, int value, int type) {
    if (type != 0 && type != kTypeInteger) {
        // Four bytes of an int read as any other type would be garbage.
        engine::log(engine::LogLevel::Error, "amf: an int value cannot be stored as type %d", type);
        return nullptr;
    }
    OrnASObject* node = objectWithInt(value);
    node->setMemberName(key);
    return node;
}

// A double is exact for integers up to 2^53; 9007199254740993 is stored as 9007199254740992. The
// type changes only the label, the payload stays eight bytes.
template <>
OrnASObject* OrnASObject::objectWithKeyAndValues<unsigned long long>(const char* key,
                                                                     unsigned long long value, int type) {
    OrnASObject* node = make(kTypeDouble);
    node->setDouble(static_cast<double>(value), type == 0 ? kTypeDouble : static_cast<DataType>(type));
    node->setMemberName(key);
    return node;
}

OrnASObject* OrnASObject::objectWithKeyAndValue(const char* key, const char* text) {
    OrnASObject* node = make(kTypeObject);
    node->setText(text, text ? std::strlen(text) : 0, kTypeObject);
    node->setMemberName(key);
    return node;
}

int OrnASObject::getIntValue() const {
    switch (type_) {
        case kTypeTrue:
            return 1;
        case kTypeInteger:
            return readNumber<int32_t>();
        case kTypeDouble:
            return clampToInt(readNumber<double>());
        case kTypeString:
            return engine::parseLeadingInt(valueBytes().c_str());
        default:
            return 0;
    }
}

double OrnASObject::getDoubleValue() const {
    switch (type_) {
        case kTypeTrue:
            return 1.0;
        case kTypeInteger:
            // Passing through float keeps 24 significant bits, the same rounding as in
            // getFloatValue(): 16777217 comes back as 16777216.
            return static_cast<double>(static_cast<float>(readNumber<int32_t>()));
        case kTypeDouble:
            return readNumber<double>();
        case kTypeString:
            return static_cast<double>(engine::parseLeadingFloat(valueBytes().c_str()));
        default:
            return 0.0;
    }
}

float OrnASObject::getFloatValue() const {
    switch (type_) {
        case kTypeTrue:
            return 1.0f;
        case kTypeInteger:
            return static_cast<float>(readNumber<int32_t>());
        case kTypeDouble:
            return static_cast<float>(readNumber<double>());
        case kTypeString:
            return engine::parseLeadingFloat(valueBytes().c_str());
        default:
            return 0.0f;
    }
}

std::string OrnASObject::getStringValue() const {
    return type_ == kTypeString ? valueBytes() : std::string();
}

OrnASObject* OrnASObject::valueForKey(const char* key) const {
    if (type_ == kTypeNull || !children_ || !key) return nullptr;
    for (engine::Object* item : *children_) {
        auto* child = static_cast<OrnASObject*>(item);
        // The flag keeps an unnamed child, whose name is also empty, from matching the key "".
        if (child->hasMemberName_ && child->memberName_ == key) return child;
    }
    return nullptr;
}

engine::Array* OrnASObject::getChildren() const {
    return (type_ == kTypeArray || type_ == kTypeObject) ? children_ : nullptr;
}

// What the pointer means depends on the type: an engine::Array for arrays and objects, otherwise
// the payload bytes, or null without a value.
const void* OrnASObject::getValue() const {
    if (type_ == kTypeArray || type_ == kTypeObject) return children_;
    return hasValue_ ? valueBytes().data() : nullptr;
}

template <>
void OrnASObject::setValue<bool>(bool value, int type) {
    // The numeric getters judge a boolean by its type and do not read this byte.
    const char byte = value ? '\1' : '\0';
    setNumber(&byte, 1);
    type_ = type != 0 ? static_cast<DataType>(type) : (value ? kTypeTrue : kTypeFalse);
}

template <>
void OrnASObject::setValue<double>(double value, int type) {
    setDouble(value, type != 0 ? static_cast<DataType>(type) : kTypeDouble);
}

// The type survives, and an existing child list is emptied rather than released, so a cleared
// array node is an empty array.
void OrnASObject::clear() {
    className_.reset();
    memberName_.clear();
    value_.clear();
    numberInline_ = false;
    hasClassName_ = hasMemberName_ = hasValue_ = false;
    length_ = 0;
    if (children_) children_->removeAllObjects();
}

// Null means no name, while "" is a name that happens to be empty; hasMemberName_ keeps the two
// apart.
void OrnASObject::setMemberName(const char* name) {
    hasMemberName_ = name != nullptr;
    memberName_ = name ? name : "";
}

void OrnASObject::setMemberName(std::string&& name) {
    hasMemberName_ = true;
    memberName_ = std::move(name);
}

void OrnASObject::setClassName(const char* name) {
    hasClassName_ = name != nullptr;
    assignClassName(name ? name : "", name ? std::strlen(name) : 0);
}

const std::string& OrnASObject::classNameString() const {
    static const std::string empty;
    return className_ ? *className_ : empty;
}

// An empty name needs no string, so className_ may be null while hasClassName_ is true;
// classNameString() covers that case.
void OrnASObject::assignClassName(const char* name, std::size_t length) {
    if (length == 0)
        className_.reset();
    else if (className_)
        className_->assign(name, length);
    else
        className_ = std::make_unique<std::string>(name, length);
}

// The node's type is not touched: children added to a node that is neither array nor object stay
// hidden from getChildren().
void OrnASObject::appendChild(OrnASObject* child) {
    if (!child) return;
    createChildren(4);
    children_->addObject(child);
}

void setValueKey(OrnASObject* node, const char* key) {
    if (node) node->setMemberName(key);
}

void appendAmfArgument(OrnASObject* node, OrnASObject* child) {
    if (node) node->appendChild(child);
}

// Values outside the AMF3 integer range become doubles through setInt(); an empty list gives an
// array node without children.
OrnASObject* intArgumentList(std::initializer_list<int> values) {
    OrnASObject* list = OrnASObject::objectArrayWithCapacity(4);
    for (int value : values) appendAmfArgument(list, OrnASObject::objectWithInt(value));
    return list;
}

}  // namespace orn
