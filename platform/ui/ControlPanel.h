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
// sessions may be null (no session monitor then). Failed log-ins are logged
// (never the password) and slowed per client address through logins; while
// the module says the password is the shipped one, only loopback clients
// are answered.
http::Response controlPanel(ServerModule& module, SessionManager* sessions, LoginThrottle& logins,
                            const http::Request& request);

// The status and monitor page (what the panel shows after the log-in).
std::string controlPanelPage(const ServerModule& module,
                             const std::vector<SessionSummary>* sessions, bool canTerminate,
                             std::string_view notice);
// The token that a terminate form must carry.
const std::string& controlPanelToken();
}  // namespace ui
