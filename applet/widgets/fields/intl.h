// The international number settings ("intl" profile section): decimal and
// thousands separators, currency symbol and forms. zIntlContext::shared()
// reads the profile once; tests and the setup give the profile through
// setIntlProfile before the first read.
#pragma once
#include <map>
#include <string>

// The profile section stand-in: key -> value; a missing key takes its default.
void setIntlProfile(std::map<std::string, std::string> values);
std::string intlProfileString(const std::string& key, const std::string& fallback);

struct zIntlContext {
  zIntlContext();  // reads the profile now

  static zIntlContext& shared();  // made on first use, lives until exit

  char decimal = '.', thousand = ',';
  char currDecimal = '.', currThousand = ',';
  std::string currency = "$", currCurrency = "$";
  char currDigits = '2';
  bool symbolBefore = true, symbolBlank = false;
  std::string positiveSign, negativeSign = "-";
  int positiveForm = 1;
  int negativeForm = 1;     // 0 parentheses, 1 before, 2 after, 3 before a trailing symbol, 4 after a leading symbol
  bool negBlank = false;    // a blank between a negative amount and its symbol
  bool negSymbolAfter = false;
};
