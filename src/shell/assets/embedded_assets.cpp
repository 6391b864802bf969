/*
 * Looks up embedded assets by key in a hash table whose seed and slot layout are fixed at build
 * time, and Brotli-decompresses an asset's stored bytes each time it is asked for. find probes
 * exactly one slot, and get decompresses what find returns. csp_hashes combines the hashes shared
 * by all pages with those recorded for one page.
 */
#include "shell/assets/embedded_assets.h"

#include "shell/assets/asset_slot.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace shell {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* decoder) const noexcept {
    BrotliDecoderDestroyInstance(decoder);
  }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// The buffer starts at the stored size and doubles, so even text that compressed tenfold costs
// only four reallocations.
std::optional<std::vector<unsigned char>> decompress(std::span<const unsigned char> stored) {
  DecoderPtr decoder{BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!decoder) {
    return std::nullopt;
  }
  std::vector<unsigned char> plain(stored.size());
  std::size_t produced = 0;
  std::size_t in_left = stored.size();
  const std::uint8_t* in = stored.data();
  for (;;) {
    std::size_t out_left = plain.size() - produced;
    std::uint8_t* out = plain.data() + produced;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &in_left, &in, &out_left, &out, nullptr);
    produced = plain.size() - out_left;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (in_left != 0) {
        return std::nullopt; // trailing bytes mean the entry is not one clean stream
      }
      plain.resize(produced);
      return plain;
    }
    // Decoder errors, and input that ends in the middle of a stream, both end here with no value.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      return std::nullopt;
    }
    // The 256 floor keeps a buffer that started empty, from an empty stored span, from staying at
    // size zero forever.
    plain.resize(std::max<std::size_t>(plain.size() * 2, 256));
  }
}

} // namespace

std::optional<std::vector<unsigned char>> EmbeddedAssets::get(std::string_view key) const {
  const EmbeddedAsset* asset = find(key);
  if (asset == nullptr) {
    return std::nullopt;
  }
  return decompress(asset->stored);
}

std::vector<std::string> EmbeddedAssets::csp_hashes(std::string_view page_path) const {
  std::vector<std::string> hashes(script_hashes_.begin(), script_hashes_.end());
  for (const EmbeddedPageHashes& page : page_hashes_) {
    if (page.page == page_path) {
      hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
    }
  }
  return hashes;
}

const EmbeddedAsset* EmbeddedAssets::find(std::string_view key) const {
  // With an empty slot table the modulus would be zero.
  if (slots_.empty()) {
    return nullptr;
  }
  const std::uint32_t index = slots_[asset_slot(seed_, key, slots_.size())];
  // Lookup is a single probe with no chaining. An empty slot holds an index past the entries, and
  // a key that only hashes to a filled slot fails the key comparison.
  if (index >= entries_.size() || entries_[index].key != key) {
    return nullptr;
  }
  return &entries_[index];
}

} // namespace shell
