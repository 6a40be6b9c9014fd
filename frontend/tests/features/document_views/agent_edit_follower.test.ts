import { describe, expect, it } from "vitest";
import type { Result } from "../../../src/bindings/commands";
import { AgentEditFollower, agentEditOutcome, type AgentEditOutcome, type ChangeSource, type FollowedDocument } from "../../../src/features/document_views/agent_edit_follower";
import { settle } from "../../support/fake_ipc";

/** A view over one file on a scripted disk: its writes and reads resolve when the test says. */
class Disk {
  text: string;
  reads = 0;
  readonly shown: string[] = [];
  readonly toasts: string[] = [];
  kept = 0;
  viewText: string;
  known: string;
  #queue: Promise<void> = Promise.resolve();
  #heldRead: ((answer: Result<string>) => void) | null = null;
  holdReads = false;
  failReads = false;

  constructor(text: string) {
    this.text = text;
    this.viewText = text;
    this.known = text;
  }

  /** A write of the view's text that lands when the returned function is called. */
  startWrite(text: string): () => void {
    let land!: () => void;
    const landed = new Promise<void>((resolve) => {
      land = () => {
        this.text = text;
        this.known = text;
        resolve();
      };
    });
    this.#queue = this.#queue.then(() => landed);
    return land;
  }

  releaseRead(): void {
    const release = this.#heldRead;
    this.#heldRead = null;
    release?.(this.failReads ? { status: "error", error: "Failed to read file: No such file or directory" } : { status: "ok", data: this.text });
  }

  document(): FollowedDocument<string> {
    return {
      read: () => {
        this.reads += 1;
        if (!this.holdReads) return Promise.resolve(this.failReads ? { status: "error", error: "gone" } : { status: "ok", data: this.text });
        return new Promise((resolve) => (this.#heldRead = resolve));
      },
      textOf: (answer) => answer,
      knownText: () => this.known,
      hasUnsavedEdits: () => this.viewText !== this.known,
      whenWritten: () => this.#queue,
      reload: (answer) => {
        this.shown.push(answer);
        this.viewText = this.known = answer;
      },
      keepEdits: () => {
        this.kept += 1;
      },
    };
  }

  follower(): AgentEditFollower<string> {
    return new AgentEditFollower(this.document(), "Chapter 1.md", (message) => this.toasts.push(message));
  }
}

describe("agentEditOutcome", () => {
  it.each<[string, string, string, boolean, AgentEditOutcome]>([
    ["the file as the view last knew it", "Old.", "Old.", false, "unchanged"],
    ["the view's own text with edits since", "Old.", "Old.", true, "unchanged"],
    ["another text and nothing unsaved", "Agent.", "Old.", false, "reloaded"],
    ["another text and unsaved edits", "Agent.", "Old.", true, "kept-edits"],
  ])("%s", (_, onDisk, known, unsaved, outcome) => {
    expect(agentEditOutcome(onDisk, known, unsaved)).toBe(outcome);
  });
});

describe("AgentEditFollower", () => {
  it("shows the agent's text when the view has nothing unsaved", async () => {
    const disk = new Disk("Old.");
    disk.text = "Agent.";
    await disk.follower().changed("agent");
    expect(disk.shown).toEqual(["Agent."]);
    expect([disk.kept, disk.toasts]).toEqual([0, []]);
  });

  it.each<[ChangeSource, string]>([
    ["agent", "An agent changed Chapter 1.md while you had unsaved edits. Your edits were kept and replaced the agent's change."],
    ["outside", "Another program changed Chapter 1.md while you had unsaved edits. Your edits were kept and replaced that change."],
  ])("keeps and writes the writer's unsaved edits over the text of a change by %s, and says so", async (source, told) => {
    const disk = new Disk("Old.");
    disk.viewText = "Old. Typed.";
    disk.text = "Changed.";
    await disk.follower().changed(source);
    expect(disk.shown).toEqual([]);
    expect(disk.kept).toBe(1);
    expect(disk.toasts).toEqual([told]);
  });

  it("shows another program's text when the view has nothing unsaved, and says nothing", async () => {
    const disk = new Disk("Old.");
    disk.text = "Old.\nThird external line.";
    await disk.follower().changed("outside");
    expect(disk.shown).toEqual(["Old.\nThird external line."]);
    expect([disk.kept, disk.toasts]).toEqual([0, []]);
  });

  it("does nothing when the agent changed another file", async () => {
    const disk = new Disk("Old.");
    await disk.follower().changed("agent");
    expect([disk.shown, disk.kept, disk.toasts]).toEqual([[], 0, []]);
  });

  it("reads only after the view's own write has landed, so that write is not taken for the agent's", async () => {
    const disk = new Disk("Old.");
    disk.viewText = "Old. Typed.";
    const land = disk.startWrite("Old. Typed.");
    const checked = disk.follower().changed("agent");
    await settle();
    expect(disk.reads).toBe(0);
    land();
    await checked;
    expect(disk.reads).toBe(1);
    expect([disk.shown, disk.kept, disk.toasts]).toEqual([[], 0, []]);
  });

  it("reads again when the view starts a write while it reads", async () => {
    const disk = new Disk("Old.");
    disk.holdReads = true;
    const checked = disk.follower().changed("agent");
    await settle();
    disk.viewText = "Old. Typed.";
    const land = disk.startWrite("Old. Typed.");
    disk.releaseRead();
    await settle();
    land();
    await settle();
    disk.releaseRead();
    await checked;
    expect(disk.reads).toBe(2);
    expect([disk.shown, disk.kept]).toEqual([[], 0]);
  });

  it("checks once more for any number of changes announced during a check", async () => {
    const disk = new Disk("Old.");
    disk.holdReads = true;
    const follower = disk.follower();
    const checked = follower.changed("agent");
    await settle();
    for (let i = 0; i < 5; i += 1) void follower.changed("agent");
    disk.text = "Agent.";
    disk.releaseRead();
    await settle();
    disk.releaseRead();
    await checked;
    expect(disk.reads).toBe(2);
    expect(disk.shown).toEqual(["Agent."]);
  });

  it("leaves a file the agent removed, and a closed view, as they are", async () => {
    const removed = new Disk("Old.");
    removed.failReads = true;
    await removed.follower().changed("agent");
    expect([removed.shown, removed.kept]).toEqual([[], 0]);

    const closed = new Disk("Old.");
    closed.holdReads = true;
    const follower = closed.follower();
    const checked = follower.changed("agent");
    await settle();
    follower.stop();
    closed.text = "Agent.";
    closed.releaseRead();
    await checked;
    expect(closed.shown).toEqual([]);
  });
});
