// The application: what runs from the program's start to its end.
//
// It refreshes the working files folder from the shipped one (copying what
// the server writes or a user may change, linking the read-only libraries),
// opens the log, makes the registered server module and calls its start hooks
// (before-init, then create), serves HTTP on the module's port until SIGINT
// or SIGTERM, then calls the shutdown hooks and stops cleanly.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/http/Message.h"
#include "platform/http/Server.h"
#include "platform/ui/ServerModule.h"

namespace ui {

using ServerModuleFactory = std::function<std::unique_ptr<ServerModule>()>;

// Registers the application's server module class; called once at start.
void registerServerModuleClass(ServerModuleFactory factory);

template <class T>
void registerServerModuleClass() {
  registerServerModuleClass([] { return std::make_unique<T>(); });
}

struct ApplicationOptions {
  std::filesystem::path home;          // start folder: files/, uploads/, logs/ live below it
  std::filesystem::path shippedFiles;  // the files folder of the checkout
  // Listens here instead of on the server module's port when not 0
  // ($OV_TEST_PORT): tests run beside a server on its configured port.
  int listenPort = 0;
  int ioThreads = 2;
  // Session events that may run on a CPU at once; 0 picks the CPUs the
  // process may use. Handlers stuck waiting (for the database) get more.
  int workerThreads = 0;
};

// Reads --home and --files from the command line (and ORVENTAPLISTO_HOME,
// OV_TEST_PORT); returns false and prints the usage when they are wrong.
bool parseApplicationOptions(int argc, char** argv, ApplicationOptions& options);

class SessionManager;

class Application {
 public:
  explicit Application(ApplicationOptions options);
  ~Application();

  // Runs until SIGINT or SIGTERM; returns the process exit code.
  int run();

  // The steps of run(), for tests: start() makes the server module and
  // listens; stop() shuts down.
  void start();
  void stop();
  ServerModule& serverModule() { return *module_; }
  std::uint16_t listeningPort() const;
  const std::string& windowTitle() const { return windowTitle_; }

  // Answers one request that no session route takes: the command hook,
  // then the files folder and the control panel.
  http::Response handle(const http::Request& request);
  SessionManager* sessions();

 private:
  void dispatch(const std::shared_ptr<http::Exchange>& exchange);
  struct Impl;
  ApplicationOptions options_;
  std::unique_ptr<ServerModule> module_;
  std::unique_ptr<Impl> impl_;
  std::string windowTitle_;
};

// A folder below the home ("uploads/usuarios") whose pictures browsers may
// load at "/" + folder + "/" + name: read-only, and only PNG, JPEG, GIF and
// WebP files; nothing else of the home is served that way. Registered at
// start, before the application starts.
void registerPictureFolder(std::string folder);

// The folders the browser may load from the files folder.
const std::vector<std::string>& servedFileFolders();
// Those of them that are shipped and never written (libraries, the browser
// runtime): served from the shipped files folder, not copied into the home.
const std::vector<std::string>& shippedReadOnlyFolders();

}  // namespace ui
