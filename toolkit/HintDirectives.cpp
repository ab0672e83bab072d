#include "toolkit/HintDirectives.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>

#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Component.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"

namespace toolkit {

namespace {

constexpr size_t kNpos = std::string::npos;
constexpr size_t kHintLimit = 2000;   // characters kept after "[["
constexpr size_t kValueWindow = 200;  // characters a value is read from

// Trims what the hints' writers counted as blank: every character up to
// code 32 (blanks, tabs, line breaks), at both ends.
std::string trimHint(std::string_view s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset reached after walking n characters from byte offset from.
size_t advanceChars(std::string_view s, size_t from, size_t n) {
  size_t at = std::min(from, s.size());
  while (n > 0 && at < s.size()) {
    ++at;
    while (at < s.size() && isContinuation(s[at])) ++at;
    --n;
  }
  return at;
}

// At most n characters of s from byte offset from.
std::string copyChars(std::string_view s, size_t from, size_t n) {
  from = std::min(from, s.size());
  return std::string(s.substr(from, advanceChars(s, from, n) - from));
}

// s without its last n characters.
std::string dropLastChars(std::string_view s, size_t n) {
  size_t end = s.size();
  while (n > 0 && end > 0) {
    --end;
    while (end > 0 && isContinuation(s[end])) --end;
    --n;
  }
  return std::string(s.substr(0, end));
}

// 1-based character position of byte offset at.
int charPosition(std::string_view s, size_t at) {
  int pos = 1;
  for (size_t i = 0; i < at && i < s.size(); ++i)
    if (!isContinuation(s[i])) ++pos;
  return pos;
}

// The key's byte offset by the position rules, kNpos when it does not count.
size_t keyOffset(std::string_view key, std::string_view content) {
  if (content.empty() || key.empty()) return kNpos;
  if (content.substr(0, key.size()) == key) return 0;
  for (std::string_view lead : {"[[", "|", ";", " "}) {
    const size_t at = content.find(std::string(lead) + std::string(key));
    if (at != kNpos) return at + lead.size();
  }
  // Only inside another word ("t:" in "hint:"): absent.
  return kNpos;
}

// The directive from the key up to the next bar, read from the value window.
std::string directiveAt(std::string_view text, size_t at) {
  std::string segment = trimHint(copyChars(text, at, kValueWindow));
  const size_t bar = segment.find('|');
  if (bar != kNpos) segment.resize(bar);
  return trimHint(segment);
}

// Sub-key cut: the text up to and including the first mark; then what stands
// before that text's last blank, or the text itself when it is one word.
std::string cutBeforeSubKey(const std::string& value, char mark) {
  const std::string upToMark = value.substr(0, value.find(mark) + 1);
  const size_t lastBlank = upToMark.rfind(' ');
  if (lastBlank == kNpos) return upToMark;
  return trimHint(upToMark.substr(0, lastBlank));
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == kNpos) end = text.size();
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void changeCssClass(ui::Component* pObj, std::string_view pCls, bool add) {
  auto* control = dynamic_cast<ui::Control*>(pObj);
  if (!control || pCls.empty()) return;
  const std::vector<std::string> classes = words(pCls);
  if (classes.empty()) return;
  // The server's copy keeps the classes across a full redraw of the page;
  // the script reaches the browser with the answer to the current event.
  for (const std::string& cls : classes) add ? control->AddCls(cls) : control->RemoveCls(cls);
  ui::Session* session = control->session() ? control->session() : ui::Session::current();
  if (!session) return;
  const std::string js = control->JSName();
  session->addScript("if (window." + js + ") " + js + (add ? ".addCls(" : ".removeCls(") +
                     base::jsonString(pCls) + ");");
}

// The shell's main-screen lookup, when it installed one.
std::mutex mainScreenMutex;
MainScreenLookup mainScreenLookup;

}  // namespace

std::string ov_NormalizeHintProperty(std::string_view pContent) {
  if (pContent.substr(0, 2) != "[[") return std::string(pContent);
  std::string s = trimHint(pContent);
  s = trimHint(core::RemoveLineBreaks(s));
  // There is no three-blank step after "[[" and no one-blank step before
  // "]]"; what those leave is dealt with by the steps around them.
  for (std::string_view from : {"[[     ", "[[    ", "[[  ", "[[ "})
    s = trimHint(core::replaceAll(s, from, "[["));
  for (std::string_view from : {"     ]]", "    ]]", "   ]]", "  ]]"})
    s = trimHint(core::replaceAll(s, from, "]]"));
  // The brackets go: 2000 characters after "[[", less the last two,
  // whatever they are.
  s = dropLastChars(copyChars(s, 2, kHintLimit), 2);
  for (std::string_view from : {"|   ", "   |", "|  ", "  |", " | ", "| ", " |"})
    s = trimHint(core::replaceAll(s, from, "|"));
  return s;
}

int ov_PosHintProperty(std::string_view pProp, std::string_view pContent) {
  const size_t at = keyOffset(pProp, pContent);
  return at == kNpos ? 0 : charPosition(pContent, at);
}

std::string ov_GetHintProperty(std::string_view pProp, std::string_view pProps, bool bParam,
                               bool bFullLength) {
  if (pProp.empty() || pProps.find(pProp) == kNpos) return {};
  const std::string hint = ov_NormalizeHintProperty(pProps);
  const size_t at = keyOffset(pProp, hint);
  if (at == kNpos) return {};

  // Every occurrence of the key goes, also one inside the value.
  std::string value = trimHint(core::replaceAll(directiveAt(hint, at), pProp, ""));
  if (bParam && !bFullLength) {
    // Class names and the colours of "c:" ("danger-light") keep their dashes.
    if (value.find(':') != kNpos)
      value = cutBeforeSubKey(value, ':');
    else if (value.find('-') != kNpos && pProp != "c:" && pProp.find("cls") == kNpos)
      value = cutBeforeSubKey(value, '-');
    else
      value = value.substr(0, value.find(' '));
  }
  // A bare "saveto:" means: save to the default field.
  if (value.empty() && pProp == "saveto:") return "_default";
  return value;
}

std::string ov_SetHintProperty(std::string_view pContent, std::string_view pProp,
                               std::string_view pProps, bool pAdd) {
  std::string inner = ov_NormalizeHintProperty(pProps);
  const size_t at = keyOffset(pProp, inner);
  if (at == kNpos) {
    inner = inner.empty() ? std::string(pProp).append(pContent)
                          : inner.append("|").append(pProp).append(pContent);
  } else {
    // The whole directive, key included, wherever it occurs.
    const std::string directive = directiveAt(inner, at);
    const std::string replacement =
        pAdd ? directive + std::string(pContent) : std::string(pProp).append(pContent);
    inner = trimHint(core::replaceAll(inner, directive, replacement));
  }
  return "[[" + inner + "]]";
}

std::string ov_AddHintProperty(std::string_view pContent, std::string_view pProps, bool pUpdate) {
  std::string text(pProps);
  if (text.substr(0, 2) == "[[") text = copyChars(text, 2, kHintLimit);
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "]]") == 0) text.resize(text.size() - 2);

  if (!pUpdate) {
    // Out first, then in at the end: adding twice leaves one copy.
    text = core::replaceAll(text, pContent, "") + std::string(pContent);
    return "[[" + text + "]]";
  }

  const size_t colon = pContent.find(':');
  std::string key = colon == kNpos ? std::string() : trimHint(pContent.substr(0, colon + 1));
  std::string prefix;
  if (!key.empty() && !isAsciiLetter(key.front())) {
    const size_t firstEnd = advanceChars(key, 0, 1);
    prefix = key.substr(0, firstEnd);
    key.erase(0, firstEnd);
  }
  const std::string value = ov_GetHintProperty(key, pProps);
  if (!value.empty())
    text = core::replaceAll(text, prefix + key + value, pContent);
  else
    text += pContent;
  return "[[" + text + "]]";
}

void ov_AddCssClass(ui::Component* pObj, std::string_view pCls) {
  changeCssClass(pObj, pCls, true);
}

void ov_RemoveCssClass(ui::Component* pObj, std::string_view pCls) {
  changeCssClass(pObj, pCls, false);
}

ui::Component* ov_FindControl(std::string_view pName, ui::Component* pForm) {
  if (pName.empty()) return nullptr;
  ui::Session* session = pForm && pForm->session() ? pForm->session() : ui::Session::current();
  ui::Component* owner = pForm ? pForm : ov_MainScreen(session);
  if (owner)
    if (ui::Component* found = owner->FindComponent(pName)) return found;
  // Then the session's own forms and modules; this also serves sessions
  // that have no main screen yet (the log-in screen's).
  if (session)
    for (const auto& root : session->roots())
      if (base::iequals(root->Name, pName)) return root.get();
  return nullptr;
}

std::vector<std::string> ov_FindAllComponents(ui::Component* pForm, std::string_view pCriteria) {
  std::vector<std::string> names;
  if (!dynamic_cast<ui::Form*>(pForm) && !dynamic_cast<ui::Frame*>(pForm)) return names;
  if (pCriteria.empty()) return names;
  const std::string criterion = base::asciiLower(pCriteria);
  for (const auto& component : pForm->ownedComponents())
    if (base::asciiLower(component->Name).find(criterion) != kNpos)
      names.push_back(component->Name);
  return names;
}

void ov_SetMainScreenLookup(MainScreenLookup lookup) {
  std::lock_guard lock(mainScreenMutex);
  mainScreenLookup = std::move(lookup);
}

ui::Component* ov_MainScreen(ui::Session* session) {
  if (!session) return nullptr;
  MainScreenLookup lookup;
  {
    std::lock_guard lock(mainScreenMutex);
    lookup = mainScreenLookup;
  }
  if (lookup) return lookup(*session);
  for (const auto& root : session->roots())
    if (base::iequals(root->Name, "MainForm")) return root.get();
  return nullptr;
}

bool textContains(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

std::string firstWordOf(std::string_view text) {
  text = base::trimView(text);
  return std::string(text.substr(0, text.find(' ')));
}

}  // namespace toolkit
