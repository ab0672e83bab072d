/*
 * Serves the server control panel. controlPanel first checks that this client may be answered at
 * all, then asks two LoginThrottle counts for a wait: one per client key and one over many
 * addresses. It reads HTTP basic credentials and passes them to the module's log-in hook, then
 * routes to the status page or the terminate form. Each try holds a TryPlace in both counts from
 * before the password check until it ends, so overlapping tries are each counted. controlPanelPage
 * builds the HTML with every shown value escaped, and a terminate form must carry the token from
 * controlPanelToken, compared with sameSecret.
 */
#include "platform/ui/ControlPanel.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/Base64.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/http/ClientKey.h"

namespace ui {
namespace {

// Set during static initialisation, before main runs; the page's uptime counts from this moment.
const auto processStart = std::chrono::steady_clock::now();

// The 401 that makes a browser ask for a name and password. It is sent when no Authorization
// header came, or when a failed try has not yet brought a wait.
http::Response challenge() {
  auto r = http::Response::text(401, "Unauthorized\n");
  r.setHeader("WWW-Authenticate", "Basic realm=\"ORVENTAPLISTO server\", charset=\"UTF-8\"");
  return r;
}

// Whether the basic Authorization header names the administrator with his
// password; user gets the name it gives.
bool logIn(ServerModule& module, std::string_view auth, std::string& user) {
  // Only the Basic scheme is read; the 6 skipped characters are "Basic " itself. A header whose
  // Base64 decodes to "admin:pw x" gives user "admin" and password "pw x".
  if (!base::startsWith(auth, "Basic ")) return false;
  auto decoded = base::base64Decode(base::trimView(auth.substr(6)));
  if (!decoded) return false;
  size_t colon = decoded->find(':');
  // The split is at the first colon, so the password may hold colons but the name may not. A
  // decoded text with no colon is refused before user is set, so that failure is logged with an
  // empty name.
  if (colon == std::string::npos) return false;
  user = decoded->substr(0, colon);
  return module.onControlPanelLogin(user, std::string_view(*decoded).substr(colon + 1));
}

// A try's place in a count, taken before its password is checked so that
// tries sent at once cannot all pass the count; given back as it ends,
// counting a failure unless it was accepted.
class TryPlace {
 public:
  // begin runs in the initialiser list after key_ is set, since members initialise in declaration
  // order (throttle_, key_, wait_). A zero answer means a place was taken.
  TryPlace(LoginThrottle& throttle, std::string key)
      : throttle_(throttle), key_(std::move(key)), wait_(throttle_.begin(key_)) {}
  TryPlace(const TryPlace&) = delete;
  TryPlace& operator=(const TryPlace&) = delete;
  ~TryPlace() {
    // Only a try that was let in (zero wait) gives its place back. The second argument marks a
    // failure, so a try never marked accepted counts as one, including a try left early by a
    // return.
    if (wait_.count() == 0) throttle_.end(key_, !accepted_);
  }
  std::chrono::seconds wait() const { return wait_; }
  void accepted() { accepted_ = true; }

 private:
  LoginThrottle& throttle_;
  std::string key_;
  std::chrono::seconds wait_;
  bool accepted_ = false;
};

// The keys of the counts over many addresses: this machine's own, and every
// other.
constexpr std::string_view kEveryAddress = "every address";
constexpr std::string_view kThisMachine = "this machine";

// A user name as it may appear in the log: printable, and short.
std::string loggable(std::string_view user) {
  // Keeps at most the first 64 bytes and turns control characters and DEL into '?', so a name
  // cannot add lines to the log; "a\nb" logs as "a?b".
  std::string out;
  for (char c : user.substr(0, 64))
    out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
  return out;
}

// One field of an application/x-www-form-urlencoded body.
std::string formField(std::string_view body, std::string_view name) {
  // Turns '+' into a space and a well-formed %XX into its byte, so "%2B" gives "+". A '%' without
  // two hex digits after it is kept as it is, so "50%" stays "50%".
  auto decode = [](std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') {
        out.push_back(' ');
      } else if (s[i] == '%' && i + 2 < s.size() &&
                 std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
        out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(s[i]);
      }
    }
    return out;
  };
  // Splits at '&', decodes each name and returns the decoded value of the first pair whose name
  // matches. A pair with no '=' and a missing field both yield an empty string. Example: for
  // "session=ab%2Bc&token=x", the field "session" gives "ab+c".
  while (!body.empty()) {
    size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
    size_t eq = pair.find('=');
    if (decode(pair.substr(0, eq)) == name)
      return eq == std::string_view::npos ? std::string() : decode(pair.substr(eq + 1));
  }
  return {};
}

// Compares without stopping at the first difference, so timing tells nothing.
bool sameSecret(std::string_view a, std::string_view b) {
  // Only a difference in length ends early. Otherwise every byte is visited and the differences
  // are ORed, so any mismatch leaves diff non-zero.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Every panel page passes through here. no-store keeps the pages out of caches and DENY forbids
// framing. The policy loads nothing but inline style and lets forms post only to this origin.
http::Response page(int status, std::string html) {
  auto r = http::Response::html(status, std::move(html));
  r.setHeader("Cache-Control", "no-store");
  r.setHeader("X-Frame-Options", "DENY");
  r.setHeader("Content-Security-Policy",
              "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  return r;
}

}  // namespace

const std::string& controlPanelToken() {
  // Made on the first call and kept for the life of the process. A page made before a restart
  // carries a token that no longer matches, and the terminate route reports that as an expired
  // form.
  static const std::string token = base::randomHex(16);
  return token;
}

std::string controlPanelPage(const ServerModule& module,
                             const std::vector<SessionSummary>* sessions, bool canTerminate,
                             std::string_view notice) {
  using base::htmlEscape;
  // Whole seconds since processStart, truncated.
  auto uptime = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                 processStart)
                    .count();
  std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                     htmlEscape(module.Title) +
                     " - server</title>\n<style>body{font-family:sans-serif;margin:24px}"
                     "table{border-collapse:collapse}th,td{padding:3px 10px;text-align:left}"
                     ".sessions td,.sessions th{border-bottom:1px solid #ccc}.notice{color:#14532d}"
                     "form{margin:0}</style></head><body>\n";
  html += "<h1>" + htmlEscape(module.Title) + "</h1>\n";
  if (!notice.empty()) html += "<p class=\"notice\">" + htmlEscape(notice) + "</p>\n";
  html += "<table>\n";
  html += "<tr><th>Port</th><td>" + std::to_string(module.Port) + "</td></tr>\n";
  html += "<tr><th>Files folder</th><td>" + htmlEscape(module.filesFolderPath()) + "</td></tr>\n";
  html += "<tr><th>Up for</th><td>" + std::to_string(uptime) + " s</td></tr>\n";
  if (sessions)
    html += "<tr><th>Sessions</th><td>" + std::to_string(sessions->size()) + "</td></tr>\n";
  html += "</table>\n";
  if (sessions) {
    html +=
        "<h2>Sessions</h2>\n<table "
        "class=\"sessions\">\n<tr><th>Session</th><th>User</th><th>Remote host</th>"
        "<th>Idle</th>";
    if (canTerminate) html += "<th></th>";
    html += "</tr>\n";
    for (const SessionSummary& s : *sessions) {
      std::string id = htmlEscape(s.id);
      // The full id goes into the row attribute and the tooltip, while the cell shows only its
      // first 8 characters.
      html += "<tr data-session=\"" + id + "\"><td title=\"" + id + "\">" +
              htmlEscape(s.id.substr(0, 8)) + "</td><td>" + htmlEscape(s.user) + "</td><td>" +
              htmlEscape(s.remoteHost) + "</td><td>" + std::to_string(s.idleSeconds) + " s</td>";
      // The header cell and the row cells both depend on canTerminate, so rows stay aligned with
      // the header.
      if (canTerminate)
        html +=
            "<td><form method=\"post\" action=\"/server/terminate\"><input type=\"hidden\" "
            "name=\"session\" "
            "value=\"" +
            id + "\"><input type=\"hidden\" name=\"token\" value=\"" +
            htmlEscape(controlPanelToken()) +
            "\"><button type=\"submit\">End session</button></form></td>";
      html += "</tr>\n";
    }
    html += "</table>\n";
  }
  html += "</body></html>\n";
  return html;
}

namespace {
http::Response tooManyTries(std::chrono::seconds wait) {
  auto r = page(429, "<!DOCTYPE html><p>Too many failed log-ins. Try again in " +
                         std::to_string(wait.count()) + " s.</p>");
  r.setHeader("Retry-After", std::to_string(wait.count()));
  return r;
}

}  // namespace

http::Response controlPanel(ServerModule& module, SessionManager* sessions,
                            const ControlPanelLogins& logins, const http::Request& request) {
  // The per-client count and the loopback test both work on the client key, not on the raw
  // address.
  const std::string address = http::clientKey(request.clientAddress());
  const bool local = http::isLoopback(address);
  // This check comes before any count is touched or any credentials are read. Remote tries against
  // the shipped password therefore never reach the log-in hook.
  if (module.controlPanelPasswordIsDefault() && !local)
    return page(403,
                "<!DOCTYPE html><p>The control panel still has its shipped password, so it answers "
                "only on this machine (localhost). Change the administrator password in the "
                "configuration file to use it from elsewhere.</p>");
  // This machine's addresses (itself, or the client a trusted proxy named)
  // share one count of their own: strangers cannot keep it out, and a
  // process on it, whatever address it takes, guesses no more than they do.
  const std::string together(local ? kThisMachine : kEveryAddress);
  // The longer of the two waits; this is read again after a failure.
  auto waitNow = [&] {
    return std::max(logins.byAddress.waitFor(address), logins.overall.waitFor(together));
  };
  // A client already in a wait gets 429 with Retry-After, and its credentials are not read.
  if (auto wait = waitNow(); wait.count() > 0) return tooManyTries(wait);
  const std::string_view auth = request.header("Authorization");
  if (auth.empty()) return challenge();
  bool accepted = false;
  {
    // A right password forgets no failure: it would give a guesser who
    // shares the address, or any address, more tries.
    std::string user;
    // The address place is taken first. If it must already wait, no overall place is begun. On
    // leaving the block, overall releases its place before atAddress, in reverse order of
    // construction.
    TryPlace atAddress(logins.byAddress, address);
    if (atAddress.wait().count() > 0) return tooManyTries(atAddress.wait());
    TryPlace overall(logins.overall, together);
    if (overall.wait().count() > 0) {
      atAddress.accepted();  // nothing was checked
      return tooManyTries(overall.wait());
    }
    // A failure is counted in both throttles when the two TryPlaces leave the block.
    accepted = logIn(module, auth, user);
    if (accepted) {
      atAddress.accepted();
      overall.accepted();
    } else {
      // The password is never logged.
      base::logLine(">>> control panel log-in failed for user \"" + loggable(user) + "\"");
    }
  }
  if (!accepted) {
    // If this failure brought a wait, the client learns of it at once through 429 rather than
    // getting another 401.
    const auto wait = waitNow();
    return wait.count() > 0 ? tooManyTries(wait) : challenge();
  }
  // The session list needs both a manager and the monitor option; ending sessions also needs the
  // admin option.
  bool monitor = sessions && module.Options.has(ServerOption::EnableSessionMonitor);
  bool admin = monitor && module.Options.has(ServerOption::EnableSessionMonitorAdmin);
  const std::string& path = request.path;

  // This route is checked before the path test below, and it is reached only after a successful
  // log-in.
  if (path == "/server/terminate") {
    if (request.method != "POST") return page(405, "<!DOCTYPE html><p>Method Not Allowed</p>");
    if (!admin)
      return page(403, "<!DOCTYPE html><p>Ending sessions is not enabled on this server.</p>");
    // Only a form of a page this process made carries the token.
    if (!sameSecret(formField(request.body, "token"), controlPanelToken()))
      return page(403, "<!DOCTYPE html><p>The form has expired: reload the control panel.</p>");
    std::string id = formField(request.body, "session");
    // An id that is unknown or already ended gets a 404 that shows a fresh list with a notice.
    if (!sessions->terminate(id)) {
      auto list = sessions->list();
      return page(404,
                  controlPanelPage(module, &list, admin, "There is no such session any more."));
    }
    // Back to the panel, so a reload does not post the form again.
    http::Response r(303, "text/plain; charset=utf-8", "See Other\n");
    r.setHeader("Location", "/server");
    r.setHeader("Cache-Control", "no-store");
    return r;
  }
  // Both "/server" and "/server/" show the panel, and HEAD is let through along with GET.
  if (path != "/server" && path != "/server/") return page(404, "<!DOCTYPE html><p>Not Found</p>");
  if (request.method != "GET" && request.method != "HEAD")
    return page(405, "<!DOCTYPE html><p>Method Not Allowed</p>");
  // Without the monitor, the page has no session table and no terminate forms.
  if (!monitor) return page(200, controlPanelPage(module, nullptr, false, {}));
  auto list = sessions->list();
  return page(200, controlPanelPage(module, &list, admin, {}));
}

}  // namespace ui
