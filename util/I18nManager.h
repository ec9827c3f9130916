#pragma once

#include <map>
#include <string>
#include <type_traits>
#include <vector>

// Languages of the settings screen; the index also names the strings file of that language.
enum LanguageEnum {
    kLanguageDefault = 0,
    kLanguageCN = 1,
    kLanguageTW = 2,
    kLanguageJP = 3,
    kLanguageES = 4,
    kLanguageFR = 5,
    kLanguageGE = 6,
    kLanguageIT = 7,
    kLanguageKR = 8,
    kLanguagePU = 9,
};

namespace orn {

// The table of localised texts, read from a strings file of the engine's resources on first use.
// Main thread only.
class I18nManager {
public:
    static constexpr const char* kLanguageSetting = "Zurvane_Language";
    static constexpr int kLanguageCount = 10;

    static I18nManager* instance();
    // Forgets the table and the language, as at process start (tests).
    static void resetForTesting();

    // Reads the stored language and loads the table.
    void initialize();
    // Reads the file of DefaultLanguage (not of `language`): while it cannot be read the table stays
    // as it was and the next lookup tries again. True when the file was read.
    bool loadLocalString(int language);
    // The key's text with every backslash-n pair turned into a line break; "" when absent.
    std::string getLocalStringByKey(const std::string& key);
    // Only once the table is loaded.
    void setLocalStringByKey(const std::string& key, const std::string& text);
    int getCurLanguage() const;
    // Stored, not applied: the table in memory stays until the next start. Above 10, or the current
    // language, is ignored.
    void setCurLanguage(int language);
    bool isLoaded() const { return loaded_; }

    // The strings file of a language index; null outside the table.
    static const char* languageFile(int language);
    // One entry per line: "key"="text"; . Later duplicates win; lines that do not fit are skipped.
    static std::map<std::string, std::string> parseStrings(const std::string& bytes);

    // Chooses the file read; nothing in the game changes it.
    static int DefaultLanguage;

private:
    I18nManager() = default;

    bool loaded_ = false;
    static int m_nGameLanguage;
    static std::map<std::string, std::string> m_stringMap;
};

}  // namespace orn

// The key's text, or the default when the key has no non-empty text.
std::string getLocalizedString(const char* key, const char* defaultText);
std::string getLocalizedString(const std::string& key, const std::string& defaultText);

namespace i18n_detail {

enum class ArgKind { Int, Long, Double, String };

struct FormatArg {
    ArgKind kind = ArgKind::Int;
    long long integer = 0;
    double real = 0.0;
    std::string text;
};

template <typename T>
FormatArg toFormatArg(const T& value) {
    using U = std::decay_t<T>;
    FormatArg arg;
    if constexpr (std::is_enum_v<U>) {
        arg.integer = static_cast<long long>(value);
    } else if constexpr (std::is_integral_v<U>) {
        arg.kind = sizeof(U) <= sizeof(int) ? ArgKind::Int : ArgKind::Long;
        arg.integer = static_cast<long long>(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        arg.kind = ArgKind::Double;
        arg.real = static_cast<double>(value);
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        arg.kind = ArgKind::String;
        if (value) arg.text = value;
    } else if constexpr (std::is_same_v<U, std::string>) {
        arg.kind = ArgKind::String;
        arg.text = value;
    } else {
        static_assert(std::is_same_v<U, void>, "formatLocalized takes numbers and texts only");
    }
    return arg;
}

// The whole rule of formatLocalized over arguments already read.
std::string formatChecked(const std::string& key, const std::string& defaultText,
                          const std::vector<FormatArg>& args);

// The argument kinds a text's conversions read, in order; false when the text holds a conversion
// this formatter does not fill ("%n", "*", "$", an unknown letter, a stray "%").
bool conversionKinds(const std::string& text, std::vector<ArgKind>& kinds);

}  // namespace i18n_detail

// Fills a localised text with numbers and names. The text may come from a file the resource server
// replaces, so it is only filled when its conversions read the same kinds of argument as the built-in
// default's ("%@" reads a text); otherwise the default is filled. Arguments that do not fit the
// default are a programming error: logged, and the default comes back unfilled.
template <typename... Args>
std::string formatLocalized(const std::string& key, const std::string& defaultText, Args... args) {
    std::vector<i18n_detail::FormatArg> list;
    list.reserve(sizeof...(Args));
    (list.push_back(i18n_detail::toFormatArg(args)), ...);
    return i18n_detail::formatChecked(key, defaultText, list);
}
