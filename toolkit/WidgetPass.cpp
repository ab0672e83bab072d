// The widget pass over a form's labels: which components are widgets, their
// tooltips and headings, and the branch that draws each kind.
#include <algorithm>
#include <exception>
#include <random>
#include <string>
#include <string_view>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/WidgetMarkup.h"

namespace toolkit {

namespace {

using widgets::contains;

// One text, searched with substring tests: a key counts as a widget keyword
// when it lies anywhere inside it.
constexpr std::string_view kKeywords =
    "bslabel bschk bsswt bsrgp bstabs bspills bsh1 bsh2 bsh3 bsh4 bsh5 bsh6 bsqrcode bscarousel "
    "bsvideo bsimg bshint bsalert ovalert ovfeature bsbtn bsedit bsdate bsemail bspassword bsmemo "
    "bsbtngroup bscardtabs bscard bscardheader bscardfooter";

// The key is the hint text up to its first colon, read from the first "bsh" (any case) when there
// is one, so a heading key counts even after other directives. A hint without a colon gives an
// empty key, which never matches. The first five letters of the name, such as "bsrgp", are a
// second way in.
bool isWidgetLabel(const std::string& prepared, const std::string& name) {
  auto from = base::asciiLower(prepared).find("bsh");
  std::string key = base::trim(prepared.substr(from == std::string::npos ? 0 : from, 100));
  auto colon = key.find(':');
  key = colon == std::string::npos ? "" : key.substr(0, colon);
  return contains(kKeywords, key) || contains(kKeywords, base::asciiLower(name).substr(0, 5));
}

void setTooltip(ui::Component* component, const std::string& prepared, const std::string& plain) {
  auto* control = dynamic_cast<ui::Control*>(component);
  // The leading blank keeps "texthint:" from counting as a tooltip.
  if (!control || !contains(prepared, " hint:")) return;
  std::string text = base::trim(plain.substr(plain.find("hint:") + 5, 200));
  // The tooltip ends at the first "|" or "]]", holds at most 200 characters, and is JSON-quoted
  // into the script.
  text = text.substr(0, text.find('|'));
  text = text.substr(0, text.find("]]"));
  control->ClientEvents["afterrender"] =
      "function afterrender(sender, eOpts){Ext.create('Ext.tip.ToolTip',{  target: "
      "sender.getEl(),    trackMouse: true,   html: " +
      base::jsonString(text) + "})}";
}

// "bsh1:" to "bsh6:": the caption inside a heading. A caption that already
// is that heading is not wrapped again, so passes can repeat.
void renderHeading(widgets::LabelRender& r) {
  // Only the first matching level is handled. Its key is cut from r.prepared, so the later
  // branches see the rest of the hint.
  for (int n = 1; n <= 6; ++n) {
    const std::string key = "bsh" + std::to_string(n) + ":";
    if (!base::startsWith(r.prepared, key)) continue;
    r.prepared.erase(0, key.size());
    if (contains(r.prepared, "cls:")) r.prepared = widgets::firstWordAfter(r.prepared, "cls:");
    ui::Label& label = *r.label;
    label.TextConversionHTML = true;
    const std::string open = "<h" + std::to_string(n) + ">";
    const std::string close = "</h" + std::to_string(n) + ">";
    const std::string& caption = label.Caption;
    // With n 2, the caption "<h2>Title</h2>" is left as it is, while "Title" becomes
    // "<h2>Title</h2>".
    const bool wrapped = base::startsWith(caption, open) && caption.size() >= close.size() &&
                         caption.compare(caption.size() - close.size(), close.size(), close) == 0;
    if (!wrapped) label.Caption = open + caption + close;
    // Any hint left after the key adds a left-aligned class, or a right-aligned one in a
    // right-to-left session.
    if (!r.prepared.empty()) {
      const auto* session = label.session();
      ov_AddCssClass(&label, session && session->rightToLeft() ? "align-label-right-center"
                                                               : "align-label-left-center");
    }
    return;
  }
}

std::string drawSuffix() {
  // thread_local gives each thread its own generator, seeded once from random_device, so no lock
  // is needed.
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::to_string(std::uniform_int_distribution<int>(1, 900)(generator));
}

void renderLabel(ui::Component* form, ui::Label& label, std::string prepared, std::string plain,
                 bool updateDBFields, int tabIni, bool mobileScreen) {
  if (!isWidgetLabel(prepared, label.Name)) return;
  widgets::LabelRender r{
      form,           &label, std::move(prepared), std::move(plain), drawSuffix(),
      updateDBFields, tabIni, mobileScreen};
  // Bold, italic and underline are cleared on every widget label before its branch draws it.
  label.Font.Bold = label.Font.Italic = label.Font.Underline = false;
  renderHeading(r);
  // Order matters: the branch table is tried first, then check boxes and switches by hint, then
  // radio options by name. Anything else is offered to the tab-bar branch, whose false result is
  // ignored.
  if (widgets::renderLabelWidget(r)) return;
  if (contains(r.prepared, "bschk:") || contains(r.prepared, "bsswt:"))
    widgets::renderCheckOrSwitch(r);
  else if (contains(base::asciiLower(label.Name), "bsrgp"))
    widgets::renderRadioOption(r);
  else
    widgets::renderTabBar(r);
}

// A frame whose hint starts with a widget keyword.
bool isWidgetFrame(const std::string& prepared) {
  std::string key = ov_NormalizeHintProperty(prepared);
  // Line breaks become blanks before the key is cut at the first colon.
  std::replace(key.begin(), key.end(), '\n', ' ');
  std::replace(key.begin(), key.end(), '\r', ' ');
  return !base::trim(prepared).empty() && contains(kKeywords, key.substr(0, key.find(':')));
}

bool isCardPanel(const ui::Component& component, const std::string& prepared) {
  const std::string& cls = component.ClassName();
  // Only these three panel classes can be cards.
  if (cls != "TUniPanel" && cls != "TUniSimplePanel" && cls != "TUniContainerPanel") return false;
  // The text before the first "_" must be a keyword, so "bscard__x" gives "bscard". The hint must
  // also carry a card, header or footer marker.
  return contains(kKeywords, prepared.substr(0, prepared.find('_'))) &&
         (contains(prepared, "bscard_") || contains(prepared, "bscardheader") ||
          contains(prepared, "bscardfooter"));
}

void renderComponent(ui::Component* form, ui::Component* component, bool updateDBFields, int tabIni,
                     bool mobileScreen) {
  const std::string prepared = widgets::prepareHint(component->Hint);
  // plain is a copy of the prepared hint, so the "caption:" and "texthint:" readers see the same
  // text as the branches.
  const std::string plain = prepared;
  // Every control with a " hint:" gets its tooltip, whether or not it is a widget.
  setTooltip(component, prepared, plain);
  if (auto* label = dynamic_cast<ui::Label*>(component))
    renderLabel(form, *label, prepared, plain, updateDBFields, tabIni, mobileScreen);
  else if (auto* frame = dynamic_cast<ui::HTMLFrame*>(component); frame && isWidgetFrame(prepared))
    widgets::renderHtmlFrame(*frame, prepared, drawSuffix());
  else if (auto* panel = dynamic_cast<ui::Panel*>(component);
           panel && isCardPanel(*component, prepared))
    widgets::renderCardPanel(*panel, prepared, plain);
}

}  // namespace

void ov_BootStrapRenderExecute(ui::Component* pForm, bool pUpdateDBFields, int pTabIni,
                               int /*pTabEnd*/, bool pMobileScreen, bool /*pLandScape*/,
                               ui::Component* pOnlyThisObj) {
  // A form without components draws nothing, even when pOnlyThisObj is given.
  if (!pForm || pForm->ComponentCount() == 0) return;
  // With pOnlyThisObj the loop runs once, on that object alone, and i stays 0 in error messages.
  const int count = pOnlyThisObj ? 1 : pForm->ComponentCount();
  for (int i = 0; i < count; ++i) {
    ui::Component* component = pOnlyThisObj ? pOnlyThisObj : pForm->Components(i);
    const std::string& className = component->ClassName();
    if (contains(className, "TAction") || contains(className, "THelp")) continue;
    try {
      renderComponent(pForm, component, pUpdateDBFields, pTabIni, pMobileScreen);
    } catch (const ui::EAbort&) {
      // EAbort passes through and ends the whole pass. Any other std::exception is reported with
      // the component's index and name, and the loop goes on to the next component.
      throw;
    } catch (const std::exception& e) {
      if (auto* dm = core::dm_ov())
        dm->ov_ShowError("ov_BootStrapRenderExecute ( " + std::to_string(i) +
                             " | obj: " + base::htmlEscape(component->Name) +
                             ") : " + base::htmlEscape(e.what()),
                         360, 360);
    }
  }
}

}  // namespace toolkit
