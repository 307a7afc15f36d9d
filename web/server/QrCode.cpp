#include "QrCode.h"

#include <qrencode.h>

#include <memory>
#include <vector>

namespace tanrelo::server {

namespace {

// The code's modules, row by row; true is dark.
struct Modules {
  int size = 0;
  std::vector<bool> dark;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size && dark[static_cast<std::size_t>(y * size + x)]; }
};

std::optional<Modules> Encode(const std::string& text) {
  struct Free {
    void operator()(QRcode* code) const { QRcode_free(code); }
  };
  // Medium error correction: a projector's glare or a smudged screen still
  // reads.
  const std::unique_ptr<QRcode, Free> code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!code) return std::nullopt;
  Modules m;
  m.size = code->width;
  const auto modules = static_cast<std::size_t>(m.size) * static_cast<std::size_t>(m.size);
  m.dark.resize(modules);
  for (std::size_t i = 0; i < modules; ++i) m.dark[i] = (code->data[i] & 1) != 0;
  return m;
}

}  // namespace

std::optional<std::string> QrSvg(const std::string& text) {
  const auto m = Encode(text);
  if (!m) return std::nullopt;
  constexpr int kQuiet = 4;
  const std::string side = std::to_string(m->size + 2 * kQuiet);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " + side +
                    "\" shape-rendering=\"crispEdges\"><rect width=\"" + side + "\" height=\"" + side +
                    "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
  for (int y = 0; y < m->size; ++y)
    for (int x = 0; x < m->size; ++x)
      if (m->at(x, y)) svg += "M" + std::to_string(x + kQuiet) + " " + std::to_string(y + kQuiet) + "h1v1h-1z";
  svg += "\"/></svg>\n";
  return svg;
}

std::optional<std::string> QrTerminal(const std::string& text) {
  const auto m = Encode(text);
  if (!m) return std::nullopt;
  // Light on dark terminals and dark on light ones alike: the light modules
  // (and the margin) are drawn as blocks, the dark ones left blank.
  constexpr int kMargin = 2;
  std::string out;
  for (int y = -kMargin; y < m->size + kMargin; y += 2) {
    for (int x = -kMargin; x < m->size + kMargin; ++x) {
      const bool top = !m->at(x, y), bottom = y + 1 < m->size + kMargin && !m->at(x, y + 1);
      out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
    }
    out += '\n';
  }
  return out;
}

}  // namespace tanrelo::server
