// The test screens' typed look-up of a control they own by name.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/ui/Component.h"

namespace coreapp {

template <class T>
T& findControl(const ui::Component& form, const char* name) {
  auto* found = dynamic_cast<T*>(form.FindComponent(name));
  if (!found) throw std::logic_error(std::string("no control ") + name);
  return *found;
}

}  // namespace coreapp
