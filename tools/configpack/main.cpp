// Builds the configuration packet from its readable sources, or prints a packet in the source form.
//
//   configpack --src <dir> --out <packet> [--key <hex>]
//   configpack --dump <packet> [--key <hex>]
//
// The key defaults to the game's built-in configuration key; it is never printed.

#include <json/json.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "data/ConfigPacket.h"
#include "engine/base/Object.h"
#include "tools/configpack/ConfigSource.h"
#include "util/Keys.h"

namespace {

// Exit status 2 marks a wrong command line, as opposed to 1 from failWith for work that was
// started and failed.
int usage() {
    std::cerr << "usage: configpack --src <dir> --out <packet> [--key <hex>]\n"
                 "       configpack --dump <packet> [--key <hex>]\n";
    return 2;
}

// Returns the exit status, so a caller can report and leave in one statement.
int failWith(const std::string& message) {
    std::cerr << "configpack: " << message << "\n";
    return 1;
}

// Runs read, encode and write in that order, each step only after the one before it succeeded, so
// faulty sources leave an existing output file as it was. The body is autoreleased and needs no
// release here.
int build(const std::string& source, const std::string& output, const xxtea::Key& key) {
    std::string error;
    orn::OrnASObject* body = configpack::readSources(source, error);
    if (!body) return failWith(error);
    const std::string bytes = ConfigPacket::encode(body, key, &error);
    // encode signals failure by an empty result, with the reason in error; writing it out would
    // replace a packet with an empty file.
    if (bytes.empty()) return failWith(source + ": " + error);
    if (!configpack::writePacket(output, bytes, error)) return failWith(error);
    return 0;
}

int dump(const std::string& packet, const xxtea::Key& key) {
    std::ifstream in(packet, std::ios::binary);
    if (!in) return failWith(packet + ": cannot be read");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    orn::OrnASObject* body = ConfigPacket::decode(bytes, key, &error);
    if (!body) return failWith(packet + ": " + error);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    std::cout << Json::writeString(writer, configpack::bodyToSources(body)) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::markMainThread();
    std::string source, output, packet;
    std::optional<xxtea::Key> key = keys::defaultConfigKey();
    for (int i = 1; i < argc; ++i) {
        // An option in last place has no value to take, so it matches no branch below and ends in
        // the usage text.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--src") && hasValue) {
            source = argv[++i];
        } else if (!std::strcmp(argv[i], "--out") && hasValue) {
            output = argv[++i];
        } else if (!std::strcmp(argv[i], "--dump") && hasValue) {
            packet = argv[++i];
        } else if (!std::strcmp(argv[i], "--key") && hasValue) {
            // Replaces the default key. A value that does not parse stops the run here, before any
            // file is touched, and the message does not repeat what was typed.
            key = keys::parseKey(argv[++i]);
            if (!key) return failWith("--key must be 32 hexadecimal digits");
        } else {
            return usage();
        }
    }
    int status;
    // Exactly one mode must be complete: --dump alone, or --src together with --out. Mixing them,
    // or giving one of the pair, prints the usage.
    if (!packet.empty() && source.empty() && output.empty())
        status = dump(packet, *key);
    else if (packet.empty() && !source.empty() && !output.empty())
        status = build(source, output, *key);
    else
        status = usage();
    // Frees the object tree the run autoreleased, which had to stay alive until build or dump was
    // done with it.
    engine::AutoreleasePool::getInstance().drain();
    return status;
}
