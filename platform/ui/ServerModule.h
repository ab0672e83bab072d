// The server module: one per process, made by the application from the class
// it registered. It holds the server-wide settings (port, title, options,
// MIME table, HTTPS settings, the server's texts) and the server-wide state
// that sessions share (style sheet, page-head lines, language setting), and
// receives the server's hooks.
//
// Shared state changes under a lock. The request mark is not server-wide: it
// belongs to the request being handled on the current thread, so a control
// panel request never leaks its mark into another session's work.
#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/Message.h"
#include "platform/http/MimeTypes.h"

namespace ui {

class LoginThrottle;

enum class ServerOption : unsigned {
  AutoPlatformSwitch = 1u << 0,
  RestartSessionOnTimeout = 1u << 1,
  WipeShadowSessions = 1u << 2,
  EnableSessionMonitor = 1u << 3,
  EnableSessionMonitorAdmin = 1u << 4,
};

class ServerOptionSet {
 public:
  ServerOptionSet() = default;
  ServerOptionSet(std::initializer_list<ServerOption> options) {
    for (auto o : options) include(o);
  }
  void include(ServerOption o) { bits_ |= static_cast<unsigned>(o); }
  bool has(ServerOption o) const { return (bits_ & static_cast<unsigned>(o)) != 0; }
  bool operator==(const ServerOptionSet&) const = default;

 private:
  unsigned bits_ = 0;
};

struct HttpsSettings {
  bool enabled = false;
  int sslPort = 9191;
  std::string method = "TLSv1_2";
  bool verifyPeer = false;
  std::string certFile = "cert.pem";
  std::string keyFile = "key.pem";
  std::string rootCertFile = "root.pem";
  std::string keyPassword;  // a setting; never logged
};

struct ConnectionFailureRecovery {
  std::string errorMessage = "Connection Error";
  std::string retryMessage = "Retrying...";
  std::string restoredMessage = "Connection restored";
};

struct ServerMessages {
  std::string exceptionTemplate;
  std::string terminateTemplate;  // session-end page
  std::string invalidSessionMessage;
  std::string terminateMessage;
  std::string communicationErrorMessage;
};

// What the HTTP command hook learns of one request.
struct RequestMarks {
  int tag = 0;
};

class ServerModule {
 public:
  ServerModule();
  virtual ~ServerModule();
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;

  // Hooks, called by the application.
  virtual void onBeforeInit() {}
  virtual void onCreate() {}
  virtual void onHttpCommand(const http::Request& request, RequestMarks& marks, bool& handled) {}
  virtual bool onControlPanelLogin(std::string_view user, std::string_view password) {
    return false;
  }
  // The per-address throttle of the application's own password checks,
  // which the control panel's wrong passwords then share, so guesses split
  // between the panel and the application earn no extra tries; null: the
  // panel keeps a throttle of its own.
  virtual LoginThrottle* passwordThrottle() { return nullptr; }
  // Whether the control panel still has its shipped password: it then
  // answers only on loopback.
  virtual bool controlPanelPasswordIsDefault() const { return false; }
  virtual void onException(const std::exception& error, bool& handled) {}
  virtual void onBeforeShutdown() {}
  virtual void onDestroy() {}
  // The session-end page that says `notice` in place of the server's
  // session-end text (a session ended for a reason of its own); "" for the
  // platform's plain page.
  virtual std::string sessionEndNoticePage(std::string_view notice) const { return {}; }

  // Settings. Written at start (before requests), read afterwards.
  std::string Title = "New Application";
  int Port = 8075;
  int AjaxTimeout = 60000;
  std::string TempFolder = "temp/";
  std::string MainFormDisplayMode = "mfPage";
  int BGColorLogin = 1315860;
  // The pages' icon: a file of the files folder ("images/favicon.svg"), also
  // answered at /favicon.ico; none when empty.
  std::string Favicon;
  ServerOptionSet Options;
  HttpsSettings SSL;
  int Tag = 0;  // unused by the platform; the request mark is requestMark()
  // Limits under load; 0 leaves a cap off.
  int MaxSessions = 0;               // live sessions in all
  int MaxSessionsPerAddress = 0;     // live sessions of one client address
  int MaxConnectionsPerAddress = 0;  // open connections of one peer address
  int MaxSessionsPerAccount = 0;     // live sessions of one account (Session::claimAccount)
  // Pages (each makes a session) admitted and not started yet; past it a page
  // waits in a line of as many (StartPlaces), and past that the page that
  // stands last is answered 503, before any session is made for it.
  int MaxStartingPages = 64;
  // New pages of one client: PageBurstPerAddress at once, then
  // PagesPerMinutePerAddress; 0 a minute leaves the rate off.
  int PagesPerMinutePerAddress = 0;
  int PageBurstPerAddress = 0;
  // The idle time of a session not established (Session::establish), when
  // shorter than its own time-out; 0 leaves it at the session's time-out.
  std::chrono::milliseconds UnestablishedTimeout{0};
  // Proxy addresses whose X-Forwarded-For names the client.
  std::vector<std::string> TrustedProxies;
  // The host names the pages and the control panel answer to besides the
  // loopback ones ("localhost", 127.x.x.x, "::1"): a request naming another
  // host is refused, so a page of another site cannot reach the server by
  // pointing its own name at it.
  std::vector<std::string> AcceptedHosts;

  http::MimeTable& mimeTable() { return mimeTable_; }
  const http::MimeTable& mimeTable() const { return mimeTable_; }

  // Folders: the start folder of the server and its files folder (both end
  // with "/"), set by the application before the hooks run.
  const std::string& startPath() const { return startPath_; }
  const std::string& filesFolderPath() const { return filesFolderPath_; }
  void setPaths(const std::filesystem::path& start, const std::filesystem::path& files);

  // The mark that the HTTP command hook set for the request handled on this
  // thread; 0 when no request is current.
  int requestMark() const;

  // Server-wide state shared by sessions.
  std::string customCSS() const;
  void setCustomCSS(std::string css);
  std::string customMeta() const;
  void setCustomMeta(std::string lines);
  std::string extLocale() const;
  void setExtLocale(std::string locale);
  ConnectionFailureRecovery connectionFailureRecovery() const;
  void setConnectionFailureRecovery(ConnectionFailureRecovery texts);
  ServerMessages serverMessages() const;
  void setServerMessages(ServerMessages messages);
  // Runs f with the shared state locked, for changes made of several steps.
  template <class F>
  auto withSharedStateLocked(F&& f) {
    std::lock_guard lock(sharedMutex_);
    return f();
  }

 private:
  http::MimeTable mimeTable_;
  std::string startPath_;
  std::string filesFolderPath_;

  mutable std::recursive_mutex sharedMutex_;
  std::string customCSS_;
  std::string customMeta_;
  std::string extLocale_ = "[Auto]";
  ConnectionFailureRecovery recovery_;
  ServerMessages messages_;
};

// Makes marks the current request's marks on this thread while it lives.
class CurrentRequestScope {
 public:
  explicit CurrentRequestScope(const RequestMarks& marks);
  ~CurrentRequestScope();
  CurrentRequestScope(const CurrentRequestScope&) = delete;
  CurrentRequestScope& operator=(const CurrentRequestScope&) = delete;

 private:
  const RequestMarks* saved_;
};

// The process's server module; null before the application made it.
ServerModule* serverModule();

}  // namespace ui
