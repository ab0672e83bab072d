/*
 * Registers the alert and upload classes, the button mask properties, and the browser files they
 * use. The classes and properties are registered again on each call. The libraries are added once
 * per process under call_once. registerLibraryOnce also skips any kind-and-path pair that is
 * already in the list.
 */
#include "platform/ui/ServiceControls.h"

#include <mutex>

#include "platform/ui/FileUpload.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/SessionManager.h"
#include "platform/ui/SweetAlert.h"

namespace ui {

namespace {
// Another part of the program may load the same library: once is enough.
void registerLibraryOnce(LibraryKind kind, const char* path) {
  for (const Library& lib : registeredLibraries())
    if (lib.kind == kind && lib.path == path) return;
  registerLibrary(kind, path);
}
}  // namespace

void registerServiceControls() {
  RegisterClass(SweetAlert::staticClassInfo());
  RegisterClass(FileUpload::staticClassInfo());
  attachButtonMaskProperties();
  // Lets repeated or concurrent calls add the library list only once.
  static std::once_flag libraries;
  std::call_once(libraries, [] {
    registerLibraryOnce(LibraryKind::StyleSheet, "vendor/sweetalert2/sweetalert2.min.css");
    registerLibraryOnce(LibraryKind::Script, "vendor/sweetalert2/sweetalert2.all.min.js");
    registerLibraryOnce(LibraryKind::StyleSheet, "js/ov-services.css");
    registerRuntimeExtension("js/ov-services.js");
  });
}

}  // namespace ui
