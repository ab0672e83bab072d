// The confirmation code of registration and reset: its digits, its own count
// of wrong entries, its expiry and single use; and the two mails' texts.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/CodeRequestLimits.h"
#include "shell/EmailCode.h"
#include "shell/RegistrationMail.h"

namespace shell {
namespace {

using namespace std::chrono_literals;
// One start time for every test, so checks and limits are measured as offsets from it instead of
// the wall clock.
const EmailCode::Clock::time_point t0 = EmailCode::Clock::now();

EmailCode drawn() {
  return EmailCode::draw(CodeRequest::registration, "a@example.com", "ANA", "D1G3ST", t0);
}

// Changes only the first digit, one up with 9 wrapping to 0 ("49210" gives "59210", "93000" gives
// "03000"), so the entry always differs from the code.
std::string wrongFor(const EmailCode& code) {
  std::string w = code.digits();
  w[0] = w[0] == '9' ? '0' : static_cast<char>(w[0] + 1);
  return w;
}

TEST(EmailCode, FiveDigitsOverTheWholeRangeAndWhatItWasMailedFor) {
  std::set<char> seen;
  // 400 codes give 2000 digits, over which every digit 0 to 9 must appear.
  for (int i = 0; i < 400; ++i) {
    const EmailCode code = drawn();
    ASSERT_EQ(code.digits().size(), 5u);
    for (char c : code.digits()) {
      ASSERT_TRUE(c >= '0' && c <= '9') << code.digits();
      seen.insert(c);
    }
  }
  EXPECT_EQ(seen.size(), 10u) << "every digit, the 9 included, occurs";
  const EmailCode code = drawn();
  EXPECT_EQ(code.address(), "a@example.com");
  EXPECT_EQ(code.name(), "ANA");
  EXPECT_EQ(code.passwordDigest(), "D1G3ST");
  EXPECT_EQ(code.request(), CodeRequest::registration);
  const std::string& d = code.digits();
  // "12345" must read "1 2 3 4 5": single blanks between digits and none at either end.
  EXPECT_EQ(code.spaced(), (std::string{d[0], ' ', d[1], ' ', d[2], ' ', d[3], ' ', d[4]}));
}

TEST(EmailCode, MatchesOnceOnly) {
  EmailCode code = drawn();
  const std::string digits = code.digits();
  EXPECT_EQ(code.check(digits, t0 + 1min), CodeCheck::match);
  // The same right digits a second time find no code left to check.
  EXPECT_EQ(code.check(digits, t0 + 1min), CodeCheck::none);
  EXPECT_FALSE(code.pending(t0 + 1min));
}

TEST(EmailCode, WrongEntriesBelongToTheCodeAndLockIt) {
  EmailCode code = drawn();
  const std::string right = code.digits();
  // The lock comes with the last allowed wrong entry and not before: locked() is false for entries
  // 1 to kMaxWrongEntries - 1.
  for (int i = 1; i <= EmailCode::kMaxWrongEntries; ++i) {
    EXPECT_EQ(code.check(wrongFor(code), t0), CodeCheck::wrong) << i;
    EXPECT_EQ(code.locked(), i == EmailCode::kMaxWrongEntries);
  }
  EXPECT_EQ(code.check(wrongFor(code), t0), CodeCheck::locked);
  // Once locked, even the right digits are refused.
  EXPECT_EQ(code.check(right, t0), CodeCheck::locked);
  EXPECT_TRUE(code.pending(t0)) << "a locked code still answers, with its refusal";
  // A copy (the panel closed and opened again) keeps the count.
  EmailCode kept = code;
  EXPECT_EQ(kept.check(right, t0), CodeCheck::locked);
}

TEST(EmailCode, ExpiresAfterFifteenMinutes) {
  struct Case {
    std::chrono::seconds after;
    CodeCheck result;
  };
  // Fifteen minutes is the edge: 14 min 59 s still matches, and exactly 15 min already counts as
  // expired.
  for (const Case& c : {Case{14min + 59s, CodeCheck::match}, Case{15min, CodeCheck::expired},
                        Case{2h, CodeCheck::expired}}) {
    EmailCode code = drawn();
    EXPECT_EQ(code.check(code.digits(), t0 + c.after), c.result) << c.after.count();
  }
  EXPECT_FALSE(drawn().pending(t0 + 15min));
}

TEST(EmailCode, NoCodeMatchesNothing) {
  // A default-constructed code holds nothing, so any entry, empty or five digits, answers none.
  EmailCode none;
  EXPECT_EQ(none.check("", t0), CodeCheck::none);
  EXPECT_EQ(none.check("00000", t0), CodeCheck::none);
  EmailCode discarded = drawn();
  const std::string digits = discarded.digits();
  discarded.discard();
  // After discard() the once-right digits answer none, not expired or wrong.
  EXPECT_EQ(discarded.check(digits, t0), CodeCheck::none);
}

// Three codes an hour for a mail address and ten for a client; the wait is
// until the oldest that counts is an hour old.
TEST(CodeRequestLimits, PerMailAddressAndPerClientWithinAnHour) {
  CodeRequestLimits limits;
  auto t = t0;
  // Three requests at t0, t0 + 10 min and t0 + 20 min, all granted; t then stands at t0 + 30 min.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(limits.waitFor("a@example.com", "192.0.2.1", t).count(), 0) << i;
    EXPECT_EQ(limits.reserve("a@example.com", "192.0.2.1", t).count(), 0) << i;
    t += 10min;
  }
  // The fourth waits until the first is an hour old: t0 + 60 min minus t0 + 30 min gives 30 min.
  EXPECT_EQ(limits.reserve("a@example.com", "192.0.2.1", t), 30min) << "refused, not counted";
  EXPECT_EQ(limits.waitFor("a@example.com", "192.0.2.1", t), 30min) << "the fourth in the hour";
  EXPECT_EQ(limits.waitFor("a@example.com", "192.0.2.9", t), 30min) << "from any client";
  EXPECT_EQ(limits.waitFor("b@example.com", "192.0.2.1", t).count(), 0) << "another address";

  // Ten addresses from one client: the eleventh waits, other clients do not.
  for (int i = 0; i < 7; ++i)
    limits.reserve("c" + std::to_string(i) + "@example.com", "192.0.2.1", t);
  EXPECT_GT(limits.waitFor("new@example.com", "192.0.2.1", t).count(), 0);
  EXPECT_EQ(limits.waitFor("new@example.com", "192.0.2.2", t).count(), 0);
  // At t0 + 1 h the first request is exactly an hour old, so the address count drops to 2 and the
  // client count to 9, and nothing waits.
  EXPECT_EQ(limits.waitFor("a@example.com", "192.0.2.1", t0 + 1h).count(), 0)
      << "the first is an hour old";
}

// Requests made at once: each is checked and counted in one step, so no
// more pass than the limits allow; a mail that did not go out gives its
// place back.
TEST(CodeRequestLimits, RequestsAtOnceStayWithinTheLimits) {
  struct Case {
    const char* what;
    int addresses;
    int granted;
  };
  for (const Case& c : {Case{"one address", 1, CodeRequestLimits::kPerMailAddress},
                        Case{"ten addresses from one client", 10, CodeRequestLimits::kPerClient}}) {
    CodeRequestLimits limits;
    std::atomic<int> granted = 0;
    std::atomic<bool> go = false;
    std::vector<std::thread> requests;
    // Thirty threads spin on go so their reserve calls overlap; all use the same client and time
    // t0.
    for (int i = 0; i < 30; ++i)
      requests.emplace_back([&, i] {
        while (!go) std::this_thread::yield();
        const std::string address = "p" + std::to_string(i % c.addresses) + "@example.com";
        if (limits.reserve(address, "192.0.2.1", t0).count() == 0) ++granted;
      });
    go = true;
    for (auto& request : requests) request.join();
    // Exactly the limit is granted: 3 for one address, and 10 for ten addresses from one client.
    EXPECT_EQ(granted, c.granted) << c.what;
  }

  CodeRequestLimits limits;
  // Reservations at t0, t0 + 1 s and t0 + 2 s fill the address's three places.
  for (int i = 0; i < 3; ++i) limits.reserve("a@example.com", "192.0.2.1", t0 + i * 1s);
  EXPECT_GT(limits.waitFor("a@example.com", "192.0.2.1", t0 + 3s).count(), 0);
  // Giving back the one made at t0 + 1 s frees a place, so the next reserve passes at once.
  limits.release("a@example.com", "192.0.2.1", t0 + 1s);
  EXPECT_EQ(limits.reserve("a@example.com", "192.0.2.1", t0 + 3s).count(), 0);
}

TEST(RegistrationMail, CodeAndCompletionTexts) {
  const MailText code = codeMail("NOVO CADASTRO", "1 2 3 4 5", "Não responda esse email.");
  EXPECT_EQ(code.subject, "[NOVO CADASTRO] ORVENTAPLISTO");
  // The code mail's rules are 26 dashes; the completion mail's rules below are 45.
  const std::string r26(26, '-');
  EXPECT_EQ(code.lines,
            (std::vector<std::string>{" ", "NOVO CADASTRO: ORVENTAPLISTO", r26, "Code: 1 2 3 4 5",
                                      r26, " ", " ", " ", "Vantorelle Sistemas", " ", "21900000000",
                                      r26, "Não responda esse email.", r26}));

  const std::string r45(45, '-');
  const MailText reset =
      completionMail("RESETAR SENHA", std::string("Sua senha provisória:AB12CD34"), "x");
  EXPECT_EQ(reset.subject, "[ORVENTAPLISTO] RESETAR SENHA");
  EXPECT_EQ(reset.lines,
            (std::vector<std::string>{" ", "RESETAR SENHA : ORVENTAPLISTO", r45,
                                      "Sua senha provisória:AB12CD34", r45, " ", " ",
                                      "Vantorelle Sistemas", " ", "21900000000", r45, "x", r45}));
  // Without a detail line the completion mail drops the first rule, the detail, its rule and one
  // blank line.
  const MailText registered = completionMail("NOVO CADASTRO", std::nullopt, "x");
  EXPECT_EQ(registered.lines,
            (std::vector<std::string>{" ", "NOVO CADASTRO : ORVENTAPLISTO", " ",
                                      "Vantorelle Sistemas", " ", "21900000000", r45, "x", r45}));
}

}  // namespace
}  // namespace shell
