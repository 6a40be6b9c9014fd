// The page's side of the Fountain worker: one worker made on first use, requests matched
// to replies by id. A worker that fails to start or breaks leaves the conversion to the
// page itself, so a save never waits on it for ever.
import type { JSONContent } from "@tiptap/core";
import { docToFountain } from "./doc_to_fountain";

export interface FountainRequest {
  id: number;
  json: JSONContent;
}

export type FountainReply = { id: number; fountain?: string } | { id: number; error: string };

export interface WorkerLike {
  postMessage(request: FountainRequest): void;
  addEventListener(type: "message", handler: (event: MessageEvent<FountainReply>) => void): void;
  addEventListener(type: "error", handler: (event: Event) => void): void;
}

interface Waiting {
  json: JSONContent;
  resolve: (fountain: string) => void;
  reject: (error: Error) => void;
}

export class FountainWorkerClient {
  readonly #create: () => WorkerLike;
  #worker: WorkerLike | null = null;
  #broken = false;
  #nextId = 1;
  readonly #waiting = new Map<number, Waiting>();

  constructor(create: () => WorkerLike) {
    this.#create = create;
  }

  convert(json: JSONContent): Promise<string> {
    const worker = this.#started();
    if (worker === null) return Promise.resolve(docToFountain(json));
    const id = this.#nextId++;
    return new Promise((resolve, reject) => {
      this.#waiting.set(id, { json, resolve, reject });
      worker.postMessage({ id, json });
    });
  }

  #started(): WorkerLike | null {
    if (this.#broken) return null;
    if (this.#worker !== null) return this.#worker;
    try {
      const worker = this.#create();
      worker.addEventListener("message", (event) => this.#reply(event.data));
      worker.addEventListener("error", () => this.#fail());
      this.#worker = worker;
      return worker;
    } catch (error) {
      console.error("[FountainWorker] Could not start, converting on the page:", error);
      this.#broken = true;
      return null;
    }
  }

  #reply(reply: FountainReply): void {
    const waiting = this.#waiting.get(reply.id);
    if (waiting === undefined) return;
    this.#waiting.delete(reply.id);
    if ("error" in reply) waiting.reject(new Error(reply.error));
    else waiting.resolve(reply.fountain ?? "");
  }

  // Requests that were waiting are answered on the page; later ones do not try the worker again.
  #fail(): void {
    console.error("[FountainWorker] The worker failed, converting on the page");
    this.#broken = true;
    this.#worker = null;
    const waiting = [...this.#waiting.values()];
    this.#waiting.clear();
    for (const { json, resolve, reject } of waiting) {
      try {
        resolve(docToFountain(json));
      } catch (error) {
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    }
  }
}

export const fountainWorker = new FountainWorkerClient(
  () => new Worker(new URL("./fountain_worker.ts", import.meta.url), { type: "module" }) as unknown as WorkerLike,
);
