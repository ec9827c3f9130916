/*
 * Keeps one table, shared by the whole program, from class names to factories; registerLoader
 * fills it and createNode looks a name up and runs its factory.
 */
#include "ui/kit/NodeLoaderRegistry.h"

#include "engine/base/Log.h"

NodeLoaderRegistry& NodeLoaderRegistry::getInstance() {
    static NodeLoaderRegistry instance;
    return instance;
}

void NodeLoaderRegistry::registerLoader(const std::string& className, Factory factory) {
    loaders_[className] = std::move(factory);
}

bool NodeLoaderRegistry::hasLoader(const std::string& className) const {
    return loaders_.count(className) != 0;
}

engine::Node* NodeLoaderRegistry::createNode(const std::string& className) const {
    auto it = loaders_.find(className);
    if (it == loaders_.end()) {
        engine::log(engine::LogLevel::Warning, "no node loader for %s", className.c_str());
        return nullptr;
    }
    // The factory must hold a callable: an empty std::function throws when called.
    return it->second();
}
