/*
 * Receives the page's script messages, parses each into a call and sends the outcome back through
 * a PageReply. Shell services are answered before the signal handler returns, while other calls
 * take the responder with them and may be answered later, from another thread. Whatever touches
 * WebKit or JavaScript objects after that is moved to the main thread.
 */
#include "shell/gtk/bridge.h"

#include <string>

#include "core/json_write.h"
#include "shell/gtk/call_message.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/page_reply.h"
#include "shell/gtk/page_scripts.h"
#include "shell/gtk/scheme_texts.h"
#include "shell/gtk/shell_services.h"

namespace velmora::shell::gtk {
namespace {

// Lives as long as the signal connection. The weak pointer keeps a connected handler from holding
// its window alive, while the shell is a plain pointer and must outlive the connection.
struct BridgeTarget {
  GtkShell* shell;
  std::weak_ptr<ShellWindow> window;
};

// The page's shim resolves with the reply, parsing it when it is JSON text, or rejects with the
// error text itself. Every payload crosses as one string, so that a large file's base64 or a long
// listing reaches the page quickly; a large one is fetched by the page through the scheme. The
// message's script context is held until the answer is built in it and let go on the main thread.
class PageReply : public Responder {
 public:
  // Both objects are only lent for the duration of the signal, so a reference of each is taken to
  // allow a later answer.
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~PageReply() override {
    // The pointers are copied out because posted work may run after this object is gone.
    auto* reply = reply_;
    auto* context = context_;
    on_main([reply, context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  void resolve(nlohmann::ordered_json value) override {
    // A string crosses bare and marked as text, so "abc" arrives without JSON quotes; an object
    // such as {"a":1} crosses as JSON text for the page to parse.
    if (value.is_string()) {
      finish(true, valid_utf8(std::move(value.get_ref<std::string&>())), PayloadKind::text);
    } else {
      finish(true, core::json_write::to_text(value), PayloadKind::json);
    }
  }
  void resolve(core::JsonText reply) override {
    finish(true, valid_utf8(std::move(reply.text)), PayloadKind::json);
  }
  void reject(std::string text) override {
    finish(false, valid_utf8(std::move(text)), PayloadKind::text);
  }

 private:
  static void on_main(std::function<void()> work) {
    if (on_main_thread()) {
      work();
    } else {
      post_to_main(std::move(work));
    }
  }

  void finish(bool ok, std::string payload, PayloadKind kind) {
    // The work holds references of its own, since the responder may be destroyed before posted
    // work runs.
    auto* reply = webkit_script_message_reply_ref(reply_);
    auto* context = JSC_CONTEXT(g_object_ref(context_));
    on_main([reply, context, ok, kind, payload = std::move(payload)]() mutable {
      // Decided before the payload is replaced, because the envelope must still say that the
      // answer was large. A payload of exactly kLargeText bytes is sent inline.
      const bool large = payload.size() > kLargeText;
      if (large) payload = keep_answer_text(std::move(payload));
      JSCValue* envelope = reply_envelope(context, ok, payload, kind, large);
      webkit_script_message_reply_return_value(reply, envelope);
      g_object_unref(envelope);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

core::Result<CallMessage> read_message(JSCValue* value) {
  // Checked first because the conversion below would turn other values into text too, an object
  // into "[object Object]" for instance.
  if (!jsc_value_is_string(value)) return core::Err{std::string("a call must be sent as text")};
  char* raw = jsc_value_to_string(value);
  std::string text(raw);
  g_free(raw);
  return parse_call(text, take_posted_call);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& target = *static_cast<BridgeTarget*>(data);
  // Created before parsing, so that a malformed message also has something to answer through.
  auto responder = std::make_unique<PageReply>(reply, jsc_value_get_context(value));
  auto window = target.window.lock();
  // Parsing comes before the window check, so posted texts are taken even when the window has
  // gone, and a malformed call gets its parse error in either case.
  auto message = read_message(value);
  if (!message) {
    responder->reject(std::move(message).error());
  } else if (!window) {
    responder->reject(std::string(kWindowGone));
  } else if (is_shell_service(message->command)) {
    auto answer = call_shell_service(*target.shell, *window, message->command, message->args);
    if (answer) {
      responder->resolve(std::move(*answer));
    } else {
      responder->reject(std::move(answer).error());
    }
  } else {
    // From here the call owns the responder and keeps the window alive; this function no longer
    // answers.
    Call call{std::move(message->command), std::move(message->args), window, std::move(responder)};
    deliver_call(target.shell->hooks().commands, *target.shell, std::move(call));
  }
  // Tells WebKit that the message is handled, even if the reply comes later.
  return TRUE;
}

}  // namespace

void attach_bridge(WebKitUserContentManager* manager, GtkShell& shell,
                   std::weak_ptr<ShellWindow> window) {
  const std::string name(kBridgeHandler);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, name.c_str(),
                                                                         nullptr);
  // The signal's detail must equal the registered handler name, or the messages would not reach
  // on_message.
  const std::string signal = "script-message-with-reply-received::" + name;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_message), new BridgeTarget{&shell, std::move(window)},
      [](gpointer data, GClosure*) { delete static_cast<BridgeTarget*>(data); }, GConnectFlags{});
}

}  // namespace velmora::shell::gtk
