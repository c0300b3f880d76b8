// The "intl" profile stand-in and the settings read from it.
#include "applet/widgets/fields/intl.h"

namespace {
// A function-local static, so the map exists on first use whatever the order of static
// initialisation.
std::map<std::string, std::string>& profile() {
  static std::map<std::string, std::string> p;
  return p;
}
}  // namespace

void setIntlProfile(std::map<std::string, std::string> values) { profile() = std::move(values); }

std::string intlProfileString(const std::string& key, const std::string& fallback) {
  auto it = profile().find(key);
  return it == profile().end() ? fallback : it->second;
}

zIntlContext::zIntlContext() {
  std::string d = intlProfileString("sDecimal", ".");
  // Each one-character setting takes the first character of its value, and an empty value falls
  // back to the default.
  decimal = currDecimal = d.empty() ? '.' : d[0];
  std::string t = intlProfileString("sThousand", ",");
  thousand = currThousand = t.empty() ? ',' : t[0];
  currency = currCurrency = intlProfileString("sCurrency", "$").substr(0, 9);
  std::string cd = intlProfileString("iCurrDigits", "2");
  currDigits = cd.empty() ? '2' : cd[0];
  std::string cp = intlProfileString("iCurrency", "0");
  char p = cp.empty() ? '0' : cp[0];
  symbolBefore = p == '0' || p == '2';
  symbolBlank = p == '2' || p == '3';
  std::string nc = intlProfileString("iNegCurr", "0");
  char c = nc.empty() ? '0' : nc[0];
  // "10" is tested first because its first character alone would fall to form 1. The ten-form gets
  // no blank and keeps the symbol in front.
  bool ten = nc.size() >= 2 && nc.substr(0, 2) == "10";
  if (ten) negativeForm = 2;
  else if (c == '0' || c == '4') negativeForm = 0;
  else if (c == '3' || c == '7') negativeForm = 2;
  else if (c == '6') negativeForm = 3;
  else if (c == '2') negativeForm = 4;
  else negativeForm = 1;
  negBlank = !ten && (c == '8' || c == '9');
  negSymbolAfter = !ten && c >= '4' && c <= '8';
}

// Built on the first call only, so setIntlProfile calls made after it do not reach it.
zIntlContext& zIntlContext::shared() {
  static zIntlContext ctx;
  return ctx;
}
