// Tests of one kind of value for the form validation: not blank, digits only,
// letters only, e-mail, IPv4, date in the session language, strong password,
// and the Brazilian tax numbers (CPF for people, CNPJ for companies).
#pragma once

#include <optional>
#include <string_view>

namespace toolkit {

enum TOVValidateTypes {
  vtNotBlank = 0,
  vtNumbers,
  vtLetters,
  vtEmail,
  vtIP,
  vtDATE,
  vtTIME,
  vtPASS,
  vtCNPJ,
  vtCPF,
  vtCEP,
};

bool ov_TypeIsValid(TOVValidateTypes pType, std::string_view pContent);

// The two check digits of a CPF (pCpf) or CNPJ: the text's digits, the last
// two checked against the modulo-11 digits of the others.
bool IsValidCpfCnpj(bool pCpf, std::string_view Numero);

// A date written in the session language's short date format (a day count
// from 30/12/1899, as the date fields hold it); nothing when the text is no
// date or the language has no date settings.
std::optional<double> ov_DateOfText(std::string_view text);

}  // namespace toolkit
