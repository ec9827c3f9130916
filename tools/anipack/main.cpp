// Writes movie-clip packages from readable JSON sources, and prints what the game loads from one.
//
//   anipack --src SOURCE.json --out FILE     writes the package (and a paired texture beside it)
//   anipack --dump FILE                      prints the model the game's reader loads
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "tools/anipack/AniSource.h"

int main(int argc, char** argv) {
    engine::markMainThread();
    std::string src, out, dump;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--src"))
            src = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--dump"))
            dump = argv[i + 1];
    }
    if (argc % 2 == 0 || (dump.empty() && (src.empty() || out.empty()))) {
        std::fprintf(stderr, "usage: anipack --src SOURCE.json --out FILE | anipack --dump FILE\n");
        return 2;
    }
    std::string error;
    if (!dump.empty()) {
        std::string text;
        bool ok = anipack::dumpFile(dump, text, error);
        engine::AutoreleasePool::getInstance().drain();
        if (!ok) {
            std::fprintf(stderr, "anipack: %s\n", error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    anipack::Package package;
    if (!anipack::readSourceFile(src, package, error) || !anipack::writePackage(package, out, error)) {
        std::fprintf(stderr, "anipack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
