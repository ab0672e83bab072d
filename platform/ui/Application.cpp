#include "platform/ui/Application.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/base/FileTree.h"
#include "platform/base/Log.h"
#include "platform/base/StopSignals.h"
#include "platform/data/Connection.h"
#include "platform/data/ConnectionPool.h"
#include "platform/http/Server.h"
#include "platform/http/StaticFiles.h"
#include "platform/ui/ControlPanel.h"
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
}  // namespace

void registerServerModuleClass(ServerModuleFactory factory) {
  std::lock_guard lock(factoryMutex);
  registeredFactory = std::move(factory);
}

const std::vector<std::string>& servedFileFolders() {
  static const std::vector<std::string> folders = {
      "css", "js", "images", "bootstrap-4.6.0", "fonts", "vendor", "sounds",
  };
  return folders;
}

bool parseApplicationOptions(int argc, char** argv, ApplicationOptions& options) {
  if (const char* home = std::getenv("ORVENTAPLISTO_HOME"); home && *home) options.home = home;
  if (options.home.empty()) options.home = "run";
  if (options.shippedFiles.empty()) options.shippedFiles = ORVENTAPLISTO_SHIPPED_FILES;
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
  std::unique_ptr<http::StaticFiles> staticFiles;
  std::unique_ptr<SessionManager> sessions;
  std::unique_ptr<http::Server> server;
};

Application::Application(ApplicationOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

Application::~Application() {
  if (impl_->server) impl_->server->stop();
}

void Application::start() {
  fs::path files = options_.home / "files";
  base::refreshTree(options_.shippedFiles, files);
  base::openLogFile(options_.home / "logs" / "ORVENTAPLISTO.log");

  ServerModuleFactory factory;
  {
    std::lock_guard lock(factoryMutex);
    factory = registeredFactory;
  }
  if (!factory) throw std::runtime_error("no server module class registered");
  module_ = factory();
  module_->setPaths(options_.home, files);
  module_->onBeforeInit();
  windowTitle_ = module_->Title;  // what the server's own window would show
  module_->onCreate();

  impl_->staticFiles =
      std::make_unique<http::StaticFiles>(files, servedFileFolders(), module_->mimeTable());
  http::ServerOptions serverOptions;
  serverOptions.port = static_cast<std::uint16_t>(module_->Port);
  serverOptions.ioThreads = options_.ioThreads;
  int workers = options_.workerThreads;
  if (workers <= 0)
    workers = std::max(4, 2 * static_cast<int>(std::thread::hardware_concurrency()));
  impl_->sessions = std::make_unique<SessionManager>(*module_, workers);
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
  impl_->server.reset();
  impl_->sessions.reset();
  // The sessions gave their database links back: close them before exit.
  data::CloseIdleLinks();
  module_->onDestroy();
  module_.reset();
}

void Application::dispatch(const std::shared_ptr<http::Exchange>& exchange) {
  const http::Request& request = exchange->request();
  base::LogOrigin origin({request.remoteHost, request.forwardedFor});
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
    if (path == "/favicon.ico" && !module_->Favicon.empty())
      return impl_->staticFiles->serve(request, module_->Favicon);
    if (path == "/server" || path.rfind("/server/", 0) == 0)
      return controlPanel(*module_, impl_->sessions.get(), request);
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
