/*
 * Passes large texts between page and application in two stores, one for posted calls and one for
 * answers. A call's text arrives by POST under a name the page chose and waits until
 * take_posted_call collects it. An answer goes the other way: keep_answer_text stores it under a
 * fresh UUID, and the page's GET takes it out. The stores have no lock, so both sides must stay on
 * one thread.
 */
#include "shell/gtk/scheme_texts.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "core/uuid.h"
#include "shell/gtk/scheme_response.h"

namespace velmora::shell::gtk {
namespace {

struct Waiting {
  std::string name;
  std::string text;
};

// A short first-in, first-out list searched by name. Names are not checked for duplicates: take
// finds the oldest entry first.
class WaitingTexts {
 public:
  void keep(std::string name, std::string text) {
    // With 16 texts waiting, a 17th pushes out the oldest, so texts that are never collected
    // cannot pile up.
    if (texts_.size() >= kMaxWaitingTexts) texts_.pop_front();
    texts_.push_back({std::move(name), std::move(text)});
  }

  std::optional<std::string> take(std::string_view name) {
    const auto found = std::find_if(texts_.begin(), texts_.end(),
                                    [&](const Waiting& w) { return w.name == name; });
    if (found == texts_.end()) return std::nullopt;
    // The text is moved out before its entry is erased; a second take of the same name finds
    // nothing.
    std::string text = std::move(found->text);
    texts_.erase(found);
    return text;
  }

 private:
  std::deque<Waiting> texts_;
};

WaitingTexts& posted_calls() {
  static WaitingTexts texts;
  return texts;
}

// Kept apart from the posted calls so that a burst of one kind cannot push out the other.
WaitingTexts& answers() {
  static WaitingTexts texts;
  return texts;
}

// Reads in blocks of 64 KiB until a read returns 0. A failed read discards what came before it, so
// a cut-off text never passes for a whole one.
std::optional<std::string> read_all(GInputStream* stream) {
  std::string text;
  std::string buffer(std::size_t{1} << 16, '\0');
  for (;;) {
    GError* error = nullptr;
    const gssize got = g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, &error);
    if (got < 0) {
      g_error_free(error);
      return std::nullopt;
    }
    if (got == 0) return text;
    text.append(buffer, 0, static_cast<std::size_t>(got));
  }
}

void answer(WebKitURISchemeRequest* request, guint status, std::string text = {}) {
  // The string moves to the heap because the response may be read after this function returns; the
  // free function deletes it with the last reference to the bytes.
  auto* kept = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, kept);
  respond(request, status, bytes, "text/plain; charset=utf-8");
  g_bytes_unref(bytes);
}

void receive_call(WebKitURISchemeRequest* request, std::string_view name) {
  // A wrong method, an unfit name and a missing body all end in the same 400 answer.
  GInputStream* body = is_method(request, "POST") && is_kept_name(name)
                           ? webkit_uri_scheme_request_get_http_body(request)
                           : nullptr;
  if (body == nullptr) return answer(request, SOUP_STATUS_BAD_REQUEST);
  auto text = read_all(body);
  g_object_unref(body);
  if (!text) return answer(request, SOUP_STATUS_BAD_REQUEST);
  // Stored before the answer goes out, because the page sends the message naming this text as soon
  // as the POST succeeds.
  posted_calls().keep(std::string(name), std::move(*text));
  answer(request, SOUP_STATUS_NO_CONTENT);
}

void hand_out_answer(WebKitURISchemeRequest* request, std::string_view name) {
  // The method is tested first, since take removes the text: another method must not use up the
  // answer.
  auto text = is_method(request, "GET") ? answers().take(name) : std::nullopt;
  if (!text) return answer(request, SOUP_STATUS_NOT_FOUND);
  answer(request, SOUP_STATUS_OK, std::move(*text));
}

}  // namespace

bool is_kept_name(std::string_view name) {
  // A UUID's 36 characters fit; 64 still pass, while 65 or an empty name fail.
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return g_ascii_isalnum(c) || c == '-';
  });
}

bool serve_scheme_text(WebKitURISchemeRequest* request, std::string_view path) {
  if (path.starts_with(kCallTextPath)) {
    receive_call(request, path.substr(kCallTextPath.size()));
    return true;
  }
  if (path.starts_with(kAnswerTextPath)) {
    hand_out_answer(request, path.substr(kAnswerTextPath.size()));
    return true;
  }
  return false;
}

std::optional<std::string> take_posted_call(std::string_view name) {
  return posted_calls().take(name);
}

std::string keep_answer_text(std::string text) {
  std::string name = core::new_uuid_v4();
  answers().keep(name, std::move(text));
  return name;
}

}  // namespace velmora::shell::gtk
