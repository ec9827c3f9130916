#pragma once

#include <memory>
#include <utility>
#include <vector>

// One entry of a message class's field table: the codec field number, the member's name and its
// accessors. The member's kind is the accessor type T. The table's order is the order in which
// the codec writes and reads the fields, which differs from the field-number order.
namespace model {

// Every list member of the model: shared with whoever set or got it.
using IntList = std::shared_ptr<std::vector<int>>;

template <class C, class T>
struct Field {
    int number;
    const char* name;
    T (C::*get)() const;
    void (C::*set)(T);
};

template <class C, class T>
constexpr Field<C, T> field(int number, const char* name, T (C::*get)() const, void (C::*set)(T)) {
    return Field<C, T>{number, name, get, set};
}

// Specialised by every message class: `typeId` (the number written ahead of its block) and
// `fields` (its field table, a tuple of Field).
template <class X>
struct Schema;

}  // namespace model

// Declares one member of a message class with its getter and setter. The member starts at its
// type's empty value: 0, 0.0, the empty string or a null pointer.
#define MODEL_MEMBER(Type, member, Member) \
public:                                    \
    Type get##Member() const {             \
        return member;                     \
    }                                      \
    void set##Member(Type value) {         \
        member = std::move(value);         \
    }                                      \
                                           \
private:                                   \
    Type member {}
