#pragma once

// The one generator of configuration-like packets for the benchmarks: sections named after row
// classes, each an object of rows keyed by their id in decimal, written with the game's own writer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/ConfigSections.h"
#include "net/amf/OrnAMFCodec.h"
#include "net/amf/OrnAMFMessage.h"
#include "net/amf/OrnASObject.h"

namespace bench_support {

struct ConfigPacketShape {
    int tables = 35;
    int rows = 1000;
    int members = 20;
    // Name the tables after the registry's sections and their rows' members after the keys each row
    // class reads, so the packet also exercises building the registry.
    bool realSections = false;
};

// A packet of mixed integers, doubles and short texts; the same bytes for the same shape.
inline std::string makeConfigPacket(const ConfigPacketShape& shape) {
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    char tableName[32], rowKey[16], memberName[64];
    orn::OrnASObject* sections =
        orn::OrnASObject::objectWithoutClassName(static_cast<unsigned>(shape.tables));
    for (int t = 0; t < shape.tables; ++t) {
        const ConfigSection* section = nullptr;
        if (shape.realSections) {
            section = &configSections()[static_cast<std::size_t>(t) % configSections().size()];
            std::snprintf(tableName, sizeof(tableName), "%s", section->name);
        } else {
            std::snprintf(tableName, sizeof(tableName), "Table%02dConfig", t);
        }
        const std::vector<std::string> keys = section && section->keys ? section->keys() : std::vector<std::string>();
        orn::OrnASObject* table = orn::OrnASObject::objectWithoutClassName(static_cast<unsigned>(shape.rows));
        orn::setValueKey(table, tableName);
        for (int r = 0; r < shape.rows; ++r) {
            orn::OrnASObject* row =
                orn::OrnASObject::objectWithClassname(tableName, static_cast<unsigned>(shape.members));
            std::snprintf(rowKey, sizeof(rowKey), "%d", 1000 + r);
            orn::setValueKey(row, rowKey);
            const int members =
                keys.empty() ? shape.members : std::min(shape.members, static_cast<int>(keys.size()));
            for (int m = 0; m < members; ++m) {
                orn::OrnASObject* value;
                switch (m % 3) {
                    case 0:
                        value = orn::OrnASObject::objectWithInt(static_cast<int>(next()) - 1000);
                        break;
                    case 1:
                        value = orn::OrnASObject::objectWithInt(0);
                        value->setValue<double>(next() / 64.0, 0);
                        break;
                    default: {
                        char text[16];
                        std::snprintf(text, sizeof(text), "t%u", next() % 5000);
                        value = orn::OrnASObject::objectWithString(text, orn::kStringLength);
                    }
                }
                if (!keys.empty())
                    std::snprintf(memberName, sizeof(memberName), "%s",
                                  keys[static_cast<std::size_t>(m)].c_str());
                else
                    std::snprintf(memberName, sizeof(memberName), "member%02d", m);
                orn::setValueKey(value, memberName);
                orn::appendAmfArgument(row, value);
            }
            orn::appendAmfArgument(table, row);
        }
        orn::appendAmfArgument(sections, table);
    }
    orn::OrnAMFMessage* message = orn::OrnAMFMessage::create();
    message->addBody(orn::OrnAMFMessageBody::messageBodyWithTarget("GameConfig", 1, sections));
    orn::OrnAMFCodec* codec = orn::OrnAMFCodec::create();
    if (!codec->inputMessage(message)) return std::string();
    std::string bytes(reinterpret_cast<const char*>(codec->data()), codec->length());
    engine::AutoreleasePool::getInstance().drain();
    return bytes;
}

}  // namespace bench_support
