// Opening a client library by the name it is installed under (see ClientLibrary.h).
#include "platform/data/ClientLibrary.h"

#include <dlfcn.h>

#include <utility>

#include "platform/data/Value.h"

namespace data {

namespace {

// Opens a database client library by its file name when constructed and throws DatabaseError
// naming the product, file and loader message when that fails. Address looks up functions in the
// same handle and reports a missing one the same way. Loaded checks for the library without
// loading it.
std::string LoaderError() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}

}  // namespace

ClientLibrary::ClientLibrary(std::string product, std::string soname)
    : product_(std::move(product)), soname_(std::move(soname)) {
  // Clears any earlier loader error so that LoaderError reports this dlopen's failure and not an
  // older one.
  dlerror();
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    throw DatabaseError("The " + product_ + " client library (" + soname_ +
                        ") could not be loaded: " + LoaderError());
  }
}

bool ClientLibrary::Loaded(const std::string& soname) {
  // RTLD_NOLOAD gives back a handle only if the library is already mapped into the process.
  void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);  // drops only the reference RTLD_NOLOAD added
  return true;
}

void* ClientLibrary::Address(const char* name) const {
  // Cleared here as well, so that a failed dlsym is reported with its own message.
  dlerror();
  void* address = dlsym(handle_, name);
  if (!address) {
    throw DatabaseError("The " + product_ + " client library (" + soname_ + ") lacks " + name +
                        ": " + LoaderError());
  }
  return address;
}

}  // namespace data
