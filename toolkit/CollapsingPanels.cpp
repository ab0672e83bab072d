// Collapsing panels: set-up of the heads and the accordion click.
#include "toolkit/CollapsingPanels.h"

#include <string>
#include <string_view>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Component.h"
#include "toolkit/HintDirectives.h"

namespace toolkit {
namespace {

constexpr auto kNpos = std::string::npos;

// "icons:fas-plus fas-minus": the folded icon before the first blank, the
// unfolded one after it; without a blank the whole text is the unfolded one.
struct Icons {
  // Defaults used when the hint has no "icons:".
  std::string folded = "fas-angle-down";
  std::string unfolded = "fas-angle-up";
};
// "icons:off" has no blank, so it leaves folded empty and unfolded "off".
Icons iconsOf(std::string_view hint) {
  Icons icons;
  if (!textContains(hint, "icons:")) return icons;
  const std::string text = ov_GetHintProperty("icons:", hint);
  const auto blank = text.find(' ');
  if (blank == kNpos) {
    icons.folded.clear();
    icons.unfolded = text;
  } else {
    icons.folded = text.substr(0, blank);
    icons.unfolded = base::trim(text.substr(blank));
  }
  return icons;
}

// The folded height: the digits of the "off-" sub-key, 0 without any.
std::string foldedHeight(std::string_view collapseValue) {
  // "off-120" gives "120", and digits that do not parse give "0".
  const std::string digits = core::ReturnNumbers(ov_GetHintProperty("off-", collapseValue, true));
  return std::to_string(base::parseInt(digits).value_or(0));
}

// A block counts as folded while its "hr-childs:" value holds "expanded-"; folding writes "
// expanded-<height>" there.
void fold(ui::Component& block, std::string_view collapseValue) {
  block.Hint = ov_SetHintProperty(" expanded-" + foldedHeight(collapseValue),
                                  "hr-childs:", block.Hint, true);
}

void unfold(ui::Component& block, std::string_view hrChilds) {
  // Unfolding rebuilds the exact marker from the current value and removes it from the whole hint.
  const std::string marker = " expanded-" + ov_GetHintProperty("expanded-", hrChilds, true);
  block.Hint = core::replaceAll(block.Hint, marker, "");
}

void giveIcon(ui::Component& head, std::string_view icon) {
  // Adds a black 16-size pointer class and the icon; set-up then skips this head, because its hint
  // now holds "ico:" and "cls:".
  head.Hint = ov_AddHintProperty(
      "|cls:color-black ov-font-size-16 ov-cursor-pointer|ico:" + std::string(icon), head.Hint,
      false);
}

void replaceInCaption(ui::Component& head, std::string_view from, std::string_view to) {
  // Nothing changes when from is empty or the head has no string Caption property.
  if (from.empty() || !head.hasProperty("Caption")) return;
  const ui::PropValue value = head.getProperty("Caption");
  const auto* caption = std::get_if<std::string>(&value);
  if (!caption) return;
  head.setProperty("Caption", core::replaceAll(*caption, from, to));
}

bool onMobileScreen() {
  core::Tmm* m = core::mm();
  return m && m->varB_Mobile_Screen;
}

// The suffixes the click swaps in the caption: the icon names without their
// set prefix ("fas-plus" gives "-plus").
struct Suffixes {
  std::string folded = "-angle-down";
  std::string unfolded = "-angle-up";
};
Suffixes suffixesOf(std::string_view hint) {
  Suffixes s;
  if (!textContains(hint, "icons:")) return s;
  const Icons icons = iconsOf(hint);
  auto cut = [](const std::string& word) {
    // Drops the three-letter icon-set prefix. A word of three letters or fewer gives "", so
    // "icons:off" yields two empty suffixes and the caption is never rewritten.
    return word.size() > 3 ? word.substr(3) : std::string{};
  };
  s.folded = cut(icons.folded);
  s.unfolded = cut(icons.unfolded);
  return s;
}

}  // namespace

void ov_CollapseSetup(ui::Component* pForm, ui::Component* pHead) {
  if (!pForm || !pHead) return;
  const std::string value = ov_GetHintProperty("collapse:", pHead->Hint);
  if (value.empty()) return;

  // With "icons:off", the pointer class is put in front of every "cls:" value, once.
  if (textContains(pHead->Hint, "icons:off") &&
      !textContains(pHead->Hint, "cls:ov-cursor-pointer "))
    pHead->Hint = core::replaceAll(pHead->Hint, "cls:", "cls:ov-cursor-pointer ");
  const Icons icons = iconsOf(pHead->Hint);

  // Icons and the start fold are set only for a head whose hint has neither "ico:" nor "cls:"; the
  // click handler is bound in any case.
  if (!textContains(pHead->Hint, "ico:") && !textContains(pHead->Hint, "cls:")) {
    ui::Component* block = pForm->FindComponent(firstWordOf(value));
    const bool mobile = onMobileScreen();
    // Any word joined to "collapsed" ("collapsed:mobile", "collapsed-mobile")
    // limits the start fold to phones; the bare word folds on desktops only.
    const bool forMobile = !ov_GetHintProperty("collapsed", value, true).empty();
    const bool startFolded = textContains(value, " collapsed") && (forMobile ? mobile : !mobile);
    if (!startFolded) {
      giveIcon(*pHead, icons.unfolded);
    } else if (block) {
      const std::string hr = ov_GetHintProperty("hr-childs:", block->Hint);
      // A block already carrying the marker is unfolded instead. When no block is found, a head
      // meant to start folded gets no icon.
      if (!textContains(hr, "expanded-")) {
        fold(*block, value);
        giveIcon(*pHead, icons.folded);
      } else {
        unfold(*block, hr);
        giveIcon(*pHead, icons.unfolded);
      }
    }
  }
  pHead->event("OnClick") = [](ui::Component& sender, ui::EventArgs&) { DynamicCollapse(sender); };
}

void DynamicCollapse(ui::Component& Sender) {
  ov_Collapse(&Sender, Sender.Owner(), &Sender);
}

// Walks heads named by a stem and a two-digit number. Clicking "pnlHead03" toggles it, then visits
// 04, 05 and so on until a name is missing, wraps once to 01, and stops at 03, which is already
// processed. When the clicked block opened, every other open block is folded.
void ov_Collapse(ui::Component* /*Sender*/, ui::Component* pForm, ui::Component* pObj) {
  if (!pForm || !pObj) return;
  int k = 1;
  int t = 0;
  std::string processed;
  bool opened = false;
  std::string targetName;
  ui::Component* head = pObj;

  while (head) {
    const std::string value = ov_GetHintProperty("collapse:", head->Hint);
    if (!value.empty()) {
      const bool iconsOff = textContains(head->Hint, "icons:off");
      const Suffixes suffixes = suffixesOf(head->Hint);
      if (ui::Component* block = pForm->FindComponent(firstWordOf(value))) {
        const std::string hr = ov_GetHintProperty("hr-childs:", block->Hint);
        const bool folded = textContains(hr, "expanded-");
        // Only the clicked head, seen while targetName is still empty, is toggled; later heads are
        // only folded.
        if (targetName.empty()) {
          if (!folded) {
            fold(*block, value);
            if (!iconsOff) replaceInCaption(*head, suffixes.unfolded, suffixes.folded);
            opened = false;
          } else {
            unfold(*block, hr);
            if (!iconsOff) replaceInCaption(*head, suffixes.folded, suffixes.unfolded);
            opened = true;
          }
        } else if (opened && !folded) {
          fold(*block, value);
          if (!iconsOff) replaceInCaption(*head, suffixes.unfolded, suffixes.folded);
        }
      }
    }
    processed += " " + head->Name;
    if (k == 1 && t != -1) {
      targetName = head->Name;
      const std::string last =
          targetName.size() >= 2 ? targetName.substr(targetName.size() - 2) : "";
      // The last two characters give the start number, and non-digits give 0.
      t = static_cast<int>(base::parseInt(last).value_or(0));
      k = t;
    }
    const std::string stem =
        targetName.size() >= 2 ? targetName.substr(0, targetName.size() - 2) : std::string{};
    ++k;
    std::string name = stem + core::Zeros(std::to_string(k), 2);
    head = ov_FindControl(name, pForm);
    // The wrap to 01 happens once, marked by t = -1, and only when the clicked number was above 1.
    if (!head && t > 1 && k > 1 && !textContains(processed, name)) {
      t = -1;
      k = 1;
      name = stem + "01";
      if (!textContains(processed, name)) head = ov_FindControl(name, pForm);
    }
    // A name already visited ends the walk, so no head is handled twice.
    if (textContains(processed, name)) head = nullptr;
  }

  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(pForm, true, true, true);
}

}  // namespace toolkit
