// @vitest-environment happy-dom
// Every storyboard surface that shows a failed render's stored text shows the user sentence
// of the shared table, never the render's raw words.
import { createElement, type ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ReferencePreview, SheetTile } from "../../../src/features/storyboard/assets/reference_preview";
import { CompositionsRail } from "../../../src/features/storyboard/generation/compositions_rail";
import { shotTranscriptBridge } from "../../../src/features/storyboard/generation/rail_bridges";
import { ShotStage } from "../../../src/features/storyboard/shot/shot_stage";
import { ClipLane } from "../../../src/features/storyboard/video/clip_lane";
import { installFakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { image } from "./assets/fixtures";
import { clipGeneration, shotGeneration, shotTranscript as transcript } from "./fixtures";

const GENERIC = "Something went wrong. Please try again.";
const NETWORK = "A network request failed. Please check your connection and try again.";
const COMFY_DOWN =
  "Could not reach http://127.0.0.1:8188. Make sure the server at that address is running and that the address in Settings is right, then try again.";

// The texts the renders write into their rows, as the user met them.
const FAILURES: Array<[string, string]> = [
  ['Cloud image generation failed (HTTP 401): {"error":"invalid_token","detail":"expired"}', GENERIC],
  ["Network error: Failed to connect to 127.0.0.1 port 47157 after 0 ms: Couldn't connect to server", NETWORK],
  ["ComfyUI history request failed: Failed to connect to 127.0.0.1 port 8188 after 0 ms: Couldn't connect to server", NETWORK],
  ["ComfyUI is unreachable at http://127.0.0.1:8188: Failed to connect to 127.0.0.1 port 8188 after 0 ms: Couldn't connect to server", COMFY_DOWN],
];

const nothing = () => {};
const previewActions = { regenerate: nothing, setAsMain: nothing, relabel: nothing, contextMenu: nothing };

// The video workspace's clip stage, showing a failed clip.
const clipStage = (raw: string): ReactElement => {
  const clip = clipGeneration("c1", { status: "error", errorMessage: raw });
  return createElement(ClipLane, {
    projectId: "p1",
    title: "Clip",
    lengthSecs: 5,
    clips: [clip],
    selected: clip,
    chosenId: null,
    progressText: null,
    gate: null,
    warnings: [],
    onSelect: nothing,
    onToggleChosen: nothing,
    onDelete: nothing,
    onGenerate: nothing,
  });
};

const SURFACES: Array<[string, (raw: string) => ReactElement]> = [
  [
    "the rail's failed render",
    (raw) => {
      shotTranscriptBridge.publish(transcript({ generations: [shotGeneration("g1", { status: "error", errorMessage: raw })] }));
      return createElement(CompositionsRail);
    },
  ],
  [
    "the rail's unsent attempt",
    (raw) => {
      shotTranscriptBridge.publish(transcript({ failures: [{ id: "f1", params: { prompt: "p" }, errorMessage: raw, createdAt: "2026-01-01T00:00:00Z" }] }));
      return createElement(CompositionsRail);
    },
  ],
  [
    "the shot's stage",
    (raw) => createElement(ShotStage, { generation: shotGeneration("g1", { status: "error", errorMessage: raw }), chosen: false, onChoose: nothing, onDelete: nothing, loadSrc: async () => null }),
  ],
  ["the video workspace's clip stage", clipStage],
  ["the asset workspace's preview", (raw) => createElement(ReferencePreview, { image: image("i1", "v1", { status: "error", errorMessage: raw }), busy: false, progress: null, actions: previewActions })],
  [
    "the asset workspace's sheet tile",
    (raw) => createElement(SheetTile, { image: image("i1", "v1", { status: "error", errorMessage: raw }), selected: false, progress: null, onSelect: nothing, onStar: nothing, onContextMenu: nothing }),
  ],
];

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  installFakeIpc();
});

afterEach(() => {
  shotTranscriptBridge.publish(null);
  vi.restoreAllMocks();
});

const view = renderHarness();

describe.each(SURFACES)("%s", (_surface, surface) => {
  it.each(FAILURES)("shows %j as its sentence", async (raw, sentence) => {
    await view.render(surface(raw));
    expect(view.text()).toContain(sentence);
    expect(view.text()).not.toContain(raw);
  });
});

// A clip whose file held no moving picture keeps the run's own sentence, which says what to do.
it("the clip stage shows why ComfyUI's answer is not offered as a clip", async () => {
  const sentence = "The clip ComfyUI returned is not a video (a single still image). Check that the workflow's output node saves a video, such as SaveVideo, then render again.";
  await view.render(clipStage(sentence));
  expect(view.text()).toContain(sentence);
});
