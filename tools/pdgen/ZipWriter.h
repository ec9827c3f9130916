#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pdgen {

// A zip archive of the entries, deflated, in the order given, built in memory with minizip's
// writer. Entries carry no time stamp, so the same entries always give the same bytes. Empty when
// minizip refuses.
std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace pdgen
