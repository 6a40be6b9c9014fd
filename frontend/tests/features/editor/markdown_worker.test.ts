import { afterEach, describe, expect, it, vi } from "vitest";
import type { MarkdownReply, MarkdownRequest, MarkdownWorkerPort } from "../../../src/features/editor/markdown/markdown_worker_protocol";
import { MarkdownWorkerClient } from "../../../src/features/editor/markdown/markdown_worker_protocol";

class FakePort implements MarkdownWorkerPort {
  readonly requests: MarkdownRequest[] = [];
  readonly #message: Array<(event: MessageEvent<MarkdownReply>) => void> = [];
  readonly #error: Array<(event: Event) => void> = [];
  postMessage(request: MarkdownRequest): void {
    this.requests.push(request);
  }
  addEventListener(type: "message" | "error", listener: ((event: MessageEvent<MarkdownReply>) => void) & ((event: Event) => void)): void {
    (type === "message" ? this.#message : this.#error).push(listener);
  }
  reply(reply: MarkdownReply): void {
    for (const listener of this.#message) listener({ data: reply } as MessageEvent<MarkdownReply>);
  }
  fail(): void {
    for (const listener of this.#error) listener(new Event("error"));
  }
}

const doc = (text: string) => ({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

afterEach(() => {
  vi.restoreAllMocks();
});

describe("markdown worker client", () => {
  it("numbers requests from 1, matches replies by id in any order and ignores unknown ids", async () => {
    const port = new FakePort();
    let starts = 0;
    const client = new MarkdownWorkerClient(() => {
      starts += 1;
      return port;
    });
    const first = client.convert(doc("a"));
    const second = client.convert(doc("b"));
    const third = client.convert(doc("c"));
    expect(port.requests.map((r) => r.id)).toEqual([1, 2, 3]);
    expect(starts).toBe(1);
    port.reply({ id: 99, markdown: "stray" });
    port.reply({ id: 2, markdown: "B" });
    port.reply({ id: 1, markdown: "A" });
    port.reply({ id: 3, error: "TypeError: boom" });
    await expect(first).resolves.toBe("A");
    await expect(second).resolves.toBe("B");
    await expect(third).rejects.toThrow("TypeError: boom");
  });

  it("a worker that fails converts the waiting and later requests on the page", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const port = new FakePort();
    const client = new MarkdownWorkerClient(() => port);
    const waiting = client.convert(doc("waiting"));
    port.fail();
    await expect(waiting).resolves.toBe("waiting\n");
    await expect(client.convert(doc("later"))).resolves.toBe("later\n");
    expect(port.requests).toHaveLength(1);
  });

  it("a worker that cannot start converts on the page", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const client = new MarkdownWorkerClient(() => {
      throw new Error("no workers here");
    });
    await expect(client.convert(doc("x"))).resolves.toBe("x\n");
  });
});
