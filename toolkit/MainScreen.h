// The application shell's main screen as the core services see it: the form
// the session owns under the name "MainForm", found the way the layout
// toolkit finds it (so a lookup the shell installs there counts here too),
// and the components on it that the services address by name. Browser
// scripts of the services post their events to its HTML frame.
//
// None of these makes the main screen: before the shell shows it (on the
// log-in screen, say) they find nothing.
#pragma once

#include <optional>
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

// What the main screen's router takes from the browser only because the
// session asked for it first, kept in hidden state edits of the main screen
// (none is kept while there is no main screen):
// - a form that ends its own closing slide by asking the router to close it
//   (the event "_CloseForm"), or to move it ("_SetFormLeft");
void ov_AskRouterToHandle(const ui::Component& form, ui::Session* session = nullptr);
bool ov_RouterMayHandle(const ui::Component& form, ui::Session* session = nullptr);
void ov_RouterHandled(const ui::Component& form, ui::Session* session = nullptr);
// - the postal-code look-up waiting for its answer ("_DadosCep"): the
//   screen, its data set and the address suffix. A new look-up replaces it;
//   taking it ends it.
struct TOVPostalCodeRequest {
  std::string form, query, kind;
};
void ov_SetPostalCodeRequest(const TOVPostalCodeRequest& request, ui::Session* session = nullptr);
std::optional<TOVPostalCodeRequest> ov_TakePostalCodeRequest(ui::Session* session = nullptr);

// After a postal-code answer wrote a record's codes, the screen's lookup
// edits show their texts. The lookup engine installs the refresh at start;
// until it does, nothing is refreshed.
using TOVPostalCodeLookUps = void (*)(ui::Component* screen);
void ov_SetPostalCodeLookUps(TOVPostalCodeLookUps refresh);
void ov_RefreshPostalCodeLookUps(ui::Component* screen);

}  // namespace core
