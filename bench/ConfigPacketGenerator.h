#pragma once

// The one generator of configuration packets for the benchmarks, shaped like the game's: the
// thirty-five sections in reading order, rows keyed by their id in decimal, each table carrying the
// keys its reader reads (lists where the tables hold lists, the 161-key SystemConfig row). The same
// bytes for the same row count.

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "data/ConfigSections.h"
#include "engine/base/Object.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "net/amf/OrnASObject.h"

namespace bench_support {

inline orn::OrnASObject* benchNumber(int value, bool real) {
    orn::OrnASObject* node = orn::OrnASObject::objectWithInt(value);
    if (real) node->setValue<double>(value / 8.0, 0);
    return node;
}

// The first body of a packet with about `totalRows` rows; the same tree for the same count.
inline orn::OrnASObject* makeGameConfigBody(int totalRows) {
    const std::set<std::string> floatLists{"values", "skillValues", "equipValues"};
    const std::set<std::string> intLists{"maxExp", "expAsMaterial"};
    const auto& sections = configSections();
    const int perSection = totalRows / static_cast<int>(sections.size());
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    orn::OrnASObject* body = orn::OrnASObject::objectWithoutClassName(static_cast<unsigned>(sections.size()));
    char key[32];
    for (const ConfigSection& section : sections) {
        const bool system = std::string(section.name) == "SystemConfig";
        const int rows = system ? 1 : perSection;
        orn::OrnASObject* table = orn::OrnASObject::objectWithoutClassName(static_cast<unsigned>(rows));
        orn::setValueKey(table, section.name);
        for (int r = 0; r < rows; ++r) {
            const int gid = system ? 1 : 1000 + r;
            orn::OrnASObject* row = orn::OrnASObject::objectWithoutClassName(16);
            std::snprintf(key, sizeof(key), "%d", gid);
            orn::setValueKey(row, key);
            auto add = [row](const std::string& name, orn::OrnASObject* value) {
                orn::setValueKey(value, name.c_str());
                orn::appendAmfArgument(row, value);
            };
            add("gid", orn::OrnASObject::objectWithInt(gid));
            for (const std::string& name : section.keys()) {
                if (name == "gid") continue;
                if (floatLists.count(name) || intLists.count(name)) {
                    const int length = name == "values"        ? 10
                                       : name == "equipValues" ? 4
                                       : name == "skillValues" ? 1
                                                               : 5;
                    orn::OrnASObject* list = orn::OrnASObject::objectArrayWithCapacity(length);
                    for (int i = 0; i < length; ++i)
                        orn::appendAmfArgument(list, benchNumber(next() % 400, floatLists.count(name) != 0));
                    add(name, list);
                } else {
                    add(name, benchNumber(next() % 2000, next() % 4 == 0));
                }
            }
            orn::appendAmfArgument(table, row);
        }
        orn::appendAmfArgument(body, table);
    }
    return body;
}

// The packet's AMF bytes (before compression and cipher), written with the game's own writer.
inline std::string makeConfigPacket(int totalRows) {
    orn::OrnAMFMessage* message = orn::OrnAMFMessage::create();
    message->addBody(
        orn::OrnAMFMessageBody::messageBodyWithTarget("GameConfig", 1, makeGameConfigBody(totalRows)));
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->inputMessage(message)) return std::string();
    std::string bytes(reinterpret_cast<const char*>(codec->data()), codec->length());
    engine::AutoreleasePool::getInstance().drain();
    return bytes;
}

}  // namespace bench_support
