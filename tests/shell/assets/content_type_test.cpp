#include "shell/assets/content_type.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

struct Case {
  std::string_view key;
  std::string_view bytes;
  std::string_view type;
};

using namespace std::string_view_literals;

// Signatures decide before extensions, except for SVG, which is never sniffed.
constexpr Case kCases[] = {
    {"/index.html", "<!DOCTYPE html><html>", "text/html"},
    {"/page", "<HTML lang=en>", "text/html"},
    {"/page.txt", " \r\n\t<!doctype html>", "text/html"},
    {"/page", "<htmlx>", "application/octet-stream"},
    {"/page", "<!doctype htm>", "application/octet-stream"},
    {"/photo", "\xFF\xD8\xFF\xE0"sv, "image/jpeg"},
    {"/photo.png", "\xFF\xD8\xFF\xE0"sv, "image/jpeg"},
    {"/font.bin", "wOFF\x00\x01"sv, "application/font-woff"},
    {"/image", "\x89PNG\r\n\x1A\n"sv, "image/png"},
    {"/logo.svg", "<html>", "image/svg+xml"},
    {"/app.js", "export{}", "text/javascript"},
    {"/app.mjs", "export{}", "text/javascript"},
    {"/app.css", "body{}", "text/css"},
    {"/font.woff", "", "application/font-woff"},
    {"/font.woff2", "wOF2", "font/woff2"},
    {"/cover.JPG", "", "image/jpeg"},
    {"/cover.jpeg", "", "image/jpeg"},
    {"/icon.png", "", "image/png"},
    {"/data.json", "{}", "application/json"},
    {"/notes.txt", "hello", "application/octet-stream"},
    {"/no-extension", "hello", "application/octet-stream"},
    {"/v1.2/readme", "hello", "application/octet-stream"},
    {"/empty.html", "", "text/html"},
};

TEST(ContentType, SignatureThenExtension) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.key));
    EXPECT_EQ(content_type_for(c.key, bytes_of(c.bytes)), c.type);
  }
}

} // namespace
} // namespace shell
