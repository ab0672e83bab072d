// Popup menus: a menu of items that floats at a point or under a control.
//
// The menu and its items are controls, so a form definition nests them like
// any other (an item's sub-items are its children) and an item's click is a
// plain click on the item: the session takes it only while the item, its
// parent items and the menu are visible and enabled. The menu takes no room
// in the layout; Popup() and PopupBy() ask the browser to show it, and the
// browser hides it again on a click elsewhere, Escape or an item's click.
// The controls named in Openers are the menu's buttons: the browser tells
// screen readers so, and opens the menu by keys from them.
#pragma once

#include <string>

#include "platform/ui/Component.h"

namespace ui {

class MenuItem : public Control {
 public:
  explicit MenuItem(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "MenuItem"; }
  void describe(PropWriter& out) const override;

  std::string Caption;  // text; "-" makes the item a separator
  std::string IconCls;
  bool Checked = false;
  bool isSeparator() const { return Caption == "-"; }

  // Sub-items: the item's MenuItem children, in order.
  MenuItem* Add(std::string caption);
  int Count() const;
  MenuItem* Items(int index) const;  // throws std::out_of_range
  // Runs OnClick as a click would.
  void Click();
};

class PopupMenu : public Control {
 public:
  explicit PopupMenu(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "PopupMenu"; }
  void describe(PropWriter& out) const override;

  // Top items: the menu's MenuItem children, in order.
  MenuItem* Add(std::string caption);
  int Count() const;
  MenuItem* Items(int index) const;  // throws std::out_of_range

  // Names of the owner's controls whose press opens the menu, by commas.
  std::string Openers;

  // Shows the menu with its top left corner at x, y of the browser window.
  void Popup(int x, int y);
  // Shows the menu under a control.
  void PopupBy(const Control& control);

 private:
  std::string openerIds() const;
  int shown_ = 0;  // how many times it was asked to show: each time is news
  int x_ = 0, y_ = 0, by_ = 0;
};

}  // namespace ui
