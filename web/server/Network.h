// What the server says when it serves a class: this computer's addresses
// on its networks.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tanrelo::server {

// This computer's IPv4 addresses on its networks, the interface of the
// default route first; loopback left out. Asks the kernel only: nothing is
// sent anywhere.
std::vector<std::string> networkAddresses();

}  // namespace tanrelo::server
