// Scenario loading: the JSON format of sim/README.md into the model. Field
// names are tables walked by the loaders; a bad field throws with its path.
#include "sim/scenario.h"
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>
#include "dai/dai_records.h"

namespace sim {
namespace {
using nlohmann::json;

// Every error message starts with this prefix; within strips it from an inner message before
// adding its path, so the prefix appears once.
constexpr const char* kPrefix = "scenario: ";
[[noreturn]] void fail(const std::string& what) { throw ScenarioError(kPrefix + what); }

// Runs a loader of one list entry so that what it refuses is named with the
// entry's path ("adapters[0].lecs[1]: ...").
template <class Load>
void within(const std::string& path, Load load) {
  // Example: "scenario: unit out of range 0..15" raised while loading lecs[1] of adapters[0]
  // becomes "scenario: adapters[0]: lecs[1]: unit out of range 0..15". A library exception, such
  // as a type mismatch in get, is wrapped the same way.
  try {
    load();
  } catch (const ScenarioError& e) {
    const std::string why = e.what();
    // rfind with position 0 only matches at the start, so this is a starts-with test.
    fail(path + ": " + why.substr(why.rfind(kPrefix, 0) == 0 ? std::strlen(kPrefix) : 0));
  } catch (const json::exception& e) {
    fail(path + ": " + e.what());
  }
}

// Two hex digits make one byte, high nibble first. want 0 accepts any length; any other want
// requires exactly that many bytes. Example: "00:1A-2b" gives 0x00, 0x1A, 0x2B.
std::vector<std::uint8_t> parseHex(const std::string& text, std::size_t want, const char* what) {
  std::vector<std::uint8_t> out;
  int hi = -1;
  for (char c : text) {
    // Separators are skipped wherever they occur, even between the two digits of a byte: "0:0" is
    // the single byte 0x00.
    if (c == ':' || c == '.' || c == '-' || c == ' ') continue;
    int v = (c >= '0' && c <= '9') ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (v < 0) fail(std::string("bad ") + what + " \"" + text + "\"");
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  // A leftover digit (an odd count) or the wrong byte count rejects the whole text, quoting it as
  // given.
  if (hi >= 0 || (want && out.size() != want))
    fail(std::string("bad ") + what + " \"" + text + "\"");
  return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> fixedHex(const std::string& text, const char* what) {
  // parseHex has already insisted on exactly N bytes, so the copy always fills the array.
  auto v = parseHex(text, N, what);
  std::array<std::uint8_t, N> a{};
  std::copy(v.begin(), v.end(), a.begin());
  return a;
}

// A list or object member, or an empty one; never a temporary.
const json& member(const json& j, const char* key) {
  // Missing members are served from statics, so callers can bind a reference or range-for over the
  // result without holding a temporary. "mib" gets an empty object, since it is read with items();
  // the rest get an empty list.
  static const json empty = json::array();
  static const json none = json::object();
  if (!j.contains(key)) return std::string(key) == "mib" ? none : empty;
  // The const operator[] is reached only after contains has found the key.
  return j[key];
}

// An integer field that must fit its field's type.
template <class T>
T num(const json& j, const char* key, long long dflt) {
  if (!j.contains(key)) return static_cast<T>(dflt);
  const json& v = j[key];
  if (!v.is_number_integer()) fail(std::string(key) + " is an integer");
  long long x = v.get<long long>();
  if (x < static_cast<long long>(std::numeric_limits<T>::min()) ||
      x > static_cast<long long>(std::numeric_limits<T>::max()))
    fail(std::string(key) + " out of range: " + std::to_string(x));
  return static_cast<T>(x);
}

Counter counter(const json& j) {
  // A bare number is a rate from base 0. Example: 10 gives 600 after 60 s of link up time; an
  // object may omit either part, which then counts as 0.
  if (j.is_number()) return Counter{0, j.get<double>()};
  if (j.is_object()) return Counter{j.value("base", 0.0), j.value("rate", 0.0)};
  // fail never returns, so no value is needed after it.
  fail("a counter is a rate or {\"base\", \"rate\"}");
}

template <std::size_t N>
void counters(const json& j, std::array<Counter, N>& out, const char* name) {
  // A shorter list sets only its first counters; the rest keep their zero defaults.
  if (!j.is_array() || j.size() > N) fail(std::string(name) + ": a list of at most " + std::to_string(N) + " counters");
  for (std::size_t i = 0; i < j.size(); ++i) out[i] = counter(j[i]);
}

Counter optCounter(const json& j, const char* key) {
  return j.contains(key) ? counter(j[key]) : Counter{};
}

int lanType(const json& j, const char* key, int dflt) {
  if (!j.contains(key)) return dflt;
  // A number passes through unchecked; only a string is limited to the two names.
  if (j[key].is_number()) return j[key].get<int>();
  std::string s = j[key].get<std::string>();
  if (s == "ethernet") return 1;
  if (s == "token-ring") return 2;
  fail(std::string(key) + " is \"ethernet\" or \"token-ring\"");
}

AtmAddr optAtm(const json& j, const char* key) {
  // A missing address is left value-initialised.
  return j.contains(key) ? parseAtm(j[key].get<std::string>()) : AtmAddr{};
}

// Named words of the statistics blocks; "@<offset>" names any other word.
struct WordName {
  const char* name;
  int offset;
};

// Byte offsets of named words in the AAL statistics block, each a multiple of 4, which words
// requires.
constexpr WordName AAL_WORDS[] = {
    {"tx_cells", 0},        {"rx_cells", 4},         {"tx_packets", 8},  {"rx_packets", 12},
    {"rx_cell_errors", 24}, {"rx_frame_errors", 40}, {"invalid_vcis", 72}, {"invalid_vpis", 76},
    {"rx_dropped", 80},     {"tx_dropped", 88},
};

// Each SONET word takes its name and offset from suni_stats itself, so the names match that
// struct's fields.
#define SUNI(f) {#f, static_cast<int>(offsetof(suni_stats, f))}
constexpr WordName SUNI_WORDS[] = {
    SUNI(rsop_lose_count), SUNI(rsop_bse), SUNI(rlop_lbe), SUNI(rlop_febe), SUNI(rpop_bip_count),
    SUNI(rpop_febe_count), SUNI(racp_fudr_count), SUNI(racp_fovr_count), SUNI(racp_chcs),
    SUNI(racp_uchcs), SUNI(sync_to_hunt), SUNI(sectionESs), SUNI(sectionSESs),
    SUNI(sectionSEFSs), SUNI(sectionCVs), SUNI(lineESs), SUNI(lineSESs), SUNI(lineCVs),
    SUNI(lineUASs), SUNI(flESs), SUNI(flSESs), SUNI(flCVs), SUNI(flUASs), SUNI(pathESs),
    SUNI(pathSESs), SUNI(pathCVs), SUNI(pathUASs), SUNI(fpESs), SUNI(fpSESs), SUNI(fpCVs),
    SUNI(fpUASs), SUNI(no_failure_secs), SUNI(pmon_lcv), SUNI(pmon_fbe), SUNI(pmon_perr),
    SUNI(pmon_febe), SUNI(cppm_hcse), SUNI(cppm_rcell), SUNI(cppm_tcell),
};
#undef SUNI

constexpr WordName IP_WORDS[] = {
    {"tx_unicast", 48}, {"tx_broadcast", 52}, {"tx_dropped", 68},  {"rx_unicast", 80},
    {"rx_broadcast", 84}, {"rx_dropped", 88}, {"rx_errors", 92},   {"rx_other", 124},
};

// The scenario's shape: every field an object may have, with its type, so
// that a misspelt field or a wrong type stops the load naming the field
// (a typo would otherwise leave, say, a simulator without boards).
enum class Kind { Int, Number, Bool, Text, Counter, Counters, Words, Mib, LanType, Object, List };

struct Field;
// A Shape is a view of one constexpr Field array. Field.shape is set only for Object and List,
// where hasKind recurses into it.
struct Shape {
  const Field* fields;
  std::size_t count;
};
struct Field {
  const char* name;
  Kind kind;
  const Shape* shape = nullptr;  // of an Object, or of each element of a List
  // Required fields are checked after every present key has passed, so an unknown or mistyped
  // field is reported first.
  bool required = false;
};

template <std::size_t N>
constexpr Shape shapeOf(const Field (&fields)[N]) {
  return {fields, N};
}

constexpr Field CARD[] = {{"type", Kind::Int}, {"ram", Kind::Int}, {"reassembly", Kind::Int}};
constexpr Field RLS[] = {{"role", Kind::Text},
                         {"backup", Kind::Int},
                         {"auto_switch", Kind::Int},
                         {"state", Kind::Int},
                         {"partner", Kind::Int}};
constexpr Field SIGNALLING[] = {{"enabled", Kind::Bool},     {"address_registration", Kind::Bool},
                                {"uni_rev", Kind::Int},      {"atm_address", Kind::Text},
                                {"neighbor_ip", Kind::Text}, {"neighbor_name", Kind::Text},
                                {"ilmi", Kind::Int},         {"saal", Kind::Int},
                                {"sig", Kind::Int}};
// The list entries that are rows in a table each require their identifying field, such as a VC's
// vci here or an LE-ARP entry's mac.
constexpr Field VC[] = {{"vci", Kind::Int, nullptr, true},
                        {"kind", Kind::Text},
                        {"svc", Kind::Int},
                        {"timeout", Kind::Int},
                        {"tx", Kind::Counter},
                        {"rx", Kind::Counter},
                        {"remote", Kind::Text},
                        {"crc", Kind::Counter},
                        {"pte", Kind::Counter},
                        {"ofl", Kind::Counter}};
constexpr Field MULTICAST_FORWARD[] = {{"vci", Kind::Int}, {"address", Kind::Text}};
constexpr Field LE_ARP[] = {{"mac", Kind::Text, nullptr, true},
                            {"atm", Kind::Text},
                            {"vci", Kind::Int},
                            {"switched", Kind::Bool},
                            {"remote", Kind::Bool},
                            {"svc", Kind::Int},
                            {"tx", Kind::Counter},
                            {"rx", Kind::Counter}};
constexpr Field BRIDGED_PVC[] = {{"mac", Kind::Text, nullptr, true},
                                 {"vci", Kind::Int},
                                 {"encap", Kind::Int},
                                 {"bcast", Kind::Int},
                                 {"pcr", Kind::Int},
                                 {"default", Kind::Bool},
                                 {"tx", Kind::Counter},
                                 {"rx", Kind::Counter}};
constexpr Field MPS[] = {{"mac", Kind::Text, nullptr, true}, {"atm", Kind::Text}, {"keep_alive", Kind::Int}};
constexpr Field INGRESS[] = {{"ip", Kind::Text, nullptr, true},
                             {"state", Kind::Int},
                             {"hold_time", Kind::Int},
                             {"mps_index", Kind::Int},
                             {"vci", Kind::Int},
                             {"egress", Kind::Text},
                             {"frames_sc", Kind::Counter},
                             {"frames_lane", Kind::Counter}};
constexpr Field EGRESS[] = {{"ingress", Kind::Text},   {"state", Kind::Int},      {"hold_time", Kind::Int},
                            {"mps_index", Kind::Int},  {"cache_id", Kind::Int},   {"packets", Kind::Counter},
                            {"dll", Kind::Text}};
// Each Shape is defined before any Field array that takes its address, so the tables build from
// the leaves up to SCENARIO.
constexpr Shape MPS_SHAPE = shapeOf(MPS), INGRESS_SHAPE = shapeOf(INGRESS), EGRESS_SHAPE = shapeOf(EGRESS);
constexpr Field MPOA[] = {{"mps", Kind::List, &MPS_SHAPE},
                          {"ingress", Kind::List, &INGRESS_SHAPE},
                          {"egress", Kind::List, &EGRESS_SHAPE},
                          {"counters", Kind::Counters}};
constexpr Shape MULTICAST_FORWARD_SHAPE = shapeOf(MULTICAST_FORWARD), LE_ARP_SHAPE = shapeOf(LE_ARP),
                BRIDGED_PVC_SHAPE = shapeOf(BRIDGED_PVC), MPOA_SHAPE = shapeOf(MPOA);
constexpr Field LEC[] = {{"unit", Kind::Int, nullptr, true},
                         {"interface", Kind::Bool},
                         {"enabled", Kind::Bool},
                         {"state", Kind::Int},
                         {"up_for", Kind::Number},
                         {"elan", Kind::Text},
                         {"lan_type", Kind::LanType},
                         {"mtu", Kind::Int},
                         {"version", Kind::Int},
                         {"use_lecs", Kind::Bool},
                         {"pvc_only", Kind::Bool},
                         {"atm_address", Kind::Text},
                         {"les", Kind::Text},
                         {"bus", Kind::Text},
                         {"lecs_address", Kind::Text},
                         {"server", Kind::Text},
                         {"control_direct_vci", Kind::Int},
                         {"control_distribute_vci", Kind::Int},
                         {"multicast_send_vci", Kind::Int},
                         {"multicast_forward", Kind::List, &MULTICAST_FORWARD_SHAPE},
                         {"le_arp", Kind::List, &LE_ARP_SHAPE},
                         {"pvcs", Kind::List, &BRIDGED_PVC_SHAPE},
                         {"stats", Kind::Counters},
                         {"mib", Kind::Mib},
                         {"mpoa", Kind::Object, &MPOA_SHAPE}};
constexpr Field LES_CLIENT[] = {{"mac", Kind::Text, nullptr, true},
                                {"atm", Kind::Text},
                                {"lecid", Kind::Int},
                                {"state", Kind::Int},
                                {"cd_vci", Kind::Int},
                                {"ms_vci", Kind::Int},
                                {"cd_tx", Kind::Counter},
                                {"cd_rx", Kind::Counter},
                                {"ms_tx", Kind::Counter},
                                {"ms_rx", Kind::Counter}};
constexpr Shape LES_CLIENT_SHAPE = shapeOf(LES_CLIENT);
constexpr Field LES[] = {{"unit", Kind::Int, nullptr, true},
                         {"enabled", Kind::Bool},
                         {"state", Kind::Int},
                         {"elan", Kind::Text},
                         {"lan_type", Kind::LanType},
                         {"mtu", Kind::Int},
                         {"strict_name", Kind::Bool},
                         {"strict_mtu", Kind::Bool},
                         {"atm_address", Kind::Text},
                         {"bus", Kind::Text},
                         {"clients", Kind::List, &LES_CLIENT_SHAPE}};
constexpr Field MAPPING[] = {{"esi", Kind::Text, nullptr, true}, {"les", Kind::Int}, {"state", Kind::Int}};
constexpr Shape MAPPING_SHAPE = shapeOf(MAPPING);
constexpr Field LECS_SERVER[] = {{"enabled", Kind::Bool},   {"go", Kind::Bool},
                                 {"state", Kind::Int},      {"atm_address", Kind::Text},
                                 {"elan_type", Kind::Int},  {"eth_mtu", Kind::Int},
                                 {"tr_mtu", Kind::Int},     {"registered", Kind::Bool},
                                 {"mappings", Kind::List, &MAPPING_SHAPE},
                                 {"valid", Kind::Counter},  {"invalid", Kind::Counter},
                                 {"rejected", Kind::Counter}, {"made", Kind::Counter},
                                 {"open", Kind::Int}};
constexpr Field IP_ARP[] = {{"ip", Kind::Text, nullptr, true},
                            {"atm", Kind::Text},
                            {"vci", Kind::Int},
                            {"state", Kind::Int},
                            {"switched", Kind::Bool},
                            {"tx", Kind::Counter},
                            {"rx", Kind::Counter}};
constexpr Field ROUTED_PVC[] = {{"ip", Kind::Text, nullptr, true},
                                {"vci", Kind::Int},
                                {"encap", Kind::Int},
                                {"pcr", Kind::Int},
                                {"tx", Kind::Counter},
                                {"rx", Kind::Counter}};
constexpr Shape IP_ARP_SHAPE = shapeOf(IP_ARP), ROUTED_PVC_SHAPE = shapeOf(ROUTED_PVC);
constexpr Field IP[] = {{"enabled", Kind::Bool},
                        {"pvc_only", Kind::Bool},
                        {"state", Kind::Int},
                        {"arp", Kind::List, &IP_ARP_SHAPE},
                        {"pvcs", Kind::List, &ROUTED_PVC_SHAPE},
                        {"stats", Kind::Words}};
constexpr Shape CARD_SHAPE = shapeOf(CARD), RLS_SHAPE = shapeOf(RLS), SIGNALLING_SHAPE = shapeOf(SIGNALLING),
                VC_SHAPE = shapeOf(VC), LEC_SHAPE = shapeOf(LEC), LES_SHAPE = shapeOf(LES),
                LECS_SERVER_SHAPE = shapeOf(LECS_SERVER), IP_SHAPE = shapeOf(IP);
constexpr Field ADAPTER[] = {{"board", Kind::Int, nullptr, true},
                             {"present", Kind::Bool},
                             {"mac", Kind::Text},
                             {"max_vc", Kind::Int},
                             {"buf_mem", Kind::Int},
                             {"chip_type", Kind::Int},
                             {"phy_type", Kind::Int},
                             {"framing", Kind::Int},
                             {"vpi", Kind::Int},
                             {"card", Kind::Object, &CARD_SHAPE},
                             {"link", Kind::Text},
                             {"rls", Kind::Object, &RLS_SHAPE},
                             {"signalling", Kind::Object, &SIGNALLING_SHAPE},
                             {"aal", Kind::Words},
                             {"sonet", Kind::Words},
                             {"mpoa_global", Kind::Counters},
                             {"vcs", Kind::List, &VC_SHAPE},
                             {"lecs", Kind::List, &LEC_SHAPE},
                             {"les", Kind::List, &LES_SHAPE},
                             {"lecs_server", Kind::Object, &LECS_SERVER_SHAPE},
                             {"ip", Kind::Object, &IP_SHAPE}};
constexpr Shape ADAPTER_SHAPE = shapeOf(ADAPTER);
// Top level of the document: only package_rev and the adapters list.
constexpr Field SCENARIO[] = {{"package_rev", Kind::Text}, {"adapters", Kind::List, &ADAPTER_SHAPE}};

// What a kind must be, as the message says it.
const char* kindText(Kind k) {
  switch (k) {
    case Kind::Int: return "an integer";
    case Kind::Number: return "a number";
    case Kind::Bool: return "true or false";
    case Kind::Text: return "a string";
    case Kind::Counter: return "a counter (a rate, or {\"base\": ..., \"rate\": ...})";
    case Kind::Counters: return "a list of counters";
    case Kind::Words: return "an object of counters";
    case Kind::Mib: return "an object of integers by object number";
    case Kind::LanType: return "\"ethernet\", \"token-ring\" or a number";
    case Kind::Object: return "an object";
    case Kind::List: return "a list of objects";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

// An object counts only if every key is base or rate with a numeric value; an empty object passes
// and becomes a zero counter.
bool isCounter(const json& v) {
  if (v.is_number()) return true;
  if (!v.is_object()) return false;
  for (auto& [key, part] : v.items())
    if ((key != "base" && key != "rate") || !part.is_number()) return false;
  return true;
}

// A value as the message quotes it, cut short when long.
std::string shown(const json& v) {
  std::string text = v.dump();
  // Longer dumps keep 37 characters plus "...", so a quoted value never exceeds 40 characters.
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// An empty string is not digits, so a bare "@" or an empty MIB key is refused.
bool isDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

void checkShape(const json& j, const Shape& shape, const std::string& path);

// Whether a value has its field's kind; a nested object is checked whole.
bool hasKind(const json& v, const Field& f, const std::string& where) {
  // Words and Mib fail on their own with a message naming the bad key; the other kinds return
  // false and checkShape names the field and its expected kind.
  switch (f.kind) {
    case Kind::Int: return v.is_number_integer();
    case Kind::Number: return v.is_number();
    case Kind::Bool: return v.is_boolean();
    case Kind::Text: return v.is_string();
    case Kind::Counter: return isCounter(v);
    case Kind::Counters:
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return isCounter(e); });
    case Kind::Words:
      if (!v.is_object()) return false;
      for (auto& [key, value] : v.items()) {
        // Nine digits at most, so that the offset is a number (and any
        // offset past the block is refused as an unknown word).
        if (key.empty() || (key[0] == '@' && (!isDigits(key.substr(1)) || key.size() > 10)))
          fail(where + "." + key + ": a word is named, or \"@\" and its byte offset");
        if (!isCounter(value)) fail(where + "." + key + ": must be " + kindText(Kind::Counter));
      }
      return true;
    case Kind::Mib:
      if (!v.is_object()) return false;
      for (auto& [key, value] : v.items()) {
        // Nine digits at most keeps std::stoi in loadLec within int. The value must be a
        // non-negative integer, so a float or a negative number is refused.
        if (!isDigits(key) || key.size() > 9) fail(where + "." + key + ": a LEC MIB object is named by its number");
        if (!value.is_number_unsigned()) fail(where + "." + key + ": must be an integer from 0");
      }
      return true;
    // Any string passes here; the loader's lanType rejects names other than the two it knows.
    case Kind::LanType: return v.is_string() || v.is_number_integer();
    case Kind::Object:
      if (!v.is_object()) return false;
      // A nested object is checked whole, with its path extended, before the load reads any of it.
      checkShape(v, *f.shape, where);
      return true;
    case Kind::List:
      if (!v.is_array()) return false;
      // Each list element gets its index in the path, as in "vcs[2].tx".
      for (std::size_t i = 0; i < v.size(); ++i) checkShape(v[i], *f.shape, where + "[" + std::to_string(i) + "]");
      return true;
  }
  return false;
}

void checkShape(const json& j, const Shape& shape, const std::string& path) {
  // At the top level, the path is empty and the message names "the scenario" instead.
  if (!j.is_object()) fail((path.empty() ? std::string("the scenario") : path) + ": must be an object");
  const std::string prefix = path.empty() ? "" : path + ".";
  for (auto& [key, value] : j.items()) {
    const Field* field = nullptr;
    for (std::size_t i = 0; i < shape.count; ++i)
      if (key == shape.fields[i].name) field = &shape.fields[i];
    if (!field) {
      std::string known;
      // The message lists every field allowed at this level, in table order, so a misspelling can
      // be matched by eye.
      for (std::size_t i = 0; i < shape.count; ++i) known += std::string(i ? ", " : "") + shape.fields[i].name;
      fail(prefix + key + ": unknown field (the fields here: " + known + ")");
    }
    if (!hasKind(value, *field, prefix + key))
      fail(prefix + key + ": must be " + kindText(field->kind) + ", not " + shown(value));
  }
  for (std::size_t i = 0; i < shape.count; ++i)
    if (shape.fields[i].required && !j.contains(shape.fields[i].name))
      fail(prefix + shape.fields[i].name + ": required");
}

template <std::size_t N>
WordBlock words(const json& j, const WordName (&names)[N], int size, const char* what) {
  WordBlock b;
  if (!j.is_object()) fail(std::string(what) + " is an object of counters");
  for (auto& [key, value] : j.items()) {
    int off = -1;
    if (!key.empty() && key[0] == '@') {
      // The shape check already limited this key to nine digits, so stoi cannot fail or overflow
      // here.
      off = std::stoi(key.substr(1));
    } else {
      for (auto& n : names)
        if (key == n.name) off = n.offset;
    }
    // A word must start on a 4-byte boundary and end inside the block. Example: in a 96-byte
    // block, "@92" is accepted, while "@94" and "@96" are refused. A name missing from the table
    // leaves off at -1.
    if (off < 0 || off % 4 || off + 4 > size) fail(std::string(what) + ": unknown word " + key);
    // Two keys for one offset, such as "tx_cells" and "@0" in the AAL block, leave the later one
    // in the map.
    b.words[off] = counter(value);
  }
  return b;
}

// Loads each entry of a list member, what it refuses named with the entry's
// path ("lecs[1]: ...").
template <class Load>
void eachEntry(const json& j, const char* key, Load load) {
  std::size_t i = 0;
  // The index counts every entry, so the path names the entry's position in the scenario's list.
  for (auto& e : member(j, key)) within(std::string(key) + "[" + std::to_string(i++) + "]", [&] { load(e); });
}

// A client's or server's unit, 0..15, each given once: a second entry for
// one unit would silently replace the first.
int unitOf(const json& e, std::array<bool, MAX_CLIENTS>& seen) {
  // A missing unit throws from at(); within turns that into a message with the entry's path.
  int unit = e.at("unit").get<int>();
  if (unit < 0 || unit >= MAX_CLIENTS) fail("unit out of range 0..15");
  if (seen[unit]) fail("unit " + std::to_string(unit) + " is given twice");
  seen[unit] = true;
  return unit;
}

void loadLec(Lec& l, const json& j, double now) {
  // With no interface the client is loaded but marked as having none.
  l.declared = j.value("interface", true);
  l.enabled = j.value("enabled", true);
  // since is set up_for seconds before the load; the default of 60 puts the client well past the
  // one-second steps of lecState.
  l.since = now - j.value("up_for", 60.0);
  // -1 leaves the state to the clock; any other value pins it.
  l.holdState = j.value("state", -1);
  l.useLecs = j.value("use_lecs", true);
  l.pvcOnly = j.value("pvc_only", false);
  l.mtu = j.value("mtu", 1);
  l.lanType = lanType(j, "lan_type", 1);
  l.version = j.value("version", 0);
  l.elan = j.value("elan", "");
  l.atm = optAtm(j, "atm_address");
  l.server = optAtm(j, "server");
  l.les = optAtm(j, "les");
  l.bus = optAtm(j, "bus");
  l.lecsAddr = optAtm(j, "lecs_address");
  l.ctlDirectVci = num<decltype(l.ctlDirectVci)>(j, "control_direct_vci", 0);
  l.ctlDistributeVci = num<decltype(l.ctlDistributeVci)>(j, "control_distribute_vci", 0);
  l.mcastSendVci = num<decltype(l.mcastSendVci)>(j, "multicast_send_vci", 0);
  for (auto& f : member(j, "multicast_forward"))
    l.mcastForward.emplace_back(num<std::uint16_t>(f, "vci", 0), optAtm(f, "address"));
  // Checked after all entries are read, so the whole list is refused if it exceeds 64.
  if (l.mcastForward.size() > 64) fail("at most 64 multicast forward connections");
  for (auto& e : member(j, "le_arp")) {
    LeArpEntry a;
    a.mac = parseMac(e.at("mac").get<std::string>());
    a.atm = optAtm(e, "atm");
    a.vci = num<decltype(a.vci)>(e, "vci", 0);
    a.switched = e.value("switched", true);
    a.remote = e.value("remote", false);
    a.svc = num<decltype(a.svc)>(e, "svc", 1);
    a.tx = optCounter(e, "tx");
    a.rx = optCounter(e, "rx");
    // Two rows for one MAC would hide one of them from every table read.
    for (const LeArpEntry& other : l.leArp)
      if (other.mac == a.mac) fail("le_arp: MAC " + e.at("mac").get<std::string>() + " is given twice");
    // Loading through push_back also builds the cache's MAC index.
    l.leArp.push_back(a);
  }
  for (auto& e : member(j, "pvcs")) {
    BridgedPvc p;
    p.mac = parseMac(e.at("mac").get<std::string>());
    p.vci = num<decltype(p.vci)>(e, "vci", 0);
    p.encap = num<decltype(p.encap)>(e, "encap", 1);
    p.bcast = num<decltype(p.bcast)>(e, "bcast", 0);
    p.pcr = e.value("pcr", 0u);
    p.isDefault = e.value("default", false);
    p.tx = optCounter(e, "tx");
    p.rx = optCounter(e, "rx");
    l.pvcs.push_back(p);
  }
  if (j.contains("stats")) counters(j["stats"], l.stats, "stats");
  // The shape check limited each key to nine digits, so stoi fits an int; these values override
  // the LEC MIB objects by number.
  for (auto& [k, v] : member(j, "mib").items())
    l.mib[std::stoi(k)] = v.get<std::uint32_t>();
  if (j.contains("mpoa")) {
    const json& m = j["mpoa"];
    for (auto& e : member(m, "mps"))
      l.mpoa.mps.push_back({parseMac(e.at("mac").get<std::string>()), optAtm(e, "atm"),
                            num<std::uint16_t>(e, "keep_alive", 0)});
    for (auto& e : member(m, "ingress")) {
      IngressEntry g;
      g.ip = parseIp(e.at("ip").get<std::string>());
      g.state = num<decltype(g.state)>(e, "state", 3);
      g.holdTime = num<decltype(g.holdTime)>(e, "hold_time", 0);
      g.mpsIndex = num<decltype(g.mpsIndex)>(e, "mps_index", 0);
      g.vci = num<decltype(g.vci)>(e, "vci", 0);
      g.egress = optAtm(e, "egress");
      g.framesSc = optCounter(e, "frames_sc");
      g.framesLane = optCounter(e, "frames_lane");
      l.mpoa.ingress.push_back(g);
    }
    for (auto& e : member(m, "egress")) {
      EgressEntry g;
      g.ingress = optAtm(e, "ingress");
      g.state = num<decltype(g.state)>(e, "state", 2);
      g.holdTime = num<decltype(g.holdTime)>(e, "hold_time", 0);
      g.mpsIndex = num<decltype(g.mpsIndex)>(e, "mps_index", 0);
      g.cacheId = e.value("cache_id", 0u);
      g.packets = optCounter(e, "packets");
      // Any number of bytes and any separators are accepted here; a missing or empty "dll" gives
      // an empty header.
      g.dll = parseHex(e.value("dll", ""), 0, "DLL header");
      if (g.dll.size() > 63) fail("a DLL header has at most 63 bytes");
      l.mpoa.egress.push_back(g);
    }
    if (m.contains("counters")) counters(m["counters"], l.mpoa.counters, "mpoa.counters");
  }
}

void loadLes(Les& s, const json& j, double now) {
  s.enabled = j.value("enabled", true);
  // A LES has no up_for field and always starts 60 s before the load.
  s.since = now - 60;
  s.holdState = j.value("state", -1);
  s.elan = j.value("elan", "");
  s.lanType = lanType(j, "lan_type", 1);
  s.mtu = j.value("mtu", 1);
  s.strictName = j.value("strict_name", false);
  s.strictMtu = j.value("strict_mtu", false);
  s.atm = optAtm(j, "atm_address");
  s.bus = optAtm(j, "bus");
  for (auto& e : member(j, "clients")) {
    LesClient c;
    c.mac = parseMac(e.at("mac").get<std::string>());
    c.atm = optAtm(e, "atm");
    c.lecid = num<decltype(c.lecid)>(e, "lecid", 0);
    c.state = num<decltype(c.state)>(e, "state", 3);
    c.cdVci = num<decltype(c.cdVci)>(e, "cd_vci", 0);
    c.msVci = num<decltype(c.msVci)>(e, "ms_vci", 0);
    c.cdTx = optCounter(e, "cd_tx");
    c.cdRx = optCounter(e, "cd_rx");
    c.msTx = optCounter(e, "ms_tx");
    c.msRx = optCounter(e, "ms_rx");
    s.clients.push_back(c);
  }
}

void loadAdapter(Adapter& a, const json& j, double now) {
  a.present = j.value("present", true);
  // The current and factory MACs start equal.
  a.mac = a.factoryMac = j.contains("mac") ? parseMac(j["mac"].get<std::string>()) : Mac{};
  a.maxVc = j.value("max_vc", 4096u);
  a.bufMem = j.value("buf_mem", 1048576u);
  a.chipType = j.value("chip_type", 2u);
  a.phyType = j.value("phy_type", 2u);
  a.framing = j.value("framing", 0u);
  a.vpi = j.value("vpi", 0u);
  if (j.contains("card")) {
    a.cardType = j["card"].value("type", 2);
    a.zephRam = j["card"].value("ram", 131072);
    a.reassembly = j["card"].value("reassembly", 1);
  }
  if (j.contains("rls")) {
    const json& r = j["rls"];
    // A board given an rls object without a role counts as a primary.
    std::string role = r.value("role", "primary");
    if (role != "primary" && role != "backup") fail("rls role is \"primary\" or \"backup\"");
    a.rls.boardType = role == "primary" ? 1 : 0;
    a.rls.backup = r.value("backup", -1);
    a.rls.autoSwitch = r.value("auto_switch", 0);
    a.rls.state = num<decltype(a.rls.state)>(r, "state", std::int16_t{0});
    a.rls.partner = num<std::int16_t>(r, "partner", -1);
  }
  // Any value other than "down" means up, so "Down" or "off" count as up.
  a.linkUp = j.value("link", "up") != "down";
  // Both interval starts are set to now, so up and down time both begin at zero, while linkSince
  // is put 60 s back.
  a.upSince = a.downSince = now;
  a.linkSince = now - 60;
  if (j.contains("signalling")) {
    const json& s = j["signalling"];
    a.sig.portEnabled = s.value("enabled", true);
    a.sig.addressReg = s.value("address_registration", true);
    a.sig.uniRev = num<decltype(a.sig.uniRev)>(s, "uni_rev", 1);
    a.sig.atm = optAtm(s, "atm_address");
    if (s.contains("neighbor_ip")) {
      auto ip = parseIp(s["neighbor_ip"].get<std::string>());
      // The four bytes are kept in the order they are written, so the word holds the address in
      // network byte order.
      std::memcpy(&a.sig.neighborIp, ip.data(), 4);
    }
    a.sig.neighborName = s.value("neighbor_name", "");
    // A present value is pinned and must fit a byte; absent, -1 leaves that part to the clock.
    a.sig.holdIlmi = s.contains("ilmi") ? num<std::uint8_t>(s, "ilmi", 0) : -1;
    a.sig.holdSaal = s.contains("saal") ? num<std::uint8_t>(s, "saal", 0) : -1;
    a.sig.holdSig = s.contains("sig") ? num<std::uint8_t>(s, "sig", 0) : -1;
  }
  // Set even without a signalling object, so signalling has run for 60 s at load.
  a.sig.since = now - 60;
  if (j.contains("aal")) a.aal = words(j["aal"], AAL_WORDS, AAL_DRV_STATS_SIZE, "aal");
  if (j.contains("sonet")) a.suni = words(j["sonet"], SUNI_WORDS, SUNI_STATS_SIZE, "sonet");
  if (j.contains("mpoa_global")) counters(j["mpoa_global"], a.mpcGlobal, "mpoa_global");
  for (auto& e : member(j, "vcs")) {
    Vc v;
    if (!e.contains("vci")) fail("a VC needs its vci");
    v.vci = num<std::uint16_t>(e, "vci", 0);
    std::string kind = e.value("kind", "S");
    // Only the first character is kept: "PVC" gives 'P', and an empty string gives 'S'.
    v.kind = kind.empty() ? 'S' : kind[0];
    v.svc = num<decltype(v.svc)>(e, "svc", 1);
    v.timeout = num<decltype(v.timeout)>(e, "timeout", 0);
    v.tx = optCounter(e, "tx");
    v.rx = optCounter(e, "rx");
    v.crc = optCounter(e, "crc");
    v.pte = optCounter(e, "pte");
    v.ofl = optCounter(e, "ofl");
    v.remote = optAtm(e, "remote");
    a.vcs.push_back(v);
  }
  // Clients and servers are tracked separately, so a LEC and a LES may share a unit number.
  std::array<bool, MAX_CLIENTS> lecSeen{}, lesSeen{};
  eachEntry(j, "lecs", [&](const json& e) { loadLec(a.lec[unitOf(e, lecSeen)], e, now); });
  eachEntry(j, "les", [&](const json& e) { loadLes(a.les[unitOf(e, lesSeen)], e, now); });
  if (j.contains("lecs_server")) {
    const json& s = j["lecs_server"];
    LecsServer& c = a.lecs;
    c.enabled = s.value("enabled", true);
    // go defaults to true, so a LECS from a scenario serves without waiting unless told otherwise.
    c.go = s.value("go", true);
    c.since = now - 60;
    c.holdState = s.value("state", -1);
    c.atm = optAtm(s, "atm_address");
    c.elanType = s.value("elan_type", 1);
    c.ethMtu = s.value("eth_mtu", 1);
    c.trMtu = s.value("tr_mtu", 1);
    c.registered = s.value("registered", true);
    for (auto& e : member(s, "mappings"))
      c.mappings.push_back({fixedHex<7>(e.at("esi").get<std::string>(), "ESI/selector"),
                            num<std::uint8_t>(e, "les", 0), num<std::uint8_t>(e, "state", 1)});
    c.valid = optCounter(s, "valid");
    c.invalid = optCounter(s, "invalid");
    c.rejected = optCounter(s, "rejected");
    c.made = optCounter(s, "made");
    c.open = s.value("open", 0u);
  }
  if (j.contains("ip")) {
    const json& s = j["ip"];
    IpClient& c = a.ip;
    c.enabled = s.value("enabled", true);
    c.pvcOnly = s.value("pvc_only", false);
    c.since = now - 60;
    c.holdState = s.value("state", -1);
    for (auto& e : member(s, "arp")) {
      IpArpEntry r;
      r.ip = parseIp(e.at("ip").get<std::string>());
      r.atm = optAtm(e, "atm");
      r.vci = num<decltype(r.vci)>(e, "vci", 0);
      r.state = num<decltype(r.state)>(e, "state", 2);
      r.switched = e.value("switched", true);
      r.tx = optCounter(e, "tx");
      r.rx = optCounter(e, "rx");
      c.arp.push_back(r);
    }
    for (auto& e : member(s, "pvcs")) {
      RoutedPvc p;
      auto ip = parseIp(e.at("ip").get<std::string>());
      // As for the neighbour IP, the bytes are kept in written order, which makes the stored word
      // network order.
      std::memcpy(&p.ip, ip.data(), 4);
      p.vci = num<decltype(p.vci)>(e, "vci", 0);
      p.encap = num<decltype(p.encap)>(e, "encap", 1);
      p.pcr = e.value("pcr", 0u);
      p.tx = optCounter(e, "tx");
      p.rx = optCounter(e, "rx");
      c.pvcs.push_back(p);
    }
    if (s.contains("stats")) c.stats = words(s["stats"], IP_WORDS, IP_STATS_SIZE, "ip stats");
  }
}

}  // namespace

// Exactly six bytes, in any separator style parseHex accepts.
Mac parseMac(const std::string& text) { return fixedHex<6>(text, "MAC address"); }
AtmAddr parseAtm(const std::string& text) { return fixedHex<20>(text, "ATM address"); }

// Four decimal parts, each 0 to 255, separated by dots. Stream extraction skips spaces before each
// part and dot, so "10. 0.0.1" is accepted. "10.0.0" fails on the fourth part, and "10.0.0.1.5"
// fails on the trailing text.
std::array<std::uint8_t, 4> parseIp(const std::string& text) {
  std::array<std::uint8_t, 4> ip{};
  std::istringstream in(text);
  for (int i = 0; i < 4; ++i) {
    int v = -1;
    char dot = '.';
    // A dot is read before every part but the first; any other character read there fails the
    // check on the next line.
    if (i && !(in >> dot)) fail("bad IP address \"" + text + "\"");
    if (!(in >> v) || dot != '.' || v < 0 || v > 255) fail("bad IP address \"" + text + "\"");
    ip[i] = static_cast<std::uint8_t>(v);
  }
  // Anything left after the fourth part, even a trailing space, rejects the address.
  if (in.peek() != EOF) fail("bad IP address \"" + text + "\"");
  return ip;
}

Model parseScenario(const std::string& text, double now) {
  Model m;
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    fail(std::string("not JSON: ") + e.what());
  }
  constexpr Shape scenarioShape = shapeOf(SCENARIO);
  // The whole document is shape-checked before anything loads, so a misspelt field anywhere stops
  // the load before any board is filled in.
  checkShape(j, scenarioShape, "");
  try {
    m.packageRev = j.value("package_rev", m.packageRev);
    // The revision must stay shorter than PACKAGE_REV_SIZE.
    if (m.packageRev.size() >= PACKAGE_REV_SIZE) fail("package_rev is at most 39 characters");
    std::array<bool, MAX_ADAPTERS> seen{};
    eachEntry(j, "adapters", [&](const json& a) {
      int board = a.at("board").get<int>();
      // Boards absent from the list keep the Adapter defaults, not present.
      if (board < 0 || board >= MAX_ADAPTERS) fail("board out of range 0..7");
      // A second entry for one board would silently merge into the first.
      if (seen[board]) fail("board " + std::to_string(board) + " is given twice");
      seen[board] = true;
      loadAdapter(m.adapters[board], a, now);
    });
  } catch (const json::exception& e) {
    // Library exceptions that escape the per-entry wrapping still leave as ScenarioError.
    fail(e.what());
  }
  return m;
}

std::string scenarioText(const std::filesystem::path& path) {
  // An empty path selects the built-in demo scenario.
  if (path.empty()) return demoScenario();
  std::ifstream in(path);
  if (!in) fail("cannot read " + path.string());
  std::ostringstream s;
  // The file is read whole and returned unparsed; parseScenario does the checking.
  s << in.rdbuf();
  return s.str();
}

}  // namespace sim
