// @vitest-environment happy-dom
import { createElement } from "react";
import { useLocation } from "react-router-dom";
import { describe, expect, it } from "vitest";
import { buttonLabelled as button, click } from "../../../support/user_actions";
import { asset } from "./fixtures";
import { librarySurface } from "./library_harness";

const library = librarySurface();
const { view } = library;
const text = view.text;
const sectionText = (label: string) => [...view.host.querySelectorAll(".sb-lib-section")].find((s) => s.querySelector(".sb-lib-section-label")?.textContent === label)?.textContent ?? "";

let path: string;

function Where() {
  path = useLocation().pathname;
  return null;
}

const mount = () => library.open("/project/p1/storyboard/library", createElement(Where));

describe("the Library", () => {
  it("files an asset of a deleted section under the built-in section of its type, and shows the card image", async () => {
    await mount();
    expect(text()).toContain("Reusable characters, places and props — so every generated image stays consistent.");
    expect(sectionText("Characters")).toContain("Name elara_v1");
    expect(sectionText("Characters")).toContain("v1 · not in any shots yet");
    expect(sectionText("Cover Art")).toContain("The first image. Set the tone here before any shot.");
    expect(view.host.querySelector(".sb-lib-card img")?.getAttribute("src")).toBe("asset://localhost/%2Frefs%2Fvan.png");
    expect(text()).not.toContain("Cinematic concept art");
  });

  it.each([
    ["Vehicles", "Delete (empty it first)", true],
    ["Cover Art", "Delete section", false],
  ])("the %s menu offers %s", async (label, entry, disabled) => {
    await mount();
    await click(button(`Manage ${label} section`));
    const item = [...document.querySelectorAll("[role=menuitem]")].find((i) => i.textContent?.includes(entry));
    expect(item).toBeDefined();
    expect(item?.getAttribute("aria-disabled") === "true" || item?.hasAttribute("disabled")).toBe(disabled);
  });

  it("creates an asset in an empty section and opens it", async () => {
    library.fake.answer("create_asset", () => asset("cover1", { assetType: "item", categoryId: "cover" }));
    await mount();
    await click(button("Add to Cover Art"));
    expect(library.fake.calls.find((c) => c.name === "create_asset")?.args.input).toMatchObject({ assetType: "item", name: "Untitled Cover", categoryId: "cover" });
    expect(path).toBe("/project/p1/storyboard/compose/asset/cover1");
  });

  it("collapses a section and remembers it for the project", async () => {
    await mount();
    await click([...view.host.querySelectorAll(".sb-lib-toggle")][1]);
    expect(sectionText("Characters")).not.toContain("Name elara_v1");
    expect(localStorage.getItem("storyboard:lib:collapsed:p1")).toBe('{"chars":true}');
  });
});
