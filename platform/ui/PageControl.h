// Page controls: a bar of tabs over pages, one page shown at a time.
//
// A TabSheet is a container whose parent is the page control. The page
// control decides which page shows: the active page is Visible and the others
// are not, so nothing on a hidden page can take a browser event. Pages are
// the page control's TabSheet children, looked up whenever they are needed, so
// a page made by a form definition or moved in with setParent counts at once;
// their Visible flags are settled before the page control is drawn.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

class PageControl;

class TabSheet : public Control {
 public:
  explicit TabSheet(Component* owner);
  ~TabSheet() override;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "TabSheet"; }

  std::string Caption;     // HTML
  bool Closable = false;   // the tab has a close button
  bool TabVisible = true;  // the tab is on the bar
  int ImageIndex = -1;     // kept for definitions; tabs show no images

  // The page control this page is on (its parent), or null.
  PageControl* pageControl() const;
  void setPageControl(PageControl* pageControl);
  // The position among the pages of its page control; -1 when on none.
  int PageIndex() const;

  // Closes the page as its close button does. OnClose gets the parameter
  // "action" set to "caFree" and may change it: "caFree" frees the page and
  // the controls on it, "caHide" takes its tab off the bar, "caNone" keeps it.
  void Close();
};

class PageControl : public Control {
 public:
  explicit PageControl(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "PageControl"; }
  void describe(PropWriter& out) const override;
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  bool handleOwnEvent(EventArgs& args) override;

  bool TabBarVisible = true;

  int PageCount() const { return static_cast<int>(pages().size()); }
  // Throws std::out_of_range for a bad index.
  TabSheet* Pages(int index) const;
  // The page shown: the one last activated while it is still a page with its
  // tab on the bar, else a neighbour of it, else the first such page; null
  // when there is none.
  TabSheet* ActivePage() const;
  // Shows that page (one of this control's pages with its tab on the bar);
  // changes nothing otherwise. OnChange runs only for the user's changes.
  void setActivePage(TabSheet* page);
  int ActivePageIndex() const;
  void setActivePageIndex(int index);

 private:
  friend class TabSheet;
  std::vector<TabSheet*> pages() const;
  // Makes the active page the only Visible one.
  void settle();
  // A page is being freed: the active page moves on to a neighbour.
  void pageLeaving(const TabSheet& page);
  TabSheet* neighbour(const std::vector<TabSheet*>& pages, size_t index) const;
  TabSheet* pageById(long long id) const;

  TabSheet* active_ = nullptr;  // checked against the pages before each use
  std::string activeName_;      // set by a definition before its pages exist
};

}  // namespace ui
