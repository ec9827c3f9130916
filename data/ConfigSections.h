#pragma once

#include <string>
#include <vector>

namespace orn {
class OrnASObject;
}
class GameConfig;

// One section of the configuration packet and the row class that reads it.
struct ConfigSection {
    const char* name;
    // Builds one row of the section's table.
    GameConfig* (*generate)(const orn::OrnASObject* row);
    // The keys the row class reads, in reading order ("gid" among them where it is read).
    std::vector<std::string> (*keys)();
};

// The thirty-five sections, in the order the registry reads them.
const std::vector<ConfigSection>& configSections();
// Null for a name that is not a section.
const ConfigSection* findConfigSection(const std::string& name);

// Carried by the packet, read and dropped.
constexpr const char* kCardlistSection = "CardlistConfig";
