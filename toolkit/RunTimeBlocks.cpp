// Run-time blocks, containers and labels, found or made by name.
#include "toolkit/RunTimeBlocks.h"

#include <exception>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/ServiceDataModule.h"
#include "platform/base/Colors.h"
#include "platform/base/Log.h"
#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"

namespace toolkit {
namespace {

// The platform's default panel colour.
const base::Color kBtnFace = base::colorFromName("clBtnFace").value_or(base::clDefault);

// Only letters, digits and "_", not starting with a digit, pass; "ovLabel_my name" or an empty
// name throws before anything is made.
void checkName(const std::string& name) {
  static const std::regex kComponentName("^[A-Za-z_][A-Za-z0-9_]*$");
  if (!std::regex_match(name, kComponentName))
    throw std::invalid_argument("\"" + name + "\" is not a valid component name");
}

// The control of that name pForm owns directly, or a new one of class T.
template <class T>
ui::Control* findOrMake(ui::Component* pForm, const std::string& name) {
  // A match is any control pForm finds under that name, whatever its class; a T owned by pForm is
  // made only when none is found.
  if (!pForm) throw std::invalid_argument("no form to own \"" + name + "\"");
  checkName(name);
  if (auto* found = dynamic_cast<ui::Control*>(pForm->FindComponent(name))) return found;
  T* made = ui::make<T>(pForm);
  made->Name = name;
  return made;
}

void setParent(ui::Control* control, ui::Control* parent) {
  // Refused before setParent runs; a null parent is passed on as it is.
  if (parent == control) throw std::invalid_argument("a control cannot hold itself");
  control->setParent(parent);
}

// Logs and shows the message, then returns null, so each public routine gives null on any failure
// instead of throwing.
ui::Control* reportFailure(std::string_view routine, const std::exception& e) {
  const std::string text = std::string(routine) + " Error: " + e.what();
  base::logLine(text);
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowError(text, 360, 360);
  return nullptr;
}

// Gives a found or new control its parent, size, place, colour and hint, in
// that order; nothing is placed or coloured where the routine leaves it.
struct Settings {
  int width, height;
  // Without a place the control keeps its Left and Top, which is how blocks are created.
  std::optional<std::pair<int, int>> place;
  // Panels take the platform's default panel colour; labels keep theirs.
  bool panelColour;
  std::string_view hint;
};
template <class T>
ui::Control* create(std::string_view routine, ui::Component* pForm, ui::Control* pParent,
                    const std::string& name, const Settings& s) {
  // A found control is reset on every call: re-parented, resized and given the new hint. A second
  // call with the same name therefore moves and restyles the same control.
  try {
    ui::Control* c = findOrMake<T>(pForm, name);
    setParent(c, pParent);
    c->Width = s.width;
    c->Height = s.height;
    if (s.place) {
      c->Left = s.place->first;
      c->Top = s.place->second;
    }
    if (s.panelColour) c->Color = kBtnFace;
    c->Hint = s.hint;
    return c;
  } catch (const std::exception& e) {
    return reportFailure(routine, e);
  }
}

}  // namespace

void ov_ClearBlocks(ui::Component* pForm, int p1, int p2) {
  if (!pForm) return;
  // Zero bounds mean the default range: (0, 0) scans ovBlock1 to ovBlock1000 and (5, 0) scans 5 to
  // 1000. With p1 above p2 nothing is freed.
  if (p1 == 0) p1 = 1;
  if (p2 == 0) p2 = 1000;
  for (int i = p1; i <= p2; ++i) {
    ui::Component* block = pForm->FindComponent("ovBlock" + std::to_string(i));
    if (!block) continue;
    // Each block is hidden before it is freed; numbers missing from the range are skipped.
    if (auto* control = dynamic_cast<ui::Control*>(block)) control->Visible = false;
    block->Free();
  }
}

ui::Control* ov_CreateBlock(ui::Component* pForm, ui::Control* pParent, int pNum, int pW, int pH,
                            std::string_view pHint) {
  // Blocks are named "ovBlock" + number, so 3 gives "ovBlock3", the names ov_ClearBlocks looks
  // for.
  return create<ui::ContainerPanel>("ov_CreateBlock", pForm, pParent,
                                    "ovBlock" + std::to_string(pNum),
                                    {pW, pH, std::nullopt, true, pHint});
}

ui::Control* ov_CreateContainer(ui::Component* pForm, ui::Control* pParent, std::string_view pName,
                                int pW, int pH, int pX, int pY, std::string_view pHint) {
  return create<ui::ContainerPanel>("ov_CreateContainer", pForm, pParent,
                                    "ovContainer_" + std::string(pName),
                                    {pW, pH, std::pair{pX, pY}, true, pHint});
}

ui::Control* ov_CreateLabel(ui::Component* pForm, ui::Control* pParent, std::string_view pName,
                            int pW, int pH, int pX, int pY, std::string_view pHint) {
  return create<ui::Label>("ov_CreateLabel", pForm, pParent, "ovLabel_" + std::string(pName),
                           {pW, pH, std::pair{pX, pY}, false, pHint});
}

}  // namespace toolkit
