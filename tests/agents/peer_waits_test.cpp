// The waits on a peer, end to end on the demo machine with all four agents:
// a driver that stops answering (SIGSTOP) on the connections the agents
// already hold, each view answered genErr within the bound, and the views
// back once the driver goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "tests/agents/agents_snmp_common.h"

namespace {
using snmp_test::SnmpMachine;
using agents_e2e::View;
using agents_e2e::kViews;

class PeerWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(snmp_test::snmpdProgram().empty()) << "snmpd is not installed";
    machine = std::make_unique<SnmpMachine>();
    for (const View& v : kViews) machine->installAgent(v.mib, v.file);
    // Short bounds on the waits, so that each passes soon.
    machine->setEnvironment("PELORA_DEVICE_WAIT_SECONDS", "1");
    machine->setEnvironment("PELORA_AGENTX_WAIT_SECONDS", "1");
    machine->setEnvironment("PELORA_AGENTX_TRIES", "2");
    machine->startSimulator();
    machine->startSnmpd();
    machine->startService();
    for (const View& v : kViews)
      ASSERT_TRUE(machine->waitForView(v.oid, v.oid)) << v.oid << machine->serviceLog();
  }
  std::unique_ptr<SnmpMachine> machine;
};

// The agents hold their driver connections from the walks before; a
// driver that stops answering on them must not hold a view for ever.
TEST_F(PeerWaits, AStoppedDriverIsAnsweredGenErrOnEveryViewAndTheViewsComeBack) {
  std::map<std::string, std::size_t> values;
  for (const View& v : kViews) {
    auto walk = machine->run("snmpwalk", {v.oid});
    ASSERT_EQ(walk.exitCode, 0) << walk.output;
    values[v.oid] = walk.lines.size();
  }
  ASSERT_EQ(kill(machine->simulatorPid(), SIGSTOP), 0);
  for (const View& v : kViews) {
    // The manager waits longer than the bound on the driver and snmpd's
    // own bound on the service, so only the service's answer can come.
    // Values read within the last second may still be answered from the
    // read memo; once it has passed, the driver is asked.
    auto walk = machine->run("snmpwalk", {"-t", "30", v.oid});
    for (int i = 0; v.readsTheDriver && walk.output.find("(genError)") == std::string::npos && i < 20; ++i) {
      EXPECT_EQ(walk.lines.size(), values[v.oid]) << v.oid << ": only values read before may come: " << walk.output;
      walk = machine->run("snmpwalk", {"-t", "30", v.oid});
    }
    if (v.readsTheDriver)
      EXPECT_NE(walk.output.find("(genError)"), std::string::npos) << v.oid << ": " << walk.output;
    else
      EXPECT_EQ(walk.lines.size(), values[v.oid]) << walk.output;
  }
  ASSERT_EQ(kill(machine->simulatorPid(), SIGCONT), 0);
  for (const View& v : kViews) {
    // Once the bound has passed again the device is asked again.
    snmp_test::Result walk;
    for (int i = 0; i < 100; ++i) {
      walk = machine->run("snmpwalk", {"-t", "30", v.oid});
      if (walk.exitCode == 0) break;
    }
    EXPECT_EQ(walk.lines.size(), values[v.oid]) << walk.output;
  }
  const std::string log = machine->serviceLog();
  EXPECT_NE(log.find("did not answer within 1 s"), std::string::npos) << log;
  // The service went on serving throughout: snmpd never lost it.
  std::size_t serving = 0;
  for (auto at = log.find("snmp-service: serving"); at != std::string::npos; at = log.find("snmp-service: serving", at + 1))
    ++serving;
  EXPECT_EQ(serving, 1u) << log;
}


std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The service's log from offset `from` on, once that part holds `text` n
// times (bounded: 60 s).
std::string logOnceItSays(SnmpMachine& m, const std::string& text, std::size_t n = 1,
                          std::size_t from = 0) {
  auto since = [&] {
    const std::string log = m.serviceLog();
    return from < log.size() ? log.substr(from) : std::string();
  };
  for (int i = 0; i < 3000 && count(since(), text) < n; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return since();
}

// A GET of an object the view holds until it answers a value: neither a
// timeout nor "No Such Object" (a view not registered with the master) nor
// "No Such Instance" (bounded: 60 s). Answers the last answer.
snmp_test::Result servedAgain(SnmpMachine& m, const std::string& oid) {
  snmp_test::Result r;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    r = m.run("snmpget", {"-t", "30", oid});
    if (r.exitCode == 0 && r.lines.size() == 1 && r.output.find("No Such") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return r;
}

// A master stalled past the bound on its answers loses the service, which
// registers its views again once the master answers; from the moment it
// says "serving" again every object is there, at once and after.
TEST_F(PeerWaits, AfterARegistrationAgainEveryObjectIsThere) {
  std::vector<std::string> objects;
  for (const View& v : kViews) {
    auto r = machine->run("snmpgetnext", {v.oid});
    ASSERT_EQ(r.lines.size(), 1u) << r.output;
    objects.push_back(r.lines[0].oid);
  }
  const pid_t snmpd = std::stoi(snmp_test::readFile(machine->root() / "snmp" / "snmpd.pid"));
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(kill(snmpd, SIGSTOP), 0);
    std::string log = logOnceItSays(*machine, "lost the AgentX master", round);
    ASSERT_EQ(count(log, "lost the AgentX master"), static_cast<std::size_t>(round)) << log;
    ASSERT_EQ(kill(snmpd, SIGCONT), 0);
    log = logOnceItSays(*machine, "snmp-service: serving", round + 1);
    ASSERT_EQ(count(log, "snmp-service: serving"), static_cast<std::size_t>(round + 1)) << log;
    for (int i = 0; i < 10; ++i)
      for (const std::string& oid : objects) {
        auto r = machine->run("snmpget", {oid});
        EXPECT_EQ(r.lines.size(), 1u) << oid << " GET " << i << ": " << r.output;
        EXPECT_EQ(r.output.find("No Such"), std::string::npos) << oid << " GET " << i << ": " << r.output;
      }
  }
}

// Every wait on a peer, with the short bounds of its settings: what passes
// the bound, and what the manager or the user is told when it does. Each
// row reads only the log its own fault wrote, and is over only once the
// object is served again, so the next row starts from a service serving.
TEST_F(PeerWaits, EachWaitOnAPeerEndsAtItsBoundWithWhatTheUserIsTold) {
  const std::string atm = machine->run("snmpgetnext", {kViews[2].oid}).lines.at(0).oid;
  const pid_t snmpd = std::stoi(snmp_test::readFile(machine->root() / "snmp" / "snmpd.pid"));
  const pid_t sim = machine->simulatorPid();
  const std::string address = "unix:" + (machine->root() / "snmp" / "agentx").string();
  const std::string lost = "snmp-service: lost the AgentX master at " + address + "; trying again every second";
  const struct {
    const char* wait;
    const char* setting;
    std::function<void()> fault, mend;
    std::function<std::string(std::size_t from)> told;  // seen while the fault lasts
    std::string expected;
  } cases[] = {
      {"1 the driver's answer on a connection an agent holds", "PELORA_DEVICE_WAIT_SECONDS",
       [&] { kill(sim, SIGSTOP); }, [&] { kill(sim, SIGCONT); },
       [&](std::size_t from) {
         return machine->run("snmpget", {"-t", "30", atm}).output +
                logOnceItSays(*machine, "did not answer within 1 s", 1, from);
       },
       "(genError)"},
      {"2 the driver's answer on a new connection (the control socket)", "PELORA_DEVICE_WAIT_SECONDS",
       [&] { kill(sim, SIGSTOP); }, [&] { kill(sim, SIGCONT); },
       [&](std::size_t) {
         auto r = machine->control("status");
         return r.output + "exit " + std::to_string(r.exitCode);
       },
       "adapter-sim: the simulator serving the machine folder " + machine->root().string() +
           " did not answer within 1 s\nexit 2"},
      {"3 snmpd's answer to a ping", "PELORA_AGENTX_WAIT_SECONDS, PELORA_AGENTX_TRIES",
       [&] { kill(snmpd, SIGSTOP); }, [&] { kill(snmpd, SIGCONT); },
       [&](std::size_t from) { return logOnceItSays(*machine, "lost the AgentX master", 1, from); },
       lost},
      {"4 the reconnect to a master that has gone, after a registration again", "PELORA_AGENTX_RECONNECT_SECONDS",
       [&] { machine->stopSnmpd(); }, [&] { machine->startSnmpd(); },
       [&](std::size_t from) { return logOnceItSays(*machine, "lost the AgentX master", 1, from); },
       lost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.wait) + " (" + c.setting + ")");
    const std::size_t from = machine->serviceLog().size();
    c.fault();
    const std::string told = c.told(from);
    c.mend();
    EXPECT_NE(told.find(c.expected), std::string::npos) << told;
    // Over once the peer answers: the service serves again (registering
    // its views anew after it lost the master) and the object is there.
    auto r = servedAgain(*machine, atm);
    EXPECT_EQ(r.output.find("No Such"), std::string::npos) << r.output << machine->serviceLog();
    EXPECT_EQ(r.lines.size(), 1u) << r.output << machine->serviceLog();
  }
  // The first, then once after each lost master.
  const std::string log = machine->serviceLog();
  EXPECT_EQ(count(log, "snmp-service: serving"), 3u) << log;
}

}  // namespace
