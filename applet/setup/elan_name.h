// The ELAN name fields of the LEC and LES pages. A name goes into plconf as
// a value, where "[" or "]" would open or close a section, "#" start a
// comment and a tab end the value, and the reader drops blanks around a
// value; the section writer refuses such a name and it would be lost. The
// record holds 31 characters. So the fields hold at most 31, refuse those
// characters and a leading blank as they are typed, and do not let the user
// leave a name that ends in a blank. Characters beyond the 8-bit Western
// European set the configuration and the driver hold are refused alike.
#pragma once

class zEditBase;

inline constexpr int kElanNameMax = 31;
inline constexpr const char kElanNameRefused[] = "[]#\t";
inline constexpr const char kElanNameNotice[] =
    "The ELAN Name may not contain '[', ']', '#' or a tab, nor begin or end with a blank.";
inline constexpr const char kElanNameCharsetNotice[] =
    "The ELAN Name may hold only characters of the Western European (Latin-1) character set.";

// Every change of the edit's text that brings a refused character or a
// leading blank puts the text back as it was before and says why
// ("Notice"); leaving the field with a trailing blank says why (once for
// that text) and gives the focus back.
void guardElanName(zEditBase* edit);
// False when the name in the edit cannot be stored as it stands (it ends in
// a blank); with tell, the user is told so and the focus goes to the edit.
bool elanNameStorable(zEditBase* edit, bool tell);
