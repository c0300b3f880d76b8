// The formatter interface of the formatted edit fields: a formatter turns
// keystrokes into a new shown text and selection, validates the shown text
// and turns it into the stored form. GUI-free; the fields route through it.
#pragma once
#include <cstdint>
#include <string>

// Style bits shared by the fields and their formatters.
enum : std::uint32_t {
  FMT_EMPTY_OK = 0x100,        // an empty field is valid
  FMT_UPPER = 0x4000,          // mask positions store letters in upper case
  FMT_LOWER = 0x8000,          // ... in lower case (applied before upper)
  FMT_NO_LITERALS = 0x40000,   // the stored text leaves out the literals
  FMT_ALL_FILLED = 0x80000,    // every input position must be filled
  FMT_PLACEHOLDERS = 0x200000, // empty input positions show their placeholder
};

// Answers of format().
enum : int { FMT_REFUSED = 0, FMT_DEFAULT = 1, FMT_DONE = 2 };

constexpr char FMT_BACKSPACE = '\b';

class zFormatter {
 public:
  explicit zFormatter(std::uint32_t style) : style(style) {}
  virtual ~zFormatter() = default;
  // One keystroke or a typed text at the selection [selStart, selEnd).
  // Backspace is FMT_BACKSPACE with length 1, delete the same with length 2.
  virtual int format(std::string& text, const char* input, int length, int& selStart, int& selEnd) = 0;
  // selStart is where checking begins; on invalid it is the offending place.
  virtual bool validate(const std::string& text, int& selStart, int& selEnd) = 0;
  virtual bool store(std::string& /*text*/, std::uint32_t /*style*/) { return true; }
  virtual int firstInputPosition(const std::string& /*text*/) { return 0; }

  std::uint32_t style;
};
