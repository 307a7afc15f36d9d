#include "Network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>

extern char **environ;

namespace tanrelo::server {

std::vector<std::string> networkAddresses() {
  // The interfaces of the default route: destination 00000000 in the
  // kernel's routing table.
  std::set<std::string> routed;
  std::ifstream table("/proc/net/route");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string name, destination;
    if (fields >> name >> destination && destination == "00000000") routed.insert(name);
  }

  std::vector<std::pair<bool, std::string>> found;  // (not on the default route, address)
  ifaddrs *list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  for (const ifaddrs *at = list; at; at = at->ifa_next) {
    if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET || (at->ifa_flags & IFF_LOOPBACK)) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto *address = reinterpret_cast<const sockaddr_in *>(at->ifa_addr);
    if (!::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size())) continue;
    const std::string dotted = text.data();
    if (dotted.starts_with("127.")) continue;
    found.emplace_back(!routed.contains(at->ifa_name), dotted);
  }
  ::freeifaddrs(list);
  std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> addresses;
  for (auto &[other, address] : found)
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
  return addresses;
}

std::optional<std::string> qrCode(const std::string &text) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string tool = "qrencode", type = "-t", utf8 = "UTF8", margin = "-m", two = "2", word = text;
  std::array<char *, 7> args{tool.data(), type.data(), utf8.data(), margin.data(), two.data(), word.data(), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, "qrencode", &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string code;
  if (spawned == 0) {
    std::array<char, 4096> chunk{};
    ssize_t got;
    while ((got = ::read(out[0], chunk.data(), chunk.size())) > 0) code.append(chunk.data(), static_cast<size_t>(got));
  }
  ::close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || code.empty()) return std::nullopt;
  return code;
}

}  // namespace tanrelo::server
