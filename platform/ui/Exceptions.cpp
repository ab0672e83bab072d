/*
 * Turns an exception's dynamic type into the short class name reports show. The name is demangled
 * through the C++ ABI runtime, and namespace qualifiers outside template arguments are dropped.
 */
#include "platform/ui/Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ui {

std::string exceptionClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // If demangling fails, the raw mangled name is used.
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  // Drop namespaces, but not the "::" inside template arguments.
  size_t cut = std::string::npos, depth = 0;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    else if (name[i] == '>' && depth > 0) --depth;
    else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') cut = i + 1;
  }
  // Example: "app::Err<x::B>" is cut after the last top-level "::", giving "Err<x::B>".
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace ui
