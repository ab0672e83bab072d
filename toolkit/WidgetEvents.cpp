// The router cases of the check box, switch and radio option events.
#include "toolkit/WidgetEvents.h"

#include <algorithm>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/StoredFlags.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/RadioOptions.h"
#include "toolkit/WidgetMarkup.h"

namespace toolkit {

namespace {

// A null data set counts as not editing, so no field write is tried for it.
bool editing(const data::DataSet* ds) {
  return ds &&
         (ds->State() == data::DataSetState::dsEdit || ds->State() == data::DataSetState::dsInsert);
}

void render(ui::Component* form, ui::Label* label, bool update) {
  const core::Tmm* m = core::mm();
  if (!m) return;
  // Passes the label as the only object, so one call redraws just that label with the session's
  // tab window and screen shape.
  ov_BootStrapRenderExecute(form, update, m->varI_TabIni, m->varI_TabEnd, m->varB_Mobile_Screen,
                            m->varB_Screen_LandScape, label);
}

// A widget's write into its field; a refusal shows "Field: " with the field
// and the reason, and the widget is still drawn again.
template <class Write>
void writeField(const std::string& field, Write write) {
  // Only std::exception is caught. Without the service module the refusal is dropped silently, and
  // either way the caller goes on to redraw.
  try {
    write();
  } catch (const std::exception& e) {
    if (core::tdm_ov* dm = core::dm_ov())
      dm->ov_ShowError("Field: " + base::htmlEscape(field) + " " + base::htmlEscape(e.what()), 360,
                       360);
  }
}

// The named label of the named form when it is shown and enabled.
ui::Label* clickedLabel(const ui::EventArgs& args, std::string_view labelParam,
                        ui::Component*& form) {
  form = ov_FindControl(args.param("form"));
  const std::string name = args.param(labelParam);
  auto* label =
      form && !name.empty() ? dynamic_cast<ui::Label*>(form->FindComponent(name)) : nullptr;
  return label && label->isShowing() && label->isEnabledInTree() ? label : nullptr;
}

void clickCheckOrSwitch(const ui::EventArgs& args, bool check) {
  ui::Component* form = nullptr;
  ui::Label* label = clickedLabel(args, check ? "chk" : "swt", form);
  if (!label) return;
  const std::string prepared = widgets::prepareHint(label->Hint);
  // The hint must name the same kind as the event, so a "bschk" post for a switch label is
  // ignored.
  if (!widgets::contains(prepared, check ? "bschk:" : "bsswt:")) return;
  const std::string field = widgets::hintField(prepared);
  data::DataSet* ds = field.empty() ? nullptr : widgets::widgetDataSet(form, *label, false);
  // The state flips before any write: Tag 1 becomes 0, and any other value becomes 1.
  label->Tag = label->Tag == 1 ? 0 : 1;
  // Only a record being edited takes the value; outside editing the widget
  // reads its field again as it is drawn.
  if (editing(ds)) {
    writeField(field, [&] {
      data::Field& f = ds->FieldByName(field);
      // A numeric field stores 0 or 1; any other field stores core::StoredFlag's text for the
      // state.
      if (core::DataTypeIsNumber(f.DataType()))
        f.SetAsInteger(label->Tag);
      else
        f.SetAsString(core::StoredFlag(label->Tag == 1));
    });
  }
  // Only a widget that has a field asks the pass to update its DB fields.
  render(form, label, !field.empty());
  // A screen that follows the switch learns of the new state: the label's
  // change handler runs with its Tag already set.
  if (const ui::EventHandler* changed = label->findEvent("OnChange")) {
    // Invoking a copy keeps the call intact even if the handler changes the label's own events.
    const ui::EventHandler handler = *changed;
    ui::EventArgs none;
    handler(*label, none);
  }
}

void clickRadio(const ui::EventArgs& args) {
  ui::Component* form = nullptr;
  ui::Label* label = clickedLabel(args, "bsrgp", form);
  if (!label || !base::startsWith(base::asciiLower(label->Name), "bsrgp")) return;
  // "_db" in the name, matched case-sensitively, marks a bound option; an unbound option only
  // moves the selection.
  const bool bound = label->Name.find("_db") != std::string::npos;
  data::DataSet* ds = bound ? widgets::widgetDataSet(form, *label, true) : nullptr;
  // A bound option whose data set is missing or not editing leaves the selection as it was.
  if (bound && !editing(ds)) return;
  if (ds) {
    const std::string field = ov_GetParamFromRGP(label->Name, core::rptFIELD);
    writeField(field, [&] {
      ds->FieldByName(field).SetAsString(ov_GetParamFromRGP(label->Name, core::rptVALUE));
    });
  }
  // Every other label of the same group is cleared and redrawn before the clicked one is set, so
  // the group ends with only the clicked option at Tag 1.
  for (const auto& component : form->ownedComponents()) {
    auto* option = dynamic_cast<ui::Label*>(component.get());
    if (!option || option == label || !ov_SameRadioGroup(label->Name, option->Name)) continue;
    option->Tag = 0;
    render(form, option, false);
  }
  label->Tag = 1;
  render(form, label, false);
}

// The bars that show this page control's tabs, drawn again.
void renderBars(ui::Component* form, const std::string& pagesName) {
  for (const auto& component : form->ownedComponents()) {
    auto* label = dynamic_cast<ui::Label*>(component.get());
    if (!label) continue;
    const std::string prepared = widgets::prepareHint(label->Hint);
    // A bar belongs to the page control when its hint's "pgc:" word names it, or, for a card-tab
    // bar, when the trimmed text after the first "__" names it.
    if (widgets::firstWordAfter(prepared, "pgc:") == pagesName ||
        (widgets::contains(prepared, "bscardtabs_") &&
         base::trim(prepared.substr(prepared.find("__") == std::string::npos
                                        ? prepared.size()
                                        : prepared.find("__") + 2)) == pagesName))
      render(form, label, false);
  }
}

void clickTab(const ui::EventArgs& args, const TabCloser& closeTab) {
  ui::Component* form = ov_FindControl(args.param("form"));
  auto* pages =
      form ? dynamic_cast<ui::PageControl*>(form->FindComponent(args.param("pgcontrol"))) : nullptr;
  core::Tmm* m = core::mm();
  if (!pages || !pages->isShowing() || !pages->isEnabledInTree() || !m) return;
  auto close = [&](ui::TabSheet& sheet) {
    if (closeTab)
      closeTab(*form, *pages, sheet);
    else
      sheet.Close();
  };
  const std::string tab = args.param("tab");
  const int window = widgets::tabWindowSize(args.eventName, m->varB_Mobile_Screen);
  auto* sheet = dynamic_cast<ui::TabSheet*>(form->FindComponent(args.param(args.eventName)));
  // onBar keeps the later steps from acting on a sheet of another page control or on one hidden
  // from the bar.
  const bool onBar = sheet && sheet->pageControl() == pages && sheet->TabVisible;
  // "TabLeft" and "TabRight" are tested before the general "Tab" prefix, because they also start
  // with it.
  if (tab == "TabLeft") {
    // With window 3, TabLeft moves TabIni 5 to 2. On TabRight with 7 pages it would reach 8 and is
    // clamped to 6; the max keeps clamp's upper bound from falling below 0 when there are no
    // pages.
    m->varI_TabIni = std::max(0, m->varI_TabIni - window);
  } else if (tab == "TabRight") {
    m->varI_TabIni = std::clamp(m->varI_TabIni + window, 0, std::max(0, pages->PageCount() - 1));
  } else if (tab == "_closeTab") {
    // Only the active, closable tab offers its close link.
    if (!onBar || sheet != pages->ActivePage() || pages->ActivePageIndex() == 0 ||
        sheet->Hint.find("closebtn:false") != std::string::npos)
      return;
    close(*sheet);
  } else if (tab == "_closeAllTabs") {
    // Closing all tabs is honoured only for pill bars.
    if (args.eventName != "bspills") return;
    // Walking down from the last index keeps the lower indices valid if closing removes a page;
    // page 0 and "tabDashBoard" always stay.
    for (int i = pages->PageCount() - 1; i > 0; --i) {
      ui::TabSheet* page = pages->Pages(i);
      if (page->TabVisible && page->Name != "tabDashBoard") close(*page);
    }
  } else if (base::startsWith(tab, "Tab")) {
    // The tab text must match the sheet's index, e.g. "Tab2" for page 2; a mismatched post does
    // nothing.
    if (!onBar || !sheet->Enabled || tab != "Tab" + std::to_string(sheet->PageIndex())) return;
    pages->setActivePage(sheet);
  } else {
    // Unknown tab values return before the bars are redrawn.
    return;
  }
  renderBars(form, pages->Name);
}

}  // namespace

bool ov_RouteWidgetEvent(const ui::EventArgs& args, const TabCloser& closeTab) {
  const std::string& event = args.eventName;
  if (event == "bschk" || event == "bsswt")
    clickCheckOrSwitch(args, event == "bschk");
  else if (event == "bsrgp")
    clickRadio(args);
  else if (event == "bstabs" || event == "bspills" || event == "bscardtabs")
    clickTab(args, closeTab);
  else
    return false;
  return true;
}

}  // namespace toolkit
