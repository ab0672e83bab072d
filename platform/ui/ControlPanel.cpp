#include "platform/ui/ControlPanel.h"

#include <chrono>

#include "platform/base/Base64.h"
#include "platform/base/Text.h"

namespace ui {
namespace {

const auto processStart = std::chrono::steady_clock::now();

http::Response challenge() {
  auto r = http::Response::text(401, "Unauthorized\n");
  r.setHeader("WWW-Authenticate", "Basic realm=\"ORVENTAPLISTO server\", charset=\"UTF-8\"");
  return r;
}

}  // namespace

http::Response controlPanel(ServerModule& module, const http::Request& request) {
  std::string_view auth = request.header("Authorization");
  if (!base::startsWith(auth, "Basic ")) return challenge();
  auto decoded = base::base64Decode(base::trimView(auth.substr(6)));
  if (!decoded) return challenge();
  size_t colon = decoded->find(':');
  if (colon == std::string::npos) return challenge();
  std::string_view user = std::string_view(*decoded).substr(0, colon);
  std::string_view password = std::string_view(*decoded).substr(colon + 1);
  if (!module.onControlPanelLogin(user, password)) return challenge();

  auto uptime = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                  processStart)
                    .count();
  std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                     base::htmlEscape(module.Title) + " - server</title></head><body>\n";
  page += "<h1>" + base::htmlEscape(module.Title) + "</h1>\n<table>\n";
  page += "<tr><th align=left>Port</th><td>" + std::to_string(module.Port) + "</td></tr>\n";
  page += "<tr><th align=left>Files folder</th><td>" + base::htmlEscape(module.filesFolderPath()) +
          "</td></tr>\n";
  page += "<tr><th align=left>Up for</th><td>" + std::to_string(uptime) + " s</td></tr>\n";
  page += "</table>\n</body></html>\n";
  auto r = http::Response::html(200, std::move(page));
  r.setHeader("Cache-Control", "no-store");
  return r;
}

}  // namespace ui
