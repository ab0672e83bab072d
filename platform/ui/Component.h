// The component model.
//
// A Component has a name, an owner that frees it, and the components it owns
// in creation order. A Control adds a parent and children, geometry and look;
// the browser draws controls, and after every event the session sends only
// what changed. Classes describe themselves in a ClassInfo: their name as the
// program knows it ("TUniLabel"), their base class, a factory, their
// properties by name (for form definitions and run-time lookups) and, for
// forms and frames, the handlers their definition may bind by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Colors.h"
#include "platform/base/Text.h"
#include "platform/ui/Property.h"

namespace ui {

class Session;
class Component;
class Control;
class PropWriter;

using PropValue =
    std::variant<std::monostate, bool, long long, double, std::string, std::vector<std::string>>;

// What a browser event carries to its handler.
struct EventArgs {
  std::string browserEvent;  // "click", "keydown", "ajax", ...
  std::vector<std::pair<std::string, std::string>> params;
  std::string eventName;  // of an ajax event: the name its script gave
  int key = 0;            // of a key event: the key code
  bool shift = false, ctrl = false, alt = false;

  // A parameter's value ("" when missing); names ignore case.
  std::string param(std::string_view name) const;
};

using EventHandler = std::function<void(Component& sender, EventArgs& args)>;

struct PropertyInfo {
  std::string name;
  std::function<PropValue(const Component&)> get;
  // False when the value does not fit the property.
  std::function<bool(Component&, const PropValue&)> set;
};

using BoundHandler = std::function<void(Component& self, Component& sender, EventArgs& args)>;

struct ClassInfo {
  std::string name;
  const ClassInfo* parent = nullptr;
  std::function<std::unique_ptr<Component>(Component* owner)> factory;  // null: abstract
  std::vector<PropertyInfo> properties;
  std::string definition;  // key of the class's form definition, if it has one
  std::map<std::string, BoundHandler, base::ILess> handlers;

  const PropertyInfo* findProperty(std::string_view propName) const;
  const BoundHandler* findHandler(std::string_view handlerName) const;
  // This class or one of its bases is called className (case ignored).
  bool inheritsFrom(std::string_view className) const;
};

class Component {
 public:
  explicit Component(Component* owner);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  static const ClassInfo& staticClassInfo();
  virtual const ClassInfo& classInfo() const { return staticClassInfo(); }
  const std::string& ClassName() const { return classInfo().name; }
  bool InheritsFrom(std::string_view className) const { return classInfo().inheritsFrom(className); }

  TextProp Name;
  long long Tag = 0;
  TextProp Hint;

  Component* Owner() const { return owner_; }
  Session* session() const { return session_; }
  // A number unique in the session, given at creation.
  int id() const { return id_; }
  // The size of the whole object, when the code that made it knew it (0:
  // unknown); the session finds which control a property write belongs to.
  std::size_t objectSize() const { return objectSize_; }
  void setObjectSize(std::size_t size) {
    objectSize_ = size <= 0xFFFF ? static_cast<std::uint16_t>(size) : 0;
  }

  // Owned components in creation order.
  const std::vector<std::unique_ptr<Component>>& ownedComponents() const { return owned_; }
  int ComponentCount() const { return static_cast<int>(owned_.size()); }
  Component* Components(int index) const { return owned_.at(static_cast<size_t>(index)).get(); }
  // A directly owned component by name, case ignored; null when none.
  Component* FindComponent(std::string_view name) const;

  // Takes ownership of a component made with this as its owner.
  Component* adopt(std::unique_ptr<Component> component);
  // Frees this component (and what it owns) now.
  void Free();
  // Runs the destroy handlers of this component and of what it owns, while
  // they are still whole objects; Free() and the session's end call it.
  void notifyDestroying();

  // Properties by name.
  bool hasProperty(std::string_view name) const;
  PropValue getProperty(std::string_view name) const;
  bool setProperty(std::string_view name, const PropValue& value);

  // Event slots by property name ("OnClick"); an empty handler when unset.
  EventHandler& event(std::string_view name);
  const EventHandler* findEvent(std::string_view name) const;
  bool hasEvent(std::string_view name) const;

  // A browser event of the component's own kind (the answer to an alert, a
  // finished upload), which no event slot names; false when not taken.
  virtual bool handleOwnEvent(EventArgs& args) { return false; }
  // Whether an event that only tells what the browser has received, and
  // carries no act of the user, is taken while the control is hidden or
  // disabled (a hidden grid's rows still arrive and must still be counted).
  virtual bool takesWhileUnreachable(const EventArgs& args) const { return false; }

 protected:
  // Called by a subclass whose destructor needs owned components gone first.
  void freeOwned();
  // This component is about to be freed (its OnDestroy handler, say).
  virtual void destroying() {}

 private:
  std::unique_ptr<Component> release(Component* child);

  Component* owner_ = nullptr;
  Session* session_ = nullptr;
  int id_ = 0;
  std::uint16_t objectSize_ = 0;
  bool destroyNotified_ = false;
  std::vector<std::unique_ptr<Component>> owned_;
  std::map<std::string, EventHandler, base::ILess> events_;
};

// Makes a component of class T owned by owner (or by the current session
// when owner is null) and returns it; the owner frees it.
template <class T, class... Args>
T* make(Component* owner, Args&&... args);

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

struct TAnchors {
  constexpr TAnchors() = default;
  constexpr TAnchors(bool left, bool top, bool right, bool bottom)
      : akLeft(left), akTop(top), akRight(right), akBottom(bottom) {}
  Prop<bool> akLeft{true}, akTop{true}, akRight{false}, akBottom{false};
  bool operator==(const TAnchors&) const = default;
};

struct TMargins {
  constexpr TMargins() = default;
  constexpr TMargins(int left, int top, int right, int bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}
  Prop<int> Left{3}, Top{3}, Right{3}, Bottom{3};
  bool operator==(const TMargins&) const = default;
};

struct TFont {
  TextProp Name;      // "" = the theme's font
  Prop<int> Size{0};  // points; 0 = the theme's size
  Prop<base::Color> Color{base::clDefault};
  Prop<bool> Bold{false}, Italic{false}, Underline{false}, StrikeOut{false};
  bool operator==(const TFont&) const = default;
};

class Control : public Component {
 public:
  explicit Control(Component* owner);
  ~Control() override;

  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  Control* Parent() const { return parent_; }
  void setParent(Control* parent);
  const std::vector<Control*>& Controls() const { return children_; }
  int ControlCount() const { return static_cast<int>(children_.size()); }

  Prop<int> Left{0}, Top{0}, Width{100}, Height{25};
  Prop<TAlign> Align{TAlign::alNone};
  TAnchors Anchors;
  TMargins Margins;
  Prop<bool> AlignWithMargins{false};
  Prop<bool> Visible{true};
  Prop<bool> Enabled{true};
  Prop<base::Color> Color{base::clDefault};
  TFont Font;
  Prop<bool> ShowHint{false};
  // Whether Tab stops at this control: the controls that take input do,
  // unless their form says otherwise.
  Prop<bool> TabStop{false};
  // The control's place among its parent's controls when Tab walks them,
  // counted from 0: the order they joined the parent until a form or the
  // code moves one, which shifts the others as on a desktop form. -1 with
  // no parent.
  int TabOrder() const;
  void SetTabOrder(int position);
  // Never sent to the browser and never written from it: state a screen keeps
  // in controls that may hold what the browser must not see (SQL fragments).
  ShapeFlag ServerOnly;
  ListProp CssClasses;
  // Browser scripts run by the runtime on its events: "afterrender",
  // "beforeInit" (sender, config), "click", "focus", "blur", "keydown", ...
  TextMapProp ClientEvents;

  void SetBounds(int left, int top, int width, int height);
  void AddCls(std::string_view cssClass);
  void RemoveCls(std::string_view cssClass);
  bool HasCls(std::string_view cssClass) const;

  // The name of the control's browser object ("O1A"); its element's id is
  // JSName() + "_id".
  std::string JSName() const;
  // The form this control stands on (itself for a form); null when none.
  Control* ParentForm() const;
  // Visible (enabled) here and in every parent.
  bool isShowing() const;
  bool isEnabledInTree() const;
  virtual bool isForm() const { return false; }
  // Whether everything describe() writes comes from this control's own
  // property members (Prop, TextProp, ...), its events and its attached
  // values, so that the session need describe it only after one of them
  // was written. Controls that show outside state (a dataset's field, a
  // grid's page) answer false and are compared after every event.
  virtual bool changesTracked() const { return false; }

  // The browser's class of this control ("Label") and its properties.
  virtual std::string_view browserClass() const { return "Panel"; }
  virtual void describe(PropWriter& out) const;
  // Whether the browser posts the event of this slot ("OnClick").
  virtual bool wantsBrowserEvent(std::string_view slot) const { return hasEvent(slot); }
  // A value the user changed in the browser; false when the control does
  // not take that property from the browser.
  virtual bool acceptBrowserValue(std::string_view prop, const PropValue& value) { return false; }

  // The value of an attached property (see attachProperty); its initial
  // value until set.
  PropValue attachedValue(std::string_view name) const;
  void setAttachedValue(std::string_view name, PropValue value);

 private:
  void leaveParent();

  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  // children_ in tab order; made when the first child joins, since most
  // controls never hold one and every control of every session pays for it.
  std::unique_ptr<std::vector<Control*>> tabList_;
  int wantedTabOrder_ = -1;  // set while the control had no parent
  std::map<std::string, PropValue, base::ILess> attached_;
};

// Adds a property to a control class that is defined elsewhere (the wait
// mask of buttons): definitions and setProperty reach it by name like the
// class's own, subclasses inherit it, each control keeps its own value, and
// the browser gets it as browserName. The initial value fixes its type.
// Called at start; attaching the same name twice changes nothing.
void attachProperty(const ClassInfo& cls, std::string name, std::string browserName,
                    PropValue initial);

// Writes a control's browser properties: names and JSON values, in a fixed
// order per class, so the session can tell what changed since the last batch.
//
// Every property also gets a fingerprint of its raw value. A writer given the
// fingerprints the browser holds builds JSON only for the properties whose
// fingerprint differs: after each event the session describes every control
// that way, so only what changed is ever written.
class PropWriter {
 public:
  // Every property with its JSON.
  PropWriter() = default;
  // JSON only for what differs from held (one fingerprint per property, in
  // the order the control describes them).
  explicit PropWriter(std::span<const std::uint64_t> held) : held_(held) {
    fingerprints_.reserve(held.size());
  }

  void add(std::string_view name, bool value);
  void add(std::string_view name, int value);
  void add(std::string_view name, long long value);
  void add(std::string_view name, double value);
  void add(std::string_view name, std::string_view text);
  void add(std::string_view name, const char* text) { add(name, std::string_view(text)); }
  void add(std::string_view name, const std::vector<std::string>& texts);
  void addJson(std::string_view name, std::string json);  // already JSON
  // A value whose JSON costs something to build: makeJson runs only when
  // JSON is wanted; fingerprint stands for the value.
  template <class MakeJson>
  void addLazy(std::string_view name, std::uint64_t fingerprint, MakeJson&& makeJson) {
    if (take(fingerprint)) entries_.emplace_back(name, makeJson());
  }

  // For a writer given held fingerprints, only the changed properties.
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  const std::vector<std::uint64_t>& fingerprints() const { return fingerprints_; }

  static std::uint64_t mix(std::uint64_t seed, std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed ^ (value * 0xbf58476d1ce4e5b9ULL);
  }
  static std::uint64_t fingerprintOf(std::string_view text);

 private:
  // Records the next property's fingerprint; true when its JSON is wanted.
  bool take(std::uint64_t fingerprint) {
    const std::size_t index = fingerprints_.size();
    fingerprints_.push_back(fingerprint);
    return index >= held_.size() || held_[index] != fingerprint;
  }

  std::span<const std::uint64_t> held_;  // empty: every property
  std::vector<std::pair<std::string, std::string>> entries_;
  std::vector<std::uint64_t> fingerprints_;
};

// Names of enumerations as form definitions and browsers write them.
std::string_view alignName(TAlign align);
bool alignFromName(std::string_view name, TAlign& align);

// The class registry: classes in registration order.
void RegisterClass(const ClassInfo& info);
// The first registered class whose name ends with name, case ignored.
const ClassInfo* FindAnyClass(std::string_view name);
// The registered class of exactly that name, case ignored.
const ClassInfo* FindClass(std::string_view name);
const std::vector<const ClassInfo*>& registeredClasses();

// Helps a class declare its ClassInfo: properties bound to members.
template <class T>
class ClassBuilder {
 public:
  ClassBuilder(std::string name, const ClassInfo* parent) {
    info_.name = std::move(name);
    info_.parent = parent;
    if constexpr (std::is_constructible_v<T, Component*> && !std::is_abstract_v<T>)
      info_.factory = [](Component* owner) -> std::unique_ptr<Component> {
        auto made = std::make_unique<T>(owner);
        made->setObjectSize(sizeof(T));
        return made;
      };
  }
  ClassBuilder& abstract() {
    info_.factory = nullptr;
    return *this;
  }
  ClassBuilder& definition(std::string key) {
    info_.definition = std::move(key);
    return *this;
  }
  template <class M>
  ClassBuilder& prop(std::string name, M T::*member);
  ClassBuilder& prop(std::string name, std::function<PropValue(const T&)> get,
                     std::function<bool(T&, const PropValue&)> set) {
    info_.properties.push_back(
        {std::move(name), [get](const Component& c) { return get(static_cast<const T&>(c)); },
         [set](Component& c, const PropValue& v) { return set(static_cast<T&>(c), v); }});
    return *this;
  }
  // A handler the class's form definition may bind by name.
  ClassBuilder& handler(std::string name, void (T::*method)(Component* sender)) {
    info_.handlers[std::move(name)] = [method](Component& self, Component& sender, EventArgs&) {
      (static_cast<T&>(self).*method)(&sender);
    };
    return *this;
  }
  ClassBuilder& handler(std::string name, void (T::*method)(Component* sender, EventArgs& args)) {
    info_.handlers[std::move(name)] = [method](Component& self, Component& sender, EventArgs& a) {
      (static_cast<T&>(self).*method)(&sender, a);
    };
    return *this;
  }
  ClassInfo build() { return std::move(info_); }

 private:
  ClassInfo info_;
};

// Conversions used by property setters.
bool propToBool(const PropValue& v, bool& out);
bool propToInt(const PropValue& v, long long& out);
bool propToDouble(const PropValue& v, double& out);
bool propToString(const PropValue& v, std::string& out);
bool propToStrings(const PropValue& v, std::vector<std::string>& out);
bool propToColor(const PropValue& v, base::Color& out);
// The same into property members; a member changes only on success.
template <class P, class V = typename PropValueOf<P>::type>
  requires(!std::is_same_v<P, V>)
bool propInto(const PropValue& v, P& out, bool (*convert)(const PropValue&, V&)) {
  V value = out;
  if (!convert(v, value)) return false;
  out = std::move(value);
  return true;
}
inline bool propToBool(const PropValue& v, Prop<bool>& out) { return propInto(v, out, &propToBool); }
inline bool propToString(const PropValue& v, TextProp& out) { return propInto(v, out, &propToString); }
inline bool propToStrings(const PropValue& v, ListProp& out) { return propInto(v, out, &propToStrings); }
inline bool propToColor(const PropValue& v, Prop<base::Color>& out) {
  return propInto(v, out, &propToColor);
}

template <class T>
template <class M>
ClassBuilder<T>& ClassBuilder<T>::prop(std::string name, M T::*member) {
  using V = typename PropValueOf<M>::type;
  PropertyInfo p;
  p.name = std::move(name);
  p.get = [member](const Component& c) -> PropValue {
    const V& v = static_cast<const T&>(c).*member;
    if constexpr (std::is_same_v<V, bool>) return v;
    else if constexpr (std::is_integral_v<V>) return static_cast<long long>(v);
    else if constexpr (std::is_floating_point_v<V>) return static_cast<double>(v);
    else return v;
  };
  p.set = [member](Component& c, const PropValue& v) -> bool {
    M& target = static_cast<T&>(c).*member;
    V value = target;
    bool ok;
    if constexpr (std::is_same_v<V, bool>) ok = propToBool(v, value);
    else if constexpr (std::is_integral_v<V>) {
      long long n;
      ok = propToInt(v, n);
      if (ok) value = static_cast<V>(n);
    } else if constexpr (std::is_floating_point_v<V>) {
      double d;
      ok = propToDouble(v, d);
      if (ok) value = static_cast<V>(d);
    } else if constexpr (std::is_same_v<V, std::string>) ok = propToString(v, value);
    else ok = propToStrings(v, value);
    if (ok) target = std::move(value);
    return ok;
  };
  info_.properties.push_back(std::move(p));
  return *this;
}

// Creation of a component in an owner; defined with the session.
Component* adoptByOwnerOrSession(Component* owner, std::unique_ptr<Component> component);

template <class T, class... Args>
T* make(Component* owner, Args&&... args) {
  auto object = std::make_unique<T>(owner, std::forward<Args>(args)...);
  object->setObjectSize(sizeof(T));
  T* raw = object.get();
  adoptByOwnerOrSession(owner, std::move(object));
  return raw;
}

}  // namespace ui
