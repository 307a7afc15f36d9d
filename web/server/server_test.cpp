// The class server's own parts: the paths it decodes and finds, and routes
// added beside the folder, asked through the library's client on loopback.
#include "ClassServer.h"
#include "StaticFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace tanrelo::server {
namespace {

namespace fs = std::filesystem;

// Each case pairs a raw request path with decodePath's expected result. Escapes become bytes in
// either hex case, and a '%' without two hex digits stays literal. nullopt marks a path that is
// refused because its decoded bytes hold a NUL or are not well-formed UTF-8.
TEST(DecodePath, DecodesEscapesAndRefusesWhatNoFileNameHolds) {
  const struct {
    const char *raw;
    std::optional<std::string> decoded;
  } cases[] = {
      {"/index.html", "/index.html"},
      {"/%2e%2E/x", "/../x"},
      {"/a%2Fb", "/a/b"},
      {"/%E6%A5%95", "/\xE6\xA5\x95"},  // 楕
      {"/100%", "/100%"},               // a '%' without two hex digits stays
      {"/%zz", "/%zz"},
      {"/%00", std::nullopt},
      {"/a%00b", std::nullopt},
      {"/%ED%A0%80", std::nullopt},  // a surrogate
      {"/%C0%AF", std::nullopt},     // an overlong '/'
      {"/%FF", std::nullopt},
      {"/%E6%A5", std::nullopt},  // cut short
  };
  // Streaming c.raw names the failing path in the message, since every case runs in this one loop.
  for (const auto &c : cases) EXPECT_EQ(decodePath(c.raw), c.decoded) << c.raw;
}

// Builds a fresh tree under the temporary directory for each test, named by the process id so that
// separate test processes do not share it.
class Folder : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("tanrelo-server-test-" + std::to_string(::getpid()));
    // Clears anything left by an earlier run that stopped before TearDown.
    fs::remove_all(root);
    fs::create_directories(root / "site" / "fonts");
    fs::create_directories(root / "site" / "empty");
    write(root / "site" / "index.html", "<!doctype html>");
    write(root / "site" / "fonts" / "face.woff2", "wOF2");
    // secret.txt lies outside site, so the out.txt link reaches beyond the folder; same.html is a
    // relative link that stays inside it.
    write(root / "secret.txt", "outside");
    fs::create_symlink(root / "secret.txt", root / "site" / "out.txt");
    fs::create_symlink("index.html", root / "site" / "same.html");
  }
  void TearDown() override { fs::remove_all(root); }
  // The temporary ofstream flushes and closes at the end of the statement, so the file is complete
  // before the next step.
  static void write(const fs::path &file, const std::string &text) { std::ofstream(file) << text; }

  fs::path root;
};

TEST_F(Folder, FindsFilesAndFoldersAndNothingOutside) {
  const StaticFolder folder(root / "site");
  // Expected files are compared in canonical form, so same.html must come back as site/index.html.
  const fs::path site = fs::canonical(root / "site");
  using Kind = Lookup::Kind;
  const struct {
    const char *path;
    Kind kind;
    const char *file;
  } cases[] = {
      {"/", Kind::File, "index.html"},
      {"/index.html", Kind::File, "index.html"},
      {"/fonts/face.woff2", Kind::File, "fonts/face.woff2"},
      {"/fonts/./face.woff2", Kind::File, "fonts/face.woff2"},
      {"//fonts//face.woff2", Kind::File, "fonts/face.woff2"},
      {"/same.html", Kind::File, "index.html"},
      {"/fonts", Kind::Redirect, ""},
      {"/fonts/", Kind::NotFound, ""},  // no index.html: not listed
      {"/empty/", Kind::NotFound, ""},
      {"/index.html/", Kind::NotFound, ""},
      {"/missing", Kind::NotFound, ""},
      {"/../secret.txt", Kind::NotFound, ""},
      {"/fonts/../../secret.txt", Kind::NotFound, ""},
      {"/../site/index.html", Kind::NotFound, ""},  // climbs stop at the folder
      {"/out.txt", Kind::NotFound, ""},
  };
  for (const auto &c : cases) {
    const Lookup found = folder.find(c.path);
    EXPECT_EQ(found.kind, c.kind) << c.path;
    // Only File cases carry a path; Redirect and NotFound cases leave it empty.
    if (c.kind == Kind::File) {
      EXPECT_EQ(found.file, site / c.file) << c.path;
    }
  }
}

// The extension is matched in any case; when the last extension is unmapped (gz) or there is none,
// the result is application/octet-stream.
TEST(ContentType, ByExtensionInAnyCase) {
  EXPECT_EQ(contentType("a/b.HTML"), "text/html; charset=utf-8");
  EXPECT_EQ(contentType("x.wasm"), "application/wasm");
  EXPECT_EQ(contentType("x.tar.gz"), "application/octet-stream");
  EXPECT_EQ(contentType("README"), "application/octet-stream");
}

TEST_F(Folder, RoutesAddedBeforeTheFolderAreAnsweredWithTheSameHeaders) {
  ServerOptions options;
  options.folder = root / "site";
  // Port 0 has the system choose a free port, which server.port() reports after bind.
  options.port = 0;
  ClassServer server(options);
  server.route("/class/state", [](const httplib::Request &, httplib::Response &response) {
    response.set_content("{}", "application/json");
  });
  server.routePost("/class/hits", [](const httplib::Request &request, httplib::Response &response) {
    response.set_content(request.body, "text/plain");
  });
  std::string error;
  // Binding before the thread starts means the port is listening before the client connects; run
  // then blocks on its own thread.
  ASSERT_TRUE(server.bind(error)) << error;
  std::thread serving([&] { server.run(); });

  httplib::Client client("127.0.0.1", server.port());
  const auto state = client.Get("/class/state");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 200);
  EXPECT_EQ(state->body, "{}");
  // Added routes must carry the same security headers as the folder's files.
  EXPECT_EQ(state->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_NE(state->get_header_value("Content-Security-Policy").find("connect-src 'self'"), std::string::npos);

  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<!doctype html>");

  const auto hit = client.Post("/class/hits", "12,34", "text/plain");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->status, 200);
  EXPECT_EQ(hit->body, "12,34");

  // The folder's files take only GET and HEAD, so a POST gets 405 with an Allow header listing
  // those two.
  const auto elsewhere = client.Post("/index.html", "x", "text/plain");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 405);
  EXPECT_EQ(elsewhere->get_header_value("Allow"), "GET, HEAD");

  // stop makes run return; without it, join would wait forever.
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace tanrelo::server
