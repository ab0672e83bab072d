#include "platform/http/ClientLedger.h"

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
  std::atomic<std::uint64_t> bodyBytes{0};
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

void ClientLedger::unlinkIncomplete(Member& member) {
  if (member.incomplete_.is_linked()) {
    IncompleteList& list = member.countedAs_->incomplete;
    list.erase(list.iterator_to(member));
  }
  member.countedAs_ = nullptr;
}

void ClientLedger::unlink(Member& member) {
  unlinkWaiting(member);
  unlinkIncomplete(member);
  if (member.arriving_.is_linked()) arriving_.erase(arriving_.iterator_to(member));
}

void ClientLedger::linkWaiting(Member& member, Line line) {
  unlinkWaiting(member);
  lines_[line].push_back(member);
  member.line_ = line;
}

std::shared_ptr<ClientLedger::Member> ClientLedger::takeLongestWaiting() {
  for (WaitingList& line : lines_)
    while (!line.empty()) {
      Member& longest = line.front();
      unlink(longest);
      // One that cannot be locked is being destroyed, and leaves anyway.
      if (auto member = longest.lockSelf()) return member;
    }
  return nullptr;
}

std::shared_ptr<ClientLedger::Member> ClientLedger::countIncomplete(Member& member,
                                                                    Client& client) {
  unlinkIncomplete(member);
  std::shared_ptr<Member> givesWay;
  const int cap = client.capped ? limits_.incompletePerClient : 0;
  while (cap > 0 && static_cast<int>(client.incomplete.size()) >= cap) {
    Member& longest = client.incomplete.front();
    client.incomplete.pop_front();
    unlinkWaiting(longest);
    longest.countedAs_ = nullptr;
    // One that cannot be locked is being destroyed, and leaves anyway.
    givesWay = longest.lockSelf();
    if (givesWay) break;
  }
  client.incomplete.push_back(member);
  member.countedAs_ = &client;
  return givesWay;
}

bool ClientLedger::admit(Member& member, const std::string& key, bool capped) {
  std::shared_ptr<Member> toShed[2];
  {
    std::lock_guard lock(mutex_);
    Client& client = clientOf(key, capped);
    if (capped && limits_.connectionsPerClient > 0 && client.open >= limits_.connectionsPerClient) {
      letGo(client);
      return false;
    }
    if (open_ >= limits_.connections) {
      toShed[0] = takeLongestWaiting();
      if (!toShed[0]) {
        letGo(client);
        return false;
      }
    }
    ++client.open;
    ++open_;
    member.own_ = &client;
    linkWaiting(member, kUnread);
    toShed[1] = countIncomplete(member, client);
  }
  for (auto& member : toShed)
    if (member) member->shed();
  return true;
}

void ClientLedger::release(Member& member) {
  std::lock_guard lock(mutex_);
  unlink(member);
  if (!member.own_) return;
  --member.own_->open;
  --open_;
  letGo(*std::exchange(member.own_, nullptr));
}

void ClientLedger::started(Member& member) {
  std::lock_guard lock(mutex_);
  if (member.waiting_.is_linked() && member.line_ == kUnread) linkWaiting(member, kReceiving);
}

void ClientLedger::waitForRequest(Member& member) {
  std::lock_guard lock(mutex_);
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
    IncompleteList& list = member.countedAs_->incomplete;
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
