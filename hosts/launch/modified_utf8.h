// Text for the Java Native Interface: its string functions take "modified UTF-8", which writes
// NUL as the two bytes C0 80 and a character beyond U+FFFF as two encoded UTF-16 surrogates.
#pragma once
#include <string>
#include <string_view>

// Standard UTF-8 to modified UTF-8. Malformed input (stray or missing continuation bytes,
// overlong forms, encoded surrogates, values above U+10FFFF) becomes U+FFFD, one per bad
// sequence, so the host always receives a well-formed string.
std::string toModifiedUtf8(std::string_view utf8);

// Modified UTF-8 back to standard UTF-8: surrogate pairs join into one character, C0 80 is NUL.
// Unpaired surrogates and malformed bytes become U+FFFD.
std::string fromModifiedUtf8(std::string_view modified);
