// @vitest-environment happy-dom
import { act, createElement } from "react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { replyHtml } from "../../../src/features/chat/chat_markdown";
import { ChatView } from "../../../src/features/chat/chat_view";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, settle, type FakeIpc } from "../../support/fake_ipc";
import { renderHarness } from "../../support/render_harness";
import { typeInto } from "../../support/user_actions";
import { conversation, deferred, message, source } from "./fixtures";

let fake: FakeIpc;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.stubGlobal("localStorage", new MemoryStorage());
  fake = installFakeIpc();
  fake.answer("get_llm_context", () => "");
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const view = renderHarness();

// Where the panel navigated to.
function Where() {
  const location = useLocation();
  return createElement("output", { id: "where", "data-state": JSON.stringify(location.state ?? null) }, `${location.pathname}${location.search}`);
}

const show = (projectId: string) => view.render(createElement(MemoryRouter, null, createElement(ChatView, { projectId }), createElement(Where)));

const button = (label: string) => {
  const found = [...view.host.querySelectorAll("button")].find((element) => element.textContent === label || element.title === label);
  if (found === undefined) throw new Error(`no button ${label}`);
  return found;
};

async function click(element: HTMLElement): Promise<void> {
  await act(async () => {
    element.click();
    await settle();
  });
}

async function type(text: string): Promise<HTMLTextAreaElement> {
  const box = view.host.querySelector("textarea")!;
  await typeInto(box, text);
  return box;
}

describe("ChatView", () => {
  it("starts a conversation from the empty list and sends nothing blank", async () => {
    fake.answer("list_conversations", () => []);
    await show("v1");
    expect(view.host.textContent).toContain("No conversations yet");
    await click(button("Start New Conversation"));
    expect(view.host.querySelector("h2")?.textContent).toBe("Chat");
    expect(view.host.textContent).toContain("Your conversation will be created when you send your first message");
    expect(view.host.querySelectorAll("[role=radio]").length).toBeGreaterThan(0);
    await type("   ");
    expect(button("Send").disabled).toBe(true);
  });

  it("streams a cloud reply into the open conversation and renders the stored reply without its thinking", async () => {
    localStorage.setItem("chatProvider_v2", "cloud");
    localStorage.setItem("chatViewMode_v2", "chat");
    const reply = deferred<unknown>();
    fake
      .answer("list_conversations", () => [conversation("c1", "Act two")])
      .answer("get_messages", () => [message("m1", "user", "Earlier question")])
      .answer("send_chat_message", () => reply.promise);
    await show("v2");
    expect(view.host.querySelector("h2")?.textContent).toBe("Act two");
    await type("What next?");
    await click(button("Send"));
    expect(view.host.textContent).toContain("What next?");
    // The cloud cannot be stopped: the button stays "Send".
    expect(button("Send")).toBeDefined();
    await act(async () => {
      fake.send("chat:token", { projectId: "v2", conversationId: "c1", token: "<think>idea</think>Ans" });
      await new Promise((resolve) => setTimeout(resolve, 40));
    });
    expect(view.host.querySelector("[data-pending]")?.textContent).toContain("Ans");
    expect(view.host.querySelector("[data-pending]")?.textContent).toContain("Thinking...");
    await act(async () => {
      reply.resolve({
        conversationId: "c1",
        conversation: null,
        userMessage: message("u2", "user", "What next?"),
        assistantMessage: message("a2", "assistant", "<think>idea</think>**Answer**"),
        isLocalLlm: false,
        localModelVariant: "cloud",
      });
      await settle();
    });
    expect(view.host.querySelector("[data-pending]")).toBeNull();
    expect(view.host.querySelector("[data-message=a2] strong")?.textContent).toBe("Answer");
    expect(view.host.querySelector("[data-message=a2]")?.textContent).not.toContain("idea");
    expect(view.host.querySelector("textarea")?.value).toBe("");
  });

  it("fades new messages in one at a time and shows the saved copy of a sent message at once", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    localStorage.setItem("chatProvider_v4", "cloud");
    localStorage.setItem("chatViewMode_v4", "chat");
    const reply = deferred<unknown>();
    fake
      .answer("list_conversations", () => [conversation("c1")])
      .answer("get_messages", () => [message("m1", "user", "Earlier question"), message("m2", "assistant", "Earlier answer")])
      .answer("send_chat_message", () => reply.promise);
    await show("v4");
    const waiting = () => [...view.host.querySelectorAll(".chat-reveal--waiting :is(.chat-plain, .chat-markdown)")].map((element) => element.textContent);
    const advance = (ms: number) =>
      act(async () => {
        vi.advanceTimersByTime(ms);
        await settle();
      });
    // A loaded history shows together.
    expect(view.host.querySelector("[data-message=m2]")).not.toBeNull();
    expect(waiting()).toEqual([]);
    await type("What next?");
    await click(button("Send"));
    expect(waiting()).toEqual(["What next?"]);
    await advance(299);
    expect(waiting()).toEqual(["What next?"]);
    await advance(1);
    expect(waiting()).toEqual([]);
    await advance(200);
    await act(async () => {
      reply.resolve({
        conversationId: "c1",
        conversation: null,
        userMessage: message("u2", "user", "What next?"),
        assistantMessage: message("a2", "assistant", "The answer"),
        isLocalLlm: false,
        localModelVariant: "cloud",
      });
      await settle();
    });
    expect(view.host.querySelector("[data-message=u2]")?.className).not.toContain("chat-reveal");
    expect(waiting()).toEqual(["The answer"]);
    await advance(299);
    expect(waiting()).toEqual(["The answer"]);
    await advance(1);
    expect(view.host.querySelector("[data-message=a2]")?.className).toContain("chat-reveal--in");
  });

  it("shows the knowledge base beside the switch and the embedding set-up in the model menu", async () => {
    localStorage.setItem("chatViewMode_v5", "chat");
    fake
      .answer("list_conversations", () => [conversation("c1")])
      .answer("get_messages", () => [])
      .answer("knowledge_stats", () => ({ total_chunks: 9, file_chunks: 7, chat_chunks: 2, research_chunks: 0, file_count: 3, conversation_count: 1, db_size_bytes: 4096 }));
    await show("v5");
    expect(view.host.querySelector(".chat-sources-switch")?.textContent).toContain("📚 3 files · 1 conversation");
    await click(view.host.querySelector<HTMLElement>(".chat-model-button")!);
    const rows = [...document.body.querySelectorAll<HTMLElement>("[role=menuitem]")];
    const setUp = rows.find((element) => element.textContent === "Embedding model not downloaded — set up in Settings ▸");
    expect(setUp).toBeDefined();
    await click(setUp!);
    expect(view.host.querySelector("#where")?.textContent).toBe("/settings?tab=models&arm=local");
  });

  it("opens a file source at its offset in the editor", async () => {
    localStorage.setItem("chatViewMode_v6", "chat");
    const reply = { ...message("m2", "assistant", "See the chapter."), rag_sources: [source(1, { sourceId: "chapters/part1.md", charOffset: 120 })] };
    fake.answer("list_conversations", () => [conversation("c1")]).answer("get_messages", () => [message("m1", "user", "Where?"), reply]);
    await show("v6");
    await click(button("[1] part1.md"));
    const where = view.host.querySelector<HTMLElement>("#where")!;
    expect(where.textContent).toBe("/project/v6/file/chapters-part1.md");
    expect(JSON.parse(where.dataset.state ?? "null")).toEqual({ filePath: "chapters/part1.md", fileName: "part1.md", charOffset: 120 });
  });

  it("names a past conversation among the sources by its title", async () => {
    localStorage.setItem("chatViewMode_v7", "chat");
    const reply = {
      ...message("m2", "assistant", "As we said before."),
      rag_sources: [source(1, { sourceType: "chat", sourceId: "c2:3", headingContext: "Chat" }), source(2, { sourceType: "chat", sourceId: "c9:1", headingContext: "The lighthouse" })],
    };
    fake.answer("list_conversations", () => [conversation("c1"), conversation("c2", "Elara's childhood")]).answer("get_messages", () => [message("m1", "user", "Who is she?"), reply]);
    await show("v7");
    expect([...view.host.querySelectorAll(".chat-source__name")].map((name) => name.textContent)).toEqual(["[1] Elara's childhood", "[2] The lighthouse"]);
  });

  it("shows a removed model as unavailable", async () => {
    localStorage.setItem("chatProvider_v3", "gone-provider");
    localStorage.setItem("chatViewMode_v3", "chat");
    fake.answer("list_conversations", () => [conversation("c1")]).answer("get_messages", () => []);
    await show("v3");
    expect(view.host.querySelector(".chat-model-button")?.textContent).toContain("Custom model (unavailable)");
  });
});

describe("replyHtml", () => {
  it.each<[string, string]>([
    ["[site](https://example.com) and ~~old~~", '<p><a href="https://example.com" rel="noreferrer">site</a> and <s>old</s></p>'],
    ["[x](javascript:alert(1))", "<p><a>x</a>)</p>"],
    ['[x](" onmouseover="alert(1))', "<p><a>x</a>)</p>"],
    ["![pixel](https://tracker.example/p.png)", "<p></p>"],
    ["- [x] done", '<ul><li class="chat-task"><label><input type="checkbox" disabled="" checked=""></label><div><p>done</p></div></li></ul>'],
  ])("%j", (markdown, html) => {
    expect(replyHtml(markdown)).toBe(html);
  });
});
