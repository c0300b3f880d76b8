// The pictures of the applet's edit fields, one row per kind of field; the
// dialogs name a row, so a picture is written once.
#pragma once

namespace picture {

// "1.2.3.4", each group up to three digits.
inline constexpr const char* kIp = "[0-9](3)'.'[0-9](3)'.'[0-9](3)'.'[0-9](3)";
// Six hexadecimal pairs joined by ":".
inline constexpr const char* kMac =
    "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)";
// The ESI's six pairs, "-" and the selector's pair.
inline constexpr const char* kEsi =
    "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)'-'"
    "[0-9A-Fa-f](2)";
// An ATM network prefix, 13 pairs joined by ":", whose first digit cannot be
// 0 (the Signalling, LEC, LECS and classical-IP pages).
inline constexpr const char* kPrefix =
    "[1-9A-Fa-f][0-9A-Fa-f]':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'"
    "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'"
    "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)";
// The same 13 pairs with any first digit (the ARP-server dialog).
inline constexpr const char* kAnyPrefix =
    "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'"
    "[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'[0-9A-Fa-f](2)':'"
    "[0-9A-Fa-f](2)";
// A fixed-point value with two decimals.
inline constexpr const char* kFixedPoint = "99'.'99";

}  // namespace picture
