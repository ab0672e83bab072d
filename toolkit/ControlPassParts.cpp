/*
 * Small helpers the control pass parts share: class tests by inheritance, a hint key check, blank
 * splitting, copying a count of UTF-8 characters and adding CSS classes.
 */
#include "toolkit/ControlPassParts.h"

#include <algorithm>

#include "platform/ui/Controls.h"
#include "toolkit/HintDirectives.h"

namespace toolkit::controlpass {

bool isPanel(const ui::Component& c) {
  return c.InheritsFrom("TUniPanel");
}
bool isEdit(const ui::Component& c) {
  return c.InheritsFrom("TUniEdit");
}
bool isLabel(const ui::Component& c) {
  // A TUniDBText counts as no label even though it inherits from TUniLabel.
  return c.InheritsFrom("TUniLabel") && !c.InheritsFrom("TUniDBText");
}
bool isButton(const ui::Component& c) {
  return c.InheritsFrom("TUniButton");
}

bool present(std::string_view key, std::string_view hint) {
  return ov_PosHintProperty(key, hint) > 0;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

// Each step passes a lead byte and its continuation bytes (10xxxxxx): for "aé b" from 0 with n 2
// it copies "aé", three bytes. An offset past the end copies nothing.
std::string copyChars(std::string_view s, size_t from, size_t n) {
  from = std::min(from, s.size());
  size_t at = from;
  while (n > 0 && at < s.size()) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
    --n;
  }
  return std::string(s.substr(from, at - from));
}

void addClasses(ui::Control& control, std::string_view classes) {
  for (const std::string& cls : words(classes)) control.AddCls(cls);
}

}  // namespace toolkit::controlpass
