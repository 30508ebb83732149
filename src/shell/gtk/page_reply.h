#pragma once

#include <jsc/jsc.h>

#include <string>

namespace velmora::shell::gtk {

// What an answer's payload is to the page: a text it takes as it stands, or JSON text it parses.
enum class PayloadKind { text, json };

// Page strings are UTF-8: bytes that are not become the replacement character.
std::string valid_utf8(std::string text);

// The value the page's bridge receives for one answer: [ok, payload, parse, fetch]. The payload
// always travels as one string, JSON included: a string crosses to the web process in one piece,
// where a tree of script objects would be built here and rebuilt there object by object. With
// `fetch`, the payload is the name the page fetches the answer's text by instead. `payload` must
// be well-formed UTF-8. The caller owns the returned value.
JSCValue* reply_envelope(JSCContext* context, bool ok, const std::string& payload, PayloadKind kind,
                         bool fetch = false);

}  // namespace velmora::shell::gtk
