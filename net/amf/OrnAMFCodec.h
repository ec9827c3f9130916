#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "net/amf/OrnAMFMessage.h"
#include "net/amf/OrnASObject.h"
#include "net/amf/OrnBuffer.h"

namespace orn {

// AMF3 reader and writer over the buffer, with the three reference tables.
//
// The reader trusts nothing: every count, length and reference is checked against the bytes that
// remain and the tables, nesting is limited, and one decode has a budget of nodes and text bytes
// that grows with the bytes it has read (bytes after the value grant nothing) up to a ceiling.
// Any failure fails the whole decode: the result is null, a reason is logged, the read position and
// the tables are as they were before the call.
class OrnAMFCodec : public OrnBuffer {
public:
    static constexpr int kMaxDepth = 256;
    // Budget units: a node costs kNodeCost, a text byte one unit.
    static constexpr uint64_t kNodeCost = 64;
    // References may copy what they point to: a value may expand to this many units per byte read.
    static constexpr uint64_t kBudgetPerInputByte = 256;
    // Lets a short value hold a few references to what came before it.
    static constexpr uint64_t kBudgetFloor = 64 * 1024;
    // Four times what the largest packet we read (a 35,000-row configuration, 4.2 MB) needs.
    static constexpr uint64_t kBudgetCeiling = 128ull * 1024 * 1024;
    // Values in one decode: about three times that packet's 377,000.
    static constexpr uint64_t kMaxNodes = 1024 * 1024;

    OrnAMFCodec();
    ~OrnAMFCodec() override;
    ENGINE_CREATE_FUNC(OrnAMFCodec)

    // Writer. Appends one value; false (nothing appended) when the tree cannot be written faithfully:
    // an object member without a name, a text too long for a U29 header, nesting past kMaxDepth.
    bool inputASObject(const OrnASObject* node);
    // Resets the buffer and writes the whole packet (only its first body); false when it cannot.
    bool inputMessage(const OrnAMFMessage* message);
    // A string node's payload: 0x01, a reference, or an inline text.
    void inputStringObject(const OrnASObject* node);
    // U29 of the value's low 29 bits.
    void inputAMFInt(int value) { inputVarInt(static_cast<uint32_t>(value)); }

    // Reader. One value, autoreleased, or null.
    OrnASObject* getASObject();
    // One packet, autoreleased, or null.
    OrnAMFMessage* outputMessage();

    // The writer empties the object and string tables; the reader empties all three.
    void resetWriterTables();
    void resetReaderTables();

private:
    struct Decode;
    struct ReleaseNode {
        void operator()(OrnASObject* node) const { node->release(); }
    };
    // A node this decode made and still owns (one reference).
    using OwnedNode = std::unique_ptr<OrnASObject, ReleaseNode>;
    struct TableEntry {
        engine::Retained<OrnASObject> node;
        bool complete = false;
    };
    struct Traits {
        std::string className;
        bool dynamic = false;
        std::vector<std::string> sealed;
    };

    bool writeValue(const OrnASObject* node, int depth);
    void writeInlineText(const std::string& text);
    bool writeU16Text(const std::string& text);

    OwnedNode readValue(Decode& decode, int depth);
    void readText(Decode& decode, std::string& text);
    OwnedNode readArray(Decode& decode, int depth);
    OwnedNode readObject(Decode& decode, int depth);
    OwnedNode readByteArray(Decode& decode);
    OwnedNode readDate(Decode& decode);
    // The index in the traits table of the traits for an object header.
    std::size_t readTraits(Decode& decode, uint32_t header);
    OwnedNode readReference(Decode& decode, uint32_t index, int depth);
    OwnedNode copyCharged(Decode& decode, const OrnASObject* node, int depth);
    void readU16Text(Decode& decode, std::string& text);
    uint32_t readHeaderU29(Decode& decode);
    unsigned char readByte(Decode& decode);
    double readDouble(Decode& decode);
    void rollBack(const Decode& decode);
    // Spends budget for what the decode has made so far; fails past the budget of the bytes read.
    void charge(Decode& decode, uint64_t units);
    void chargeNode(Decode& decode);
    // Fails when `count` more values cannot fit under kMaxNodes.
    void checkNodesLeft(const Decode& decode, uint32_t count);

    // Writer: string nodes written in this table generation carry it (see OrnASObject), so lookups by
    // node identity need no map. Emptying the table starts a new generation.
    uint64_t writerGeneration_ = 0;
    uint32_t nextStringIndex_ = 0;

    // Reader tables.
    std::vector<TableEntry> objects_;
    // The string table: every text back to back, and where each one lies.
    struct StringEntry {
        std::size_t offset;
        uint32_t length;
    };
    std::vector<StringEntry> strings_;
    std::string stringBytes_;
    std::vector<Traits> traits_;
    // Members of the last dynamic object read: rows of a table come one after another with the same
    // members, so this sizes the next one's children.
    uint32_t dynamicMembersHint_ = 4;
};

}  // namespace orn
