#pragma once

#include <tuple>

#include "pvp/model/Field.h"

namespace model {
namespace base {

class GameObject {
public:
    virtual ~GameObject() = default;

    int getGid() const { return gid; }
    void setGid(int value) { gid = value; }

private:
    int gid = 0;
};

}  // namespace base

// The static type of every payload; a plain one, holding only `gid`, is a message object too.
class GameObject : public base::GameObject {};

template <>
struct Schema<GameObject> {
    static constexpr int typeId = 0;
    static constexpr auto fields =
        std::make_tuple(field(1, "gid", &base::GameObject::getGid, &base::GameObject::setGid));
};

}  // namespace model
