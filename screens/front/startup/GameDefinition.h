#pragma once

#include <string>

namespace engine {
class Dictionary;
class Object;
}  // namespace engine

// The game definition comes from outside: its addresses and page paths are checked before the game
// state sees them.
namespace game_definition {

// The definition's file name, resolved in the data directory.
constexpr const char* kFileName = "quastel_en.plist";
// The build's definition address; the setting of this name overrides it.
constexpr const char* kAddressSetting = "GAME_DEFINITION_URL";
std::string definitionAddress();

// An absolute address: http or https, with a host, no control characters or white space.
bool isWebAddress(const std::string& address);
// A page path: relative (no scheme, no leading "/", no ".." segment), no control characters.
bool isRelativePage(const std::string& path);

// A checked copy of a parsed definition (autoreleased), or null when it cannot be used: the root is
// no dictionary, or "gameserver" is no array whose entry 0 is a dictionary. Each address or page
// that fails its check is logged (by key, never by value) and left out of the copy, so that service
// or page stays empty; server entries are copied likewise.
engine::Dictionary* checked(engine::Object* root);

// Reads and checks the definition at `path` (null with a log line when it cannot be used).
engine::Dictionary* readChecked(const std::string& path);

}  // namespace game_definition
