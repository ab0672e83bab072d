// Popup menus and their items; see PopupMenu.h.
#include "platform/ui/PopupMenu.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/base/Text.h"

namespace ui {

namespace {
// Filters the children by dynamic_cast, so other controls are skipped and indices count items
// only. The list is rebuilt on every call, so Count and Items each walk the children.
std::vector<MenuItem*> itemsOf(const Control& menu) {
  std::vector<MenuItem*> out;
  for (Control* c : menu.Controls())
    if (auto* item = dynamic_cast<MenuItem*>(c)) out.push_back(item);
  return out;
}

MenuItem* itemAt(const Control& menu, int index) {
  auto items = itemsOf(menu);
  // A negative index or one at or past the count throws.
  if (index < 0 || index >= static_cast<int>(items.size()))
    throw std::out_of_range("menu item index " + std::to_string(index) + " out of range");
  return items[static_cast<size_t>(index)];
}

MenuItem* addItem(Control& menu, std::string caption) {
  // The menu owns the item, and setParent makes it a child, which is what itemsOf looks for.
  auto* item = make<MenuItem>(&menu);
  item->Caption = std::move(caption);
  item->setParent(&menu);
  return item;
}
}  // namespace

// ---- MenuItem ----

MenuItem::MenuItem(Component* owner) : Control(owner) {}

const ClassInfo& MenuItem::staticClassInfo() {
  using T = MenuItem;
  static const ClassInfo info = ClassBuilder<T>("TUniMenuItem", &Control::staticClassInfo())
                                    .prop("Caption", &T::Caption)
                                    .prop("IconCls", &T::IconCls)
                                    .prop("Checked", &T::Checked)
                                    .build();
  return info;
}

void MenuItem::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("caption", Caption);
  out.add("iconCls", IconCls);
  out.add("checked", Checked);
}

MenuItem* MenuItem::Add(std::string caption) {
  return addItem(*this, std::move(caption));
}
int MenuItem::Count() const {
  return static_cast<int>(itemsOf(*this).size());
}
MenuItem* MenuItem::Items(int index) const {
  return itemAt(*this, index);
}

void MenuItem::Click() {
  EventArgs args;
  args.browserEvent = "click";
  if (const EventHandler* h = findEvent("OnClick")) {
    // The handler is run from a copy, so it keeps running even if it replaces the item's own
    // OnClick.
    EventHandler handler = *h;
    handler(*this, args);
  }
}

// ---- PopupMenu ----

PopupMenu::PopupMenu(Component* owner) : Control(owner) {
  Width = 0;
  Height = 0;
}

const ClassInfo& PopupMenu::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<PopupMenu>("TUniPopupMenu", &Control::staticClassInfo())
          .prop("Openers", &PopupMenu::Openers)
          .build();
  return info;
}

void PopupMenu::describe(PropWriter& out) const {
  Control::describe(out);
  // `shown` grows with each request, so a second request at the same point still differs from the
  // last one sent. A `by` of 0 means the menu is placed by x and y.
  out.addJson("popup", "{\"shown\":" + std::to_string(shown_) + ",\"x\":" + std::to_string(x_) +
                           ",\"y\":" + std::to_string(y_) + ",\"by\":" + std::to_string(by_) + "}");
  out.addJson("openers", openerIds());
}

// The ids of the Openers the owner holds, as a JSON array.
std::string PopupMenu::openerIds() const {
  // Splits Openers at commas, trims each name and looks it up in the owner. Empty or unknown names
  // are skipped: "Btn1, ,Nope" yields only Btn1's id. With no owner the result is "[]".
  std::string ids;
  const Component* owner = Owner();
  std::string_view rest = Openers;
  while (owner && !rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view name = base::trimView(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (const Component* opener = name.empty() ? nullptr : owner->FindComponent(name))
      ids += (ids.empty() ? "" : ",") + std::to_string(opener->id());
  }
  return "[" + ids + "]";
}

MenuItem* PopupMenu::Add(std::string caption) {
  return addItem(*this, std::move(caption));
}
int PopupMenu::Count() const {
  return static_cast<int>(itemsOf(*this).size());
}
MenuItem* PopupMenu::Items(int index) const {
  return itemAt(*this, index);
}

void PopupMenu::Popup(int x, int y) {
  ++shown_;
  x_ = x;
  y_ = y;
  // Clears any control set by PopupBy, so x and y decide the place.
  by_ = 0;
}

void PopupMenu::PopupBy(const Control& control) {
  ++shown_;
  // The point is zeroed; the control's id places the menu.
  x_ = y_ = 0;
  by_ = control.id();
}

}  // namespace ui
