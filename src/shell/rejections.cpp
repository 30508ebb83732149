/*
 * Builds the texts a refused command call is answered with; all but unknown_command share the
 * prefix that `about` makes.
 */
#include "shell/rejections.h"

namespace velmora::shell::rejections {
namespace {

std::string about(std::string_view command, std::string_view key) {
  return "invalid argument `" + std::string(key) + "` of command `" + std::string(command) + "`: ";
}

}  // namespace

std::string unknown_command(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

// For command `open` and key `path`: "invalid argument `path` of command `open`: command open is
// missing required key path".
std::string missing_key(std::string_view command, std::string_view key) {
  return about(command, key) + "command " + std::string(command) + " is missing required key " +
         std::string(key);
}

std::string invalid_argument(std::string_view command, std::string_view key,
                             std::string_view explanation) {
  return about(command, key) + std::string(explanation);
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  return about(command, key) + "the call sent a bytes payload, but the command takes JSON";
}

std::string state_not_registered(std::string_view command, std::string_view state_name) {
  // State failures have no argument key of their own, so the prefix always names `state`.
  return about(command, "state") + "state " + std::string(state_name) + " is not registered";
}

}  // namespace velmora::shell::rejections
