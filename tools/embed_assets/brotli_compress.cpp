#include "brotli_compress.h"

#include <brotli/encode.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace shell::embed {
namespace {

struct EncoderDeleter {
  void operator()(BrotliEncoderState* encoder) const noexcept {
    BrotliEncoderDestroyInstance(encoder);
  }
};
using EncoderPtr = std::unique_ptr<BrotliEncoderState, EncoderDeleter>;

EncoderPtr make_encoder() {
  EncoderPtr encoder{BrotliEncoderCreateInstance(nullptr, nullptr, nullptr)};
  if (!encoder) {
    throw std::bad_alloc();
  }
  if (!BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_QUALITY, 11) ||
      !BrotliEncoderSetParameter(encoder.get(), BROTLI_PARAM_LGWIN, 22)) {
    throw std::runtime_error("brotli encoder rejected its parameters");
  }
  return encoder;
}

} // namespace

std::vector<unsigned char> brotli_compress(std::span<const unsigned char> plain) {
  const EncoderPtr encoder = make_encoder();
  std::size_t in_left = plain.size();
  const std::uint8_t* in = plain.data();
  std::vector<unsigned char> stored;
  while (!BrotliEncoderIsFinished(encoder.get())) {
    std::size_t out_left = 0;
    if (!BrotliEncoderCompressStream(encoder.get(), BROTLI_OPERATION_FINISH, &in_left, &in,
                                     &out_left, nullptr, nullptr)) {
      throw std::runtime_error("brotli compression failed");
    }
    std::size_t chunk_size = 0;
    const std::uint8_t* chunk = BrotliEncoderTakeOutput(encoder.get(), &chunk_size);
    stored.insert(stored.end(), chunk, chunk + chunk_size);
  }
  return stored;
}

} // namespace shell::embed
