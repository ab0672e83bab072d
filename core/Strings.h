// Free text routines shared by every subsystem: word capitalisation, random
// passwords, a number parser that takes either decimal separator, tokens cut at
// a separator, filling and centring in a width, zero filling, reversal,
// counting, replacement and a conditional value.
//
// None of them keeps state, so they are safe to call from any request thread.
// Text is UTF-8; routines that count or cut work on characters (code points),
// not bytes, and positions are 1-based.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace core {

// Raised when a text does not write a number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// First character and every character after a blank (code 32) in upper case,
// all the others in lower case.
std::string ov_CamelCase(std::string_view s);

// Size characters drawn uniformly from set Tipo: 1 digits+upper+lower,
// 2 digits+upper, 3 digits+lower, 4 upper+lower, 5 digits, 6 upper, 7 lower.
// Any other set gives an empty text.
std::string GetRandomPassword(int Size, int Tipo);

// The number written by pText with "." or "," as decimal separator; the last
// of them is the decimal one and the other kind is dropped as a thousands
// separator. Blank text reads as 0. Throws EConvertError otherwise.
double StrToFloat_Universal(std::string_view pText);

// Text before the first Seperator; S loses it and the separator. Without a
// separator the whole of S is returned and S is left empty.
std::string strToken(std::string& S, char32_t Seperator);

// Number of tokens strToken would cut from S ("a,b," has 2, "" has 0).
int strTokenCount(std::string_view S, char32_t Seperator);

template <class T>
T varIIF(bool aTest, T TrueValue, T FalseValue) {
  return aTest ? std::move(TrueValue) : std::move(FalseValue);
}

// Literals would otherwise come back as bare pointers.
inline std::string varIIF(bool aTest, const char* TrueValue, const char* FalseValue) {
  return aTest ? TrueValue : FalseValue;
}

// Replaces the Portuguese accented letters by plain ones; others stay.
std::string RemoveAccents(std::string_view Str);

std::string Copies(char32_t Ch, std::uint8_t N);

// S left-justified in N characters: filled on the right with P or cut to its
// first N characters.
std::string PadLeft(std::string_view S, std::uint8_t N, char32_t P);

// S right-justified in N characters: filled on the left with P or cut to its
// last N characters.
std::string PadRight(std::string_view S, std::uint8_t N, char32_t P);

// S centred in N characters (an odd fill character goes to the right); a
// longer S keeps its middle N characters. Empty for N below 1.
std::string Middle(std::string_view S, std::int16_t N, char32_t P);

std::string ReverseStr(std::string_view S);

// Length of S minus the position of reversed T in reversed S; 0 when T does
// not occur. For a one-character T that is its last position minus one, which
// callers rely on.
int LastPos(std::string_view T, std::string_view S);

// Non-overlapping occurrences of T in S, counted from the left.
int Occurs(std::string_view T, std::string_view S);

// StrX repeated until at least IntX characters long.
std::string Replicate(std::string_view StrX, int IntX);

// The last IntX characters of StrX.
std::string RightStr(std::string_view StrX, std::int8_t IntX);

// Num in shortest general form, its whole digits left-filled with "0" to Tam
// characters and at most two decimals kept ("1" with 2 gives "01").
std::string StrZero(double Num, int Tam);

// S left-filled with "0" up to N characters; never cut.
std::string Zeros(std::string_view S, std::uint8_t N);

// Every occurrence of from replaced by to, left to right; the replaced text is
// not searched again ("aaa" with "aa" replaced by "a" gives "aa"). An empty
// from leaves the text as it is.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// A session text with its "%s" places filled in order; places beyond the
// values stay, values beyond the places are left out, and a value's own
// "%s" is never filled.
std::string fillPlaceholders(std::string text, std::initializer_list<std::string> values);

}  // namespace core
