// The control pass: turns the control directives of a form's hints into
// properties, child controls, captions, classes and browser scripts. It may
// run any number of times over the same form: children are found again by
// name, captions are rebuilt from the caption saved in the hint, and classes
// are kept as sets, so a second run changes nothing.
#include <exception>
#include <string>
#include <string_view>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "toolkit/CollapsingPanels.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/GridPageBar.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"

namespace toolkit {

namespace {

using controlpass::Visit;

void colourMainScreen(ui::Component& form, std::string_view menuColor, const core::Tmm* m) {
  auto paint = [&form](std::string_view name, std::string_view colour) {
    if (auto* control = dynamic_cast<ui::Control*>(form.FindComponent(name)))
      if (auto c = base::colorFromName(colour)) control->Color = *c;
  };
  paint("UniTreeMainMenu", menuColor);
  paint("paSearchTop", menuColor);
  if (!m) return;
  paint("sboxGridBlock", m->CONFIG_LAYOUT_BG_COLOR);
  paint("paBS_Tabs", m->CONFIG_LAYOUT_BG_COLOR);
  // The layout panels (top bar, logo, user, menu foot) take the menu colour
  // below: their texts and icons take the menu's font colour, as the menu
  // tree's do. The product name keeps the logo's own font colour.
  const auto font = base::colorFromName(m->CONFIG_LAYOUT_MENUFONT_COLOR);
  if (!font) return;
  for (const auto& owned : form.ownedComponents()) {
    auto* label = dynamic_cast<ui::Label*>(owned.get());
    const ui::Control* parent = label ? label->Parent() : nullptr;
    if (parent && base::asciiLower(parent->Name).find("layout") != std::string::npos &&
        !base::iequals(label->Name, "labAppName"))
      label->Font.Color = *font;
  }
}

bool skipped(const ui::Component& c) {
  const std::string& cls = c.ClassName();
  return cls.find("TAction") != std::string::npos || cls.find("THelp") != std::string::npos ||
         !c.hasProperty("Hint");
}

void firstVisit(Visit& v) {
  if (v.H.find("hint:") != std::string::npos) controlpass::toolTip(v);
  // Made in the first walk, so that the second gives its labels their icons.
  ov_RenderPaginator(&v.form, &v.component, v.H,
                     v.m ? std::string_view(v.m->CONFIG_LAYOUT_GRID_OV_PAGINATOR) : "");
  if (!controlpass::isPanel(v.component)) {
    if (controlpass::isEdit(v.component)) controlpass::editButtons(v);
    return;
  }
  controlpass::panelChildren(v);
}

void secondVisit(Visit& v) {
  // A collapsing head first takes its start state and icon, which the
  // caption steps below then render.
  if (v.H.find("collapse:") != std::string::npos) {
    ov_CollapseSetup(&v.form, &v.component);
    v.H = ov_NormalizeHintProperty(v.component.Hint);
  }
  if (v.component.ClassName() == "TUniEdit" && ov_PosHintProperty("cls:", v.H) > 0)
    if (auto* edit = dynamic_cast<ui::Control*>(&v.component))
      controlpass::addClasses(*edit, ov_GetHintProperty("cls:", v.H));
  if (controlpass::isLabel(v.component)) controlpass::labelCaption(v);
  if (controlpass::isButton(v.component)) controlpass::buttonCaption(v);
  if (controlpass::isPanel(v.component))
    controlpass::panelClasses(v);
  else if (!controlpass::isButton(v.component))
    controlpass::inputIcon(v);
}

}  // namespace

void ov_RenderControlsExecute(ui::Component* pForm, std::string_view pMENU_COLOR,
                              ui::Component* pOnlyThisObj) {
  if (!pForm) return;
  core::Tmm* m = core::mm();
  int index = 0;
  ui::Component* current = nullptr;
  try {
    if (base::asciiLower(pForm->Name) == "mainform") colourMainScreen(*pForm, pMENU_COLOR, m);

    auto walk = [&](void (*visit)(Visit&)) {
      auto one = [&](ui::Component* c) {
        current = c;
        if (!c || skipped(*c)) return;
        Visit v{*pForm, *c, ov_NormalizeHintProperty(c->Hint), pMENU_COLOR, m};
        visit(v);
      };
      if (pOnlyThisObj) {
        index = 0;
        one(pOnlyThisObj);
        return;
      }
      // Counted at the start: children made by this walk wait for the next.
      const int count = pForm->ComponentCount();
      for (index = 0; index < count && index < pForm->ComponentCount(); ++index)
        one(pForm->Components(index));
    };
    walk(firstVisit);
    walk(secondVisit);
  } catch (const std::exception& e) {
    const std::string text = "ov_RenderControlsExecute\r\n\r\nI=" + std::to_string(index) +
                             "\r\n\r\nObj:" + (current ? current->Name : std::string()) +
                             "\r\n\r\n" + e.what();
    if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowSweetAlertSimple(base::htmlEscape(text));
  }
}

}  // namespace toolkit
