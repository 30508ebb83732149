#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::shell::gtk {

// Large texts do not cross between the page and the application as script messages: WebKit makes
// each one a string of a script context of its own, and once a few such strings of several
// megabytes have come and gone, tearing that context down after it has been idle reads freed
// memory. A large call's text is posted to the application's scheme and its message only names
// it; a large answer is kept here and its envelope only names it, and the page fetches it. Main
// thread only.

// Texts longer than this take the scheme (the page's bridge script uses the same bound).
inline constexpr std::size_t kLargeText = std::size_t{1} << 18;

// Where the page posts a call's text and fetches an answer's; the rest of the path is its name.
inline constexpr std::string_view kCallTextPath = "/call-text/";
inline constexpr std::string_view kAnswerTextPath = "/answer-text/";

// How the message naming a posted call begins: {"posted":"<name>"}.
inline constexpr std::string_view kPostedCallPrefix = "{\"posted\":";

// Texts of each kind waiting to be taken; beyond this the oldest is let go.
inline constexpr std::size_t kMaxWaitingTexts = 16;

// Names of what the scheme keeps are UUIDs: letters, digits and hyphens.
bool is_kept_name(std::string_view name);

// True when the request is for a call's or an answer's text; it is then answered here.
bool serve_scheme_text(WebKitURISchemeRequest* request, std::string_view path);

// The call text posted under `name`, once.
std::optional<std::string> take_posted_call(std::string_view name);

// Keeps an answer's text for the page to fetch once; returns its name.
std::string keep_answer_text(std::string text);

}  // namespace velmora::shell::gtk
