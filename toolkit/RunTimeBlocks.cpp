// Run-time blocks, containers and labels, found or made by name.
#include "toolkit/RunTimeBlocks.h"

#include <exception>
#include <regex>
#include <stdexcept>
#include <string>

#include "core/ServiceDataModule.h"
#include "platform/base/Colors.h"
#include "platform/base/Log.h"
#include "platform/ui/Component.h"
#include "platform/ui/Controls.h"

namespace toolkit {
namespace {

// The platform's default panel colour.
const base::Color kBtnFace = base::colorFromName("clBtnFace").value_or(base::clDefault);

void checkName(const std::string& name) {
  static const std::regex kComponentName("^[A-Za-z_][A-Za-z0-9_]*$");
  if (!std::regex_match(name, kComponentName))
    throw std::invalid_argument("\"" + name + "\" is not a valid component name");
}

// The control of that name pForm owns directly, or a new one of class T.
template <class T>
ui::Control* findOrMake(ui::Component* pForm, const std::string& name) {
  if (!pForm) throw std::invalid_argument("no form to own \"" + name + "\"");
  checkName(name);
  if (auto* found = dynamic_cast<ui::Control*>(pForm->FindComponent(name))) return found;
  T* made = ui::make<T>(pForm);
  made->Name = name;
  return made;
}

void setParent(ui::Control* control, ui::Control* parent) {
  if (parent == control) throw std::invalid_argument("a control cannot hold itself");
  control->setParent(parent);
}

ui::Control* reportFailure(std::string_view routine, const std::exception& e) {
  const std::string text = std::string(routine) + " Error: " + e.what();
  base::logLine(text);
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowError(text, 360, 360);
  return nullptr;
}

}  // namespace

void ov_ClearBlocks(ui::Component* pForm, int p1, int p2) {
  if (!pForm) return;
  if (p1 == 0) p1 = 1;
  if (p2 == 0) p2 = 1000;
  for (int i = p1; i <= p2; ++i) {
    ui::Component* block = pForm->FindComponent("ovBlock" + std::to_string(i));
    if (!block) continue;
    if (auto* control = dynamic_cast<ui::Control*>(block)) control->Visible = false;
    block->Free();
  }
}

ui::Control* ov_CreateBlock(ui::Component* pForm, ui::Control* pParent, int pNum, int pW, int pH,
                            std::string_view pHint) {
  try {
    ui::Control* block = findOrMake<ui::ContainerPanel>(pForm, "ovBlock" + std::to_string(pNum));
    setParent(block, pParent);
    block->Width = pW;
    block->Height = pH;
    block->Color = kBtnFace;
    block->Hint = pHint;
    return block;
  } catch (const std::exception& e) {
    return reportFailure("ov_CreateBlock", e);
  }
}

ui::Control* ov_CreateContainer(ui::Component* pForm, ui::Control* pParent, std::string_view pName,
                                int pW, int pH, int pX, int pY, std::string_view pHint) {
  try {
    ui::Control* panel = findOrMake<ui::ContainerPanel>(pForm, "ovContainer_" + std::string(pName));
    setParent(panel, pParent);
    panel->Width = pW;
    panel->Height = pH;
    panel->Left = pX;
    panel->Top = pY;
    panel->Color = kBtnFace;
    panel->Hint = pHint;
    return panel;
  } catch (const std::exception& e) {
    return reportFailure("ov_CreateContainer", e);
  }
}

ui::Control* ov_CreateLabel(ui::Component* pForm, ui::Control* pParent, std::string_view pName,
                            int pW, int pH, int pX, int pY, std::string_view pHint) {
  try {
    ui::Control* label = findOrMake<ui::Label>(pForm, "ovLabel_" + std::string(pName));
    setParent(label, pParent);
    label->Width = pW;
    label->Height = pH;
    label->Left = pX;
    label->Top = pY;
    label->Hint = pHint;
    return label;
  } catch (const std::exception& e) {
    return reportFailure("ov_CreateLabel", e);
  }
}

}  // namespace toolkit
