// The server control panel under "/server": HTTP basic authentication checked
// by the server module's control-panel log-in hook, then a status page and,
// when the server's options enable it, the session monitor: the sessions
// alive, each with a button that ends it (POST /server/terminate, allowed
// with soEnableSessionMonitorAdmin and guarded by a token of this process
// embedded in the page).
#pragma once

#include <string>
#include <vector>

#include "platform/http/Message.h"
#include "platform/ui/LoginThrottle.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/SessionManager.h"

namespace ui {
// The counts of failed log-ins that slow guessing at the panel: per client
// (http::clientKey), and over many addresses together, so that guesses
// spread over many addresses are slowed as much as those from one: this
// machine's own addresses count together apart from all the others.
struct ControlPanelLogins {
  LoginThrottle& byAddress;
  LoginThrottle& overall;
};
// Over many addresses: ten failures, then a minute's wait that doubles with
// each further failure up to 15 minutes.
inline constexpr LoginThrottle::Policy kControlPanelOverall{10, std::chrono::seconds(60),
                                                            std::chrono::minutes(15)};

// sessions may be null (no session monitor then). Failed log-ins are logged
// (never the password) and slowed through logins; a right password forgets
// none of them. While the module says the password is the shipped one, only
// loopback clients are answered.
http::Response controlPanel(ServerModule& module, SessionManager* sessions,
                            const ControlPanelLogins& logins, const http::Request& request);

// The status and monitor page (what the panel shows after the log-in).
std::string controlPanelPage(const ServerModule& module,
                             const std::vector<SessionSummary>* sessions, bool canTerminate,
                             std::string_view notice);
// The token that a terminate form must carry.
const std::string& controlPanelToken();
}  // namespace ui
