// The interface's side of the account: the signed-in user, the start-up check, sign-in,
// registration and sign-out through the native side (which alone holds the tokens),
// and the account events it pushes. Views read the snapshot, which changes only with
// the six events the account hook follows, so a sign-in held back by a pending
// deletion does not yet count as signed in for the route guards.
import { authInitialize, authLogin, authLogout, authRegister } from "../../bindings/commands";
import { EventEmitter, type Handler } from "../../ipc/event_emitter";
import { thrownFailure } from "../../ipc/command_failure";
import { listen, type Unlisten } from "../../ipc/native_channel";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { toAccountUser, type AccountUser } from "./account_user";
import { AuthError } from "./auth_error";
import { applyAuthEvent, SESSION_EXPIRED_REASON, VIEW_EVENTS, type AuthServiceEvents } from "./auth_events";

export interface AuthSnapshot {
  user: AccountUser | null;
  isAuthenticated: boolean;
  isLoading: boolean;
}

export class AuthService extends SnapshotStore<AuthSnapshot> {
  readonly #events = new EventEmitter<AuthServiceEvents>("AuthService");
  #user: AccountUser | null = null;
  #loading = true;
  #signOutReason: string | null = null;
  #subscription: Promise<void> | null = null;
  #unlisten: Unlisten | null = null;
  #destroyed = false;

  constructor() {
    // Not derived from the fields: a sign-in held back before the first read must not show.
    super("AuthService", () => ({ user: null, isAuthenticated: false, isLoading: true }));
    void this.subscribeToAuthEvents();
  }

  /** Follows "auth-event"; a call while one subscription is pending or held reuses it. */
  subscribeToAuthEvents(): Promise<void> {
    this.#subscription ??= listen("auth-event", (event) => {
      const outcome = applyAuthEvent(this.#user, event);
      this.#user = outcome.user;
      if (outcome.announce !== null) this.#announce(outcome.announce);
    }).then(
      (unlisten) => {
        // Destroyed while the subscription was on its way: release it at once.
        if (this.#destroyed) unlisten();
        else this.#unlisten = unlisten;
      },
      (error: unknown) => {
        console.error("[AuthService] failed to listen to auth-event:", error);
        this.#subscription = null;
      },
    );
    return this.#subscription;
  }

  /** The start-up check of the stored sign-in; a failure leaves the user signed out and raises "auth:error". */
  initialize = async (): Promise<void> => {
    this.#loading = true;
    this.#announce({ event: "auth:loading-start", payload: undefined });
    const result = await authInitialize();
    if (result.status === "error") {
      console.error("[AuthService] initialize failed:", result.error);
      this.#announce({ event: "auth:error", payload: { error: result.error } });
    } else if (result.data !== null) {
      this.#user = toAccountUser(result.data);
      this.#announce({ event: "user:session-restored", payload: { user: this.#user } });
    }
    this.#loading = false;
    this.#announce({ event: "auth:loading-end", payload: undefined });
  };

  /**
   * Signs in; rejects with an AuthError carrying the native text and its kind. An
   * account scheduled for deletion is stored but not announced until completeLogin.
   */
  login = async (email: string, password: string): Promise<AccountUser> => {
    const result = await authLogin(email, password);
    if (result.status === "error") throw new AuthError(result.error, result.kind, result.record);
    const user = toAccountUser(result.data);
    this.#user = user;
    if (user.pending_deletion === null) this.#announce({ event: "user:logged-in", payload: { user } });
    return user;
  };

  /** Announces the stored user as signed in (after a pending deletion was cancelled). */
  completeLogin = (): void => {
    if (this.#user !== null) this.#announce({ event: "user:logged-in", payload: { user: this.#user } });
  };

  /** Creates the account and signs in; rejects with the native failure, its kind kept. */
  register = async (email: string, password: string, name: string): Promise<AccountUser> => {
    const result = await authRegister(email, password, name, true);
    if (result.status === "error") throw thrownFailure(result);
    const user = toAccountUser(result.data);
    this.#user = user;
    this.#announce({ event: "user:logged-in", payload: { user } });
    return user;
  };

  /** Signs out; rejects with the native error text and keeps the user. */
  logout = async (): Promise<void> => {
    const result = await authLogout();
    if (result.status === "error") throw new Error(result.error);
    this.#user = null;
    this.#announce({ event: "user:logged-out", payload: undefined });
  };

  getUser(): AccountUser | null {
    return this.#user;
  }

  isAuthenticated(): boolean {
    return this.#user !== null;
  }

  getIsLoading(): boolean {
    return this.#loading;
  }

  /** The sentence the sign-in screen opens with when the session ended on its own; null otherwise. */
  getSignOutReason(): string | null {
    return this.#signOutReason;
  }

  on<K extends keyof AuthServiceEvents>(event: K, handler: Handler<AuthServiceEvents[K]>): () => void {
    return this.#events.on(event, handler);
  }

  off<K extends keyof AuthServiceEvents>(event: K, handler: Handler<AuthServiceEvents[K]>): void {
    this.#events.off(event, handler);
  }

  once<K extends keyof AuthServiceEvents>(event: K, handler: Handler<AuthServiceEvents[K]>): () => void {
    return this.#events.once(event, handler);
  }

  /** Forgets the user, marks loading and drops every listener of the named events; the views see the reset. */
  reset(): void {
    this.#user = null;
    this.#loading = true;
    this.#events.removeAllListeners();
    this.publish(this.#view());
  }

  destroy(): void {
    this.#destroyed = true;
    this.#unlisten?.();
    this.#unlisten = null;
    this.#events.removeAllListeners();
  }

  #view(): AuthSnapshot {
    return { user: this.#user, isAuthenticated: this.#user !== null, isLoading: this.#loading };
  }

  #announce<K extends keyof AuthServiceEvents>(announcement: { event: K; payload: AuthServiceEvents[K] }): void {
    if (announcement.event === "user:session-expired") this.#signOutReason = SESSION_EXPIRED_REASON;
    else if (announcement.event === "user:logged-in" || announcement.event === "user:logged-out") this.#signOutReason = null;
    if ((VIEW_EVENTS as ReadonlyArray<keyof AuthServiceEvents>).includes(announcement.event)) this.publish(this.#view());
    this.#events.emit(announcement.event, announcement.payload);
  }
}
