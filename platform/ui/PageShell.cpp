#include "platform/ui/PageShell.h"

#include "platform/base/Text.h"

namespace ui {

http::Response pageShell(const ServerModule& module, const http::Request& request) {
  if (request.method != "GET" && request.method != "HEAD") {
    auto r = http::Response::text(405, "Method Not Allowed\n");
    r.setHeader("Allow", "GET, HEAD");
    return r;
  }
  std::string page;
  page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>" + base::htmlEscape(module.Title) + "</title>\n";
  page += module.customMeta();  // the server's own head lines (themes)
  if (auto css = module.customCSS(); !css.empty()) page += "<style>\n" + css + "\n</style>\n";
  page += "</head>\n<body>\n<div id=\"ov-root\"></div>\n</body>\n</html>\n";
  auto response = http::Response::html(200, std::move(page));
  response.setHeader("Cache-Control", "no-store");
  response.setHeader("X-Content-Type-Options", "nosniff");
  return response;
}

}  // namespace ui
