/*
 * Loads, converts and saves the settings held in one JSON object shared through a single instance.
 * Getters go through find and setters through ensureLoaded, so the file is read at the first
 * access of either kind and memory is used from then on. Setters change memory alone; flush is the
 * step that writes to disk. The path is fixed at loading and stays in use until resetInstance.
 */
#include "engine/platform/UserDefault.h"

#include <json/json.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"

namespace engine {

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

// The instance itself survives, so references to it stay valid. Clearing loaded_ is what makes the
// next access work out the path and read the file again.
void UserDefault::resetInstance() {
    UserDefault& instance = getInstance();
    *instance.values_ = Json::Value(Json::objectValue);
    instance.path_.clear();
    instance.loaded_ = false;
}

UserDefault::UserDefault() : values_(std::make_unique<Json::Value>(Json::objectValue)) {}

// Defined here because the header only forward-declares Json::Value, and unique_ptr needs the
// complete type to delete it.
UserDefault::~UserDefault() = default;

// Before loading, the path is worked out afresh on each call; afterwards the remembered one is
// returned, even if the writable path has changed since.
std::string UserDefault::getFilePath() const {
    if (loaded_) return path_;
    std::string directory = FileUtils::getInstance().getWritablePath();
    return directory.empty() ? std::string() : directory + kFileName;
}

void UserDefault::ensureLoaded() {
    if (loaded_) return;
    path_ = getFilePath();
    // Set before anything can fail, so a missing or damaged file is dealt with once and not again
    // at every access.
    loaded_ = true;
    *values_ = Json::Value(Json::objectValue);
    if (path_.empty()) return;

    struct stat info;
    if (::stat(path_.c_str(), &info) != 0) return;  // first start: nothing stored yet

    std::string reason;
    auto bytes = FileUtils::getInstance().getFileData(path_);
    if (!bytes) {
        reason = "cannot be read";
    } else {
        Json::CharReaderBuilder builder;
        Json::CharReaderBuilder::strictMode(&builder.settings_);
        // Caps the nesting the parser accepts, which bounds its recursion on a damaged file.
        builder.settings_["stackLimit"] = 64;
        Json::Value root;
        if (!parseJsonText(builder, std::string(bytes->begin(), bytes->end()), root)) {
            reason = "is not valid JSON";
        } else if (!root.isObject()) {
            reason = "does not hold an object";
        } else {
            *values_ = std::move(root);
            return;
        }
    }
    // Kept for inspection instead of being overwritten by the next flush.
    std::string aside = path_ + kCorruptSuffix;
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        log(LogLevel::Error, "settings file %s %s; kept aside as %s, starting empty", path_.c_str(),
            reason.c_str(), aside.c_str());
    } else {
        log(LogLevel::Error, "settings file %s %s and could not be kept aside; starting empty", path_.c_str(),
            reason.c_str());
    }
}

// Null, arrays and objects count as absent, so getters return their default for them. The pointer
// refers into values_ and must not be kept across a set or a reset.
const Json::Value* UserDefault::find(const std::string& key) {
    ensureLoaded();
    const Json::Value* value = values_->find(key.data(), key.data() + key.size());
    if (!value || value->isNull() || value->isArray() || value->isObject()) return nullptr;
    return value;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Json::Value* value = find(key);
    return value ? value->asString() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Json::Value* value = find(key);
    if (!value) return defaultValue;
    if (value->isString()) return parseLeadingInt(value->asCString());
    if (value->isBool()) return value->asBool() ? 1 : 0;
    // Holds for whole numbers in the int range; 2.5 or 3000000000 goes on to the conversion below.
    if (value->isInt()) return value->asInt();
    // Other numbers truncate toward zero, saturating at the int range.
    double number = value->asDouble();
    if (std::isnan(number)) return defaultValue;
    // The limits are tested before the cast because casting an out-of-range double to int is
    // undefined. 3000000000 gives INT_MAX, and -2.7 passes both tests and gives -2.
    if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(number);
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const Json::Value* value = find(key);
    if (!value) return defaultValue;
    if (value->isString()) return parseLeadingDouble(value->asCString());
    if (value->isBool()) return value->asBool() ? 1.0 : 0.0;
    return value->asDouble();
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const Json::Value* value = find(key);
    if (!value) return defaultValue;
    if (value->isString()) return parseLeadingFloat(value->asCString());
    if (value->isBool()) return value->asBool() ? 1.0f : 0.0f;
    return static_cast<float>(value->asDouble());
}

// Text is false when empty, "0" or "false", compared exactly, so "False" and "0.0" read as true.
// Numbers are true unless zero.
bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Json::Value* value = find(key);
    if (!value) return defaultValue;
    if (value->isString()) {
        std::string text = value->asString();
        return !(text.empty() || text == "0" || text == "false");
    }
    if (value->isBool()) return value->asBool();
    return value->asDouble() != 0.0;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    ensureLoaded();
    (*values_)[key] = value;
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    ensureLoaded();
    (*values_)[key] = value;
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    ensureLoaded();
    (*values_)[key] = value;
}

// Widening to double is exact, so reading the value back as a float gives the same number.
void UserDefault::setFloatForKey(const std::string& key, float value) {
    ensureLoaded();
    (*values_)[key] = static_cast<double>(value);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    ensureLoaded();
    (*values_)[key] = value;
}

bool UserDefault::flush() {
    // Loading first keeps a flush without any earlier access from replacing the stored settings
    // with an empty object.
    ensureLoaded();
    if (path_.empty()) {
        log(LogLevel::Error, "settings not saved: no writable path");
        return false;
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::string text = Json::writeString(builder, *values_);
    text += '\n';
    if (!FileUtils::writeFileAtomically(path_, text, 0600)) {
        log(LogLevel::Error, "settings not saved to %s", path_.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
