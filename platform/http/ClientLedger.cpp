#include "platform/http/ClientLedger.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace http {

struct ClientLedger::Client {
  Client(std::string clientKey, bool isCapped) : key(std::move(clientKey)), capped(isCapped) {}
  const std::string key;
  const bool capped;          // false for a trusted proxy
  int users = 0;              // connections and ClientRefs that refer to it
  int open = 0;               // its own connections
  IncompleteList incomplete;  // its requests not yet whole, longest-waiting first
  IncompleteList answers;     // its answers waiting for it, longest stalled first
  std::atomic<std::uint64_t> bodyBytes{0};
  std::atomic<std::uint64_t> answerBytes{0};
  std::uint64_t answerGivingWay = 0;  // of them, told to give way (under the mutex)
};

ClientLedger::ClientRef::ClientRef(ClientRef&& other) noexcept
    : ledger_(std::exchange(other.ledger_, nullptr)),
      client_(std::exchange(other.client_, nullptr)) {}

ClientLedger::ClientRef& ClientLedger::ClientRef::operator=(ClientRef&& other) noexcept {
  if (this != &other) {
    ClientRef gone(std::move(*this));
    ledger_ = std::exchange(other.ledger_, nullptr);
    client_ = std::exchange(other.client_, nullptr);
  }
  return *this;
}

ClientLedger::ClientRef::~ClientRef() {
  if (client_) ledger_->unref(*client_);
}

ClientLedger::BodyCount::BodyCount(BodyCount&& other) noexcept
    : ledger_(std::exchange(other.ledger_, nullptr)),
      client_(std::exchange(other.client_, nullptr)),
      member_(std::exchange(other.member_, nullptr)),
      arrival_(other.arrival_),
      keep_(std::move(other.keep_)),
      bytes_(std::exchange(other.bytes_, 0)) {}

ClientLedger::BodyCount& ClientLedger::BodyCount::operator=(BodyCount&& other) noexcept {
  if (this != &other) {
    giveBack();
    ledger_ = std::exchange(other.ledger_, nullptr);
    client_ = std::exchange(other.client_, nullptr);
    member_ = std::exchange(other.member_, nullptr);
    arrival_ = other.arrival_;
    keep_ = std::move(other.keep_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

bool ClientLedger::BodyCount::take(std::uint64_t bytes) {
  if (!client_ || !ledger_->takeBody(*client_, member_, bytes, bytes_)) return false;
  bytes_ += bytes;
  if (member_) member_->bodyHeld_.store(bytes_, std::memory_order_relaxed);
  return true;
}

void ClientLedger::BodyCount::giveBack() {
  if (client_) ledger_->giveBody(*client_, std::exchange(member_, nullptr), arrival_, bytes_);
  bytes_ = 0;
}

ClientLedger::ClientLedger(Limits limits) : limits_(limits) {}

ClientLedger::~ClientLedger() = default;

ClientLedger::Client& ClientLedger::clientOf(const std::string& key, bool capped) {
  auto [it, added] = clients_.try_emplace(key);
  if (added) it->second = std::make_unique<Client>(key, capped);
  ++it->second->users;
  return *it->second;
}

void ClientLedger::letGo(Client& client) {
  if (--client.users > 0) return;
  // The last user: no request of it is linked, no body of it counted.
  clients_.erase(client.key);
}

void ClientLedger::unref(Client& client) {
  std::lock_guard lock(mutex_);
  letGo(client);
}

void ClientLedger::unlinkWaiting(Member& member) {
  if (!member.waiting_.is_linked()) return;
  WaitingList& line = lines_[member.line_];
  line.erase(line.iterator_to(member));
}

ClientLedger::IncompleteList& ClientLedger::clientListOf(const Member& member) {
  return member.answerWaits_ ? member.countedAs_->answers : member.countedAs_->incomplete;
}

void ClientLedger::unlinkIncomplete(Member& member) {
  if (member.incomplete_.is_linked()) {
    IncompleteList& list = clientListOf(member);
    list.erase(list.iterator_to(member));
  }
  member.countedAs_ = nullptr;
  member.answerWaits_ = false;
}

void ClientLedger::unlink(Member& member) {
  unlinkWaiting(member);
  unlinkIncomplete(member);
  if (member.arriving_.is_linked()) arriving_.erase(arriving_.iterator_to(member));
}

void ClientLedger::linkWaiting(Member& member, Line line) {
  unlinkWaiting(member);
  if (line == kReceiving) member.lastByte_ = std::chrono::steady_clock::now();
  lines_[line].push_back(member);
  member.line_ = line;
}

bool ClientLedger::stalled(const Member& member, std::chrono::steady_clock::time_point now) const {
  return member.answerWaits_ && now - member.lastTaken_ >= limits_.stalledAfter;
}

std::shared_ptr<ClientLedger::Member> ClientLedger::takeLongestWaiting() {
  auto member = longestWaiting();
  if (member) markLeaving(*member);
  return member;
}

std::shared_ptr<ClientLedger::Member> ClientLedger::longestWaiting() {
  const auto now = std::chrono::steady_clock::now();
  // The longest-waiting of a line, while it may give way.
  const auto longestOf = [this](WaitingList& line, auto mayGo) -> std::shared_ptr<Member> {
    while (!line.empty() && mayGo(line.front())) {
      Member& longest = line.front();
      unlink(longest);
      // One that cannot be locked is being destroyed, and leaves anyway.
      if (auto member = longest.lockSelf()) return member;
    }
    return nullptr;
  };
  if (auto member = longestOf(lines_[kAnswers], [&](const Member& m) { return stalled(m, now); }))
    return member;
  if (auto member = longestOf(lines_[kClosing], [](const Member&) { return true; })) return member;
  // One receiving whose bytes stopped coming is slow; one that is merely
  // being read (a newcomer's, most often) is weighed with the rest.
  if (auto member = longestOf(lines_[kReceiving], [&](const Member& m) {
        return now - m.lastByte_ >= limits_.receivingSlowAfter;
      }))
    return member;
  // A person's connection may lie among those being read, those not read
  // yet and those idle: of the first few of each, the one whose client holds
  // the most connections goes, so that a flood's give way before a person's;
  // among equals the longest-waiting, in that order of the lines. A trusted
  // proxy's connections carry many people, each counting as one person's.
  const auto weight = [](const Member& member) {
    return member.own_->capped ? member.own_->open : 1;
  };
  for (;;) {
    Member* chosen = nullptr;
    for (const Line line : {kReceiving, kUnread, kIdle}) {
      int looked = 0;
      for (Member& member : lines_[line]) {
        if (++looked > kLookAhead) break;
        if (!chosen || weight(member) > weight(*chosen)) chosen = &member;
      }
    }
    if (!chosen) return nullptr;
    unlink(*chosen);
    if (auto member = chosen->lockSelf()) return member;
  }
}

std::shared_ptr<ClientLedger::Member> ClientLedger::countIncomplete(Member& member,
                                                                    Client& client) {
  unlinkIncomplete(member);
  std::shared_ptr<Member> givesWay;
  const int cap = client.capped ? limits_.incompletePerClient : 0;
  // Its answers waiting count too, and a stalled one gives way first; one
  // being taken never does.
  while (cap > 0 && static_cast<int>(client.incomplete.size() + client.answers.size()) >= cap) {
    const bool stalledFirst = !client.answers.empty() &&
                              stalled(client.answers.front(), std::chrono::steady_clock::now());
    if (!stalledFirst && client.incomplete.empty()) break;
    IncompleteList& from = stalledFirst ? client.answers : client.incomplete;
    Member& longest = from.front();
    from.pop_front();
    unlinkWaiting(longest);
    longest.countedAs_ = nullptr;
    longest.answerWaits_ = false;
    // One that cannot be locked is being destroyed, and leaves anyway.
    givesWay = longest.lockSelf();
    if (givesWay) break;
  }
  client.incomplete.push_back(member);
  member.countedAs_ = &client;
  return givesWay;
}

int ClientLedger::overCap() const {
  return std::max(limits_.connections / 16, 1);
}

bool ClientLedger::full() const {
  return full_.load(std::memory_order_relaxed);
}

ClientLedger::Place ClientLedger::takePlace(const std::string& key, bool capped) {
  std::shared_ptr<Member> givesWay;
  Client* taken = nullptr;
  {
    std::lock_guard lock(mutex_);
    Client& client = clientOf(key, capped);
    if (capped && limits_.connectionsPerClient > 0 && client.open >= limits_.connectionsPerClient) {
      letGo(client);
      return {};
    }
    // Those giving way hold their descriptors until they are gone: the
    // newcomer takes the place of one while the others are within the cap,
    // and all of them stay within it and the few beyond it kept for this.
    if (open_ >= limits_.connections + overCap()) {
      letGo(client);
      return {};
    }
    if (open_ - leaving_ >= limits_.connections) {
      givesWay = takeLongestWaiting();
      if (!givesWay) {
        letGo(client);
        return {};
      }
    }
    ++client.open;
    full_ = ++open_ >= limits_.connections + overCap();
    taken = &client;
  }
  if (givesWay) givesWay->shed();
  return Place(ClientRef(this, taken));
}

ClientLedger::Place::~Place() {
  if (!client_) return;
  ClientLedger& ledger = *client_.ledger_;
  std::lock_guard lock(ledger.mutex_);
  ledger.vacate(*std::exchange(client_.client_, nullptr));
}

void ClientLedger::admit(Member& member, Place place) {
  std::shared_ptr<Member> givesWay;
  {
    std::lock_guard lock(mutex_);
    // The place's hold on its client is the member's from now on.
    member.own_ = std::exchange(place.client_.client_, nullptr);
    linkWaiting(member, kUnread);
    givesWay = countIncomplete(member, *member.own_);
  }
  if (givesWay) givesWay->shed();
}

bool ClientLedger::admit(Member& member, const std::string& key, bool capped) {
  Place place = takePlace(key, capped);
  if (!place) return false;
  admit(member, std::move(place));
  return true;
}

std::vector<std::shared_ptr<ClientLedger::Member>> ClientLedger::takeOverCap() {
  std::vector<std::shared_ptr<Member>> over;
  while (open_ - leaving_ > limits_.connections) {
    auto longest = takeLongestWaiting();
    if (!longest) break;
    over.push_back(std::move(longest));
  }
  return over;
}

bool ClientLedger::makeWay() {
  std::vector<std::shared_ptr<Member>> over;
  bool freeing = false;
  {
    std::lock_guard lock(mutex_);
    over = takeOverCap();
    freeing = leaving_ > 0;
  }
  for (auto& member : over) member->shed();
  return freeing;
}

void ClientLedger::markLeaving(Member& member) {
  if (!std::exchange(member.leaving_, true)) ++leaving_;
}

void ClientLedger::stays(Member& member) {
  std::vector<std::shared_ptr<Member>> over;
  {
    std::lock_guard lock(mutex_);
    if (!std::exchange(member.leaving_, false)) return;
    --leaving_;
    // The newcomer it let in still needs a place: another gives way instead.
    over = takeOverCap();
  }
  for (auto& member : over) member->shed();
}

void ClientLedger::release(Member& member) {
  std::lock_guard lock(mutex_);
  unlink(member);
  answerBack(member);
  if (const auto held = member.answerHeld_.exchange(0); held > 0) {
    member.answerFor_->answerBytes -= held;
    answerBytes_ -= held;
  }
  member.answerFor_ = nullptr;
  if (std::exchange(member.leaving_, false)) --leaving_;
  if (member.own_) vacate(*std::exchange(member.own_, nullptr));
}

void ClientLedger::vacate(Client& client) {
  --client.open;
  full_ = --open_ >= limits_.connections + overCap();
  letGo(client);
}

void ClientLedger::started(Member& member) {
  std::lock_guard lock(mutex_);
  if (member.waiting_.is_linked() && member.line_ == kUnread) linkWaiting(member, kReceiving);
}

void ClientLedger::waitForRequest(Member& member) {
  std::lock_guard lock(mutex_);
  unlinkIncomplete(member);  // an answer that waited is out
  answerBack(member);
  linkWaiting(member, kIdle);
}

void ClientLedger::requestBegun(Member& member) {
  std::shared_ptr<Member> givesWay;
  {
    std::lock_guard lock(mutex_);
    linkWaiting(member, kReceiving);
    givesWay = countIncomplete(member, *member.own_);
  }
  if (givesWay) givesWay->shed();
}

void ClientLedger::progress(Member& member) {
  std::lock_guard lock(mutex_);
  if (member.waiting_.is_linked()) linkWaiting(member, kReceiving);
  if (member.incomplete_.is_linked()) {
    IncompleteList& list = clientListOf(member);
    list.erase(list.iterator_to(member));
    list.push_back(member);
  }
  if (member.arriving_.is_linked()) {
    arriving_.erase(arriving_.iterator_to(member));
    arriving_.push_back(member);
  }
}

ClientLedger::ClientRef ClientLedger::countAs(Member& member, const std::string& key) {
  std::shared_ptr<Member> givesWay;
  ClientRef named;
  {
    std::lock_guard lock(mutex_);
    Client& client = clientOf(key, true);
    named = ClientRef(this, &client);
    if (member.incomplete_.is_linked()) givesWay = countIncomplete(member, client);
  }
  if (givesWay) givesWay->shed();
  return named;
}

void ClientLedger::requestWhole(Member& member) {
  std::lock_guard lock(mutex_);
  unlink(member);
}

void ClientLedger::closing(Member& member) {
  std::lock_guard lock(mutex_);
  unlinkIncomplete(member);
  answerBack(member);
  linkWaiting(member, kClosing);
}

ClientLedger::BodyCount ClientLedger::bodyCount(Member& member, const ClientRef& named) {
  BodyCount count;
  count.ledger_ = this;
  count.client_ = member.own_;
  count.member_ = &member;
  std::lock_guard lock(mutex_);
  if (named) {
    // The count may outlive the connection's own hold on that client.
    ++named.client_->users;
    count.keep_ = ClientRef(this, named.client_);
    count.client_ = named.client_;
  }
  count.arrival_ = ++member.arrival_;
  member.bodyHeld_ = 0;
  if (member.arriving_.is_linked()) arriving_.erase(arriving_.iterator_to(member));
  arriving_.push_back(member);
  return count;
}

bool ClientLedger::takeBody(Client& client, Member* member, std::uint64_t bytes,
                            std::uint64_t soFar) {
  const std::uint64_t share =
      limits_.bodyBytesPerClient > 0 ? limits_.bodyBytesPerClient : limits_.bodyBytes / 16;
  const bool small = soFar + bytes <= limits_.smallBodyBytes;
  const std::uint64_t room = small ? limits_.bodyBytes : limits_.bodyBytes - limits_.bodyBytes / 4;
  if (client.bodyBytes.fetch_add(bytes) + bytes > share) {
    client.bodyBytes -= bytes;
    return false;
  }
  if (bodyBytes_.fetch_add(bytes) + bytes <= room) return true;
  bodyBytes_ -= bytes;
  // The room is full: the slowest bodies give way until this one fits.
  std::vector<std::shared_ptr<Member>> giveWay;
  bool fits = false;
  {
    std::lock_guard lock(mutex_);
    for (;;) {
      if (bodyBytes_.fetch_add(bytes) + bytes <= room + givingWay_) {
        fits = true;
        break;
      }
      bodyBytes_ -= bytes;
      auto slowest = takeSlowestBody(member);
      if (!slowest) break;
      giveWay.push_back(std::move(slowest));
    }
  }
  for (auto& slow : giveWay) slow->shed();
  if (!fits) client.bodyBytes -= bytes;
  return fits;
}

std::shared_ptr<ClientLedger::Member> ClientLedger::takeSlowestBody(const Member* newcomer) {
  for (auto it = arriving_.begin(); it != arriving_.end();) {
    Member& slow = *it++;
    const std::uint64_t held = slow.bodyHeld_.load(std::memory_order_relaxed);
    // One whose last body gave way already lets none take more.
    if (&slow == newcomer || held == 0 || slow.givingWay_ > 0) continue;
    unlink(slow);
    // One that cannot be locked is being destroyed, and gives its bytes back.
    auto locked = slow.lockSelf();
    if (!locked) continue;
    slow.givingWay_ = held;
    slow.givingWayOf_ = slow.arrival_;
    givingWay_ += held;
    return locked;
  }
  return nullptr;
}

void ClientLedger::giveBody(Client& client, Member* member, std::uint64_t arrival,
                            std::uint64_t bytes) {
  if (member) {
    std::lock_guard lock(mutex_);
    // What it let others take goes first, so that the room never looks
    // emptier than it is.
    if (member->givingWayOf_ == arrival) givingWay_ -= std::exchange(member->givingWay_, 0);
    if (member->arrival_ == arrival) {
      if (member->arriving_.is_linked()) arriving_.erase(arriving_.iterator_to(*member));
      member->bodyHeld_ = 0;
    }
  }
  if (bytes == 0) return;
  client.bodyBytes -= bytes;
  bodyBytes_ -= bytes;
}

void ClientLedger::answerWaits(Member& member, const ClientRef& named) {
  std::lock_guard lock(mutex_);
  member.lastTaken_ = std::chrono::steady_clock::now();
  unlink(member);
  answerBack(member);  // told to give way, its client is seen taking it: it stays
  linkWaiting(member, kAnswers);
  Client& client = named ? *named.client_ : *member.own_;
  client.answers.push_back(member);
  member.countedAs_ = &client;
  member.answerWaits_ = true;
}

void ClientLedger::answerOut(Member& member) {
  std::lock_guard lock(mutex_);
  if (member.answerWaits_) unlink(member);
  answerBack(member);
}

bool ClientLedger::holdAnswer(Member& member, const ClientRef& named, std::uint64_t bytes) {
  const std::uint64_t held = member.answerHeld_.load();
  if (bytes == held) return true;
  if (!member.answerFor_) member.answerFor_ = named ? named.client_ : member.own_;
  Client& client = *member.answerFor_;
  if (bytes <= held) {
    client.answerBytes -= held - bytes;
    answerBytes_ -= held - bytes;
    member.answerHeld_ = bytes;
    if (bytes == 0) member.answerFor_ = nullptr;
    return true;
  }
  const std::uint64_t more = bytes - held;
  const std::uint64_t share =
      limits_.answerBytesPerClient > 0 ? limits_.answerBytesPerClient : limits_.answerBytes / 16;
  // A client's only answer fits whatever its size; beside others, every
  // answer counts against its share, however small.
  const std::uint64_t clientHeld = client.answerBytes.fetch_add(more);
  const bool only = clientHeld <= held;
  bool fits = only || clientHeld + more <= share;
  if (fits) {
    // Answers told to give way are as good as gone: the room counts them as
    // free, so that a newcomer never finds everyone above their part chosen
    // already while those chosen close.
    const std::uint64_t total = answerBytes_.fetch_add(more) + more;
    const std::uint64_t room = limits_.answerBytes + answersGivingWay_.load();
    if (total > room) {
      // The room is full: others give way by the fair rule, this one
      // counted meanwhile; it takes the place of as much as it adds.
      fits = shedHeaviestAnswers(client, clientHeld + more, only, std::min(total - room, more));
      if (!fits) answerBytes_ -= more;
    }
  }
  if (!fits) {
    client.answerBytes -= more;
    if (held == 0) member.answerFor_ = nullptr;
    return false;
  }
  member.answerHeld_ = bytes;
  return true;
}

bool ClientLedger::shedHeaviestAnswers(const Client& newcomers, std::uint64_t heldWith, bool only,
                                       std::uint64_t bytes) {
  std::vector<std::shared_ptr<Member>> giveWay;
  std::uint64_t freed = 0;
  {
    std::lock_guard lock(mutex_);
    // The other clients with answers waiting, with what each holds less what
    // it is giving way already and what it gave up here.
    struct Holder {
      Client* client;
      std::uint64_t holds;
      IncompleteList::iterator next;  // its next answer that might give way
    };
    std::vector<Holder> holders;
    for (auto& [key, client] : clients_) {
      const std::uint64_t all = client->answerBytes.load();
      const std::uint64_t holds = all - std::min(all, client->answerGivingWay);
      if (client.get() != &newcomers && !client->answers.empty() && holds > 0)
        holders.push_back({client.get(), holds, client->answers.begin()});
    }
    // Those holding more than twice what the newcomer's client holds with
    // its answer give way to it (a person's hold little, a flood's much).
    // While the answer keeps that client within its fair part of the room
    // (the room divided among the clients holding answers, the newcomer's
    // with them), and its only answer always does, those holding more than
    // theirs give way too, so that many clients each holding a little never
    // keep a person out; one of a flood holding its fair part already takes
    // nobody's place.
    std::uint64_t least = 2 * heldWith;
    const std::uint64_t fair = limits_.answerBytes / (holders.size() + 1);
    if (only || heldWith <= fair) least = std::min(least, fair);
    std::erase_if(holders, [&](const Holder& holder) { return holder.holds <= least; });
    // The answers that would give way, chosen before any goes: when together
    // they hold too little, nobody's answer is cut for nothing.
    std::vector<std::pair<Member*, Client*>> chosen;
    while (freed < bytes && !holders.empty()) {
      auto heaviest =
          std::max_element(holders.begin(), holders.end(),
                           [](const Holder& a, const Holder& b) { return a.holds < b.holds; });
      auto& answers = heaviest->client->answers;
      while (heaviest->next != answers.end() && heaviest->next->answerHeld_.load() == 0)
        ++heaviest->next;
      if (heaviest->next == answers.end()) {
        holders.erase(heaviest);
        continue;
      }
      Member& answer = *heaviest->next++;
      const std::uint64_t held = answer.answerHeld_.load();
      chosen.emplace_back(&answer, heaviest->client);
      freed += held;
      heaviest->holds -= std::min(held, heaviest->holds);
      if (heaviest->holds <= least) holders.erase(heaviest);
    }
    if (freed < bytes) return false;
    for (auto [answer, client] : chosen) {
      unlink(*answer);
      // Free from now on, under the client it waited for.
      const std::uint64_t held = answer->answerHeld_.load();
      answer->givingWayFor_ = client;
      answer->answerGivingWay_ = held;
      client->answerGivingWay += held;
      answersGivingWay_ += held;
      // One that cannot be locked is being destroyed, and gives its bytes back.
      if (auto locked = answer->lockSelf()) giveWay.push_back(std::move(locked));
    }
  }
  for (auto& member : giveWay) member->shed();
  return true;
}

void ClientLedger::answerBack(Member& member) {
  const std::uint64_t back = std::exchange(member.answerGivingWay_, 0);
  if (back == 0) return;
  member.givingWayFor_->answerGivingWay -= back;
  member.givingWayFor_ = nullptr;
  answersGivingWay_ -= back;
}

bool ClientLedger::shedLongest() {
  std::shared_ptr<Member> longest;
  {
    std::lock_guard lock(mutex_);
    longest = takeLongestWaiting();
  }
  if (!longest) return false;
  longest->shed();
  return true;
}

}  // namespace http
