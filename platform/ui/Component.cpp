/*
 * Implements the component model: a registry of ClassInfo records with name lookup, property
 * lookup by walking class parent chains, conversions between PropValue and typed values, ownership
 * and freeing of components, parent, child and tab-order bookkeeping for controls, and how a
 * control describes itself to the browser through a PropWriter. Two pieces of shared state sit
 * behind their own mutexes: the deque of attached properties (attachedMutex) and the class
 * registry (registryMutex). attachProperty adds entries that findProperty, attachedValue and
 * describe later read. Each describe call must emit properties in the same order for a given
 * class, because the writer matches fingerprints to held ones by position.
 */
#include "platform/ui/Component.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "platform/base/Json.h"
#include "platform/ui/Session.h"

namespace ui {

// ---- EventArgs ----

std::string EventArgs::param(std::string_view name) const {
  // This is a linear scan, so when a name repeats the first match wins.
  for (const auto& [k, v] : params)
    if (base::iequals(k, name)) return v;
  // A missing parameter gives "", the same result as a parameter sent empty.
  return {};
}

// ---- ClassInfo and the registry ----

namespace {
// Properties attached to classes after the fact; a deque keeps the
// PropertyInfo addresses that findProperty hands out.
struct AttachedProperty {
  // Matched by address, so a subclass reaches the property only when a parent-chain walk passes
  // this class.
  const ClassInfo* cls;
  PropertyInfo info;
  std::string browserName;
  PropValue initial;
};
// Readers (findProperty, attachedValue, describe) take it shared, and attachProperty takes it
// exclusively.
std::shared_mutex attachedMutex;
std::deque<AttachedProperty>& attachedProperties() {
  // As a function-local static, the deque is built on its first use rather than at an unordered
  // static-initialization time.
  static std::deque<AttachedProperty> list;
  return list;
}
// The caller must hold attachedMutex. Only this exact class is checked, not its bases.
const AttachedProperty* findAttached(const ClassInfo* cls, std::string_view name) {
  for (const auto& a : attachedProperties())
    if (a.cls == cls && base::iequals(a.info.name, name)) return &a;
  return nullptr;
}

// True when base is info itself or any ancestor. A null base never matches, because the loop stops
// before c is null.
bool isOrInherits(const ClassInfo& info, const ClassInfo* base) {
  for (const ClassInfo* c = &info; c; c = c->parent)
    if (c == base) return true;
  return false;
}

// JSON for an attached value in describe. Anything not matched, including monostate, becomes
// "null".
std::string propJson(const PropValue& v) {
  if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto n = std::get_if<long long>(&v)) return std::to_string(*n);
  if (auto d = std::get_if<double>(&v)) return base::jsonNumber(*d);
  if (auto s = std::get_if<std::string>(&v)) return base::jsonString(*s);
  if (auto l = std::get_if<std::vector<std::string>>(&v)) return base::jsonStringArray(*l);
  return "null";
}
}  // namespace

// The shared lock is held for the whole walk. At each level the class's own properties are checked
// before those attached to it, and a derived class shadows a base property of the same name (case
// ignored).
const PropertyInfo* ClassInfo::findProperty(std::string_view propName) const {
  std::shared_lock lock(attachedMutex);
  for (const ClassInfo* c = this; c; c = c->parent) {
    for (const auto& p : c->properties)
      if (base::iequals(p.name, propName)) return &p;
    // A property attached to TControl is found from any subclass, because the walk reaches
    // TControl.
    if (const AttachedProperty* a = findAttached(c, propName)) return &a->info;
  }
  return nullptr;
}

void attachProperty(const ClassInfo& cls, std::string name, std::string browserName,
                    PropValue initial) {
  std::unique_lock lock(attachedMutex);
  // Only this class is checked: a second call for the same class keeps the first initial value and
  // browser name, while the same name attached to a subclass adds a separate entry.
  if (findAttached(&cls, name)) return;
  PropertyInfo info;
  info.name = name;
  // The getter reads the control's own value, falling back to the initial value (see
  // attachedValue).
  info.get = [name](const Component& c) -> PropValue {
    // The cast requires that attachProperty is only used on control classes.
    return static_cast<const Control&>(c).attachedValue(name);
  };
  info.set = [name, initial](Component& c, const PropValue& v) {
    // Converting into a copy of initial makes the initial's alternative fix the stored type. With
    // initial 0LL, an incoming "12" is stored as 12LL, while "x" fails and nothing is stored.
    PropValue converted = initial;
    bool ok = std::visit(
        [&v](auto& target) -> bool {
          using T = std::decay_t<decltype(target)>;
          // A monostate initial reaches the final else, so such a property can never be set.
          if constexpr (std::is_same_v<T, bool>)
            return propToBool(v, target);
          else if constexpr (std::is_same_v<T, long long>)
            return propToInt(v, target);
          else if constexpr (std::is_same_v<T, double>)
            return propToDouble(v, target);
          else if constexpr (std::is_same_v<T, std::string>)
            return propToString(v, target);
          else if constexpr (std::is_same_v<T, std::vector<std::string>>)
            return propToStrings(v, target);
          else
            return false;
        },
        converted);
    // setAttachedValue notes a change only when the value differs from the stored one.
    if (ok) static_cast<Control&>(c).setAttachedValue(name, std::move(converted));
    return ok;
  };
  // The append order is the order in which describe emits attached properties.
  attachedProperties().push_back(
      {&cls, std::move(info), std::move(browserName), std::move(initial)});
}

// No lock is taken: handlers belong to the ClassInfo itself. The most derived class that binds the
// name wins, and the map compares names ignoring case.
const BoundHandler* ClassInfo::findHandler(std::string_view handlerName) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    auto it = c->handlers.find(handlerName);
    if (it != c->handlers.end()) return &it->second;
  }
  return nullptr;
}

// Classes are compared by name, not by address.
bool ClassInfo::inheritsFrom(std::string_view className) const {
  for (const ClassInfo* c = this; c; c = c->parent)
    if (base::iequals(c->name, className)) return true;
  return false;
}

namespace {
// Guards registry() in RegisterClass, FindAnyClass and FindClass.
std::mutex registryMutex;
std::vector<const ClassInfo*>& registry() {
  static std::vector<const ClassInfo*> classes;
  return classes;
}
}  // namespace

// Only the pointer is kept, so info must live as long as the registry does (the staticClassInfo
// statics do). The same object registered twice keeps one entry, but a different object with an
// equal name is appended.
void RegisterClass(const ClassInfo& info) {
  std::lock_guard lock(registryMutex);
  auto& r = registry();
  if (std::find(r.begin(), r.end(), &info) == r.end()) r.push_back(&info);
}

const std::vector<const ClassInfo*>& registeredClasses() {
  return registry();
}

// The first suffix match in registration order wins. With "TUniLabel" registered before "TLabel",
// the name "Label" returns TUniLabel. An empty name is refused because every name ends with it.
const ClassInfo* FindAnyClass(std::string_view name) {
  if (name.empty()) return nullptr;
  std::lock_guard lock(registryMutex);
  for (const ClassInfo* c : registry()) {
    // Shorter names are skipped so that the substr start below cannot underflow.
    if (c->name.size() < name.size()) continue;
    // Compares the last name.size() characters, ignoring case.
    if (base::iequals(std::string_view(c->name).substr(c->name.size() - name.size()), name))
      return c;
  }
  return nullptr;
}

const ClassInfo* FindClass(std::string_view name) {
  std::lock_guard lock(registryMutex);
  for (const ClassInfo* c : registry())
    if (base::iequals(c->name, name)) return c;
  return nullptr;
}

// ---- property conversions ----

bool propToBool(const PropValue& v, bool& out) {
  // The comma operator assigns out, then returns true.
  if (auto b = std::get_if<bool>(&v)) return out = *b, true;
  // Any nonzero integer counts as true.
  if (auto n = std::get_if<long long>(&v)) return out = *n != 0, true;
  // Only "true" and "false" are accepted, in any case; "1" as text, "yes" and doubles are refused.
  if (auto s = std::get_if<std::string>(&v)) {
    if (base::iequals(*s, "true")) return out = true, true;
    if (base::iequals(*s, "false")) return out = false, true;
  }
  return false;
}

// A double is truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
bool propToInt(const PropValue& v, long long& out) {
  if (auto n = std::get_if<long long>(&v)) return out = *n, true;
  if (auto b = std::get_if<bool>(&v)) return out = *b ? 1 : 0, true;
  if (auto d = std::get_if<double>(&v)) {
    // A number no long long holds (or not a number) is refused, not cast.
    constexpr double kBound = 9223372036854775808.0;  // 2^63
    // Written as a negated range test so that NaN also fails, since any comparison with NaN is
    // false. The upper end is exclusive because 2^63 itself does not fit.
    if (!(*d >= -kBound && *d < kBound)) return false;
    return out = static_cast<long long>(*d), true;
  }
  if (auto s = std::get_if<std::string>(&v)) {
    if (auto p = base::parseInt(*s)) return out = *p, true;
  }
  return false;
}

// Only numbers convert; a string such as "1.5" and bools are refused.
bool propToDouble(const PropValue& v, double& out) {
  if (auto d = std::get_if<double>(&v)) return out = *d, true;
  if (auto n = std::get_if<long long>(&v)) return out = static_cast<double>(*n), true;
  return false;
}

// Doubles and bools are refused.
bool propToString(const PropValue& v, std::string& out) {
  if (auto s = std::get_if<std::string>(&v)) return out = *s, true;
  if (auto n = std::get_if<long long>(&v)) return out = std::to_string(*n), true;
  if (auto list = std::get_if<std::vector<std::string>>(&v)) {
    out.clear();
    // Lines are joined with CRLF: {"a","b"} gives "a\r\nb", and an empty list gives "".
    for (size_t i = 0; i < list->size(); ++i) out += (i ? "\r\n" : "") + (*list)[i];
    return true;
  }
  return false;
}

// A string splits at LF and each line loses one trailing CR, so "a\r\nb" and "a\nb" both give
// {"a","b"}.
bool propToStrings(const PropValue& v, std::vector<std::string>& out) {
  if (auto list = std::get_if<std::vector<std::string>>(&v)) return out = *list, true;
  if (auto s = std::get_if<std::string>(&v)) {
    out.clear();
    size_t start = 0;
    // The test is <= so that the piece after the last newline is visited, even when it is empty.
    while (start <= s->size()) {
      size_t nl = s->find('\n', start);
      if (nl == std::string::npos) nl = s->size();
      std::string line = s->substr(start, nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // This drops only the empty piece after a final newline: "a\n" gives {"a"}, while "a\n\nb"
      // keeps its middle line as {"a","","b"}, and "\n" gives {""}.
      if (!(nl == s->size() && line.empty() && start == s->size() && start != 0))
        out.push_back(line);
      start = nl + 1;
    }
    // The empty string passes the test above with start 0 and yields one empty line, so it is
    // cleared here: "" gives {}.
    if (s->empty()) out.clear();
    return true;
  }
  return false;
}

// Integers are taken as the color value itself and names go through colorFromName; doubles and
// bools are refused.
bool propToColor(const PropValue& v, base::Color& out) {
  if (auto n = std::get_if<long long>(&v)) return out = *n, true;
  if (auto s = std::get_if<std::string>(&v)) {
    if (auto c = base::colorFromName(*s)) return out = *c, true;
  }
  return false;
}

// ---- Component ----

Component::Component(Component* owner) : owner_(owner) {
  // A component shares its owner's session; a root component takes the current one, which may be
  // null.
  session_ = owner ? owner->session_ : Session::current();
  // Without a session the id stays 0.
  if (session_) id_ = session_->registerComponent(this);
}

// Owned components go while this one is still registered with the session. When a subclass has
// already called freeOwned, owned_ is empty and this call only clears events_ again.
Component::~Component() {
  freeOwned();
  if (session_) session_->unregisterComponent(this);
}

// Handlers are cleared across the whole owned subtree before anything is destroyed, not just for
// direct children.
void Component::freeOwned() {
  // Only destructors free what a component owns: from here no handler of it
  // or of what it owns may run (a data source freed last would otherwise
  // report its state to a screen that is half gone).
  std::function<void(Component&)> dropHandlers = [&](Component& c) {
    c.events_.clear();
    for (auto& owned : c.owned_) dropHandlers(*owned);
  };
  dropHandlers(*this);
  // Last made, first freed: later components may refer to earlier ones.
  while (!owned_.empty()) {
    // The child leaves owned_ before it is destroyed, so while its destructor runs this component
    // no longer lists it (FindComponent, release, ComponentCount).
    auto last = std::move(owned_.back());
    owned_.pop_back();
    last.reset();
  }
}

// Built once and kept at a fixed address, which RegisterClass and every subclass's parent pointer
// depend on. abstract() clears the factory, so TComponent cannot be made by name.
const ClassInfo& Component::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Component>("TComponent", nullptr)
                                    .abstract()
                                    .prop("Name", &Component::Name)
                                    .prop("Tag", &Component::Tag)
                                    .prop("Hint", &Component::Hint)
                                    .build();
  return info;
}

// Only direct owned components are searched; the first match in creation order wins.
Component* Component::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& c : owned_)
    if (base::iequals(c->Name, name)) return c.get();
  return nullptr;
}

// Only the owner changes; the session stays the one the component took at construction.
Component* Component::adopt(std::unique_ptr<Component> component) {
  component->owner_ = this;
  owned_.push_back(std::move(component));
  return owned_.back().get();
}

// Returns null when child is not owned here; the remaining components keep their order.
std::unique_ptr<Component> Component::release(Component* child) {
  for (auto it = owned_.begin(); it != owned_.end(); ++it)
    if (it->get() == child) {
      auto out = std::move(*it);
      owned_.erase(it);
      return out;
    }
  return nullptr;
}

// The flag makes this run once per component even when both Free and the session's end call it. A
// component's destroying runs before those of the components it owns.
void Component::notifyDestroying() {
  if (destroyNotified_) return;
  destroyNotified_ = true;
  destroying();
  for (auto& c : owned_) c->notifyDestroying();
}

// Destroy handlers run first, while every object is still whole.
void Component::Free() {
  notifyDestroying();
  if (owner_) {
    // The returned unique_ptr frees this component when the function returns, so nothing may touch
    // members after this line.
    auto self = owner_->release(this);
    return;  // self goes out of scope here and frees this
  }
  // A root without a session is not freed here.
  if (session_) session_->freeRoot(this);
}

bool Component::hasProperty(std::string_view name) const {
  return classInfo().findProperty(name) != nullptr;
}

PropValue Component::getProperty(std::string_view name) const {
  const PropertyInfo* p = classInfo().findProperty(name);
  // An unknown name yields monostate, the same as a getter that returns it.
  return p ? p->get(*this) : PropValue{};
}

bool Component::setProperty(std::string_view name, const PropValue& value) {
  const PropertyInfo* p = classInfo().findProperty(name);
  // False for an unknown name, for a property without a setter, or for a value that does not
  // convert.
  return p && p->set && p->set(*this, value);
}

// A std::map keeps the returned reference valid across later insertions. A slot created here stays
// empty until assigned, and findEvent treats an empty handler as absent.
EventHandler& Component::event(std::string_view name) {
  // The caller may set the handler, which decides what the browser posts.
  noteChange(this);
  auto it = events_.find(name);
  if (it == events_.end()) it = events_.emplace(std::string(name), EventHandler{}).first;
  return it->second;
}

const EventHandler* Component::findEvent(std::string_view name) const {
  auto it = events_.find(name);
  // An existing but empty slot counts as no event, so merely calling event() does not make
  // hasEvent true.
  return (it != events_.end() && it->second) ? &it->second : nullptr;
}

bool Component::hasEvent(std::string_view name) const {
  return findEvent(name) != nullptr;
}

// When this throws, the component has already been moved into the parameter, so it is freed during
// unwinding.
Component* adoptByOwnerOrSession(Component* owner, std::unique_ptr<Component> component) {
  if (owner) return owner->adopt(std::move(component));
  Session* session = component->session();
  if (!session) throw std::logic_error("a component without owner needs a current session");
  return session->adoptRoot(std::move(component));
}

// ---- Control ----

namespace {
// Used in both directions by alignName and alignFromName.
constexpr std::pair<TAlign, std::string_view> kAlignNames[] = {
    {TAlign::alNone, "alNone"},     {TAlign::alTop, "alTop"},     {TAlign::alBottom, "alBottom"},
    {TAlign::alLeft, "alLeft"},     {TAlign::alRight, "alRight"}, {TAlign::alClient, "alClient"},
    {TAlign::alCustom, "alCustom"},
};

// A control made without a session may stand in a session's form: the
// session of its parent hears of the move too.
void noteMoved(const Control& control, const Control* parent) {
  // Both the control's session and, when it differs, the parent's session are notified.
  if (Session* s = control.session()) s->noteStructureChange();
  if (parent && parent->session() && parent->session() != control.session())
    parent->session()->noteStructureChange();
}

// Browser events and the event slots that handle them.
constexpr std::pair<std::string_view, std::string_view> kBrowserEvents[] = {
    {"click", "OnClick"}, {"dblclick", "OnDblClick"}, {"change", "OnChange"}, {"enter", "OnEnter"},
    {"exit", "OnExit"},   {"keydown", "OnKeyDown"},   {"select", "OnSelect"}, {"keyup", "OnKeyUp"},
};
}  // namespace

// Values not in the table fall back to "alNone".
std::string_view alignName(TAlign align) {
  for (const auto& [a, n] : kAlignNames)
    if (a == align) return n;
  return "alNone";
}

// align is left untouched on failure; case is ignored, so "ALCLIENT" gives alClient.
bool alignFromName(std::string_view name, TAlign& align) {
  for (const auto& [a, n] : kAlignNames)
    if (base::iequals(n, name)) return align = a, true;
  return false;
}

Control::Control(Component* owner) : Component(owner) {
  // Any new control changes the session's structure, even before it has a parent.
  if (Session* s = session()) s->noteStructureChange();
}

Control::~Control() {
  // Sessions are told about the move before the links are cut.
  noteMoved(*this, parent_);
  // Children may be owned elsewhere; they lose their parent with us.
  for (Control* child : children_) child->parent_ = nullptr;
  children_.clear();
  tabList_.reset();
  leaveParent();
}

// Removes this control from the parent's children and tab list; afterwards the control has no
// parent.
void Control::leaveParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // tabList_ exists here, because setParent makes it before adding any child.
  auto& tabs = *parent_->tabList_;
  const auto at = std::find(tabs.begin(), tabs.end(), this);
  // The controls after it move one place up.
  for (auto it = at; it != tabs.end(); ++it) noteChange(*it);
  if (at != tabs.end()) tabs.erase(at);
  parent_ = nullptr;
}

// Setting the same parent again does nothing and keeps the tab place.
void Control::setParent(Control* parent) {
  if (parent == parent_) return;
  // A cycle is refused before any state changes.
  for (Control* p = parent; p; p = p->parent_)
    if (p == this) throw std::logic_error("a control cannot be its own parent");
  // The old parent's session and the new one's both hear of the move.
  noteMoved(*this, parent_);
  noteMoved(*this, parent);
  // A control moved from one parent to another joins the new one at the end of its tab list.
  if (parent_) wantedTabOrder_ = -1;
  leaveParent();
  parent_ = parent;
  if (!parent_) return;
  parent_->children_.push_back(this);
  // The tab list is made when the first child joins.
  if (!parent_->tabList_) parent_->tabList_ = std::make_unique<std::vector<Control*>>();
  parent_->tabList_->push_back(this);
  // A position set while the control had no parent is applied on joining: SetTabOrder(0) followed
  // by joining a parent that has 3 children appends at 3, then moves to 0. exchange clears the
  // pending value before the call.
  if (wantedTabOrder_ >= 0) SetTabOrder(std::exchange(wantedTabOrder_, -1));
}

int Control::TabOrder() const {
  // Without a parent this returns the pending position, or -1 when none is pending.
  if (!parent_) return wantedTabOrder_;
  const auto& tabs = *parent_->tabList_;
  // The control is always in its parent's tab list while it has a parent, so find succeeds.
  return static_cast<int>(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void Control::SetTabOrder(int position) {
  // Without a parent the position is only stored until setParent; a negative one just means none.
  if (!parent_) {
    noteChange(this);
    wantedTabOrder_ = position;
    return;
  }
  auto& tabs = *parent_->tabList_;
  const int from = TabOrder();
  // Positions past the end clamp to the last place: 5 in a list of 3 gives 2.
  const int to = std::clamp(position, 0, static_cast<int>(tabs.size()) - 1);
  // With a parent, a negative position is ignored rather than clamped to 0.
  if (position < 0 || to == from) return;
  // Every control between the old place and the new one moves by one.
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) noteChange(tabs[i]);
  // Inserting at to after the erase lands this control exactly at to: moving B from 1 to 3 in
  // [A,B,C,D] gives [A,C,D,B].
  tabs.erase(tabs.begin() + from);
  tabs.insert(tabs.begin() + to, this);
}

void Control::SetBounds(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

void Control::AddCls(std::string_view cssClass) {
  // Empty names and duplicates are ignored, so each class appears at most once.
  if (!cssClass.empty() && !HasCls(cssClass)) CssClasses.emplace_back(cssClass);
}

void Control::RemoveCls(std::string_view cssClass) {
  // Returns before edit() when the class is absent, so the list is left untouched.
  if (!HasCls(cssClass)) return;
  auto& classes = CssClasses.edit();
  // The comparison is case sensitive, unlike most name lookups in this file.
  classes.erase(std::remove(classes.begin(), classes.end(), cssClass), classes.end());
}

bool Control::HasCls(std::string_view cssClass) const {
  return std::find(CssClasses.begin(), CssClasses.end(), cssClass) != CssClasses.end();
}

std::string Control::JSName() const {
  char buf[24];
  // Upper-case hex of the id after "O": id 26 gives "O1A".
  std::snprintf(buf, sizeof buf, "O%X", static_cast<unsigned>(id()));
  return buf;
}

// Walks parents, not owners; a form returns itself.
Control* Control::ParentForm() const {
  for (const Control* c = this; c; c = c->parent_)
    if (c->isForm()) return const_cast<Control*>(c);
  return nullptr;
}

// ServerOnly anywhere on the parent chain hides the control, just as Visible false does.
bool Control::isShowing() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->Visible || c->ServerOnly) return false;
  return true;
}

// The control's own value comes first. Otherwise the initial value of the nearest class on the
// chain that has the name attached is used, and monostate when none has. The lock is taken only
// for this fallback.
PropValue Control::attachedValue(std::string_view name) const {
  if (auto it = attached_.find(name); it != attached_.end()) return it->second;
  std::shared_lock lock(attachedMutex);
  for (const ClassInfo* c = &classInfo(); c; c = c->parent)
    if (const AttachedProperty* a = findAttached(c, name)) return a->initial;
  return {};
}

void Control::setAttachedValue(std::string_view name, PropValue value) {
  auto it = attached_.find(name);
  // An equal value notes no change and stores nothing.
  if (it != attached_.end() && it->second == value) return;
  noteChange(this);
  attached_[std::string(name)] = std::move(value);
}

// Only Enabled is checked up the chain; visibility plays no part here.
bool Control::isEnabledInTree() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->Enabled) return false;
  return true;
}

// Members without a plain PropValue mapping (tab order, enums, sets, font, margins, classes) use a
// getter and setter pair instead of a member pointer.
const ClassInfo& Control::staticClassInfo() {
  using C = Control;
  static const ClassInfo info =
      ClassBuilder<C>("TControl", &Component::staticClassInfo())
          .abstract()
          .prop("Left", &C::Left)
          .prop("Top", &C::Top)
          .prop("Width", &C::Width)
          .prop("Height", &C::Height)
          .prop("Visible", &C::Visible)
          .prop("Enabled", &C::Enabled)
          .prop("ShowHint", &C::ShowHint)
          .prop("TabStop", &C::TabStop)
          .prop(
              "TabOrder", [](const C& c) -> PropValue { return static_cast<long long>(c.TabOrder()); },
              [](C& c, const PropValue& v) {
                long long n;
                if (!propToInt(v, n)) return false;
                // The value is narrowed to int. A negative value on a parented control is ignored
                // by SetTabOrder, yet the setter still reports success.
                c.SetTabOrder(static_cast<int>(n));
                return true;
              })
          .prop("AlignWithMargins", &C::AlignWithMargins)
          .prop("ServerOnly", &C::ServerOnly)
          .prop(
              "Align", [](const C& c) -> PropValue { return std::string(alignName(c.Align)); },
              [](C& c, const PropValue& v) {
                std::string s;
                TAlign align;
                // Only names are taken, such as "alClient"; an integer becomes its decimal text
                // and fails alignFromName.
                if (!propToString(v, s) || !alignFromName(s, align)) return false;
                c.Align = align;
                return true;
              })
          .prop(
              "Anchors",
              [](const C& c) -> PropValue {
                std::vector<std::string> out;
                if (c.Anchors.akLeft) out.push_back("akLeft");
                if (c.Anchors.akTop) out.push_back("akTop");
                if (c.Anchors.akRight) out.push_back("akRight");
                if (c.Anchors.akBottom) out.push_back("akBottom");
                return out;
              },
              [](C& c, const PropValue& v) {
                std::vector<std::string> items;
                // A string splits into lines, so "akLeft\nakTop" names two anchors. An empty list
                // clears all four.
                if (!propToStrings(v, items)) return false;
                TAnchors a{false, false, false, false};
                for (const auto& i : items) {
                  if (base::iequals(i, "akLeft"))
                    a.akLeft = true;
                  else if (base::iequals(i, "akTop"))
                    a.akTop = true;
                  else if (base::iequals(i, "akRight"))
                    a.akRight = true;
                  else if (base::iequals(i, "akBottom"))
                    a.akBottom = true;
                  else
                    return false;
                }
                // Anchors are assigned only after every name matched, so an unknown name leaves
                // them unchanged.
                c.Anchors = a;
                return true;
              })
          .prop(
              "Color", [](const C& c) -> PropValue { return static_cast<long long>(c.Color); },
              [](C& c, const PropValue& v) { return propToColor(v, c.Color); })
          .prop(
              "Font.Name", [](const C& c) -> PropValue { return c.Font.Name; },
              [](C& c, const PropValue& v) { return propToString(v, c.Font.Name); })
          .prop(
              "Font.Size",
              [](const C& c) -> PropValue { return static_cast<long long>(c.Font.Size); },
              [](C& c, const PropValue& v) {
                long long n;
                // On failure Font.Size is unchanged; the comma expression assigns and then yields
                // true.
                return propToInt(v, n) && (c.Font.Size = static_cast<int>(n), true);
              })
          .prop(
              "Font.Height",
              [](const C& c) -> PropValue { return static_cast<long long>(-c.Font.Size * 4 / 3); },
              [](C& c, const PropValue& v) {
                long long n;  // pixels, negative by convention; kept as points
                // A height of -16 pixels gives 16*3/4 = 12 points, and the getter turns 12 back
                // into -16. Integer division can lose a step: -15 gives 11, which reads back as
                // -14.
                return propToInt(v, n) &&
                       (c.Font.Size = static_cast<int>((n < 0 ? -n : n) * 3 / 4), true);
              })
          .prop(
              "Font.Color",
              [](const C& c) -> PropValue { return static_cast<long long>(c.Font.Color); },
              [](C& c, const PropValue& v) { return propToColor(v, c.Font.Color); })
          .prop(
              "Font.Style",
              [](const C& c) -> PropValue {
                std::vector<std::string> out;
                if (c.Font.Bold) out.push_back("fsBold");
                if (c.Font.Italic) out.push_back("fsItalic");
                if (c.Font.Underline) out.push_back("fsUnderline");
                if (c.Font.StrikeOut) out.push_back("fsStrikeOut");
                return out;
              },
              [](C& c, const PropValue& v) {
                std::vector<std::string> items;
                if (!propToStrings(v, items)) return false;
                // Working on a copy means an unknown style leaves Font unchanged, while name, size
                // and color carry over.
                TFont f = c.Font;
                // Any style not named in the value ends up cleared.
                f.Bold = f.Italic = f.Underline = f.StrikeOut = false;
                for (const auto& i : items) {
                  if (base::iequals(i, "fsBold"))
                    f.Bold = true;
                  else if (base::iequals(i, "fsItalic"))
                    f.Italic = true;
                  else if (base::iequals(i, "fsUnderline"))
                    f.Underline = true;
                  else if (base::iequals(i, "fsStrikeOut"))
                    f.StrikeOut = true;
                  else
                    return false;
                }
                c.Font = f;
                return true;
              })
          .prop(
              "Font.Charset", [](const C&) -> PropValue { return std::string("DEFAULT_CHARSET"); },
              [](C&, const PropValue&) { return true; })  // text is UTF-8 whatever the charset
          .prop(
              "ParentFont", [](const C&) -> PropValue { return true; },
              [](C&, const PropValue&) {
                // Accepted and ignored; the getter always reports true.
                return true;
              })  // fonts are inherited in the browser anyway
          .prop(
              "Margins.Left",
              [](const C& c) -> PropValue { return static_cast<long long>(c.Margins.Left); },
              [](C& c, const PropValue& v) {
                long long n;
                // The same pattern holds for all four margins: the value is narrowed to int and is
                // unchanged on failure.
                return propToInt(v, n) && (c.Margins.Left = static_cast<int>(n), true);
              })
          .prop(
              "Margins.Top",
              [](const C& c) -> PropValue { return static_cast<long long>(c.Margins.Top); },
              [](C& c, const PropValue& v) {
                long long n;
                return propToInt(v, n) && (c.Margins.Top = static_cast<int>(n), true);
              })
          .prop(
              "Margins.Right",
              [](const C& c) -> PropValue { return static_cast<long long>(c.Margins.Right); },
              [](C& c, const PropValue& v) {
                long long n;
                return propToInt(v, n) && (c.Margins.Right = static_cast<int>(n), true);
              })
          .prop(
              "Margins.Bottom",
              [](const C& c) -> PropValue { return static_cast<long long>(c.Margins.Bottom); },
              [](C& c, const PropValue& v) {
                long long n;
                return propToInt(v, n) && (c.Margins.Bottom = static_cast<int>(n), true);
              })
          .prop(
              "Cls",
              [](const C& c) -> PropValue {
                std::string s;
                // Classes are joined with single spaces.
                for (const auto& k : c.CssClasses) s += (s.empty() ? "" : " ") + k;
                return s;
              },
              [](C& c, const PropValue& v) {
                std::string s;
                if (!propToString(v, s)) return false;
                // The list is cleared only after the value converted, so a failed set keeps the
                // old classes.
                c.CssClasses.clear();
                size_t pos = 0;
                while (pos < s.size()) {
                  size_t end = s.find(' ', pos);
                  if (end == std::string::npos) end = s.size();
                  // Runs of spaces give no empty names: "a  b" gives {"a","b"}, and AddCls also
                  // drops repeats.
                  if (end > pos) c.AddCls(s.substr(pos, end - pos));
                  pos = end + 1;
                }
                return true;
              })
          .build();
  return info;
}

// The order and count of the add calls below form the fingerprint positions. They must stay fixed
// per class, or held fingerprints would be compared against different properties.
void Control::describe(PropWriter& out) const {
  // Values that cost allocations to write go through addLazy, so that the
  // fingerprint pass after each event allocates nothing for them.
  out.add("name", Name);
  out.addLazy("jsName", PropWriter::mix(8, static_cast<std::uint64_t>(id())),
              [&] { return base::jsonString(JSName()); });
  const Control* form = isForm() ? nullptr : ParentForm();
  // Seeds 1 and 2 keep a form apart from a non-form control of the same name; the form's name is
  // mixed in only when a form was found.
  std::uint64_t pathPrint = PropWriter::mix(PropWriter::fingerprintOf(Name), isForm() ? 1 : 2);
  if (form) pathPrint = PropWriter::mix(pathPrint, PropWriter::fingerprintOf(form->Name));
  // A form's path is its own name; any other control gets "Form.Name" or, failing the checks
  // below, "".
  out.addLazy("path", pathPrint, [&] {
    std::string path;
    if (isForm()) {
      path = Name;
    } else if (form && !form->Name.empty() && !Name.empty()) {
      // A control of a frame on the form never takes a name of the form's
      // own controls (a record screen's htmlFrame is not MainForm.htmlFrame).
      const Component* own = Owner() == form ? this : form->FindComponent(Name);
      if (!own || own == this) path = form->Name + "." + Name;
    }
    return base::jsonString(path);
  });
  out.add("left", Left);
  out.add("top", Top);
  out.add("width", Width);
  out.add("height", Height);
  out.add("align", alignName(Align));
  // One bit per anchor (1, 2, 4, 8), so every combination has its own fingerprint.
  unsigned anchorBits = (Anchors.akLeft ? 1u : 0u) | (Anchors.akTop ? 2u : 0u) |
                        (Anchors.akRight ? 4u : 0u) | (Anchors.akBottom ? 8u : 0u);
  out.addLazy("anchors", PropWriter::mix(9, anchorBits), [&] {
    std::vector<std::string> anchors;
    if (Anchors.akLeft) anchors.push_back("akLeft");
    if (Anchors.akTop) anchors.push_back("akTop");
    if (Anchors.akRight) anchors.push_back("akRight");
    if (Anchors.akBottom) anchors.push_back("akBottom");
    return base::jsonStringArray(anchors);
  });
  out.addLazy(
      "margins",
      PropWriter::mix(PropWriter::mix(PropWriter::mix(Margins.Left, Margins.Top), Margins.Right),
                      Margins.Bottom),
      [&] {
        return "[" + std::to_string(Margins.Left) + "," + std::to_string(Margins.Top) + "," +
               std::to_string(Margins.Right) + "," + std::to_string(Margins.Bottom) + "]";
      });
  out.add("alignWithMargins", AlignWithMargins);
  out.add("visible", Visible);
  out.add("enabled", Enabled);
  out.addLazy("color", PropWriter::mix(6, static_cast<std::uint64_t>(Color)), [&] {
    std::string css = base::colorToCss(Color);
    // A color with no CSS form is written as JSON null.
    return css.empty() ? std::string("null") : base::jsonString(css);
  });
  std::uint64_t fontPrint = PropWriter::mix(PropWriter::fingerprintOf(Font.Name), Font.Size);
  fontPrint = PropWriter::mix(fontPrint, static_cast<std::uint64_t>(Font.Color));
  fontPrint = PropWriter::mix(
      fontPrint, (Font.Bold ? 1 : 0) | (Font.Italic ? 2 : 0) | (Font.Underline ? 4 : 0));
  out.addLazy("font", fontPrint, [&] {
    std::string font = "{";
    auto sep = [&font] {
      if (font.size() > 1) font += ",";
    };
    // sep adds a comma only once something follows "{": size 12 and bold give
    // {"size":12,"bold":true}.
    if (!Font.Name.empty()) sep(), font += "\"name\":" + base::jsonString(Font.Name);
    if (Font.Size > 0) sep(), font += "\"size\":" + std::to_string(Font.Size);
    if (auto fc = base::colorToCss(Font.Color); !fc.empty())
      sep(), font += "\"color\":" + base::jsonString(fc);
    if (Font.Bold) sep(), font += "\"bold\":true";
    if (Font.Italic) sep(), font += "\"italic\":true";
    if (Font.Underline) sep(), font += "\"underline\":true";
    font += "}";
    return font;
  });
  out.add("cls", CssClasses);
  out.add("hint", Hint);
  out.add("showHint", ShowHint);
  std::uint64_t eventBits = 0;
  // Bit i stands for kBrowserEvents[i]; wantsBrowserEvent is virtual, so subclasses decide which
  // slots count.
  for (size_t i = 0; i < std::size(kBrowserEvents); ++i)
    if (wantsBrowserEvent(kBrowserEvents[i].second)) eventBits |= 1ull << i;
  out.addLazy("events", PropWriter::mix(10, eventBits), [&] {
    std::vector<std::string> events;
    for (size_t i = 0; i < std::size(kBrowserEvents); ++i)
      if (eventBits & (1ull << i)) events.emplace_back(kBrowserEvents[i].first);
    return base::jsonStringArray(events);
  });
  // The count is mixed in first, then each key and value in map order.
  std::uint64_t clientPrint = PropWriter::mix(7, ClientEvents.size());
  for (const auto& [k, v] : ClientEvents)
    clientPrint = PropWriter::mix(PropWriter::mix(clientPrint, PropWriter::fingerprintOf(k)),
                                  PropWriter::fingerprintOf(v));
  out.addLazy("clientEvents", clientPrint, [&] {
    std::string client = "{";
    for (const auto& [k, v] : ClientEvents) {
      if (client.size() > 1) client += ",";
      client += base::jsonString(k) + ":" + base::jsonString(v);
    }
    client += "}";
    return client;
  });
  out.add("tabStop", TabStop);
  out.add("tabOrder", TabOrder());
  // Attached properties, in the order they were attached: fixed per class.
  std::shared_lock lock(attachedMutex);
  for (const auto& a : attachedProperties())
    if (isOrInherits(classInfo(), a.cls)) {
      auto it = attached_.find(a.info.name);
      // A control without its own value reports the attached initial value.
      out.addJson(a.browserName, propJson(it != attached_.end() ? it->second : a.initial));
    }
}

// ---- PropWriter ----

std::uint64_t PropWriter::fingerprintOf(std::string_view text) {
  // std::hash results are only required to be consistent within one run, so fingerprints compare
  // only within a process.
  return std::hash<std::string_view>{}(text);
}

void PropWriter::add(std::string_view name, bool value) {
  // Bools use the fingerprints 1 and 2 directly, without mixing.
  if (take(value ? 1 : 2)) entries_.emplace_back(name, value ? "true" : "false");
}
void PropWriter::add(std::string_view name, int value) {
  // An int gets the same fingerprint as the equal long long.
  add(name, static_cast<long long>(value));
}
void PropWriter::add(std::string_view name, long long value) {
  if (take(mix(3, static_cast<std::uint64_t>(value))))
    entries_.emplace_back(name, std::to_string(value));
}
void PropWriter::add(std::string_view name, double value) {
  std::uint64_t bits;
  // The raw bits are mixed in, so 0.0 and -0.0 have different fingerprints.
  std::memcpy(&bits, &value, sizeof bits);
  if (take(mix(4, bits))) entries_.emplace_back(name, base::jsonNumber(value));
}
void PropWriter::add(std::string_view name, std::string_view text) {
  // A plain hash with no seed; an equal text gives the same fingerprint under any name.
  if (take(fingerprintOf(text))) entries_.emplace_back(name, base::jsonString(text));
}
void PropWriter::add(std::string_view name, const std::vector<std::string>& texts) {
  // The size is seeded with 5, then each element is mixed in order, so reordering the list changes
  // the fingerprint.
  std::uint64_t f = mix(5, texts.size());
  for (const auto& t : texts) f = mix(f, fingerprintOf(t));
  if (take(f)) entries_.emplace_back(name, base::jsonStringArray(texts));
}
void PropWriter::addJson(std::string_view name, std::string json) {
  // The fingerprint is the hash of the finished JSON text.
  if (take(fingerprintOf(json))) entries_.emplace_back(name, std::move(json));
}

}  // namespace ui
