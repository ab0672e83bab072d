/*
 * Writes an amount of money in words, using Portuguese number words or, for the other languages,
 * English ones with that language's own words for cents and thousand. ov_NumberExtension formats
 * the amount as nine characters and splits it into a thousands group, a units group and two cent
 * digits. MiniExtenso spells each three-digit group, and the result joins them with the currency
 * names and connecting words. Amounts from above zero up to 999999.99 are written; zero,
 * negatives, NaN and larger amounts give an empty text.
 */
#include "core/NumberToWords.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

using Nine = std::array<std::string_view, 9>;

// The four word rows of one language, each indexed by digit minus one: units 1 to 9, teens 11 to
// 19, tens 10 to 90, hundreds 100 to 900.
struct NumberWords {
  Nine units, teens, tens, hundreds;
};

constexpr NumberWords kPortuguese{
    {"Um", "Dois", "Tres", "Quatro", "Cinco", "Seis", "Sete", "Oito", "Nove"},
    {"Onze", "Doze", "Treze", "Quatorze", "Quinze", "Dezesseis", "Dezessete", "Dezoito",
     "Dezenove"},
    {"Dez", "Vinte", "Trinta", "Quarenta", "Cinquenta", "Sessenta", "Setenta", "Oitenta",
     "Noventa"},
    {"Cento", "Duzentos", "Trezentos", "Quatrocentos", "Quinhentos", "Seiscentos", "Setecentos",
     "Oitocentos", "Novecentos"},
};

constexpr NumberWords kEnglish{
    {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"},
    {"Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen",
     "Nineteen"},
    {"Ten", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"},
    {"Hundred", "Two hundred", "Three hundred", "Four hundred", "Five hundred", "Six hundred",
     "Seven hundred", "Eight hundred", "Nine hundred"},
};

// centSingular follows exactly one cent and centPlural any other count; thousand follows the
// thousands group; numbers points at one of the two static tables.
struct LanguageWords {
  std::string_view centSingular, centPlural, thousand;
  const NumberWords* numbers;
};

// Only Brazilian Portuguese has number words of its own; the other languages
// share the English ones, with their own cents and thousands words.
LanguageWords wordsFor(TOVLanguagesType lang) {
  switch (lang) {
    case lten_US:
      return {"Cent", "Cents", "Thousand", &kEnglish};
    case lten_GB:
      return {"Penny", "Cents", "Thousand", &kEnglish};
    case ltes_ES:
      return {"Centavo", "Centavos", "Mil", &kEnglish};
    case ltfr_FR:
      return {"Penny", "Centimes", "Mille", &kEnglish};
    case ltde_DE:
      return {"Penny", "Cent", "Tausend", &kEnglish};
    case ltit_IT:
      return {"Centesimo", "Centesimi", "Mille", &kEnglish};
    case lttr_TR:
    case ltru_RU:
    case ltzn_CH:
    case ltin_ID:
    case ltth_TH:
    case lthi_IN:
    case ltar_SA:
      return {"Penny", "Cents", "Thousand", &kEnglish};
    case ltpt_BR:
    case ltpt_PT:
    case ltUNDEF:
    default:
      // Portuguese of Portugal and an unknown language have no table of
      // their own; the receipts are Portuguese, so they get its words.
      return {"Centavo", "Centavos", "Mil", &kPortuguese};
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Anything but exactly three decimal digits gives an empty text, and "000" gives an empty text as
// well.
std::string MiniExtenso(std::string_view trio, TOVLanguagesType pLang) {
  if (trio.size() != 3 || !isDigit(trio[0]) || !isDigit(trio[1]) || !isDigit(trio[2])) return {};
  const NumberWords& w = *wordsFor(pLang).numbers;
  const int h = trio[0] - '0', t = trio[1] - '0', u = trio[2] - '0';

  std::string units, tens, hundreds;
  // A tens digit of 1 with a nonzero units digit picks a teen word, e.g. "415" gives teens[4],
  // "Quinze"; "410" falls through to the tens word "Dez".
  if (t == 1 && u != 0) {
    units = w.teens[u - 1];
  } else {
    if (t != 0) tens = w.tens[t - 1];
    if (u != 0) units = w.units[u - 1];
  }
  // A lone hundred (100) is written "cem"; with tens or units it takes the hundreds row, e.g.
  // "101" gives "Cento e Um".
  if (h == 1 && units.empty() && tens.empty())
    hundreds = "cem";
  else if (h != 0)
    hundreds = w.hundreds[h - 1];

  // The joiner " e " goes between hundreds and whatever follows them, and between tens and units,
  // e.g. "245" gives "Duzentos e Quarenta e Cinco".
  return hundreds + ifs(!hundreds.empty() && (!tens.empty() || !units.empty()), " e ", "") + tens +
         ifs(!tens.empty() && !units.empty(), " e ", "") + units;
}

std::string ov_NumberExtension(double valor, TOVLanguagesType pLang, std::string_view pCurr_Name,
                               std::string_view pCurr_NamePlural, std::string_view pCurr_Symbol) {
  (void)pCurr_Symbol;
  // NaN, zero, negatives and amounts over 999999.99 give an empty text.
  if (std::isnan(valor) || valor <= 0 || valor > 999999.99) return {};

  // "000000.00": thousands group, units group, separator, cents.
  char text[32];
  // %09.2f pads to nine characters, e.g. 1234.5 becomes "001234.50"; any other width gives an
  // empty text.
  std::snprintf(text, sizeof text, "%09.2f", valor);
  const std::string_view digits(text);
  if (digits.size() != 9) return {};
  const std::string_view thousandsGroup = digits.substr(0, 3), unitsGroup = digits.substr(3, 3),
                         centDigits = digits.substr(7, 2);
  // Below half a cent nothing is left to write; without this the result would
  // be a lone ".".
  if (thousandsGroup == "000" && unitsGroup == "000" && centDigits == "00") return {};

  const LanguageWords words = wordsFor(pLang);
  const std::string thousands = MiniExtenso(thousandsGroup, pLang);
  const std::string units = MiniExtenso(unitsGroup, pLang);
  // The cents are spelt as a three-digit group with a leading zero, e.g. "50" becomes "050",
  // "Cinquenta".
  const std::string cents = MiniExtenso("0" + std::string(centDigits), pLang);

  std::string result = thousands;
  // With thousands but no units, the plural currency name follows thousand directly, e.g. 2000
  // gives "Dois Mil Reais." when the plural is "Reais"; otherwise a comma ends the thousands part.
  if (!thousands.empty()) {
    if (unitsGroup == "000")
      result.append(" ").append(words.thousand).append(" ").append(pCurr_NamePlural);
    else
      result.append(" ").append(words.thousand).append(", ");
  }
  // " e " joins thousands and units when the units group is 1 to 9 or there are no cents: 1005.00
  // and 1200.00 get it, 1200.50 does not.
  const bool unitsBelowTen = unitsGroup.substr(0, 2) == "00" && unitsGroup[2] != '0';
  if (!thousands.empty() && !units.empty() && (unitsBelowTen || cents.empty())) result += " e ";
  result += units;

  // The singular currency name is used only for exactly one unit with no thousands; 1001 and 2.00
  // take the plural.
  if (thousands.empty() && unitsGroup == "001")
    result.append(" ").append(pCurr_Name);
  else if (unitsGroup != "000")
    result.append(" ").append(pCurr_NamePlural);

  // Without cents the text ends with a period. Cents alone (0.35) replace the empty text;
  // otherwise they follow ", e ", and "01" takes the singular cent word.
  if (cents.empty()) return result + ".";
  if (thousands.empty() && units.empty())
    result = cents;
  else
    result += ", e " + cents;
  result.append(" ").append(centDigits == "01" ? words.centSingular : words.centPlural).append(".");
  return result;
}

}  // namespace core
