// The cases of the main screen's router for the events the widget pass's
// check boxes, switches and radio options post to its HTML frame. A main
// screen's router hands every event to ov_RouteWidgetEvent first and goes on
// with its own cases when it answers false.
#pragma once

#include <functional>

namespace ui {
class Component;
class PageControl;
class TabSheet;
struct EventArgs;
}  // namespace ui

namespace toolkit {

// "bschk", "bsswt" and "bsrgp". The browser only names the form and the
// label: the field, data set and value come from the label's own hint and
// name, and the label must be shown and enabled and a bound widget's data
// set in edit or insert state; anything else changes nothing. After a check
// box or switch changed, its label's OnChange handler runs (the label's Tag
// is the new state): screens follow unbound switches that way. True when the
// event was one of these, acted on or not.
// Also "bstabs", "bspills" and "bscardtabs": move the tab window, activate a
// sheet shown on the bar, close the active closable tab ("closebtn:false"
// in a sheet's hint keeps it) or all closable tabs, then draw the bars of
// that page control again.
// closeTab closes one tab of a bar's page control (the main screen closes
// the screen in it too, and keeps a screen that is editing); by default the
// sheet's own Close().
using TabCloser =
    std::function<void(ui::Component& form, ui::PageControl& pages, ui::TabSheet& sheet)>;
bool ov_RouteWidgetEvent(const ui::EventArgs& args, const TabCloser& closeTab = nullptr);

}  // namespace toolkit
