// An open document while an agent changes the project's files, or another program changes
// its file on disk. The agent's event names no file, so the view reads its own file again: a
// text other than the one it last loaded or wrote is someone else's. Without unsaved edits the
// view shows that text; with them the writer's edits win, are written over it at once, and
// the writer is told.
import type { Result } from "../../bindings/commands";
import { CoalescedRefresh } from "../../ipc/coalesced_refresh";
import { outsideChangeMessage } from "../editor/save_controller";

/** What a document view gives the follower. */
export interface FollowedDocument<Answer> {
  /** Reads the file as it is on disk now. */
  read(): Promise<Result<Answer>>;
  /** The file's text in a read answer. */
  textOf(answer: Answer): string;
  /** The text the view last loaded or wrote. */
  knownText(): string;
  hasUnsavedEdits(): boolean;
  /** Resolves once the view's writes queued so far have ended; the same promise until another is queued. */
  whenWritten(): Promise<void>;
  /** Shows the agent's version in place of the view's (which has nothing unsaved). */
  reload(answer: Answer): void;
  /** Writes the view's edits over the agent's version (read in `answer`) now. */
  keepEdits(answer: Answer): void;
}

export type AgentEditOutcome = "unchanged" | "reloaded" | "kept-edits";

/** What a view does with what it read after an agent's change. */
export function agentEditOutcome(onDisk: string, known: string, hasUnsavedEdits: boolean): AgentEditOutcome {
  if (onDisk === known) return "unchanged";
  return hasUnsavedEdits ? "kept-edits" : "reloaded";
}

/** The toast when the writer's unsaved edits replaced an agent's change of a document. */
export function keptEditsMessage(fileName: string): string {
  return `An agent changed ${fileName} while you had unsaved edits. Your edits were kept and replaced the agent's change.`;
}

/** Who changed the file: an agent through the tool bridge, or another program on disk. */
export type ChangeSource = "agent" | "outside";

const KEPT_EDITS_MESSAGES: Record<ChangeSource, (fileName: string) => string> = {
  agent: keptEditsMessage,
  outside: outsideChangeMessage,
};

export class AgentEditFollower<Answer> {
  readonly #document: FollowedDocument<Answer>;
  readonly #notify: (message: string) => void;
  readonly #fileName: string;
  readonly #checks = new CoalescedRefresh(() => this.#check());
  // Whose change the check on its way reads.
  #source: ChangeSource = "agent";
  #stopped = false;

  constructor(document: FollowedDocument<Answer>, fileName: string, notify: (message: string) => void) {
    this.#document = document;
    this.#fileName = fileName;
    this.#notify = notify;
  }

  /** The file may have changed. Changes during a check give one more check after it. */
  changed(source: ChangeSource): Promise<void> {
    this.#source = source;
    return this.#checks.request();
  }

  /** The view closed: answers still on their way change nothing. */
  stop(): void {
    this.#stopped = true;
  }

  async #check(): Promise<void> {
    const document = this.#document;
    while (!this.#stopped) {
      // The view's own write on its way would read as someone else's text: read after it.
      const writes = document.whenWritten();
      await writes;
      const answer = await document.read().catch((error: unknown) => ({ status: "error" as const, error: String(error) }));
      if (this.#stopped) return;
      if (document.whenWritten() !== writes) continue;
      // A file the agent removed is the file tree's to show.
      if (answer.status === "error") return;
      const outcome = agentEditOutcome(document.textOf(answer.data), document.knownText(), document.hasUnsavedEdits());
      if (outcome === "reloaded") document.reload(answer.data);
      if (outcome === "kept-edits") {
        document.keepEdits(answer.data);
        this.#notify(KEPT_EDITS_MESSAGES[this.#source](this.#fileName));
      }
      return;
    }
  }
}
