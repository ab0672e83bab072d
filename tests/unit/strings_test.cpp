/*
 * Checks the core string helpers by tables of inputs and expected outputs: capitalisation, random
 * passwords, number parsing with either decimal separator, cutting and counting tokens, padding
 * and filling, reversal and searching. Each loop streams its input into the failure message, so a
 * failed row names itself. Many rows hold accented text, and these show that lengths and positions
 * count characters rather than bytes. For example, PadLeft of "àéî" to 1 keeps the whole "à".
 */
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace core {
namespace {

// A word starts only at the first character or right after a space, code 32, and every other
// letter is lowered. So in "JOHN  o'BRIEN" the o after the spaces is raised, while the B after the
// apostrophe is lowered, giving "John  O'brien".
TEST(StrFuncCamelCase, WordsStartOnlyAfterABlank) {
  struct Case {
    std::string in, out;
  };
  // The accented rows go past ASCII. ß, × and ÷ pass through unchanged, ÿ and Ÿ map to each other,
  // and the dotted capital İ and the dotless ı map to plain i and I.
  const std::vector<Case> cases = {
      {"", ""},
      {"JOHN  o'BRIEN", "John  O'brien"},
      {"a\tB", "A\tb"},  // only code 32 starts a word
      {" x", " X"},
      {"àLVARO ÉDSON", "Àlvaro Édson"},
      {"ßTRASSE a×B÷C", "ßtrasse A×b÷c"},  // ß has no capital; × and ÷ are not letters
      {"ÿ", "Ÿ"},
      {"xŸ", "Xÿ"},
      {"ŁÓDŹ ĳ", "Łódź Ĳ"},  // pairs flip parity after ĸ
      {"ANDRZEJ ŻEBROWSKI", "Andrzej Żebrowski"},
      {"xİ ı", "Xi I"},
  };
  for (const auto& c : cases) EXPECT_EQ(ov_CamelCase(c.in), c.out) << c.in;
}

// Each set number picks a mix of digits, capitals and small letters as the table lists: 1 takes
// all three, 5 takes digits alone, and so on.
TEST(StrFuncRandomPassword, DrawsOnlyAndAllOfTheSet) {
  const std::string digits = "1234567890";
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string lower = "abcdefghijklmnopqrstuvwxyz";
  struct Case {
    int tipo;
    std::string set;
  };
  const std::vector<Case> cases = {
      {1, digits + upper + lower},
      {2, digits + upper},
      {3, digits + lower},
      {4, upper + lower},
      {5, digits},
      {6, upper},
      {7, lower},
  };
  for (const auto& c : cases) {
    // Long enough that a missing character is practically impossible.
    const std::string password = GetRandomPassword(5000, c.tipo);
    ASSERT_EQ(password.size(), 5000u) << c.tipo;
    // Comparing the set of drawn characters with the whole set proves two things at once: nothing
    // outside the set is drawn, and nothing inside it is skipped.
    const std::set<char> drawn(password.begin(), password.end());
    EXPECT_EQ(drawn, std::set<char>(c.set.begin(), c.set.end())) << c.tipo;
  }
  // Two 32-character draws that differ show that separate calls do not repeat one sequence.
  EXPECT_NE(GetRandomPassword(32, 1), GetRandomPassword(32, 1));
}

// Set numbers outside 1 to 7, and sizes of zero or below, give an empty string instead of an
// error.
TEST(StrFuncRandomPassword, EmptyForUnknownSetOrNoSize) {
  for (int tipo : {0, 8, -1}) EXPECT_EQ(GetRandomPassword(10, tipo), "") << tipo;
  for (int size : {0, -5}) EXPECT_EQ(GetRandomPassword(size, 1), "") << size;
}

// Comma and point are both accepted. When both appear, the later one is the decimal mark and the
// other groups thousands, so "1.000,5" and "1,000.5" both give 1000.5. A lone separator is decimal
// even before three digits, so "1,000" is 1. Surrounding blanks are ignored and blank text reads
// as 0. An exponent may follow a comma decimal, so "1,5e2" gives 150.
TEST(StrFuncStrToFloatUniversal, EitherDecimalSeparator) {
  struct Case {
    std::string in;
    double out;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"  ", 0},
      {"12", 12},
      {"7,5", 7.5},
      {"7.5", 7.5},
      {"1.000", 1},
      {"1,000", 1},
      {"1.000,5", 1000.5},
      {"1,000.5", 1000.5},
      {"1,000,000.5", 1000000.5},
      {"1.000.000,5", 1000000.5},
      {" -3,25 ", -3.25},
      {"+2", 2},
      {",5", 0.5},
      {"1e3", 1000},
      {"1,5e2", 150},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToFloat_Universal(c.in), c.out) << c.in;
}

TEST(StrFuncStrToFloatUniversal, RejectsTextThatIsNotANumber) {
  // Refused: a repeated separator with no later one of the other kind, inner blanks, bare or
  // doubled signs, incomplete exponents, and the inf, nan and hexadecimal spellings.
  const std::vector<std::string> bad = {"abc", "12abc", "1.2.3", "1,2,3", "1 000", "-",   "+",
                                        "+-1", "--1",   "1e",    "e5",    "inf",   "nan", "0x10"};
  for (const auto& text : bad) EXPECT_THROW(StrToFloat_Universal(text), EConvertError) << text;
  // The exact message is fixed here, with the rejected text in single quotes.
  try {
    StrToFloat_Universal("abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
  }
}

// strToken returns what comes before the first separator and leaves s holding what follows it. The
// separator is a whole character, so § and ç cut multibyte text cleanly. With no separator the
// token is the whole string and s ends empty.
TEST(StrFuncTokens, StrTokenCutsAtFirstSeparator) {
  struct Case {
    std::string in;
    char32_t sep;
    std::string token, rest;
  };
  const std::vector<Case> cases = {
      {"a,b,c", U',', "a", "b,c"}, {"abc", U',', "abc", ""}, {",a", U',', "", "a"},
      {"a,", U',', "a", ""},       {"", U',', "", ""},       {"x§y§z", U'§', "x", "y§z"},
      {"àçb", U'ç', "à", "b"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(strToken(s, c.sep), c.token) << c.in;
    EXPECT_EQ(s, c.rest) << c.in;
  }
}

// The count equals the number of strToken calls needed to empty the string. A trailing separator
// adds nothing because the cut before it leaves an empty rest, so "a,b," gives 2. But "a,,b" gives
// 3, and ",," gives 2: one empty token, then "," cut to an empty token and an empty rest.
TEST(StrFuncTokens, CountMatchesRepeatedCutting) {
  struct Case {
    std::string in;
    char32_t sep;
    int count;
  };
  const std::vector<Case> cases = {
      {"", U',', 0},     {"abc", U',', 1}, {"a,b", U',', 2}, {"a,b,", U',', 2},
      {"a,,b", U',', 3}, {",", U',', 1},   {",,", U',', 2},  {",a", U',', 2},
      {"é§§", U'§', 2},  {"§", U'§', 1},   {"a;b", U',', 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strTokenCount(c.in, c.sep), c.count) << c.in;
    int cut = 0;
    // Cuts until s is empty, so an empty input counts 0.
    for (std::string s = c.in; !s.empty(); ++cut) strToken(s, c.sep);
    EXPECT_EQ(cut, c.count) << c.in;
  }
}

// varIIF returns the second argument when the test holds and the third otherwise, for numbers, C
// strings and std::string alike.
TEST(StrFuncVarIIF, PicksByTest) {
  EXPECT_EQ(varIIF(true, 1, 2), 1);
  EXPECT_EQ(varIIF(false, 1, 2), 2);
  EXPECT_EQ(varIIF(false, "yes", "no"), std::string("no"));
  EXPECT_EQ(varIIF(true, std::string("a"), std::string("b")), "a");
}

// Only letters in the replacement table become plain. ñ, è, È and € are outside it and stay as
// they are.
TEST(StrFuncRemoveAccents, ReplacesOnlyTableLetters) {
  EXPECT_EQ(RemoveAccents("Ação São Paulo ñ"), "Acao Sao Paulo ñ");
  EXPECT_EQ(RemoveAccents("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ"), "aaeouaoaeioucuAAEOUAOAEIOUCU");
  EXPECT_EQ(RemoveAccents("èÈñ€"), "èÈñ€");
}

TEST(StrFuncFill, Copies) {
  EXPECT_EQ(Copies(U'*', 0), "");
  EXPECT_EQ(Copies(U'*', 3), "***");
  // An accented character is repeated whole, so the result is two characters.
  EXPECT_EQ(Copies(U'é', 2), "éé");
  EXPECT_EQ(Copies(U'x', 255).size(), 255u);
}

// PadLeft keeps the text at the left: it fills on the right up to n, or cuts from the end.
// PadRight mirrors this: it fills on the left, or keeps the last n. So "abc" at 2 gives "ab" and
// "bc".
TEST(StrFuncFill, PadLeftAndRight) {
  struct Case {
    std::string in;
    std::uint8_t n;
    char32_t p;
    std::string left, right;
  };
  const std::vector<Case> cases = {
      {"abc", 5, U'*', "abc**", "**abc"}, {"abc", 2, U'*', "ab", "bc"},
      {"abc", 3, U'*', "abc", "abc"},     {"abc", 0, U'*', "", ""},
      {"", 2, U'0', "00", "00"},          {"àé", 3, U'·', "àé·", "·àé"},
      {"àéî", 1, U'*', "à", "î"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadLeft(c.in, c.n, c.p), c.left) << c.in << " " << int{c.n};
    EXPECT_EQ(PadRight(c.in, c.n, c.p), c.right) << c.in << " " << int{c.n};
  }
}

// Middle centres the text in n characters, and any odd surplus goes to the right. "ab" in 5 gets
// one fill on the left and two on the right, "-ab--". When cutting, "abcde" to 2 drops one
// character on the left and two on the right, giving "bc". A zero or negative n gives empty text.
TEST(StrFuncFill, Middle) {
  struct Case {
    std::string in;
    std::int16_t n;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"ab", 5, "-ab--"}, {"ab", 4, "-ab-"}, {"abcdef", 2, "cd"}, {"abcde", 2, "bc"},
      {"abc", 3, "abc"},  {"", 1, "-"},      {"ab", 0, ""},       {"ab", -3, ""},
      {"é", 4, "-é--"},   {"àéîõ", 2, "éî"},
  };
  for (const auto& c : cases) EXPECT_EQ(Middle(c.in, c.n, U'-'), c.out) << c.in << " " << c.n;
}

// Zeros adds leading zeros up to n characters and never shortens longer text.
TEST(StrFuncFill, Zeros) {
  struct Case {
    std::string in;
    std::uint8_t n;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"123", 2, "123"}, {"123", 5, "00123"}, {"123", 0, "123"}, {"", 3, "000"}, {"é", 3, "00é"},
  };
  for (const auto& c : cases) EXPECT_EQ(Zeros(c.in, c.n), c.out) << c.in << " " << int{c.n};
}

// The integer part is zero-filled to tam digits, and a fraction keeps at most two decimals with no
// trailing zeros. So 0.125 at 2 gives "00.12" and 3.14159 at 4 gives "0003.14". A tam of zero or
// below leaves the number as is.
TEST(StrFuncFill, StrZero) {
  struct Case {
    double num;
    int tam;
    std::string out;
  };
  const std::vector<Case> cases = {
      {1, 2, "01"},        {12, 2, "12"},           {123, 2, "123"}, {12.5, 2, "12.5"},
      {0.125, 2, "00.12"}, {3.14159, 4, "0003.14"}, {7, 0, "7"},     {7, -1, "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrZero(c.num, c.tam), c.out) << c.num << " " << c.tam;
}

// Replicate appends whole copies until the length reaches at least n characters. "ab" with 3 needs
// two copies, "abab", and so does 4. A zero or negative n, or empty text, gives an empty result.
TEST(StrFuncFill, Replicate) {
  struct Case {
    std::string in;
    int n;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"ab", 0, ""},     {"ab", -1, ""}, {"ab", 1, "ab"}, {"ab", 3, "abab"},
      {"ab", 4, "abab"}, {"", 5, ""},    {"é", 2, "éé"},  {"àé", 3, "àéàé"},
  };
  for (const auto& c : cases) EXPECT_EQ(Replicate(c.in, c.n), c.out) << c.in << " " << c.n;
}

// ReverseStr reverses whole characters, so multibyte letters stay intact.
TEST(StrFuncCharacters, ReverseAndRightStr) {
  EXPECT_EQ(ReverseStr(""), "");
  EXPECT_EQ(ReverseStr("abc"), "cba");
  EXPECT_EQ(ReverseStr("àbç"), "çbà");

  struct Case {
    std::string in;
    std::int8_t n;
    std::string out;
  };
  // RightStr keeps the last n characters, the whole text when n exceeds its length, and nothing
  // when n is zero or below.
  const std::vector<Case> cases = {
      {"abc", 2, "bc"}, {"abc", 0, ""}, {"abc", -1, ""}, {"abc", 5, "abc"}, {"àéî", 2, "éî"},
  };
  for (const auto& c : cases) EXPECT_EQ(RightStr(c.in, c.n), c.out) << c.in << " " << int{c.n};
}

// LastPos gives the zero-based character index where the last match ends, so "ab" in "xaby" is 2
// and "ab" in "abab" is 3. A miss also gives 0, the same as a one-character match at the start
// ("a" in "abc").
TEST(StrFuncSearch, LastPos) {
  struct Case {
    std::string t, s;
    int out;
  };
  const std::vector<Case> cases = {
      {"|", "a|b|c", 3}, {"|", "abc", 0}, {"c", "abc", 2}, {"a", "abc", 0},   {"", "abc", 0},
      {"x", "", 0},      {"à", "àbà", 2}, {"|", "é|", 1},  {"ab", "xaby", 2}, {"ab", "abab", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(LastPos(c.t, c.s), c.out) << c.t << " in " << c.s;
}

// Occurs counts matches that do not overlap, scanning left to right. "aa" occurs twice in "aaaa"
// but once in "aaa". An empty pattern counts 0.
TEST(StrFuncSearch, Occurs) {
  struct Case {
    std::string t, s;
    int out;
  };
  const std::vector<Case> cases = {
      {"a", "banana", 3}, {"ana", "banana", 1}, {"aa", "aaaa", 2}, {"aa", "aaa", 1},
      {"", "abc", 0},     {"x", "abc", 0},      {"abc", "ab", 0},  {"é", "éaé", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Occurs(c.t, c.s), c.out) << c.t << " in " << c.s;
}

}  // namespace
}  // namespace core
