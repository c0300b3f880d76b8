// Resource-script reader: a small tokenizer with a preprocessor for #define,
// #include and #ifdef blocks, then one function per statement kind.
// Divisions: style names; tokens; preprocessing; expressions; statements.
#include "platform/kit/rc/rc_script.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kitrc {
namespace {

// ---- style names -------------------------------------------------------
struct StyleName {
  // Spelling that styleValue matches with ==, so a script name must match it exactly, case
  // included; identifiers reach styleValue by their original text, not the upper-cased copy.
  const char* name;
  std::uint32_t value;
};
// Fallback table for names in expressions: symbol() looks in the #define map first, so a header
// that #defines one of these names wins over the value here. The lookup is a linear scan and the
// first entry with that name is used.
constexpr StyleName kStyles[] = {
    {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000u}, {"WS_CHILD", 0x40000000u},
    {"WS_MINIMIZE", 0x20000000u}, {"WS_VISIBLE", 0x10000000u}, {"WS_DISABLED", 0x08000000u},
    {"WS_CLIPSIBLINGS", 0x04000000u}, {"WS_CLIPCHILDREN", 0x02000000u},
    {"WS_MAXIMIZE", 0x01000000u}, {"WS_CAPTION", 0x00C00000u}, {"WS_BORDER", 0x00800000u},
    {"WS_DLGFRAME", 0x00400000u}, {"WS_VSCROLL", 0x00200000u}, {"WS_HSCROLL", 0x00100000u},
    {"WS_SYSMENU", 0x00080000u}, {"WS_THICKFRAME", 0x00040000u}, {"WS_GROUP", 0x00020000u},
    {"WS_TABSTOP", 0x00010000u}, {"WS_MINIMIZEBOX", 0x00020000u},
    {"WS_MAXIMIZEBOX", 0x00010000u}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000u},
    {"WS_POPUPWINDOW", 0x80880000u}, {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4},
    {"WS_EX_TOPMOST", 0x8}, {"WS_EX_ACCEPTFILES", 0x10}, {"WS_EX_TRANSPARENT", 0x20},
    {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_WINDOWEDGE", 0x100}, {"WS_EX_CLIENTEDGE", 0x200},
    {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_CONTROLPARENT", 0x10000},
    {"WS_EX_STATICEDGE", 0x20000},
    {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
    {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200},
    {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800}, {"DS_CENTERMOUSE", 0x1000},
    {"DS_CONTEXTHELP", 0x2000},
    {"ES_LEFT", 0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4},
    {"ES_UPPERCASE", 0x8}, {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20},
    {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80}, {"ES_NOHIDESEL", 0x100},
    {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
    {"ES_NUMBER", 0x2000},
    {"BS_PUSHBUTTON", 0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3}, {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7}, {"BS_USERBUTTON", 0x8},
    {"BS_AUTORADIOBUTTON", 0x9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20},
    {"BS_TEXT", 0}, {"BS_ICON", 0x40}, {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100},
    {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300}, {"BS_TOP", 0x400}, {"BS_BOTTOM", 0x800},
    {"BS_VCENTER", 0xC00}, {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000},
    {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
    {"SS_LEFT", 0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3},
    {"SS_BLACKRECT", 0x4}, {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6},
    {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8}, {"SS_WHITEFRAME", 0x9},
    {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_BITMAP", 0xE},
    {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
    {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200},
    {"SS_SUNKEN", 0x1000},
    {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3},
    {"CBS_OWNERDRAWFIXED", 0x10}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80},
    {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400},
    {"CBS_DISABLENOSCROLL", 0x800},
    {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4}, {"LBS_MULTIPLESEL", 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_HASSTRINGS", 0x40}, {"LBS_USETABSTOPS", 0x80},
    {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
    {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800},
    {"LBS_DISABLENOSCROLL", 0x1000}, {"LBS_STANDARD", 0xA00003u},
    {"SBS_HORZ", 0}, {"SBS_VERT", 0x1}, {"TCS_TABS", 0}, {"TCS_MULTILINE", 0x200},
    // The dialog ids that windows.h gives every script.
    {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5},
    {"IDYES", 6}, {"IDNO", 7}, {"IDHELP", 9}, {"IDC_STATIC", 0xFFFFFFFFu},
};

// Memory options that only meant something to 16-bit Windows.
constexpr const char* kMemoryOptions[] = {"DISCARDABLE", "MOVEABLE", "PURE",  "PRELOAD",
                                          "LOADONCALL",  "FIXED",    "IMPURE", "SHARED",
                                          "NONSHARED"};

// Statement forms of dialog items: keyword, class, default style, whether
// the item carries a text.
struct ItemForm {
  // Compared with the upper-cased statement word in item(), so every keyword here is written in
  // upper case.
  const char* keyword;
  const char* cls;
  // Default style; item() ORs kChildVisible into it, and a style expression after the rectangle
  // adds more bits or, through NOT, removes them.
  std::uint32_t style;
  // When true, the statement starts with a text (or a number, through textOrId) and a comma before
  // the id.
  bool hasText;
};
// Same values as WS_TABSTOP, WS_GROUP and WS_BORDER in kStyles, usable inside the constexpr table
// below.
constexpr std::uint32_t kTab = 0x00010000u, kGroup = 0x00020000u, kBorder = 0x00800000u;
// Searched in order with find_if by item(). For example, "EDITTEXT 101, 5, 5, 80, 12" matches the
// EDITTEXT row: class Edit, no text, style kBorder | kTab | kChildVisible.
constexpr ItemForm kItemForms[] = {
    {"LTEXT", "Static", 0x0 | kGroup, true},
    {"RTEXT", "Static", 0x2 | kGroup, true},
    {"CTEXT", "Static", 0x1 | kGroup, true},
    {"PUSHBUTTON", "Button", 0x0 | kTab, true},
    {"DEFPUSHBUTTON", "Button", 0x1 | kTab, true},
    {"CHECKBOX", "Button", 0x2 | kTab, true},
    {"AUTOCHECKBOX", "Button", 0x3 | kTab, true},
    {"STATE3", "Button", 0x5 | kTab, true},
    {"AUTO3STATE", "Button", 0x6 | kTab, true},
    {"RADIOBUTTON", "Button", 0x4, true},
    {"AUTORADIOBUTTON", "Button", 0x9, true},
    {"GROUPBOX", "Button", 0x7, true},
    {"EDITTEXT", "Edit", 0x0 | kBorder | kTab, false},
    {"COMBOBOX", "ComboBox", 0x1 | kTab, false},
    {"LISTBOX", "ListBox", 0x1 | kBorder, false},
    {"SCROLLBAR", "ScrollBar", 0x0, false},
};
// WS_CHILD | WS_VISIBLE (0x40000000 | 0x10000000). It is ORed into every control before NOT bits
// are masked off, so "NOT WS_VISIBLE" can still hide a CONTROL or a form item.
constexpr std::uint32_t kChildVisible = 0x50000000u;

// ---- tokens ------------------------------------------------------------
enum class Tok { End, Ident, Number, String, Punct };
// One lexed unit; a default-built Token has kind End, which is what peek() hands out past the last
// token.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier (upper-cased copy in upper), string value, punctuation
  // Filled for identifiers only; keyword and option tests use it, so "begin" and "BEGIN" match
  // alike, while #define and style lookups use text.
  std::string upper;
  // Parsed with stoll base 0, so "0x10" gives 16, "010" gives 8 and "10" gives 10.
  std::int64_t number = 0;
  bool wide = false;  // a number written with an L suffix
  // Line within the file named at the same index of Reader::tokenFiles.
  int line = 0;
};

// The argument is taken by value and the changed copy returned; the unsigned char cast keeps bytes
// above 127 valid for toupper.
std::string upperOf(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Preprocesses and lexes line by line in one pass, leaving tokens, tokenFiles and defines for
// Parser to read after feed returns.
class Reader {
 public:
  Reader(std::string file) : file_(std::move(file)) {}

  // Preprocesses and tokenizes one source text (recursively for #include).
  void feed(const std::string& text, const std::string& name, int depth) {
    // Limits #include nesting to 16 levels, which also ends a header that includes itself; the
    // error names the file about to be read.
    if (depth > 16) throw RcError(name, 1, "includes nested too deeply");
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // A std::vector<bool> used as a stack, pushed by #if/#ifdef/#ifndef and popped by #endif; each
    // feed call has its own, so every file must close its own blocks.
    std::vector<bool> active;  // one entry per open #if block
    bool inComment = false;
    // True only when every open block is true; with no open block all_of over the empty range is
    // true.
    auto live = [&] { return std::all_of(active.begin(), active.end(), [](bool b) { return b; }); };
    while (std::getline(in, line)) {
      ++lineNo;
      // Drops a trailing CR, so CRLF scripts lex the same as LF ones.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // For a blank line find_first_not_of returns npos; clamping to size makes substr return an
      // empty string instead of throwing.
      std::string trimmed = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
      // Directives count only at the start of a trimmed line outside a block comment. They are
      // handled even in false blocks, so nested #ifdef/#endif stay balanced there.
      if (!inComment && !trimmed.empty() && trimmed[0] == '#') {
        directive(trimmed, name, lineNo, active, live(), depth);
        continue;
      }
      // Lines in a false block are never lexed.
      if (!live()) continue;
      lex(line, name, lineNo, inComment);
    }
    if (!active.empty()) throw RcError(name, lineNo, "#if without #endif");
  }

  // Tokens in source order; sub-readers for included headers leave theirs empty.
  std::vector<Token> tokens;
  // Symbol to raw replacement text; copied into each include sub-reader and copied back
  // afterwards.
  std::map<std::string, std::string> defines;
  std::vector<std::string> tokenFiles;  // the file of each token

 private:
  // Conditional directives come first and run whatever live is; every other directive returns
  // early inside a false block.
  void directive(const std::string& d, const std::string& name, int lineNo, std::vector<bool>& active,
                 bool live, int depth) {
    std::istringstream s(d.substr(1));
    std::string word;
    s >> word;
    if (word == "ifdef" || word == "ifndef") {
      std::string sym;
      s >> sym;
      bool has = defines.count(sym) > 0;
      // Pushed even inside a false block; live() stays false there because all_of sees the outer
      // false entry.
      active.push_back(word == "ifdef" ? has : !has);
    } else if (word == "if") {
      active.push_back(true);  // the scripts use #if only around editor-only blocks we keep
    } else if (word == "else") {
      if (active.empty()) throw RcError(name, lineNo, "#else without #if");
      // Flips only the innermost block; a second #else flips it back.
      active.back() = !active.back();
    } else if (word == "endif") {
      if (active.empty()) throw RcError(name, lineNo, "#endif without #if");
      active.pop_back();
    } else if (!live) {
      return;
    } else if (word == "define") {
      std::string sym, rest;
      s >> sym;
      // Everything after the symbol, with a trailing // comment cut and both ends trimmed:
      // "#define IDD_MAIN  101 // main" stores "101". A repeated #define replaces the earlier
      // text.
      std::getline(s, rest);
      auto cut = rest.find("//");
      if (cut != std::string::npos) rest.resize(cut);
      rest.erase(0, std::min(rest.find_first_not_of(" \t"), rest.size()));
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
      defines[sym] = rest;
    } else if (word == "include") {
      std::string rest;
      std::getline(s, rest);
      // Opening and closing delimiters: the first quote or '<' and the last quote or '>'; the file
      // name is what lies between.
      auto a = rest.find_first_of("\"<");
      auto b = rest.find_last_of("\">");
      if (a == std::string::npos || b == std::string::npos || b <= a)
        throw RcError(name, lineNo, "bad #include");
      std::string inc = rest.substr(a + 1, b - a - 1);
      // Resolved against the directory of the including file, not the working directory; there is
      // no search path.
      auto path = std::filesystem::path(name).parent_path() / inc;
      std::ifstream f(path);
      if (!f) {
        if (rest[a] == '<') return;  // system headers (windows.h) are not needed here
        throw RcError(name, lineNo, "cannot open include file \"" + inc + "\"");
      }
      std::stringstream buf;
      buf << f.rdbuf();
      // Headers contribute their #defines only; their C text is skipped.
      Reader sub(path.string());
      // The header starts with a copy of the current defines, so its #ifdef tests see them, and
      // its #define/#undef results replace ours once it is read.
      sub.defines = defines;
      // Makes lex a no-op, so header C text adds no tokens; only directives take effect.
      sub.headerOnly_ = true;
      sub.feed(buf.str(), path.string(), depth + 1);
      defines = sub.defines;
    } else if (word == "undef") {
      std::string sym;
      s >> sym;
      // Erasing a name that was never defined does nothing.
      defines.erase(sym);
    } else if (word == "pragma" || word == "error" || word == "line") {
      // nothing to do for a resource table
    } else {
      // Reached only in live code; unknown directives inside false blocks returned above.
      throw RcError(name, lineNo, "unknown directive #" + word);
    }
  }

  void lex(const std::string& line, const std::string& name, int lineNo, bool& inComment) {
    if (headerOnly_) return;
    size_t i = 0;
    while (i < line.size()) {
      if (inComment) {
        auto e = line.find("*/", i);
        if (e == std::string::npos) return;
        i = e + 2;
        inComment = false;
        continue;
      }
      char c = line[i];
      if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
      if (line.compare(i, 2, "//") == 0) return;
      if (line.compare(i, 2, "/*") == 0) { inComment = true; i += 2; continue; }
      Token t;
      t.line = lineNo;
      // An identifier starts with a letter or '_' and continues with letters, digits and '_'.
      if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t j = i;
        while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
        t.kind = Tok::Ident;
        t.text = line.substr(i, j - i);
        t.upper = upperOf(t.text);
        i = j;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        // Takes every alphanumeric character, so "0x1F" and "10L" are one literal. Suffix letters
        // are then stripped from the end: "10UL" gives "10" with wide set. A literal like "12ab"
        // fails the used check and is reported as a bad number.
        size_t j = i;
        while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j]))) ++j;
        std::string lit = line.substr(i, j - i);
        bool hex = lit.size() > 1 && (lit[1] == 'x' || lit[1] == 'X');
        while (!lit.empty() && (lit.back() == 'L' || lit.back() == 'l' || lit.back() == 'U' || lit.back() == 'u')) {
          if (lit.back() == 'L' || lit.back() == 'l') t.wide = true;
          lit.pop_back();
        }
        (void)hex;
        try {
          size_t used = 0;
          // An out-of-range value also throws and lands in the same error, which quotes the
          // literal as written, suffix included.
          t.number = std::stoll(lit, &used, 0);
          if (used != lit.size()) throw std::invalid_argument(lit);
        } catch (const std::exception&) {
          throw RcError(name, lineNo, "bad number \"" + line.substr(i, j - i) + "\"");
        }
        t.kind = Tok::Number;
        i = j;
      } else if (c == '"') {
        t.kind = Tok::String;
        ++i;
        for (;;) {
          if (i >= line.size()) throw RcError(name, lineNo, "unterminated string");
          char d = line[i++];
          if (d == '"') {
            if (i < line.size() && line[i] == '"') { t.text += '"'; ++i; continue; }
            break;
          }
          if (d != '\\') { t.text += d; continue; }
          if (i >= line.size()) throw RcError(name, lineNo, "unterminated string");
          char e = line[i++];
          switch (e) {
            case 'n': t.text += '\n'; break;
            case 't': t.text += '\t'; break;
            case 'r': t.text += '\r'; break;
            case 'a': t.text += '\a'; break;
            case '\\': t.text += '\\'; break;
            case '"': t.text += '"'; break;
            // At most two hex digits are read: "\x4F5" gives the byte 0x4F followed by '5'.
            case 'x': {
              int v = 0, n = 0;
              while (n < 2 && i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
                v = v * 16 + std::stoi(std::string(1, line[i++]), nullptr, 16);
                ++n;
              }
              t.text += static_cast<char>(v);
              break;
            }
            default:
              // Up to three octal digits: "\101" gives 65.
              if (e >= '0' && e <= '7') {
                int v = e - '0', n = 1;
                while (n < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') v = v * 8 + (line[i++] - '0'), ++n;
                t.text += static_cast<char>(v);
              } else {
                // Any other escaped character stands for itself: "\q" gives 'q'.
                t.text += e;
              }
          }
        }
      } else if (std::string(",|()+-{}~").find(c) != std::string::npos) {
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        ++i;
      } else {
        throw RcError(name, lineNo, std::string("unexpected character '") + c + "'");
      }
      // tokens and tokenFiles grow together, so an index into one is valid in the other; Parser
      // relies on this for error positions.
      tokens.push_back(std::move(t));
      tokenFiles.push_back(name);
    }
  }

  std::string file_;
  bool headerOnly_ = false;
};

// ---- statements --------------------------------------------------------
class Parser {
 public:
  // baseDir is the directory BITMAP and ICON file names are resolved against.
  Parser(Reader& r, std::string baseDir) : r_(r), dir_(std::move(baseDir)) {}

  // Reads statements until the tokens run out; any error throws RcError, so a script that fails
  // yields no Script at all.
  Script run() {
    Script out;
    while (!atEnd()) statement(out);
    return out;
  }

 private:
  bool atEnd() const { return pos_ >= r_.tokens.size(); }
  // Past the end it returns a static End token, so callers can test kind without a bounds check.
  const Token& peek(size_t ahead = 0) const {
    static const Token end;
    return pos_ + ahead < r_.tokens.size() ? r_.tokens[pos_ + ahead] : end;
  }
  [[noreturn]] void fail(const std::string& what) const {
    size_t at = std::min(pos_, r_.tokens.size() - (r_.tokens.empty() ? 0 : 1));
    int line = r_.tokens.empty() ? 1 : r_.tokens[at].line;
    std::string file = r_.tokens.empty() ? std::string("?") : r_.tokenFiles[at];
    if (pos_ >= r_.tokens.size()) throw RcError(file, line, what + " at end of file");
    throw RcError(file, line, what);
  }
  // Something missing is blamed on the line it is missing from: the line of
  // the last token read when the next one starts a new line.
  [[noreturn]] void failMissing(const std::string& what) const {
    if (pos_ > 0 && pos_ <= r_.tokens.size() &&
        (pos_ == r_.tokens.size() || r_.tokens[pos_].line != r_.tokens[pos_ - 1].line ||
         r_.tokenFiles[pos_] != r_.tokenFiles[pos_ - 1]))
      throw RcError(r_.tokenFiles[pos_ - 1], r_.tokens[pos_ - 1].line, what);
    fail(what);
  }
  Token next() {
    // Reading past the end blames the line of the last token.
    if (atEnd()) failMissing("unexpected end of file");
    return r_.tokens[pos_++];
  }
  bool isPunct(const char* p, size_t ahead = 0) const {
    return peek(ahead).kind == Tok::Punct && peek(ahead).text == p;
  }
  bool isWord(const char* w) const { return peek().kind == Tok::Ident && peek().upper == w; }
  void expectComma() {
    if (!isPunct(",")) failMissing("expected ','");
    ++pos_;
  }
  void optionalComma() {
    if (isPunct(",")) ++pos_;
  }
  // BEGIN/END and braces are interchangeable, even within one block.
  bool isBegin() const { return isWord("BEGIN") || isPunct("{"); }
  bool isEndBlock() const { return isWord("END") || isPunct("}"); }
  void expectBegin() {
    if (!isBegin()) fail("expected BEGIN");
    ++pos_;
  }
  std::string expectString() {
    if (peek().kind != Tok::String) failMissing("expected a string");
    return next().text;
  }
  // Skips any number of these words, in any order and any case.
  void skipMemoryOptions() {
    while (peek().kind == Tok::Ident &&
           std::any_of(std::begin(kMemoryOptions), std::end(kMemoryOptions),
                       [&](const char* m) { return peek().upper == m; }))
      ++pos_;
  }

  // Numbers: terms joined by |, + and -, a term optionally under NOT or ~.
  std::int64_t expr() {
    // All operators have equal precedence and group left to right: "1 + 2 | 4" gives (1 + 2) | 4 =
    // 7.
    std::int64_t v = term();
    for (;;) {
      if (isPunct("|")) { ++pos_; v |= term(); }
      else if (isPunct("+")) { ++pos_; v += term(); }
      else if (isPunct("-") && !isPunct(",", 1)) { ++pos_; v -= term(); }
      else return v;
    }
  }
  std::int64_t term() {
    // NOT and ~ both mean "clear these bits": the value is ORed into notMask_ and the term counts
    // as 0. "WS_CHILD | NOT WS_VISIBLE" returns WS_CHILD and leaves WS_VISIBLE in notMask_, and
    // the caller masks it away after adding default bits.
    if (isWord("NOT") || isPunct("~")) {
      ++pos_;
      // "NOT X" clears bits; callers see it as a value to AND away.
      notMask_ |= static_cast<std::uint32_t>(primary());
      return 0;
    }
    return primary();
  }
  std::int64_t primary() {
    const Token& t = peek();
    if (t.kind == Tok::Number) return next().number;
    // Unary minus recurses, so "--3" gives 3.
    if (isPunct("-")) { ++pos_; return -primary(); }
    if (isPunct("(")) {
      ++pos_;
      std::int64_t v = expr();
      if (!isPunct(")")) failMissing("expected ')'");
      ++pos_;
      return v;
    }
    if (t.kind == Tok::Ident) {
      std::string name = t.text;
      std::int64_t v = symbol(name, 0);  // errors point at the name itself
      ++pos_;
      return v;
    }
    failMissing("expected a number");
  }
  // A #define's text has its own small grammar: parentheses are dropped, the text is split on '|'
  // only, and each part is a number or another name resolved recursively. "#define MYSTYLE
  // (WS_CHILD | 0x10L)" gives 0x40000000 | 0x10. The result is kept to 32 bits.
  std::int64_t symbol(const std::string& name, int depth) {
    // Bounds recursion, so "#define A A" fails after 17 levels.
    if (depth > 16) fail("#define of " + name + " refers to itself");
    auto d = r_.defines.find(name);
    if (d != r_.defines.end()) {
      std::string v = d->second;
      v.erase(std::remove(v.begin(), v.end(), '('), v.end());
      v.erase(std::remove(v.begin(), v.end(), ')'), v.end());
      std::uint32_t acc = 0;
      std::istringstream parts(v);
      std::string part;
      while (std::getline(parts, part, '|')) {
        part.erase(0, std::min(part.find_first_not_of(" \t"), part.size()));
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.pop_back();
        // A suffix letter is dropped only when a hex digit comes before it: "0x10L" becomes
        // "0x10".
        while (!part.empty() && (part.back() == 'L' || part.back() == 'l' || part.back() == 'U' || part.back() == 'u') &&
               part.size() > 1 && std::isxdigit(static_cast<unsigned char>(part[part.size() - 2])))
          part.pop_back();
        if (part.empty()) continue;
        // A part starting with a digit or '-' is numeric: "-1" gives 0xFFFFFFFF after the 32-bit
        // cast.
        if (std::isdigit(static_cast<unsigned char>(part[0])) || part[0] == '-') {
          try {
            acc |= static_cast<std::uint32_t>(std::stoll(part, nullptr, 0));
          } catch (const std::exception&) {
            fail("#define of " + name + " is not a number");
          }
        } else {
          acc |= static_cast<std::uint32_t>(symbol(part, depth + 1));
        }
      }
      return acc;
    }
    // Names with no #define fall back to kStyles.
    bool found = false;
    std::uint32_t v = styleValue(name, &found);
    if (!found) fail("unknown identifier " + name);
    return v;
  }
  // Clears notMask_ first, so only this expression's NOT terms are left there for the caller to
  // apply.
  std::uint32_t styleExpr() {
    notMask_ = 0;
    std::uint32_t v = static_cast<std::uint32_t>(expr());
    return v;
  }
  // A full expression cut to int, so coordinates and ids may be written like "IDC_BASE + 2".
  int number() { return static_cast<int>(expr()); }

  void statement(Script& out) {
    const Token& t = peek();
    if (t.kind == Tok::Ident && t.upper == "STRINGTABLE") {
      ++pos_;
      stringTable(out);
      return;
    }
    // Language and sublanguage are parsed and discarded.
    if (t.kind == Tok::Ident && t.upper == "LANGUAGE") {
      ++pos_;
      number();
      expectComma();
      number();
      return;
    }
    // Every other statement is "id TYPE ...".
    if (t.kind != Tok::Number && t.kind != Tok::Ident) fail("expected a resource statement");
    // When an undefined name is not followed by an identifier, the error names the unknown
    // identifier instead of the missing type.
    if (t.kind == Tok::Ident && r_.defines.count(t.text) == 0 && !(peek(1).kind == Tok::Ident))
      fail("unknown identifier " + t.text);
    if (peek(1).kind != Tok::Ident) fail("expected a resource type after the id");
    std::string type = peek(1).upper;
    // These types are skipped whole: id and type are consumed and skipBlock discards everything
    // through the matching END. No output is produced, and an id name here is never checked
    // against the defines.
    if (type == "TEXTINCLUDE" || type == "DESIGNINFO" || type == "GUIDELINES" || type == "VERSIONINFO" ||
        type == "MENU" || type == "ACCELERATORS") {
      pos_ += 2;
      skipBlock();
      return;
    }
    // The id is read before the type token, which is consumed next.
    int id = idValue();
    ++pos_;  // the type
    if (type == "DIALOG" || type == "DIALOGEX") dialog(out, id, type == "DIALOGEX");
    else if (type == "RCDATA") rcdata(out, id);
    else if (type == "BITMAP" || type == "ICON") fileRef(out, id, type == "ICON" ? 1 : 0);
    else { --pos_; fail("unsupported resource type " + peek().text); }
  }
  // Accepts a literal or a #define name; names that exist only in kStyles, such as IDOK, are
  // rejected here although expressions accept them.
  int idValue() {
    const Token& t = peek();
    if (t.kind == Tok::Number) return static_cast<int>(next().number);
    std::string name = next().text;
    if (!r_.defines.count(name)) { --pos_; fail("unknown identifier " + name); }
    return static_cast<int>(symbol(name, 0));
  }
  // Skips header tokens up to the first BEGIN or '{', then counts nested BEGIN/END pairs and stops
  // after the matching END. With no BEGIN it consumes the rest of the file.
  void skipBlock() {
    while (!atEnd() && !isBegin()) ++pos_;
    if (atEnd()) return;
    int depth = 0;
    do {
      if (isBegin()) ++depth;
      else if (isEndBlock()) --depth;
      ++pos_;
    } while (depth > 0 && !atEnd());
  }

  // Entries are an id expression, an optional comma and a string, up to END or '}'.
  void stringTable(Script& out) {
    skipMemoryOptions();
    expectBegin();
    while (!isEndBlock()) {
      int id = number();
      optionalComma();
      std::string s = expectString();
      out.strings[id] = s;
    }
    ++pos_;
  }

  // Strings add their bytes with no terminator. Numbers are written little-endian: 0x1234 gives
  // 0x34, 0x12, and 5L gives four bytes. The width comes from the first token of the expression
  // only, so "1 | 2L" takes two bytes.
  void rcdata(Script& out, int id) {
    skipMemoryOptions();
    expectBegin();
    std::string bytes;
    while (!isEndBlock()) {
      if (peek().kind == Tok::String) {
        bytes += next().text;
      } else {
        // A literal with an L suffix is a 32-bit value; plain ones are 16-bit.
        bool wide = peek().kind == Tok::Number && peek().wide;
        std::int64_t v = expr();
        int n = wide ? 4 : 2;
        for (int k = 0; k < n; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xFF);
      }
      optionalComma();
    }
    ++pos_;
    out.rcdata[id] = bytes;
  }

  // Backslashes become slashes before the name is joined to baseDir, and the file must exist when
  // parsed; the error then points at the string token.
  void fileRef(Script& out, int id, int kind) {
    skipMemoryOptions();
    std::string file = expectString();
    std::replace(file.begin(), file.end(), '\\', '/');
    auto path = std::filesystem::path(dir_) / file;
    if (!std::filesystem::exists(path)) { --pos_; fail("cannot find file \"" + file + "\""); }
    out.files.push_back({id, kind, path.string()});
  }

  // After the rectangle come options up to BEGIN, then items up to END. In DIALOGEX the optional
  // fifth number is read and dropped.
  void dialog(Script& out, int id, bool ex) {
    Dialog d;
    d.id = id;
    skipMemoryOptions();
    d.x = number(); expectComma();
    d.y = number(); expectComma();
    d.cx = number(); expectComma();
    d.cy = number();
    if (ex && isPunct(",")) { ++pos_; number(); }
    d.style = 0x80880000u;  // WS_POPUP | WS_BORDER | WS_SYSMENU when no STYLE is given
    while (!isBegin()) {
      if (peek().kind != Tok::Ident) fail("expected a dialog option or BEGIN");
      std::string opt = next().upper;
      // STYLE replaces the default wholesale, minus any NOT bits; with several STYLE options the
      // last one counts.
      if (opt == "STYLE") { d.style = styleExpr() & ~notMask_; }
      else if (opt == "EXSTYLE") { styleExpr(); }
      else if (opt == "CAPTION") { d.caption = expectString(); }
      else if (opt == "FONT") {
        d.points = number();
        expectComma();
        d.face = expectString();
        // Any numbers after the face name are read and dropped.
        while (isPunct(",")) { ++pos_; number(); }
      }
      else if (opt == "MENU" || opt == "CLASS") { next(); }
      else if (opt == "LANGUAGE") { number(); expectComma(); number(); }
      else if (opt == "CHARACTERISTICS" || opt == "VERSION") { number(); }
      else { --pos_; fail("unknown dialog option " + peek().text); }
    }
    ++pos_;
    while (!isEndBlock()) d.items.push_back(item(ex));
    ++pos_;
    out.dialogs.push_back(std::move(d));
  }

  Item item(bool ex) {
    if (peek().kind != Tok::Ident) fail("expected a control statement");
    std::string kw = peek().upper;
    Item it;
    if (kw == "CONTROL") {
      ++pos_;
      // CONTROL order: text, id, class, style, rectangle, then up to two trailing expressions.
      it.text = textOrId();
      expectComma();
      it.id = number();
      expectComma();
      if (peek().kind == Tok::String) it.cls = next().text;
      else if (peek().kind == Tok::Ident) it.cls = className(next().upper);
      else fail("expected a class name");
      expectComma();
      std::uint32_t style = styleExpr();
      it.style = (style | kChildVisible) & ~notMask_;
      expectComma();
      rect(it);
      trailing(ex);
      return it;
    }
    if (kw == "ICON") {
      ++pos_;
      it.text = textOrId();
      expectComma();
      it.id = number();
      expectComma();
      it.x = number(); expectComma();
      it.y = number();
      it.cls = "Static";
      // SS_ICON on a Static; width and height are read only when a comma follows y.
      it.style = kChildVisible | 0x3;
      if (isPunct(",")) { ++pos_; it.cx = number(); expectComma(); it.cy = number(); }
      trailing(ex);
      return it;
    }
    auto form = std::find_if(std::begin(kItemForms), std::end(kItemForms),
                             [&](const ItemForm& f) { return kw == f.keyword; });
    if (form == std::end(kItemForms)) fail("unknown control statement " + peek().text);
    ++pos_;
    it.cls = form->cls;
    // For example "LTEXT "Name:", -1, 5, 5, 40, 8" gives text "Name:", id -1 and class Static.
    if (form->hasText) {
      it.text = textOrId();
      expectComma();
    }
    it.id = number();
    expectComma();
    rect(it);
    it.style = form->style | kChildVisible;
    // The style after the rectangle is ORed onto the form's default, and NOT terms can clear
    // default bits: a trailing "NOT WS_TABSTOP" on a PUSHBUTTON drops kTab. Trailing expressions
    // are read only after such a style.
    if (isPunct(",")) {
      ++pos_;
      std::uint32_t s = styleExpr();
      it.style = (it.style | s) & ~notMask_;
      trailing(ex);
    }
    return it;
  }
  // A number in place of text is stored as its decimal string.
  std::string textOrId() {
    if (peek().kind == Tok::String) return next().text;
    return std::to_string(number());
  }
  void rect(Item& it) {
    it.x = number(); expectComma();
    it.y = number(); expectComma();
    it.cx = number(); expectComma();
    it.cy = number();
  }
  // Reads at most two comma-led expressions and discards them, in DIALOG and DIALOGEX alike.
  void trailing(bool ex) {
    // extended style and (DIALOGEX) help id
    for (int n = 0; n < 2 && isPunct(","); ++n) { ++pos_; styleExpr(); }
    (void)ex;
  }
  // Names not in the table come back upper-cased: "msctls_progress32" gives "MSCTLS_PROGRESS32".
  static std::string className(const std::string& upper) {
    static const std::pair<const char*, const char*> names[] = {
        {"BUTTON", "Button"}, {"EDIT", "Edit"}, {"STATIC", "Static"}, {"LISTBOX", "ListBox"},
        {"COMBOBOX", "ComboBox"}, {"SCROLLBAR", "ScrollBar"}};
    for (auto& [u, n] : names)
      if (upper == u) return n;
    return upper;
  }

  Reader& r_;
  std::string dir_;
  size_t pos_ = 0;
  // Bits named by NOT terms in the style expression last parsed by styleExpr.
  std::uint32_t notMask_ = 0;
};

}  // namespace

// Linear, case-sensitive scan. *found is set on both paths, so a caller can tell WS_OVERLAPPED,
// whose value is 0, from an unknown name; found must point to a bool.
std::uint32_t styleValue(const std::string& name, bool* found) {
  for (const auto& s : kStyles)
    if (name == s.name) {
      *found = true;
      return s.value;
    }
  *found = false;
  return 0;
}

// Two phases: the whole text is preprocessed and lexed, then parsed. name labels errors and gives
// the directory for #include and for file references.
Script parseText(const std::string& text, const std::string& name) {
  Reader r(name);
  r.feed(text, name, 0);
  Parser p(r, std::filesystem::path(name).parent_path().string());
  return p.run();
}

Script parseFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw RcError(path, 0, "cannot open file");
  std::stringstream buf;
  buf << f.rdbuf();
  return parseText(buf.str(), path);
}

}  // namespace kitrc
