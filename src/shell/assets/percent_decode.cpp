#include "shell/assets/percent_decode.h"

#include <optional>

namespace shell {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::optional<unsigned char> hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return static_cast<unsigned char>(c - '0');
  }
  if (c >= 'a' && c <= 'f') {
    return static_cast<unsigned char>(c - 'a' + 10);
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<unsigned char>(c - 'A' + 10);
  }
  return std::nullopt;
}

// The byte an escape at `at` stands for, when `at` starts a well-formed "%XX".
std::optional<char> escaped_byte(std::string_view text, std::size_t at) {
  if (text[at] != '%' || at + 2 >= text.size()) {
    return std::nullopt;
  }
  const std::optional<unsigned char> high = hex_value(text[at + 1]);
  const std::optional<unsigned char> low = hex_value(text[at + 2]);
  if (!high || !low) {
    return std::nullopt;
  }
  return static_cast<char>(*high << 4 | *low);
}

std::string unescape(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (const std::optional<char> byte = escaped_byte(text, at)) {
      bytes.push_back(*byte);
      at += 2;
    } else {
      bytes.push_back(text[at]);
    }
  }
  return bytes;
}

// Length of the UTF-8 sequence a lead byte announces, and the range its second byte must fall in
// so that overlongs, surrogates and code points past U+10FFFF are rejected early.
struct LeadByte {
  std::size_t length;
  unsigned char second_min;
  unsigned char second_max;
};

std::optional<LeadByte> classify_lead(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return LeadByte{2, 0x80, 0xBF};
  }
  if (byte == 0xE0) {
    return LeadByte{3, 0xA0, 0xBF};
  }
  if (byte == 0xED) {
    return LeadByte{3, 0x80, 0x9F};
  }
  if (byte >= 0xE1 && byte <= 0xEF) {
    return LeadByte{3, 0x80, 0xBF};
  }
  if (byte == 0xF0) {
    return LeadByte{4, 0x90, 0xBF};
  }
  if (byte >= 0xF1 && byte <= 0xF3) {
    return LeadByte{4, 0x80, 0xBF};
  }
  if (byte == 0xF4) {
    return LeadByte{4, 0x80, 0x8F};
  }
  return std::nullopt;
}

// Number of bytes at `at` that belong to a valid sequence, or to the longest invalid prefix that
// could still have become valid (that prefix is replaced as a whole).
std::size_t valid_prefix(std::string_view bytes, std::size_t at, const LeadByte& lead) {
  std::size_t taken = 1;
  while (taken < lead.length && at + taken < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at + taken]);
    const unsigned char min = taken == 1 ? lead.second_min : 0x80;
    const unsigned char max = taken == 1 ? lead.second_max : 0xBF;
    if (byte < min || byte > max) {
      break;
    }
    ++taken;
  }
  return taken;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      text.push_back(bytes[at++]);
      continue;
    }
    const std::optional<LeadByte> lead = classify_lead(byte);
    const std::size_t taken = lead ? valid_prefix(bytes, at, *lead) : 1;
    if (lead && taken == lead->length) {
      text.append(bytes.substr(at, taken));
    } else {
      text.append(kReplacement);
    }
    at += taken;
  }
  return text;
}

} // namespace

std::string percent_decode_lossy(std::string_view text) {
  return to_valid_utf8(unescape(text));
}

} // namespace shell
