// The messages between the page and the markdown worker, and the page's side of it:
// requests numbered from 1, replies matched by id.
import type { JsonNode } from "./editor_json";
import { jsonToMarkdown } from "./json_to_markdown";

export interface MarkdownRequest {
  id: number;
  json: JsonNode;
}

export type MarkdownReply = { id: number; markdown: string } | { id: number; error: string };

/** The part of a Worker the client uses. */
export interface MarkdownWorkerPort {
  postMessage(request: MarkdownRequest): void;
  addEventListener(type: "message", listener: (event: MessageEvent<MarkdownReply>) => void): void;
  addEventListener(type: "error", listener: (event: Event) => void): void;
}

interface Waiting {
  resolve: (markdown: string) => void;
  reject: (error: Error) => void;
  json: JsonNode;
}

export class MarkdownWorkerClient {
  readonly #start: () => MarkdownWorkerPort;
  readonly #waiting = new Map<number, Waiting>();
  #port: MarkdownWorkerPort | null = null;
  #broken = false;
  #nextId = 1;

  /** `start` creates the worker on first use; it is kept for the life of the page. */
  constructor(start: () => MarkdownWorkerPort) {
    this.#start = start;
  }

  convert(json: JsonNode): Promise<string> {
    const port = this.#ensurePort();
    // A worker that cannot start must not leave saves waiting forever: the page converts instead.
    if (port === null) return Promise.resolve(jsonToMarkdown(json));
    const id = this.#nextId;
    this.#nextId += 1;
    return new Promise<string>((resolve, reject) => {
      this.#waiting.set(id, { resolve, reject, json });
      port.postMessage({ id, json });
    });
  }

  #ensurePort(): MarkdownWorkerPort | null {
    if (this.#broken) return null;
    if (this.#port !== null) return this.#port;
    try {
      const port = this.#start();
      port.addEventListener("message", (event) => this.#reply(event.data));
      port.addEventListener("error", (event) => this.#fail(event));
      this.#port = port;
      return port;
    } catch (error) {
      console.error("[markdown-worker] could not start; converting on the page:", error);
      this.#broken = true;
      return null;
    }
  }

  #reply(reply: MarkdownReply): void {
    const waiting = this.#waiting.get(reply.id);
    if (waiting === undefined) return;
    this.#waiting.delete(reply.id);
    if ("error" in reply) waiting.reject(new Error(reply.error));
    else waiting.resolve(reply.markdown);
  }

  #fail(event: Event): void {
    console.error("[markdown-worker] failed; converting on the page:", event);
    this.#broken = true;
    this.#port = null;
    for (const [id, waiting] of this.#waiting) {
      this.#waiting.delete(id);
      try {
        waiting.resolve(jsonToMarkdown(waiting.json));
      } catch (error) {
        waiting.reject(error instanceof Error ? error : new Error(String(error)));
      }
    }
  }
}

export const markdownWorker = new MarkdownWorkerClient(
  () => new Worker(new URL("./markdown_worker.ts", import.meta.url), { type: "module" }) as MarkdownWorkerPort,
);
