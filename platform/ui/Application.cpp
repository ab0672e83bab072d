#include "platform/ui/Application.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/base/DescriptorLimit.h"
#include "platform/base/FileTree.h"
#include "platform/base/Log.h"
#include "platform/base/RefusalLog.h"
#include "platform/base/StopSignals.h"
#include "platform/base/Text.h"
#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"
#include "platform/http/ClientKey.h"
#include "platform/http/Server.h"
#include "platform/http/StaticFiles.h"
#include "platform/ui/AcceptedHosts.h"
#include "platform/ui/ControlPanel.h"
#include "platform/ui/FileUpload.h"
#include "platform/ui/LoginThrottle.h"
#include "platform/ui/PageShell.h"
#include "platform/ui/SessionManager.h"

#ifndef ORVENTAPLISTO_SHIPPED_FILES
#define ORVENTAPLISTO_SHIPPED_FILES "files"
#endif

namespace ui {

namespace fs = std::filesystem;

namespace {
std::mutex factoryMutex;
ServerModuleFactory registeredFactory;
std::vector<std::string> pictureFolders;  // guarded by factoryMutex

bool isPictureFile(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  const std::string ext = base::asciiLower(path.substr(dot + 1));
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "webp";
}
}  // namespace

void registerPictureFolder(std::string folder) {
  std::lock_guard lock(factoryMutex);
  if (std::find(pictureFolders.begin(), pictureFolders.end(), folder) == pictureFolders.end())
    pictureFolders.push_back(std::move(folder));
}

void registerServerModuleClass(ServerModuleFactory factory) {
  std::lock_guard lock(factoryMutex);
  registeredFactory = std::move(factory);
}

const std::vector<std::string>& servedFileFolders() {
  static const std::vector<std::string> folders = {
      "css", "js", "images", "bootstrap-4.6.0", "fonts", "vendor", "sounds", "videos",
  };
  return folders;
}

const std::vector<std::string>& shippedReadOnlyFolders() {
  static const std::vector<std::string> folders = {"js",     "bootstrap-4.6.0", "fonts",
                                                   "vendor", "sounds",          "videos"};
  return folders;
}

bool parseApplicationOptions(int argc, char** argv, ApplicationOptions& options) {
  if (const char* home = std::getenv("ORVENTAPLISTO_HOME"); home && *home) options.home = home;
  if (options.home.empty()) options.home = "run";
  if (options.shippedFiles.empty()) options.shippedFiles = ORVENTAPLISTO_SHIPPED_FILES;
  if (const char* port = std::getenv("OV_TEST_PORT"); port && *port) {
    const auto value = base::parseInt(port);
    if (!value || *value <= 0 || *value > 65535) {
      std::fprintf(stderr, "OV_TEST_PORT is not a port: %s\n", port);
      return false;
    }
    options.listenPort = static_cast<int>(*value);
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--home" || arg == "--files") && i + 1 < argc) {
      (arg == "--home" ? options.home : options.shippedFiles) = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--home FOLDER] [--files SHIPPED_FILES_FOLDER]\n"
                   "  --home   the server's working folder (default ./run or $ORVENTAPLISTO_HOME)\n"
                   "  --files  the files folder the working copy is made from\n",
                   argv[0]);
      return false;
    }
  }
  options.home = fs::absolute(options.home).lexically_normal();
  options.shippedFiles = fs::absolute(options.shippedFiles).lexically_normal();
  return true;
}

struct Application::Impl {
  LoginThrottle panelLogins;
  LoginThrottle panelOverall{kControlPanelOverall};
  std::unique_ptr<http::StaticFiles> staticFiles;
  // Picture folders: the address prefix ("/uploads/") and the files below
  // its parent folder, of which only the picture folder itself is served.
  std::vector<std::pair<std::string, std::unique_ptr<http::StaticFiles>>> pictures;
  std::unique_ptr<SessionManager> sessions;
  std::unique_ptr<http::Server> server;
};

Application::Application(ApplicationOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

Application::~Application() {
  if (impl_->server) impl_->server->stop();
}

void Application::start() {
  // Every connection costs a descriptor: take all the system allows.
  base::raiseDescriptorLimit();
  fs::path files = options_.home / "files";
  // Copying the libraries into every home cost most of the start-up: they
  // are served from the checkout and only linked into the home.
  base::refreshTree(options_.shippedFiles, files, shippedReadOnlyFolders());
  base::linkFolders(options_.shippedFiles, files, shippedReadOnlyFolders());
  base::openLogFile(options_.home / "logs" / "ORVENTAPLISTO.log");

  ServerModuleFactory factory;
  {
    std::lock_guard lock(factoryMutex);
    factory = registeredFactory;
  }
  if (!factory) throw std::runtime_error("no server module class registered");
  module_ = factory();
  module_->setPaths(options_.home, files);
  std::error_code ignored;
  fs::remove_all(uploadReceiveFolder(module_->startPath()), ignored);
  module_->onBeforeInit();
  windowTitle_ = module_->Title;  // what the server's own window would show
  module_->onCreate();

  impl_->staticFiles =
      std::make_unique<http::StaticFiles>(files, servedFileFolders(), module_->mimeTable());
  for (const auto& folder : shippedReadOnlyFolders())
    impl_->staticFiles->serveFrom(folder, options_.shippedFiles);
  {
    std::lock_guard lock(factoryMutex);
    for (const std::string& folder : pictureFolders) {
      const fs::path relative(folder);
      const std::string parent = relative.parent_path().generic_string();
      impl_->pictures.emplace_back(
          "/" + (parent.empty() ? std::string() : parent + "/"),
          std::make_unique<http::StaticFiles>(
              options_.home / relative.parent_path(),
              std::vector<std::string>{relative.filename().string()}, module_->mimeTable()));
    }
  }
  http::ServerOptions serverOptions;
  serverOptions.port =
      static_cast<std::uint16_t>(options_.listenPort ? options_.listenPort : module_->Port);
  serverOptions.ioThreads = options_.ioThreads;
  serverOptions.maxConnectionsPerAddress = module_->MaxConnectionsPerAddress;
  // A quarter of them with a request not yet whole: a browser's request comes
  // at once, and slow ones from a few hundred addresses cannot fill the server.
  serverOptions.maxIncompleteRequestsPerAddress = module_->MaxConnectionsPerAddress / 4;
  serverOptions.trustedProxies = module_->TrustedProxies;
  serverOptions.planBody = [this](const http::Request& head) {
    if (impl_->sessions)
      if (auto plan = impl_->sessions->planBody(head)) return *plan;
    // Outside the sessions' routes only the control panel's forms take a body.
    http::BodyPlan plan;
    const bool panel = head.path == "/server" || head.path.rfind("/server/", 0) == 0;
    if (head.method != "POST" || !panel) plan.limit = 0;
    return plan;
  };
  impl_->sessions = std::make_unique<SessionManager>(*module_, options_.workerThreads);
  impl_->server = std::make_unique<http::Server>(
      serverOptions, [this](std::shared_ptr<http::Exchange> exchange) { dispatch(exchange); });
  impl_->server->start();
}

std::uint16_t Application::listeningPort() const {
  return impl_->server ? impl_->server->port() : 0;
}

void Application::stop() {
  if (!module_) return;
  module_->onBeforeShutdown();
  if (impl_->sessions) impl_->sessions->closeAll();
  if (impl_->server) impl_->server->stop();
  // The sessions go before the server: one still ending frees its requests,
  // which belong to the server's connections.
  impl_->sessions.reset();
  impl_->server.reset();
  // Nothing is refused any more: the refusals counted and not yet written go
  // to the log now.
  base::RefusalLog::shared().flush();
  // The sessions gave their database links back: close them before exit.
  data::CloseIdleLinks();
  module_->onDestroy();
  module_.reset();
}

void Application::dispatch(const std::shared_ptr<http::Exchange>& exchange) {
  const http::Request& request = exchange->request();
  base::LogOrigin origin({request.remoteHost, request.forwardedFor});
  if (!hostAccepted(request, module_->AcceptedHosts)) {
    base::logRefusal("host not accepted", http::clientKey(request.clientAddress()),
                     ">>> request refused: host \"" +
                         hostOfHeader(request.header("Host")).substr(0, 100) +
                         "\" is not one of accepted_hosts");
    exchange->respond(http::Response::text(
        421, "Misdirected Request: this server does not answer to that host name.\n"));
    return;
  }
  // Session routes answer from a worker thread (their events run unmarked);
  // the rest answer here, through the module's HTTP command hook.
  if (impl_->sessions && impl_->sessions->handle(exchange)) return;
  exchange->respond(handle(request));
}

SessionManager* Application::sessions() {
  return impl_->sessions.get();
}

http::Response Application::handle(const http::Request& request) {
  base::LogOrigin origin({request.remoteHost, request.forwardedFor});
  RequestMarks marks;
  try {
    bool handled = false;
    module_->onHttpCommand(request, marks, handled);
    CurrentRequestScope scope(marks);

    const std::string& path = request.path;
    if (path.rfind("/files/", 0) == 0)
      return impl_->staticFiles->serve(request, std::string_view(path).substr(7));
    for (const auto& [prefix, pictures] : impl_->pictures)
      if (path.rfind(prefix, 0) == 0 && path.size() > prefix.size()) {
        // Only to a browser whose session showed it: a user's photo is no
        // public file.
        if (!isPictureFile(path) || !impl_->sessions ||
            !impl_->sessions->pictureShown(request, path))
          return http::Response::text(404, "Not Found\n");
        http::Response r = pictures->serve(request, std::string_view(path).substr(prefix.size()));
        // Another folder below the same parent is no picture folder.
        if (r.status != 403) return r;
      }
    if (path == "/favicon.ico" && !module_->Favicon.empty())
      return impl_->staticFiles->serve(request, module_->Favicon);
    if (path == "/server" || path.rfind("/server/", 0) == 0) {
      LoginThrottle* shared = module_->passwordThrottle();
      return controlPanel(*module_, impl_->sessions.get(),
                          {shared ? *shared : impl_->panelLogins, impl_->panelOverall}, request);
    }
    return http::Response::text(404, "Not Found\n");
  } catch (const std::exception& e) {
    bool handled = false;
    module_->onException(e, handled);
    return http::Response::text(500, "Internal Server Error\n");
  }
}

int Application::run() {
  // Stop signals are read below, whichever thread the kernel would pick;
  // main blocks them earlier still, before any library starts a thread.
  std::optional<base::StopSignals> stopSignals;
  try {
    stopSignals.emplace();
  } catch (const std::exception& e) {
    base::logLine(std::string("server did not start: ") + e.what());
    return 1;
  }
  signal(SIGPIPE, SIG_IGN);

  try {
    start();
  } catch (const std::exception& e) {
    base::logLine(std::string("server did not start: ") + e.what());
    return 1;
  }
  std::fprintf(stdout, "%s\nlistening on http://localhost:%u/ (files folder %s)\n",
               windowTitle_.c_str(), listeningPort(), module_->filesFolderPath().c_str());
  std::fflush(stdout);

  stopSignals->wait();
  stop();
  // After the sessions closed their links: the embedded engine closes its
  // database files before the process ends.
  data::ShutdownClientLibraries(std::chrono::seconds(5));
  return 0;
}

}  // namespace ui
