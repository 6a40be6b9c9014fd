import { describe, expect, it } from "vitest";
import { ClipSourceCache, mintClipSource, playbackErrorText, type ClipSourceDeps } from "../../../../src/features/storyboard/video/clip_source";
import { shotFile } from "../fixtures";

const clip = (id: string) => ({ id, shotId: "s1", videoFilePath: shotFile("s1", `${id}.mp4`), posterFilePath: shotFile("s1", `${id}.poster.jpg`), renderedAt: "t1" });

function deps(options: { fetchOk?: boolean; blobType?: string; readOk?: boolean; hang?: boolean } = {}) {
  const fetched: string[] = [];
  const revoked: string[] = [];
  const blobs: Blob[] = [];
  const reads: string[] = [];
  let timer: (() => void) | null = null;
  const d: ClipSourceDeps = {
    assetAddress: async (c) => `asset://${c.id}`,
    fetch: async (address) => {
      fetched.push(address);
      if (options.hang === true) return new Promise<Response>(() => {});
      return options.fetchOk === false ? new Response(null, { status: 404 }) : new Response(new Blob(["mp4"], { type: options.blobType ?? "" }));
    },
    createObjectURL: (blob) => {
      blobs.push(blob);
      return `blob:${blobs.length}`;
    },
    revokeObjectURL: (address) => revoked.push(address),
    readDataUrl: async (_projectId, id) => {
      reads.push(id);
      return options.readOk === false ? { status: "error", error: "I/O error: No such file or directory (os error 2)", kind: "io" } : { status: "ok", data: `data:video/mp4;base64,${id}` };
    },
    setTimeout: (run) => {
      timer = run;
      return 1;
    },
    clearTimeout: () => {
      timer = null;
    },
  };
  return { d, fetched, revoked, blobs, reads, fire: () => timer?.() };
}

describe("clip sources", () => {
  it("makes the fetched file a local address typed as MP4 when it has no type", async () => {
    const h = deps();
    expect(await mintClipSource(h.d, "p1", clip("c1"))).toEqual({ ok: true, src: "blob:1", objectAddress: true });
    expect(h.blobs[0]?.type).toBe("video/mp4");
    expect(h.reads).toEqual([]);
  });

  it.each([
    { name: "an unreadable file plays from its data URL", options: { fetchOk: false }, projectId: "p1", minted: { ok: true, src: "data:video/mp4;base64,c1", objectAddress: false } },
    { name: "without a project the error says so", options: { fetchOk: false }, projectId: null, minted: { ok: false, error: "No project is open." } },
    { name: "a failed read is its sentence", options: { fetchOk: false, readOk: false }, projectId: "p1", minted: { ok: false, error: "A file operation failed. Please try again." } },
  ])("$name", async ({ options, projectId, minted }) => {
    expect(await mintClipSource(deps(options).d, projectId, clip("c1"))).toEqual(minted);
  });

  it("gives up with the late sentence when nothing arrives in 20 s", async () => {
    const h = deps({ hang: true });
    const minted = mintClipSource(h.d, "p1", clip("c1"));
    h.fire();
    expect(await minted).toEqual({ ok: false, error: "The clip's bytes did not arrive within 20 s. The file is on disk — open it in a player, or reload the screen." });
  });

  it("shares one request per clip and keeps at most three, sparing the kept ones", async () => {
    const h = deps();
    const cache = new ClipSourceCache(h.d);
    await Promise.all([cache.source("p1", clip("a")), cache.source("p1", clip("a"))]);
    expect(h.fetched).toEqual(["asset://a"]);
    await cache.source("p1", clip("b"));
    await cache.source("p1", clip("c"));
    await cache.source("p1", clip("d"), [clip("a")]);
    expect(cache.size).toBe(3);
    await Promise.resolve();
    expect(h.revoked).toEqual(["blob:2"]);
  });

  it.each([
    [1, null, "Playback was aborted."],
    [2, "", "The clip could not be read."],
    [3, null, "The clip could not be decoded — this machine may be missing an H.264 or AAC decoder."],
    [4, "MEDIA_ELEMENT_ERROR: Format error", "This webview cannot play the clip's source. (MEDIA_ELEMENT_ERROR: Format error)"],
    [9, null, "The clip could not be played."],
  ])("media error %i reads as a sentence", (code, message, text) => {
    expect(playbackErrorText(code, message)).toBe(text);
  });
});
