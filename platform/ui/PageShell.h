// The page a browser gets at "/": the document head (title, the server's
// page-head lines and style sheet) around the browser runtime.
#pragma once

#include "platform/http/Message.h"
#include "platform/ui/ServerModule.h"

namespace ui {
http::Response pageShell(const ServerModule& module, const http::Request& request);
}
