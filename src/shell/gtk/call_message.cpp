/*
 * Turns a message into a command name and its arguments. The call's text is found first, either in
 * the message itself or among the posted texts, then parsed and checked, and last the posted
 * arguments are put in. Failures come back as error texts, and nothing is thrown for malformed
 * JSON.
 */
#include "shell/gtk/call_message.h"

#include "core/json_escapes.h"
#include "shell/gtk/scheme_texts.h"

namespace velmora::shell::gtk {
namespace {

constexpr std::string_view kNotACall = "a call must be a JSON object with a command name";
constexpr std::string_view kBadPostedArgs = "a call's posted arguments must name posted texts";
constexpr std::string_view kPostedArgMissing = "a posted argument was not found";
constexpr std::string_view kPostedCallMissing = "the posted call was not found";

// The call's own text: the message, or the text it names.
core::Result<std::string> call_text(const std::string& message, const TakePosted& take_posted) {
  // The prefix test spares ordinary messages a second parse; they are returned unchanged.
  if (!message.starts_with(kPostedCallPrefix)) return message;
  const auto named = nlohmann::json::parse(message, nullptr, false);
  if (!named.is_object() || !named.contains("posted") || !named["posted"].is_string())
    return core::Err{std::string(kNotACall)};
  auto posted = take_posted(named["posted"].get_ref<const std::string&>());
  if (!posted) return core::Err{std::string(kPostedCallMissing)};
  return std::move(*posted);
}

nlohmann::json parsed_text(const std::string& text) {
  // With exceptions off, a failed parse gives a discarded value. If the second attempt fails too,
  // that value is returned and the caller's is_object test refuses it.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  // A lone surrogate in a string is replaced as invalid text is, rather than refusing the call.
  if (parsed.is_discarded())
    parsed = nlohmann::json::parse(core::replace_lone_surrogates(text), nullptr, false);
  return parsed;
}

// An empty object passes, and then no argument is taken.
bool names_texts(const nlohmann::json& posted) {
  if (!posted.is_object()) return false;
  for (const auto& name : posted) {
    if (!name.is_string()) return false;
  }
  return true;
}

core::Result<void> take_posted_args(const nlohmann::json& posted, nlohmann::json& args,
                                    const TakePosted& take_posted) {
  // All names are checked before the first text is taken, so a malformed list uses up none. A
  // missing text stops the loop later, when earlier ones are already taken.
  if (!names_texts(posted) || !args.is_object()) return core::Err{std::string(kBadPostedArgs)};
  for (const auto& [key, name] : posted.items()) {
    auto text = take_posted(name.get_ref<const std::string&>());
    if (!text) return core::Err{std::string(kPostedArgMissing)};
    // A posted text replaces an argument of the same key that was sent inline.
    args[key] = std::move(*text);
  }
  return {};
}

}  // namespace

core::Result<CallMessage> parse_call(const std::string& message, const TakePosted& take_posted) {
  auto text = call_text(message, take_posted);
  if (!text) return core::Err{std::move(text).error()};
  auto parsed = parsed_text(*text);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string())
    return core::Err{std::string(kNotACall)};
  // Without "args" the command gets an empty object. Given arguments may be of another type, such
  // as an array, unless posted arguments have to be added to them.
  CallMessage call{parsed["cmd"].get<std::string>(), nlohmann::json::object()};
  if (parsed.contains("args")) call.args = std::move(parsed["args"]);
  if (!parsed.contains("postedArgs")) return call;
  auto taken = take_posted_args(parsed["postedArgs"], call.args, take_posted);
  if (!taken) return core::Err{std::move(taken).error()};
  return call;
}

}  // namespace velmora::shell::gtk
