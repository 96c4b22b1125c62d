// UTF-8 as the standard defines it, the strict way: no overlong forms, no surrogates, nothing
// past U+10FFFF. Text from outside (a file, a server's answer, a path) is checked with it before
// it reaches what only takes UTF-8 (a JSON body, a message box, a font).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ro {

// One code point from the front of `text`, which it leaves after it; nothing (and `text` as it
// was) for a malformed sequence or an empty text.
std::optional<char32_t> popCodePoint(std::string_view& text);

// Where the first byte is that does not belong to well-formed UTF-8; nothing when all is.
std::optional<std::size_t> firstBadUtf8(std::string_view text);

// The text for a terminal or a message box: control characters (C0, DEL and C1), which could
// move the cursor or change the colours, and bytes that are not UTF-8 are shown as "\xNN"; a
// backslash stays as it is. Well-formed non-ASCII letters pass.
std::string shownText(std::string_view text);

}  // namespace ro
