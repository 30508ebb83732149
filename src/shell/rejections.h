#pragma once

#include <string>
#include <string_view>

// The shell's own rejection texts. Each names the command and, for argument and state failures,
// the key or parameter.
namespace velmora::shell::rejections {

std::string unknown_command(std::string_view command);
std::string missing_key(std::string_view command, std::string_view key);
std::string invalid_argument(std::string_view command, std::string_view key,
                             std::string_view explanation);
std::string bytes_payload(std::string_view command, std::string_view key);
std::string state_not_registered(std::string_view command, std::string_view state_name);

}  // namespace velmora::shell::rejections
