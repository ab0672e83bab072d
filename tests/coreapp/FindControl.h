// A typed look-up of a control a test form owns; a missing or mistyped one
// is a fault of the test form.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ui/Component.h"

namespace coreapp {

template <class T>
T& findControl(const ui::Component& owner, std::string_view name) {
  auto* found = dynamic_cast<T*>(owner.FindComponent(name));
  if (!found) throw std::logic_error("no control " + std::string(name));
  return *found;
}

}  // namespace coreapp
