#pragma once
// Text as the program meets it: UTF-8 from the system and from users, and the Windows code page
// 1252 that listings written by Windows programs are in.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tembrola {

struct DecodedCharacter {
    char32_t codePoint;
    std::size_t length;  // in bytes
};

// The first character of text; nullopt when text is empty or its first byte does not begin a
// well-formed UTF-8 sequence (a stray continuation byte, a sequence cut short, an overlong form,
// a surrogate, a code point past U+10FFFF).
std::optional<DecodedCharacter> decodeUtf8(std::string_view text);

bool isUtf8(std::string_view text);

// The length of the front of text that does not end in a sequence cut short: what may be handed
// on while the rest of a character's bytes are still to come.
std::size_t wholeUtf8Prefix(std::string_view text);

// text as a terminal may be given it: each control character (C0, DEL and C1) and each byte that
// is not UTF-8 becomes \xNN, one per byte, so that a name cannot move the cursor, retitle the
// window or ring the bell. A message keeps its own line breaks (keepLineBreaks); a name in a
// message does not.
enum class LineBreaks { keep, escape };
std::string escapedText(std::string_view text, LineBreaks lineBreaks = LineBreaks::escape);

// Each byte of bytes as two lower-case hex digits ("\xe9t" gives "e974").
std::string hexBytes(std::string_view bytes);

// text read as code page 1252, in UTF-8. The five bytes that page leaves undefined stand for the
// control characters of the same numbers, as Windows converts them.
std::string utf8FromCp1252(std::string_view text);

}  // namespace tembrola
