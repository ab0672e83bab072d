#include "platform/ui/Session.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <type_traits>

#include "platform/base/HandlerLocals.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/RefusalLog.h"
#include "platform/http/Url.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HandlerFiber.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/SessionManager.h"

namespace ui {

using json = nlohmann::json;

namespace {
// The session of the handler running on this thread; it follows the
// handler's fiber.
const base::HandlerLocal& currentSession() {
  static const base::HandlerLocal local;
  return local;
}

constexpr std::size_t kMaxBoundaryHooks = 8;
std::array<std::atomic<EventBoundaryHook>, kMaxBoundaryHooks> boundaryHooks{};
std::atomic<std::size_t> boundaryHookCount{0};

// Browser events and the slots that handle them.
std::string_view slotOf(std::string_view browserEvent) {
  if (browserEvent == "click") return "OnClick";
  if (browserEvent == "dblclick") return "OnDblClick";
  if (browserEvent == "change") return "OnChange";
  if (browserEvent == "enter") return "OnEnter";
  if (browserEvent == "exit") return "OnExit";
  if (browserEvent == "keydown") return "OnKeyDown";
  if (browserEvent == "keyup") return "OnKeyUp";
  if (browserEvent == "select") return "OnSelect";
  if (browserEvent == "ajax") return "OnAjaxEvent";
  return {};
}

PropValue fromJson(const json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return v.get<std::string>();
  return {};
}

std::string paramText(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number()) return v.dump();
  return {};
}

// What a page's refusals are counted by: its session id's first characters,
// as the monitor shows them (the whole id may be the one it posts with).
std::string pageOf(const Session& session) {
  return "page " + session.id().substr(0, 8);
}

// A parameter of a browser event read by its type. A value of another type
// (or a number out of range) is left out and logged, never thrown: one bad
// value must not drop the rest of the post, nor show the browser anything.
template <class T>
T typedParam(const json& params, const char* name, T fallback) {
  auto it = params.find(name);
  if (it == params.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return it->get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) return it->get<std::string>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (it->is_number()) return it->get<T>();
  } else {
    if (it->is_number()) {
      const double n = it->get<double>();
      if (n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max())
        return static_cast<T>(n);
    }
  }
  const Session* session = Session::current();
  base::logRefusal("event parameter of a wrong type", session ? pageOf(*session) : "no page",
                   std::string(">>> event parameter \"") + name + "\" of a wrong type ignored");
  return fallback;
}

// The pointer of an ajax event's click, {"x", "y"} and inside a grid's row
// {"grid", "row"}, as the parameters "at.x", "at.y", "at.grid", "at.row";
// anything but small whole numbers is left out.
void addPointer(const json& at, EventArgs& args) {
  for (const char* key : {"x", "y", "grid", "row"}) {
    auto v = at.find(key);
    if (v == at.end() || !v->is_number_integer()) continue;
    const auto n = v->get<long long>();
    if (n >= -1'000'000 && n <= 1'000'000)
      args.params.emplace_back(std::string("at.") + key, std::to_string(n));
  }
}
}  // namespace

// A walk of every form builds what the browser holds afresh from what it
// held before.
struct Session::Walk {
  std::string creates, updates;
  bool reset = false;
  std::vector<Known> before;  // by id
  std::vector<std::uint64_t> beforeHashes;

  Known* findBefore(int id) {
    auto it = std::lower_bound(before.begin(), before.end(), id,
                               [](const Known& k, int i) { return k.id < i; });
    return it != before.end() && it->id == id ? &*it : nullptr;
  }
  std::span<const std::uint64_t> hashesOf(const Known& k) const {
    return {beforeHashes.data() + k.hashAt, k.hashCount};
  }
};

namespace {
// One step of a session's turn: a failure is reported as a handler's is, and
// the turn goes on with its next step, so that the post is still answered.
template <class Step>
void turnStep(Session& session, Step&& step) {
  try {
    step();
  } catch (const SessionEnded&) {
    throw;
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    session.reportException(e);
  }
}

// The parent of a control whose old parent's subtree the browser dropped:
// it is made again, and was destroyed with that parent.
constexpr int kDropped = -1;
}  // namespace

bool Session::browserHolds(const Control& control) const {
  const int id = control.id();
  auto it = std::lower_bound(known_.begin(), known_.end(), id,
                             [](const Known& k, int i) { return k.id < i; });
  return it != known_.end() && it->id == id;
}

Session::Known* Session::findKnown(int id) {
  auto it = std::lower_bound(known_.begin(), known_.end(), id,
                             [](const Known& k, int i) { return k.id < i; });
  return it != known_.end() && it->id == id ? &*it : nullptr;
}

namespace {
// More writes than this between two answers: walking every form is cheaper
// than tracing each.
constexpr std::size_t kMaxTouched = 4096;
}  // namespace

void Session::noteChange(const void* where) {
  // The next answer walks every form anyway.
  if (touchedOverflow_ || structureChanged_) return;
  if (!touched_.empty() && touched_.back() == where) return;
  if (touched_.size() >= kMaxTouched) {
    touchedOverflow_ = true;
    std::vector<const void*>().swap(touched_);
    return;
  }
  touched_.push_back(where);
}

void addEventBoundaryHook(EventBoundaryHook hook) {
  std::size_t index = boundaryHookCount.fetch_add(1);
  if (index >= kMaxBoundaryHooks) throw std::logic_error("too many event boundary hooks");
  boundaryHooks[index].store(hook);
}

Session* Session::current() {
  return static_cast<Session*>(currentSession().get());
}

CurrentSessionScope::CurrentSessionScope(Session* session) : saved_(Session::current()) {
  currentSession().set(session);
}
CurrentSessionScope::~CurrentSessionScope() {
  currentSession().set(saved_);
}

std::string encodeCookieName(std::string_view name) {
  return http::percentEncode(name, "-_");
}

Session::Session(SessionManager& manager, std::string id, std::string browserToken)
    : held_(manager),
      manager_(manager),
      id_(std::move(id)),
      browserToken_(std::move(browserToken)),
      unconfirmed_(manager.keptBatches()) {
  lastActivity_ = std::chrono::steady_clock::now();
  lastHeard_ = lastActivity_;
  started_ = lastActivity_;
}

Session::~Session() {
  // Work nobody did (a session ended from outside while its worker never
  // came back) still gets its answer.
  for (auto& work : inbox_) refuseEnded(work);
  CurrentSessionScope scope(this);
  for (auto& root : roots_) root->notifyDestroying();
  // Forms first, then modules, the main module last: forms use modules.
  for (int pass = 0; pass < 2; ++pass)
    for (auto it = roots_.rbegin(); it != roots_.rend();) {
      bool isModule = dynamic_cast<DataModule*>(it->get()) != nullptr;
      if ((pass == 0 && !isModule) || pass == 1) {
        auto doomed = std::move(*it);
        roots_.erase(std::next(it).base());
        doomed.reset();
        it = roots_.rbegin();
      } else {
        ++it;
      }
    }
  dropSessionCache(id_);
}

// ---- components ----

int Session::registerComponent(Component* component) {
  int id = nextId_++;
  components_.emplace_back(id, component);
  return id;
}

void Session::unregisterComponent(Component* component) {
  auto it = std::lower_bound(components_.begin(), components_.end(), component->id(),
                             [](const auto& entry, int id) { return entry.first < id; });
  if (it != components_.end() && it->first == component->id() && it->second) {
    it->second = nullptr;
    ++freedComponents_;
  }
  if (currentComponent_ == component) currentComponent_ = nullptr;
  if (mainForm_ == component) mainForm_ = nullptr;
  if (loginForm_ == component) loginForm_ = nullptr;
  if (focusId_ == component->id()) focusId_ = 0;
  if (keptFocusId_ == component->id()) keptFocusId_ = 0;
}

Component* Session::findById(int id) const {
  auto it = std::lower_bound(components_.begin(), components_.end(), id,
                             [](const auto& entry, int i) { return entry.first < i; });
  return it != components_.end() && it->first == id ? it->second : nullptr;
}

Control* Session::focusTakenBy(const EventArgs& exit) const {
  const auto id = base::parseInt(exit.param("to"));
  if (!id || *id <= 0 || *id > std::numeric_limits<int>::max()) return nullptr;
  return dynamic_cast<Control*>(findById(static_cast<int>(*id)));
}

bool Session::focusWentBack(const EventArgs& exit) {
  return exit.param("back") == "true";
}

// No loop walks the components meanwhile: those that run handlers list them
// first.
void Session::compactComponents() {
  if (freedComponents_ * 4 >= components_.size()) {
    std::erase_if(components_, [](const auto& entry) { return entry.second == nullptr; });
    freedComponents_ = 0;
  }
  // An idle session keeps no room to grow.
  if (components_.capacity() - components_.size() > components_.size() / 8)
    components_.shrink_to_fit();
}

Component* Session::adoptRoot(std::unique_ptr<Component> component) {
  roots_.push_back(std::move(component));
  return roots_.back().get();
}

void Session::freeRoot(Component* component) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it)
    if (it->get() == component) {
      auto doomed = std::move(*it);
      roots_.erase(it);
      return;  // doomed frees the component here
    }
}

DataModule* Session::module(std::string_view className) const {
  for (DataModule* m : modules_)
    if (m->InheritsFrom(className)) return m;
  if (mainModule_ && mainModule_->InheritsFrom(className)) return mainModule_;
  return nullptr;
}

// ---- what handlers add ----

void Session::addScript(std::string script) {
  scripts_.push_back(std::move(script));
}
void Session::setFocus(Control* control) {
  focusId_ = control ? control->id() : 0;
}
void Session::keepFocusIn(Control& control) {
  keptFocusId_ = control.id();
}
void Session::renewPostId() {
  newPostId_ = manager_.renewPostId(id_);
}

void Session::allowPicture(std::string path) {
  // A session shows a few pictures; a bound keeps a runaway page small.
  constexpr size_t kMostPictures = 10000;
  std::lock_guard lock(picturesMutex_);
  if (pictures_.size() < kMostPictures) pictures_.insert(std::move(path));
}

bool Session::pictureAllowed(std::string_view path) const {
  std::lock_guard lock(picturesMutex_);
  return pictures_.find(path) != pictures_.end();
}

void Session::setCookie(CookieToSet cookie) {
  cookiesToSet_.push_back(std::move(cookie));
}

std::string Session::cookie(std::string_view name) const {
  std::string encoded = encodeCookieName(name);
  // A cookie set during this event is what the browser will send next.
  for (auto it = cookiesToSet_.rbegin(); it != cookiesToSet_.rend(); ++it)
    if (it->name == name) return it->value;
  for (const auto& [k, v] : requestCookies_)
    if (k == encoded) {
      // A value with a broken escape was not set by us: as if absent.
      auto decoded = http::percentDecode(v);
      return decoded ? *decoded : std::string();
    }
  return {};
}

void Session::download(std::string url, std::string fileName) {
  downloadJson_ =
      "{\"url\":" + base::jsonString(url) + ",\"name\":" + base::jsonString(fileName) + "}";
}

void Session::setRightToLeft(bool rtl) {
  rtl_ = rtl;
}

struct PublishedResource {
  std::string bytes, type;
};

std::vector<std::pair<std::string, std::string>> Session::requestCookies() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(requestCookies_.size());
  for (const auto& [k, v] : requestCookies_) {
    auto decoded = http::percentDecode(v);
    out.emplace_back(k, decoded ? *decoded : std::string());
  }
  return out;
}

std::string Session::publish(std::string bytes, std::string mimeType) {
  std::string token = base::randomHex(12);
  resources_[token] = std::make_shared<const std::pair<std::string, std::string>>(
      std::move(bytes), std::move(mimeType));
  return "/ov/res/" + id_ + "/" + token;
}

std::shared_ptr<const std::pair<std::string, std::string>> Session::resource(
    const std::string& token) const {
  std::lock_guard lock(queueMutex_);
  auto it = resources_.find(token);
  return it == resources_.end() ? nullptr : it->second;
}

void Session::terminate(std::string message) {
  terminateMessage_ = std::move(message);
  std::lock_guard lock(queueMutex_);
  terminated_ = true;
  wakeParked();  // a handler waiting in a dialog ends now
}

void Session::restart() {
  restart_ = true;
  terminate();
}

// ---- the request ----

void Session::setMonitorUser(std::string user) {
  std::lock_guard lock(queueMutex_);
  monitorUser_ = std::move(user);
}

std::string Session::monitorUser() const {
  std::lock_guard lock(queueMutex_);
  return monitorUser_;
}

std::string Session::monitorHost() const {
  std::lock_guard lock(queueMutex_);
  return monitorHost_;
}

void Session::setRequestFacts(const http::Request& request) {
  remoteHost_ = request.remoteHost;
  forwardedFor_ = request.forwardedFor;
  secure_ = request.secure;
  {
    std::lock_guard lock(queueMutex_);
    monitorHost_ = remoteHost_;
  }
  if (userAgent_.empty()) userAgent_ = std::string(request.header("User-Agent"));
  if (browserLanguage_.empty()) {
    std::string_view al = request.header("Accept-Language");
    // Reported as the system writes language codes: "en-US" becomes "en_US".
    browserLanguage_ = base::trim(al.substr(0, al.find_first_of(",;")));
    std::replace(browserLanguage_.begin(), browserLanguage_.end(), '-', '_');
  }
  requestCookies_ = request.cookies();
}

std::string Session::start(const http::Request& request) {
  CurrentSessionScope scope(this);
  base::LogOrigin origin({request.remoteHost, request.forwardedFor});
  setRequestFacts(request);
  SessionClasses classes = sessionClasses();
  try {
    // The main module is made first, but its create handler runs after the
    // other modules were made and created: it uses them.
    if (classes.mainModule)
      mainModule_ = dynamic_cast<DataModule*>(instantiate(*classes.mainModule, nullptr));
    for (const ClassInfo* info : classes.modules) {
      auto* m = dynamic_cast<DataModule*>(instantiate(*info, nullptr));
      modules_.push_back(m);
      EventArgs args;
      if (const EventHandler* h = m->findEvent("OnCreate")) (*h)(*m, args);
    }
    if (mainModule_) {
      EventArgs args;
      if (const EventHandler* h = mainModule_->findEvent("OnCreate")) (*h)(*mainModule_, args);
    }
    const ClassInfo* first = classes.loginForm ? classes.loginForm : classes.mainForm;
    if (first) {
      auto* form = dynamic_cast<Form*>(instantiate(*first, nullptr));
      if (first == classes.loginForm)
        loginForm_ = form;
      else
        mainForm_ = form;
      currentComponent_ = form;
      form->fireCreate();
      form->Show();
      if (first == classes.mainForm) form->PageMode = true;
    }
    runReadyHandlers();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    if (!reportException(e, false)) startFailure_ = e.what();
  }
  currentComponent_ = nullptr;
  eventBoundary();
  try {
    return takeBatch(false);
  } catch (const std::exception& e) {
    base::logLine(std::string(">>> first page not made: ") + e.what());
    startFailure_ = e.what();
    return {};
  }
}

bool Session::reportException(const std::exception& e, bool alertUser) {
  bool handled = false;
  if (ServerModule* sm = serverModule()) {
    try {
      sm->onException(e, handled);
    } catch (const std::exception& inner) {
      base::logLine(std::string(">>> exception in the exception hook: ") + inner.what());
    }
  }
  if (!handled) {
    base::logLine(std::string(">>> unhandled ") + exceptionClassName(e) + ": " + e.what());
    if (alertUser) addScript("alert(" + base::jsonString(e.what()) + ");");
  }
  return handled;
}

void Session::runReadyHandlers() {
  // OnReady runs once a shown form has reached the browser's tree; its
  // changes travel in the same answer, applied after the form is drawn.
  for (int guard = 0; guard < 8; ++guard) {
    std::vector<Control*> pending;
    auto consider = [&pending](Component* c) {
      if (auto* f = dynamic_cast<Form*>(c); f && f->readyPending()) pending.push_back(f);
      if (auto* f = dynamic_cast<Frame*>(c); f && f->readyPending()) pending.push_back(f);
    };
    // Showing a form or creating a frame counts as a change of the tree; with
    // none since the last answer, only the forms and frames the browser has
    // (untracked controls) can be waiting.
    if (structureChanged_) {
      for (const auto& [id, c] : components_)
        if (c) consider(c);
    } else {
      for (std::uint32_t index : untracked_) consider(extents_[index].control);
    }
    if (pending.empty()) return;
    std::sort(pending.begin(), pending.end(),
              [](Control* a, Control* b) { return a->id() < b->id(); });
    for (Control* f : pending) {
      if (!findById(f->id())) continue;
      currentComponent_ = f;
      try {
        if (auto* form = dynamic_cast<Form*>(f))
          form->fireReady();
        else
          static_cast<Frame*>(f)->fireReady();
      } catch (const EAbort&) {
      } catch (const SessionEnded&) {
        throw;
      } catch (const std::exception& e) {
        reportException(e);
      }
    }
  }
}

void Session::formClosed(Form& form, bool freeIt) {
  if (freeIt) doomed_.push_back(form.id());
  SessionClasses classes = sessionClasses();
  if (&form == loginForm_) {
    if (form.ModalResult == mrOk && classes.mainForm) {
      auto* main = dynamic_cast<Form*>(instantiate(*classes.mainForm, nullptr));
      mainForm_ = main;
      main->PageMode = true;
      main->fireCreate();
      main->Show();
    } else {
      terminate();
    }
  } else if (&form == mainForm_) {
    terminate();
  }
}

void Session::freeDoomed() {
  // Forms closed with caFree go once no handler of theirs can be running.
  auto doomed = std::move(doomed_);
  doomed_.clear();
  for (int id : doomed) {
    Component* c = findById(id);
    if (!c) continue;
    auto* form = dynamic_cast<Form*>(c);
    if (form && form->shown()) continue;  // shown again meanwhile
    turnStep(*this, [c] { c->Free(); });
  }
}

// ---- batches ----

namespace {
// Appends {"name":json,...}: the properties as one JSON object.
void appendProps(std::string& out, const std::vector<std::pair<std::string, std::string>>& props) {
  out += '{';
  for (size_t i = 0; i < props.size(); ++i) {
    if (i) out += ',';
    base::appendJsonString(out, props[i].first);
    out += ':';
    out += props[i].second;
  }
  out += '}';
}
}  // namespace

namespace {
// One control's changed properties as an entry of the batch's updates.
void appendUpdate(std::string& updates, int id,
                  const std::vector<std::pair<std::string, std::string>>& props) {
  if (!updates.empty()) updates += ',';
  updates += "{\"id\":";
  updates += std::to_string(id);
  updates += ",\"props\":";
  appendProps(updates, props);
  updates += '}';
}
}  // namespace

void Session::collect(Control& control, int parentId, Walk& walk) {
  walked_.push_back(&control);
  Known* before = walk.reset ? nullptr : walk.findBefore(control.id());
  bool create = !before || before->parentId != parentId;
  Known now{control.id(), parentId, static_cast<std::uint32_t>(heldHashes_.size()), 0};
  if (!create) {
    // Most controls did not change: compare fingerprints; JSON is built only
    // for the properties that changed.
    const auto held = walk.hashesOf(*before);
    PropWriter changes(held);
    control.describe(changes);
    if (changes.fingerprints().size() != held.size()) {
      create = true;
    } else if (changes.entries().empty()) {
      heldHashes_.insert(heldHashes_.end(), held.begin(), held.end());
    } else {
      const auto& hashes = changes.fingerprints();
      heldHashes_.insert(heldHashes_.end(), hashes.begin(), hashes.end());
      appendUpdate(walk.updates, control.id(), changes.entries());
    }
  }
  if (create) {
    if (before && before->parentId != kDropped) {
      // Moved to another parent: the browser drops it with everything inside
      // and makes it again, so the whole subtree must be sent again.
      destroyed_.push_back(control.id());
      std::function<void(const Control&)> forgetInside = [&](const Control& c) {
        for (Control* child : c.Controls()) {
          if (Known* k = walk.findBefore(child->id())) k->parentId = kDropped;
          forgetInside(*child);
        }
      };
      forgetInside(control);
    }
    PropWriter writer;
    control.describe(writer);
    const auto& hashes = writer.fingerprints();
    heldHashes_.insert(heldHashes_.end(), hashes.begin(), hashes.end());
    std::string& creates = walk.creates;
    if (!creates.empty()) creates += ',';
    creates += "{\"id\":";
    creates += std::to_string(control.id());
    creates += ",\"cls\":";
    base::appendJsonString(creates, control.browserClass());
    creates += ",\"parent\":";
    creates += std::to_string(parentId);
    creates += ",\"props\":";
    appendProps(creates, writer.entries());
    creates += '}';
  }
  now.hashCount = static_cast<std::uint32_t>(heldHashes_.size() - now.hashAt);
  known_.push_back(now);
  for (Control* child : control.Controls())
    if (!child->ServerOnly) collect(*child, control.id(), walk);
}

void Session::indexKnown() {
  extents_.clear();
  untracked_.clear();
  extents_.reserve(walked_.size());
  for (std::size_t i = 0; i < walked_.size(); ++i) {
    Control* c = walked_[i];
    const auto offset = reinterpret_cast<std::uintptr_t>(c) -
                        reinterpret_cast<std::uintptr_t>(dynamic_cast<const void*>(c));
    Extent e;
    e.control = c;
    e.order = static_cast<std::uint32_t>(i);
    // A control too far into its object is looked at after every event.
    if (offset < (1u << 15)) {
      e.offset = static_cast<std::uint16_t>(offset);
      e.size = static_cast<std::uint16_t>(c->objectSize());
      e.tracked = e.size != 0 && c->changesTracked();
    }
    extents_.push_back(e);
  }
  static_assert(sizeof(Extent) == 16);
  std::sort(extents_.begin(), extents_.end(),
            [](const Extent& a, const Extent& b) { return a.start() < b.start(); });
  for (std::size_t i = 0; i < extents_.size(); ++i)
    if (!extents_[i].tracked) untracked_.push_back(static_cast<std::uint32_t>(i));
  std::vector<Control*>().swap(walked_);
  extents_.shrink_to_fit();
  untracked_.shrink_to_fit();
}

bool Session::collectTouched(std::string& updates) {
  if (structureChanged_ || touchedOverflow_ || unattributedSeen_ != unattributedChanges())
    return false;
  // The controls to describe: every untracked one, and each tracked one
  // that holds a written address; in the order of the full walk.
  std::vector<std::uint32_t> chosen(untracked_);
  for (const void* where : touched_) {
    const auto address = reinterpret_cast<std::uintptr_t>(where);
    auto it = std::upper_bound(extents_.begin(), extents_.end(), address,
                               [](std::uintptr_t a, const Extent& e) { return a < e.start(); });
    if (it == extents_.begin()) continue;
    --it;
    if (it->size != 0 && address >= it->start() + it->size) continue;  // not in a control
    // A form's name is in the path of each of its controls.
    if (where == static_cast<const void*>(&it->control->Name)) return false;
    if (it->tracked) chosen.push_back(static_cast<std::uint32_t>(it - extents_.begin()));
  }
  std::sort(chosen.begin(), chosen.end(), [this](std::uint32_t a, std::uint32_t b) {
    return extents_[a].order < extents_[b].order;
  });
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

  // Described first, applied after: a control whose properties come and go
  // is made again, which takes the full walk.
  std::vector<std::pair<Known*, PropWriter>> described;
  described.reserve(chosen.size());
  for (std::uint32_t index : chosen) {
    Control& control = *extents_[index].control;
    Known* known = findKnown(control.id());
    if (!known) return false;
    PropWriter writer(hashesOf(*known));
    control.describe(writer);
    if (writer.fingerprints().size() != known->hashCount) return false;
    described.emplace_back(known, std::move(writer));
  }
  for (std::size_t i = 0; i < described.size(); ++i) {
    auto& [known, writer] = described[i];
    if (writer.entries().empty()) continue;
    std::copy(writer.fingerprints().begin(), writer.fingerprints().end(), hashesOf(*known).begin());
    appendUpdate(updates, extents_[chosen[i]].control->id(), writer.entries());
  }
  return true;
}

std::string Session::takeBatch(bool reset) {
  // Stays set when the walk below fails half-way.
  reset = reset || resetNext_;
  resetNext_ = true;
  Walk walk;
  std::string& creates = walk.creates;
  std::string& updates = walk.updates;
  ++batchNumber_;
  destroyed_.clear();
  compactComponents();

  if (reset || !collectTouched(updates)) {
    updates.clear();
    walk.reset = reset;
    if (!reset) {
      walk.before = std::move(known_);
      walk.beforeHashes = std::move(heldHashes_);
    }
    known_.clear();
    heldHashes_.clear();
    known_.reserve(walk.before.size());
    heldHashes_.reserve(walk.beforeHashes.size());
    structureChanged_ = false;
    unattributedSeen_ = unattributedChanges();
    // Forms (controls without a parent), in creation order, wherever owned.
    std::vector<Control*> forms;
    std::function<void(Component&)> findForms = [&](Component& c) {
      if (auto* control = dynamic_cast<Control*>(&c);
          control && control->isForm() && !control->Parent())
        forms.push_back(control);
      for (const auto& owned : c.ownedComponents()) findForms(*owned);
    };
    for (const auto& root : roots_) findForms(*root);
    std::sort(forms.begin(), forms.end(), [](Control* a, Control* b) { return a->id() < b->id(); });
    walked_.clear();
    for (Control* form : forms)
      if (!form->ServerOnly) collect(*form, 0, walk);
    indexKnown();

    std::sort(known_.begin(), known_.end(),
              [](const Known& a, const Known& b) { return a.id < b.id; });
    // What the browser held and no form holds now is gone.
    auto now = known_.begin();
    for (const Known& before : walk.before) {
      while (now != known_.end() && now->id < before.id) ++now;
      if ((now == known_.end() || now->id != before.id) && before.parentId != kDropped)
        destroyed_.push_back(before.id);
    }
    // An idle session keeps only what it holds.
    known_.shrink_to_fit();
    heldHashes_.shrink_to_fit();
  }
  // An idle session keeps no room for a burst of writes.
  if (touched_.capacity() > 64) std::vector<const void*>().swap(touched_);
  touched_.clear();
  touchedOverflow_ = false;

  std::string destroy;
  for (int id : destroyed_) destroy += (destroy.empty() ? "" : ",") + std::to_string(id);

  std::string batch = "{\"seq\":" + std::to_string(++seq_);
  if (reset)
    batch += ",\"reset\":true";
  else if (answering_ > 0)
    batch += ",\"answers\":" + std::to_string(answering_);
  if (reset || rtl_ != rtlSent_) {
    batch += std::string(",\"rtl\":") + (rtl_ ? "true" : "false");
    rtlSent_ = rtl_;
  }
  if (!destroy.empty()) {
    batch += ",\"destroy\":[";
    batch += destroy;
    batch += ']';
  }
  if (!creates.empty()) {
    batch += ",\"create\":[";
    batch += creates;
    batch += ']';
  }
  if (!updates.empty()) {
    batch += ",\"update\":[";
    batch += updates;
    batch += ']';
  }
  if (!cookiesToSet_.empty()) {
    std::string scriptCookies;
    for (const auto& c : cookiesToSet_) {
      if (c.httpOnly) {
        headerCookies_.push_back(c);
        continue;
      }
      const std::string value = http::percentEncode(c.value, "-_.!~*'()@");
      scriptCookies += std::string(scriptCookies.empty() ? "" : ",") +
                       "{\"name\":" + base::jsonString(encodeCookieName(c.name)) +
                       ",\"value\":" + base::jsonString(value) +
                       ",\"path\":" + base::jsonString(c.path) +
                       ",\"expires\":" + base::jsonString(c.expires) +
                       // Over HTTPS a cookie never goes out in the clear.
                       (secure_ ? ",\"secure\":true" : "") + "}";
    }
    if (!scriptCookies.empty()) batch += ",\"cookies\":[" + scriptCookies + "]";
    // The browser has them from now on.
    for (auto& c : cookiesToSet_) {
      std::string encoded = encodeCookieName(c.name);
      std::erase_if(requestCookies_, [&](const auto& p) { return p.first == encoded; });
      requestCookies_.emplace_back(encoded, c.value);
    }
    cookiesToSet_.clear();
  }
  if (keptFocusId_) {
    batch += ",\"kept\":" + std::to_string(keptFocusId_);
    keptFocusId_ = 0;
  }
  if (!scripts_.empty()) {
    batch += ",\"scripts\":" + base::jsonStringArray(scripts_);
    scripts_.clear();
  }
  if (focusId_) {
    batch += ",\"focus\":" + std::to_string(focusId_);
    focusId_ = 0;
  }
  if (!downloadJson_.empty()) {
    batch += ",\"download\":" + downloadJson_;
    downloadJson_.clear();
  }
  if (!newPostId_.empty()) {
    batch += ",\"session\":" + base::jsonString(newPostId_);
    newPostId_.clear();
  }
  if (terminated_)
    batch += ",\"end\":{\"url\":" + base::jsonString(restart_ ? "/" : "/ov/end?s=" + id_) + "}";
  batch += "}";
  resetNext_ = false;
  return batch;
}

std::string Session::resetBatch() {
  CurrentSessionScope scope(this);
  return takeBatch(true);
}

std::shared_ptr<const std::string> Session::outgoing(std::string batch) {
  batch += '\n';
  auto line = std::make_shared<const std::string>(std::move(batch));
  // Only a page that numbers its posts confirms what it applied. The kept
  // batch and the answer's are one text.
  if (handledPost_ > 0) unconfirmed_.note(seq_, line);
  if (resent_.empty()) return line;
  std::string lines = std::exchange(resent_, {});
  lines += *line;
  return std::make_shared<const std::string>(std::move(lines));
}

std::string Session::changesBatch() {
  CurrentSessionScope scope(this);
  return takeBatch(false);
}

std::vector<std::pair<std::string, std::string>> Session::takeHeaderCookies() {
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto& c : headerCookies_) {
    std::string line = encodeCookieName(c.name) + "=" + http::percentEncode(c.value, "-_.!~*'()@") +
                       "; Path=" + c.path;
    if (!c.expires.empty()) line += "; Expires=" + c.expires;
    line += "; HttpOnly; SameSite=Strict";
    if (secure_) line += "; Secure";
    headers.emplace_back("Set-Cookie", std::move(line));
  }
  headerCookies_.clear();
  return headers;
}

void Session::flush() {
  if (!exchange_) return;
  const auto batch = outgoing(takeBatch(false));
  if (!streaming_) {
    http::HeaderList headers{{"Content-Type", "application/x-ndjson; charset=utf-8"},
                             {"Cache-Control", "no-store"}};
    for (auto& header : takeHeaderCookies()) headers.push_back(std::move(header));
    exchange_->beginStream(200, std::move(headers));
    streaming_ = true;
  }
  exchange_->writeChunk(*batch);
}

namespace {
// Ends an answer with its last batch. A streamed answer's header went out:
// its HttpOnly cookies wait for the next answer.
void sendLastBatch(http::Exchange& exchange, bool streaming,
                   std::shared_ptr<const std::string> last,
                   const std::function<http::HeaderList()>& headerCookies) {
  if (streaming) {
    exchange.writeChunk(*last);
    exchange.endStream();
    return;
  }
  http::Response r;
  r.headers.reserve(2);
  r.headers.emplace_back("Content-Type", "application/x-ndjson; charset=utf-8");
  r.headers.emplace_back("Cache-Control", "no-store");
  r.body = std::move(last);
  for (auto& header : headerCookies()) r.headers.push_back(std::move(header));
  exchange.respond(std::move(r));
}
}  // namespace

void Session::endCurrentAnswer() {
  if (!exchange_) return;
  sendLastBatch(*exchange_, streaming_, outgoing(takeBatch(false)),
                [this] { return takeHeaderCookies(); });
  exchange_.reset();
  streaming_ = false;
}

void Session::answerPost() {
  if (!exchange_) return;
  std::string failure;
  // A batch that could not be made is reported (the error form is made
  // then) and made again from the whole tree.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      endCurrentAnswer();
      failedAnswers_ = 0;
      return;
    } catch (const std::exception& e) {
      if (attempt == 0) {
        failure = e.what();
        reportException(e);
      } else {
        base::logLine(std::string(">>> answer not made: ") + e.what());
      }
    }
  }
  // The page gets the error alone, and the whole tree with its next answer;
  // a session that cannot answer turn after turn ends, and its page is told.
  constexpr int kMostFailedAnswers = 3;
  if (++failedAnswers_ >= kMostFailedAnswers) {
    base::logLine(">>> session ended: its answers cannot be made");
    terminate();
  }
  std::string bare = "{\"seq\":" + std::to_string(++seq_);
  if (terminated_)
    bare += ",\"end\":{\"url\":" + base::jsonString(restart_ ? "/" : "/ov/end?s=" + id_) + "}";
  else
    bare += ",\"scripts\":" + base::jsonStringArray({"alert(" + base::jsonString(failure) + ");"});
  bare += "}";
  scripts_.clear();
  sendLastBatch(*exchange_, streaming_, outgoing(std::move(bare)),
                [this] { return takeHeaderCookies(); });
  exchange_.reset();
  streaming_ = false;
}

void Session::refuseEnded(Work& work) {
  if (work.exchange) work.exchange->respond(http::Response::text(410, "Session ended\n"));
  work.exchange.reset();
}

// ---- events ----

void Session::post(std::shared_ptr<http::Exchange> exchange) {
  enqueue(Work{std::move(exchange), {}});
}

void Session::postSentAgain(std::shared_ptr<http::Exchange> exchange) {
  enqueue(Work{std::move(exchange), {}, true});
}

namespace {
// The number the page gave a post ("post"), 0 when it gave none.
long long postNumberOf(const json& post) {
  const auto number = post.is_object() ? post.find("post") : post.end();
  return number != post.end() && number->is_number_integer() ? number->get<long long>() : 0;
}
}  // namespace

bool Session::alreadyRun(long long post) const {
  return post > 0 && post <= handledPost_;
}

bool Session::outOfOrder(long long post) const {
  return post < 0 || post - handledPost_ > kMostPostsAhead;
}

void Session::refuseOutOfOrder(long long post) {
  base::logRefusal("post out of order", pageOf(*this),
                   ">>> post " + std::to_string(post) + " refused: not among the next after " +
                       std::to_string(handledPost_));
  http::Response r(
      409, "application/json",
      "{\"error\":\"post number out of order\",\"last\":" + std::to_string(handledPost_) + "}");
  r.setHeader("Cache-Control", "no-store");
  exchange_->respond(std::move(r));
  exchange_.reset();
  streaming_ = false;
}

bool Session::refusedAsNew(Work& work) {
  if (!work.onlySentAgain ||
      alreadyRun(postNumberOf(json::parse(work.exchange->request().body, nullptr, false))))
    return false;
  refuseEnded(work);
  return true;
}

void Session::noteUse() {
  std::lock_guard lock(queueMutex_);
  lastPost_ = lastActivity_ = std::chrono::steady_clock::now();
}

void Session::enqueue(Work work) {
  std::unique_lock lock(queueMutex_);
  if (destroyed_flag_) {
    // Came after the end had answered the posts that waited.
    lock.unlock();
    refuseEnded(work);
    return;
  }
  // A post is activity only when it is use (applyPost): a page that posts
  // nothing in a loop must not look like a person at work.
  if (!work.exchange) lastActivity_ = std::chrono::steady_clock::now();
  inbox_.push_back(std::move(work));
  if (parked_) {
    wakeParked();
  } else if (!running_) {
    // A handler waiting in a dialog (running, not parked yet) finds the work
    // in the inbox before it parks.
    auto self = weak_from_this().lock();
    if (!self) return;  // a session no one shares (a test's) runs no work of its own
    running_ = true;
    manager_.workers().submit([self = std::move(self)] { self->drain(); });
  }
}

void Session::wakeParked() {
  if (parked_) manager_.workers().resume(std::move(parked_));
}

void Session::eventBoundary(EventBoundary where) {
  // The database links no open transaction holds go back to their pools:
  // a session holds one only during an event, and no dialog waits with one.
  links_->releaseIdle();
  std::size_t count = std::min(boundaryHookCount.load(), kMaxBoundaryHooks);
  for (std::size_t i = 0; i < count; ++i) {
    EventBoundaryHook hook = boundaryHooks[i].load();
    if (!hook) continue;
    try {
      hook(*this, where);
    } catch (const std::exception& e) {
      base::logLine(std::string(">>> event boundary failed: ") + e.what());
    }
  }
}

void Session::drain() {
  // Should anything but an exception of a turn leave this loop (the fiber
  // unwinds at shutdown), a later post still starts it again.
  struct Stopped {
    Session& s;
    bool armed = true;
    ~Stopped() {
      if (!armed) return;
      std::lock_guard lock(s.queueMutex_);
      s.running_ = false;
    }
  } stopped{*this};
  for (;;) {
    Work work;
    {
      std::lock_guard lock(queueMutex_);
      if (inbox_.empty() || destroyed_flag_) {
        running_ = false;
        stopped.armed = false;
        return;
      }
      work = std::move(inbox_.front());
      inbox_.erase(inbox_.begin());
    }
    try {
      handleWork(work);
    } catch (const std::exception& e) {
      // Not even the answer could be given: the session cannot go on.
      base::LogOrigin origin({remoteHost_, forwardedFor_});
      base::logLine(std::string(">>> session ended: its turn failed: ") + e.what());
      CurrentSessionScope scope(this);
      terminate();
      refuseEnded(work);
      exchange_.reset();
      streaming_ = false;
    }
    if (terminated_) {
      finish();
      return;
    }
  }
}

void Session::handleWork(Work& work) {
  CurrentSessionScope scope(this);
  base::LogOrigin origin({remoteHost_, forwardedFor_});
  try {
    turnStep(*this, [&] {
      if (work.task) {
        work.task();
        return;
      }
      if (refusedAsNew(work)) return;
      exchange_ = work.exchange;
      streaming_ = false;
      setRequestFacts(exchange_->request());
      base::LogOrigin requestOrigin({remoteHost_, forwardedFor_});
      applyPost(exchange_->request().body);
      runReadyHandlers();
    });
  } catch (const SessionEnded&) {
  }
  turnStep(*this, [this] { freeDoomed(); });
  turnStep(*this, [this] { eventBoundary(); });
  answerPost();
  turnStep(*this, [this] { eventBoundary(EventBoundary::EventEnd); });
}

std::chrono::steady_clock::time_point Session::lastActivity() const {
  std::lock_guard lock(queueMutex_);
  return lastActivity_;
}

bool Session::busy() const {
  std::lock_guard lock(queueMutex_);
  return running_;
}

void Session::applyPost(std::string_view body) {
  json post = json::parse(body, nullptr, false);
  if (post.is_discarded() || !post.is_object()) throw PlatformError("malformed event post");
  const long long number = postNumberOf(post);
  if (outOfOrder(number)) {
    refuseOutOfOrder(number);
    return;
  }
  answering_ = number;
  // What the page missed of the answers before goes first in this one.
  if (auto applied = post.find("seq"); applied != post.end() && applied->is_number_integer())
    resent_ = unconfirmed_.confirm(applied->get<long long>());
  if (alreadyRun(answering_)) {
    base::logRefusal("post sent again", pageOf(*this),
                     ">>> post " + std::to_string(answering_) +
                         " came again: answered with what it produced, not run again");
    return;
  }
  handledPost_ = std::max(handledPost_, answering_);
  auto carries = [&post](const char* what) {
    auto it = post.find(what);
    return it != post.end() && it->is_array() && !it->empty();
  };
  if (carries("changes") || carries("events")) noteUse();

  if (auto it = post.find("changes"); it != post.end() && it->is_array()) {
    for (const auto& change : *it) {
      if (!change.is_object() || !change.contains("id") || !change["id"].is_number_integer())
        continue;
      auto* control = dynamic_cast<Control*>(findById(change["id"].get<int>()));
      // Only what the user can see and edit may change from the browser.
      if (!control || !control->isShowing() || !control->isEnabledInTree()) continue;
      auto props = change.find("props");
      if (props == change.end() || !props->is_object()) continue;
      std::vector<std::string> accepted;
      for (const auto& [name, value] : props->items())
        if (control->acceptBrowserValue(name, fromJson(value))) accepted.push_back(name);
      // The browser shows these values already: no need to send them back.
      Known* known = findKnown(control->id());
      if (accepted.empty() || !known) continue;
      const auto hashes = hashesOf(*known);
      PropWriter changes(hashes);
      control->describe(changes);
      const auto& now = changes.fingerprints();
      if (now.size() != hashes.size()) continue;
      // The writer names the changed properties in order: the k-th entry is
      // the k-th fingerprint that differs.
      size_t k = 0;
      for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == hashes[i]) continue;
        const std::string& name = changes.entries()[k++].first;
        if (std::find(accepted.begin(), accepted.end(), name) != accepted.end()) hashes[i] = now[i];
      }
    }
  }

  if (auto it = post.find("events"); it != post.end() && it->is_array()) {
    for (const auto& ev : *it) {
      if (terminated_) break;
      if (!ev.is_object() || !ev.contains("id") || !ev["id"].is_number_integer() ||
          !ev.contains("name") || !ev["name"].is_string())
        continue;
      EventArgs args;
      args.browserEvent = ev["name"].get<std::string>();
      if (auto params = ev.find("params"); params != ev.end() && params->is_object()) {
        for (const auto& [k, v] : params->items()) {
          if (k == "args" && v.is_array()) continue;
          args.params.emplace_back(k, paramText(v));
        }
        if (args.browserEvent == "ajax") {
          args.eventName = paramText(params->value("event", json()));
          args.params.clear();
          if (auto a = params->find("args"); a != params->end() && a->is_array())
            for (const auto& item : *a) {
              std::string text = paramText(item);
              size_t eq = text.find('=');
              if (eq == std::string::npos)
                args.params.emplace_back(text, "");
              else
                args.params.emplace_back(text.substr(0, eq), text.substr(eq + 1));
            }
          if (auto at = params->find("at"); at != params->end() && at->is_object())
            addPointer(*at, args);
        }
        if (args.browserEvent == "keydown" || args.browserEvent == "keyup") {
          args.key = typedParam(*params, "keyCode", 0);
          args.shift = typedParam(*params, "shift", false);
          args.ctrl = typedParam(*params, "ctrl", false);
          args.alt = typedParam(*params, "alt", false);
        }
      }
      int id = ev["id"].get<int>();
      if (id == 0) {
        sessionEvent(args);
        continue;
      }
      Component* component = findById(id);
      if (component && !dynamic_cast<Control*>(component)) {
        // A component without an element (an alert) answers through its own
        // events, while the form that owns it, if any, can be used.
        const Control* form = nullptr;
        for (Component* o = component->Owner(); o && !form; o = o->Owner())
          form = dynamic_cast<Control*>(o);
        if (form && (!form->isShowing() || !form->isEnabledInTree()))
          base::logRefusal(
              "event refused", pageOf(*this),
              ">>> event refused: " + args.browserEvent + " for a component of a hidden form");
        else
          runOwnEvent(*component, args);
        continue;
      }
      auto* control = dynamic_cast<Control*>(component);
      if (control && args.browserEvent == "ajax" && isHiddenEventFrame(*control)) {
        dispatch(*control, args);
        continue;
      }
      if (!control || ((!control->isShowing() || !control->isEnabledInTree()) &&
                       !control->takesWhileUnreachable(args))) {
        base::logRefusal("event refused", pageOf(*this),
                         ">>> event refused: " + args.browserEvent +
                             " for a control that is gone, hidden or disabled");
        continue;
      }
      dispatch(*control, args);
    }
  }
}

bool Session::isHiddenEventFrame(const Control& control) const {
  // Only the frame its shown, enabled form named, and only while the frame
  // itself is not disabled.
  auto* form = dynamic_cast<const Form*>(control.ParentForm());
  return form && form->isEventFrame(control) && form->isShowing() && form->isEnabledInTree() &&
         control.Enabled;
}

void Session::sessionEvent(EventArgs& args) {
  if (args.browserEvent != "screen") return;
  auto number = [&](std::string_view name) {
    auto v = base::parseInt(args.param(name));
    return v ? static_cast<int>(*v) : 0;
  };
  screenWidth_ = number("width");
  screenHeight_ = number("height");
  // The device facts come as a JSON object text.
  json device = json::parse(args.param("device"), nullptr, false);
  if (device.is_object()) {
    device_.mobile = typedParam(device, "mobile", false);
    device_.tablet = typedParam(device, "tablet", false);
    device_.android = typedParam(device, "android", false);
    device_.ios = typedParam(device, "ios", false);
    device_.desktop = typedParam(device, "desktop", true);
    device_.touch = typedParam(device, "touch", false);
    device_.userAgent = typedParam(device, "userAgent", std::string());
    device_.pixelRatio = typedParam(device, "pixelRatio", 1.0);
    device_.portrait = typedParam(device, "orientation", std::string()) == "portrait";
  }
  if (auto* mm = dynamic_cast<MainModule*>(mainModule_))
    mm->onScreenResize(screenWidth_, screenHeight_);
  // The forms are listed first: a handler may make or free components.
  std::vector<int> forms;
  for (const auto& [id, c] : components_)
    if (dynamic_cast<Form*>(c)) forms.push_back(id);
  for (int id : forms) {
    auto* form = dynamic_cast<Form*>(findById(id));
    if (!form || !form->shown()) continue;
    if (const EventHandler* h = form->findEvent("OnScreenResize")) {
      EventArgs resize = args;
      runHandler(*form, *h, resize);
    }
  }
}

void Session::runHandler(Component& sender, const EventHandler& handler, EventArgs& args) {
  Component* saved = currentComponent_;
  const EventArgs* savedArgs = currentArgs_;
  currentComponent_ = &sender;
  currentArgs_ = &args;
  try {
    handler(sender, args);
  } catch (const EAbort&) {
  } catch (const SessionEnded&) {
    currentArgs_ = savedArgs;
    throw;
  } catch (const std::exception& e) {
    reportException(e);
  }
  currentComponent_ = saved;
  currentArgs_ = savedArgs;
}

bool Session::pressedByKeys() const {
  return currentArgs_ && currentArgs_->param("keys") == "true";
}

void Session::runOwnEvent(Component& target, EventArgs& args) {
  runHandler(
      target, [](Component& c, EventArgs& a) { c.handleOwnEvent(a); }, args);
}

void Session::dispatch(Control& target, EventArgs& args) {
  if (args.browserEvent == "close") {
    if (auto* form = dynamic_cast<Form*>(&target); form && form->Closable) {
      currentComponent_ = form;
      form->Close();
    }
    return;
  }
  std::string_view slot = slotOf(args.browserEvent);
  if (slot.empty()) {
    runOwnEvent(target, args);
    return;
  }

  if (args.browserEvent == "keydown") {
    if (auto* form = dynamic_cast<Form*>(target.ParentForm());
        form && form != &target && form->KeyPreview)
      if (const EventHandler* h = form->findEvent("OnKeyDown")) {
        runHandler(*form, *h, args);
        if (!findById(target.id())) return;
      }
  }
  if (const EventHandler* h = target.findEvent(slot)) {
    EventHandler handler = *h;  // the slot may change while it runs
    int id = target.id();
    runHandler(target, handler, args);
    if (!findById(id)) return;
  }
  if (args.browserEvent == "click")
    if (auto* button = dynamic_cast<Button*>(&target); button && button->ModalResult != 0)
      if (auto* form = dynamic_cast<Form*>(button->ParentForm()))
        form->setModalResult(button->ModalResult);
}

// ---- modal forms ----

void Session::runModal(Form& form) {
  int formId = form.id();
  {
    std::lock_guard lock(queueMutex_);
    ++modalDepth_;
  }
  struct Leave {
    Session* s;
    ~Leave() {
      std::lock_guard lock(s->queueMutex_);
      --s->modalDepth_;
    }
  } leave{this};

  runReadyHandlers();
  turnStep(*this, [this] { eventBoundary(); });
  answerPost();  // the dialog appears
  for (;;) {
    Form* f = dynamic_cast<Form*>(findById(formId));
    if (!f || f->closing() || !f->shown()) return;
    Work work = waitForWork();
    if (work.task) {
      turnStep(*this, work.task);
      if (terminated_) throw SessionEnded();
      turnStep(*this, [this] { eventBoundary(); });
      continue;
    }
    if (refusedAsNew(work)) continue;
    exchange_ = work.exchange;
    streaming_ = false;
    setRequestFacts(exchange_->request());
    try {
      applyPost(exchange_->request().body);
    } catch (const SessionEnded&) {
      throw;
    } catch (const std::exception& e) {
      reportException(e);
    }
    f = dynamic_cast<Form*>(findById(formId));
    if (!f || f->closing() || !f->shown()) return;  // the caller goes on; this answer stays open
    runReadyHandlers();
    turnStep(*this, [this] { eventBoundary(); });
    answerPost();
  }
}

Session::Work Session::waitForWork() {
  for (;;) {
    {
      std::lock_guard lock(queueMutex_);
      if (terminated_) throw SessionEnded();
      if (!inbox_.empty()) {
        Work work = std::move(inbox_.front());
        inbox_.erase(inbox_.begin());
        return work;
      }
    }
    // Waiting for the user holds no thread: the fiber parks, and the next
    // post (or the session's end) hands it to a worker again.
    eventBoundary(EventBoundary::DialogWait);
    HandlerFiber::park(
        [this](std::unique_ptr<HandlerFiber> fiber) -> std::unique_ptr<HandlerFiber> {
          std::lock_guard lock(queueMutex_);
          if (terminated_ || !inbox_.empty()) return fiber;  // came while it parked
          parked_ = std::move(fiber);
          return nullptr;
        });
  }
}

// ---- end of the session ----

void Session::browserClosed() {
  enqueue(Work{nullptr, [this] {
                 base::logLine(">>> browser closed");
                 if (auto* mm = dynamic_cast<MainModule*>(mainModule_)) mm->onBrowserClose();
                 terminate();
               }});
}

void Session::closeForAnotherLogIn() {
  runTask([this] {
    std::string text;
    if (auto* mm = dynamic_cast<MainModule*>(mainModule_)) text = mm->anotherLogInText();
    endNotice_ = text.empty()
                     ? std::string("This session has ended: its account logged in again elsewhere.")
                     : std::move(text);
    terminate();
  });
}

void Session::establish() {
  {
    std::lock_guard lock(queueMutex_);
    if (established_) return;
    established_ = true;
  }
  manager_.noteEstablished(id_);
}

bool Session::claimAccount(const std::string& account) {
  return manager_.claimAccount(id_, account);
}

void Session::noteNoCompany() {
  manager_.noteNoCompany(id_);
}

bool Session::established() const {
  std::lock_guard lock(queueMutex_);
  return established_;
}

std::chrono::milliseconds Session::idleLimit() const {
  std::lock_guard lock(queueMutex_);
  return idleLimitLocked();
}

std::chrono::milliseconds Session::idleLimitLocked() const {
  const std::chrono::milliseconds shorter = manager_.serverModule().UnestablishedTimeout;
  if (established_ || shorter.count() <= 0 || shorter >= timeout_) return timeout_;
  return shorter;
}

std::optional<Session::YieldFacts> Session::yieldFacts(
    std::chrono::steady_clock::time_point now) const {
  std::lock_guard lock(queueMutex_);
  if (terminated_) return std::nullopt;
  const bool quiet = !running_ && modalDepth_ == 0;
  // A page shown posts its screen within seconds: until then a page just
  // fetched counts as used, so that a crowd's pages cannot take its place.
  constexpr std::chrono::milliseconds kShowingTime = std::chrono::seconds(10);
  const bool used = lastPost_ ? now - *lastPost_ < idleLimitLocked()
                              : now - started_ < std::min(kShowingTime, idleLimitLocked());
  return YieldFacts{established_, quiet, quiet && !established_ && !used,
                    lastPost_.value_or(started_)};
}

void Session::heard() {
  std::lock_guard lock(queueMutex_);
  lastHeard_ = std::chrono::steady_clock::now();
}

std::chrono::seconds Session::heartbeatInterval() const {
  auto third = std::chrono::duration_cast<std::chrono::seconds>(idleLimit() / 3);
  return std::clamp(third, std::chrono::seconds(1), std::chrono::seconds(60));
}

bool Session::browserPresent() const {
  auto window = 3 * heartbeatInterval();
  std::lock_guard lock(queueMutex_);
  return std::chrono::steady_clock::now() - lastHeard_ <= window;
}

void Session::openUpload(int componentId, UploadSlot slot) {
  std::lock_guard lock(queueMutex_);
  uploadSlots_[componentId] = std::move(slot);
}

void Session::closeUpload(int componentId) {
  std::lock_guard lock(queueMutex_);
  uploadSlots_.erase(componentId);
}

std::optional<Session::UploadSlot> Session::uploadSlot(int componentId) const {
  std::lock_guard lock(queueMutex_);
  auto it = uploadSlots_.find(componentId);
  if (it == uploadSlots_.end()) return std::nullopt;
  return it->second;
}

void Session::idleTimeout() {
  enqueue(Work{nullptr, [this] {
                 // The hook may extend the session, but only for a page
                 // that is still open: otherwise nothing would ever end it.
                 if (!browserPresent()) {
                   base::logLine(">>> session ended at its time-out: its browser is gone");
                   terminate();
                   return;
                 }
                 bool extend = false;
                 std::chrono::milliseconds next{0};
                 if (auto* mm = dynamic_cast<MainModule*>(mainModule_))
                   mm->onSessionTimeout(extend, next);
                 if (extend) {
                   std::lock_guard lock(queueMutex_);
                   if (next.count() > 0) timeout_ = next;
                   lastActivity_ = std::chrono::steady_clock::now();
                 } else {
                   terminate();
                 }
               }});
}

void Session::finish() {
  {
    std::lock_guard lock(queueMutex_);
    if (destroyed_flag_) return;
    destroyed_flag_ = true;
    running_ = false;
  }
  CurrentSessionScope scope(this);
  base::LogOrigin origin({remoteHost_, forwardedFor_});
  if (auto* mm = dynamic_cast<MainModule*>(mainModule_)) {
    try {
      mm->onSessionDestroy();
    } catch (const std::exception& e) {
      base::logLine(std::string(">>> session destroy failed: ") + e.what());
    }
  }
  // Posts that came meanwhile learn that the session is over.
  std::vector<Work> left;
  {
    std::lock_guard lock(queueMutex_);
    left.swap(inbox_);
  }
  for (auto& w : left) refuseEnded(w);
  if (!endNotice_.empty()) manager_.keepEndNotice(id_, endNotice_);
  manager_.remove(id_);
}

}  // namespace ui
