// Test helpers for the agents (test targets only): a temporary machine
// folder with an in-memory registry, an agent's registry key, an
// in-process "Tcp" device answering a given interface table, and the check
// that a MIB table is in strictly ascending OID order.
#pragma once
#include <gtest/gtest.h>
#include <span>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "agents/common/common.h"
#include "agents/common/memo.h"
#include "platform/tcpip/tcpinfo.h"
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "platform/win32/registry.h"

namespace agent_test {

// A machine folder of its own and an empty in-memory registry.
class Machine {
 public:
  Machine() {
    char name[] = "/tmp/pelora-agent-XXXXXX";
    root_ = mkdtemp(name);
    std::filesystem::create_directories(root_ / "c" / "WINNT" / "system32");
    win32::setMachineRoot(root_);
    win32::registry::useInMemory();
    loglevel = 1;
    gen_err = 0;
    // Answers an earlier test's request left would answer this test's reads.
    memo::reset();
  }
  ~Machine() {
    win32::registerDevice("Tcp", {});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string log() const {
    std::ifstream in(root_ / "c" / "WINNT" / "system32" / "snmpdbg.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

inline HKEY createKey(const std::string& path) {
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  return key;
}

// SOFTWARE\Microsoft\<mib>\currentversion with startup "enable" and the
// loglevel given (none when negative).
inline void enableAgent(const std::string& mib, int level = 1) {
  HKEY key = createKey("SOFTWARE\\Microsoft\\" + mib + "\\currentversion");
  RegSetValueExA(key, "startup", 0, REG_SZ, reinterpret_cast<const BYTE*>("enable"), 7);
  if (level >= 0) {
    DWORD v = static_cast<DWORD>(level);
    RegSetValueExA(key, "loglevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  RegCloseKey(key);
}

struct Interface {
  std::uint32_t ifIndex;
  std::string description;
  std::uint32_t adminStatus = 1;
};

// Serves instances 0..n-1 of the table; later instances fail.
inline void serveTcp(std::vector<Interface> table) {
  win32::registerDevice(
      "Tcp", [table](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                     std::vector<std::uint8_t>& out) {
        if (code != tcpip::IOCTL_TCP_QUERY_INFORMATION_EX ||
            in.size() != sizeof(tcpip::TCP_REQUEST_QUERY_INFORMATION_EX) ||
            outSize < sizeof(tcpip::IFEntry))
          return false;
        tcpip::TCP_REQUEST_QUERY_INFORMATION_EX q;
        std::memcpy(&q, in.data(), sizeof q);
        if (q.ID.toi_entity.tei_entity != tcpip::IF_ENTITY ||
            q.ID.toi_entity.tei_instance >= table.size())
          return false;
        const Interface& i = table[q.ID.toi_entity.tei_instance];
        tcpip::IFEntry e{};
        e.if_index = i.ifIndex;
        e.if_adminstatus = i.adminStatus;
        e.if_descrlen = static_cast<std::uint32_t>(i.description.size());
        std::memcpy(e.if_descr, i.description.data(),
                    std::min(i.description.size(), sizeof e.if_descr));
        out.assign(reinterpret_cast<const std::uint8_t*>(&e),
                   reinterpret_cast<const std::uint8_t*>(&e) + sizeof e);
        return true;
      });
}

// A one-binding request; owns the binding's name and value.
struct Request {
  RFC1157VarBind vb{};
  explicit Request(const std::vector<UINT>& name) {
    AsnObjectIdentifier src{static_cast<UINT>(name.size()), const_cast<UINT*>(name.data())};
    SnmpUtilOidCpy(&vb.name, &src);
    vb.value.asnType = ASN_NULL;
  }
  ~Request() { SnmpUtilVarBindFree(&vb); }
  std::vector<UINT> name() const { return {vb.name.ids, vb.name.ids + vb.name.idLength}; }
};

// The rows strictly ascend in OID order, so none is a duplicate.
inline void expectSortedTable(std::span<const variable> table) {
  for (std::size_t i = 1; i < table.size(); ++i) {
    const variable& a = table[i - 1];
    const variable& b = table[i];
    EXPECT_LT(compare(a.name, a.namelen, b.name, b.namelen), 0) << i;
  }
}

}  // namespace agent_test
