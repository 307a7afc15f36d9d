// The served folder: which file a request's path names, what it is served
// as, and its revalidation tag. Nothing here knows HTTP; the server asks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tanrelo::server {

// A request path (the target without its query), percent-decoded; nullopt
// for a path no file name can hold: a NUL byte, or bytes
// that are not UTF-8 (an unpaired surrogate, an overlong form).
std::optional<std::string> decodePath(std::string_view raw);

// What a decoded path names in the folder.
struct Lookup {
  enum class Kind {
    File,      // a regular file, at `file`
    Redirect,  // a folder named without its closing slash
    NotFound,  // nothing, a folder without index.html, or a way out
  };
  Kind kind = Kind::NotFound;
  std::filesystem::path file;
};

class StaticFolder {
public:
  // The folder, found anew for each request (it may be a link that a new
  // build switches); a symbolic link inside it that leads out of it is not
  // followed.
  explicit StaticFolder(const std::filesystem::path &root);

  const std::filesystem::path &root() const { return root_; }

  // The file a decoded path names. Empty, "." and ".." segments are
  // dropped as a browser would, never climbing above the folder; a folder
  // is served by its index.html.
  Lookup find(std::string_view decodedPath) const;

private:
  std::filesystem::path root_;
};

// The content type of a file, by its extension in any case; anything else is
// application/octet-stream, which nosniff keeps from being run.
std::string_view contentType(const std::filesystem::path &file);

// The file's bytes and its tag (the first 32 hex digits of their SHA-256, in
// quotes): revalidation goes by content, since a newer build copied into
// the folder may well carry older times. nullopt when it cannot be read.
struct FileContent {
  std::string bytes;
  std::string etag;
};
std::optional<FileContent> readFile(const std::filesystem::path &file);

}  // namespace tanrelo::server
