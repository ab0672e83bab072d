/*
 * Maps each alert type to its definition name and its SweetAlert2 icon, registers the component's
 * properties, and turns them into the JSON options the browser's alert service takes. Show() marks
 * the component open and queues a script carrying its id, those options and the two focus targets.
 * The user's answer arrives later as the "alert" browser event. handleOwnEvent takes that answer
 * only while the component is open, closes it, and runs OnConfirm or OnDismiss. The three-argument
 * Show sets the title, text and type, then calls the plain Show.
 */
#include "platform/ui/SweetAlert.h"

#include <stdexcept>

#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Session.h"

namespace ui {

namespace {
// One row of the type table: the enum value, how definitions spell it, and the icon name sent to
// the browser.
struct AlertTypeName {
  TAlertType type;
  std::string_view name;  // as definitions write it
  std::string_view icon;  // SweetAlert2's icon
};
// The row order must match the library's numbers: the AlertType setter indexes this table
// directly, so row 3 has to be atWarning.
constexpr AlertTypeName kAlertTypes[] = {
    {TAlertType::atInfo, "atInfo", "info"},
    {TAlertType::atSuccess, "atSuccess", "success"},
    {TAlertType::atError, "atError", "error"},
    {TAlertType::atWarning, "atWarning", "warning"},
    {TAlertType::atQuestion, "atQuestion", "question"},
};

// A value missing from the table, such as an out-of-range cast, falls back to the info icon.
std::string_view iconOf(TAlertType type) {
  for (const auto& t : kAlertTypes)
    if (t.type == type) return t.icon;
  return "info";
}
}  // namespace

// The same fallback as iconOf, so the getter always gives a name the setter accepts.
std::string_view alertTypeName(TAlertType type) {
  for (const auto& t : kAlertTypes)
    if (t.type == type) return t.name;
  return "atInfo";
}

// The match ignores case, so "ATERROR" sets atError; with no match, type is left as it was and the
// result is false.
bool alertTypeFromName(std::string_view name, TAlertType& type) {
  for (const auto& t : kAlertTypes)
    if (base::iequals(t.name, name)) return type = t.type, true;
  return false;
}

SweetAlert::SweetAlert(Component* owner) : Component(owner) {}

const ClassInfo& SweetAlert::staticClassInfo() {
  using C = SweetAlert;
  static const ClassInfo info =
      ClassBuilder<C>("TUniSweetAlert", &Component::staticClassInfo())
          .prop("Title", &C::Title)
          .prop("Text", &C::Text)
          .prop("Html", &C::Text)
          .prop(
              "AlertType",
              [](const C& c) -> PropValue { return std::string(alertTypeName(c.AlertType)); },
              [](C& c, const PropValue& v) {
                std::string s;
                long long n;
                if (propToString(v, s) && alertTypeFromName(s, c.AlertType)) return true;
                // The library's numbers: info 0, success 1, error 2, warning 3, question 4.
                if (!propToInt(v, n) || n < 0 || n > 4) return false;
                // The range check above keeps n within 0..4, so this index stays inside the table;
                // for example, 2 gives atError.
                c.AlertType = kAlertTypes[n].type;
                return true;
              })
          .prop("Width", &C::Width)
          .prop("Padding", &C::Padding)
          .prop("ImageUrl", &C::ImageUrl)
          .prop("ShowConfirmButton", &C::ShowConfirmButton)
          .prop("ShowCancelButton", &C::ShowCancelButton)
          .prop("ShowCloseButton", &C::ShowCloseButton)
          .prop("ConfirmButtonText", &C::ConfirmButtonText)
          .prop("CancelButtonText", &C::CancelButtonText)
          .prop("FocusCancel", &C::FocusCancel)
          .prop("AllowEscapeKey", &C::AllowEscapeKey)
          .prop("AllowOutsideClick", &C::AllowOutsideClick)
          .prop("Timer", &C::Timer)
          .build();
  return info;
}

// Title goes out as titleText, so it is shown as plain text, while Text goes as html; width,
// imageUrl and timer are added only when set, so Width 0 leaves the library's own width in place.
std::string SweetAlert::optionsJson() const {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  // Button texts are plain text, but the library takes them as HTML.
  std::string json =
      "{\"icon\":" + base::jsonString(iconOf(AlertType)) +
      ",\"titleText\":" + base::jsonString(Title) + ",\"html\":" + base::jsonString(Text) +
      ",\"padding\":" + std::to_string(Padding) +
      ",\"showConfirmButton\":" + flag(ShowConfirmButton) +
      ",\"showCancelButton\":" + flag(ShowCancelButton) +
      ",\"showCloseButton\":" + flag(ShowCloseButton) +
      ",\"confirmButtonText\":" + base::jsonString(base::htmlEscape(ConfirmButtonText)) +
      ",\"cancelButtonText\":" + base::jsonString(base::htmlEscape(CancelButtonText)) +
      ",\"focusCancel\":" + flag(FocusCancel) + ",\"allowEscapeKey\":" + flag(AllowEscapeKey) +
      ",\"allowOutsideClick\":" + flag(AllowOutsideClick);
  if (Width > 0) json += ",\"width\":" + std::to_string(Width);
  if (!ImageUrl.empty()) json += ",\"imageUrl\":" + base::jsonString(ImageUrl);
  if (Timer > 0) json += ",\"timer\":" + std::to_string(Timer);
  return json + "}";
}

void SweetAlert::Show() {
  // A component with no session of its own uses the current one.
  Session* s = session() ? session() : Session::current();
  if (!s) throw std::logic_error("an alert needs a session");
  // This is set before the script goes out, so the coming answer is accepted.
  open_ = true;
  // For example, id 7 with no focus targets gives:
  // ov.services.alert(7,{...},{"confirm":0,"dismiss":0});
  s->addScript("ov.services.alert(" + std::to_string(id()) + "," + optionsJson() +
               ",{\"confirm\":" + std::to_string(FocusOnConfirm) +
               ",\"dismiss\":" + std::to_string(FocusOnDismiss) + "});");
}

void SweetAlert::Show(std::string title, std::string html, TAlertType type) {
  Title = std::move(title);
  Text = std::move(html);
  AlertType = type;
  Show();
}

bool SweetAlert::handleOwnEvent(EventArgs& args) {
  if (args.browserEvent != "alert") return false;
  if (!open_) return true;  // no pop-up of ours is open: a stale or forged answer
  // It is cleared before the handler runs, so a handler that calls Show() again leaves the
  // component open for the new pop-up.
  open_ = false;
  // Any result other than "confirm", a missing one included, counts as a dismissal.
  bool confirmed = args.param("result") == "confirm";
  if (const EventHandler* h = findEvent(confirmed ? "OnConfirm" : "OnDismiss")) {
    EventHandler handler = *h;  // the slot may change while it runs
    handler(*this, args);
  }
  // The event is consumed even when no handler is set.
  return true;
}

}  // namespace ui
