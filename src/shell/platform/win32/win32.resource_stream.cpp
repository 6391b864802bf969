#include "shell/platform/win32/win32.resource_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace shell::win32 {

namespace {

class BytesResource final : public ResourceStream {
public:
  explicit BytesResource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  Part read(std::size_t max_bytes) override {
    const std::size_t take = std::min(max_bytes, bytes_.size() - offset_);
    Part part{std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_),
                          bytes_.begin() + static_cast<std::ptrdiff_t>(offset_ + take))};
    offset_ += take;
    part.end = offset_ == bytes_.size();
    return part;
  }
  void abandon() override {}

private:
  std::vector<unsigned char> bytes_;
  std::size_t offset_ = 0;
};

class ResourceIStream final : public IStream, public IAgileObject {
public:
  ResourceIStream(std::unique_ptr<ResourceStream> body, std::optional<std::uint64_t> length)
      : body_(std::move(body)), length_(length) {}
  ResourceIStream(const ResourceIStream&) = delete;
  ResourceIStream& operator=(const ResourceIStream&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object)
      return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream)
      *object = static_cast<IStream*>(this);
    else if (iid == IID_IAgileObject)
      *object = static_cast<IAgileObject*>(this);
    else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }

  // Fills the buffer unless the body ends first: a short read means the end, as for any stream.
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
    std::lock_guard lock(mutex_);
    ULONG filled = 0;
    while (filled < size && !ended_) {
      ResourceStream::Part part = body_->read(size - filled);
      if (part.failed) {
        ended_ = true;
        if (read)
          *read = filled;
        return E_FAIL;
      }
      std::memcpy(static_cast<char*>(buffer) + filled, part.bytes.data(), part.bytes.size());
      filled += static_cast<ULONG>(part.bytes.size());
      ended_ = part.end;
    }
    position_ += filled;
    if (read)
      *read = filled;
    return filled < size ? S_FALSE : S_OK;
  }

  // Only the current position can be asked for; the body is read once, front to back.
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER* position) override {
    if (origin != STREAM_SEEK_CUR || move.QuadPart != 0)
      return STG_E_INVALIDFUNCTION;
    if (position) {
      std::lock_guard lock(mutex_);
      position->QuadPart = position_;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat)
      return STG_E_INVALIDPOINTER;
    if (!length_)
      return E_NOTIMPL;
    *stat = {};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = *length_;
    stat->grfMode = STGM_READ;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override {
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                                   ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
  ~ResourceIStream() = default;

  std::unique_ptr<ResourceStream> body_;
  std::optional<std::uint64_t> length_;
  std::mutex mutex_;
  std::uint64_t position_ = 0;
  bool ended_ = false;
  std::atomic<ULONG> references_{1};
};

} // namespace

ComPtr<IStream> make_resource_stream(std::unique_ptr<ResourceStream> body,
                                     std::optional<std::uint64_t> length) {
  return ComPtr<IStream>::adopt(new ResourceIStream(std::move(body), length));
}

std::unique_ptr<ResourceStream> bytes_resource(std::vector<unsigned char> bytes) {
  return std::make_unique<BytesResource>(std::move(bytes));
}

} // namespace shell::win32
