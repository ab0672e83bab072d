// The pages of the browser runtime: the page a browser gets at "/" (the
// document head with the server's head lines, style sheet and registered
// libraries, the runtime, and the session's first batch), the page shown
// when a session has ended, the page of a server too busy for another
// session, and the error page of a page that failed.
#pragma once

#include <string>

#include "platform/http/Message.h"
#include "platform/ui/ServerModule.h"

namespace ui {
// Lets only the application's own pages frame a page it sends.
void refuseForeignFraming(http::Response& response);
// aliveSeconds: how often the page tells the server it is still open.
http::Response pageShell(const ServerModule& module, const http::Request& request,
                         const std::string& sessionId, const std::string& firstBatch,
                         long long aliveSeconds);
// "Server busy" (503): a session cap is reached; the browser may try again.
http::Response serverBusyPage(const ServerModule& module);
// "Server busy" (503): too many pages wait for their sessions to start.
http::Response pagesWaitingPage(const ServerModule& module);
// "Too many pages" (429): the client opened pages faster than its rate; it
// may have another in `retryAfter` seconds.
http::Response tooManyPagesPage(const ServerModule& module, int retryAfter);
// The server's session-end page; one that says `notice` in place of the
// server's words when the session ended for a reason of its own.
http::Response sessionEndPage(const ServerModule& module, const http::Request& request,
                              std::string_view notice = {});
// The server's exception template with "[###message###]" and "[###url###]"
// filled (both HTML-escaped), or a plain page when the template is empty.
http::Response exceptionPage(const ServerModule& module, std::string_view message,
                             std::string_view url);
}  // namespace ui
