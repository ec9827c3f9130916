#pragma once

#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace engine {

// The key-value settings store: one JSON object in "UserDefault.json" of the writable directory, read
// on first use and written (mode 0600, atomically) on flush. Readers convert between the stored kinds:
// a number stored as text reads as that number (leading-number rule), a number reads as text in its
// decimal form. A file that cannot be read or parsed is renamed to "UserDefault.json.corrupt" and the
// store starts empty. Values may be credentials: they are never logged. Main thread only.
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.json";
    static constexpr const char* kCorruptSuffix = ".corrupt";

    static UserDefault& getInstance();
    // Drops everything not flushed; the file is read again on next use (tests, and a new store).
    static void resetInstance();

    std::string getStringForKey(const std::string& key, const std::string& defaultValue = std::string());
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);

    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setDoubleForKey(const std::string& key, double value);
    void setFloatForKey(const std::string& key, float value);
    void setBoolForKey(const std::string& key, bool value);

    // Writes every value; false when the file could not be replaced (the old one is then untouched).
    bool flush();

    // Where the store reads and writes ("" while no writable path is set).
    std::string getFilePath() const;

private:
    UserDefault();
    ~UserDefault();
    void ensureLoaded();
    const Json::Value* find(const std::string& key);

    std::unique_ptr<Json::Value> values_;
    std::string path_;
    bool loaded_ = false;
};

}  // namespace engine
