// Loading agents named in the registry: only files of the system directory
// are loaded, and the GETNEXT range rules over a scripted agent.
#include "platform/snmp/extension_host.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "platform/win32/machine.h"
#include "platform/win32/registry.h"

namespace {
namespace fs = std::filesystem;
using snmp::Oid;

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/pelora-host-XXXXXX";
    root = mkdtemp(name);
    fs::create_directories(root / "c" / "WINNT" / "system32");
    fs::create_directories(root / "c" / "elsewhere");
    win32::setMachineRoot(root);
    win32::registry::useInMemory();
  }
  void TearDown() override { fs::remove_all(root); }

  void name(const std::string& mib, const std::string& pathName) {
    std::string key = "SOFTWARE\\Microsoft\\" + mib + "\\Currentversion";
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                    "SYSTEM\\CurrentControlSet\\Services\\SNMP\\Parameters\\ExtensionAgents", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExA(k, mib.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(key.c_str()),
                   static_cast<DWORD>(key.size() + 1));
    RegCloseKey(k);
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                    nullptr);
    RegSetValueExA(k, "PathName", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(pathName.c_str()),
                   static_cast<DWORD>(pathName.size() + 1));
    RegCloseKey(k);
  }

  std::vector<std::string> load() {
    std::vector<std::string> lines;
    auto agents = snmp::loadExtensionAgents([&](const std::string& l) { lines.push_back(l); });
    EXPECT_TRUE(agents.empty());
    return lines;
  }
  fs::path root;
};

TEST_F(Host, RefusesFilesOutsideTheSystemDirectory) {
  std::ofstream(root / "c" / "elsewhere" / "Halvern.dll") << "x";
  std::ofstream(root / "c" / "WINNT" / "Halvern.dll") << "x";
  fs::create_symlink(root / "c" / "elsewhere" / "Halvern.dll",
                     root / "c" / "WINNT" / "system32" / "Linked.dll");
  const struct {
    const char* mib;
    const char* pathName;
  } cases[] = {
      {"a1", "C:\\elsewhere\\Halvern.dll"},
      {"a2", "%SystemRoot%\\system32\\..\\..\\elsewhere\\Halvern.dll"},
      {"a3", "%SystemRoot%\\Halvern.dll"},
      {"a4", "%SystemRoot%\\system32\\Linked.dll"},
      {"a5", "D:\\WINNT\\system32\\Halvern.dll"},
      {"a6", "/tmp/Halvern.dll"},
      {"a7", "%SystemRoot%\\system32\\Missing.dll"},
  };
  for (const auto& c : cases) name(c.mib, c.pathName);
  auto lines = load();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(cases[i].pathName);
    EXPECT_EQ(lines[i].rfind(std::string(cases[i].mib) + ": refused " + cases[i].pathName, 0), 0u)
        << lines[i];
  }
}

TEST_F(Host, AFileThatIsNoAgentIsNotLoaded) {
  std::ofstream(root / "c" / "WINNT" / "system32" / "Broken.dll") << "not a library";
  name("broken", "%SystemRoot%\\system32\\Broken.dll");
  auto lines = load();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("broken: cannot load"), std::string::npos) << lines[0];
}

TEST_F(Host, NoAgentsKey) {
  auto lines = load();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no extension agents"), std::string::npos);
}

// A scripted agent for the GETNEXT rules: its instances, and an answer it
// gives out of turn.
std::vector<Oid> instances;
Oid oddAnswer;

int queries = 0;  // calls of the scripted agent

BOOL scriptedQuery(BYTE kind, RFC1157VarBindList* list, AsnInteger* status, AsnInteger* index) {
  ++queries;
  RFC1157VarBind& vb = list->list[0];
  Oid name(vb.name.ids, vb.name.ids + vb.name.idLength);
  const Oid* answer = nullptr;
  if (!oddAnswer.empty() && kind == ASN_RFC1157_GETNEXTREQUEST) {
    answer = &oddAnswer;
  } else {
    for (const Oid& i : instances)
      if (kind == ASN_RFC1157_GETREQUEST ? i == name : snmp::oidLess(name, i)) {
        answer = &i;
        break;
      }
  }
  *status = 0;
  if (answer == nullptr) {
    *status = SNMP_ERRORSTATUS_NOSUCHNAME;
    *index = 1;
    return TRUE;
  }
  SnmpUtilOidFree(&vb.name);
  AsnObjectIdentifier src{static_cast<UINT>(answer->size()), const_cast<UINT*>(answer->data())};
  SnmpUtilOidCpy(&vb.name, &src);
  vb.value.asnType = ASN_INTEGER;
  vb.value.asnValue.number = static_cast<LONG>(answer->back());
  return TRUE;
}

TEST(HostNext, RangeRules) {
  snmp::ExtensionAgent agent("scripted", "none", nullptr, scriptedQuery, {1, 3, 9});
  instances = {{1, 3, 9, 1, 1}, {1, 3, 9, 1, 2}, {1, 3, 9, 2, 7}};
  oddAnswer.clear();
  auto name = [](const std::optional<snmp::Answer>& a) { return a ? a->name : Oid{}; };
  // Before the view: the first instance.
  EXPECT_EQ(name(agent.next({1, 2}, false, {})), (Oid{1, 3, 9, 1, 1}));
  // An inclusive start that exists answers itself; one that does not, the next.
  EXPECT_EQ(name(agent.next({1, 3, 9, 1, 2}, true, {})), (Oid{1, 3, 9, 1, 2}));
  EXPECT_EQ(name(agent.next({1, 3, 9, 1, 2}, false, {})), (Oid{1, 3, 9, 2, 7}));
  // The range end is exclusive: an answer at or past it is the end of view.
  EXPECT_FALSE(agent.next({1, 3, 9, 1, 2}, false, {1, 3, 9, 2}));
  EXPECT_EQ(name(agent.next({1, 3, 9, 1, 1}, false, {1, 3, 9, 2})), (Oid{1, 3, 9, 1, 2}));
  // After the last instance: the agent's noSuchName is the end of this view.
  EXPECT_FALSE(agent.next({1, 3, 9, 2, 7}, false, {}));
  // Answers outside the view or not after the request end the view too.
  for (const Oid& odd : {Oid{1, 3, 10}, Oid{1, 3, 9, 1, 1}, Oid{1, 3, 8, 5}}) {
    oddAnswer = odd;
    EXPECT_FALSE(agent.next({1, 3, 9, 1, 1}, false, {})) << snmp::oidText(odd);
  }
  oddAnswer.clear();
  // A range that ends before the view is another agent's: this one is not asked.
  queries = 0;
  EXPECT_FALSE(agent.next({1, 2}, false, {1, 3, 8}));
  EXPECT_FALSE(agent.next({1, 2}, true, {1, 3, 9}));
  EXPECT_EQ(queries, 0);
}
}  // namespace
