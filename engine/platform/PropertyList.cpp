/*
 * Turns an XML property list into a tree of Dictionary, Array and String objects, with expat
 * calling back into a Reader. The Reader keeps a stack of open elements: a start tag checks that
 * the element may stand there and pushes a frame, text collects in the top frame, and an end tag
 * pops the frame and delivers its value to the parent, or to the root when the stack is empty. The
 * first refusal stops the parser and the whole document gives null, with the reason in the log. A
 * finished tree is returned autoreleased, so a caller that keeps it must retain it.
 */
#include "engine/platform/PropertyList.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Takes over the reference a `new` object starts with, so a refused tree is freed at once instead of
// waiting for the frame's pool.
template <typename T>
Retained<T> adopt(T* object) {
    // The order matters: the holder takes its reference first, so the release brings the count
    // from 2 to 1. Releasing first would destroy the object.
    Retained<T> held(object);
    object->release();
    return held;
}

bool isBlank(const std::string& text) {
    // Empty text counts as blank.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\n\r";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    std::size_t last = text.find_last_not_of(blanks);
    // Text "  42\n" has first = 2 and last = 3, so two characters are kept. Past the check above,
    // last is always found.
    return text.substr(first, last - first + 1);
}

// Serves one document: each caller makes a new Reader, as run does not reset the error or the
// frame stack at its start.
class Reader {
public:
    Reader(const PropertyList::Limits& limits, const std::string& name) : limits_(limits), name_(name) {}

    Object* run(const char* data, std::size_t size) {
        if (size > limits_.maxBytes) {
            log(LogLevel::Error, "property list%s%s rejected: %zu bytes, limit %zu", name_.empty() ? "" : " ",
                name_.c_str(), size, limits_.maxBytes);
            return nullptr;
        }
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (!parser) {
            log(LogLevel::Error, "property list: out of memory");
            return nullptr;
        }
        parser_ = parser;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &Reader::onStart, &Reader::onEnd);
        XML_SetCharacterDataHandler(parser, &Reader::onText);
        XML_SetEntityDeclHandler(parser, &Reader::onEntityDecl);

        // Fed in pieces because expat counts lengths in int.
        constexpr std::size_t kPiece = 1 << 20;
        bool ok = true;
        std::size_t offset = 0;
        // The body runs at least once, so empty input still reaches expat as a final piece and
        // gets its error. With 2.5 MiB the pieces are 1, 1 and 0.5 MiB, and only the third is
        // marked last.
        do {
            std::size_t piece = std::min(kPiece, size - offset);
            bool last = offset + piece == size;
            if (XML_Parse(parser, data + offset, static_cast<int>(piece), last) != XML_STATUS_OK) {
                ok = false;
                // After a refusal expat reports only that parsing was aborted, so the more exact
                // reason already stored is kept.
                if (error_.empty()) error_ = XML_ErrorString(XML_GetErrorCode(parser));
                break;
            }
            offset += piece;
        } while (offset < size);
        // Success needs a root and no open frames; the code below uses the root without another
        // null check.
        if (ok && (!frames_.empty() || !root_)) {
            ok = false;
            if (error_.empty()) error_ = "no complete value";
        }
        // Read while the parser still exists, as the message is logged after it is freed.
        unsigned long line = static_cast<unsigned long>(XML_GetCurrentLineNumber(parser));
        XML_ParserFree(parser);
        if (!ok) {
            log(LogLevel::Error, "property list%s%s rejected: %s at line %lu", name_.empty() ? "" : " ",
                name_.c_str(), error_.c_str(), line);
            return nullptr;
        }
        Object* root = root_.get();
        // The extra reference is handed to the autorelease pool before root_ lets go; without it
        // the reset would destroy the tree about to be returned.
        root->retain();
        root->autorelease();
        root_.reset();
        return root;
    }

private:
    enum class Kind { Plist, Dict, Array, Key, Scalar };
    struct Frame {
        Kind kind;
        std::string element;
        Retained<Object> container;  // Dict and Array
        Retained<Object> value;      // the one value of a Plist
        std::string text;            // Key and Scalar
        std::string pendingKey;      // Dict
        bool hasPendingKey = false;
    };

    static void onStart(void* self, const XML_Char* name, const XML_Char**) {
        static_cast<Reader*>(self)->start(name);
    }
    static void onEnd(void* self, const XML_Char*) { static_cast<Reader*>(self)->end(); }
    static void onText(void* self, const XML_Char* text, int length) {
        static_cast<Reader*>(self)->characters(text, static_cast<std::size_t>(length));
    }
    static void onEntityDecl(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                             const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<Reader*>(self)->refuse("entity declarations are not accepted");
    }

    void refuse(const std::string& why) {
        // Keeps the first reason. Expat may still make some callbacks after a stop, which is why
        // start, characters and end check failed() first.
        if (!error_.empty()) return;
        error_ = why;
        XML_StopParser(parser_, XML_FALSE);
    }

    bool failed() const { return !error_.empty(); }

    // Whether a value may begin here.
    bool valueAllowed() {
        if (frames_.empty()) {
            if (root_) refuse("more than one root value");
        } else {
            Frame& top = frames_.back();
            switch (top.kind) {
                case Kind::Plist:
                    if (top.value) refuse("more than one value in <plist>");
                    break;
                case Kind::Dict:
                    if (!top.hasPendingKey) refuse("dictionary value without a key");
                    break;
                case Kind::Array:
                    break;
                case Kind::Key:
                case Kind::Scalar:
                    refuse("element inside <" + top.element + ">");
                    break;
            }
        }
        return !failed();
    }

    // Counts open containers only; <plist>, keys and scalars do not add to the depth.
    int containerDepth() const {
        int depth = 0;
        for (const Frame& frame : frames_)
            if (frame.kind == Kind::Dict || frame.kind == Kind::Array) ++depth;
        return depth;
    }

    void start(const char* name) {
        if (failed()) return;
        std::string element(name);
        Frame frame;
        frame.element = element;
        if (element == "plist") {
            if (!frames_.empty() || root_) return refuse("<plist> inside a value");
            frame.kind = Kind::Plist;
        } else if (element == "dict" || element == "array") {
            if (!valueAllowed()) return;
            // Checked before the new frame is pushed: with maxDepth 2, a container is accepted at
            // counts 0 and 1, and a third nested one is refused.
            if (containerDepth() >= limits_.maxDepth) return refuse("nesting deeper than the limit");
            frame.kind = element == "dict" ? Kind::Dict : Kind::Array;
            if (frame.kind == Kind::Dict)
                frame.container = adopt<Object>(new Dictionary());
            else
                frame.container = adopt<Object>(new Array());
        } else if (element == "key") {
            if (frames_.empty() || frames_.back().kind != Kind::Dict) return refuse("<key> outside <dict>");
            // A key waits in its dictionary's frame until a value arrives, so a second one would
            // overwrite it and lose the first.
            if (frames_.back().hasPendingKey) return refuse("two keys in a row");
            frame.kind = Kind::Key;
        } else if (element == "string" || element == "integer" || element == "real" || element == "date" ||
                   element == "data" || element == "true" || element == "false") {
            if (!valueAllowed()) return;
            frame.kind = Kind::Scalar;
        } else {
            return refuse("unknown element <" + element + ">");
        }
        // Reached only when the element passed its checks, so the other methods can rely on the
        // stack holding legal nesting.
        frames_.push_back(std::move(frame));
    }

    void characters(const char* text, std::size_t length) {
        if (failed() || frames_.empty()) return;
        Frame& top = frames_.back();
        if (top.kind == Kind::Key || top.kind == Kind::Scalar) {
            // Expat may split one run of text over several calls, so the pieces are appended and
            // used only at the end tag.
            top.text.append(text, length);
        } else if (!isBlank(std::string(text, length))) {
            refuse("text outside a value");
        }
    }

    void end() {
        if (failed() || frames_.empty()) return;
        // Moved out before the pop, so that the frame's contents survive and back() is the parent
        // from here on.
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        switch (frame.kind) {
            case Kind::Plist:
                if (!frame.value) return refuse("empty <plist>");
                return deliver(frame.value);
            case Kind::Dict:
                if (frame.hasPendingKey) return refuse("key without a value");
                return deliver(frame.container);
            case Kind::Array:
                return deliver(frame.container);
            case Kind::Key:
                // A parent surely exists and is a dictionary, because start refuses a <key>
                // anywhere else.
                frames_.back().pendingKey = std::move(frame.text);
                frames_.back().hasPendingKey = true;
                return;
            case Kind::Scalar: {
                // Every scalar becomes a String and its content is not checked here. Only <string>
                // keeps its outer blanks: <integer> 42 </integer> gives "42". Text inside <true>
                // or <false> is ignored.
                std::string text;
                if (frame.element == "true")
                    text = "1";
                else if (frame.element == "false")
                    text = "0";
                else if (frame.element == "string")
                    text = std::move(frame.text);
                else
                    text = trimmed(frame.text);
                auto* string = new String();
                string->init(text);
                return deliver(adopt<Object>(string));
            }
        }
    }

    void deliver(const Retained<Object>& value) {
        // The outermost element has closed. With a <plist>, the inner value first goes to that
        // frame and is delivered a second time, to the root, when the <plist> ends.
        if (frames_.empty()) {
            root_ = value;
            return;
        }
        Frame& parent = frames_.back();
        switch (parent.kind) {
            case Kind::Plist:
                parent.value = value;
                break;
            case Kind::Dict:
                static_cast<Dictionary*>(parent.container.get())->setObject(value.get(), parent.pendingKey);
                parent.pendingKey.clear();
                // Reopens the dictionary for its next key; left set, that key would be refused as
                // the second in a row, and the end tag as a key without a value.
                parent.hasPendingKey = false;
                break;
            case Kind::Array:
                static_cast<Array*>(parent.container.get())->addObject(value.get());
                break;
            case Kind::Key:
            case Kind::Scalar:
                break;  // refused when the element started
        }
    }

    // A reference, so the limits must outlive the Reader; both callers keep them alive until run
    // returns.
    const PropertyList::Limits& limits_;
    std::string name_;
    XML_Parser parser_ = nullptr;
    std::vector<Frame> frames_;
    Retained<Object> root_;
    std::string error_;
};

}  // namespace

Object* PropertyList::parse(const void* data, std::size_t size, const Limits& limits) {
    if (!checkMainThread("property list parse")) return nullptr;
    // The empty name leaves the file name out of the log messages.
    return Reader(limits, std::string()).run(static_cast<const char*>(data), size);
}

Object* PropertyList::readFile(const std::string& filename) {
    if (!checkMainThread("property list parse")) return nullptr;
    auto bytes = FileUtils::getInstance().getFileData(filename);
    if (!bytes) {
        log(LogLevel::Error, "property list %s could not be read", filename.c_str());
        return nullptr;
    }
    Limits limits;
    return Reader(limits, filename).run(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

Dictionary* PropertyList::dictionaryWithContentsOfFile(const std::string& filename) {
    Object* root = readFile(filename);
    auto* dictionary = dynamic_cast<Dictionary*>(root);
    // A null root was already logged by the read, so only a wrong type is reported here. A root of
    // another type is left to the autorelease pool.
    if (root && !dictionary) log(LogLevel::Error, "property list %s is not a dictionary", filename.c_str());
    return dictionary;
}

Array* PropertyList::arrayWithContentsOfFile(const std::string& filename) {
    Object* root = readFile(filename);
    auto* array = dynamic_cast<Array*>(root);
    if (root && !array) log(LogLevel::Error, "property list %s is not an array", filename.c_str());
    return array;
}

}  // namespace engine
