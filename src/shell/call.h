#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "core/json_text.h"
#include "shell/window.h"

namespace velmora::shell {

// A call's arguments: a JSON value, or raw bytes when the page sent a binary payload.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Answers one call exactly once, from any thread: with the JSON reply (a value or its text) or
// with a rejection whose value is the error text itself.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void resolve(nlohmann::ordered_json value) = 0;
  // A reply its command wrote as JSON text itself, handed on as it is.
  virtual void resolve(core::JsonText reply) = 0;
  virtual void reject(std::string text) = 0;
};

// One command call as the shell delivers it to the dispatcher.
struct Call {
  std::string command;
  Payload args;
  std::shared_ptr<Window> window;  // the window of the calling page
  std::unique_ptr<Responder> responder;
};

}  // namespace velmora::shell
