#pragma once

#include <cstddef>
#include <string>

namespace engine {

class Object;
class Array;
class Dictionary;

// Reader of XML property lists. Containers become Dictionary and Array; every scalar becomes a String
// holding its text, so <integer>12</integer> and <string>12</string> both read 12 with intValue,
// <true/> reads "1" and <false/> "0". <string> keeps its text exactly; <integer>, <real>, <date> and
// <data> keep theirs without surrounding white space.
//
// Property lists come from outside (the game definition is downloaded), so input is bounded in size
// and nesting, entity declarations are refused, and anything malformed or truncated gives null with
// a log line: never a partial tree. Results are autoreleased engine objects: main thread only.
class PropertyList {
public:
    struct Limits {
        std::size_t maxBytes = 8 * 1024 * 1024;
        int maxDepth = 64;  // nested dictionaries and arrays
    };

    // The root value, or null.
    static Object* parse(const void* data, std::size_t size, const Limits& limits);
    static Object* parse(const void* data, std::size_t size) { return parse(data, size, Limits()); }
    static Object* parse(const std::string& text) { return parse(text.data(), text.size()); }

    // Read through the file utilities' search.
    static Object* readFile(const std::string& filename);
    // Null as well when the root is not of that kind.
    static Dictionary* dictionaryWithContentsOfFile(const std::string& filename);
    static Array* arrayWithContentsOfFile(const std::string& filename);
};

}  // namespace engine
