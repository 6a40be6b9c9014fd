import { describe, expect, it, vi } from "vitest";
import { FountainWorkerClient, type FountainReply, type FountainRequest, type WorkerLike } from "../../../src/features/screenplay/fountain_worker_client";
import { block } from "./screenplay_schema";

class FakeWorker implements WorkerLike {
  readonly requests: FountainRequest[] = [];
  #message: (event: MessageEvent<FountainReply>) => void = () => {};
  #error: (event: Event) => void = () => {};
  postMessage(request: FountainRequest): void {
    this.requests.push(request);
  }
  addEventListener(type: "message" | "error", handler: (event: MessageEvent<FountainReply> & Event) => void): void {
    if (type === "message") this.#message = handler as (event: MessageEvent<FountainReply>) => void;
    else this.#error = handler as (event: Event) => void;
  }
  reply(reply: FountainReply): void {
    this.#message({ data: reply } as MessageEvent<FountainReply>);
  }
  fail(): void {
    this.#error(new Event("error"));
  }
}

const script = { type: "doc", content: [block("action", "She waits.")] };

describe("Fountain worker client", () => {
  it("matches replies to requests by id, in any order, and ignores unknown ids", async () => {
    const worker = new FakeWorker();
    const client = new FountainWorkerClient(() => worker);
    const first = client.convert(script);
    const second = client.convert(script);
    expect(worker.requests.map((request) => request.id)).toEqual([1, 2]);
    worker.reply({ id: 9, fountain: "stray" });
    worker.reply({ id: 2, fountain: "two" });
    worker.reply({ id: 1 });
    await expect(second).resolves.toBe("two");
    await expect(first).resolves.toBe("");
  });

  it("rejects with the worker's error text", async () => {
    const worker = new FakeWorker();
    const client = new FountainWorkerClient(() => worker);
    const pending = client.convert(script);
    worker.reply({ id: 1, error: "TypeError: broken" });
    await expect(pending).rejects.toThrow("TypeError: broken");
  });

  it("converts on the page when the worker breaks or cannot start", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const worker = new FakeWorker();
    const client = new FountainWorkerClient(() => worker);
    const waiting = client.convert(script);
    worker.fail();
    await expect(waiting).resolves.toBe("She waits.\n");
    await expect(client.convert(script)).resolves.toBe("She waits.\n");
    expect(worker.requests).toHaveLength(1);
    const unstartable = new FountainWorkerClient(() => {
      throw new Error("no workers here");
    });
    await expect(unstartable.convert(script)).resolves.toBe("She waits.\n");
    log.mockRestore();
  });
});
