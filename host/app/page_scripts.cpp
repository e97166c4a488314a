/*
 * Builds the JavaScript texts injected into the web view. A value from C++ enters a script only as
 * a JSON string literal, so quotes or line breaks in it cannot end the string early.
 */
#include "host/app/page_scripts.h"

#include "core/storage/stored_value.h"

namespace quorvel::host {
namespace {

// A JSON string is a JavaScript string literal, whatever the text holds.
std::string literal(std::string_view text) {
  // The output is compact and keeps non-ASCII as is, and malformed UTF-8 is replaced instead of
  // making the dump throw.
  return core::StoredJson(std::string(text)).dump(-1, ' ', false, core::StoredJson::error_handler_t::replace);
}

}  // namespace

std::string bridgeScript(std::string_view key, std::string_view osName) {
  // Messages that arrive before the page calls listen are queued in early and replayed in order.
  // post drops rejections, and openUrl yields true only when the host answers exactly true. The
  // frozen bridge sits on a non-writable, non-configurable property that page code cannot replace.
  return R"JS((() => {
  const key = )JS" +
         literal(key) + R"JS(;
  const os = )JS" +
         literal(osName) + R"JS(;
  const handler = window.webkit.messageHandlers.)JS" +
         kMessageHandlerName + R"JS(;
  const early = [];
  let listener = null;
  const bridge = Object.freeze({
    key,
    os,
    post(text) { handler.postMessage(String(text)).catch(() => {}); },
    listen(fn) {
      listener = fn;
      while (early.length > 0) fn(early.shift());
    },
    receive(text) {
      if (listener) listener(text); else early.push(text);
    },
    openUrl(url) {
      return handler.postMessage(JSON.stringify({ t: "openUrl", k: key, url: String(url) }))
        .then((opened) => opened === true, () => false);
    },
  });
  Object.defineProperty(window, "__quorvelBridge", { value: bridge, writable: false, configurable: false });
})();
)JS";
}

std::string linkInterceptionScript() {
  // Only a plain left click on a link aimed at a new tab, or a ctrl- or shift-click, is taken, and
  // only for web, mail and phone schemes. A relative link resolves to the private scheme and keeps
  // its usual handling.
  return R"JS((() => {
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  // On the window, in the bubbling phase: the page's own handlers have run and may have taken the click.
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link) return;
    const base = document.querySelector("base[target]");
    const target = link.getAttribute("target") || (base ? base.getAttribute("target") : "");
    if (target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch { return; }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.__quorvelBridge.openUrl(url.href);
  });
})();
)JS";
}

std::string deliveryScript(std::string_view message) {
  return "window.__quorvelBridge.receive(" + literal(message) + ");";
}

}  // namespace quorvel::host
