// The ELAN name fields of the LEC and LES pages. A name goes into plconf as
// a value, where "[" or "]" would open or close a section and "#" start a
// comment, so the section writer refuses such a name and it would be lost:
// the fields refuse those characters as they are typed.
#pragma once

class zEditBase;

inline constexpr const char kElanNameRefused[] = "[]#";
inline constexpr const char kElanNameNotice[] = "The ELAN Name may not contain '[', ']' or '#'.";

// Every change of the edit's text that brings one of the refused characters
// puts the text back as it was before and says why ("Notice").
void guardElanName(zEditBase* edit);
