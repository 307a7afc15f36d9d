/*
 * Lists this computer's IPv4 addresses for the server to announce. The kernel's routing table
 * gives the names of the default route's interfaces. getifaddrs then gives every interface's
 * addresses, which are ordered so that those interfaces come first, and repeats are dropped.
 */
#include "Network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>

namespace tanrelo::server {

std::vector<std::string> networkAddresses() {
  // The interfaces of the default route: destination 00000000 in the
  // kernel's routing table.
  std::set<std::string> routed;
  std::ifstream table("/proc/net/route");
  std::string line;
  // The first line of the table holds the column names, not a route.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string name, destination;
    if (fields >> name >> destination && destination == "00000000") routed.insert(name);
  }

  // false sorts before true, so the default route's addresses come first, and stable_sort keeps
  // the kernel's order within each group.
  std::vector<std::pair<bool, std::string>> found;  // (not on the default route, address)
  ifaddrs *list = nullptr;
  // A failed getifaddrs gives no addresses at all. An unreadable route table only puts every
  // address in the second group.
  if (::getifaddrs(&list) != 0) return {};
  for (const ifaddrs *at = list; at; at = at->ifa_next) {
    if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET || (at->ifa_flags & IFF_LOOPBACK)) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    const auto *address = reinterpret_cast<const sockaddr_in *>(at->ifa_addr);
    if (!::inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size())) continue;
    const std::string dotted = text.data();
    // Leaves out 127.x addresses even on an interface that lacks the loopback flag.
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

}  // namespace tanrelo::server
