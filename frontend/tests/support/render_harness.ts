// A container per test for the suites that render React views: made before each test,
// unmounted and removed after it.
import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach } from "vitest";
import { settle } from "./fake_ipc";

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
// Tells React that act() drives the updates, so it flushes them there and warns about any outside it.
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

export interface RenderHarness {
  /** The current test's container. */
  readonly host: HTMLElement;
  /** The container's React root, for a suite that renders inside an act() of its own. */
  readonly root: Root;
  /** Renders into the container and lets the effects and the promises they queue run. */
  render(element: ReactElement): Promise<void>;
  /** Unmounts the view now, as closing it would; a later render mounts it afresh. */
  unmount(): void;
  /** The container's text. */
  text(): string;
}

/**
 * Registers the beforeEach that makes the container and the afterEach that unmounts it. Call it
 * after the suite's own beforeEach and afterEach: vitest runs afterEach hooks last-registered
 * first, so the view then unmounts before the suite takes its fakes and stubs away.
 */
export function renderHarness(): RenderHarness {
  let current: { host: HTMLElement; root: Root } | null = null;
  const mounted = () => {
    if (current === null) throw new Error("the render harness is used outside a test");
    return current;
  };

  beforeEach(() => {
    const host = document.createElement("div");
    document.body.append(host);
    current = { host, root: createRoot(host) };
  });

  afterEach(() => {
    const { host, root } = mounted();
    act(() => root.unmount());
    host.remove();
    current = null;
  });

  return {
    get host() {
      return mounted().host;
    },
    get root() {
      return mounted().root;
    },
    async render(element) {
      const { root } = mounted();
      await act(async () => {
        root.render(element);
        await settle();
      });
    },
    unmount() {
      const view = mounted();
      act(() => view.root.unmount());
      view.root = createRoot(view.host);
    },
    text: () => mounted().host.textContent ?? "",
  };
}
