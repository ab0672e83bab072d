// The server control panel under "/server": HTTP basic authentication checked
// by the server module's control-panel log-in hook, then a status page.
#pragma once

#include "platform/http/Message.h"
#include "platform/ui/ServerModule.h"

namespace ui {
http::Response controlPanel(ServerModule& module, const http::Request& request);
}
