// Page controls and their pages; see PageControl.h.
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/base/Json.h"
#include "platform/ui/Session.h"

namespace ui {

// ---- TabSheet ----

TabSheet::TabSheet(Component* owner) : Control(owner) {
  // By default a page fills its page control.
  Align = TAlign::alClient;
  Width = 281;
  Height = 165;
}

TabSheet::~TabSheet() {
  // Runs while the page is still a child, so the page control can still find its index and pick a
  // neighbour.
  if (PageControl* pc = pageControl()) pc->pageLeaving(*this);
}

const ClassInfo& TabSheet::staticClassInfo() {
  using T = TabSheet;
  static const ClassInfo info = ClassBuilder<T>("TUniTabSheet", &Control::staticClassInfo())
                                    .prop("Caption", &T::Caption)
                                    .prop("Closable", &T::Closable)
                                    .prop("TabVisible", &T::TabVisible)
                                    .prop("ImageIndex", &T::ImageIndex)
                                    .build();
  return info;
}

PageControl* TabSheet::pageControl() const {
  // A page whose parent is not a PageControl has none.
  return dynamic_cast<PageControl*>(Parent());
}

void TabSheet::setPageControl(PageControl* pageControl) {
  // Only the parent changes; pages() looks children up at each call, so the page counts at once.
  setParent(pageControl);
}

// Counts only TabSheet children, so other controls on the page control do not shift the index.
int TabSheet::PageIndex() const {
  const PageControl* pc = pageControl();
  if (!pc) return -1;
  auto pages = pc->pages();
  auto it = std::find(pages.begin(), pages.end(), this);
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TabSheet::Close() {
  EventArgs args;
  args.browserEvent = "tabclose";
  args.params.emplace_back("action", "caFree");
  if (const EventHandler* h = findEvent("OnClose")) {
    Session* session = this->session();
    int self = id();
    EventHandler handler = *h;  // the slot may change while it runs
    handler(*this, args);
    // Without a session there is no way to check, and the code goes on with the page.
    if (session && !session->findById(self)) return;  // the handler freed the page
  }
  // With no handler the action stays "caFree"; any value other than "caNone" or "caHide" frees the
  // page.
  std::string action = args.param("action");
  if (action == "caNone") return;
  if (action == "caHide") {
    TabVisible = false;
    if (PageControl* pc = pageControl()) pc->settle();
    return;
  }
  // The controls on a page go with it, whoever owns them (a frame opened in
  // the tab, say); a control no one can free stays behind without a parent.
  std::vector<Control*> content = Controls();
  for (Control* c : content)
    if (std::find(Controls().begin(), Controls().end(), c) != Controls().end()) c->Free();
  // The page goes last, after its content.
  Free();
}

// ---- PageControl ----

PageControl::PageControl(Component* owner) : Control(owner) {
  Width = 289;
  Height = 193;
}

const ClassInfo& PageControl::staticClassInfo() {
  using T = PageControl;
  static const ClassInfo info =
      ClassBuilder<T>("TUniPageControl", &Control::staticClassInfo())
          .prop("TabBarVisible", &T::TabBarVisible)
          .prop(
              "ActivePage",
              [](const T& pc) -> PropValue {
                const TabSheet* page = pc.ActivePage();
                // A page control with no page shown reads as an empty name.
                return page ? page->Name.str() : std::string();
              },
              [](T& pc, const PropValue& v) {
                std::string name;
                if (!propToString(v, name)) return false;
                // A definition names the page before the page exists.
                pc.active_ = nullptr;
                pc.activeName_ = name;
                // If the named page exists with its tab on the bar, setActivePage() clears the
                // stored name; otherwise the name waits for ActivePage() to match it.
                for (TabSheet* page : pc.pages())
                  if (base::iequals(page->Name, name)) pc.setActivePage(page);
                return true;
              })
          .prop(
              "ActivePageIndex",
              [](const T& pc) -> PropValue { return static_cast<long long>(pc.ActivePageIndex()); },
              [](T& pc, const PropValue& v) {
                long long n;
                if (!propToInt(v, n)) return false;
                // An index out of range changes nothing.
                pc.setActivePageIndex(static_cast<int>(n));
                return true;
              })
          .build();
  return info;
}

std::vector<TabSheet*> PageControl::pages() const {
  std::vector<TabSheet*> out;
  for (Control* c : Controls())
    if (auto* page = dynamic_cast<TabSheet*>(c)) out.push_back(page);
  return out;
}

TabSheet* PageControl::Pages(int index) const {
  auto all = pages();
  if (index < 0 || index >= static_cast<int>(all.size()))
    throw std::out_of_range("page index " + std::to_string(index) + " out of range");
  // Built afresh each call, in child order.
  return all[static_cast<size_t>(index)];
}

TabSheet* PageControl::neighbour(const std::vector<TabSheet*>& all, size_t index) const {
  // Looks after the index first: for pages A B C D leaving B with C hidden gives D; with C and D
  // hidden it gives A. The page at the index itself is never returned.
  for (size_t i = index + 1; i < all.size(); ++i)
    if (all[i]->TabVisible) return all[i];
  for (size_t i = index; i-- > 0;)
    if (all[i]->TabVisible) return all[i];
  return nullptr;
}

TabSheet* PageControl::ActivePage() const {
  auto all = pages();
  // active_ is only used once it is found among the current children, so a page moved elsewhere is
  // not taken; a hidden active page hands over to its nearest visible neighbour.
  if (auto it = std::find(all.begin(), all.end(), active_); active_ && it != all.end())
    return active_->TabVisible ? active_ : neighbour(all, static_cast<size_t>(it - all.begin()));
  if (!activeName_.empty())
    for (TabSheet* page : all)
      if (page->TabVisible && base::iequals(page->Name, activeName_)) return page;
  for (TabSheet* page : all)
    if (page->TabVisible) return page;
  return nullptr;
}

void PageControl::setActivePage(TabSheet* page) {
  auto all = pages();
  // A null page, a page off the bar or one belonging elsewhere is ignored.
  if (!page || !page->TabVisible || std::find(all.begin(), all.end(), page) == all.end()) return;
  active_ = page;
  // Cleared so that a name from a definition can no longer pick another page.
  activeName_.clear();
  settle();
}

int PageControl::ActivePageIndex() const {
  TabSheet* active = ActivePage();
  return active ? active->PageIndex() : -1;
}

void PageControl::setActivePageIndex(int index) {
  auto all = pages();
  if (index >= 0 && index < static_cast<int>(all.size()))
    setActivePage(all[static_cast<size_t>(index)]);
}

void PageControl::settle() {
  TabSheet* active = ActivePage();
  // Pins the computed page, so a fallback choice stays active even when pages are added later.
  active_ = active;
  // The name is dropped once its page has shown; until then a later page with that name can still
  // take over.
  if (active && base::iequals(active->Name, activeName_)) activeName_.clear();
  for (TabSheet* page : pages()) page->Visible = page == active;
}

void PageControl::pageLeaving(const TabSheet& page) {
  // Only the active page's leaving matters; for any other the choice stays.
  if (ActivePage() != &page) return;
  auto all = pages();
  auto it = std::find(all.begin(), all.end(), &page);
  // Picked while the page is still in the list, so its position is known.
  active_ = it == all.end() ? nullptr : neighbour(all, static_cast<size_t>(it - all.begin()));
  // The page is still a child while it is being freed: the next settle()
  // happens once it is gone.
}

TabSheet* PageControl::pageById(long long id) const {
  // Ids of zero or less never match a page.
  if (id <= 0) return nullptr;
  for (TabSheet* page : pages())
    if (page->id() == id) return page;
  return nullptr;
}

void PageControl::describe(PropWriter& out) const {
  // Pages may have come or gone since the last batch: settle which one shows
  // before this control and its pages are drawn.
  const_cast<PageControl*>(this)->settle();
  Control::describe(out);
  std::string tabs = "[";
  for (const TabSheet* page : pages()) {
    if (tabs.size() > 1) tabs += ",";
    tabs += "{\"id\":" + std::to_string(page->id()) +
            ",\"caption\":" + base::jsonString(page->Caption) +
            ",\"closable\":" + (page->Closable ? "true" : "false") +
            ",\"visible\":" + (page->TabVisible ? "true" : "false") +
            ",\"enabled\":" + (page->Enabled ? "true" : "false") + "}";
  }
  tabs += "]";
  out.addJson("tabs", tabs);
  const TabSheet* active = ActivePage();
  // 0 tells the browser no page is shown, since no page matches id 0.
  out.add("activePage", active ? active->id() : 0);
  out.add("tabBarVisible", TabBarVisible);
}

bool PageControl::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  long long id;
  // Any other property, or a value not read as an integer, is refused here.
  if (prop != "activePage" || !propToInt(value, id)) return false;
  // Only a tab the user can see and use.
  TabSheet* page = pageById(id);
  if (!page || !page->TabVisible || !page->Enabled) return false;
  setActivePage(page);
  return true;
}

bool PageControl::handleOwnEvent(EventArgs& args) {
  bool change = args.browserEvent == "tabchange";
  if (!change && args.browserEvent != "tabclose") return false;
  auto id = base::parseInt(args.param("page"));
  // An unparsable or unknown page id still consumes the event, with nothing done.
  TabSheet* page = id ? pageById(*id) : nullptr;
  if (!page) return true;
  if (change) {
    // The switch came as the value activePage; OnChange only when it was taken.
    if (page == ActivePage() && page->Enabled)
      if (const EventHandler* h = findEvent("OnChange")) {
        EventHandler handler = *h;
        handler(*this, args);
      }
    return true;
  }
  // A close from the browser counts only for a closable tab that is on the bar and enabled.
  if (page->Closable && page->TabVisible && page->Enabled) page->Close();
  return true;
}

}  // namespace ui
