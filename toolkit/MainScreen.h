// The application shell's main screen as the core services see it: the form
// the session owns under the name "MainForm", found the way the layout
// toolkit finds it (so a lookup the shell installs there counts here too),
// and the components on it that the services address by name. Browser
// scripts of the services post their events to its HTML frame.
//
// None of these makes the main screen: before the shell shows it (on the
// log-in screen, say) they find nothing.
#pragma once

#include <string>
#include <string_view>

namespace ui {
class Component;
class Session;
}  // namespace ui

namespace core {

// The session's main screen; null while it has none. Without a session, the
// current one.
ui::Component* mainScreen(ui::Session* session = nullptr);

// A component the main screen owns, by name (case ignored); null when there
// is no main screen or no such component.
ui::Component* mainScreenComponent(std::string_view name, ui::Session* session = nullptr);

// The browser object name of the main screen's HTML frame "htmlFrame", the
// target of the events the services' scripts post; the session's
// varC_JSNAME_HTMLFRAME when the frame cannot be found; "" when neither is
// known.
std::string mainScreenHtmlFrameJSName(ui::Session* session = nullptr);

}  // namespace core
