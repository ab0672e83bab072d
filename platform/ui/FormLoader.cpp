/*
 * Keeps definition texts by key in one process-wide map, parses each on first request, caches the
 * tree, and builds components from the trees. instantiate() has the class's factory make the
 * object, then applies each definition of its class chain, base first, through applyDefinition(),
 * which sets properties, binds events, and makes or finds children before recursing into them.
 */
#include "platform/ui/FormLoader.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/Forms.h"

namespace ui {
namespace {

struct Source {
  std::string text;
  std::unique_ptr<DefinitionObject> parsed;
};

std::mutex sourcesMutex;
std::map<std::string, Source>& sources() {
  static std::map<std::string, Source> s;
  return s;
}

// Identifier becomes plain text just like String, and Set becomes a string vector just like
// StringList, so a setter cannot tell those kinds apart.
PropValue toPropValue(const DefinitionValue& v) {
  switch (v.kind) {
    case DefinitionValue::Kind::String:
    case DefinitionValue::Kind::Identifier: return v.text;
    case DefinitionValue::Kind::Integer: return v.integer;
    case DefinitionValue::Kind::Float: return v.number;
    case DefinitionValue::Kind::Boolean: return v.boolean;
    case DefinitionValue::Kind::Set:
    case DefinitionValue::Kind::StringList: return v.items;
  }
  return {};
}

// The definitions of a class and its bases, base first.
std::vector<const ClassInfo*> definitionChain(const ClassInfo& info) {
  // For C derived from B derived from TUniForm, with definitions on C and B only, the result is
  // [B, C].
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = &info; c; c = c->parent)
    if (!c->definition.empty()) chain.insert(chain.begin(), c);
  return chain;
}

Component* findOwnedDeep(Component& root, std::string_view name) {
  if (Component* c = root.FindComponent(name)) return c;
  return nullptr;
}

}  // namespace

void registerDefinition(std::string key, std::string text) {
  std::lock_guard lock(sourcesMutex);
  auto& s = sources()[std::move(key)];
  s.text = std::move(text);
  // Dropping the cached parse makes the next definition() parse the new text; references handed
  // out earlier for this key no longer point to a live object.
  s.parsed.reset();
}

const DefinitionObject& definition(const std::string& key) {
  std::lock_guard lock(sourcesMutex);
  auto it = sources().find(key);
  if (it == sources().end()) throw std::runtime_error("no form definition " + key);
  // Parsing happens under the lock, once per key; a parse that throws caches nothing, so the next
  // call tries again.
  if (!it->second.parsed)
    it->second.parsed = std::make_unique<DefinitionObject>(parseFormDefinition(it->second.text, key));
  return *it->second.parsed;
}

void applyDefinition(const DefinitionObject& object, Component& target, Component& self,
                     const ClassInfo& handlerClass, const std::string& fileName) {
  for (const auto& prop : object.properties) {
    // An event is a dot-free name that begins with On in any case, is longer than two characters
    // and has an identifier value; OnClick = btnSaveRegClick binds handlerClass's btnSaveRegClick,
    // called with self.
    if (prop.name.size() > 2 && base::iequals(std::string_view(prop.name).substr(0, 2), "On") &&
        prop.value.kind == DefinitionValue::Kind::Identifier && prop.name.find('.') == std::string::npos) {
      const BoundHandler* handler = handlerClass.findHandler(prop.value.text);
      if (!handler)
        throw DefinitionError(fileName, prop.line,
                              "no handler " + prop.value.text + " in " + handlerClass.name);
      BoundHandler bound = *handler;
      Component* selfPtr = &self;
      target.event(prop.name) = [bound, selfPtr](Component& sender, EventArgs& args) {
        bound(*selfPtr, sender, args);
      };
      continue;
    }
    if (base::iequals(prop.name, "ClientEvents.ExtEvents.Strings") ||
        base::iequals(prop.name, "ClientEvents.UniEvents.Strings")) {
      // Lines "event=function(...){...}".
      auto* control = dynamic_cast<Control*>(&target);
      if (!control) throw DefinitionError(fileName, prop.line, "client events need a control");
      for (const auto& line : prop.value.items) {
        size_t eq = line.find('=');
        if (eq == std::string::npos)
          throw DefinitionError(fileName, prop.line, "client event line without '='");
        // The line is split at the first '=': the trimmed left part names the event and the
        // untrimmed rest is the script, so a repeated name replaces the earlier script.
        control->ClientEvents[base::trim(line.substr(0, eq))] = line.substr(eq + 1);
      }
      continue;
    }
    if (!target.hasProperty(prop.name))
      throw DefinitionError(fileName, prop.line,
                            target.ClassName() + " has no property " + prop.name);
    if (!target.setProperty(prop.name, toPropValue(prop.value)))
      throw DefinitionError(fileName, prop.line, "bad value for " + prop.name);
  }

  for (const auto& child : object.children) {
    Component* component = nullptr;
    if (child.inherited) {
      component = findOwnedDeep(self, child.name);
      if (!component)
        throw DefinitionError(fileName, child.line, "inherited " + child.name + " not found");
    } else {
      // Every new child is owned by self, whatever its visual parent, so its name is checked
      // against all of self's components.
      if (self.FindComponent(child.name))
        throw DefinitionError(fileName, child.line, "duplicate component " + child.name);
      const ClassInfo* cls = FindClass(child.className);
      if (!cls || !cls->factory)
        throw DefinitionError(fileName, child.line, "unknown class " + child.className);
      // Components of a definition belong to the object being defined.
      component = instantiate(*cls, &self);
      component->Name = child.name;
    }
    if (auto* control = dynamic_cast<Control*>(component)) {
      if (auto* parent = dynamic_cast<Control*>(&target); parent && control->Parent() != parent && !child.inherited)
        control->setParent(parent);
    }
    // self and handlerClass stay the same, so events of nested components bind to the outermost
    // object's handlers.
    applyDefinition(child, *component, self, handlerClass, fileName);
  }
}

Component* instantiate(const ClassInfo& info, Component* owner) {
  if (!info.factory) throw std::runtime_error("class " + info.name + " cannot be made");
  Component* object = adoptByOwnerOrSession(owner, info.factory(owner));
  for (const ClassInfo* cls : definitionChain(info)) {
    // Handlers are looked up in info, the class being made, even for base definitions; a non-empty
    // top-object name replaces the object's Name, and the last one in the chain wins.
    const DefinitionObject& def = definition(cls->definition);
    if (!def.name.empty()) object->Name = def.name;
    applyDefinition(def, *object, *object, info, cls->definition);
  }
  return object;
}

}  // namespace ui
