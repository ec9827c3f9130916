#include "net/QFResourceCenter.h"

#include "engine/platform/FileUtils.h"

QFResourceCenter* QFResourceCenter::sharedInstance() {
    static QFResourceCenter* instance = new QFResourceCenter();
    return instance;
}

void QFResourceCenter::loadResource(const std::string& name, int /*mode*/, const LoadCallback& callback,
                                    engine::Object* /*owner*/) {
    std::string path;
    {
        std::lock_guard<std::mutex> waiting(lockB_);
        std::lock_guard<std::mutex> manifest(lockA_);
        path = engine::FileUtils::getInstance().fullPathForFilename(name);
    }
    // Called outside the locks: a callback may ask for more files.
    if (callback) callback(path, 0, false);
}
