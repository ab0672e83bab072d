// The data navigator: a bar of buttons that move through and edit the
// dataset of its data source (first, prior, next, last, insert, delete, edit,
// post, cancel, refresh). Each button's hint is the platform's text for it
// (PlatformTexts.h); delete asks the browser to confirm with the platform's
// question first, unless ConfirmDelete is off.
//
// A button acts only when it is one of VisibleButtons and usable in the
// dataset's state (the browser shows the others disabled); then OnClick runs
// with the parameter "button" ("nbFirst", ...). A handler that cancels the
// dataset's operation (data::EAbortOperation) stops it silently.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/DBControls.h"

namespace ui {

class DBNavigator : public Control, public SourceBinding {
 public:
  explicit DBNavigator(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBNavigator"; }
  void describe(PropWriter& out) const override;
  bool handleOwnEvent(EventArgs& args) override;
  bool wantsBrowserEvent(std::string_view slot) const override {
    return slot != "OnClick" && Control::wantsBrowserEvent(slot);
  }

  // "nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete",
  // "nbEdit", "nbPost", "nbCancel", "nbRefresh".
  std::vector<std::string> VisibleButtons = {"nbFirst",  "nbPrior",  "nbNext", "nbLast",
                                             "nbInsert", "nbDelete", "nbEdit", "nbPost",
                                             "nbCancel", "nbRefresh"};
  bool ConfirmDelete = true;

  // Whether the button would act now.
  bool buttonEnabled(std::string_view button) const;
  // Does what the button does, as a click would (without the confirmation).
  void BtnClick(std::string_view button);
};

}  // namespace ui
