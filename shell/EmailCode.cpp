/*
 * Draws a five-digit code tied to its request data and expiry, and checks what the user types
 * against it. check tests its cases in a fixed order: a used code gives none, expiry comes before
 * the lock, and a locked code is never compared. Only a mismatch raises wrong_, and a match clears
 * digits_, so pending and later checks treat the code as used.
 */
#include "shell/EmailCode.h"

#include <utility>

#include "platform/base/Random.h"

namespace shell {

EmailCode EmailCode::draw(CodeRequest request, std::string address, std::string name,
                          std::string passwordDigest, Clock::time_point now) {
  EmailCode code;
  code.request_ = request;
  for (int i = 0; i < kDigits; ++i)
    code.digits_.push_back(static_cast<char>('0' + base::osRandomBelow(10)));
  code.address_ = std::move(address);
  code.name_ = std::move(name);
  code.passwordDigest_ = std::move(passwordDigest);
  code.expires_ = now + kLifetime;
  return code;
}

CodeCheck EmailCode::check(const std::string& typed, Clock::time_point now) {
  if (digits_.empty()) return CodeCheck::none;
  if (now >= expires_) return CodeCheck::expired;
  if (locked()) return CodeCheck::locked;
  if (typed != digits_) {
    ++wrong_;
    return CodeCheck::wrong;
  }
  digits_.clear();
  return CodeCheck::match;
}

bool EmailCode::pending(Clock::time_point now) const {
  return !digits_.empty() && now < expires_;
}

std::string EmailCode::spaced() const {
  std::string text;
  for (char c : digits_) {
    if (!text.empty()) text += ' ';
    text += c;
  }
  return text;
}

}  // namespace shell
