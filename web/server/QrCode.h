// An address as a QR code, drawn by Debian's libqrencode: as SVG for the
// teacher's view, and in block characters for the laptop's terminal.
#pragma once

#include <optional>
#include <string>

namespace tanrelo::server {

// The text as a QR code in SVG (image/svg+xml), dark modules on white with
// the standard quiet zone of four modules; nullopt when it cannot be encoded.
std::optional<std::string> QrSvg(const std::string& text);

// The text as a QR code in the terminal's half-block characters, two rows
// of modules a line, with a margin of two; nullopt when it cannot be encoded.
std::optional<std::string> QrTerminal(const std::string& text);

}  // namespace tanrelo::server
