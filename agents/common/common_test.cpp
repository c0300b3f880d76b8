// The agent frame over a small table: the search, the end of view, SET
// access, error indexes, the start-up switches and the log levels.
#include "agents/common/common.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "agents/common/test_support.h"

namespace {
using agent_test::Request;
using Oid = std::vector<UINT>;

// The rows var_test answers, scanned in this ascending order so that a GETNEXT takes the first one
// above the request; each answers ten times its index (1 gives 10, 300 gives 3000).
std::vector<UINT> instances = {1, 2, 300};  // 300: above the placeholder value
// Set by a test to make var_test report a driver failure through gen_err; SetUp clears it and
// ticksAnswer before each test.
bool driverFails = false;
// While false, the ticks column (magic 3) answers nothing, so a walk passes over it.
bool ticksAnswer = false;
// The number write_test last accepted; a test zeroes it first so that a later value proves its own
// request wrote it.
LONG lastWritten = 0;

// Accepts only an integer binding and keeps its number; a binding of any other type is refused
// with NOSUCHNAME.
LONG write_test(RFC1157VarBind* binding, const unsigned char*) {
  if (binding->value.asnType != ASN_INTEGER) return SNMP_ERRORSTATUS_NOSUCHNAME;
  lastWritten = binding->value.asnValue.number;
  return SNMP_ERRORSTATUS_NOERROR;
}

// Puts each index in turn into the row's last arc and compares the result with the request in OID
// order: a GET needs an equal name, a GETNEXT the first greater one. For example, GETNEXT on
// col1.2 skips col1.1 (less) and col1.2 (equal), takes col1.300, rewrites the name and answers
// 3000 through long_return.
const unsigned char* var_test(const variable* vp, UINT* name, std::size_t* length, int exact,
                              std::size_t* var_len, WriteMethod* write_method) {
  // Only the read-write column hands out write_test, and it is set before any early return.
  if (vp->magic == 2) *write_method = write_test;
  if (vp->magic == 3 && !ticksAnswer) return nullptr;
  // The failure is signalled by gen_err with no value; the frame turns it into GENERR and clears
  // the flag again.
  if (driverFails) {
    gen_err = 1;
    return nullptr;
  }
  // A copy of the row's name whose last arc, the placeholder, is overwritten by each index in
  // turn.
  UINT candidate[MAX_NAME];
  std::copy_n(vp->name, vp->namelen, candidate);
  for (UINT i : instances) {
    candidate[vp->namelen - 1] = i;
    int c = compare(candidate, vp->namelen, name, *length);
    if (exact ? c == 0 : c > 0) {
      std::copy_n(candidate, vp->namelen, name);
      *length = vp->namelen;
      long_return = static_cast<long>(i * 10);
      *var_len = 4;
      return reinterpret_cast<const unsigned char*>(&long_return);
    }
  }
  return nullptr;
}

constexpr UINT P = INDEX_PLACEHOLDER;
// Three columns of one row each, every name 12 arcs long with the placeholder last; magic tells
// var_test which column it serves.
const variable test_variables[] = {
    {{1, 3, 6, 1, 4, 1, 42, 1, 1, 1, 1, P}, 12, ASN_INTEGER, 1, ACL_READONLY, var_test},
    {{1, 3, 6, 1, 4, 1, 42, 1, 1, 1, 2, P}, 12, ASN_INTEGER, 2, ACL_READWRITE, var_test},
    {{1, 3, 6, 1, 4, 1, 42, 1, 1, 1, 3, P}, 12, ASN_RFC1155_TIMETICKS, 3, ACL_READONLY, var_test},
};
// The view's prefix; a GETNEXT past the last answer ends on 1.3.6.1.4.1.42.2, which the tests
// treat as the end of the view.
const UINT testView[] = {1, 3, 6, 1, 4, 1, 42, 1};
// What moduleInit answers; a negative value makes agent_init fail, and the test that sets one
// restores 1 afterwards.
int initResult = 1;
int init_test() { return initResult; }

// The tests look for these texts in the log; two entries are null.
const AgentDescriptor testAgent{
    .mibKey = "testmib",
    .table = test_variables,
    .view = testView,
    .logPrefix = "Test Dll:",
    .texts = {"Test Dll:open", "Test Dll:read", "Test Dll:type", "Test Dll:enabled",
              "Test Dll:disabled", "Test Dll:bad option", nullptr, "Test Dll:init failed", nullptr,
              "Test Dll:started", "Test Dll:Query failed for oid:%s"},
    .moduleInit = init_test,
    .startTimer = nullptr,
};

const Oid col1 = {1, 3, 6, 1, 4, 1, 42, 1, 1, 1, 1};
const Oid col2 = {1, 3, 6, 1, 4, 1, 42, 1, 1, 1, 2};
// Appends index arcs to a copy of a column's name, e.g. with(col1, {2}) gives col1.2.
Oid with(Oid base, std::initializer_list<UINT> more) {
  base.insert(base.end(), more);
  return base;
}

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test runs against testAgent with the driver working and the ticks column silent.
    agent_use(testAgent);
    driverFails = false;
    ticksAnswer = false;
  }
  // A fresh machine for every test; its log is what the assertions read.
  agent_test::Machine machine;

  // One request over the bindings; answers the status and error index.
  std::pair<LONG, LONG> query(BYTE kind, std::vector<Request*> bindings) {
    // agent_query takes one contiguous list, so the bindings are copied in and copied back
    // afterwards, letting each Request see its rewritten name and value.
    std::vector<RFC1157VarBind> list;
    for (Request* r : bindings) list.push_back(r->vb);
    RFC1157VarBindList vbl{list.data(), static_cast<UINT>(list.size())};
    // -1 is no valid status, so a status left untouched cannot pass as success.
    AsnInteger status = -1, index = 0;
    // agent_query answers TRUE even for failing bindings; the outcome is carried by status and
    // index.
    EXPECT_EQ(agent_query(kind, &vbl, &status, &index), TRUE);
    for (std::size_t i = 0; i < bindings.size(); ++i) bindings[i]->vb = list[i];
    return {status, index};
  }
};

struct Case {
  const char* name;
  BYTE kind;
  Oid request;
  LONG status;
  Oid answer;  // the binding's name afterwards
  LONG value;  // when the answer is a value
};

TEST_F(Frame, OneBindingCases) {
  const Oid endOfView = {1, 3, 6, 1, 4, 1, 42, 2};
  // Traced through var_test: case 09 finds nothing above col1.300 and moves on to col2.1 (10);
  // case 10 finds nothing in col2 and passes over the silent column to the end of the view; in
  // case 11 the long name sorts after col1.1, so col1.2 (20) comes next.
  const Case cases[] = {
      {"01 next before the view", ASN_RFC1157_GETNEXTREQUEST, {1, 3, 6, 1, 4, 1, 42},
       SNMP_ERRORSTATUS_NOERROR, with(col1, {1}), 10},
      {"02 next far before", ASN_RFC1157_GETNEXTREQUEST, {1, 3}, SNMP_ERRORSTATUS_NOERROR,
       with(col1, {1}), 10},
      {"03 get instance", ASN_RFC1157_GETREQUEST, with(col1, {2}), SNMP_ERRORSTATUS_NOERROR,
       with(col1, {2}), 20},
      {"04 get column without index", ASN_RFC1157_GETREQUEST, col1,
       SNMP_ERRORSTATUS_NOSUCHNAME, col1, 0},
      {"05 get missing instance", ASN_RFC1157_GETREQUEST, with(col1, {3}),
       SNMP_ERRORSTATUS_NOSUCHNAME, with(col1, {3}), 0},
      {"06 get index above 255", ASN_RFC1157_GETREQUEST, with(col1, {300}),
       SNMP_ERRORSTATUS_NOERROR, with(col1, {300}), 3000},
      {"07 next reaches index above 255", ASN_RFC1157_GETNEXTREQUEST, with(col1, {2}),
       SNMP_ERRORSTATUS_NOERROR, with(col1, {300}), 3000},
      {"08 next from inside index above 255", ASN_RFC1157_GETNEXTREQUEST, with(col1, {256}),
       SNMP_ERRORSTATUS_NOERROR, with(col1, {300}), 3000},
      {"09 next past a column", ASN_RFC1157_GETNEXTREQUEST, with(col1, {300}),
       SNMP_ERRORSTATUS_NOERROR, with(col2, {1}), 10},
      {"10 next on the last instance", ASN_RFC1157_GETNEXTREQUEST, with(col2, {300}),
       SNMP_ERRORSTATUS_NOERROR, endOfView, 0},
      {"11 next with a long name", ASN_RFC1157_GETNEXTREQUEST,
       with(col1, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                   23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}),
       SNMP_ERRORSTATUS_NOERROR, with(col1, {2}), 20},
      {"12 set read-only", ASN_RFC1157_SETREQUEST, with(col1, {1}), SNMP_ERRORSTATUS_NOSUCHNAME,
       with(col1, {1}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request r(c.request);
    // A SET carries the integer 5, and the frame's "no access" line for the read-only column goes
    // to stdout, which is captured so it can be checked.
    if (c.kind == ASN_RFC1157_SETREQUEST) {
      r.vb.value.asnType = ASN_INTEGER;
      r.vb.value.asnValue.number = 5;
      testing::internal::CaptureStdout();
    }
    auto [status, index] = query(c.kind, {&r});
    if (c.kind == ASN_RFC1157_SETREQUEST) {
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "no access\n");
    }
    EXPECT_EQ(status, c.status);
    // A single failing binding is reported at index 1; success reports 0.
    EXPECT_EQ(index, c.status == 0 ? 0 : 1);
    EXPECT_EQ(r.name(), c.answer);
    // The end of the view carries no value to check.
    if (c.status == 0 && r.name() != endOfView) {
      EXPECT_EQ(r.vb.value.asnType, ASN_INTEGER);
      EXPECT_EQ(r.vb.value.asnValue.number, c.value);
    }
  }
}

TEST_F(Frame, SecondOfTwoBindingsFailing) {
  // The first binding writes 77 to the read-write column; the second is refused because its column
  // is read-only.
  Request first(with(col2, {1}));
  first.vb.value.asnType = ASN_INTEGER;
  first.vb.value.asnValue.number = 77;
  Request second(with(col1, {1}));  // read-only
  second.vb.value.asnType = ASN_INTEGER;
  lastWritten = 0;
  testing::internal::CaptureStdout();
  auto [status, index] = query(ASN_RFC1157_SETREQUEST, {&first, &second});
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, SNMP_ERRORSTATUS_NOSUCHNAME);
  // The index is the 1-based position of the failing binding.
  EXPECT_EQ(index, 2);
  // The earlier write is not undone when a later binding fails.
  EXPECT_EQ(lastWritten, 77);  // the first stays applied

  // The same rule applies to a GET: col1.1 answers, col1.3 is missing.
  Request a(with(col1, {1})), b(with(col1, {3}));
  std::tie(status, index) = query(ASN_RFC1157_GETREQUEST, {&a, &b});
  EXPECT_EQ(status, SNMP_ERRORSTATUS_NOSUCHNAME);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(a.vb.value.asnValue.number, 10);  // the first keeps its answer
}

TEST_F(Frame, DriverFailureAndUnsupportedTypeAreGenErr) {
  driverFails = true;
  Request r(with(col1, {1}));
  EXPECT_EQ(query(ASN_RFC1157_GETREQUEST, {&r}).first, SNMP_ERRORSTATUS_GENERR);
  // The frame clears gen_err after the failure so that it does not leak into the next binding.
  EXPECT_EQ(gen_err, 0);  // cleared for the next binding
  driverFails = false;
  ticksAnswer = true;
  // With ticksAnswer set, the timeticks column does answer, but the frame still reports GENERR for
  // it.
  Request t(with({1, 3, 6, 1, 4, 1, 42, 1, 1, 1, 3}, {1}));
  EXPECT_EQ(query(ASN_RFC1157_GETREQUEST, {&t}).first, SNMP_ERRORSTATUS_GENERR);
}

TEST_F(Frame, FailedQueryIsLoggedWithTheName) {
  // At level 4 the frame logs the failed name, in dotted form.
  loglevel = 4;
  Request r(with(col1, {9}));
  query(ASN_RFC1157_GETREQUEST, {&r});
  EXPECT_EQ(machine.log(), "Test Dll:Query failed for oid:1.3.6.1.4.1.42.1.1.1.1.9\n");
}

TEST_F(Frame, WalkIsStrictlyIncreasingAndEndsCleanly) {
  Oid name = {1, 3, 6, 1, 4, 1, 42, 1};
  std::vector<Oid> seen;
  // The guard bounds the walk if a step ever fails to advance.
  for (int guard = 0; guard < 100; ++guard) {
    Request r(name);
    auto [status, index] = query(ASN_RFC1157_GETNEXTREQUEST, {&r});
    ASSERT_EQ(status, 0);
    Oid got = r.name();
    // Each answer must sort strictly after its request, or the walk could loop forever.
    ASSERT_TRUE(std::lexicographical_compare(name.begin(), name.end(), got.begin(), got.end()));
    if (got == Oid{1, 3, 6, 1, 4, 1, 42, 2}) break;
    seen.push_back(got);
    name = got;
  }
  // Six answers: indexes 1, 2 and 300 in each of the two answering columns.
  EXPECT_EQ(seen.size(), 6u);  // two columns of three instances (the ticks column is silent)
}

// ----------------------------------------------------------- start-up

struct StartupCase {
  const char* name;
  DWORD type;
  std::vector<BYTE> data;  // empty with type 0: value missing
  BOOL result;
  const char* logLine;
};

TEST_F(Frame, StartupSwitches) {
  // n counts the bytes stored, so a case can include the terminating NUL or leave it out.
  auto text = [](const char* s, std::size_t n) { return std::vector<BYTE>(s, s + n); };
  // The value is matched case-sensitively, with or without a NUL; a value that is too long fails
  // as a read, a DWORD fails on its type, and a missing value fails as a read.
  const StartupCase cases[] = {
      {"01 enable", REG_SZ, text("enable", 7), TRUE, "Test Dll:enabled"},
      {"02 enable without NUL", REG_SZ, text("enable", 6), TRUE, "Test Dll:enabled"},
      {"03 disable", REG_SZ, text("disable", 8), FALSE, "Test Dll:disabled"},
      {"04 other case", REG_SZ, text("Enable", 7), FALSE, "Test Dll:bad option"},
      {"05 eight bytes, no NUL", REG_SZ, text("enableXY", 8), FALSE, "Test Dll:bad option"},
      {"06 too long", REG_SZ, text("enabled!!", 10), FALSE, "Test Dll:read"},
      {"07 wrong type", REG_DWORD, {1, 0, 0, 0}, FALSE, "Test Dll:type"},
      {"08 missing", 0, {}, FALSE, "Test Dll:read"},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine per case, so no key or log carries over between cases.
    agent_test::Machine fresh;
    // The key path is built from the descriptor's mibKey.
    HKEY key = agent_test::createKey("SOFTWARE\\Microsoft\\testmib\\currentversion");
    if (c.type != 0)
      RegSetValueExA(key, "startup", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    RegCloseKey(key);
    loglevel = 4;  // so the level 3 and 4 lines of a start-up are seen
    AsnObjectIdentifier view{};
    testing::internal::CaptureStdout();
    // stdout is captured and dropped; only the log is checked.
    EXPECT_EQ(agent_init(testAgent, 0, nullptr, &view), c.result);
    testing::internal::GetCapturedStdout();
    // The expected line may appear anywhere among the start-up's lines; on failure the whole log
    // is printed.
    EXPECT_NE(fresh.log().find(c.logLine), std::string::npos) << fresh.log();
    if (c.result) {
      EXPECT_EQ(Oid(view.ids, view.ids + view.idLength), Oid(std::begin(testView), std::end(testView)));
    }
  }
}

TEST_F(Frame, MissingKeyAndFailedModule) {
  loglevel = 4;
  AsnObjectIdentifier view{};
  // With no key at all, start-up fails after logging only its open line.
  EXPECT_EQ(agent_init(testAgent, 0, nullptr, &view), FALSE);
  EXPECT_EQ(machine.log(), "Test Dll:open\n");

  agent_test::enableAgent("testmib");
  initResult = -1;
  loglevel = 1;
  // Even at level 1, a failing module init is logged.
  EXPECT_EQ(agent_init(testAgent, 0, nullptr, &view), FALSE);
  initResult = 1;
  // The log holds the lines of both calls.
  EXPECT_EQ(machine.log(), "Test Dll:open\nTest Dll:init failed\n");
}

TEST_F(Frame, LogLevelFromTheRegistry) {
  struct {
    const char* name;
    int stored;  // negative: missing
    DWORD type;
    int level;
  } const cases[] = {
      {"missing", -1, REG_DWORD, 1}, {"zero", 0, REG_DWORD, 0}, {"four", 4, REG_DWORD, 4},
      {"wrong type", 3, REG_SZ, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    agent_test::Machine fresh;
    agent_test::enableAgent("testmib", -1);
    if (c.stored >= 0) {
      HKEY key = agent_test::createKey("SOFTWARE\\Microsoft\\testmib\\currentversion");
      DWORD v = static_cast<DWORD>(c.stored);
      // The number's four bytes are stored even under REG_SZ, so only the type differs in that
      // case.
      RegSetValueExA(key, "loglevel", 0, c.type, reinterpret_cast<const BYTE*>(&v), sizeof v);
      RegCloseKey(key);
    }
    AsnObjectIdentifier view{};
    testing::internal::CaptureStdout();
    ASSERT_EQ(agent_init(testAgent, 0, nullptr, &view), TRUE);
    // Start-up prints the level it read to stdout, with a leading space.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " " + std::to_string(c.level) + "\n");
    EXPECT_EQ(loglevel, c.level);
    LogEvent(1, "one");
    LogEvent(4, "four");
    // Only the start-up's level-1 line reached the file before the level was read.
    std::string expected = "Test Dll:started\n";
    // At level 0 only the start-up line is in the file.
    if (c.level >= 1) expected += "one\n";
    if (c.level >= 4) expected += "four\n";
    EXPECT_EQ(fresh.log(), expected);
  }
}
}  // namespace

namespace {
// Reads a whole file into a string.
std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The log is the agent's own file: a link planted at its name, or anything
// that is not a plain file, is never written through, and a new log is the
// owner's only whatever the umask.
TEST(AgentLog, WritesOnlyAFileOfItsOwn) {
  namespace fs = std::filesystem;
  agent_test::Machine machine;
  // The agent writes its log under the machine's root at this fixed path.
  const fs::path log = machine.root() / "c" / "WINNT" / "system32" / "snmpdbg.log";
  const fs::path outside = machine.root() / "outside.txt";
  // A file with known contents, so any write through a planted link would show up.
  std::ofstream(outside) << "kept\n";
  loglevel = 1;
  struct {
    const char* name;
    void (*plant)(const fs::path& log, const fs::path& outside);
  } const cases[] = {
      {"1 a link to a file", [](const fs::path& l, const fs::path& o) { fs::create_symlink(o, l); }},
      {"2 a link to nothing", [](const fs::path& l, const fs::path& o) { fs::create_symlink(o.string() + ".new", l); }},
      {"3 a pipe nobody reads", [](const fs::path& l, const fs::path&) { ASSERT_EQ(::mkfifo(l.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case plants its object at a log path that is empty again.
    fs::remove(log);
    c.plant(log, outside);
    // The pipe has no reader, so an open that blocked would hang the test here.
    LogEvent(1, "a line");  // returns: a pipe does not hold it up
    EXPECT_EQ(slurp(outside), "kept\n");
    EXPECT_FALSE(fs::exists(outside.string() + ".new"));
    // The planted object is neither replaced by a file nor removed.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(log)));  // left as planted
  }
  fs::remove(log);
  // With umask 0, any default mode would be fully widened, so a mode of 0600 shows that the log
  // sets its mode itself.
  const mode_t before = ::umask(0);
  LogEvent(1, "a line");
  ::umask(before);
  struct stat st{};
  // lstat inspects the log itself, not anything a link points to.
  ASSERT_EQ(::lstat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(machine.log(), "a line\n");
}
}  // namespace

namespace {
// A line logged again and again (each walk of a view logs the same ones)
// is written once a second with its count, not once a time; another line
// is written at once.
TEST(AgentLog, ARepeatedLineIsWrittenOnceASecond) {
  agent_test::Machine machine;
  loglevel = 1;
  // 21 copies of one line, then a different line.
  for (int i = 0; i < 21; ++i) LogEvent(1, "the same line");
  LogEvent(1, "another line");
  // The repeated line appears only once, and the different line follows it.
  EXPECT_EQ(machine.log(), "the same line\nanother line\n");
}
}  // namespace
