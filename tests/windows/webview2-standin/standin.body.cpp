#include "standin.body.h"

#include <windows.h>

#include <shlwapi.h>
#include <wincrypt.h>

namespace standin {

std::string to_base64(const std::vector<unsigned char>& bytes) {
  if (bytes.empty())
    return {};
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD size = 0;
  CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), flags, nullptr, &size);
  std::string text(size, '\0');
  if (!CryptBinaryToStringA(bytes.data(), static_cast<DWORD>(bytes.size()), flags, text.data(),
                            &size))
    return {};
  text.resize(size);
  return text;
}

std::vector<unsigned char> from_base64(const std::string& text) {
  if (text.empty())
    return {};
  DWORD size = 0;
  CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr,
                       &size, nullptr, nullptr);
  std::vector<unsigned char> bytes(size);
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            bytes.data(), &size, nullptr, nullptr))
    return {};
  bytes.resize(size);
  return bytes;
}

std::vector<unsigned char> read_all(IStream* stream) {
  std::vector<unsigned char> bytes;
  if (!stream)
    return bytes;
  unsigned char buffer[4096];
  for (;;) {
    ULONG count = 0;
    const HRESULT read = stream->Read(buffer, sizeof(buffer), &count);
    bytes.insert(bytes.end(), buffer, buffer + count);
    if (FAILED(read) || read == S_FALSE || count == 0)
      return bytes;
  }
}

IStream* stream_over(const std::vector<unsigned char>& bytes) {
  return SHCreateMemStream(bytes.empty() ? nullptr : bytes.data(), static_cast<UINT>(bytes.size()));
}

} // namespace standin
