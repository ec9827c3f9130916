/*
 * Keeps a key-to-text table parsed from a strings file and fills printf-style texts with checked
 * arguments. The first use of the single instance loads the table, and lookups try again while it
 * could not be read. To format, a text is split into literal and conversion pieces, the argument
 * kinds of its conversions are compared, and only then is each conversion handed to snprintf on
 * its own. A found text that does not match gives way to the default text.
 */
#include "util/I18nManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace orn {

namespace {

// Created by instance() and deleted by resetForTesting(), after which pointers obtained earlier
// dangle.
I18nManager* g_instance = nullptr;

const char* const kLanguageFiles[I18nManager::kLanguageCount] = {
    "var/i18/Localizable.strings",    "var/i18/Localizable_CN.strings", "var/i18/Localizable_TW.strings",
    "var/i18/Localizable_JP.strings", "var/i18/Localizable_ES.strings", "var/i18/Localizable_FR.strings",
    "var/i18/Localizable_GE.strings", "var/i18/Localizable_IT.strings", "var/i18/Localizable_KR.strings",
    "var/i18/Localizable_PU.strings",
};

// One line: quote, key, quote, "=", quote, text, quote, semicolon. Nothing is checked but the
// lengths the cuts need.
void parseLine(const std::string& bytes, std::size_t begin, std::size_t end,
               std::map<std::string, std::string>& table) {
    // The first "=" divides the line, so a key cannot contain one but a text can.
    std::size_t equals = begin;
    while (equals < end && bytes[equals] != '=') ++equals;
    if (equals == end) return;
    const std::size_t keyLength = equals - begin;
    const std::size_t valueLength = end - equals - 1;
    // The shortest line that passes is ""="";, with an empty key and an empty text. Anything
    // shorter would make the subtractions below wrap around.
    if (keyLength < 2 || valueLength < 3) return;
    // For "k"="hi"; the "=" is at offset 3, keyLength is 3 and valueLength is 5. The key is then 1
    // byte from offset 1, and the text 2 bytes from offset 5.
    table[bytes.substr(begin + 1, keyLength - 2)] = bytes.substr(equals + 2, valueLength - 3);
}

}  // namespace

int I18nManager::DefaultLanguage = 0;
int I18nManager::m_nGameLanguage = 0;
std::map<std::string, std::string> I18nManager::m_stringMap;

I18nManager* I18nManager::instance() {
    if (!g_instance) {
        g_instance = new I18nManager();
        g_instance->initialize();
    }
    return g_instance;
}

void I18nManager::resetForTesting() {
    delete g_instance;
    g_instance = nullptr;
    m_stringMap.clear();
    m_nGameLanguage = 0;
    DefaultLanguage = 0;
}

void I18nManager::initialize() {
    // Cleared first, so that a failed read leaves the manager unloaded and the next lookup calls
    // this again.
    loaded_ = false;
    m_nGameLanguage = engine::UserDefault::getInstance().getIntegerForKey(kLanguageSetting, 0);
    loadLocalString(m_nGameLanguage);
}

bool I18nManager::loadLocalString(int /*language*/) {
    const char* name = languageFile(DefaultLanguage);
    if (!name) return false;
    std::optional<std::string> bytes = engine::FileUtils::getInstance().getStringFromFile(name);
    if (!bytes) return false;
    // The whole table is replaced, including entries put in by setLocalStringByKey.
    m_stringMap = parseStrings(*bytes);
    loaded_ = true;
    return true;
}

std::string I18nManager::getLocalStringByKey(const std::string& key) {
    if (!loaded_) initialize();
    auto found = m_stringMap.find(key);
    if (found == m_stringMap.end()) return std::string();
    const std::string& text = found->second;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the pair backslash and n is translated. A backslash before another character, or at
        // the very end, is copied as it stands.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void I18nManager::setLocalStringByKey(const std::string& key, const std::string& text) {
    // Before loading, an entry would be lost anyway when the file's table replaces this one.
    if (loaded_) m_stringMap[key] = text;
}

int I18nManager::getCurLanguage() const {
    return m_nGameLanguage;
}

void I18nManager::setCurLanguage(int language) {
    if (language > kLanguageCount || language == m_nGameLanguage) return;
    m_nGameLanguage = language;
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    settings.setIntegerForKey(kLanguageSetting, language);
    // Flushed at once because the choice takes effect through the stored setting, which
    // initialize() reads.
    settings.flush();
}

const char* I18nManager::languageFile(int language) {
    if (language < 0 || language >= kLanguageCount) return nullptr;
    return kLanguageFiles[language];
}

std::map<std::string, std::string> I18nManager::parseStrings(const std::string& bytes) {
    std::map<std::string, std::string> table;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        std::size_t feed = bytes.find('\n', begin);
        std::size_t next = feed == std::string::npos ? bytes.size() : feed + 1;
        std::size_t end = feed == std::string::npos ? bytes.size() : feed;
        // Drops the carriage return of a CRLF ending. The end > begin test keeps an empty line
        // from examining the byte before it.
        if (feed != std::string::npos && end > begin && bytes[end - 1] == '\r') --end;
        parseLine(bytes, begin, end, table);
        begin = next;
    }
    return table;
}

}  // namespace orn

std::string getLocalizedString(const char* key, const char* defaultText) {
    std::string text = key ? orn::I18nManager::instance()->getLocalStringByKey(key) : std::string();
    // An empty text counts as missing, so a key present with "" still gives the default.
    if (text.empty()) return defaultText ? defaultText : "";
    return text;
}

std::string getLocalizedString(const std::string& key, const std::string& defaultText) {
    return getLocalizedString(key.c_str(), defaultText.c_str());
}

namespace i18n_detail {

namespace {

// Widths and precisions above this come from a broken or hostile file, never from a real text.
constexpr int kMaxFieldDigits = 4;

// Selects the C type handed to snprintf, whereas ArgKind says what the caller must supply: "%d",
// "%u" and "%c" differ here but all take an Int.
enum class Letter { Signed, Unsigned, Char, Real, Text };

struct Conversion {
    std::size_t begin;  // the '%'
    std::size_t end;    // one past the letter
    ArgKind kind;
    Letter letter;
    std::string length;  // "", "hh", "h", "l", "ll", "j", "z", "t"
};

// A run of plain text or exactly one conversion; the conversion member has meaning only when
// literal is false.
struct Piece {
    bool literal;
    std::string text;  // literal text, or the conversion as printf reads it ("%@" as "%s")
    Conversion conversion{};
};

// Moves i past a run of digits, which may be empty. More than kMaxFieldDigits fails: "%9999d"
// passes and "%10000d" does not, which bounds the padding a text can ask for.
bool readDigits(const std::string& text, std::size_t& i) {
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    return digits <= static_cast<std::size_t>(kMaxFieldDigits);
}

// Reads the conversion starting at text[i] == '%'. False for anything not filled here.
bool readConversion(const std::string& text, std::size_t i, Conversion& out) {
    out.begin = i++;
    while (i < text.size() && std::string("-+ #0").find(text[i]) != std::string::npos) ++i;
    if (!readDigits(text, i)) return false;
    // A dot without digits is accepted, as printf reads it as precision 0.
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!readDigits(text, i)) return false;
    }
    const std::size_t lengthBegin = i;
    while (i < text.size() && std::string("hljzt").find(text[i]) != std::string::npos) ++i;
    // Any run of these letters is collected, even a senseless one such as "lh"; the cases below
    // decide whether it suits the letter.
    out.length = text.substr(lengthBegin, i - lengthBegin);
    if (i >= text.size()) return false;
    const char letter = text[i];
    out.end = i + 1;
    const std::string& length = out.length;
    const bool validIntegerLength = length.empty() || length == "hh" || length == "h" || length == "l" ||
                                    length == "ll" || length == "j" || length == "z" || length == "t";
    // The lengths h and hh still take an Int, because variadic arguments narrower than int are
    // promoted to int.
    const bool wide = !(length.empty() || length == "hh" || length == "h");
    switch (letter) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (!validIntegerLength) return false;
            out.letter = (letter == 'd' || letter == 'i') ? Letter::Signed : Letter::Unsigned;
            out.kind = wide ? ArgKind::Long : ArgKind::Int;
            return true;
        case 'c':
            // "%lc" would read a wide character type, which FormatArg does not carry.
            if (!length.empty()) return false;
            out.letter = Letter::Char;
            out.kind = ArgKind::Int;
            return true;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // An l changes nothing for a real in printf. "%Lf" would read a long double; its L is
            // not among the length letters above, so it ends in the default case.
            if (!(length.empty() || length == "l")) return false;
            out.letter = Letter::Real;
            out.kind = ArgKind::Double;
            return true;
        case 's':
        case '@':
            // "%ls" would make printf read the bytes of arg.text as wide characters.
            if (!length.empty()) return false;
            out.letter = Letter::Text;
            out.kind = ArgKind::String;
            return true;
        default:  // 'n', 'p', '*', '$', 'L' and everything unknown
            return false;
    }
}

// Appends the pieces in text order, joining "%%" into the literal around it: "Lv %d%%" gives the
// literal "Lv ", the conversion "%d" and the literal "%". On false, pieces may hold the part read
// so far.
bool splitText(const std::string& text, std::vector<Piece>& pieces) {
    std::string literal;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            literal += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            literal += '%';
            i += 2;
            continue;
        }
        Conversion conversion;
        if (!readConversion(text, i, conversion)) return false;
        if (!literal.empty()) pieces.push_back(Piece{true, std::move(literal), Conversion{}});
        // A moved-from string has no specified content, so it is emptied before being reused.
        literal.clear();
        std::string conversionText = text.substr(conversion.begin, conversion.end - conversion.begin);
        // The C library does not know "@", so the conversion is rewritten to read a C string.
        if (conversionText.back() == '@') conversionText.back() = 's';
        pieces.push_back(Piece{false, std::move(conversionText), conversion});
        i = conversion.end;
    }
    if (!literal.empty()) pieces.push_back(Piece{true, std::move(literal), Conversion{}});
    return true;
}

// Prints one value through one conversion. The format is only known at run time, so the compiler
// cannot check it: T must be exactly the type that conversion reads, which the callers ensure by
// casting.
template <typename T>
bool appendFormatted(std::string& out, const std::string& conversionText, T value) {
    char small[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // snprintf returns the full length needed even when it cuts the output. Up to 127 characters
    // fit beside the closing zero; from 128 on, the text is printed again into a block of the
    // right size.
    const int size = std::snprintf(small, sizeof small, conversionText.c_str(), value);
    if (size < 0) return false;
    if (static_cast<std::size_t>(size) < sizeof small) {
        out.append(small, static_cast<std::size_t>(size));
        return true;
    }
    std::vector<char> large(static_cast<std::size_t>(size) + 1);
    std::snprintf(large.data(), large.size(), conversionText.c_str(), value);
#pragma GCC diagnostic pop
    // Appending by length leaves out the closing zero, yet keeps a zero byte that "%c" itself
    // printed.
    out.append(large.data(), static_cast<std::size_t>(size));
    return true;
}

// The value travels as long long, but a variadic call must pass the very type the length names, so
// each length has its own cast. None, h and hh share int, and printf does the narrowing.
bool appendSigned(std::string& out, const Piece& piece, long long value) {
    const std::string& length = piece.conversion.length;
    if (length == "l") return appendFormatted(out, piece.text, static_cast<long>(value));
    if (length == "ll") return appendFormatted(out, piece.text, value);
    if (length == "j") return appendFormatted(out, piece.text, static_cast<intmax_t>(value));
    if (length == "z")
        return appendFormatted(out, piece.text, static_cast<std::make_signed_t<size_t>>(value));
    if (length == "t") return appendFormatted(out, piece.text, static_cast<ptrdiff_t>(value));
    return appendFormatted(out, piece.text, static_cast<int>(value));
}

// Negative values wrap to the width of the conversion: an Int of -1 prints as 4294967295 through
// "%u" with a 32-bit unsigned int.
bool appendUnsigned(std::string& out, const Piece& piece, long long value) {
    const std::string& length = piece.conversion.length;
    if (length == "l") return appendFormatted(out, piece.text, static_cast<unsigned long>(value));
    if (length == "ll") return appendFormatted(out, piece.text, static_cast<unsigned long long>(value));
    if (length == "j") return appendFormatted(out, piece.text, static_cast<uintmax_t>(value));
    if (length == "z") return appendFormatted(out, piece.text, static_cast<size_t>(value));
    if (length == "t") return appendFormatted(out, piece.text, static_cast<ptrdiff_t>(value));
    return appendFormatted(out, piece.text, static_cast<unsigned int>(value));
}

// Pieces whose kinds were checked against the arguments.
bool fill(const std::vector<Piece>& pieces, const std::vector<FormatArg>& args, std::string& out) {
    // Counts conversions only, since literals use up no argument. formatChecked has made sure
    // there are as many arguments as conversions, so the index stays in range.
    std::size_t next = 0;
    for (const Piece& piece : pieces) {
        if (piece.literal) {
            out += piece.text;
            continue;
        }
        const FormatArg& arg = args[next++];
        bool ok = false;
        switch (piece.conversion.letter) {
            case Letter::Signed:
                ok = appendSigned(out, piece, arg.integer);
                break;
            case Letter::Unsigned:
                ok = appendUnsigned(out, piece, arg.integer);
                break;
            case Letter::Char:
                ok = appendFormatted(out, piece.text, static_cast<int>(arg.integer));
                break;
            case Letter::Real:
                ok = appendFormatted(out, piece.text, arg.real);
                break;
            case Letter::Text:
                ok = appendFormatted(out, piece.text, arg.text.c_str());
                break;
        }
        if (!ok) return false;
    }
    return true;
}

std::vector<ArgKind> kindsOf(const std::vector<Piece>& pieces) {
    std::vector<ArgKind> kinds;
    for (const Piece& piece : pieces)
        if (!piece.literal) kinds.push_back(piece.conversion.kind);
    return kinds;
}

// A number that fits an int also fits a wider conversion; nothing else converts.
bool argumentsFit(const std::vector<ArgKind>& kinds, const std::vector<FormatArg>& args) {
    if (kinds.size() != args.size()) return false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == args[i].kind) continue;
        // The number is already held as long long, so widening loses nothing. A Long for an Int
        // conversion is refused, because the cast to int could cut it.
        if (kinds[i] == ArgKind::Long && args[i].kind == ArgKind::Int) continue;
        return false;
    }
    return true;
}

}  // namespace

// On false, kinds is left as the caller passed it.
bool conversionKinds(const std::string& text, std::vector<ArgKind>& kinds) {
    std::vector<Piece> pieces;
    if (!splitText(text, pieces)) return false;
    kinds = kindsOf(pieces);
    return true;
}

std::string formatChecked(const std::string& key, const std::string& defaultText,
                          const std::vector<FormatArg>& args) {
    std::vector<Piece> defaultPieces;
    // The default is checked first because it sets the standard: a found text with the same kinds
    // then fits the arguments too.
    if (!splitText(defaultText, defaultPieces) || !argumentsFit(kindsOf(defaultPieces), args)) {
        engine::log(engine::LogLevel::Error,
                    "formatLocalized: the arguments do not fit the default text of %s", key.c_str());
        return defaultText;
    }
    // An empty default lets a missing key show up as "".
    const std::string found = getLocalizedString(key, std::string());
    std::vector<Piece> foundPieces;
    // Kinds must be equal, in number and order. "%5u" may replace "%d", since both read an Int,
    // but "%ld" may not, even though argumentsFit would allow the widening.
    const bool useFound =
        !found.empty() && splitText(found, foundPieces) && kindsOf(foundPieces) == kindsOf(defaultPieces);
    std::string out;
    if (useFound && fill(foundPieces, args, out)) return out;
    // A failed fill may already have appended some pieces.
    out.clear();
    if (fill(defaultPieces, args, out)) return out;
    engine::log(engine::LogLevel::Error, "formatLocalized: the default text of %s cannot be filled",
                key.c_str());
    return defaultText;
}

}  // namespace i18n_detail
