// HTML text helpers of the message family: the bare text of an HTML text, and
// a safe form of caller HTML for the message form and the alerts.
//
// Messages and alerts take HTML from their callers ("<b>Name</b> is
// required<br>"), and some of it carries values typed by users or read from
// the database. ov_SafeHtml keeps the formatting markup the callers write and
// turns everything else (scripts, frames, event attributes, script links)
// into visible text, so nothing in a message can run in the browser.
#pragma once

#include <string>
#include <string_view>

namespace core {

// The text without its tags, trimmed: while it holds a "<", the first "<"
// and the first ">" after it are removed with everything between them. A
// "<" that no ">" follows stays, with the rest of the text ("a < b" keeps
// its sign), so the routine ends on every input.
std::string ov_StripHtmlTags(std::string_view pHtml);

// The HTML with the formatting elements it may keep (b, i, u, br, p, div,
// span, font, lists, tables, headings, links and pictures with web or
// relative addresses) rebuilt with their harmless attributes, and every
// other "<" (scripts, styles, frames, forms, comments, a lone sign) written
// as "&lt;", so that it shows as text. Text outside tags is left as it is.
std::string ov_SafeHtml(std::string_view html);

// The text in lower case for comparisons: ASCII, Latin-1, Greek and Cyrillic
// capitals are lowered; other characters stay.
std::string ov_LowerText(std::string_view text);

}  // namespace core
