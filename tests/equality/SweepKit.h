// What the equality sweeps share: the output written in full (floats as
// their bits), the seeded random numbers, the strip that writes every text,
// a picture's hash and its full dump, and the program's main. Each exercise
// has a sweep of its own (Sweep.cpp for the two foci, DirectrixSweep.cpp
// for the focus and directrix), built natively and to WebAssembly; compare.sh
// runs one and compares its two outputs byte for byte.
//
// The random numbers come from std::mt19937_64, whose sequence the standard
// fixes; nothing here uses a library distribution, and of the maths library
// only functions whose results are exact (sqrt correctly rounded, nextafter,
// ldexp, fabs).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "exercise/Plane.h"
#include "picture/Picture.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo::sweep {

// The bits of a float and the float of some bits (std::bit_cast is not in
// every standard library the sweep is built with).
inline std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float FromBits(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

class Out {
 public:
  explicit Out(std::FILE* f) : file_(f) { buffer_.reserve(1 << 20); }
  ~Out() { Flush(); }
  Out& operator<<(const std::string& s) { return Put(s.data(), s.size()); }
  Out& operator<<(const char* s) { return Put(s, std::strlen(s)); }
  Out& operator<<(char c) { return Put(&c, 1); }
  Out& operator<<(std::int64_t v) { return *this << std::to_string(v); }
  Out& operator<<(std::int32_t v) { return *this << std::to_string(v); }
  Out& operator<<(std::uint64_t v) { return *this << std::to_string(v); }
  Out& operator<<(float v) {
    char s[12];
    std::snprintf(s, sizeof s, "%08x", Bits(v));
    return Put(s, 8);
  }
  Out& operator<<(TRealPoint p) { return *this << p.X << ',' << p.Y; }
  Out& operator<<(TPoint p) { return *this << p.X << ',' << p.Y; }
  void Flush() {
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
  }

 private:
  Out& Put(const char* s, std::size_t n) {
    buffer_.append(s, n);
    if (buffer_.size() > (1u << 20)) Flush();
    return *this;
  }
  std::FILE* file_;
  std::string buffer_;
};

// The sweep's random numbers. Each program seeds the engine once, at its start.
inline std::mt19937_64 rng;
inline std::uint64_t Below(std::uint64_t n) { return rng() % n; }
inline std::int32_t Between(std::int32_t lo, std::int32_t hi) {
  return lo + static_cast<std::int32_t>(Below(static_cast<std::uint64_t>(hi - lo + 1)));
}
// A float with a random significand and sign and an exponent in lo..hi.
inline float RandomFloat(int lo, int hi) {
  const auto exponent = static_cast<std::uint32_t>(Between(lo, hi) + 127);
  const auto sign = static_cast<std::uint32_t>(rng() & 1u);
  const auto significand = static_cast<std::uint32_t>(rng() & 0x7FFFFFu);
  const std::uint32_t bits = sign << 31 | exponent << 23 | significand;
  return FromBits(bits);
}
// Two draws in one expression (function arguments, operands) are not
// sequenced, and compilers differ in the order they take them: every draw
// below is made in a statement of its own.

// A whole number lo..hi divided by d.
inline float Scaled(std::int32_t lo, std::int32_t hi, float d) { return static_cast<float>(Between(lo, hi)) / d; }

// f moved by k units in the last place (k may be negative).
inline float Ulps(float f, int k) {
  for (; k > 0; --k) f = std::nextafter(f, 1e30f);
  for (; k < 0; ++k) f = std::nextafter(f, -1e30f);
  return f;
}

inline std::uint64_t counted = 0;  // cases written, over all sections

// Writes every text that the drawing puts on the strip.
class Strip : public TTextStrip {
 public:
  explicit Strip(Out& out) : out_(out) {}
  void SetFontColor(TColor color) override { color_ = color; }
  void TextRect(const TTextBox& box, std::int32_t x, std::int32_t y, const std::string& text) override {
    out_ << "  t " << box.Left << ' ' << box.Right << ' ' << x << ' ' << y << ' ' << std::int32_t{color_.R} << ','
         << std::int32_t{color_.G} << ',' << std::int32_t{color_.B} << ' ' << text << '\n';
  }

 private:
  Out& out_;
  TColor color_;
};

inline std::uint64_t Hash(const TPicture& picture) {
  std::uint64_t h = 0x9E3779B97F4A7C15u;
  const std::uint8_t* bits = picture.Bits();
  const std::size_t n = picture.BytesPerLine() * static_cast<std::size_t>(picture.Height());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bits + i, 8);
    h = (h ^ w) * 0x100000001B3u;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ bits[i]) * 0x100000001B3u;
  for (const TColor& c : picture.ColorTable()) {
    h = (h ^ (std::uint64_t{c.R} << 16 | std::uint64_t{c.G} << 8 | c.B)) * 0x100000001B3u;
  }
  return h;
}

// The whole picture, its colour table and its rows run-length coded.
inline void Dump(Out& out, const TPicture& picture) {
  out << "  picture " << picture.Width() << 'x' << picture.Height() << " colours";
  for (const TColor& c : picture.ColorTable()) {
    out << ' ' << std::int32_t{c.R} << ',' << std::int32_t{c.G} << ',' << std::int32_t{c.B};
  }
  out << '\n';
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* row = picture.Bits() + static_cast<std::size_t>(y) * picture.BytesPerLine();
    out << "  ";
    for (std::int32_t x = 0; x < picture.Width();) {
      std::int32_t n = 1;
      while (x + n < picture.Width() && row[x + n] == row[x]) ++n;
      out << std::int32_t{row[x]} << '*' << n << ' ';
      x += n;
    }
    out << '\n';
  }
}

// The program: writes the sections to the file named by its one argument,
// after seeding the random numbers, and says how many cases it wrote.
inline int Main(int argc, char** argv, std::uint64_t seed, void (*sections)(Out& out)) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argc > 0 ? argv[0] : "equality_sweep");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  rng.seed(seed);
  {
    Out out(file);
    sections(out);
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%llu cases written to %s\n", static_cast<unsigned long long>(counted), argv[1]);
  return 0;
}

}  // namespace tanrelo::sweep
