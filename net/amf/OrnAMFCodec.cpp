/*
 * Writes trees of OrnASObject nodes as AMF3 values or whole packets, and reads them back. Writing
 * recurses through writeValue(); reading recurses through readValue(), whose steps stop by
 * throwing a DecodeError that getASObject() and outputMessage() catch, log and turn into null.
 * Both sides number the non-empty inline texts in the same order, so string references agree. The
 * reader keeps tables of objects, strings and traits for later references, and a Decode record for
 * each top-level call that limits the work and remembers what to roll back.
 */
#include "net/amf/OrnAMFCodec.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace orn {

namespace {

constexpr unsigned char kAmf3Marker = 0x11;
constexpr uint32_t kMaxU29Length = 0x0FFFFFFFu;  // the largest count or length a U29 header holds
constexpr unsigned char kDynamicTraits = 0x0B;   // inline traits, dynamic, no sealed members

// The reader's small steps, inlined into the value loop.
#define HOT [[gnu::always_inline]] inline

struct DecodeError {
    std::string reason;
};

// Ends the current decode from any depth; nodes held by owning pointers are released as the stack
// unwinds. A message longer than 159 characters is cut.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fail(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    throw DecodeError{text};
}

template <typename T>
struct ReleaseObject {
    void operator()(T* object) const { object->release(); }
};

uint64_t doubleBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

}  // namespace

// The state of one getASObject() or outputMessage() call. The four sizes are the table lengths at
// its start, to which rollBack() cuts them; outputMessage() leaves them at zero because it clears
// the tables instead.
struct OrnAMFCodec::Decode {
    uint64_t spent = 0;
    uint64_t nodes = 0;
    uint32_t start = 0;
    std::size_t objects = 0, strings = 0, traits = 0, sealedNames = 0;
};

// The allowance is the floor plus a share for each byte this decode has read, capped by the
// ceiling. A reference costs as much as what it copies but reads only a few bytes, so repeated
// ones use it up.
HOT void OrnAMFCodec::charge(Decode& decode, uint64_t units) {
    decode.spent += units;
    const uint64_t read = readPosition_ - decode.start;
    if (decode.spent > std::min(kBudgetCeiling, kBudgetFloor + kBudgetPerInputByte * read))
        fail("the input expands past its node and text budget");
}

// Checks a declared count before memory is set aside for it. The subtraction cannot wrap, since
// chargeNode() throws as soon as nodes passes kMaxNodes.
void OrnAMFCodec::checkNodesLeft(const Decode& decode, uint32_t count) {
    if (count > kMaxNodes - decode.nodes)
        fail("%u values past the ceiling of %llu in one decode", count, static_cast<unsigned long long>(kMaxNodes));
}

HOT void OrnAMFCodec::chargeNode(Decode& decode) {
    if (++decode.nodes > kMaxNodes)
        fail("more than %llu values in one decode", static_cast<unsigned long long>(kMaxNodes));
    charge(decode, kNodeCost);
}

namespace {
// Generations are unique across codecs, so a node written by one codec is never taken for a string
// of another codec's table.
uint64_t newWriterGeneration() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}
}  // namespace

OrnAMFCodec::OrnAMFCodec() : writerGeneration_(newWriterGeneration()) {}

OrnAMFCodec::~OrnAMFCodec() = default;

// Nodes remember the generation and index they were written under, so a new generation makes those
// notes stale at once, without a visit to the nodes.
void OrnAMFCodec::resetWriterTables() {
    writerGeneration_ = newWriterGeneration();
    nextStringIndex_ = 0;
}

void OrnAMFCodec::resetReaderTables() {
    objects_.clear();
    strings_.clear();
    stringBytes_.clear();
    traits_.clear();
    sealedNames_.clear();
}

// ---------------------------------------------------------------- writer

void OrnAMFCodec::writeInlineText(const std::string& text) {
    // An empty text is the single byte 0x01 (inline, length 0) and takes no index, just as
    // readText() adds no entry for it. Counting it would shift later references by one.
    if (text.empty()) {
        appendByte(0x01);
        return;
    }
    inputUTFString(text, true);
    ++nextStringIndex_;
}

// Repeats are found by node, not by text: two nodes with equal text are both written inline, while
// one node met twice becomes a reference. If it was the third inline text, its index is 2 and the
// second time only 2 * 2 = 4 is written.
void OrnAMFCodec::inputStringObject(const OrnASObject* node) {
    const std::string& text = node->valueBytes();
    if (text.empty()) {
        appendByte(0x01);
        return;
    }
    if (node->writtenGeneration_ == writerGeneration_) {
        inputVarInt(node->writtenIndex_ * 2);
        return;
    }
    node->writtenGeneration_ = writerGeneration_;
    node->writtenIndex_ = nextStringIndex_;
    writeInlineText(text);
}

// Sends the highest byte first whatever the host's byte order: 1.0 has the bits 0x3FF0000000000000
// and goes out as 3F, F0 and six zero bytes.
static void appendDoubleBigEndian(OrnBuffer& buffer, uint64_t bits) {
    for (int shift = 56; shift >= 0; shift -= 8)
        buffer.input<unsigned char>(static_cast<unsigned char>(bits >> shift), false);
}

// Writes a node and its children depth first; the DataType values serve as the marker bytes. Only
// strings are written as references, so a shared container is repeated in full and a cycle ends at
// kMaxDepth. A false return can leave a half-written value behind, which the callers take back.
bool OrnAMFCodec::writeValue(const OrnASObject* node, int depth) {
    if (depth > kMaxDepth) {
        engine::log(engine::LogLevel::Error, "amf write: nesting deeper than %d", kMaxDepth);
        return false;
    }
    if (!node) {
        appendByte(kTypeNull);
        return true;
    }
    const DataType type = node->getType();
    switch (type) {
        case kTypeUndefined:
        case kTypeNull:
        case kTypeFalse:
        case kTypeTrue:
            appendByte(static_cast<unsigned char>(type));
            return true;
        case kTypeInteger:
            appendByte(kTypeInteger);
            inputAMFInt(node->getIntValue());
            return true;
        case kTypeDouble:
            appendByte(kTypeDouble);
            appendDoubleBigEndian(*this, doubleBits(node->readNumber<double>()));
            return true;
        case kTypeString:
            if (node->valueBytes().size() > kMaxU29Length) break;
            appendByte(kTypeString);
            inputStringObject(node);
            return true;
        case kTypeDate:
            appendByte(kTypeDate);
            inputVarInt(1);
            appendDoubleBigEndian(*this, doubleBits(node->readNumber<double>()));
            return true;
        case kTypeByteArray:
            if (node->valueBytes().size() > kMaxU29Length) break;
            appendByte(kTypeByteArray);
            inputVarInt(static_cast<uint32_t>(node->valueBytes().size()) * 2 + 1);
            appendRaw(node->valueBytes().data(), node->valueBytes().size());
            return true;
        case kTypeArray: {
            engine::Array* children = node->getChildren();
            std::size_t count = children ? children->count() : 0;
            if (count > kMaxU29Length) break;
            appendByte(kTypeArray);
            // The low bit marks an inline value and the count sits above it, so three children
            // give 3 * 2 + 1 = 7. The limit checked before keeps the result within 29 bits.
            inputVarInt(static_cast<uint32_t>(count) * 2 + 1);
            appendByte(0x01);  // no associative part
            if (children)
                for (engine::Object* child : *children)
                    if (!writeValue(static_cast<const OrnASObject*>(child), depth + 1)) return false;
            return true;
        }
        case kTypeObject: {
            appendByte(kTypeObject);
            // 0x0B is binary 1011: bits 0 and 1 say that the object and its traits are inline, bit
            // 3 that it has dynamic members, and the sealed count from bit 4 up is 0.
            appendByte(kDynamicTraits);
            writeInlineText(node->classNameString());
            if (engine::Array* children = node->getChildren()) {
                for (engine::Object* item : *children) {
                    auto* child = static_cast<const OrnASObject*>(item);
                    // An empty name would end the member list early and the rest would read back wrong.
                    if (child->memberNameString().empty()) {
                        engine::log(engine::LogLevel::Error, "amf write: an object member has no name");
                        return false;
                    }
                    writeInlineText(child->memberNameString());
                    if (!writeValue(child, depth + 1)) return false;
                }
            }
            appendByte(0x01);  // end of the dynamic members
            return true;
        }
    }
    engine::log(engine::LogLevel::Error, "amf write: a node of type %d cannot be written",
                static_cast<int>(type));
    return false;
}

// Appends one value without resetting the string table, so it may refer to texts of earlier
// values. On failure nextStringIndex_ returns to its old count, not to 0, because the earlier
// texts are still in the buffer and hold their places in the reader's table.
bool OrnAMFCodec::inputASObject(const OrnASObject* node) {
    const uint32_t start = length_;
    const uint32_t firstIndex = nextStringIndex_;
    if (writeValue(node, 1) && !writeFailed_) return true;
    // Leave no bytes of the refused value behind, and no reference to its texts: a new generation
    // forgets them (and the earlier ones, which are then written inline again, as is always allowed).
    length_ = start;
    writerGeneration_ = newWriterGeneration();
    nextStringIndex_ = firstIndex;
    writeFailed_ = false;
    return false;
}

bool OrnAMFCodec::writeU16Text(const std::string& text) {
    if (inputUTFString(text, false)) return true;
    engine::log(engine::LogLevel::Error, "amf write: a packet text of %zu bytes is too long", text.size());
    return false;
}

// Replaces the buffer's content with a packet of version, headers and at most one body, the first.
// The length fields are written as 0, and outputMessage() reads past them without using them. On
// failure the buffer is reset, so no partial packet remains.
bool OrnAMFCodec::inputMessage(const OrnAMFMessage* message) {
    reset();
    writeFailed_ = false;
    bool ok = message != nullptr;
    if (ok) {
        engine::Array* headers = message->getHeaders();
        ok = headers->count() <= 0xFFFF;
        input<unsigned short>(message->getVersion(), true);
        input<unsigned short>(static_cast<unsigned short>(headers->count()), true);
        resetWriterTables();
        for (std::size_t i = 0; ok && i < headers->count(); ++i) {
            const OrnAMFMessageHeader* header = (*message)(i);
            ok = writeU16Text(header->getName());
            appendByte(header->getMustUnderstand() ? 1 : 0);
            input<uint32_t>(0, true);
            appendByte(kAmf3Marker);
            ok = ok && writeValue(header->getValue(), 1);
        }
        // The headers share one string table and the body starts a fresh one. outputMessage()
        // clears its tables at the same two points, and references would go astray if one side
        // changed alone.
        resetWriterTables();
        const OrnAMFMessageBody* body = (*message)[0];
        input<unsigned short>(body ? 1 : 0, true);
        if (ok && body) {
            ok = writeU16Text(body->getTargetURI()) && writeU16Text(body->getResponseURI());
            input<uint32_t>(0, true);
            appendByte(kAmf3Marker);
            ok = ok && writeValue(body->getValue(), 1);
        }
    }
    ok = ok && !writeFailed_;
    if (!ok) {
        reset();
        resetWriterTables();
        writeFailed_ = false;
    }
    return ok;
}

// ---------------------------------------------------------------- reader

HOT unsigned char OrnAMFCodec::readByte(Decode&) {
    if (readPosition_ >= length_) fail("the data ends early");
    return data_[readPosition_++];
}

HOT uint32_t OrnAMFCodec::readHeaderU29(Decode&) {
    // Most headers are one byte; the general reader handles the rest.
    if (readPosition_ < length_ && data_[readPosition_] < 0x80) return data_[readPosition_++];
    uint32_t value;
    if (!readU29(value)) fail("the data ends inside a variable-length integer");
    return value;
}

double OrnAMFCodec::readDouble(Decode&) {
    if (remaining() < 8) fail("the data ends inside a double");
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | data_[readPosition_ + i];
    readPosition_ += 8;
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Returns an index into strings_, or kNoText for an empty text. The low bit of the header tells
// inline from reference: 0x07 is three bytes inline, 0x04 is entry 2. An index, unlike a pointer
// to an entry, stays good while nested values add more.
int32_t OrnAMFCodec::readText(Decode& decode) {
    const uint32_t header = readHeaderU29(decode);
    if (!(header & 1)) {
        const uint32_t index = header >> 1;
        if (index >= strings_.size()) fail("string reference %u past a table of %zu", index, strings_.size());
        charge(decode, strings_[index].length & ~kInInput);
        return static_cast<int32_t>(index);
    }
    const uint32_t n = header >> 1;
    if (n > remaining()) fail("a text of %u bytes with %u bytes left", n, remaining());
    if (n == 0) return kNoText;
    // Only the position in the input is kept, marked by kInInput; the bytes are copied to
    // stringBytes_ once the whole value has been read. A length has at most 28 bits here, which
    // leaves room for the mark.
    strings_.push_back({readPosition_, n | kInInput});
    readPosition_ += n;
    charge(decode, n);
    return static_cast<int32_t>(strings_.size() - 1);
}

// The span need not end in a zero byte, so its length must be used. It holds throughout a decode
// because stringBytes_ grows only afterwards, in keepNewTexts().
HOT OrnAMFCodec::TextSpan OrnAMFCodec::textAt(int32_t index) const {
    if (index == kNoText) return {"", 0};
    const StringEntry& entry = strings_[static_cast<std::size_t>(index)];
    const char* base = (entry.length & kInInput) ? reinterpret_cast<const char*>(data_) : stringBytes_.data();
    return {base + entry.offset, entry.length & ~kInInput};
}

// Copies the texts this decode added out of the input, since a later getASObject() call may refer
// to them after the buffer has changed. outputMessage() has no need of it, as it clears its tables
// at the end.
void OrnAMFCodec::keepNewTexts(const Decode& decode) {
    for (std::size_t i = decode.strings; i < strings_.size(); ++i) {
        StringEntry& entry = strings_[i];
        if (!(entry.length & kInInput)) continue;
        const uint32_t length = entry.length & ~kInInput;
        if (stringBytes_.size() > UINT32_MAX - length) {
            // Offsets are 32-bit: later references to these texts fail as references past the table.
            strings_.resize(i);
            return;
        }
        const auto offset = static_cast<uint32_t>(stringBytes_.size());
        stringBytes_.append(reinterpret_cast<const char*>(data_) + entry.offset, length);
        entry = {offset, length};
    }
}

void OrnAMFCodec::readU16Text(Decode& decode, std::string& text) {
    if (!outputUTFString(text, 0)) fail("the data ends inside a packet text");
    charge(decode, text.size());
}

// A deep copy that charges each node and its texts before making it. References multiply: a tree
// of 1000 nodes referred to ten times in an array, which is itself referred to ten times, makes
// over 100000 nodes from twenty small references.
OrnAMFCodec::OwnedNode OrnAMFCodec::copyCharged(Decode& decode, const OrnASObject* node, int depth) {
    if (depth > kMaxDepth) fail("a reference nests deeper than %d", kMaxDepth);
    chargeNode(decode);
    charge(decode, node->length_ + node->memberNameString().size() + node->classNameString().size());
    OwnedNode copy(new OrnASObject());
    copy->assignClassName(node->classNameString().data(), node->classNameString().size());
    copy->value_ = node->value_;
    copy->numberInline_ = node->numberInline_;
    std::memcpy(copy->number_, node->number_, sizeof(copy->number_));
    copy->length_ = node->length_;
    copy->hasClassName_ = node->hasClassName_;
    copy->hasMemberName_ = node->hasMemberName_;
    copy->hasValue_ = node->hasValue_;
    copy->memberName_ = node->memberName_;
    copy->type_ = node->type_;
    if (node->children_) {
        copy->createChildren(static_cast<unsigned int>(node->children_->count()));
        for (engine::Object* item : *node->children_)
            copy->children_->addObject(copyCharged(decode, static_cast<OrnASObject*>(item), depth + 1).get());
    }
    return copy;
}

OrnAMFCodec::OwnedNode OrnAMFCodec::readReference(Decode& decode, uint32_t index, int depth) {
    if (index >= objects_.size()) fail("object reference %u past a table of %zu", index, objects_.size());
    // An array or object enters the table before its children are read, so a child can name its
    // own parent. The copy would then catch that parent half built, and the complete flag refuses
    // it.
    if (!objects_[index].complete) fail("object reference %u to a value still being read", index);
    // A copy, so that each parent keeps its own member name.
    OwnedNode copy = copyCharged(decode, objects_[index].node.get(), depth);
    copy->setMemberName(nullptr);
    return copy;
}

OrnAMFCodec::OwnedNode OrnAMFCodec::readDate(Decode& decode) {
    const uint32_t header = readHeaderU29(decode);
    if (!(header & 1)) return readReference(decode, header >> 1, 1);
    OwnedNode node(new OrnASObject());
    node->setDouble(readDouble(decode), kTypeDate);
    objects_.push_back({node.get(), true});
    return node;
}

OrnAMFCodec::OwnedNode OrnAMFCodec::readByteArray(Decode& decode) {
    const uint32_t header = readHeaderU29(decode);
    if (!(header & 1)) return readReference(decode, header >> 1, 1);
    const uint32_t n = header >> 1;
    if (n > remaining()) fail("a byte array of %u bytes with %u bytes left", n, remaining());
    OwnedNode node(new OrnASObject());
    node->setText(reinterpret_cast<const char*>(data_ + readPosition_), n, kTypeByteArray);
    readPosition_ += n;
    charge(decode, n);
    objects_.push_back({node.get(), true});
    return node;
}

OrnAMFCodec::OwnedNode OrnAMFCodec::readArray(Decode& decode, int depth) {
    const uint32_t header = readHeaderU29(decode);
    if (!(header & 1)) return readReference(decode, header >> 1, depth);
    const uint32_t count = header >> 1;
    // Every value takes at least one byte and one node.
    if (count > remaining()) fail("an array of %u values with %u bytes left", count, remaining());
    checkNodesLeft(decode, count);
    int32_t key = readText(decode);
    OwnedNode node(new OrnASObject());
    const std::size_t entry = objects_.size();
    if (key == kNoText) {
        node->type_ = kTypeArray;
        node->createChildren(count);
    } else {
        // An associative array reads as an anonymous object of its keyed members.
        node->type_ = kTypeObject;
        node->createChildren(4);
    }
    // The entry is made before the children are read because indexes follow the order in which
    // values begin: an array at index 5 that holds two inline dates gives them 6 and 7. It is
    // marked complete through its index, as objects_ may move while it grows.
    objects_.push_back({node.get(), false});
    while (key != kNoText) {
        OwnedNode child = readValue(decode, depth + 1);
        const TextSpan name = textAt(key);
        OrnASObject::replaceText(child->memberName_, name.data, name.length);
        child->hasMemberName_ = true;
        node->children_->addObject(child.get());
        key = readText(decode);
    }
    // The dense part follows the keyed members; reading it keeps the stream aligned.
    for (uint32_t i = 0; i < count; ++i) node->children_->addObject(readValue(decode, depth + 1).get());
    objects_[entry].complete = true;
    return node;
}

// Header bits: 0 inline object, 1 inline traits, 2 externalizable, 3 dynamic, and the sealed count
// above them. So 0x23 (binary 100011) brings new traits with two sealed names and no dynamic
// members, while 0x05 refers to traits entry 1.
std::size_t OrnAMFCodec::readTraits(Decode& decode, uint32_t header) {
    if ((header & 3) == 1) {
        const uint32_t index = header >> 2;
        if (index >= traits_.size()) fail("traits reference %u past a table of %zu", index, traits_.size());
        return index;
    }
    if (header & 4) fail("externalizable objects are not supported");
    const uint32_t sealed = header >> 4;
    if (sealed > remaining()) fail("traits of %u members with %u bytes left", sealed, remaining());
    checkNodesLeft(decode, sealed);
    Traits traits;
    traits.dynamic = (header & 8) != 0;
    traits.className = readText(decode);
    // The names of one traits record lie side by side from here on; only texts are read in the
    // loop, so no other record can come in between.
    traits.sealedBegin = static_cast<uint32_t>(sealedNames_.size());
    traits.sealedCount = sealed;
    for (uint32_t i = 0; i < sealed; ++i) sealedNames_.push_back(readText(decode));
    traits_.push_back(traits);
    return traits_.size() - 1;
}

OrnAMFCodec::OwnedNode OrnAMFCodec::readObject(Decode& decode, int depth) {
    const uint32_t header = readHeaderU29(decode);
    if (!(header & 1)) return readReference(decode, header >> 1, depth);
    // A copy: reading the members may add traits and move the table.
    const Traits traits = traits_[readTraits(decode, header)];
    OwnedNode node(new OrnASObject());
    node->type_ = kTypeObject;
    node->hasClassName_ = true;
    const TextSpan className = textAt(traits.className);
    node->assignClassName(className.data, className.length);
    // The hint is the dynamic member count of the last dynamic object finished and decides only
    // how much room is reserved, so a wrong one does no harm to the result. The bytes left cap it,
    // as each member needs at least one.
    uint32_t expected = traits.sealedCount + (traits.dynamic ? dynamicMembersHint_ : 0);
    node->createChildren(std::min(expected, remaining()));
    const std::size_t entry = objects_.size();
    objects_.push_back({node.get(), false});
    for (uint32_t i = 0; i < traits.sealedCount; ++i) {
        OwnedNode child = readValue(decode, depth + 1);
        const TextSpan name = textAt(sealedNames_[traits.sealedBegin + i]);
        // A sealed name is read once with the traits but copied into each object that uses them,
        // so the copy is charged here. For dynamic names readText() has already done so.
        charge(decode, name.length);
        OrnASObject::replaceText(child->memberName_, name.data, name.length);
        child->hasMemberName_ = true;
        node->children_->addObject(child.get());
    }
    if (traits.dynamic) {
        for (;;) {
            const int32_t key = readText(decode);
            if (key == kNoText) break;
            OwnedNode child = readValue(decode, depth + 1);
            const TextSpan name = textAt(key);
            OrnASObject::replaceText(child->memberName_, name.data, name.length);
            child->hasMemberName_ = true;
            node->children_->addObject(child.get());
        }
        dynamicMembersHint_ = static_cast<uint32_t>(node->children_->count() - traits.sealedCount);
    }
    objects_[entry].complete = true;
    return node;
}

// The caller owns the result and sets its member name. Undefined and null give a node of that
// type, not a null pointer, which leaves null from getASObject() to mean the end of the input or a
// refused value.
OrnAMFCodec::OwnedNode OrnAMFCodec::readValue(Decode& decode, int depth) {
    if (depth > kMaxDepth) fail("nesting deeper than %d", kMaxDepth);
    const unsigned char marker = readByte(decode);
    chargeNode(decode);
    switch (marker) {
        case kTypeUndefined:
        case kTypeNull: {
            OwnedNode node(new OrnASObject());
            node->type_ = static_cast<DataType>(marker);
            return node;
        }
        case kTypeFalse:
        case kTypeTrue: {
            OwnedNode node(new OrnASObject());
            node->setValue<bool>(marker == kTypeTrue, 0);
            return node;
        }
        case kTypeInteger: {
            int32_t value;
            // Table values mostly fit one or two bytes, which need no sign extension.
            const unsigned char* p = data_ + readPosition_;
            const uint32_t left = remaining();
            // A byte below 0x80 is the value itself. In the two-byte form the first byte gives the
            // upper seven bits: 0x81 0x00 is (1 << 7) | 0 = 128, and 0xFF 0x7F is 16383, the
            // largest. Longer forms go to getVarInt().
            if (left >= 1 && p[0] < 0x80) {
                value = p[0];
                readPosition_ += 1;
            } else if (left >= 2 && p[1] < 0x80) {
                value = ((p[0] & 0x7F) << 7) | p[1];
                readPosition_ += 2;
            } else if (!getVarInt(value)) {
                fail("the data ends inside an integer");
            }
            OwnedNode node(new OrnASObject());
            node->setInt(value);
            return node;
        }
        case kTypeDouble: {
            OwnedNode node(new OrnASObject());
            node->setDouble(readDouble(decode), kTypeDouble);
            return node;
        }
        case kTypeString: {
            OwnedNode node(new OrnASObject());
            const TextSpan text = textAt(readText(decode));
            OrnASObject::replaceText(node->value_, text.data, text.length);
            node->hasValue_ = true;
            // copyCharged() charges a copy of this node by length_, so it has to match the size of
            // value_.
            node->length_ = static_cast<uint32_t>(node->value_.size());
            node->type_ = kTypeString;
            return node;
        }
        case kTypeDate:
            return readDate(decode);
        case kTypeArray:
            return readArray(decode, depth);
        case kTypeObject:
            return readObject(decode, depth);
        case kTypeByteArray:
            return readByteArray(decode);
        default:
            fail("unsupported value marker 0x%02X", marker);
    }
}

// Puts the reader back where the value began, so a refused value leaves no entries for later
// references to hit. traits_ and sealedNames_ are cut together, since traits hold positions in
// sealedNames_.
void OrnAMFCodec::rollBack(const Decode& decode) {
    readPosition_ = decode.start;
    objects_.resize(std::min(objects_.size(), decode.objects));
    // The texts of the failed decode were never copied out of the input.
    strings_.resize(std::min(strings_.size(), decode.strings));
    traits_.resize(std::min(traits_.size(), decode.traits));
    sealedNames_.resize(std::min(sealedNames_.size(), decode.sealedNames));
}

// Successive calls read successive values and share the tables, so a value may refer to texts,
// traits and finished objects of earlier ones. Null without a log line means that no input is
// left.
OrnASObject* OrnAMFCodec::getASObject() {
    if (remaining() == 0) return nullptr;
    Decode decode;
    decode.start = readPosition_;
    decode.objects = objects_.size();
    decode.strings = strings_.size();
    decode.traits = traits_.size();
    decode.sealedNames = sealedNames_.size();
    try {
        OwnedNode root = readValue(decode, 1);
        keepNewTexts(decode);
        // The autorelease pool takes over the reference and release() only gives up the pointer,
        // so a caller that keeps the node must retain it.
        root->autorelease();
        return root.release();
    } catch (const DecodeError& error) {
        const uint32_t at = readPosition_;
        rollBack(decode);
        engine::log(engine::LogLevel::Error, "amf: value refused at byte %u: %s", at - decode.start,
                    error.reason.c_str());
        return nullptr;
    }
}

// Reads a whole packet under one budget. It drops the tables of earlier values at the start, and a
// refused packet does not bring them back; only the read position is restored.
OrnAMFMessage* OrnAMFCodec::outputMessage() {
    Decode decode;
    decode.start = readPosition_;
    resetReaderTables();
    std::unique_ptr<OrnAMFMessage, ReleaseObject<OrnAMFMessage>> message(new OrnAMFMessage());
    message->init();
    try {
        unsigned short version = 0, headerCount = 0, bodyCount = 0;
        if (!output<unsigned short>(version, true) || !output<unsigned short>(headerCount, true))
            fail("the data ends inside the packet header");
        message->setVersion(version);
        std::string name;
        for (unsigned short i = 0; i < headerCount; ++i) {
            readU16Text(decode, name);
            const bool mustUnderstand = readByte(decode) != 0;
            uint32_t skipped;
            if (!output<uint32_t>(skipped, true)) fail("the data ends inside a header length");
            OwnedNode value;
            if (readByte(decode) == kAmf3Marker) {
                value = readValue(decode, 1);
            } else {
                // A header value under another marker is read as a packet text, whatever that
                // marker is, while the body below must be AMF3.
                std::string text;
                readU16Text(decode, text);
                chargeNode(decode);
                value.reset(new OrnASObject());
                value->setText(text.data(), text.size(), kTypeString);
            }
            message->addHeader(
                OrnAMFMessageHeader::messageHeaderWithName(name.c_str(), value.get(), mustUnderstand));
        }
        resetReaderTables();
        if (!output<unsigned short>(bodyCount, true)) fail("the data ends before the body count");
        // Only the first body is read, whatever the count says.
        if (bodyCount > 0) {
            std::string target, response;
            readU16Text(decode, target);
            readU16Text(decode, response);
            uint32_t skipped;
            if (!output<uint32_t>(skipped, true)) fail("the data ends inside the body length");
            const unsigned char marker = readByte(decode);
            if (marker != kAmf3Marker) fail("body value marker 0x%02X is not AMF3", marker);
            OwnedNode value = readValue(decode, 1);
            message->addBody(
                OrnAMFMessageBody::messageBodyWithTarget(target.c_str(), response.c_str(), value.get()));
        }
    } catch (const DecodeError& error) {
        const uint32_t at = readPosition_;
        readPosition_ = decode.start;
        resetReaderTables();
        engine::log(engine::LogLevel::Error, "amf: packet refused at byte %u: %s", at - decode.start,
                    error.reason.c_str());
        return nullptr;
    }
    // A packet's references never reach past it.
    resetReaderTables();
    message->autorelease();
    return message.release();
}

}  // namespace orn
