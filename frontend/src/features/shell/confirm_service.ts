// Confirmations: a first-in-first-out queue shown one dialog at a time by the confirm
// host in the frame.
import type { ReactNode } from "react";
import type { ButtonVariant } from "../../ui/button";
import { EventEmitter } from "../../ipc/event_emitter";

export interface ConfirmAction {
  id: string;
  label: string;
  variant: ButtonVariant;
}

export interface ConfirmOptions {
  title: string;
  message: ReactNode;
  actions?: ConfirmAction[];
  cancelLabel?: string;
  confirmLabel?: string;
  confirmVariant?: ButtonVariant;
  preventClose?: boolean;
}

export interface ConfirmRequest {
  id: string;
  title: string;
  message: ReactNode;
  actions: ConfirmAction[];
  preventClose: boolean;
}

/** The actions of a request: its own, or "cancel" then "confirm". */
export function actionsFor(options: ConfirmOptions): ConfirmAction[] {
  if (options.actions !== undefined && options.actions.length > 0) return options.actions;
  return [
    { id: "cancel", label: options.cancelLabel ?? "Cancel", variant: "secondary" },
    { id: "confirm", label: options.confirmLabel ?? "Confirm", variant: options.confirmVariant ?? "primary" },
  ];
}

interface ConfirmEvents {
  changed: ConfirmRequest | null;
}

export class ConfirmQueue {
  readonly #events = new EventEmitter<ConfirmEvents>("ConfirmService");
  readonly #queue: Array<{ request: ConfirmRequest; settle: (actionId: string | null) => void }> = [];

  /** Resolves with the chosen action's id, or null when dismissed. */
  ask(options: ConfirmOptions): Promise<string | null> {
    return new Promise((resolve) => {
      const request: ConfirmRequest = {
        id: crypto.randomUUID(),
        title: options.title,
        message: options.message,
        actions: actionsFor(options),
        preventClose: options.preventClose ?? false,
      };
      this.#queue.push({ request, settle: resolve });
      if (this.#queue.length === 1) this.#events.emit("changed", request);
    });
  }

  /** True only when the user chose "confirm". */
  async confirm(options: ConfirmOptions): Promise<boolean> {
    return (await this.ask(options)) === "confirm";
  }

  respond(id: string, actionId: string): void {
    this.#settle(id, actionId);
  }

  dismiss(id: string): void {
    this.#settle(id, null);
  }

  /** The request on screen, if any. */
  current = (): ConfirmRequest | null => this.#queue[0]?.request ?? null;

  subscribe = (handler: () => void): (() => void) => this.#events.on("changed", handler);

  #settle(id: string, actionId: string | null): void {
    const index = this.#queue.findIndex((entry) => entry.request.id === id);
    if (index < 0) return;
    const [entry] = this.#queue.splice(index, 1);
    entry?.settle(actionId);
    if (index === 0) this.#events.emit("changed", this.current());
  }
}

export const ConfirmService = new ConfirmQueue();
