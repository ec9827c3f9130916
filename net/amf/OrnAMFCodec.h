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
    // One packet, autoreleased, or null. The reference tables are empty afterwards.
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
    // Names as string table indices (kNoText for the empty text); sealed names lie in sealedNames_.
    struct Traits {
        int32_t className;
        bool dynamic;
        uint32_t sealedBegin;
        uint32_t sealedCount;
    };
    static constexpr int32_t kNoText = -1;
    // A text of the string table: where its bytes lie while the decode runs.
    struct TextSpan {
        const char* data;
        uint32_t length;
    };

    bool writeValue(const OrnASObject* node, int depth);
    void writeInlineText(const std::string& text);
    bool writeU16Text(const std::string& text);

    OwnedNode readValue(Decode& decode, int depth);
    // A text header and its bytes: the string table index of the text, or kNoText when it is empty.
    int32_t readText(Decode& decode);
    TextSpan textAt(int32_t index) const;
    // Copies the texts this decode added to the table out of the input, which may move before the next.
    void keepNewTexts(const Decode& decode);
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
    // The string table. While a decode runs, its new texts are read where they lie in the input; when
    // it ends they are copied to stringBytes_, back to back, for the values read after it.
    struct StringEntry {
        uint32_t offset;
        uint32_t length;  // with kInInput while the bytes are still those of the input
    };
    static constexpr uint32_t kInInput = 0x80000000u;  // above any U29 length
    std::vector<StringEntry> strings_;
    std::string stringBytes_;
    std::vector<Traits> traits_;
    std::vector<int32_t> sealedNames_;
    // Members of the last dynamic object read: rows of a table come one after another with the same
    // members, so this sizes the next one's children.
    uint32_t dynamicMembersHint_ = 4;
};

}  // namespace orn
