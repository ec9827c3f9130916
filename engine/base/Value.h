#pragma once

#include <string>

#include "engine/base/Object.h"

namespace engine {

// Boxed text. Numbers are read with the C library's leading-number rule in the "C" locale:
// leading white space skipped, reading stops at the first character that cannot continue the number,
// 0 when there is none.
class String : public Object {
public:
    static String* create(const std::string& text);
    static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static String* createWithData(const unsigned char* data, std::size_t length);

    const std::string& getString() const { return text_; }
    const char* getCString() const { return text_.c_str(); }
    std::size_t length() const { return text_.size(); }
    void setString(const std::string& text) { text_ = text; }

    int intValue() const;  // saturates at the int range
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for "", "0" and "false"; true otherwise.
    bool boolValue() const;

    bool isEqual(const String* other) const { return other && other->text_ == text_; }
    int compare(const char* text) const { return text_.compare(text ? text : ""); }

    bool init(const std::string& text) {
        text_ = text;
        return true;
    }

private:
    std::string text_;
};

// The leading-number rules of String, for callers that hold plain text.
int parseLeadingInt(const char* text);
float parseLeadingFloat(const char* text);
double parseLeadingDouble(const char* text);

template <typename T>
class Boxed : public Object {
public:
    static Boxed* create(T value) {
        auto* box = new Boxed();
        box->value_ = value;
        box->autorelease();
        return box;
    }
    T getValue() const { return value_; }
    void setValue(T value) { value_ = value; }

private:
    T value_{};
};

using Integer = Boxed<int>;
using Float = Boxed<float>;
using Double = Boxed<double>;
using Bool = Boxed<bool>;

}  // namespace engine
