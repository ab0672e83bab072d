/*
 * Builds the HTML answers a browser gets when it asks for the application rather than for a batch.
 * pageShell() writes the boot page: library links, custom head lines, deferred scripts in a fixed
 * order and a JSON boot block carrying the session id, keep-alive seconds, connection messages and
 * the first batch. refusalPage() and its three callers refuse a session with a Retry-After;
 * sessionEndPage() and exceptionPage() fill in templates or fall back to built-in pages. Every
 * page answer sets no-store and refuses foreign framing.
 */
#include "platform/ui/PageShell.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/SessionManager.h"

namespace ui {

// Another site cannot lay the application's pages under its own clicks.
void refuseForeignFraming(http::Response& response) {
  // The older header and the Content-Security-Policy rule both allow framing only by the same
  // origin, for browsers that read either one.
  response.setHeader("X-Frame-Options", "SAMEORIGIN");
  response.setHeader("Content-Security-Policy", "frame-ancestors 'self'");
}

namespace {
bool looksMobile(std::string_view userAgent) {
  // A plain substring match on the user agent; an empty or unknown agent counts as a desktop.
  return userAgent.find("Mobi") != std::string_view::npos ||
         userAgent.find("Android") != std::string_view::npos ||
         userAgent.find("iPhone") != std::string_view::npos ||
         userAgent.find("iPad") != std::string_view::npos;
}

// The browser libraries change only with the lock file they were copied
// from: their addresses carry its fingerprint, so that browsers may keep
// them for good.
const std::string& libraryFingerprint(const std::string& filesFolder) {
  static std::once_flag once;
  static std::string fingerprint;
  // Computed once per process from the first folder passed in; later calls return the same value
  // whatever folder they name.
  std::call_once(once, [&] {
    std::ifstream in(std::filesystem::path(filesFolder) / "vendor" / ".package-lock.json",
                     std::ios::binary);
    // Without the lock file the fingerprint stays empty and no address gets a "?v=" part.
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    std::ostringstream hex;
    // The hash covers the file's whole contents, written in hexadecimal.
    hex << std::hex << std::hash<std::string>{}(text.str());
    fingerprint = hex.str();
  });
  return fingerprint;
}

bool isVendorPath(std::string_view path) {
  // Only these two folders carry the fingerprint; other files keep plain addresses.
  return path.starts_with("vendor/") || path.starts_with("bootstrap-4.6.0/");
}
}  // namespace

http::Response pageShell(const ServerModule& module, const http::Request& request,
                         const std::string& sessionId, const std::string& firstBatch,
                         long long aliveSeconds) {
  // Decides which set of libraries the page loads: a library needs its mobile or desktop flag to
  // match.
  bool mobile = looksMobile(request.header("User-Agent"));
  std::string page;
  page += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += "<title>" + base::htmlEscape(module.Title) + "</title>\n";
  if (!module.Favicon.empty())
    page += "<link rel=\"icon\" href=\"/files/" + base::htmlEscape(module.Favicon) + "\">\n";
  page += "<link rel=\"stylesheet\" href=\"/files/js/ov-runtime.css\">\n";
  std::string scripts;
  for (const Library& lib : registeredLibraries()) {
    // Style sheets go straight into the head in registration order; scripts are held back so they
    // follow the custom head lines and CSS.
    if (mobile ? !lib.mobile : !lib.desktop) continue;
    std::string href = "/files/" + base::htmlEscape(lib.path);
    // The fingerprint is worked out once, so calling it for each library only returns the stored
    // value.
    if (const std::string& v = libraryFingerprint(module.filesFolderPath());
        !v.empty() && isVendorPath(lib.path))
      href += "?v=" + v;
    if (lib.kind == LibraryKind::StyleSheet)
      page += "<link rel=\"stylesheet\" href=\"" + href + "\">\n";
    else
      scripts += "<script src=\"" + href + "\" defer></script>\n";
  }
  page += module.customMeta();  // the server's own head lines (themes)
  if (auto css = module.customCSS(); !css.empty()) page += "<style>\n" + css + "\n</style>\n";
  page += scripts;
  // All scripts are deferred, so they run in document order once the page is parsed: libraries
  // first, then ov-runtime.js, then each runtime extension.
  page += "<script src=\"/files/js/ov-runtime.js\" defer></script>\n";
  for (const std::string& ext : runtimeExtensions())
    page += "<script src=\"/files/" + base::htmlEscape(ext) + "\" defer></script>\n";
  // JSON inside a script element: jsonString escapes "<", so no "</script>"
  // can end it early.
  ConnectionFailureRecovery recovery = module.connectionFailureRecovery();
  // firstBatch is spliced in as it stands, so it must already be one JSON value; aliveSeconds goes
  // in as a bare number.
  page += "<script type=\"application/json\" id=\"ov-boot\">{\"session\":" +
          base::jsonString(sessionId) + ",\"alive\":" + std::to_string(aliveSeconds) +
          ",\"recovery\":{\"error\":" + base::jsonString(recovery.errorMessage) +
          ",\"retry\":" + base::jsonString(recovery.retryMessage) +
          ",\"restored\":" + base::jsonString(recovery.restoredMessage) +
          "},\"loadMask\":" + base::jsonString(loadMaskImageUrl()) + ",\"batch\":" + firstBatch +
          "}</script>\n";
  // The body holds only the root element; everything shown on it comes from the scripts.
  page += "</head>\n<body class=\"ov-body\">\n<div id=\"ov-root\"></div>\n</body>\n</html>\n";
  auto response = http::Response::html(200, std::move(page));
  // The page carries this session's id, so the browser must not store it.
  response.setHeader("Cache-Control", "no-store");
  // Keeps browsers from treating the answer as anything but the declared HTML.
  response.setHeader("X-Content-Type-Options", "nosniff");
  refuseForeignFraming(response);
  return response;
}

namespace {
// A page that refuses a session, plain and made at once; the browser may try
// again after `retryAfter` seconds.
http::Response refusalPage(const ServerModule& module, int status, std::string_view title,
                           std::string_view why, int retryAfter) {
  // title and why come from the three callers below as fixed text; only the module title is
  // escaped.
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + std::string(title) +
      "</title></head><body style=\"font-family:sans-serif;text-align:center;margin-top:10%\">"
      "<h1>" +
      std::string(title) + "</h1><p>" + base::htmlEscape(module.Title) + " " + std::string(why) +
      "</p><p><a href=\"/\">Try again</a></p></body></html>";
  auto response = http::Response::html(status, std::move(page));
  // Whole seconds before the browser may ask again.
  response.setHeader("Retry-After", std::to_string(retryAfter));
  response.setHeader("Cache-Control", "no-store");
  refuseForeignFraming(response);
  return response;
}
}  // namespace

http::Response serverBusyPage(const ServerModule& module) {
  // 503 with a minute's wait: every session slot is taken.
  return refusalPage(module, 503, "Server busy",
                     "has as many sessions open as it can take. Please try again in a few minutes.",
                     60);
}

http::Response pagesWaitingPage(const ServerModule& module) {
  // 503 with a two-second wait, for a short rush of new pages.
  return refusalPage(module, 503, "Server busy",
                     "is opening many pages at once. Please try again in a moment.", 2);
}

http::Response tooManyPagesPage(const ServerModule& module, int retryAfter) {
  // 429 with the caller's wait, in whole seconds.
  return refusalPage(module, 429, "Too many pages",
                     "was asked for more new pages from your address than it gives at once. "
                     "Please try again in a moment.",
                     retryAfter);
}

http::Response sessionEndPage(const ServerModule& module, const http::Request& request,
                              std::string_view notice) {
  std::string page;
  if (!notice.empty()) {
    // A notice goes to the module's own page first; an empty answer falls back to the built-in
    // page with the notice escaped.
    page = module.sessionEndNoticePage(notice);
    if (page.empty())
      page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
             base::htmlEscape(module.Title) +
             "</title></head><body "
             "style=\"font-family:sans-serif;text-align:center;margin-top:10%\"><p>" +
             base::htmlEscape(notice) + "</p><p><a href=\"/\">" + base::htmlEscape(module.Title) +
             "</a></p></body></html>";
  } else {
    // With no notice the terminate template is used as it stands.
    page = module.serverMessages().terminateTemplate;
  }
  // Reached only when that template is empty; an empty terminate message gives "The session has
  // ended.".
  if (page.empty())
    page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
           base::htmlEscape(module.Title) +
           "</title></head><body style=\"font-family:sans-serif;text-align:center;margin-top:10%\">"
           "<p>" +
           base::htmlEscape(module.serverMessages().terminateMessage.empty()
                                ? std::string("The session has ended.")
                                : module.serverMessages().terminateMessage) +
           "</p><p><a href=\"/\">" + base::htmlEscape(module.Title) + "</a></p></body></html>";
  // 200 rather than an error, as it is a normal end of a session.
  auto response = http::Response::html(200, std::move(page));
  response.setHeader("Cache-Control", "no-store");
  refuseForeignFraming(response);
  return response;
}

}  // namespace ui

namespace ui {

http::Response exceptionPage(const ServerModule& module, std::string_view message,
                             std::string_view url) {
  // An empty template falls back to a built-in page holding both placeholders.
  std::string page = module.serverMessages().exceptionTemplate;
  if (page.empty())
    page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
           base::htmlEscape(module.Title) +
           "</title></head><body style=\"font-family:sans-serif;text-align:center;margin-top:10%\">"
           "<p>The application met a problem:</p><p>[###message###]</p>"
           "<p><a href=\"[###url###]\">Restart the application</a></p></body></html>";
  // One pass, so a message holding a placeholder is not filled in again.
  const std::pair<std::string_view, std::string> fills[] = {
      {"[###message###]", base::htmlEscape(message)}, {"[###url###]", base::htmlEscape(url)}};
  std::string out;
  // For template "<p>[###message###]</p>" and message "x[###url###]", the result is
  // "<p>x[###url###]</p>": the filled value is written out and never scanned again.
  for (size_t pos = 0; pos < page.size();) {
    bool filled = false;
    for (const auto& [mark, value] : fills)
      if (page.compare(pos, mark.size(), mark) == 0) {
        out += value;
        pos += mark.size();
        filled = true;
        break;
      }
    if (!filled) out.push_back(page[pos++]);
  }
  // 500 tells the browser that the request failed on the server.
  auto response = http::Response::html(500, std::move(out));
  response.setHeader("Cache-Control", "no-store");
  refuseForeignFraming(response);
  return response;
}

}  // namespace ui
