#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/scene/Node.h"

// The layout-file reader's loaders: a class name to a factory of that node. It reads no files; a
// layout reader, when one comes, asks it for the custom classes.
class NodeLoaderRegistry {
public:
    using Factory = std::function<engine::Node*()>;

    static NodeLoaderRegistry& getInstance();

    // A name registered again replaces its factory.
    void registerLoader(const std::string& className, Factory factory);
    bool hasLoader(const std::string& className) const;
    // A new node (autoreleased), or null for a class nobody registered.
    engine::Node* createNode(const std::string& className) const;
    std::size_t size() const { return loaders_.size(); }
    void clear() { loaders_.clear(); }

private:
    std::map<std::string, Factory> loaders_;
};
