#pragma once

#include <string>

// A web-page address that the host's cache cannot serve stale: the address, the query text (for
// example "?t="), then the current server time (`GameData::now`) as a single-precision float in "%f".
// The address is taken as it stands: one that already carries a query gets a second "?".
std::string timeQueryUrl(const std::string& address, const std::string& query);
