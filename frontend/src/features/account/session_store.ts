// Whether a user is signed in, as the route guards need it. The start-up check asks
// the native side for the stored sign-in; the account screens and the account
// events update it later.
import { authInitialize } from "../../bindings/commands";
import { EventEmitter } from "../../ipc/event_emitter";

export interface SessionSnapshot {
  isLoading: boolean;
  isAuthenticated: boolean;
}

class SessionStore {
  readonly #events = new EventEmitter<{ changed: SessionSnapshot }>("SessionStore");
  #snapshot: SessionSnapshot = { isLoading: true, isAuthenticated: false };
  #started: Promise<void> | null = null;

  getSnapshot = (): SessionSnapshot => this.#snapshot;

  subscribe = (handler: () => void): (() => void) => this.#events.on("changed", handler);

  set(next: SessionSnapshot): void {
    this.#snapshot = next;
    this.#events.emit("changed", next);
  }

  /** The start-up check, once per page. */
  initialize(): Promise<void> {
    this.#started ??= (async () => {
      const result = await authInitialize().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
      if (result.status === "error") console.error("[AuthService] initialize failed:", result.error);
      this.set({ isLoading: false, isAuthenticated: result.status === "ok" && result.data !== null });
    })();
    return this.#started;
  }
}

export const Session = new SessionStore();
