// An amount of money in words, the way a receipt prints it: "Um Mil,
// Duzentos e Trinta e Cinco Reais, e Cinquenta e Seis Centavos." The number
// words and the cents and thousands words follow the chosen language; the
// joiners (" e ", ", ") are always the Portuguese ones, as the receipts have
// always printed them.
#pragma once

#include <string>
#include <string_view>

#include "core/MainModule.h"  // TOVLanguagesType

namespace core {

// valor from 0.01 to 999,999.99 in words, ending with "."; pCurr_Name is the
// currency's singular ("Real"), pCurr_NamePlural its plural ("Reais").
// pCurr_Symbol is accepted and not used. Zero, amounts that round to zero,
// amounts out of range and NaN give an empty text. ltUNDEF and ltpt_PT use
// the Portuguese words.
std::string ov_NumberExtension(double valor, TOVLanguagesType pLang, std::string_view pCurr_Name,
                               std::string_view pCurr_NamePlural, std::string_view pCurr_Symbol);

// One group of three digits ("125") in words of pLang: "Cento e Vinte e
// Cinco"; "000" and anything that is not three digits give an empty text.
std::string MiniExtenso(std::string_view trio, TOVLanguagesType pLang);

// CasoVerdadeiro when Expressao holds, else CasoFalso.
inline std::string ifs(bool Expressao, std::string_view CasoVerdadeiro,
                       std::string_view CasoFalso) {
  return std::string(Expressao ? CasoVerdadeiro : CasoFalso);
}

}  // namespace core
