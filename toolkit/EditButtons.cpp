// The link, dial and mail buttons that the control pass puts beside edits,
// and their clicks.
#include "toolkit/EditButtons.h"

#include <cctype>
#include <iterator>
#include <string>

#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "toolkit/ControlPassParts.h"
#include "toolkit/HintDirectives.h"

namespace toolkit {

namespace {

constexpr int kButtonWidth = 25;
constexpr int kButtonRoom = 27;  // the button and its gap

struct EditButtonKind {
  std::string_view key;     // the directive on the edit and on the button
  std::string_view prefix;  // of the button's name
  std::string_view icon;
  void (core::tdm_ov::*click)(ui::Component*);
};

constexpr EditButtonKind kKinds[] = {
    {"link:", "ovBtnLink_", "fas-link", &core::tdm_ov::DynamicOnClickLink},
    {"dial:", "ovBtnPhone_", "fas-phone", &core::tdm_ov::DynamicOnClickDial},
    {"mail:", "ovBtnEmail_", "fas-envelope", &core::tdm_ov::DynamicOnClickMail},
};

bool isBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// The address of a button's click: its own directive, else the text of
// the edit it serves.
std::string addressOf(ui::Component& button, std::string_view key, std::string_view prefix) {
  std::string address = ov_GetHintProperty(key, ov_NormalizeHintProperty(button.Hint));
  if (!address.empty()) return address;
  const std::string& name = button.Name;
  if (name.size() <= prefix.size() ||
      !base::iequals(std::string_view(name).substr(0, prefix.size()), prefix))
    return {};
  ui::Component* owner = button.Owner();
  if (!owner) return {};
  if (auto* edit = dynamic_cast<ui::Edit*>(owner->FindComponent(name.substr(prefix.size()))))
    return edit->Text;
  return {};
}

// Beside an edit aligned to the top of its block the buttons stand at the
// edit's right edge, which follows the block's width: the edit keeps their
// room as its right margin. Other edits keep their design width. An edit's
// buttons stand in a row, the first kind rightmost.
void placeBeside(ui::Component& form, ui::Control& edit, ui::Control& button, size_t kind) {
  int later = 0;
  for (size_t k = kind + 1; k < std::size(kKinds); ++k)
    if (form.FindComponent(std::string(kKinds[k].prefix) + edit.Name)) ++later;
  const ui::Control* parent = edit.Parent();
  const bool stretched = parent && edit.Align == ui::TAlign::alTop;
  const int edge = stretched ? parent->Width - edit.Margins.Right : edit.Left + edit.Width;
  button.SetBounds(edge + 2 + later * kButtonRoom, edit.Top, kButtonWidth, edit.Height);
}

// Makes room for one more button right of the edit.
void makeRoom(ui::Control& edit) {
  edit.Width -= kButtonRoom;
  if (edit.Align != ui::TAlign::alTop) return;
  if (!edit.AlignWithMargins) {
    edit.AlignWithMargins = true;
    edit.Margins = ui::TMargins(0, 0, 0, 0);
  }
  edit.Margins.Right += kButtonRoom;
}

}  // namespace

void ov_PlaceEditButtons(ui::Component& form) {
  for (const auto& owned : form.ownedComponents()) {
    auto* button = dynamic_cast<ui::SpeedButton*>(owned.get());
    if (!button) continue;
    const std::string& name = button->Name;
    for (size_t k = 0; k < std::size(kKinds); ++k) {
      if (!name.starts_with(kKinds[k].prefix)) continue;
      if (auto* edit =
              dynamic_cast<ui::Control*>(form.FindComponent(name.substr(kKinds[k].prefix.size()))))
        placeBeside(form, *edit, *button, k);
      break;
    }
  }
}

std::string ov_LinkAddress(std::string_view pText) {
  size_t begin = 0, end = pText.size();
  while (begin < end && isBlankOrControl(pText[begin])) ++begin;
  while (end > begin && isBlankOrControl(pText[end - 1])) --end;
  const std::string address(pText.substr(begin, end - begin));
  if (address.empty()) return {};
  // A scheme is letters, digits, "+", "-", "." up to a colon; "host:8080"
  // is a host and port, not a scheme.
  size_t i = 0;
  if (std::isalpha(static_cast<unsigned char>(address[0]))) {
    while (i < address.size() && (std::isalnum(static_cast<unsigned char>(address[i])) ||
                                  address[i] == '+' || address[i] == '-' || address[i] == '.'))
      ++i;
  }
  const bool hasScheme =
      i > 0 && i < address.size() && address[i] == ':' &&
      !(i + 1 < address.size() && std::isdigit(static_cast<unsigned char>(address[i + 1])));
  if (!hasScheme) return "http://" + address;
  const std::string scheme = base::asciiLower(address.substr(0, i));
  if (scheme == "http" || scheme == "https") return address;
  return {};
}

std::string ov_DialNumber(std::string_view pText) {
  std::string number;
  for (char c : pText)
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#') number += c;
  return number;
}

namespace controlpass {

void editButtons(Visit& v) {
  auto* edit = dynamic_cast<ui::Control*>(&v.component);
  if (!edit) return;
  int afterEdit = 1;  // the place of a new button among the parent's stops, past the edit
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    const EditButtonKind& kind = kKinds[k];
    if (!present(kind.key, v.H)) continue;
    const std::string value = ov_GetHintProperty(kind.key, v.H);
    const std::string name = std::string(kind.prefix) + edit->Name;
    auto* button = dynamic_cast<ui::SpeedButton*>(v.form.FindComponent(name));
    if (!button) {
      button = ui::make<ui::SpeedButton>(&v.form);
      button->Name = name;
      button->setParent(edit->Parent());
      // Pressed by keys too: the stop right after its edit.
      if (edit->Parent()) button->SetTabOrder(edit->TabOrder() + afterEdit++);
      if (edit->Parent() &&
          base::asciiLower(edit->Parent()->Name).find("ovblock") != std::string::npos)
        button->Anchors = ui::TAnchors{false, true, true, false};
      makeRoom(*edit);
      if (auto* mark =
              dynamic_cast<ui::Control*>(v.form.FindComponent("ov__Required" + edit->Name)))
        mark->Left -= kButtonRoom;
    }
    button->Hint = "[[cls:ButtonThemeCrud | ico:" + std::string(kind.icon) + " | " +
                   std::string(kind.key) + value + "]]";
    placeBeside(v.form, *edit, *button, k);
  }
}

void bindEditButtonClick(ui::Component& button, std::string_view hint) {
  for (const EditButtonKind& kind : kKinds) {
    if (!present(kind.key, hint)) continue;
    button.event("OnClick") = [click = kind.click](ui::Component& sender, ui::EventArgs&) {
      if (core::tdm_ov* dm = core::dm_ov()) (dm->*click)(&sender);
    };
    return;
  }
}

}  // namespace controlpass

}  // namespace toolkit

namespace core {

void tdm_ov::DynamicOnClickLink(ui::Component* sender) {
  if (!sender) return;
  const std::string text = toolkit::addressOf(*sender, "link:", "ovBtnLink_");
  const std::string address = toolkit::ov_LinkAddress(text);
  if (address.empty()) {
    base::logLine("Link refused (only http and https open): " + base::jsonString(text));
    return;
  }
  ov_OpenLink(address, "_blank");
}

void tdm_ov::DynamicOnClickDial(ui::Component* sender) {
  if (!sender) return;
  std::string number = toolkit::ov_DialNumber(toolkit::addressOf(*sender, "dial:", "ovBtnPhone_"));
  // "#" would start the address's fragment.
  std::string encoded;
  for (char c : number) encoded += c == '#' ? std::string("%23") : std::string(1, c);
  ui::Session* s = session() ? session() : ui::Session::current();
  if (s) s->addScript("window.location.href=" + base::jsonString("tel://" + encoded));
}

void tdm_ov::DynamicOnClickMail(ui::Component* sender) {
  // No mail action is defined for this button: the address is found and
  // nothing more is done with it.
  if (sender) (void)toolkit::addressOf(*sender, "mail:", "ovBtnEmail_");
}

}  // namespace core
