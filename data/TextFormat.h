#pragma once

#include <string>

// Keys and paths of table rows ("heroConfig:name:%d", "var/hero/head/%d.png"); formats are literals.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The localised text of a row key made from a pattern and the row id; the key is its own default.
std::string rowText(const char* pattern, int id);
