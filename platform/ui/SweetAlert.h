// The alert component TUniSweetAlert: a pop-up with an icon, a title, an
// HTML text and its buttons, drawn in the browser by SweetAlert2.
//
// It has no element of its own: Show() adds a script that opens the pop-up,
// and returns at once. The user's answer comes back later as the browser
// event "alert" of this component: OnConfirm(sender) when confirmed,
// OnDismiss(sender, args) otherwise, with args.param("reason") one of
// "cancel", "esc", "backdrop", "close" or "timer". An answer is taken only
// while the component's pop-up is open.
#pragma once

#include <string>

#include "platform/ui/Component.h"

namespace ui {

enum class TAlertType { atInfo, atSuccess, atError, atWarning, atQuestion };

class SweetAlert : public Component {
 public:
  explicit SweetAlert(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  std::string Title = "Title";  // plain text
  std::string Text;             // HTML ("Html" in definitions too)
  TAlertType AlertType = TAlertType::atInfo;
  int Width = 0;         // pixels; 0 = the library's width
  int Padding = 20;      // pixels around the content
  std::string ImageUrl;  // a picture instead of the icon
  bool ShowConfirmButton = true;
  bool ShowCancelButton = false;
  bool ShowCloseButton = false;
  std::string ConfirmButtonText = "OK";  // plain text
  std::string CancelButtonText = "Cancel";
  bool FocusCancel = false;
  bool AllowEscapeKey = true;
  bool AllowOutsideClick = true;
  int Timer = 0;  // closes by itself after this many ms; 0 = never
  // The controls (by component id; 0 = none) that take the focus as the
  // pop-up closes confirmed, or dismissed: the browser gives it there
  // itself, before the answer comes back.
  int FocusOnConfirm = 0;
  int FocusOnDismiss = 0;

  void Show();
  // Shows with this title, text and type.
  void Show(std::string title, std::string html, TAlertType type);
  // The options Show() hands to the browser (JSON).
  std::string optionsJson() const;
  bool open() const { return open_; }

  bool handleOwnEvent(EventArgs& args) override;

 private:
  bool open_ = false;
};

std::string_view alertTypeName(TAlertType type);  // "atInfo", ...
bool alertTypeFromName(std::string_view name, TAlertType& type);

}  // namespace ui
