// The pages of the browser runtime: the page a browser gets at "/" (the
// document head with the server's head lines, style sheet and registered
// libraries, the runtime, and the session's first batch) and the page shown
// when a session has ended.
#pragma once

#include <string>

#include "platform/http/Message.h"
#include "platform/ui/ServerModule.h"

namespace ui {
http::Response pageShell(const ServerModule& module, const http::Request& request,
                         const std::string& sessionId, const std::string& firstBatch);
http::Response sessionEndPage(const ServerModule& module, const http::Request& request);
}  // namespace ui
