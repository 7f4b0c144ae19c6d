// JSON text to a document, the two ways the engine reads it.
//
// Every file goes through parseJsonText (level_json.h), which tries the plain reader first and
// hands anything it does not take to the checking parse, so a file's problems are always told by
// the checking parse alone.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/level_json.h"

namespace trap {

// Reads JSON text that is plainly valid in one pass and builds exactly the document
// nlohmann::json::parse builds from it: non-negative integers as number_unsigned, negative ones as
// number_integer, anything with a fraction or an exponent (or an integer out of its type's range)
// as number_float with the correctly rounded double; strings with their escapes (surrogate pairs
// included) as UTF-8; a UTF-8 byte order mark at the start skipped; whitespace is space, tab, LF
// and CR; nothing but whitespace after the value. Returns nullopt for everything else: a syntax
// error, a control character or invalid UTF-8 in a string, a number out of range of a double, and
// also a key written twice in one object, which the checking parse reports. Nesting depth costs
// heap, never stack.
[[nodiscard]] std::optional<nlohmann::json> readPlainJson(const std::string& text);

// Parses through nlohmann's parser with a handler that builds the same document and also reports
// every key written twice in one object (JSON pointer, in file order). On failure reports
// "malformed JSON at line L, column C: ..." and returns nullopt.
std::optional<nlohmann::json> parseJsonChecked(const std::string& text, const std::string& file, Problems& p);

}  // namespace trap
