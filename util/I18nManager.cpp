#include "util/I18nManager.h"

std::string getLocalizedString(const char* key, const char* defaultText) {
    (void)key;
    return defaultText ? defaultText : "";
}

std::string getLocalizedString(const std::string& key, const std::string& defaultText) {
    return getLocalizedString(key.c_str(), defaultText.c_str());
}

namespace i18n_detail {

std::string printfForm(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            out += '%';
            out += text[i + 1] == '@' ? 's' : text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace i18n_detail
