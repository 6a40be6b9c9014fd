// Confirmations, messages and one-line questions: a first-in-first-out queue shown one
// dialog at a time by the confirm host in the frame.
import type { ReactNode } from "react";
import type { ButtonVariant } from "../../ui/button";
import { SnapshotStore } from "../../ipc/snapshot_store";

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

/** The text field of a question: its label and the text it opens with. */
export interface ConfirmField {
  label: string;
  value: string;
}

export interface ConfirmRequest {
  id: string;
  title: string;
  message: ReactNode;
  actions: ConfirmAction[];
  preventClose: boolean;
  field: ConfirmField | null;
}

/** The actions of a request: its own, or "cancel" then "confirm". */
export function actionsFor(options: ConfirmOptions): ConfirmAction[] {
  if (options.actions !== undefined && options.actions.length > 0) return options.actions;
  return [
    { id: "cancel", label: options.cancelLabel ?? "Cancel", variant: "secondary" },
    { id: "confirm", label: options.confirmLabel ?? "Confirm", variant: options.confirmVariant ?? "primary" },
  ];
}

export class ConfirmQueue extends SnapshotStore<ConfirmRequest | null> {
  readonly #queue: Array<{ request: ConfirmRequest; settle: (actionId: string | null, text: string) => void }> = [];

  constructor() {
    super("ConfirmService", () => null);
  }

  /** Resolves with the chosen action's id, or null when dismissed. */
  ask(options: ConfirmOptions): Promise<string | null> {
    return new Promise((resolve) => this.#enqueue(options, null, (actionId) => resolve(actionId)));
  }

  /** True only when the user chose "confirm". */
  async confirm(options: ConfirmOptions): Promise<boolean> {
    return (await this.ask(options)) === "confirm";
  }

  /** A message with a single "OK", in place of the browser's alert; resolves once it is closed. */
  async tell(title: string, message: string): Promise<void> {
    await this.ask({ title, message, actions: [{ id: "ok", label: "OK", variant: "primary" }] });
  }

  /** A text field with "OK" and "Cancel", in place of the browser's prompt: the text on "OK", null otherwise. */
  prompt(title: string, label: string, value: string): Promise<string | null> {
    return new Promise((resolve) =>
      this.#enqueue({ title, message: "", confirmLabel: "OK" }, { label, value }, (actionId, text) => resolve(actionId === "confirm" ? text : null)),
    );
  }

  /** Settles the request with the chosen action and, for a question, the field's text. */
  respond(id: string, actionId: string, text = ""): void {
    this.#settle(id, actionId, text);
  }

  dismiss(id: string): void {
    this.#settle(id, null, "");
  }

  /** The request on screen, if any. */
  current = (): ConfirmRequest | null => this.getSnapshot();

  #enqueue(options: ConfirmOptions, field: ConfirmField | null, settle: (actionId: string | null, text: string) => void): void {
    const request: ConfirmRequest = {
      id: crypto.randomUUID(),
      title: options.title,
      message: options.message,
      actions: actionsFor(options),
      preventClose: options.preventClose ?? false,
      field,
    };
    this.#queue.push({ request, settle });
    if (this.#queue.length === 1) this.publish(request);
  }

  #settle(id: string, actionId: string | null, text: string): void {
    const index = this.#queue.findIndex((entry) => entry.request.id === id);
    if (index < 0) return;
    const [entry] = this.#queue.splice(index, 1);
    entry?.settle(actionId, text);
    if (index === 0) this.publish(this.#queue[0]?.request ?? null);
  }
}

export const ConfirmService = new ConfirmQueue();
