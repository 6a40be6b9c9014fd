// The webview hands the page one key at a time, each once the page has taken the one before,
// while the mouse's presses and clicks go their own way. When each key costs the page a while
// (a long document), a click on another document reaches the page before keys typed ahead of
// it, and its view would close before they were read into it. So while keys are still coming
// in to a document, a click elsewhere waits for them: its press keeps the focus in the document,
// where the keys go, and the click is given again, where it was made, once no key is left on
// its way. That is when the page has been idle for a moment with no key coming (or, on a page
// never idle, no key has come for a second), and a call to the native side has come back with
// no key before its answer: the webview sends the next key as soon as the page has taken one,
// on the connection the call and its answer take too, so a key still waiting in the webview
// comes in before the answer.
import { getPlatform } from "../../bindings/commands";

const STEP_MS = 20;
// A step this much later than asked for means the page was busy: a key may be waiting behind it.
const LATE_MS = 15;
const QUIET_MS = 100;
// A page that something other than keys keeps busy (a very long page draws its caret anew at
// each blink) is never idle that long: once no key has come for this long, the call decides.
const NO_KEY_MS = 1000;
const DOCUMENT_VIEW = "[data-file-path]";
const FOCUSABLE = "button, a[href], input, select, textarea, [tabindex]";

export interface KeyWaits {
  now: () => number;
  setTimeout: (run: () => void, ms: number) => unknown;
  /** Any call answered by the native side; whether it succeeds does not matter. */
  roundTrip: () => Promise<unknown>;
}

const PAGE_WAITS: KeyWaits = { now: () => performance.now(), setTimeout: (run, ms) => setTimeout(run, ms), roundTrip: getPlatform };

function typingInDocument(element: EventTarget | null): element is HTMLElement {
  return element instanceof HTMLElement && (element.isContentEditable || element instanceof HTMLTextAreaElement) && element.closest(DOCUMENT_VIEW) !== null;
}

function clickAgain(target: EventTarget, init: MouseEventInit, replays: WeakSet<Event>): void {
  if (target instanceof Element) (target.closest(FOCUSABLE) as HTMLElement | null)?.focus();
  const click = new MouseEvent("click", init);
  replays.add(click);
  target.dispatchEvent(click);
}

/** Holds clicks outside a document behind the keys typed into it before them; answers the undoing. */
export function holdClicksBehindKeys(target: Window = window, waits: KeyWaits = PAGE_WAITS): () => void {
  // The document the keys on their way are typed into; none once they have all come in.
  let typing: HTMLElement | null = null;
  let keys = 0;
  let keySinceStep = false;
  let lastKeyAt = 0;
  let quiet = 0;
  let held: Array<{ target: EventTarget; init: MouseEventInit }> = [];
  const replays = new WeakSet<Event>();

  const release = () => {
    typing = null;
    const clicks = held;
    held = [];
    for (const click of clicks) clickAgain(click.target, click.init, replays);
  };
  const step = (askedAt: number) => {
    const now = waits.now();
    const keyCame = keySinceStep;
    quiet = keyCame || now - askedAt > STEP_MS + LATE_MS ? 0 : quiet + (now - askedAt);
    keySinceStep = false;
    if (quiet < QUIET_MS && (keyCame || now - lastKeyAt < NO_KEY_MS)) {
      waits.setTimeout(() => step(now), STEP_MS);
      return;
    }
    const seen = keys;
    const answered = () => {
      if (keys === seen) release();
      else waits.setTimeout(() => step(waits.now()), STEP_MS);
    };
    waits.roundTrip().then(answered, answered);
  };
  const onKey = (event: KeyboardEvent) => {
    if (!typingInDocument(event.target)) return;
    keys += 1;
    keySinceStep = true;
    lastKeyAt = waits.now();
    const waiting = typing !== null;
    typing = event.target;
    if (waiting) return;
    quiet = 0;
    const at = waits.now();
    waits.setTimeout(() => step(at), STEP_MS);
  };
  const awayFromTyping = (event: MouseEvent) => typing !== null && !(event.target instanceof Node && typing.contains(event.target));
  const onPress = (event: MouseEvent) => {
    if (awayFromTyping(event)) event.preventDefault();
  };
  // Clicks held go again in the order they were made.
  const onClick = (event: MouseEvent) => {
    if (replays.has(event) || event.target === null) return;
    if (held.length === 0 && !awayFromTyping(event)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const { bubbles, cancelable, composed, detail, screenX, screenY, clientX, clientY, ctrlKey, shiftKey, altKey, metaKey, button, buttons } = event;
    held.push({ target: event.target, init: { bubbles, cancelable, composed, detail, screenX, screenY, clientX, clientY, ctrlKey, shiftKey, altKey, metaKey, button, buttons } });
  };

  target.addEventListener("keydown", onKey, true);
  target.addEventListener("keyup", onKey, true);
  target.addEventListener("mousedown", onPress, true);
  target.addEventListener("click", onClick, true);
  return () => {
    target.removeEventListener("keydown", onKey, true);
    target.removeEventListener("keyup", onKey, true);
    target.removeEventListener("mousedown", onPress, true);
    target.removeEventListener("click", onClick, true);
  };
}
