// Making components from form definitions.
//
// Definition texts are registered by key at start (they are compiled into the
// program) and parsed once, on first use. instantiate() makes an object of a
// class and applies the definitions of the class and of its bases, base
// first: the base definition makes the components, each derived one changes
// them by name ("inherited") and adds its own. Event properties bind to the
// handlers of the class whose definition is being applied.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Component.h"
#include "platform/ui/FormDefinition.h"

namespace ui {

void registerDefinition(std::string key, std::string text);
// The parsed definition of a key; throws DefinitionError for a bad text and
// std::runtime_error for an unknown key.
const DefinitionObject& definition(const std::string& key);

// Makes an object of the class, owned by owner (or the current session),
// with its definitions applied.
Component* instantiate(const ClassInfo& info, Component* owner);

template <class T>
T* create(Component* owner) {
  return static_cast<T*>(instantiate(T::staticClassInfo(), owner));
}

// Applies one definition object to an existing component (for tests and
// definitions loaded at run time). self is the object whose handlers events
// bind to.
void applyDefinition(const DefinitionObject& object, Component& target, Component& self,
                     const ClassInfo& handlerClass, const std::string& fileName);

}  // namespace ui
