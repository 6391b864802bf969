#include "shell/ipc/responder.h"

#include <utility>

namespace shell {

Responder::Responder(Send send) : shared_(std::make_shared<Shared>()) {
  shared_->send = std::move(send);
}

void Responder::resolve(Json value) const {
  answer(true, std::move(value));
}

void Responder::reject(std::string message) const {
  answer(false, Json(std::move(message)));
}

bool Responder::answered() const {
  return !shared_ || shared_->answered.load();
}

void Responder::answer(bool ok, Json value) const {
  if (!shared_ || shared_->answered.exchange(true))
    return;
  shared_->send(ok, value);
}

} // namespace shell
