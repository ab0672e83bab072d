// Browser input masks of edits: the "mask:" directive of a form's edits and
// date pickers, and the routine that puts one mask on one edit.
#include <string>

#include "core/MaskedText.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"

namespace core {

namespace {

// Sent as a script to date pickers, but set as the InputMask property on plain TUniEdit controls.
constexpr std::string_view kDateMask = "99/99/9999";

// The named masks of a plain edit, in the order they are compared.
struct NamedMask {
  std::string_view name;
  TOVMaskType type;
};
// Names are compared to the whole "mask:" value exactly and case-sensitively. A value matching no
// name is passed on as a custom mask pattern.
constexpr NamedMask kNamedMasks[] = {
    {"date", mtDATE}, {"cep", mtCEP},   {"phoneddd", mtPHONEDDD}, {"phone", mtPHONE},
    {"cpf", mtCPF},   {"cnpj", mtCNPJ}, {"carplate", mtCARPLATE},
};

}  // namespace

void tdm_ov::ov_ApplyEditMasks(ui::Component* pForm) {
  if (!pForm) return;
  for (int i = 0; i < pForm->ComponentCount(); ++i) {
    ui::Component* c = pForm->Components(i);
    const std::string& cls = c->ClassName();
    if (cls.find("TAction") != std::string::npos || cls.find("THelp") != std::string::npos)
      continue;
    if (!c->hasProperty("Hint")) continue;
    const std::string mask = toolkit::ov_GetHintProperty("mask:", c->Hint);
    if (mask.empty()) continue;
    // Exact class names, so subclasses of these edits never reach this branch.
    if (cls == "TUniEdit" || cls == "TUniDBEdit") {
      TOVMaskType type = mtUNMASK;
      std::string custom = mask;
      for (const NamedMask& named : kNamedMasks) {
        // "date" is not taken as a named mask on a DB edit, so there the word "date" itself goes
        // on as the custom mask.
        if (named.name != mask || (named.type == mtDATE && cls == "TUniDBEdit")) continue;
        type = named.type;
        custom.clear();
        break;
      }
      ov_MaskAdjust(c, type, custom);
    } else if (auto* picker = dynamic_cast<ui::DateTimePicker*>(c)) {
      // Only pickers already of date kind, or with the mask "date", are handled. They are then
      // forced to date kind, given the date mask, and given the session's date format.
      if (picker->Kind != "tUniDate" && mask != "date") continue;
      picker->Kind = "tUniDate";
      ov_MaskAdjust(c, mtDATE, "");
      if (ui::Session* s = c->session()) picker->DateFormat = s->dateFormat;
    }
  }
}

void tdm_ov::ov_MaskAdjust(ui::Component* pDbEdit, TOVMaskType pMaskType,
                           std::string_view pCustomMask) {
  auto* control = dynamic_cast<ui::Control*>(pDbEdit);
  if (!control) return;
  // Only an exact TUniEdit has its InputMask cleared first, so an earlier date mask does not
  // linger under a new one.
  auto* plainEdit = control->ClassName() == "TUniEdit" ? dynamic_cast<ui::Edit*>(control) : nullptr;
  if (plainEdit) plainEdit->InputMask.clear();
  // Without any session, send does nothing, though property and event changes below still apply.
  ui::Session* s = control->session() ? control->session() : ui::Session::current();
  auto send = [&](std::string_view argument) {
    if (s)
      s->addScript("$(\"#" + control->JSName() + "_id-inputEl\").inputmask(" +
                   base::jsonString(argument) + ");");
  };
  // A custom mask wins over the type.
  if (!pCustomMask.empty()) {
    send(pCustomMask);
    return;
  }
  switch (pMaskType) {
    case mtUNMASK:
      send("remove");
      break;
    // A DB edit given mtDATE gets neither the script nor the property.
    case mtDATE:
      if (control->InheritsFrom("TUniDateTimePicker"))
        send(kDateMask);
      else if (plainEdit)
        plainEdit->InputMask = std::string(kDateMask);
      break;
    case mtCARPLATE:
      // Read when the field is next made in the browser.
      control->ClientEvents["beforeInit"] =
          "function beforeInit(sender, config)          {           config.inputMask = "
          "\"AAA-9A99\";          }";
      break;
    default:
      // Every other type sends the pattern that ov_MaskPattern returns for it.
      send(ov_MaskPattern(pMaskType));
      break;
  }
}

}  // namespace core
