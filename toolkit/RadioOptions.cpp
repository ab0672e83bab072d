// Radio, check and switch helpers of the service data module: set a
// widget's checked or enabled state, mark new records' options, and read
// the checked option of a group.
#include "toolkit/RadioOptions.h"

#include <charconv>
#include <stdexcept>

#include "core/MainModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"

namespace toolkit {

// Works from the right. It drops the last three characters when "_db" occurs, takes the value
// after the last "_", the two characters before it as sequence, and what follows the
// five-character prefix as field. "bsrgpTipo02_E_db" gives "E", "02" and "Tipo". A name with no
// "_" has an empty value and its last two characters as sequence.
std::string ov_GetParamFromRGP(std::string_view pName, core::TOVRGPParamType pParam) {
  std::string_view name = pName;
  if (name.find("_db") != std::string_view::npos)
    name.remove_suffix(std::min<size_t>(3, name.size()));
  const auto bar = name.rfind('_');
  const std::string_view value = bar == std::string_view::npos ? "" : name.substr(bar + 1);
  std::string_view rest = name.substr(0, bar == std::string_view::npos ? name.size() : bar);
  const std::string_view sequence = rest.substr(rest.size() - std::min<size_t>(2, rest.size()));
  rest.remove_suffix(sequence.size());
  const std::string_view field = rest.size() > 5 ? rest.substr(5) : "";
  switch (pParam) {
    case core::rptSEQ:
      return std::string(sequence);
    case core::rptVALUE:
      return std::string(value);
    case core::rptFIELD:
      return std::string(field);
  }
  return "";
}

// Only pOther must carry the "bsrgp" prefix (any case); pName is not checked.
bool ov_SameRadioGroup(std::string_view pName, std::string_view pOther) {
  return base::startsWith(base::asciiLower(pOther), "bsrgp") &&
         base::iequals(ov_GetParamFromRGP(pName, core::rptFIELD),
                       ov_GetParamFromRGP(pOther, core::rptFIELD));
}

namespace {

ui::Label* findLabel(ui::Component* pFrame, std::string_view pObj) {
  return pFrame ? dynamic_cast<ui::Label*>(pFrame->FindComponent(pObj)) : nullptr;
}

void renderAgain(ui::Component* pFrame, ui::Component* pLabel) {
  const core::Tmm* m = core::mm();
  if (!m) return;
  ov_BootStrapRenderExecute(pFrame, true, m->varI_TabIni, m->varI_TabEnd, m->varB_Mobile_Screen,
                            m->varB_Screen_LandScape, pLabel);
}

// Nothing happens when pFrame is null or owns no label of that name. The render pass runs again
// for that label only, and only when pRender is set and the main module exists.
void setTag(ui::Component* pFrame, std::string_view pObj, long long tag, bool pRender) {
  if (auto* label = findLabel(pFrame, pObj)) {
    label->Tag = tag;
    if (pRender) renderAgain(pFrame, label);
  }
}

void setEnabled(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender) {
  if (auto* label = findLabel(pFrame, pObj)) {
    label->Enabled = pState;
    if (pRender) renderAgain(pFrame, label);
  }
}

// Throws std::invalid_argument for an empty, partly numeric or non-numeric sequence such as "0a";
// "02" gives 2.
int sequenceNumber(std::string_view name) {
  const std::string text = ov_GetParamFromRGP(name, core::rptSEQ);
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    throw std::invalid_argument("'" + text + "' is not a sequence number");
  return number;
}

// The checked options of pLabel's group, in the owner's order, until pVisit
// says stop.
template <class Visit>
void forEachChecked(const ui::Component* pLabel, Visit pVisit) {
  // The options are the components pLabel's owner owns; a null or ownerless label visits nothing.
  // Only labels whose Tag is exactly 1 count as checked.
  const ui::Component* owner = pLabel ? pLabel->Owner() : nullptr;
  if (!owner) return;
  for (const auto& component : owner->ownedComponents()) {
    if (!dynamic_cast<const ui::Label*>(component.get()) || component->Tag != 1) continue;
    if (!ov_SameRadioGroup(pLabel->Name, component->Name)) continue;
    if (!pVisit(*component)) return;
  }
}

// Hides the main screen's mask, shows an error alert naming the routine, then aborts the caller's
// action with EAbort; it never returns.
[[noreturn]] void reportBrokenGroup(core::tdm_ov& dm, const std::string& routine) {
  if (auto* main = dynamic_cast<ui::Control*>(ov_MainScreen(ui::Session::current())))
    ui::HideMask(*main);
  dm.ov_ShowSweetAlert("bsrgp( " + routine + " )", "Invalid / nonexistent item", "error", nullptr,
                       "", "");
  throw ui::EAbort();
}

}  // namespace

}  // namespace toolkit

namespace core {

// Each check setter stores its state in the found label's Tag: check boxes and switches use 1 and
// 0, radio options 999 and -999.
void tdm_ov::ov_ChkCheck(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender) {
  toolkit::setTag(pFrame, pObj, pState ? 1 : 0, pRender);
}
void tdm_ov::ov_SwtCheck(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender) {
  toolkit::setTag(pFrame, pObj, pState ? 1 : 0, pRender);
}
void tdm_ov::ov_RgpCheck(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender) {
  toolkit::setTag(pFrame, pObj, pState ? 999 : -999, pRender);
}
void tdm_ov::ov_ChkEnabled(ui::Component* pFrame, std::string_view pObj, bool pState,
                           bool pRender) {
  toolkit::setEnabled(pFrame, pObj, pState, pRender);
}
void tdm_ov::ov_SwtEnabled(ui::Component* pFrame, std::string_view pObj, bool pState,
                           bool pRender) {
  toolkit::setEnabled(pFrame, pObj, pState, pRender);
}
void tdm_ov::ov_RgpEnabled(ui::Component* pFrame, std::string_view pObj, bool pState,
                           bool pRender) {
  toolkit::setEnabled(pFrame, pObj, pState, pRender);
}

// Gives every bound option label of pFrame ("bsrgp" prefix and "_db" anywhere in the name, any
// case) Tag -1, which forEachChecked treats as unchecked.
void tdm_ov::ov_RgpInitialize(ui::Component* pFrame) {
  if (!pFrame) return;
  for (const auto& component : pFrame->ownedComponents()) {
    const std::string lower = base::asciiLower(component->Name);
    if (dynamic_cast<ui::Label*>(component.get()) && base::startsWith(lower, "bsrgp") &&
        lower.find("_db") != std::string::npos)
      component->Tag = -1;
  }
}

// A null label reads as 0, the same as an unchecked check box.
long long tdm_ov::ov_GetTagFromChk(const ui::Component* pLabel) {
  return pLabel ? pLabel->Tag : 0;
}

std::string tdm_ov::ov_GetParamFromRGP(std::string_view pName, TOVRGPParamType pParam) {
  return toolkit::ov_GetParamFromRGP(pName, pParam);
}

// Visits every checked option to the end, so when several are checked the last one's sequence
// number wins; 0 when none is checked. A malformed sequence ends in reportBrokenGroup, which
// throws.
int tdm_ov::ov_GetItemIndexFromRgp(const ui::Component* pLabel) {
  try {
    int result = 0;
    toolkit::forEachChecked(pLabel, [&](const ui::Component& option) {
      result = toolkit::sequenceNumber(option.Name);
      return true;
    });
    return result;
  } catch (const std::exception&) {
    toolkit::reportBrokenGroup(*this, "ov_GetItemIndexFromRgp");
  }
}

// Stops at the first checked option and returns its value lowercased; "" when none is checked.
std::string tdm_ov::ov_GetValueFromRgp(const ui::Component* pLabel) {
  std::string result;
  toolkit::forEachChecked(pLabel, [&](const ui::Component& option) {
    result = base::asciiLower(toolkit::ov_GetParamFromRGP(option.Name, rptVALUE));
    return false;
  });
  return result;
}

}  // namespace core
