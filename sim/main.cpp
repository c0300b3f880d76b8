// adapter-sim: serves the simulated driver on dev/kr7140, the TCP/IP
// interface table on dev/Tcp and the control commands on dev/kr7140.ctl of
// the machine folder; "adapter-sim ctl ..." sends one control command.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>
#include "platform/win32/device.h"
#include "platform/win32/machine.h"
#include "platform/win32/program.h"
#include "platform/win32/registry.h"
#include "sim/control.h"
#include "sim/driver.h"
#include "sim/scenario.h"

namespace {

constexpr win32::Program kSim{
    "adapter-sim",
    "usage: adapter-sim [--scenario FILE] [--stepped-clock]\n"
    "       adapter-sim ctl COMMAND [ARGS...]   (see sim/README.md)\n"
    "       adapter-sim --help | --version\n",
    "The simulated adapter driver of the machine folder ($PELORA_MACHINE): serves the driver on\n"
    "dev/kr7140, the TCP/IP interface table on dev/Tcp and the control commands on dev/kr7140.ctl\n"
    "until SIGINT or SIGTERM, with the adapters of the scenario FILE (JSON; the demo scenario\n"
    "without one). --stepped-clock starts the clock at 0 and moves it only with ctl advance.\n"
    "ctl sends one control command to the running simulator (status, link 0 down, switch 0,\n"
    "journal, ...) and prints its reply. Exit code of ctl: 0 ok; 1 an error reply; 2 no simulator\n"
    "serves the machine folder, or usage.\n",
    true};
constexpr DWORD CTL_CODE = 1;
constexpr DWORD CTL_REPLY_MAX = sim::kReplyMax;

// One command, one reply; false when the device call fails.
bool ask(HANDLE h, const std::string& cmd, std::string& text) {
  std::vector<char> reply(CTL_REPLY_MAX);
  DWORD got = 0;
  if (!DeviceIoControl(h, CTL_CODE, cmd.data(), static_cast<DWORD>(cmd.size()), reply.data(),
                       CTL_REPLY_MAX, &got, nullptr))
    return false;
  text.assign(reply.data(), got);
  return true;
}

int control(int argc, char** argv) {
  if (auto why = win32::registry::requireMachine()) {
    std::fprintf(stderr, "adapter-sim: no simulator serves: %s\n", why->c_str());
    return 2;
  }
  std::string cmd;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) cmd += '\n';
    cmd += argv[i];
  }
  // The simulator's socket takes no more in one request; saying so here
  // keeps exit 2 for a simulator that is not there.
  if (cmd.size() > win32::kMaxTransfer) {
    std::fprintf(stderr, "error: the command is %zu bytes long; a command has at most %u\n", cmd.size(),
                 static_cast<unsigned>(win32::kMaxTransfer));
    return 1;
  }
  // A simulator that takes no connection (out of file descriptors, or
  // stopped) makes the device calls give up after their bound.
  auto silent = [] {
    std::fprintf(stderr,
                 "adapter-sim: the simulator serving the machine folder %s did not answer within %d s\n",
                 win32::machineRoot().c_str(), win32::deviceWaitSeconds());
    return 2;
  };
  HANDLE h = CreateFileA("\\\\.\\kr7140.ctl", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (GetLastError() == static_cast<DWORD>(ERROR_TIMEOUT)) return silent();
    std::fprintf(stderr, "adapter-sim: no simulator is serving this machine folder\n");
    return 2;
  }
  std::string text, all;
  bool ok = ask(h, cmd, text);
  // A long journal comes in pages, each ending with "more <seq>".
  while (ok && cmd == "journal") {
    auto more = text.rfind("more ");
    if (more == std::string::npos || text.find('\n', more) != text.size() - 1) break;
    std::string next = text.substr(more + 5, text.size() - more - 6);
    all += text.substr(0, more);
    ok = ask(h, "journal\nfrom\n" + next, text);
    if (ok) text.erase(0, text.find('\n') + 1);  // the page's own "ok"
  }
  const DWORD why = GetLastError();
  CloseHandle(h);
  if (!ok) {
    if (why == static_cast<DWORD>(ERROR_TIMEOUT)) return silent();
    std::fprintf(stderr, "adapter-sim: the control request failed\n");
    return 2;
  }
  text = all + text;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
  return text.rfind("ok", 0) == 0 ? 0 : 1;
}

std::vector<std::string> words(const std::vector<std::uint8_t>& in) {
  std::vector<std::string> w;
  std::string cur;
  for (std::uint8_t c : in) {
    if (c == '\n') {
      w.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(c);
    }
  }
  if (!cur.empty() || !w.empty()) w.push_back(cur);
  return w;
}

int serve(const std::string& scenarioPath, bool stepped) {
  // Block the stop signals before any server thread starts, so that only
  // sigwait below takes them.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  sim::RealClock realClock;
  sim::SteppedClock steppedClock;
  const sim::Clock& clock = stepped ? static_cast<const sim::Clock&>(steppedClock) : realClock;
  std::unique_ptr<sim::Driver> driver;
  try {
    driver = std::make_unique<sim::Driver>(clock, sim::scenarioText(scenarioPath));
  } catch (const sim::ScenarioError& e) {
    std::fprintf(stderr, "adapter-sim: %s\n", e.what());
    return 2;
  }
  sim::Driver& d = *driver;
  auto driverDevice = [&d](std::uint64_t client, DWORD code, const std::vector<std::uint8_t>& in,
                           DWORD outSize, std::vector<std::uint8_t>& out) {
    return d.request(code, in, outSize, out, client);
  };
  auto clientGone = [&d](std::uint64_t client) { d.clientGone(client); };

  // Refusing to open is the device socket going away, as when no driver is
  // loaded. The control socket is claimed first: it is there for as long as
  // a simulator runs, so a second one stops before it serves anything.
  std::mutex serverMu;
  std::unique_ptr<win32::DeviceServer> kr7140;
  sim::ControlHooks hooks;
  hooks.stepped = stepped ? &steppedClock : nullptr;
  hooks.refuseOpen = [&](bool refuse) {
    std::lock_guard lock(serverMu);
    if (refuse)
      kr7140.reset();
    else if (!kr7140)
      kr7140 = std::make_unique<win32::DeviceServer>("kr7140", driverDevice, clientGone);
  };
  std::optional<win32::DeviceServer> ctl, tcp;
  try {
    ctl.emplace("kr7140.ctl", [&](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                                  std::vector<std::uint8_t>& out) {
      if (code != CTL_CODE) return false;
      std::string reply = sim::runCommand(d, hooks, words(in));
      out.assign(reply.begin(), reply.begin() + std::min<std::size_t>(reply.size(), outSize));
      return true;
    });
    tcp.emplace("Tcp", [&d](DWORD code, const std::vector<std::uint8_t>& in, DWORD outSize,
                            std::vector<std::uint8_t>& out) { return d.tcpRequest(code, in, outSize, out); });
    std::lock_guard lock(serverMu);
    if (!kr7140) kr7140 = std::make_unique<win32::DeviceServer>("kr7140", driverDevice, clientGone);
  } catch (const std::system_error& e) {
    if (e.code().value() == EADDRINUSE)
      std::fprintf(stderr,
                   "adapter-sim: another adapter-sim is already serving the machine folder %s; "
                   "stop it first\n",
                   win32::machineRoot().c_str());
    else
      std::fprintf(stderr, "adapter-sim: %s\n", e.what());
    return 2;
  }

  std::printf("adapter-sim: serving %s (%s clock)\n", (win32::machineRoot() / "dev" / "kr7140").c_str(),
              stepped ? "stepped" : "real");
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  {
    std::lock_guard lock(serverMu);
    kr7140.reset();
  }
  ctl.reset();
  tcp.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // ctl's words are the command's own: its --help is ctl's, before the
  // program's standard options are looked for.
  if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0) {
    if (argc < 3) return win32::usageError(kSim, "ctl needs a command");
    if (argc == 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
      std::printf("usage: adapter-sim ctl COMMAND [ARGS...]\n"
                  "Sends one command to the simulator serving $PELORA_MACHINE and prints its reply.\n"
                  "Exit code: 0 ok; 1 an error reply; 2 no simulator serves the machine folder, or usage.\n"
                  "Commands (sim/README.md says what each does):\n%s",
                  sim::commandUsages().c_str());
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return control(argc, argv);
  }
  if (auto code = win32::standardOption(kSim, argc, argv)) return *code;
  if (auto why = win32::registry::requireMachine()) {
    std::fprintf(stderr, "adapter-sim: %s\n", why->c_str());
    return 1;
  }
  std::string scenario;
  bool stepped = false;
  for (int i = 1; i < argc; ++i) {
    if (win32::optionValue(argc, argv, i, "--scenario", scenario)) continue;
    if (std::strcmp(argv[i], "--stepped-clock") != 0)
      return win32::usageError(kSim, std::string("unknown option or missing value: ") + argv[i]);
    stepped = true;
  }
  // The TCP/IP interfaces served come from the registry: one that cannot be
  // read would serve a machine without them.
  if (!sim::readRegistryBindings()) {
    std::fprintf(stderr, "adapter-sim: the registry cannot be read (the registry's line above says why); not started\n");
    return 1;
  }
  return serve(scenario, stepped);
}
