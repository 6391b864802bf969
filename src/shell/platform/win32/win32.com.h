#pragma once

#include <objbase.h>

#include <atomic>
#include <functional>
#include <utility>

namespace shell::win32 {

// Owns one reference to a COM object.
template <class T> class ComPtr {
public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : object_(other.object_) {
    if (object_)
      object_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Takes over a reference that a call handed out.
  static ComPtr adopt(T* object) {
    ComPtr owned;
    owned.object_ = object;
    return owned;
  }
  // Adds a reference of its own, for objects that a callback only lends.
  static ComPtr share(T* object) {
    if (object)
      object->AddRef();
    return adopt(object);
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For out-parameters: releases what is held and lends the slot.
  T** put() {
    reset();
    return &object_;
  }

  // The same object through another of its interfaces; empty when it has none such.
  template <class U> ComPtr<U> as(const IID& iid) const {
    ComPtr<U> other;
    if (object_)
      object_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

  void reset() {
    if (object_)
      std::exchange(object_, nullptr)->Release();
  }

private:
  T* object_ = nullptr;
};

// Frees memory that a COM call allocated with CoTaskMemAlloc (texts, item id lists).
template <class T> class CoTaskMemory {
public:
  CoTaskMemory() = default;
  CoTaskMemory(const CoTaskMemory&) = delete;
  CoTaskMemory& operator=(const CoTaskMemory&) = delete;
  ~CoTaskMemory() { CoTaskMemFree(memory_); }

  T* get() const { return memory_; }
  T** put() {
    CoTaskMemFree(std::exchange(memory_, nullptr));
    return &memory_;
  }

private:
  T* memory_ = nullptr;
};

template <class Interface, class Method> class Handler;

// A WebView2 callback interface (IUnknown plus one Invoke) served by a function. mingw-w64 has
// no WRL, whose Callback<> does this elsewhere.
template <class Interface, class... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public Interface {
public:
  Handler(const IID& iid, std::function<HRESULT(Args...)> function)
      : iid_(iid), function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object)
      return E_POINTER;
    if (iid != iid_ && iid != IID_IUnknown) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

private:
  ~Handler() = default;

  const IID& iid_;
  std::function<HRESULT(Args...)> function_;
  std::atomic<ULONG> references_{1};
};

// A new handler object, owned by the returned pointer; whoever registers it adds its own
// reference.
template <class Interface, class Function>
ComPtr<Interface> make_handler(const IID& iid, Function function) {
  using Served = Handler<Interface, decltype(&Interface::Invoke)>;
  return ComPtr<Interface>::adopt(new Served(iid, std::move(function)));
}

} // namespace shell::win32
