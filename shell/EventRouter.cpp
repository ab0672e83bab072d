// The main screen's router: every event the page scripts post to its hidden
// HTML frame ends here. What the browser names is only a request: the
// router acts on a screen, control, row or data set only when the session
// itself offers it there (a grid's own action buttons on the clicked row,
// the look-up this session started, a form that asked to be closed, a
// visible and closable tab), and text from the browser is shown as text.
#include <algorithm>
#include <string>

#include "core/DataSetOwner.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/base/Utf8.h"
#include "platform/data/DataSet.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Session.h"
#include "shell/FieldFocus.h"
#include "shell/GridActionButtons.h"
#include "shell/MainForm.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/MainScreen.h"
#include "toolkit/WidgetEvents.h"

namespace shell {

namespace {

// The router runs in a session that has both modules.
core::Tmm& sessionState() {
  return *core::mm();
}
core::tdm_ov& dm() {
  return *core::dm_ov();
}

// Latin letters in upper case, accented ones too (the city names of the
// cidades table are written so).
std::string upperLatin(std::string_view text) {
  std::u32string chars = base::toU32(text);
  for (char32_t& c : chars)
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
  return base::toUtf8(chars);
}

int wholeNumber(std::string_view text, int otherwise) {
  auto value = base::parseInt(base::trim(text));
  return value ? static_cast<int>(*value) : otherwise;
}

// Browser text in a message is text, never markup.
void showInformation(const std::string& text) {
  dm().ov_ShowMessage(base::htmlEscape(text), "info", 360, 360);
}

// The screen an event names; without one, while the main page control
// exists, the screen of the active main tab, whose name then stands for the
// event's form.
ui::Component* eventScreen(std::string& formName) {
  ui::Component* screen = formName.empty() ? nullptr : toolkit::ov_FindControl(formName);
  if (!screen && sessionState().oPgGeneral) {
    formName = dm().ov_GetActiveFormFrameNameInMainTab();
    screen = formName.empty() ? nullptr : toolkit::ov_FindControl(formName);
  }
  return screen;
}

bool usable(const ui::Control& control) {
  return control.isShowing() && control.isEnabledInTree();
}

// ---- grid action buttons ----

// Where the click that sent the event was: the pointer in window
// coordinates and the grid and page row it fell in, as the runtime adds them.
struct Pointer {
  bool known = false;
  int x = 0, y = 0;
  int grid = 0;
  int row = -1;
};

Pointer pointerOf(const ui::EventArgs& args) {
  Pointer p;
  auto x = base::parseInt(args.param("at.x"));
  auto y = base::parseInt(args.param("at.y"));
  auto grid = base::parseInt(args.param("at.grid"));
  auto row = base::parseInt(args.param("at.row"));
  if (!x || !y) return p;
  p = {true, static_cast<int>(*x), static_cast<int>(*y), 0, -1};
  if (grid && row && *grid > 0 && *row >= 0) {
    p.grid = static_cast<int>(*grid);
    p.row = static_cast<int>(*row);
  }
  return p;
}

// The popup menu opens at the pointer, raised as the record screens expect
// it (more on a phone, where the screen is shorter, and over a detail form).
void popupAtPointer(ui::PopupMenu& menu, const Pointer& at) {
  const core::Tmm& m = sessionState();
  const int raise = m.varB_Mobile_Screen ? 190 : m.varC_Form_Detail ? 170 : 120;
  menu.Popup(std::max(0, at.x), std::max(0, at.y - raise));
}

void routeActionColumn(const ui::EventArgs& args) {
  std::string formName = args.param("form");
  ui::Component* screen = eventScreen(formName);
  if (!screen) return;
  // The click must come from a row of the grid that carries the button.
  const Pointer at = pointerOf(args);
  auto* grid = dynamic_cast<ui::DBGrid*>(screen->FindComponent(args.param("grid")));
  if (!grid || grid->Owner() != screen || !usable(*grid) || !at.known || at.grid != grid->id() ||
      at.row < 0)
    return;
  const std::string btn = args.param("btn");
  if (!ov_GridHasActionButton(*grid, btn)) return;
  ui::Component* target = screen->FindComponent(btn);
  if (!target || target->Owner() != screen) return;
  auto* button = dynamic_cast<ui::Button*>(target);
  auto* item = dynamic_cast<ui::MenuItem*>(target);
  auto* menu = dynamic_cast<ui::PopupMenu*>(target);
  if ((button && !usable(*button)) || (item && !usable(*item)) || (menu && !menu->Enabled) ||
      (!button && !item && !menu))
    return;
  // The button acts on its own row: make it the current one first.
  if (!grid->acceptBrowserValue("row", ui::PropValue(static_cast<long long>(at.row)))) return;
  if (button)
    button->Click();
  else if (item)
    item->Click();
  else
    popupAtPointer(*menu, at);
}

// ---- clipboard ----

void copyToClipboard(const ui::EventArgs& args) {
  const std::string content = args.param("content");
  ui::Session* s = ui::Session::current();
  if (!s) return;
  s->addScript(
      "function copyToClipboard(text) {"
      " var area = document.createElement(\"textarea\");"
      " document.body.appendChild(area);"
      " area.value = text;"
      " area.select();"
      " document.execCommand(\"copy\");"
      " document.body.removeChild(area);"
      "}"
      "copyToClipboard(" +
      base::jsonString(content) + ");");
  dm().ov_ShowToaster("info", "Copied to clipboard: " + content + " !", false, "pinItUp", 2000);
}

// ---- focus and blur ----

void routeFocus(const ui::EventArgs& args, bool focus) {
  std::string formName = args.param("pform");
  if (formName == "frmLookUp_Lite") return;
  ui::Component* screen = eventScreen(formName);
  if (!screen) return;
  ui::Session* s = ui::Session::current();
  if (focus && formName != "frmLookUp_Lite")
    if (auto* lookup = dynamic_cast<ui::Form*>(core::sessionRoot(s, "frmLookUp_Lite")))
      lookup->Close();
  const std::string fieldName = args.param("pobj");
  auto* field = dynamic_cast<ui::Control*>(
      fieldName.empty() ? nullptr : toolkit::ov_FindControl(fieldName, screen));
  if (!field || field->Owner() != screen) return;
  ov_FieldFocusLook(*screen, *field, focus, s && s->rightToLeft());

  // The phone's keyboard must not cover the edit.
  const core::Tmm& m = sessionState();
  if (!m.varB_Mobile_Screen || !(m.varB_Android || m.varB_Tablet || m.varB_iOS) ||
      !toolkit::textContains(field->Hint, "keyboard:") ||
      !toolkit::ov_GetHintProperty("keyboard:", field->Hint).empty())
    return;
  ui::Control* box = toolkit::ov_GetScrollBoxForMobileKeyboard(field);
  if (!box) return;
  if (!focus) {
    box->Align = ui::TAlign::alClient;
    return;
  }
  box->Align = ui::TAlign::alNone;
  box->Top = 0;
  box->Left = 0;
  if (ui::Control* parent = box->Parent()) {
    box->Height = parent->Height - (m.varB_Mobile_Screen_Portrait ? 310 : 190);
    box->Width = parent->Width;
  }
  dm().ov_ShowToaster("warning", "Click anyplace to close keyboard !", false, "pinItUp", 2000);
}

// ---- forms that close or move themselves through the router ----

// The form the event names, when that form asked for the router's help.
ui::Form* askingForm(const ui::EventArgs& args) {
  const std::string name = args.param("form");
  if (name.empty()) return nullptr;
  auto* form = dynamic_cast<ui::Form*>(core::sessionRoot(ui::Session::current(), name));
  return form && core::ov_RouterMayHandle(*form) ? form : nullptr;
}

void closeForm(const ui::EventArgs& args) {
  ui::Form* form = askingForm(args);
  if (!form) return;
  core::ov_RouterHandled(*form);
  form->Close();
}

void setFormLeft(const ui::EventArgs& args) {
  if (ui::Form* form = askingForm(args)) form->Left = wholeNumber(args.param("value"), form->Left);
}

// ---- postal-code answers ----

data::DataSet* dataSetOf(ui::Component& screen, const std::string& name) {
  auto* owner = dynamic_cast<core::DataSetOwner*>(&screen);
  if (!owner || name.empty()) return nullptr;
  for (data::DataSet* ds : owner->ownedDataSets())
    if (ds && ds->Name() == name) return ds;
  return nullptr;
}

bool editing(const data::DataSet& ds) {
  return ds.State() == data::DataSetState::dsEdit || ds.State() == data::DataSetState::dsInsert;
}

// The code of the row whose description matches, into field; false after a
// query error, which is shown.
bool writeCode(data::DataSet& ds, const std::string& field, const std::string& sql,
               const std::string& description) {
  core::Tmm& m = sessionState();
  core::tdm_ov& services = dm();
  services.memTemp.Close();
  data::MemTable* found = services.ov_GetRecord(true, false, sql, {data::Value(description)});
  if (!m.varC_LastErrorMsg.empty()) {
    services.ov_ShowError(m.varC_LastErrorMsg, 360, 360);
    return false;
  }
  const bool hasRow = found && found->Active() && !found->IsEmpty();
  ds.FieldByName(field).SetAsString(hasRow ? found->FieldByName("codigo").AsString() : "");
  return true;
}

void fillPostalCode(const ui::EventArgs& args) {
  const std::optional<core::TOVPostalCodeRequest> pending = core::ov_TakePostalCodeRequest();
  if (!pending) return;
  const core::TOVPostalCodeRequest& request = *pending;
  const bool failed = args.eventName == "_DadosCepErro";
  if (!failed && (args.param("form") != request.form || args.param("qry") != request.query ||
                  args.param("tipocep") != request.kind)) {
    core::ov_SetPostalCodeRequest(request);  // still waiting for its own answer
    return;
  }
  if (failed) {
    dm().ov_ShowError(args.param("unreachable") == "1"
                          ? "O serviço de consulta do CEP não pôde ser alcançado. Preencha o "
                            "endereço ou tente de novo mais tarde."
                          : "Falha na consulta do CEP ou CEP Inválido",
                      360, 360);
    return;
  }
  const std::string& suffix = request.kind;
  if (suffix != "" && suffix != "entrega" && suffix != "cobranca") return;
  ui::Component* screen = toolkit::ov_FindControl(request.form);
  data::DataSet* ds = screen ? dataSetOf(*screen, request.query) : nullptr;
  if (!ds || !editing(*ds)) return;

  if (ds->FindField("endereco" + suffix))
    ds->FieldByName("endereco" + suffix).SetAsString(args.param("rua"));
  if (ds->FindField("bairro" + suffix))
    ds->FieldByName("bairro" + suffix).SetAsString(args.param("bairro"));
  if (ds->FindField("codiuf" + suffix)) {
    if (!writeCode(*ds, "codiuf" + suffix,
                   " select codigo, descricao  from ufs  where descricao = :uf", args.param("uf")))
      return;
  } else if (ds->FindField("uf" + suffix)) {
    ds->FieldByName("uf" + suffix).SetAsString(args.param("uf"));
  }
  if (ds->FindField("codicidade" + suffix)) {
    if (!writeCode(*ds, "codicidade" + suffix,
                   " select codigo, descricao  from cidades  where descricao = :cidade",
                   upperLatin(args.param("cidade"))))
      return;
  } else if (ds->FindField("cidade" + suffix)) {
    ds->FieldByName("cidade" + suffix).SetAsString(args.param("cidade"));
  }
  if (ds->FindField("codiibge" + suffix))
    ds->FieldByName("codiibge" + suffix).SetAsInteger(wholeNumber(args.param("ibge"), 0));
  // The lookup edits show the texts of the new codes.
  core::ov_RefreshPostalCodeLookUps(screen);
}

// ---- tab bars ----

bool isTabBarEvent(const std::string& name) {
  return base::iequals(name, "bstabs") || base::iequals(name, "bscardtabs") ||
         base::iequals(name, "bspills");
}

// Closing a tab closes the screen in it; a screen editing a record stays.
void closeTabOf(ui::Component& form, ui::PageControl& pages, ui::TabSheet& sheet) {
  if (!sheet.TabVisible || sheet.Name == "tabDashBoard") return;
  dm().ov_CloseTab(&form, pages.Name, sheet.Name);
}

void routeTabBar(TMainForm& main, const ui::EventArgs& original) {
  ui::EventArgs args = original;
  args.eventName = base::asciiLower(original.eventName);
  toolkit::ov_RouteWidgetEvent(args, closeTabOf);

  const std::string formName = args.param("form");
  ui::Component* form = toolkit::ov_FindControl(formName);
  if (!form) return;
  const std::string tab = args.param("tab");
  std::string shown = formName;
  if (form == &main && tab != "_closeTab" && tab != "_closeAllTabs")
    if (const ui::TabSheet* active = main.part<ui::PageControl>("pgGeneral").ActivePage())
      shown = active->Name;

  core::tdm_ov& services = dm();
  if (const ui::PageControl* pages = sessionState().oPgGeneral;
      pages && pages->ActivePageIndex() == 0) {
    services.ov_ResizeBlocks(&main, true, true, true);
    toolkit::ov_UpdateFormsInsideContainers();
  }
  // Tabs are named after their screens: "tab" + one more character.
  ui::Component* screen =
      shown.size() > 4 ? toolkit::ov_FindControl(std::string_view(shown).substr(4, 100)) : nullptr;
  if (screen)
    services.ov_ResizeBlocks(screen, true, true, false);
  else if (formName != "MainForm")
    services.ov_ResizeBlocks(form, true, true, false);
}

}  // namespace

void TMainForm::htmlFrameAjaxEvent(ui::Component*, ui::EventArgs& args) {
  const std::string& event = args.eventName;
  if (event.empty()) return;
  if (event == "_actionCol") {
    routeActionColumn(args);
  } else if (event == "_CopyToClipBoard") {
    copyToClipboard(args);
  } else if (event == "_onFocus" || event == "_onBlur") {
    routeFocus(args, event == "_onFocus");
  } else if (event == "_dashboard") {
    showInformation(args.param("item"));
  } else if (event == "_notifications") {
    showInformation(args.param("tipo"));
  } else if (event == "_mainFloatButton") {
    if (args.param("tipo") == "off")
      labbtnExitClick(this);
    else
      showInformation(args.param("tipo"));
  } else if (event == "_CloseForm") {
    closeForm(args);
  } else if (event == "_getXY") {
    core::Tmm& m = sessionState();
    m.varI_PosX = wholeNumber(args.param("x"), 0);
    m.varI_PosY = wholeNumber(args.param("y"), 0);
    m.varI_PosH = wholeNumber(args.param("h"), 0);
    m.varI_PosW = wholeNumber(args.param("w"), 0);
  } else if (event == "_SetFormLeft") {
    setFormLeft(args);
  } else if (isTabBarEvent(event)) {
    routeTabBar(*this, args);
  } else if (event == "bsswt" || event == "bschk" || event == "bsrgp") {
    toolkit::ov_RouteWidgetEvent(args);
  } else if (base::iequals(event, "_GeoLocation")) {
    if (!args.param("lat").empty()) {
      cLatitude = args.param("lat");
      cLongitude = args.param("lng");
    }
  } else if (event == "_DadosCep" || event == "_DadosCepErro") {
    fillPostalCode(args);
  }
}

}  // namespace shell
