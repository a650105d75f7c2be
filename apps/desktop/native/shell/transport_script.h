#pragma once
// The script that the shell installs in the page before any of the page's own scripts: the
// invoke transport over the ipc scheme and the delivery of native events to page handlers.

namespace vantorix::shell {

inline constexpr const char* kTransportScript = R"js((() => {
  if (window.__VANTORIX_IPC__) return;
  const handlers = new Map();
  const isBytes = (value) => value instanceof Uint8Array || value instanceof ArrayBuffer;
  async function invoke(command, payload, headers) {
    const raw = isBytes(payload);
    const response = await fetch("ipc://localhost/" + encodeURIComponent(command), {
      method: "POST",
      headers: { "Content-Type": raw ? "application/octet-stream" : "application/json", ...(headers || {}) },
      body: raw ? payload : JSON.stringify(payload === undefined ? {} : payload),
    });
    const type = response.headers.get("Content-Type") || "";
    if (!response.ok) throw await response.json();
    if (type.startsWith("application/octet-stream")) return new Uint8Array(await response.arrayBuffer());
    return response.json();
  }
  function subscribe(event, handler) {
    if (!handlers.has(event)) handlers.set(event, new Set());
    handlers.get(event).add(handler);
    return () => handlers.get(event)?.delete(handler);
  }
  function deliver(event, payload) {
    for (const handler of [...(handlers.get(event) || [])]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(error);
      }
    }
  }
  Object.defineProperty(window, "__VANTORIX_IPC__", {
    value: Object.freeze({ invoke, subscribe, deliver }),
    writable: false,
    configurable: false,
  });
})();)js";

}  // namespace vantorix::shell
