/*
 * Carries the process-wide server module pointer, the two folder strings, the per-thread request
 * mark and locked access to state that sessions share. The constructor publishes the module in an
 * atomic pointer that serverModule() reads. CurrentRequestScope points a thread-local at the
 * request's marks while it lives and then puts back the previous pointer, so nested scopes unwind
 * in order; requestMark() reads that pointer. Each getter of shared state copies the value under
 * the recursive mutex, so a reader never sees a half-written string.
 */
#include "platform/ui/ServerModule.h"

#include <atomic>

namespace ui {
namespace {
// Points at the caller's marks without copying them: they must outlive the scope that set them.
thread_local const RequestMarks* tlsMarks = nullptr;
std::atomic<ServerModule*> theServerModule{nullptr};

// Always ends with "/": "www/files" becomes "www/files/", and an empty path becomes "/".
std::string folderText(const std::filesystem::path& p) {
  std::string s = p.generic_string();
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}
}  // namespace

ServerModule::ServerModule() { theServerModule.store(this); }

ServerModule::~ServerModule() {
  ServerModule* self = this;
  // Clears the pointer only while it still holds this object, so another module made since stays
  // registered.
  theServerModule.compare_exchange_strong(self, nullptr);
}

ServerModule* serverModule() { return theServerModule.load(); }

void ServerModule::setPaths(const std::filesystem::path& start, const std::filesystem::path& files) {
  startPath_ = folderText(start);
  filesFolderPath_ = folderText(files);
}

int ServerModule::requestMark() const { return tlsMarks ? tlsMarks->tag : 0; }

CurrentRequestScope::CurrentRequestScope(const RequestMarks& marks) : saved_(tlsMarks) {
  tlsMarks = &marks;
}
CurrentRequestScope::~CurrentRequestScope() { tlsMarks = saved_; }

std::string ServerModule::customCSS() const {
  std::lock_guard lock(sharedMutex_);
  return customCSS_;
}
void ServerModule::setCustomCSS(std::string css) {
  std::lock_guard lock(sharedMutex_);
  customCSS_ = std::move(css);
}
std::string ServerModule::customMeta() const {
  std::lock_guard lock(sharedMutex_);
  return customMeta_;
}
void ServerModule::setCustomMeta(std::string lines) {
  std::lock_guard lock(sharedMutex_);
  customMeta_ = std::move(lines);
}
std::string ServerModule::extLocale() const {
  std::lock_guard lock(sharedMutex_);
  return extLocale_;
}
void ServerModule::setExtLocale(std::string locale) {
  std::lock_guard lock(sharedMutex_);
  extLocale_ = std::move(locale);
}
ConnectionFailureRecovery ServerModule::connectionFailureRecovery() const {
  std::lock_guard lock(sharedMutex_);
  return recovery_;
}
void ServerModule::setConnectionFailureRecovery(ConnectionFailureRecovery texts) {
  std::lock_guard lock(sharedMutex_);
  recovery_ = std::move(texts);
}
ServerMessages ServerModule::serverMessages() const {
  std::lock_guard lock(sharedMutex_);
  return messages_;
}
void ServerModule::setServerMessages(ServerMessages messages) {
  std::lock_guard lock(sharedMutex_);
  messages_ = std::move(messages);
}

}  // namespace ui
