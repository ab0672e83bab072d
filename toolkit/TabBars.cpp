// Tab, pill and card-tab bars of the widget pass: a label that draws a
// window of a page control's tabs in place of the control's own strip.
#include <algorithm>
#include <string>
#include <vector>

#include "core/MainModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Session.h"
#include "toolkit/WidgetMarkup.h"

namespace toolkit::widgets {

namespace {

// The three bar layouts renderTabBar picks from the label's prepared text: "bstabs:" gives Tabs,
// "bspills:" gives Pills and "bscardtabs_" gives CardTabs.
enum class BarKind { Tabs, Pills, CardTabs };

// One bar being drawn: the tabs of pages from first to last, both inclusive. renderTabBar returns
// before any line builder runs when pages is null, so the builders always get a page control.
struct Bar {
  BarKind kind;
  // The marker word ("bstabs", "bspills" or "bscardtabs"). It is used both as the event name and
  // as the key of the first parameter that each generated link sends back.
  std::string event;
  std::string cls;
  ui::PageControl* pages = nullptr;
  // window is how many tabs past first are shown, so 6 draws up to seven tabs; last = -1 keeps the
  // range empty until renderTabBar sets it.
  int first = 0, last = -1, window = 6;
};

// Puts the separator after every line, the last one included: {"a", "b"} with " " gives "a b ".
std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
  std::string text;
  for (const auto& line : lines) text += line + std::string(separator);
  return text;
}

// A scroll button at one edge of the window. It reports the edge tab's sheet name under
// tab=TabLeft or tab=TabRight, with the class list "btn", then the bar's escaped cls, then cls as
// given.
std::string arrow(const Bar& bar, const ui::TabSheet& sheet, std::string_view tab,
                  std::string_view cls, std::string_view icon, const std::string& id,
                  const std::string& form) {
  return "<button type=\"button\" class=\"btn " + escapeAttribute(bar.cls) + " " +
         std::string(cls) + "\" " +
         eventAttribute(bar.event, {bar.event + "=" + sheet.Name, "tab=" + std::string(tab),
                                    "form=" + form, "pgcontrol=" + bar.pages->Name}) +
         " id=\"" + escapeAttribute(id) + "\"><i class=\"fa " + std::string(icon) +
         " fa-1x\"></i></button>";
}

// Bootstrap nav-tabs markup for the window. Every link reports tab=Tab<index> with the page
// control's index, not the tab's position in the window.
std::vector<std::string> tabLines(const Bar& bar, const LabelRender& r) {
  const std::string pgc = bar.pages->Name;
  const std::string form = r.form->Name;
  const int count = bar.pages->PageCount();
  std::vector<std::string> lines = {
      "<div class=\"row\">", "  <div class=\"col-md-12\">",
      "     <ul class=\"nav nav-tabs\" id=\"custom-content-below-tab" + escapeAttribute(pgc) +
          r.suffix + "\" role=\"tablist\">"};
  // Hidden sheets (TabVisible false) are skipped but keep their index, so ids and tab=Tab<i> still
  // name the page control's own page.
  for (int i = bar.first; i <= bar.last; ++i) {
    const ui::TabSheet& sheet = *bar.pages->Pages(i);
    if (!sheet.TabVisible) continue;
    const bool active = bar.pages->ActivePage() == &sheet;
    const std::string state = active ? "active color-gray" : "color-silver";
    const std::string index = std::to_string(i);
    // The left arrow comes before the window's first tab only when earlier pages exist and not all
    // pages fit. With 10 pages and window 6, first 3 gets an arrow and first 0 does not; with 7
    // pages (window 6 = count - 1) no arrows are drawn at all.
    if (i > 0 && i == bar.first && bar.window < count - 1)
      lines.push_back(arrow(bar, sheet, "TabLeft", state, "fa-arrow-left",
                            pgc + "_Tab" + index + r.suffix, form));
    lines.push_back("<li class=\"nav-item\">  <a class=\"nav-link " + state +
                    "\" id=\"custom-content-below-home-tab" + escapeAttribute(pgc) + index +
                    r.suffix + "\" data-toggle=\"pill\" href=\"#custom-content-below-home-tab" +
                    escapeAttribute(pgc) + r.suffix + "\" " +
                    eventAttribute(bar.event, {bar.event + "=" + sheet.Name, "tab=Tab" + index,
                                               "form=" + form, "pgcontrol=" + pgc}) +
                    " role=\"tab\" aria-controls=\"custom-content-below-home\" aria-selected=\"" +
                    (active ? "true" : "false") + "\">" + base::trim(sheet.Caption) + "</a></li>");
    // The right arrow follows the last shown tab unless that tab is the final page: with 10 pages
    // and window 6, last 6 gets one and last 9 does not.
    if (bar.window < count - 1 && i == bar.last && i != count - 1)
      lines.push_back(arrow(bar, sheet, "TabRight", state, "fa-arrow-right",
                            pgc + index + r.suffix + "_TabRight", form));
  }
  lines.insert(lines.end(), {"     </ul>", "  </div>", "</div>"});
  return lines;
}

// Class of the active pill. It is read after "cls-tab<n>-active:" with n one-based (index 0 looks
// for cls-tab1-active:), then after "cls-active:", else it is ButtonThemeTab.
std::string pillActiveClass(const std::string& prepared, int index) {
  std::string cls = firstWordAfter(prepared, "cls-tab" + std::to_string(index + 1) + "-active:");
  if (cls.empty()) cls = firstWordAfter(prepared, "cls-active:");
  return cls.empty() ? "ButtonThemeTab" : cls;
}

// Bootstrap button-group markup for the window; a right-to-left session gets the ov-btn-group-rtl
// class in place of btn-group.
std::vector<std::string> pillLines(const Bar& bar, const LabelRender& r) {
  const std::string pgc = bar.pages->Name;
  const std::string form = r.form->Name;
  const int count = bar.pages->PageCount();
  const auto* session = r.label->session();
  std::vector<std::string> lines = {
      "<div class=\"row\" >", "  <div class=\"col-md-12\">",
      session && session->rightToLeft()
          ? "     <div class=\"ov-btn-group-rtl btn-group-justified\">"
          : "     <div class=\"btn-group btn-group-justified\">"};
  for (int i = bar.first; i <= bar.last; ++i) {
    const ui::TabSheet& sheet = *bar.pages->Pages(i);
    if (!sheet.TabVisible) continue;
    const bool active = bar.pages->ActivePage() == &sheet;
    // A sheet whose Hint holds "closebtn:false" gets no close link.
    const bool closable = sheet.Hint.find("closebtn:false") == std::string::npos;
    const std::string index = std::to_string(i);
    std::string caption = base::trim(sheet.Caption);
    // A caption that already carries its own <span> goes in unchanged; any other caption gets an
    // empty icon and a span around it.
    if (caption.find("<span>") == std::string::npos)
      caption = "<i class=\"\"></i><span> " + caption + "</span>";
    if (i > 0 && i == bar.first && bar.window < count - 1)
      lines.push_back(arrow(bar, sheet, "TabLeft", "ButtonThemeTab", "fa-arrow-left",
                            pgc + "_Tab" + index + r.suffix, form));
    std::string closeLink;
    // The close link, which sends tab=_closeTab, sits only inside the active pill, and not even
    // there when the first page is active (ActivePageIndex 0).
    if (active && closable && bar.pages->ActivePageIndex() > 0)
      closeLink = "<a " +
                  eventAttribute(bar.event, {bar.event + "=" + sheet.Name, "tab=_closeTab",
                                             "form=" + form, "pgcontrol=" + pgc}) +
                  "><span> <i class=\"fas fa-times\"></i></span></a>";
    // Each pill reports tab=Tab<i>. A disabled sheet's button gets a disabled attribute, and
    // inactive pills use ButtonThemeInactive.
    lines.push_back(
        "<button " +
        eventAttribute(bar.event, {bar.event + "=" + sheet.Name, "tab=Tab" + index, "form=" + form,
                                   "pgcontrol=" + pgc}) +
        " id=\"" + escapeAttribute(pgc + index + r.suffix + "_TabLeft") + "\" type=\"button\" " +
        (sheet.Enabled ? "" : "disabled = \"disable\" ") + "class=\"btn " +
        escapeAttribute(bar.cls) + " " +
        escapeAttribute(active ? pillActiveClass(r.prepared, i) : "ButtonThemeInactive") + "\">" +
        caption + closeLink + "</button>");
    // A close-all button follows the last shown pill when last is above 1 and the label's own Hint
    // lacks "closeall:off". It is added before the right arrow.
    if (i == bar.last && bar.last > 1 && r.label->Hint.find("closeall:off") == std::string::npos)
      lines.push_back("<button " +
                      eventAttribute(bar.event, {bar.event + "=" + sheet.Name, "tab=_closeAllTabs",
                                                 "form=" + form, "pgcontrol=" + pgc}) +
                      " id=\"" + escapeAttribute(pgc + index + r.suffix + "_closeAllTabs") +
                      "\" type=\"button\" class=\"btn " + escapeAttribute(bar.cls) +
                      " ButtonThemeTab\"><i class=\"fas fa-window-close\"></i></button>");
    if (bar.window < count - 1 && i == bar.last && i != count - 1)
      lines.push_back(arrow(bar, sheet, "TabRight", "ButtonThemeTab", "fa-arrow-right",
                            pgc + index + r.suffix + "_TabRight", form));
  }
  lines.insert(lines.end(), {"     </div>", "  </div>", "</div>"});
  return lines;
}

// Card-style tabs with one empty pane per shown tab. Unlike tabs and pills they get no arrow
// buttons, though the window still limits which sheets appear.
std::vector<std::string> cardTabLines(const Bar& bar, const LabelRender& r) {
  const std::string pgc = escapeAttribute(bar.pages->Name);
  std::vector<std::string> lines = {
      "     <div class=\"card card-primary card-outline card-outline-tabs\">",
      "        <div class=\"card-header p-0 border-bottom-0\">",
      "           <ul class=\"nav nav-tabs\" id=\"custom-tabs-four-tab\" role=\"tablist\">"};
  // Panes are gathered separately and added after the header list closes, because the card body
  // follows the whole tab list.
  std::vector<std::string> panes;
  for (int i = bar.first; i <= bar.last; ++i) {
    const ui::TabSheet& sheet = *bar.pages->Pages(i);
    if (!sheet.TabVisible) continue;
    const bool active = bar.pages->ActivePage() == &sheet;
    // Each pane its own id, so the tabs and panes pair up.
    const std::string pane = "custom-tabs-four-" + pgc + std::to_string(i) + r.suffix;
    lines.insert(
        lines.end(),
        {"         <li class=\"nav-item\">",
         "            <a class=\"nav-link " + std::string(active ? "active" : "") + "\" id=\"" +
             pane + "-tab\" data-toggle=\"pill\" href=\"#" + pane + "\" " +
             eventAttribute(bar.event, {bar.event + "=" + sheet.Name, "tab=Tab" + std::to_string(i),
                                        "form=" + r.form->Name, "pgcontrol=" + bar.pages->Name}) +
             " role=\"tab\" aria-controls=\"" + pane + "\" aria-selected=\"" +
             (active ? "true" : "false") + "\">" + base::trim(sheet.Caption),
         "            </a>", "         </li>"});
    // Only the active sheet's pane gets "active show".
    panes.push_back("<div class=\"tab-pane fade" + std::string(active ? " active show" : "") +
                    "\" id=\"" + pane + "\" role=\"tabpanel\" aria-labelledby=\"" + pane +
                    "-tab\">");
    panes.push_back("</div>");
  }
  lines.insert(lines.end(), {"           </ul>", "        </div>", "<div class=\"card-body\">",
                             "  <div class=\"tab-content\" id=\"custom-tabs-four-tabContent" +
                                 r.suffix + "\">"});
  lines.insert(lines.end(), panes.begin(), panes.end());
  lines.insert(lines.end(), {"  </div>", "</div>", "      </div>"});
  return lines;
}

}  // namespace

// Number of tabs past the first that a bar shows. Pills drop to 1 only on a mobile screen the main
// module reports as portrait, so a landscape phone or an absent main module keeps 6. Other bars
// drop to 1 on any mobile screen.
int tabWindowSize(std::string_view event, bool mobile) {
  const core::Tmm* m = core::mm();
  if (event == "bspills") return mobile && m && m->varB_Mobile_Screen_Portrait ? 1 : 6;
  return mobile ? 1 : 6;
}

// Returns false when the prepared text has no tab-bar marker. Otherwise it returns true, even when
// the page control is not found, in which case the label is left as it was.
bool renderTabBar(LabelRender& r) {
  Bar bar;
  std::string pagesName;
  // Card tabs are tested first, so a text holding both kinds of marker becomes card tabs. Their
  // page control's name is all of the trimmed text after the first "__".
  if (contains(r.prepared, "bscardtabs_")) {
    bar.kind = BarKind::CardTabs;
    bar.event = "bscardtabs";
    auto at = r.prepared.find("__");
    pagesName = at == std::string::npos ? "" : base::trim(r.prepared.substr(at + 2));
  } else if (contains(r.prepared, "bstabs:") || contains(r.prepared, "bspills:")) {
    // With both "bstabs:" and "bspills:" present the bar is Tabs. The event is the trimmed text
    // before the first colon: "bspills:pgc:pcMain" gives event "bspills", and the page control's
    // name is read after "pgc:".
    bar.kind = contains(r.prepared, "bstabs:") ? BarKind::Tabs : BarKind::Pills;
    bar.event = base::trim(r.prepared.substr(0, r.prepared.find(':')));
    pagesName = firstWordAfter(r.prepared, "pgc:");
  } else {
    return false;
  }
  bar.cls = firstWordAfter(r.prepared, "cls:");
  bar.pages = pagesName.empty() ? nullptr
                                : dynamic_cast<ui::PageControl*>(r.form->FindComponent(pagesName));
  if (!bar.pages) return true;
  ui::Label& label = *r.label;
  // The caption is HTML markup, so the label must render it as such; the page control's own strip
  // is hidden because the label now draws the tabs.
  label.TextConversionHTML = true;
  bar.pages->TabBarVisible = false;
  bar.window = tabWindowSize(bar.event, r.mobileScreen);
  // Pills are placed by hand, 8 pixels in from the parent's left edge and across the rest of its
  // width, with the parent's scrolling turned off.
  if (bar.kind == BarKind::Pills) {
    label.Align = ui::TAlign::alNone;
    if (auto* parent = label.Parent()) {
      parent->setProperty("AutoScroll", false);
      label.Left = 8;
      label.Width = parent->Width - 8;
    }
  }
  const int count = bar.pages->PageCount();
  // The window starts at the layout's tabIni and is pulled back to end at the last page if it
  // would run past it. With 10 pages and window 6, tabIni 2 gives 2..8 and tabIni 5 gives 3..9; 4
  // pages give 0..3; no pages give last -1, so nothing is drawn.
  bar.last = r.tabIni + bar.window;
  if (bar.last >= count - 1) {
    bar.last = count - 1;
    bar.first = std::max(0, bar.last - bar.window);
  } else {
    bar.first = std::max(0, r.tabIni);
  }
  switch (bar.kind) {
    case BarKind::Tabs:
      label.Caption = joined(tabLines(bar, r), " ");
      break;
    case BarKind::Pills:
      label.Caption = joined(pillLines(bar, r), " ");
      break;
    case BarKind::CardTabs:
      // Card tabs are joined with newlines, tabs and pills with spaces.
      label.Caption = joined(cardTabLines(bar, r), "\n");
      break;
  }
  return true;
}

}  // namespace toolkit::widgets
