/*
 * Turns the text of an emitter's name into start offset, delay, step and motion path. getProp
 * finds each tag with tagValue, passes the text to a number parser or to parsePath, and records in
 * one flag whether anything usable came out. The parsers report failure as an empty optional, so a
 * bad value leaves its field at the default and does not disturb the other tags.
 */
#include "ui/particles/EmitterProp.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace PPLib {

namespace {

// The leading integer of a text as atoi reads it ("1.5" is 1); nothing without digits or when
// the value does not fit.
std::optional<int> leadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so a long run of digits cannot overflow the long long. The
        // bound is one above INT_MAX because the sign is not applied yet: "-2147483648" has to get
        // through here, while the unsigned form is refused by the range check below.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

// The leading decimal of a text as strtod reads it; nothing when there is none or it is not finite.
std::optional<float> leadingFloat(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return std::nullopt;
    const auto single = static_cast<float>(value);
    // A value can be finite as a double and still too large for a float, such as 1e39, so the
    // narrowed number is tested again.
    if (!std::isfinite(single)) return std::nullopt;
    return single;
}

// The text between a tag and the first ";" after it, searched from `from`.
std::optional<std::string> tagValue(const std::string& name, size_t from, const char* tag) {
    const size_t at = name.find(tag, from);
    if (at == std::string::npos) return std::nullopt;
    // Tags are two characters long, a letter and a colon; a tag of another length would need a
    // different step here.
    const size_t start = at + 2;
    const size_t end = name.find(';', start);
    if (end == std::string::npos) return std::nullopt;
    return name.substr(start, end - start);
}

std::vector<std::string> splitAtSpaces(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Reads the segments of a path; false when there is none.
bool parsePath(const std::string& text, t_emitterProp& prop) {
    const std::vector<std::string> words = splitAtSpaces(text);
    float elapsed = 0;
    size_t i = 0;
    bool any = false;
    while (i < words.size()) {
        const std::string& kind = words[i];
        const size_t needed = kind == "L" ? 3 : kind == "B" ? 5 : 0;
        // The last number sits at i + needed, which must be a valid index. "L 10 20 0.5" has 4
        // words, so from i = 0 the check 3 >= 4 fails and the segment is read; without the 0.5 it
        // stops here.
        if (needed == 0 || i + needed >= words.size()) break;  // another token, or too few numbers
        float n[5] = {};
        bool ok = true;
        for (size_t k = 0; k < needed; ++k) {
            const std::optional<float> value = leadingFloat(words[i + 1 + k]);
            if (!value) {
                ok = false;
                break;
            }
            n[k] = *value;
        }
        if (!ok) break;
        // The duration is the last number of both kinds: n[2] for a line, n[4] for a curve.
        const float duration = n[needed - 1];
        QFShade::Function segment =
            kind == "L" ? QFShade::Line(engine::Point(n[0], n[1]), duration, 0)
                        : QFShade::Bezier(engine::Point(n[0], n[1]), engine::Point(n[2], n[3]), duration);
        // elapsed is the total duration of the segments before this one. For "L 10 0 1 L 0 10 2"
        // the second line is combined at 1, and elapsed then becomes 3. The first segment is
        // stored alone, as there is no path to join it to.
        prop.path =
            any ? QFShade::combi(std::move(prop.path), std::move(segment), elapsed) : std::move(segment);
        elapsed += duration;
        any = true;
        // Steps over the kind word and its numbers: 4 words for a line, 6 for a curve.
        i += needed + 1;
    }
    return any;
}

}  // namespace

std::unique_ptr<t_emitterProp> getProp(const std::string& name) {
    // Tags are searched from the first "-" on, so the same letters earlier in the name have no
    // effect. "fire-P:10,-5;D:0.5;" gives x 10, y -5 and delay 0.5.
    const size_t from = name.find('-');
    if (from == std::string::npos) return nullptr;
    auto prop = std::make_unique<t_emitterProp>();
    bool found = false;
    if (std::optional<std::string> value = tagValue(name, from, "P:")) {
        const size_t comma = value->find(',');
        if (comma != std::string::npos) {
            const std::optional<int> x = leadingInt(value->substr(0, comma));
            const std::optional<int> y = leadingInt(value->substr(comma + 1));
            // Both halves must parse before either is stored, so an offset is never half applied.
            if (x && y) {
                prop->x = static_cast<float>(*x);
                prop->y = static_cast<float>(*y);
                found = true;
            }
        }
    }
    if (std::optional<std::string> value = tagValue(name, from, "D:")) {
        if (std::optional<float> delay = leadingFloat(*value)) {
            prop->delay = *delay;
            found = true;
        }
    }
    if (std::optional<std::string> value = tagValue(name, from, "A:")) {
        // Segments read before a malformed one stay in the path and still count as a found
        // property.
        if (parsePath(*value, *prop)) found = true;
    }
    if (std::optional<std::string> value = tagValue(name, from, "S:")) {
        if (std::optional<float> step = leadingFloat(*value)) {
            prop->step = *step;
            found = true;
        }
    }
    if (!found) return nullptr;
    return prop;
}

}  // namespace PPLib
