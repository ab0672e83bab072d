// Amounts in words as receipts print them: the groups, the Portuguese joiners
// (with the doubled blank after "Mil," that receipts have always shown), the
// currency names, the cents words per language, and the range limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/NumberToWords.h"
#include "core/WebUtilities.h"

namespace {

using core::TOVLanguagesType;

TEST(NumberToWords, ThreeDigitGroups) {
  struct Case {
    const char* trio;
    TOVLanguagesType lang;
    const char* words;
  } cases[] = {
      {"125", core::ltpt_BR, "Cento e Vinte e Cinco"},
      {"100", core::ltpt_BR, "cem"},
      {"110", core::ltpt_BR, "Cento e Dez"},
      {"101", core::ltpt_BR, "Cento e Um"},
      {"111", core::ltpt_BR, "Cento e Onze"},
      {"015", core::ltpt_BR, "Quinze"},
      {"019", core::ltpt_BR, "Dezenove"},
      {"010", core::ltpt_BR, "Dez"},
      {"040", core::ltpt_BR, "Quarenta"},
      {"007", core::ltpt_BR, "Sete"},
      {"999", core::ltpt_BR, "Novecentos e Noventa e Nove"},
      {"000", core::ltpt_BR, ""},
      // English words, Portuguese joiners, "cem" for an exact hundred.
      {"125", core::lten_US, "Hundred e Twenty e Five"},
      {"100", core::lten_US, "cem"},
      {"213", core::ltde_DE, "Two hundred e Thirteen"},
      // Not a group of three digits.
      {"12", core::ltpt_BR, ""},
      {"1a2", core::ltpt_BR, ""},
      {"1234", core::ltpt_BR, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(core::MiniExtenso(c.trio, c.lang), c.words) << c.trio;
}

TEST(NumberToWords, BrazilianReais) {
  struct Case {
    double amount;
    const char* words;
  } cases[] = {
      {1, "Um Real."},
      {2, "Dois Reais."},
      {0.01, "Um Centavo."},
      {0.50, "Cinquenta Centavos."},
      {250, "Duzentos e Cinquenta Reais."},
      {250.75, "Duzentos e Cinquenta Reais, e Setenta e Cinco Centavos."},
      {1000, "Um Mil Reais."},
      {1005, "Um Mil,  e Cinco Reais."},  // comma and two blanks
      {1001, "Um Mil,  e Um Reais."},     // the plural after thousands
      {1100, "Um Mil,  e cem Reais."},    // no cents: " e " before the units too
      {1235.56, "Um Mil, Duzentos e Trinta e Cinco Reais, e Cinquenta e Seis Centavos."},
      {2000.50, "Dois Mil Reais, e Cinquenta Centavos."},
      {1.01, "Um Real, e Um Centavo."},
      {100, "cem Reais."},
      {0.996, "Um Real."},  // rounded to two decimals first
      {999999.99,
       "Novecentos e Noventa e Nove Mil, Novecentos e Noventa e Nove Reais, e Noventa e Nove "
       "Centavos."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::ov_NumberExtension(c.amount, core::ltpt_BR, "Real", "Reais", "R$"), c.words)
        << c.amount;
}

TEST(NumberToWords, NothingOutsideTheRange) {
  const double amounts[] = {0,
                            -0.0,
                            -1,
                            -0.01,
                            1000000,
                            999999.995,
                            0.004,  // rounds to nothing: no lone "."
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  for (double amount : amounts)
    EXPECT_EQ(core::ov_NumberExtension(amount, core::ltpt_BR, "Real", "Reais", "R$"), "") << amount;
}

TEST(NumberToWords, CentsAndThousandsWordsFollowTheLanguage) {
  struct Case {
    TOVLanguagesType lang;
    double amount;
    const char* words;
  } cases[] = {
      {core::lten_US, 125.01, "Hundred e Twenty e Five Units, e One Cent."},
      {core::lten_US, 0.02, "Two Cents."},
      {core::lten_GB, 0.01, "One Penny."},
      {core::lten_GB, 0.02, "Two Cents."},
      {core::ltes_ES, 2000.3, "Two Mil Units, e Thirty Centavos."},
      {core::ltfr_FR, 1000.02, "One Mille Units, e Two Centimes."},
      {core::ltde_DE, 3000.01, "Three Tausend Units, e One Penny."},
      {core::ltde_DE, 0.05, "Five Cent."},
      {core::ltit_IT, 0.01, "One Centesimo."},
      {core::ltit_IT, 1, "One Unit."},
      {core::ltit_IT, 5000.99, "Five Mille Units, e Ninety e Nine Centesimi."},
      {core::lttr_TR, 1000, "One Thousand Units."},
      {core::ltar_SA, 0.01, "One Penny."},
      {core::lthi_IN, 0.10, "Ten Cents."},
      // No tables of their own: the Portuguese words.
      {core::ltpt_PT, 1, "Um Unit."},
      {core::ltUNDEF, 0.02, "Dois Centavos."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core::ov_NumberExtension(c.amount, c.lang, "Unit", "Units", ""), c.words)
        << c.lang << " " << c.amount;
}

TEST(NumberToWords, ConditionalText) {
  EXPECT_EQ(core::ifs(true, "yes", "no"), "yes");
  EXPECT_EQ(core::ifs(false, "yes", "no"), "no");
}

}  // namespace
