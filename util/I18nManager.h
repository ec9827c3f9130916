#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Localised texts by key. Until the strings table is loaded every lookup gives its default text.
std::string getLocalizedString(const char* key, const char* defaultText);
std::string getLocalizedString(const std::string& key, const std::string& defaultText);

namespace i18n_detail {
// The built-in default with "%@" read as "%s", the form printf understands.
std::string printfForm(const std::string& text);
}  // namespace i18n_detail

// Localised texts may come from a file the resource server replaces, so they are never used as
// printf formats on trust: only the built-in default (written at the call site) is filled with the
// arguments. The arguments must be numbers or C strings.
template <typename... Args>
std::string formatLocalized(const std::string& key, const std::string& defaultText, Args... args) {
    (void)key;
    if constexpr (sizeof...(Args) == 0) {
        return defaultText;
    } else {
        const std::string format = i18n_detail::printfForm(defaultText);
        const int size = std::snprintf(nullptr, 0, format.c_str(), args...);
        if (size <= 0) return std::string();
        std::vector<char> text(static_cast<std::size_t>(size) + 1);
        std::snprintf(text.data(), text.size(), format.c_str(), args...);
        return std::string(text.data(), static_cast<std::size_t>(size));
    }
}
