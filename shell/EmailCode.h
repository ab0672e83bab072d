// The confirmation code that registration and password reset mail to an
// address. A code belongs to what it was mailed for: the request, the
// address, the name and (at registration) the digest of the chosen
// password; completion takes those from the code, never from the edits.
// It counts its own wrong entries, expires and is used once, so closing and
// opening the panel again gives no fresh tries.
#pragma once

#include <chrono>
#include <string>

namespace shell {

enum class CodeRequest { reset, registration };

// What a typed code met.
enum class CodeCheck { match, wrong, locked, expired, none };

class EmailCode {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kDigits = 5;
  static constexpr std::chrono::minutes kLifetime{15};
  // Wrong entries a code takes; after that it is locked.
  static constexpr int kMaxWrongEntries = 5;

  EmailCode() = default;

  // A new code of kDigits digits 0-9 from the kernel's generator.
  static EmailCode draw(CodeRequest request, std::string address, std::string name,
                        std::string passwordDigest, Clock::time_point now);

  // Compares a typed code. A match uses the code up; a wrong one counts.
  CodeCheck check(const std::string& typed, Clock::time_point now);

  // Whether a code was mailed and can still be typed (locked or not).
  bool pending(Clock::time_point now) const;
  bool locked() const { return wrong_ >= kMaxWrongEntries; }
  void discard() { digits_.clear(); }

  CodeRequest request() const { return request_; }
  const std::string& address() const { return address_; }
  const std::string& name() const { return name_; }
  const std::string& passwordDigest() const { return passwordDigest_; }
  // The digits separated by single blanks, as the mail shows them.
  std::string spaced() const;
  const std::string& digits() const { return digits_; }

 private:
  CodeRequest request_ = CodeRequest::reset;
  std::string digits_;  // empty: no code, or used
  std::string address_;
  std::string name_;
  std::string passwordDigest_;
  Clock::time_point expires_{};
  int wrong_ = 0;
};

}  // namespace shell
