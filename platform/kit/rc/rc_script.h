// Reads the subset of resource-script syntax the applet uses (dialogs,
// string tables, RCDATA lists, bitmap and icon references, #define and
// #include of headers) into plain records; a syntax error throws RcError
// naming the file and line.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kitrc {

struct RcError : std::runtime_error {
  RcError(const std::string& file, int line, const std::string& what)
      : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + what) {}
};

struct Item {
  std::string cls;  // window class: "Static", "Button", "Edit", ... or a custom one
  std::string text;
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::uint32_t style = 0;
};

struct Dialog {
  int id = 0;
  std::string caption;
  std::string face = "Helv";
  int points = 8;
  std::uint32_t style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<Item> items;
};

struct FileRef {
  int id = 0;
  int kind = 0;  // 0 bitmap, 1 icon
  std::string path;  // resolved against the script's folder
};

struct Script {
  std::vector<Dialog> dialogs;
  std::map<int, std::string> strings;
  std::map<int, std::string> rcdata;  // raw bytes
  std::vector<FileRef> files;
};

// Parses the script at path; include files are looked up beside it.
Script parseFile(const std::string& path);
// Parses text as if it were the file named name (folder used for includes).
Script parseText(const std::string& text, const std::string& name);

// The style names the scripts may use, with their Windows values.
std::uint32_t styleValue(const std::string& name, bool* found);

}  // namespace kitrc
