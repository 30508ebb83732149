/*
 * Offers the call to the handler first; on false the responder must still be in the call, because
 * the rejection goes through it.
 */
#include "shell/delivery.h"

#include "shell/rejections.h"

namespace velmora::shell {

void deliver_call(const CommandHandler& handler, App& app, Call call) {
  if (handler(app, call)) return;
  call.responder->reject(rejections::unknown_command(call.command));
}

}  // namespace velmora::shell
