#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

// A holder of at most one value of any copyable type. Lookups match the exact held type only:
// asking for a base class, a derived class or a const-qualified variant finds nothing, and a miss
// is answered with an empty value, never an exception.
class any {
public:
    class placeholder {
    public:
        virtual ~placeholder() {}
        virtual const std::type_info& type() const = 0;
        virtual placeholder* clone() const = 0;
    };

    template <typename T>
    class holder : public placeholder {
    public:
        explicit holder(const T& value) : held(value) {}
        explicit holder(T&& value) : held(std::move(value)) {}
        const std::type_info& type() const override { return typeid(T); }
        placeholder* clone() const override { return new holder(held); }

        T held;
    };

    any() noexcept : content(nullptr) {}

    template <typename T, typename = std::enable_if_t<!std::is_same<std::decay_t<T>, any>::value>>
    any(T&& value) : content(new holder<std::decay_t<T>>(std::forward<T>(value))) {}  // NOLINT: implicit

    any(const any& other) : content(other.content ? other.content->clone() : nullptr) {}
    any(any&& other) noexcept : content(other.content) { other.content = nullptr; }
    ~any() { delete content; }

    any& operator=(const any& other) {
        any(other).swap(*this);
        return *this;
    }

    // Takes over the other's holder and leaves the other empty; our former holder is destroyed.
    any& operator=(any&& other) noexcept {
        if (this != &other) {
            placeholder* old = content;
            content = other.content;
            other.content = nullptr;
            delete old;
        }
        return *this;
    }

    template <typename T, typename = std::enable_if_t<!std::is_same<std::decay_t<T>, any>::value>>
    any& operator=(T&& value) {
        any(std::forward<T>(value)).swap(*this);
        return *this;
    }

    any& swap(any& other) noexcept {
        std::swap(content, other.content);
        return *this;
    }

    bool empty() const noexcept { return content == nullptr; }
    const std::type_info& type() const noexcept { return content ? content->type() : typeid(void); }

private:
    template <typename T>
    friend T* any_cast(any* operand) noexcept;

    placeholder* content;
};

// Pointer form: the held value when its type is exactly T, else null.
template <typename T>
T* any_cast(any* operand) noexcept {
    if (operand == nullptr || operand->type() != typeid(T)) return nullptr;
    // Only holder<T> holds a T, so this cast cannot fail once the types match; it keeps the
    // compiler from following a path that reads another holder as this one.
    auto* held = dynamic_cast<any::holder<T>*>(operand->content);
    return held ? &held->held : nullptr;
}

template <typename T>
const T* any_cast(const any* operand) noexcept {
    return any_cast<T>(const_cast<any*>(operand));
}

// Value form: a copy of the held value when its type is exactly T, else an empty T.
template <typename T>
T any_cast(const any& operand) {
    static_assert(!std::is_reference<T>::value, "any_cast returns values; use the pointer form");
    const T* held = any_cast<T>(&operand);
    return held ? *held : T();
}
