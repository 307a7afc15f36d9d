/*
 * Maps request paths onto the files of one served folder. decodePath turns the raw target into
 * text, and find turns that text into a file or a redirect without leaving the folder. contentType
 * and readFile then give the server the file's type, bytes and tag. The folder's real place is
 * resolved again on each find, and nothing else is kept between calls.
 */
#include "StaticFolder.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace tanrelo::server {

namespace fs = std::filesystem;

namespace {

// Accepts both cases and gives -1 for any other character, which decodePath reads as "no escape
// here".
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view s) {
  // The lead byte sets how many continuation bytes follow and the lowest code point that many may
  // encode.
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t more = 0;
    unsigned long lowest = 0;
    unsigned long code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      // C0 80 would decode to 0, which is below 0x80, so the overlong form is refused at the range
      // check below.
      more = 1, lowest = 0x80, code = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, lowest = 0x800, code = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, lowest = 0x10000, code = c & 0x07u;
    } else {
      return false;
    }
    // Every continuation byte must lie inside the string: a three-byte lead at the second-last
    // position fails here.
    if (i + more >= s.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Refuses code points 0xD800 to 0xDFFF (surrogates) and anything past 0x10FFFF, even when
    // correctly encoded.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> decodePath(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    // A '%' without two hex digits after it stays as it is.
    if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
      // %41 becomes 'A' and %2F becomes '/', so in find an encoded slash splits segments just as a
      // plain one does.
      c = static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
      i += 2;
    }
    // A NUL is refused whether it came literally or as %00.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  if (!isUtf8(out)) return std::nullopt;
  return out;
}

StaticFolder::StaticFolder(const fs::path &root) : root_(fs::absolute(root)) {}

// Splits the path on '/' and folds the segments before touching the disk. For example,
// "/a/./b/../c" becomes [a, c] and "/../x" becomes [x].
Lookup StaticFolder::find(std::string_view decodedPath) const {
  std::vector<std::string_view> segments;
  size_t start = 0;
  // The loop runs with start == size, so a path ending in '/' yields a last, empty segment, which
  // is dropped.
  while (start <= decodedPath.size()) {
    size_t end = decodedPath.find('/', start);
    if (end == std::string_view::npos) end = decodedPath.size();
    const auto segment = decodedPath.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  // The folder's real place now: a new build may have been put in place
  // by switching a link to it while the server runs.
  std::error_code error;
  // canonical follows every link. If the folder is gone, the lookup ends as NotFound.
  const fs::path rootReal = fs::canonical(root_, error);
  if (error) return {};
  fs::path wanted = rootReal;
  for (const auto segment : segments) wanted /= fs::path(std::string(segment));

  // canonical fails for a path that does not exist, so a missing file is NotFound here.
  const fs::path real = fs::canonical(wanted, error);
  if (error) return {};
  // The real place must be the folder or inside it: a link may lead out.
  if (std::mismatch(rootReal.begin(), rootReal.end(), real.begin(), real.end()).first != rootReal.end()) return {};

  // The slash is read from the decoded text, because canonical drops it.
  const bool slash = !decodedPath.empty() && decodedPath.back() == '/';
  if (fs::is_directory(real, error)) {
    // Redirect carries no file; the server adds the slash itself.
    if (!slash) return {Lookup::Kind::Redirect, {}};
    const fs::path index = real / "index.html";
    // The index must resolve to this very folder, so an index.html that is a link to somewhere
    // else is not served.
    if (fs::is_regular_file(index, error) && fs::canonical(index, error).parent_path() == real)
      return {Lookup::Kind::File, index};
    return {};
  }
  // A file named with a trailing slash, or anything that is not a regular file, is NotFound.
  if (slash || !fs::is_regular_file(real, error)) return {};
  return {Lookup::Kind::File, real};
}

std::string_view contentType(const fs::path &file) {
  struct Type {
    std::string_view extension;
    std::string_view type;
  };
  // The last, empty entry is the fallback: the loop below never matches it, and it is returned
  // when nothing else matched.
  static constexpr std::array<Type, 23> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".txt", "text/plain; charset=utf-8"},
      {".xml", "application/xml"},
      {"", "application/octet-stream"},
  }};
  // Lowercased, so "LOGO.PNG" is served as image/png. extension() gives only the last suffix, so
  // "a.tar.gz" looks up ".gz" and falls back to octet-stream.
  std::string extension = file.extension().string();
  for (auto &c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto &t : kTypes)
    if (!t.extension.empty() && t.extension == extension) return t.type;
  return kTypes.back().type;
}

std::optional<FileContent> readFile(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  FileContent content;
  content.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // bad() catches a read that failed partway, which the iterator copy cannot report.
  if (in.bad()) return std::nullopt;

  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // Only the first 16 digest bytes are used: 32 hex digits, in the quotes an entity tag carries.
  if (EVP_Digest(content.bytes.data(), content.bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
    return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  content.etag = "\"";
  for (unsigned int i = 0; i < 16 && i < length; ++i) {
    content.etag.push_back(kHex[digest[i] >> 4]);
    content.etag.push_back(kHex[digest[i] & 0x0F]);
  }
  content.etag.push_back('"');
  return content;
}

}  // namespace tanrelo::server
