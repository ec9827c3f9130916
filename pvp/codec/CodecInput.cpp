/*
 * Rebuilds strings, collections and message objects from the codec's bytes. Such a value starts
 * with an integer: -1 for null or empty text, -2 for a reference to an offset, otherwise a length,
 * count or type id. Strings, collections and objects read by their own type are kept in store
 * under their start offset, where later references find them. An object's fields are located
 * through a table of offsets, after its nested GameObject part. Limits on depth, work and text
 * bound what a small message can cost, and the named readers at the end only forward to the
 * templates.
 */
#include "pvp/codec/CodecInput.h"

#include <tuple>
#include <type_traits>

namespace {
// Stored block lengths have this added. Even a length of 0 then takes three bytes as an integer,
// and so does every length up to 1040383, since three bytes hold 7 + 7 + 6 = 20 bits.
const int LENGTH_BASE = 8192;
}  // namespace

// Counts one level of string, collection or object nesting for as long as it lives.
class CodecInput::Nesting {
public:
    explicit Nesting(CodecInput& in) : in_(in) {
        if (++in_.depth > MAX_DEPTH) {
            // A constructor that throws gets no destructor call, so the count must be undone here.
            --in_.depth;
            throw IOException();
        }
    }
    ~Nesting() { --in_.depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    CodecInput& in_;
};

CodecInput::CodecInput(const char* bytes, int size) : CodecInput(bytes, 0, size) {}

CodecInput::CodecInput(const char* bytes, int offset, int size)
    : CodecInputBuffer(bytes, offset, size),
      budget(static_cast<long long>(WORK_PER_BYTE) * capacity + WORK_BASE),
      textBudget(static_cast<long long>(TEXT_PER_BYTE) * capacity + TEXT_BASE) {}

void CodecInput::charge(long long units) {
    work += units;
    if (work > budget) throw IOException();
}

// Text has a budget of its own because a reference of a few bytes copies a whole string: 1000
// bytes read once and referenced 50 times charge 51000.
void CodecInput::chargeText(long long bytes) {
    textCharged += bytes;
    if (textCharged > textBudget) throw IOException();
}

int CodecInput::nextInt(int pos) {
    charge(1);
    return readint(pos);
}

bool CodecInput::readValue(Tag<bool>) {
    charge(1);
    return readbool(-1);
}

float CodecInput::readValue(Tag<float>) {
    charge(1);
    return readfloat(-1, PRECISION);
}

// The end itself is allowed; a read there fails in its own check. The sum arrives as long long so
// that adding two large ints cannot overflow before the test.
int CodecInput::checkedPosition(long long at) const {
    if (at < 0 || at > capacity) throw IOException();
    return static_cast<int>(at);
}

template <class T, class ReadAt>
T CodecInput::followReference(ReadAt readAt) {
    // The offset counts from the start of the buffer. One that leads back to its own reference is
    // followed again and again until a limit throws.
    int at = nextInt(-1);
    if (at < 0) throw IOException();
    auto found = store.find(at);
    if (found != store.end()) return any_cast<T>(found->second);
    // Nothing recorded there yet (a forward reference, or an object the dispatch made): read it.
    int back = position;
    T value = readAt(at);
    position = back;
    return value;
}

// A value may be read early through a forward reference and then again where it stands. The first
// result stays and the later read returns it, so both holders share one collection.
template <class T>
T CodecInput::record(int at, T value) {
    auto found = store.find(at);
    if (found == store.end()) {
        store.emplace(at, value);
        return value;
    }
    return any_cast<T>(found->second);
}

std::string CodecInput::readstr(int pos) {
    Nesting nesting(*this);
    seek(pos);
    int at = position;
    int length = nextInt(-1);
    if (length == -1) return std::string();
    if (length == -2) {
        const long long before = textCharged;
        std::string found = followReference<std::string>([this](int offset) { return readstr(offset); });
        // A text read afresh behind the reference has been charged there.
        if (textCharged == before) chargeText(static_cast<long long>(found.size()));
        return found;
    }
    if (length < -2 || length > remaining()) throw IOException();
    charge(length);
    chargeText(length);
    std::string text(static_cast<std::size_t>(length), '\0');
    readBytes(&text[0], length, false, -1);
    return record(at, std::move(text));
}

template <class E>
std::shared_ptr<std::vector<E>> CodecInput::readVector(int pos) {
    using Result = std::shared_ptr<std::vector<E>>;
    Nesting nesting(*this);
    seek(pos);
    int at = position;
    int count = nextInt(-1);
    if (count == -1) return nullptr;
    if (count == -2) return followReference<Result>([this](int offset) { return readVector<E>(offset); });
    // Every element takes at least one byte, so a larger count cannot be honest.
    if (count < -2 || count > remaining()) throw IOException();
    auto items = std::make_shared<std::vector<E>>();
    items->reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) items->push_back(readValue(Tag<E>{}));
    return record<Result>(at, items);
}

template <class K, class V>
std::shared_ptr<std::map<K, V>> CodecInput::readMap(int pos) {
    using Result = std::shared_ptr<std::map<K, V>>;
    Nesting nesting(*this);
    seek(pos);
    int at = position;
    int count = nextInt(-1);
    if (count == -1) return nullptr;
    if (count == -2) return followReference<Result>([this](int offset) { return readMap<K, V>(offset); });
    // A key and a value take at least two bytes.
    if (count < -2 || 2LL * count > remaining()) throw IOException();
    auto entries = std::make_shared<std::map<K, V>>();
    for (int i = 0; i < count; ++i) {
        K key = readValue(Tag<K>{});
        V value = readValue(Tag<V>{});
        (*entries)[key] = std::move(value);  // a repeated key: the later value wins
    }
    return record<Result>(at, entries);
}

// A block is its length, the field bytes, then the table from field number to offset. If a length
// integer of 8202 ends at position 20, the fields start at 20 and the table at 30.
CodecInput::Block CodecInput::readHeader(int pos) {
    int length = nextInt(pos);
    if (length < LENGTH_BASE) throw IOException();
    Block block;
    block.fieldsAt = position;
    block.table = readint_int(checkedPosition(static_cast<long long>(position) + length - LENGTH_BASE));
    block.end = position;
    return block;
}

template <class X, class C, class T>
void CodecInput::readField(X& target, const model::Field<C, T>& field, const std::map<int, int>& table,
                           int base) {
    auto found = table.find(field.number);
    if (found == table.end()) return;  // missing fields keep their defaults
    // Offsets are relative to base, so fields may lie in any order: base 25 and offset 6 lead to
    // 31.
    seek(checkedPosition(static_cast<long long>(base) + found->second));
    (target.*field.set)(readValue(Tag<T>{}));
}

template <class X>
void CodecInput::readBody(X& target, const Block& block) {
    int base = block.fieldsAt;
    if constexpr (!std::is_same<X, model::GameObject>::value) {
        // The GameObject part is read first, and the class's own offsets are measured from its
        // end, where this call leaves position.
        model::GameObject& asBase = target;
        readBody(asBase, readHeader(block.fieldsAt));
        base = position;
    }
    if (block.table) {
        // Unknown field numbers in the table are never looked up, so they are ignored.
        std::apply([&](const auto&... field) { (readField(target, field, *block.table, base), ...); },
                   model::Schema<X>::fields);
    }
    // The last field read need not be the last one stored, so position is moved past the table
    // explicitly.
    position = block.end;
}

template <class... X>
std::shared_ptr<model::GameObject> CodecInput::readAsMessage(int typeId, model::TypeList<X...>) {
    std::shared_ptr<model::GameObject> made;
    auto readAs = [&](auto tag, int id) {
        if (typeId != id) return false;
        using Class = typename decltype(tag)::type;
        auto obj = std::make_shared<Class>();
        readBody(*obj, readHeader(-1));
        made = obj;
        return true;
    };
    (readAs(Tag<X>{}, model::Schema<X>::typeId) || ...);
    return made;
}

template <class X>
std::shared_ptr<X> CodecInput::readRecordedBlock(int at) {
    // The header is read even when the object is already known, because its end is where reading
    // resumes.
    Block block = readHeader(-1);
    auto found = store.find(at);
    if (found != store.end()) {
        // Read here before (through a back-reference): the same object again.
        if (const auto* recorded = any_cast<std::shared_ptr<X>>(&found->second)) {
            position = block.end;
            return *recorded;
        }
    }
    auto obj = std::make_shared<X>();
    // Recorded before its body is read, so that a field referring back to this object gets the
    // same pointer instead of starting another read.
    store.emplace(at, obj);
    readBody(*obj, block);
    return obj;
}

template <class X>
std::shared_ptr<X> CodecInput::readObject(std::shared_ptr<X> target, int pos) {
    Nesting nesting(*this);
    // Filling a given object expects the block length at once; no marker or type id is read.
    if (target) {
        readBody(*target, readHeader(pos));
        return target;
    }
    seek(pos);
    int at = position;
    int marker = nextInt(-1);
    if (marker == -1) return nullptr;
    if (marker == -2)
        return followReference<std::shared_ptr<X>>(
            [this](int offset) { return readObject<X>(nullptr, offset); });
    if constexpr (std::is_same<X, model::GameObject>::value) {
        // The dispatch: objects of the message classes are not recorded, so a reference to one
        // reads it again; 0 and unknown ids alike read a plain GameObject.
        if (auto made = readAsMessage(marker, model::MessageClasses{})) return made;
    }
    // A typed reader takes any other marker as the type id without checking it.
    return readRecordedBlock<X>(at);
}

// A null target yields the class that the type id names; a given one gets only its GameObject
// fields filled.
std::shared_ptr<model::GameObject> CodecInput::readGameObject(std::shared_ptr<model::GameObject> target,
                                                              int pos) {
    return readObject(std::move(target), pos);
}

// Defines one named reader for each class in the list, which also instantiates the object
// templates above for that class.
#define CODEC_DEFINE_OBJECT_READER(X)                                                          \
    std::shared_ptr<model::X> CodecInput::read##X(std::shared_ptr<model::X> target, int pos) { \
        return readObject(std::move(target), pos);                                             \
    }
CODEC_MESSAGE_CLASSES(CODEC_DEFINE_OBJECT_READER)
#undef CODEC_DEFINE_OBJECT_READER

#define CODEC_DEFINE_VECTOR_READER(a, b, name, type)                             \
    std::shared_ptr<std::vector<type>> CodecInput::read##name##_array(int pos) { \
        return readVector<type>(pos);                                            \
    }
CODEC_VALUE_KINDS(CODEC_DEFINE_VECTOR_READER, -, -)
#undef CODEC_DEFINE_VECTOR_READER

#define CODEC_DEFINE_MAP_READER(kname, ktype, vname, vtype)                              \
    std::shared_ptr<std::map<ktype, vtype>> CodecInput::read##kname##_##vname(int pos) { \
        return readMap<ktype, vtype>(pos);                                               \
    }
CODEC_MAP_KINDS(CODEC_DEFINE_MAP_READER)
#undef CODEC_DEFINE_MAP_READER
