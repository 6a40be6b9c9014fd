/*
 * Supplies the JavaScript that gives a page its window.__TOLVANE_IPC__ object. A call goes from
 * invoke, as JSON text, through send to the native message handler; receive joins the answer's
 * pieces, and the parsed answer either resolves with ok or rejects with err. Events run the other
 * way: listen keeps the handler in a local map under a fresh id and registers that id natively,
 * and dispatch calls the handlers whose event name matches.
 */
#include "shell/ipc_shim.hpp"

namespace tolvane::shell {

// The view points at a string literal, so it stays valid for the whole run; the script must not
// contain the literal's closing delimiter. Running it twice in one page keeps the first object. A
// piece holds 524288 UTF-16 units, so a text of 1200000 goes as 524288, 524288 and 151424, and a
// piece that would end between the halves of a surrogate pair ends one unit earlier. A handler
// enters the map before its registration is sent, so an event arriving ahead of the answer still
// finds it; a refusal removes it again.
std::string_view ipc_shim_source() {
    return R"js((() => {
  if (window.__TOLVANE_IPC__ !== undefined) return;
  const channel = window.webkit.messageHandlers.tolvane;
  const asText = (reason) => (typeof reason === "string" ? reason : String(reason?.message ?? reason));
  // An error with a kind or a record rejects as an Error whose message is the
  // error text, with the native kind's name and the record beside it; one with
  // neither rejects with the text itself.
  const rejection = (answer) => {
    if (typeof answer.kind !== "string" && answer.record === undefined) return answer.err;
    const error = new Error(answer.err);
    if (typeof answer.kind === "string") error.kind = answer.kind;
    if (answer.record !== undefined) error.record = answer.record;
    return error;
  };

  // A long message goes to the window in pieces, each sent once the one
  // before was taken, and a long answer comes back the same way, so that no
  // one message holds the window for long. A piece never splits a character.
  // While a long message is on its way the page posts nothing else: the
  // messages sent meanwhile wait, and go in the order sent once its last
  // piece is posted, so that every call reaches the window in its turn.
  const PIECE = 1 << 19;
  let nextMessage = 1;
  let waiting = 0;
  let lane = Promise.resolve();
  const pieceEnd = (text, from) => {
    const end = Math.min(text.length, from + PIECE);
    const last = text.charCodeAt(end - 1);
    return end < text.length && last >= 0xd800 && last <= 0xdbff ? end - 1 : end;
  };
  // Posts `text`; resolves, once its last piece is posted, with the promise of its answer.
  async function post(text) {
    if (text.length <= PIECE) return { answer: channel.postMessage(text) };
    const message = nextMessage++;
    for (let from = 0; ; ) {
      const end = pieceEnd(text, from);
      const more = end < text.length;
      const answer = channel.postMessage({ message, piece: text.slice(from, end), more, length: text.length });
      if (!more) return { answer };
      // A piece taken is answered with null; anything else answers the call.
      const reply = await answer;
      if (reply !== null) return { answer: reply };
      from = end;
    }
  }
  function send(text) {
    if (waiting === 0 && text.length <= PIECE) return channel.postMessage(text);
    ++waiting;
    const posted = lane.then(() => post(text));
    lane = posted.then(
      () => --waiting,
      () => --waiting,
    );
    return posted.then(({ answer }) => answer);
  }
  async function receive(reply) {
    if (typeof reply === "string") return reply;
    const pieces = [reply.piece];
    while (reply.more) {
      reply = await channel.postMessage({ answer: reply.answer });
      if (typeof reply === "string") return reply;
      pieces.push(reply.piece);
    }
    return pieces.join("");
  }

  function invoke(cmd, args) {
    return send(JSON.stringify({ cmd, args: args ?? {} })).then(receive).then(
      (text) => {
        let answer;
        try {
          answer = JSON.parse(text);
        } catch {
          throw "invalid answer to " + cmd;
        }
        if (Object.prototype.hasOwnProperty.call(answer, "err")) throw rejection(answer);
        return answer.ok;
      },
      (reason) => {
        throw asText(reason);
      },
    );
  }

  const handlers = new Map();
  let nextHandler = 1;

  async function listen(event, handler) {
    const id = nextHandler++;
    handlers.set(id, { event, handler });
    try {
      await invoke("plugin:event|listen", { event, handler: id });
    } catch (reason) {
      handlers.delete(id);
      throw reason;
    }
    return () => {
      if (handlers.delete(id)) {
        invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => {});
      }
    };
  }

  async function once(event, handler) {
    let fired = false;
    let unlisten = () => {};
    unlisten = await listen(event, (message) => {
      if (fired) return;
      fired = true;
      unlisten();
      handler(message);
    });
    return unlisten;
  }

  function emit(event, payload) {
    return invoke("plugin:event|emit", { event, payload: payload ?? null }).then(() => undefined);
  }

  // A line for the program's log; it never fails, so a failure can be logged from anywhere.
  function log(level, text) {
    channel.postMessage(JSON.stringify({ log: level, text: String(text) })).catch(() => {});
  }

  function dispatch(event, payload) {
    for (const [id, entry] of [...handlers]) {
      if (entry.event !== event) continue;
      try {
        entry.handler({ event, id, payload });
      } catch (error) {
        console.error("listener of " + event + " failed:", error);
      }
    }
  }

  Object.defineProperty(window, "__TOLVANE_IPC__", {
    value: Object.freeze({ invoke, listen, once, emit, log, dispatch }),
    writable: false,
    configurable: false,
  });
})();
)js";
}

}  // namespace tolvane::shell
