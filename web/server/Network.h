// What the server says when it serves a class: this computer's addresses
// on its networks, and an address drawn as a QR code for the terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tanrelo::server {

// This computer's IPv4 addresses on its networks, the interface of the
// default route first; loopback left out. Asks the kernel only: nothing is
// sent anywhere.
std::vector<std::string> networkAddresses();

// The text as a QR code in the terminal's block characters, or nullopt
// without qrencode.
std::optional<std::string> qrCode(const std::string &text);

}  // namespace tanrelo::server
