// The block grid pass over a form's "ovBlock" panels: collecting them in
// number order and sizing them vertically (phase 1), hiding and heights that
// follow child blocks (phase 2), then widths and positions (phase 3,
// BlockPlacement.cpp).
//
// Each phase keeps its state in the controls: the column count in Tag, the
// bounds, and entries written back into the hints ("hideh:", "laid-width:",
// "hr-sumchild:", the expanded "cols:" form). Children anchored right follow
// their block's new width, as they would follow a resize. A per-form override file
// (files/ov-forms/<form name>.ini, section per block, key "cmd") may replace a
// block's hint; it is read at every pass, so an edit shows at the next one.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "core/Constants.h"
#include "core/WebUtilities.h"
#include "platform/base/IniFile.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Component.h"
#include "platform/ui/Session.h"
#include "toolkit/BlockGrid.h"
#include "toolkit/EditButtons.h"
#include "toolkit/EditDecoration.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"

namespace toolkit {
namespace blockgrid {

Breakpoint breakpointFor(int w) {
  if (w <= 200) return Breakpoint::xs;
  if (w <= 400) return Breakpoint::sm;
  if (w <= 768) return Breakpoint::md;
  if (w <= 1366) return Breakpoint::lg;
  if (w <= 1920) return Breakpoint::xl;
  if (w <= 3000) return Breakpoint::k4;
  if (w <= 7000) return Breakpoint::k8;
  return Breakpoint::none;
}

int roundHalfEven(double value) {
  return static_cast<int>(std::nearbyint(value));
}

int blockNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "ovblock";
  if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 4) return 0;
  if (!base::iequals(name.substr(0, kPrefix.size()), kPrefix)) return 0;
  const std::string_view digits = name.substr(kPrefix.size());
  if (digits[0] == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= 5000 ? n : 0;
}

}  // namespace blockgrid

namespace {

using blockgrid::Breakpoint;
using blockgrid::Screen;
constexpr auto kNpos = std::string::npos;
constexpr int kDefaultHeight = 52;
constexpr size_t kMaxBlocks = 2000;

struct Codes {
  Breakpoint bp;
  std::string_view code;
};
constexpr std::array<Codes, 7> kCodes{{{Breakpoint::xs, "xs"},
                                       {Breakpoint::sm, "sm"},
                                       {Breakpoint::md, "md"},
                                       {Breakpoint::lg, "lg"},
                                       {Breakpoint::xl, "xl"},
                                       {Breakpoint::k4, "4k"},
                                       {Breakpoint::k8, "8k"}}};

std::string_view codeOf(Breakpoint bp) {
  for (const auto& c : kCodes)
    if (c.bp == bp) return c.code;
  return {};
}

bool hasAnyCode(std::string_view text) {
  for (const auto& c : kCodes)
    if (textContains(text, std::string(c.code) + "-")) return true;
  return false;
}

std::optional<long long> wholeNumber(std::string_view text) {
  return base::parseInt(text);
}

// The mobile variant of a value ("48 mobile-v-150") that applies on this
// screen, as the sub-key's text; nothing when no variant applies.
std::optional<std::string> mobileVariant(std::string_view value, const Screen& screen,
                                         bool withDashes) {
  const char* v = withDashes ? "mobile-v-" : "mobile-v";
  const char* h = withDashes ? "mobile-h-" : "mobile-h";
  if (textContains(value, v) && screen.portrait)
    return ov_GetHintProperty("mobile-v-", value, true);
  if (textContains(value, h) && screen.landscape)
    return ov_GetHintProperty("mobile-h-", value, true);
  if (textContains(value, "mobile-") && screen.mobile)
    return ov_GetHintProperty("mobile-", value, true);
  return std::nullopt;
}

// The text of a directive that runs to its bar or closing bracket: at most
// 100 characters from `start`, up to the first "|" (or the first "]" of
// "]]"), trimmed, lower-cased, bars and brackets removed.
std::string windowValue(const std::string& hint, size_t start) {
  if (start >= hint.size()) return {};
  const std::string window = hint.substr(start, 100);
  size_t end = window.find('|');
  if (end == kNpos) {
    end = window.find("]]");
    if (end == kNpos) return {};
  }
  std::string v = base::asciiLower(base::trim(window.substr(0, end + 1)));
  std::erase_if(v, [](char c) { return c == '|' || c == ']'; });
  return base::trim(v);
}

// The override file of a form: read once per pass, so an edit shows at the
// next pass. Only a plain form name becomes a path part.
class OverrideFile {
 public:
  explicit OverrideFile(const ui::Component* form) {
    static const std::regex kPlainName("^[A-Za-z_][A-Za-z0-9_]*$");
    const std::string folder = core::filesFolder();
    if (!form || folder.empty() || !std::regex_match(form->Name.str(), kPlainName)) return;
    base::IniFile ini(folder + "ov-forms/" + base::asciiLower(form->Name) + ".ini");
    if (ini.fileExists()) file_.emplace(std::move(ini));
  }
  std::string command(std::string_view block) const {
    return file_ ? file_->readString(block, "cmd", "") : std::string{};
  }

 private:
  std::optional<base::IniFile> file_;
};

void markFormLoaded(ui::Component* form) {
  std::string& hint = form->Hint.edit();
  if (textContains(hint, "ovfrmloaded:")) return;
  if (!textContains(hint, "]]")) {
    hint = "[[ovfrmloaded:]]";
    return;
  }
  std::string rest = hint.size() > 2 ? hint.substr(2) : std::string{};
  if (rest.size() > 1000) {
    size_t cut = 1000;
    while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
    rest.resize(cut);
  }
  hint = "[[ovfrmloaded:|" + rest;
}

// ---- phase 1 ----

struct Entries {
  std::map<Breakpoint, int> values;
  std::optional<int> at(Breakpoint bp) const {
    auto it = values.find(bp);
    return it == values.end() ? std::nullopt : std::optional<int>(it->second);
  }
};

// The value of a breakpoint entry of "cols:": the two characters after the
// code and dash, 1 when they are not a number.
Entries columnEntries(std::string_view cols) {
  Entries e;
  for (const auto& c : kCodes) {
    const auto at = cols.find(std::string(c.code) + "-");
    if (at == kNpos) continue;
    const std::string two(cols.substr(at + 3, 2));
    e.values[c.bp] = static_cast<int>(wholeNumber(base::trim(two)).value_or(1));
  }
  return e;
}

// Lg and wider fall back to the md entry; on a mobile screen wider than 400
// the sm entry wins.
std::optional<int> pick(const Entries& e, Breakpoint bp, bool smWinsOnMobile, bool mobile,
                        int fallback) {
  const auto md = e.at(Breakpoint::md);
  switch (bp) {
    case Breakpoint::xs:
    case Breakpoint::sm:
      return e.at(bp).value_or(fallback);
    case Breakpoint::none:
      return md;
    case Breakpoint::md:
      if (mobile && e.at(Breakpoint::sm)) return e.at(Breakpoint::sm);
      return md.value_or(fallback);
    default:
      if (smWinsOnMobile && mobile && e.at(Breakpoint::sm)) return e.at(Breakpoint::sm);
      if (auto own = e.at(bp)) return own;
      return md.value_or(fallback);
  }
}

void columnCount(ui::Control* block, Breakpoint bp, const Screen& screen) {
  std::string& hint = block->Hint.edit();
  std::string c = ov_GetHintProperty("cols:", hint);
  const long long n = wholeNumber(c).value_or(0);
  if (n == 0 && !hasAnyCode(hint)) {
    hint.resize(hint.size() >= 2 ? hint.size() - 2 : 0);
    hint += " | cols:12]]";
  }
  if (n > 0) {
    std::string expanded = "cols:";
    for (const auto& code : kCodes) {
      if (code.bp != Breakpoint::xs) expanded += ' ';
      expanded += std::string(code.code) + "-" + c;
    }
    hint = core::replaceAll(hint, "cols:" + c, expanded);
  }
  c = ov_GetHintProperty("cols:", hint);
  const Entries e = columnEntries(c);
  if (auto md = e.at(Breakpoint::md)) block->Tag = *md;
  if (auto chosen = pick(e, bp, true, screen.mobile, bp <= Breakpoint::sm ? 12 : 3))
    block->Tag = *chosen;
}

void heightFromHr(ui::Control* block, ui::Component* frame, Breakpoint bp, const Screen& screen) {
  const std::string& hint = block->Hint;
  const auto at = hint.find("hr:");
  if (at == kNpos) return;
  const std::string v = windowValue(hint, at + 3);

  if (!hasAnyCode(v)) {
    long long height = wholeNumber(firstWordOf(v)).value_or(0);
    if (height == 0) {
      auto* named = dynamic_cast<ui::Control*>(ov_FindControl(v, frame));
      if (!named) throw std::runtime_error("\"hr:" + v + "\" names no control");
      height = named->Height;
    }
    const auto blank = v.find(' ');
    const std::string r = blank == kNpos ? v : v.substr(blank + 1);
    if (auto variant = mobileVariant(r, screen, true))
      height = wholeNumber(*variant).value_or(height);
    block->Height = static_cast<int>(height);
    return;
  }
  if (textContains(v, "%")) {
    const long long p = wholeNumber(core::ReturnNumbers(v)).value_or(100);
    const int parentHeight = block->Parent() ? block->Parent()->Height : 0;
    block->Height = blockgrid::roundHalfEven(parentHeight * (static_cast<double>(p) / 100.0));
    return;
  }
  Entries e;
  for (const auto& c : kCodes)
    if (textContains(v, std::string(c.code) + "-"))
      e.values[c.bp] = ov_GetBlockHeight(block, frame, v, c.code);
  if (auto md = e.at(Breakpoint::md)) block->Height = *md;
  if (auto chosen = pick(e, bp, false, screen.mobile, kDefaultHeight)) block->Height = *chosen;
}

// "min-height:", "max-height:" and "height:", in this order.
void heightLimits(ui::Control* block, const Screen& screen) {
  for (std::string_view key : {"min-height:", "max-height:", "height:"}) {
    std::string v = ov_GetHintProperty(key, block->Hint);
    if (v.empty()) continue;
    v = v.substr(0, v.find('.'));
    long long limit = 0;
    if (auto variant = mobileVariant(v, screen, false)) {
      limit = wholeNumber(*variant).value_or(block->Height);
    } else if (auto plain = wholeNumber(firstWordOf(v))) {
      limit = *plain;
    } else {
      continue;
    }
    const int l = static_cast<int>(limit);
    if (key == "min-height:")
      block->Height = std::max(block->Height.get(), l);
    else if (key == "max-height:")
      block->Height = std::min(block->Height.get(), l);
    else
      block->Height = l;
  }
}

// ---- phase 2 ----

bool hiddenOn(std::string_view hideValue, const Screen& screen) {
  return (hideValue == "mobile-v" && screen.portrait) ||
         (hideValue == "mobile-h" && screen.landscape) || (hideValue == "mobile" && screen.mobile);
}

void applyHiding(ui::Control* block, const Screen& screen) {
  const std::string v = ov_GetHintProperty("hide:", block->Hint);
  if (v.empty()) return;
  if (ov_GetHintProperty("hideh:", block->Hint).empty())
    block->Hint = ov_SetHintProperty(std::to_string(block->Height), "hideh:", block->Hint, false);
  if (hiddenOn(v, screen))
    block->Height = 0;
  else
    block->Height =
        static_cast<int>(wholeNumber(ov_GetHintProperty("hideh:", block->Hint)).value_or(0));
}

bool childHiddenOn(std::string_view childHint, const Screen& screen) {
  return (textContains(childHint, "hide:mobile-v") && screen.portrait) ||
         (textContains(childHint, "hide:mobile-h") && screen.landscape) ||
         (textContains(childHint, "hide:mobile") && screen.mobile);
}

void heightFromChildren(ui::Control* block, Breakpoint bp, int border, const Screen& screen) {
  const auto key = block->Hint.find("hr-childs:");
  if (key == kNpos || block->Height <= 0) return;
  if (block->Controls().empty()) return;

  long long s = 0;
  double k = 0;
  for (const ui::Control* child : block->Controls()) {
    if (textContains(base::asciiLower(child->Name), "ovblock"))
      s += childHiddenOn(child->Hint, screen) ? 0 : child->Height;
    if (s == 0) s = block->Height;
    const std::string lowerHint = base::asciiLower(child->Hint);
    if (!textContains(lowerHint, "noborder-top") && !textContains(lowerHint, "noborder-bottom"))
      k += 1;
    else
      k -= 0.5;
  }
  s += blockgrid::roundHalfEven(border * k) + border;

  std::string stored = ov_GetHintProperty("hr-sumchild:", block->Hint);
  stored = base::trim(stored.substr(0, stored.find('=')));
  long long h = wholeNumber(stored).value_or(0);
  if (h <= 0) h = block->Height;
  block->Hint = ov_SetHintProperty(std::to_string(h) + "=" + std::to_string(s),
                                   "hr-sumchild:", block->Hint, false);

  if (textContains(block->Hint, "expanded-")) {
    block->Height = static_cast<int>(
        wholeNumber(ov_GetHintProperty("expanded-", block->Hint, true)).value_or(0));
    ov_AddCssClass(block, "ov-scrollbar-hidden");
    // Tells the browser that what lies below the head is out of reach.
    ov_AddCssClass(block, "ov-folded");
    return;
  }
  ov_RemoveCssClass(block, "ov-scrollbar-hidden");
  ov_RemoveCssClass(block, "ov-folded");
  const std::string v = windowValue(block->Hint, block->Hint.find("hr-childs:") + 3);
  auto exp = [&](Breakpoint b) { return textContains(v, std::string(codeOf(b)) + "-exp"); };
  const bool md = exp(Breakpoint::md);
  long long height = md ? s : h;
  switch (bp) {
    case Breakpoint::xs:
    case Breakpoint::sm:
      height = exp(bp) ? s : h;
      break;
    case Breakpoint::md:
      height = screen.mobile || md ? s : h;
      break;
    case Breakpoint::lg:
    case Breakpoint::xl:
    case Breakpoint::k4:
      height = screen.mobile || exp(bp) || md ? s : h;
      break;
    case Breakpoint::k8:
      height = exp(bp) || md ? s : h;
      break;
    case Breakpoint::none:
      break;
  }
  block->Height = static_cast<int>(height);
}

// The platform's non-blocking message: an alert in the browser that the
// handler does not wait for.
void showMessage(const std::string& text) {
  base::logLine("block grid: " + text);
  if (ui::Session* s = ui::Session::current()) {
    const std::string m = base::jsonString(text);
    s->addScript("if (window.Swal) Swal.fire({icon: 'error', text: " + m +
                 "}); else console.error(" + m + ");");
  }
}

std::vector<ui::Control*> numberedBlocks(ui::Component* frame) {
  std::vector<std::pair<int, ui::Control*>> found;
  for (const auto& owned : frame->ownedComponents()) {
    const int n = blockgrid::blockNumber(owned->Name);
    auto* control = n ? dynamic_cast<ui::Control*>(owned.get()) : nullptr;
    if (control) found.emplace_back(n, control);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ui::Control*> blocks;
  int last = 0;
  for (const auto& [n, control] : found) {
    if (n == last) continue;  // two owned components of one name: the first wins
    last = n;
    blocks.push_back(control);
  }
  return blocks;
}

// Children that are not aligned and are anchored right follow a change of
// their container's width as they follow a resize in the browser: stretched
// when anchored left too, moved otherwise. A block's width is set here, so
// the browser sees no resize to follow.
void followWidth(ui::Control& box, int delta) {
  for (ui::Control* child : box.Controls()) {
    if (child->Align != ui::TAlign::alNone || !child->Anchors.akRight) continue;
    if (!child->Anchors.akLeft) {
      child->Left = child->Left + delta;
      continue;
    }
    const int width = std::max(0, child->Width + delta);
    followWidth(*child, width - child->Width);
    child->Width = width;
  }
}

// A block hidden at width 0 on one screen keeps the width its children were
// laid against in its hint ("laid-width:", as "hideh:" keeps its height), so
// that they are laid out from it when the block shows again.
void followBlockWidth(ui::Control& block, int widthBefore) {
  const std::string laid = ov_GetHintProperty("laid-width:", block.Hint);
  const int from = static_cast<int>(wholeNumber(laid).value_or(widthBefore));
  if (block.Width <= 0) {
    if (laid.empty() && from > 0)
      block.Hint = ov_SetHintProperty(std::to_string(from), "laid-width:", block.Hint, false);
    return;
  }
  if (from > 0) followWidth(block, block.Width - from);
  if (!laid.empty())
    block.Hint = ov_SetHintProperty(std::to_string(block.Width), "laid-width:", block.Hint, false);
}

}  // namespace

void ov_ResizeBlocksExecute(ui::Component* pFrame, int /*iMenu*/, int iOffSet, int iOffSet_Border,
                            int iNumBlocks, int iAreaAvailableH, int /*iAreaAvailableV*/,
                            int /*iResponsivenessLimitH*/, int /*iResponsivenessLimitV*/,
                            bool bMobileScreen, bool bMobileScreenPortrait,
                            bool bMobileScreenLandScape, bool /*bDesktop*/) {
  if (!pFrame) return;
  const Screen screen{bMobileScreen, bMobileScreenPortrait, bMobileScreenLandScape};
  const Breakpoint bp = blockgrid::breakpointFor(iAreaAvailableH);

  std::vector<ui::Control*> blocks;
  std::vector<int> widthsBefore;
  try {
    const OverrideFile overrides(pFrame);
    for (ui::Control* block : numberedBlocks(pFrame)) {
      if (!block->Enabled) continue;
      if (blocks.size() == kMaxBlocks) break;
      block->Hint = "[[" + ov_NormalizeHintProperty(block->Hint) + "]]";
      const std::string command = overrides.command(block->Name);
      if (!command.empty()) {
        block->Hint = "[[" + ov_NormalizeHintProperty(command) + "]]";
        markFormLoaded(pFrame);
      }
      columnCount(block, bp, screen);
      heightFromHr(block, pFrame, bp, screen);
      heightLimits(block, screen);
      blocks.push_back(block);
      widthsBefore.push_back(block->Width);
    }
  } catch (const std::exception& e) {
    showMessage("ovBlocks( p1[" + std::to_string(blocks.size()) + "] ): " + e.what());
  }

  try {
    for (ui::Control* block : blocks) {
      applyHiding(block, screen);
      heightFromChildren(block, bp, iOffSet_Border, screen);
    }
    blockgrid::placeBlocks(pFrame, blocks, iOffSet, iOffSet_Border, iNumBlocks, screen);
    for (size_t i = 0; i < blocks.size(); ++i) followBlockWidth(*blocks[i], widthsBefore[i]);
    ov_PlaceEditButtons(*pFrame);
    ov_PlaceRequiredMarks(*pFrame);
  } catch (const std::exception& e) {
    showMessage("ovBlocks( 2 ): " + std::string(e.what()));
  }
}

}  // namespace toolkit
