// URL pieces: percent decoding and the check that keeps a request path inside
// the folder it is served from.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

// Decodes %XX escapes (and "+" as a blank when asked, for query strings).
// Returns nothing for a broken escape or an encoded NUL.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsBlank = false);
// The same into out, whose memory is reused; false (out unspecified) where
// percentDecode gives nothing.
bool percentDecodeInto(std::string_view text, std::string& out, bool plusIsBlank = false);

// Encodes every byte as %XX (upper-case hex) except ASCII letters, digits and
// the characters of keep: each use (a path segment, a cookie name, a
// Content-Disposition file name) keeps its own set.
std::string percentEncode(std::string_view text, std::string_view keep);

// Splits a request target into its path and its query (without the "?").
std::pair<std::string_view, std::string_view> splitTarget(std::string_view target);

// A decoded path relative to a served folder, accepted only when every
// segment is a plain name: no "..", no ".", no empty segment, no backslash,
// no control character. Returns the relative path or nothing.
std::optional<std::string> safeRelativePath(std::string_view decodedPath);

}  // namespace http
