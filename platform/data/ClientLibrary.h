// A database client library, opened when the first database of its kind is
// opened rather than when the program loads: libpq alone brings Kerberos,
// LDAP and GnuTLS with it, a cost every start would pay for a kind it may
// never use. Each driver keeps one table of the client functions it calls,
// made once by its first use. Every call through the table marks its thread
// as inside the database's client (base::DatabaseCallMark) while it runs.
#pragma once

#include <bit>
#include <string>
#include <type_traits>

#include "platform/base/DatabaseCallMark.h"

namespace data {

class ClientLibrary {
 public:
  // Throws DatabaseError naming the product and the file when it is missing.
  ClientLibrary(std::string product, std::string soname);
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  // Throws DatabaseError when the library has no such function.
  template <class Fn>
  Fn* Function(const char* name) const {
    static_assert(std::is_function_v<Fn>);
    return std::bit_cast<Fn*>(Address(name));
  }

  // Whether the process has loaded that library already (by any way).
  static bool Loaded(const std::string& soname);

 private:
  void* Address(const char* name) const;

  std::string product_;
  std::string soname_;
  // Never closed: the clients leave thread and exit hooks behind.
  void* handle_ = nullptr;
};

// A client function that marks its thread while it runs.
template <class Fn>
class ClientCall;

template <class R, class... Args>
class ClientCall<R(Args...)> {
 public:
  explicit ClientCall(R (*function)(Args...)) : function_(function) {}
  R operator()(Args... args) const {
    base::DatabaseCallMark mark;
    return function_(args...);
  }

 private:
  R (*function_)(Args...);
};

// A function the C library declares noexcept (getpid, say).
template <class R, class... Args>
class ClientCall<R(Args...) noexcept> : public ClientCall<R(Args...)> {
 public:
  using ClientCall<R(Args...)>::ClientCall;
};

// The clients' functions that take a variable list (a transaction's
// databases, say).
template <class R, class... Args>
class ClientCall<R(Args..., ...)> {
 public:
  explicit ClientCall(R (*function)(Args..., ...)) : function_(function) {}
  template <class... More>
  R operator()(Args... args, More... more) const {
    base::DatabaseCallMark mark;
    return function_(args..., more...);
  }

 private:
  R (*function_)(Args..., ...);
};

}  // namespace data

// A table member for one client function, named and typed as the client's
// header declares it (use the real name where the header defines a macro).
#define OV_CLIENT_FUNCTION(library, name)                               \
  ::data::ClientCall<std::remove_pointer_t<decltype(&::name)>> name {   \
    (library).Function<std::remove_pointer_t<decltype(&::name)>>(#name) \
  }
