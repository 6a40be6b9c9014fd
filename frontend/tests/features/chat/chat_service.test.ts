import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChatRefusalInfo, GpuWaitOutcome, SendChatMessageInput, SendChatMessageResult } from "../../../src/bindings/types";
import { ChatService, type GpuContention, type SendOptions } from "../../../src/features/chat/chat_service";
import type { RefusedSendChoice } from "../../../src/features/gpu/contention_messages";
import { setNativeChannel } from "../../../src/ipc/native_channel";
import { installFakeIpc, MemoryStorage, refusalRejection, settle, type FakeIpc } from "../../support/fake_ipc";
import { conversation, deferred, message, sendResult, source } from "./fixtures";

let fake: FakeIpc;
let storage: MemoryStorage;
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  fake = installFakeIpc();
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  fake.answer("get_llm_context", () => "Project bible");
});

afterEach(() => {
  setNativeChannel(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const LOCAL: SendOptions = { ragFiles: true, ragWeb: false, useCloud: false, chatProvider: "on_device", chatProviderBaseUrl: null, contextFiles: null };
const VLLM: SendOptions = { ...LOCAL, chatProvider: "prov-1", chatProviderBaseUrl: "http://gpu:8000/v1" };

interface Harness {
  service: ChatService;
  contention: { [K in keyof GpuContention]: ReturnType<typeof vi.fn> };
  /** Runs the frames scheduled so far; returns how many ran. */
  flush: () => number;
  gate: { allow: boolean };
}

function harness(): Harness {
  let frames: Array<{ run: () => void; cancelled: boolean }> = [];
  const gate = { allow: true };
  const contention = {
    askAboutRefusedSend: vi.fn(async (): Promise<RefusedSendChoice> => "dismiss"),
    waitForRender: vi.fn(async (): Promise<GpuWaitOutcome | null> => null),
    cancelWait: vi.fn(async () => {}),
    cancelRender: vi.fn(async () => true),
  };
  const service = new ChatService({
    scheduleFrame: (run) => {
      const frame = { run, cancelled: false };
      frames.push(frame);
      return () => {
        frame.cancelled = true;
      };
    },
    now: () => 1700,
    checkBeforeSend: () => gate.allow,
    contention,
    confirmDelete: async () => true,
  });
  const flush = () => {
    const due = frames.filter((frame) => !frame.cancelled);
    frames = [];
    for (const frame of due) frame.run();
    return due.length;
  };
  return { service, contention, flush, gate };
}

/** Answers send_chat_message with promises the test resolves, one per call. */
function pendingSends(): { inputs: SendChatMessageInput[]; answer: (index: number, result: SendChatMessageResult) => Promise<void>; fail: (index: number, error: unknown) => Promise<void> } {
  const inputs: SendChatMessageInput[] = [];
  const waits: Array<ReturnType<typeof deferred<SendChatMessageResult>>> = [];
  fake.answer("send_chat_message", (args) => {
    inputs.push(args.input as SendChatMessageInput);
    const wait = deferred<SendChatMessageResult>();
    waits.push(wait);
    return wait.promise;
  });
  return {
    inputs,
    answer: async (index, result) => {
      waits[index]?.resolve(result);
      await settle();
    },
    fail: async (index, error) => {
      waits[index]?.reject(error);
      await settle();
    },
  };
}

const token = (projectId: string, conversationId: string, text: string) => fake.send("chat:token", { projectId, conversationId, token: text });

describe("sending and streaming a reply", () => {
  it("streams into a new conversation and puts the saved messages in place of the optimistic one", async () => {
    const { service, flush } = harness();
    const sends = pendingSends();
    service.setPendingWritingStyle("p1", "formal");
    const sent = service.sendMessage("p1", "  Where does the second act begin in this draft of mine?  ", LOCAL);
    await settle();

    const optimistic = service.getState("p1").messages;
    expect(optimistic.map((entry) => [entry.id, entry.role])).toEqual([["temp-1700-1", "user"]]);
    expect(service.getState("p1").sending).toBe(true);
    expect(sends.inputs[0]).toMatchObject({
      projectId: "p1",
      conversationId: null,
      conversationTitle: "Where does the second act begin",
      history: [],
      context: "Project bible",
      ragFiles: true,
      useCloud: false,
      chatProvider: "on_device",
      writingStyle: "formal",
    });

    fake.send("rag:sources", { projectId: "p1", conversationId: "c9", sources: [source(1)] });
    fake.send("chat:thinking", { projectId: "p1", conversationId: "c9", thinking: true });
    expect(service.getState("p1")).toMatchObject({ thinking: true, streamingContent: null, pendingSources: [source(1)] });

    token("p1", "c9", "<think>idea</think>");
    token("p1", "c9", "Ans");
    token("p1", "c9", "wer");
    expect(service.getState("p1").streamingContent).toBeNull();
    expect(flush()).toBe(1);
    expect(service.getState("p1")).toMatchObject({ streamingContent: "<think>idea</think>Answer", thinking: false });

    const created = conversation("c9", "Where does the second act begin");
    await sends.answer(0, sendResult("c9", "Where…", "<think>idea</think>Answer", created));
    expect(await sent).toEqual({ status: "sent" });
    const state = service.getState("p1");
    expect(state.messages.map((entry) => entry.id)).toEqual(["u-saved", "a-saved"]);
    expect(state.conversations[0]).toEqual(created);
    expect(state).toMatchObject({
      selectedConversationId: "c9",
      sending: false,
      streamingContent: null,
      pendingSources: null,
      thinking: false,
      isLocalLlm: true,
      localModelVariant: "standard",
    });
    expect(storage.getItem("chatSelectedConversation_p1")).toBe("c9");
  });

  it("sends the history and the stored style of an existing conversation, and no context when that read fails", async () => {
    const { service } = harness();
    const sends = pendingSends();
    fake
      .answer("list_conversations", () => [conversation("c1", "Old", "technical")])
      .answer("get_messages", () => [message("m1", "user", "Hi"), message("m2", "assistant", "Hello")])
      .answer("get_llm_context", () => {
        throw "context store unreadable";
      });
    await service.loadConversations("p1");
    await settle();
    void service.sendMessage("p1", "Next", LOCAL);
    await settle();
    expect(sends.inputs[0]).toMatchObject({
      conversationId: "c1",
      conversationTitle: null,
      context: null,
      writingStyle: "technical",
      history: [
        { role: "user", content: "Hi" },
        { role: "assistant", content: "Hello" },
      ],
    });
  });

  it("a thinking event drops the text gathered so far and a pending flush", async () => {
    const { service, flush } = harness();
    pendingSends();
    void service.sendMessage("p1", "Hi", LOCAL);
    await settle();
    token("p1", "c1", "draft");
    fake.send("chat:thinking", { projectId: "p1", conversationId: "c1", thinking: true });
    expect(flush()).toBe(0);
    token("p1", "c1", "fresh");
    flush();
    expect(service.getState("p1").streamingContent).toBe("fresh");
    fake.send("chat:thinking", { projectId: "p1", conversationId: "c1", thinking: false });
    expect(service.getState("p1").thinking).toBe(false);
  });

  it("is held by the memory gate without sending", async () => {
    const { service, gate } = harness();
    const sends = pendingSends();
    gate.allow = false;
    expect(await service.sendMessage("p1", "Hi", LOCAL)).toEqual({ status: "held" });
    expect(sends.inputs).toHaveLength(0);
    expect(service.getState("p1").messages).toEqual([]);
  });

  it("a failed send shows the sentence, clears the stream and hands the native text back", async () => {
    const { service, flush } = harness();
    const sends = pendingSends();
    const sent = service.sendMessage("p1", "Hi", LOCAL);
    await settle();
    token("p1", "c1", "part");
    await sends.fail(0, "Network error: connection refused");
    expect(await sent).toEqual({ status: "failed", error: "Network error: connection refused" });
    expect(flush()).toBe(0);
    expect(service.getState("p1")).toMatchObject({
      sending: false,
      streamingContent: null,
      error: "A network request failed. Please check your connection and try again.",
    });
    expect(errors).toHaveBeenCalledWith("Failed to send message:", "Network error: connection refused");
  });

  it("stop aborts the inference and leaves the sending state at once; an abort failure is only logged", async () => {
    const { service } = harness();
    pendingSends();
    fake.answer("abort_chat_inference", () => {
      throw "no inference";
    });
    void service.sendMessage("p1", "Hi", LOCAL);
    await settle();
    fake.send("chat:thinking", { projectId: "p1", conversationId: "c1", thinking: true });
    const stopping = service.stop("p1");
    expect(service.getState("p1")).toMatchObject({ sending: false, thinking: false });
    await stopping;
    expect(fake.callsOf("abort_chat_inference")).toBe(1);
    expect(errors).toHaveBeenCalledWith("abort_chat_inference failed:", "no inference");
    expect(service.getState("p1").error).toBeNull();
  });
});

describe("routing of stream events", () => {
  it("keeps two projects' streams apart and ignores a project with no send in flight", async () => {
    const { service, flush } = harness();
    const sends = pendingSends();
    void service.sendMessage("p1", "one", LOCAL);
    void service.sendMessage("p2", "two", LOCAL);
    await settle();
    token("p1", "c1", "first ");
    token("p2", "c2", "second");
    token("p3", "c3", "nobody");
    fake.send("rag:sources", { projectId: "p2", conversationId: "c2", sources: [source(4)] });
    fake.send("chat:token", { token: "no address" });
    flush();
    expect(service.getState("p1")).toMatchObject({ streamingContent: "first ", pendingSources: null });
    expect(service.getState("p2")).toMatchObject({ streamingContent: "second", pendingSources: [source(4)] });
    expect(service.getState("p3").streamingContent).toBeNull();

    await sends.answer(0, sendResult("c1", "one", "done", conversation("c1")));
    token("p1", "c1", "late");
    expect(flush()).toBe(0);
    expect(service.getState("p1").streamingContent).toBeNull();
  });

  it("ignores events of another conversation of the same project", async () => {
    const { service, flush } = harness();
    pendingSends();
    fake.answer("list_conversations", () => [conversation("c1")]).answer("get_messages", () => []);
    await service.loadConversations("p1");
    void service.sendMessage("p1", "Hi", LOCAL);
    await settle();
    token("p1", "c-old", "stale");
    expect(flush()).toBe(0);
    token("p1", "c1", "ours");
    flush();
    expect(service.getState("p1").streamingContent).toBe("ours");
  });

  it("keeps streaming with no panel subscribed, and lets the listeners go once nothing needs them", async () => {
    const { service, flush } = harness();
    const sends = pendingSends();
    const panel = service.subscribe(() => {});
    await settle();
    panel();
    void service.sendMessage("p1", "Hi", LOCAL);
    await settle();
    token("p1", "c1", "while hidden");
    flush();
    expect(service.getState("p1").streamingContent).toBe("while hidden");
    await sends.answer(0, sendResult("c1", "Hi", "done", conversation("c1")));
    expect(["chat:token", "chat:thinking", "rag:sources"].map((name) => fake.listenerCount(name))).toEqual([0, 0, 0]);
  });

  it("undoes a registration that completes after the last subscriber left", async () => {
    const { service } = harness();
    const off = service.subscribe(() => {});
    off();
    await settle();
    expect(fake.listenerCount("chat:token")).toBe(0);
    service.subscribe(() => {});
    await settle();
    expect(["chat:token", "chat:thinking", "rag:sources"].map((name) => fake.listenerCount(name))).toEqual([1, 1, 1]);
  });
});

describe("switching conversation while a reply streams", () => {
  it("detaches the stream, shows nothing of it, and reloads the open conversation when the reply lands", async () => {
    const { service, flush } = harness();
    const sends = pendingSends();
    const byConversation: Record<string, ReturnType<typeof message>[]> = {
      c1: [message("m1", "user", "Q1")],
      c2: [message("m5", "user", "Q2", "c2")],
    };
    fake
      .answer("list_conversations", () => [conversation("c1"), conversation("c2")])
      .answer("get_messages", (args) => byConversation[String(args.conversationId)] ?? []);
    await service.loadConversations("p1");
    await settle();
    expect(service.getState("p1").selectedConversationId).toBe("c1");

    void service.sendMessage("p1", "Q1b", LOCAL);
    await settle();
    token("p1", "c1", "half a reply");
    flush();
    service.selectConversation("p1", "c2");
    await settle();
    expect(service.getState("p1")).toMatchObject({ selectedConversationId: "c2", streamingContent: null, thinking: false });
    token("p1", "c1", " more");
    expect(flush()).toBe(0);
    expect(service.getState("p1").messages.map((entry) => entry.id)).toEqual(["m5"]);

    byConversation.c2 = [message("m5", "user", "Q2", "c2"), message("m6", "assistant", "A2", "c2")];
    await sends.answer(0, sendResult("c1", "Q1b", "full reply"));
    expect(service.getState("p1").messages.map((entry) => entry.id)).toEqual(["m5", "m6"]);
    expect(service.getState("p1").selectedConversationId).toBe("c2");
  });
});

describe("loading and deleting", () => {
  it("selects the stored conversation when it still exists, else the first", async () => {
    const { service } = harness();
    fake.answer("list_conversations", () => [conversation("c1"), conversation("c2")]).answer("get_messages", () => []);
    storage.setItem("chatSelectedConversation_p1", "c2");
    storage.setItem("chatSelectedConversation_p2", "gone");
    await service.loadConversations("p1");
    await service.loadConversations("p2");
    expect(service.getState("p1").selectedConversationId).toBe("c2");
    expect(service.getState("p2").selectedConversationId).toBe("c1");
    expect(fake.calls.filter((call) => call.name === "get_messages").map((call) => [call.args.conversationId, call.args.limit, call.args.offset])).toEqual([
      ["c2", 100, 0],
      ["c1", 100, 0],
    ]);
  });

  it.each<[string, string, string]>([
    ["list_conversations", "Failed to load conversations:", "database is locked"],
    ["get_messages", "Failed to load messages:", "database is locked"],
  ])("a failure of %s is logged and shown as a sentence", async (command, log, text) => {
    const { service } = harness();
    fake.answer("list_conversations", () => [conversation("c1")]).answer("get_messages", () => []);
    fake.answer(command, () => {
      throw text;
    });
    await service.loadConversations("p1");
    await settle();
    expect(errors).toHaveBeenCalledWith(log, text);
    expect(service.getState("p1").error).not.toBeNull();
    expect(service.getState("p1").loading).toBe(false);
  });

  it("deletes the selected conversation and clears the view; a failure keeps the list", async () => {
    const { service } = harness();
    fake
      .answer("list_conversations", () => [conversation("c1"), conversation("c2")])
      .answer("get_messages", () => [message("m1", "user", "Hi")])
      .answer("delete_conversation", () => null);
    await service.loadConversations("p1");
    await settle();
    expect(await service.deleteConversation("p1", conversation("c1"))).toBeNull();
    expect(service.getState("p1")).toMatchObject({ selectedConversationId: null, messages: [] });
    expect(service.getState("p1").conversations.map((entry) => entry.id)).toEqual(["c2"]);
    expect(storage.getItem("chatSelectedConversation_p1")).toBeNull();

    fake.answer("delete_conversation", () => {
      throw "disk full";
    });
    expect(await service.deleteConversation("p1", conversation("c2"))).toBe("disk full");
    expect(service.getState("p1").conversations.map((entry) => entry.id)).toEqual(["c2"]);
  });

  it("asks before deleting and does nothing on no", async () => {
    const service = new ChatService({ confirmDelete: async () => false });
    fake.answer("delete_conversation", () => null);
    expect(await service.deleteConversation("p1", conversation("c1"))).toBeNull();
    expect(fake.callsOf("delete_conversation")).toBe(0);
  });
});

describe("a send the GPU host refused", () => {
  const refusal: ChatRefusalInfo = { providerId: "prov-1", poolHost: "gpu:8000", reason: "gpu_busy_rendering", message: "An image is rendering." };
  const refused = () => refusalRejection("gpu busy", refusal);
  const outcome = (fields: Partial<GpuWaitOutcome>): GpuWaitOutcome => ({ poolHost: "gpu:8000", resolved: true, cancelled: false, waitedMs: 2000, ...fields });

  it.each<[string, RefusedSendChoice, GpuWaitOutcome | null, boolean, Partial<SendChatMessageInput>]>([
    ["waiting until the render ends retries as it was", "wait", outcome({}), true, { chatProvider: "prov-1", useCloud: false }],
    ["the cloud retries through the cloud", "cloud", null, true, { chatProvider: "cloud", useCloud: true }],
    ["cancelling the render retries as it was", "cancel_render", null, true, { chatProvider: "prov-1" }],
    ["a dismissed dialog does not retry", "dismiss", null, false, {}],
  ])("%s", async (_case, choice, waited, retried, retryInput) => {
    const { service, contention } = harness();
    const sends = pendingSends();
    contention.askAboutRefusedSend.mockResolvedValueOnce(choice);
    contention.waitForRender.mockResolvedValueOnce(waited);
    const sent = service.sendMessage("p1", "Hi", VLLM);
    await settle();
    await sends.fail(0, refused());
    await settle();
    expect(contention.askAboutRefusedSend).toHaveBeenCalledWith(refusal);
    expect(fake.calls.map((call) => call.name)).not.toContain("gpu_take_chat_refusal");
    expect(sends.inputs).toHaveLength(retried ? 2 : 1);
    if (retried) {
      expect(sends.inputs[1]).toMatchObject(retryInput);
      expect(service.getState("p1").messages.map((entry) => entry.id)).toEqual(["temp-1700-2"]);
      await sends.answer(1, sendResult("c1", "Hi", "ok", conversation("c1")));
      expect(await sent).toEqual({ status: "sent" });
      expect(service.getState("p1").error).toBeNull();
    } else {
      expect(await sent).toEqual({ status: "failed", error: "gpu busy" });
    }
  });

  it("a failed render cancel does not retry", async () => {
    const { service, contention } = harness();
    const sends = pendingSends();
    contention.askAboutRefusedSend.mockResolvedValueOnce("cancel_render");
    contention.cancelRender.mockResolvedValueOnce(false);
    const sent = service.sendMessage("p1", "Hi", VLLM);
    await settle();
    await sends.fail(0, refused());
    expect(await sent).toEqual({ status: "failed", error: "gpu busy" });
    expect(sends.inputs).toHaveLength(1);
  });

  it.each<[string, "cancel" | "switch" | GpuWaitOutcome | null, string]>([
    ["the user stops waiting", "cancel", "Your message wasn't sent — you stopped waiting for the GPU on gpu:8000."],
    ["the user opens another conversation", "switch", "Your message wasn't sent — you opened another conversation while it was waiting for the GPU on gpu:8000."],
    ["the wait runs out", outcome({ resolved: false }), "Your message wasn't sent — the GPU on gpu:8000 was still busy when the wait ran out."],
    ["the native side ends the park", outcome({ resolved: false, cancelled: true }), "Your message wasn't sent — you stopped waiting for the GPU on gpu:8000."],
    ["the park could not start", null, "Your message wasn't sent — the GPU on gpu:8000 was still busy when the wait ran out."],
  ])("a parked send is dropped when %s", async (_case, ending, text) => {
    const { service, contention } = harness();
    const sends = pendingSends();
    fake.answer("get_messages", () => []);
    const waited = deferred<GpuWaitOutcome | null>();
    contention.askAboutRefusedSend.mockResolvedValueOnce("wait");
    contention.waitForRender.mockReturnValueOnce(waited.promise);
    const sent = service.sendMessage("p1", "Hi", VLLM);
    await settle();
    await sends.fail(0, refused());
    await settle();
    expect(service.getState("p1").gpuWait).toEqual({ host: "gpu:8000", providerId: "prov-1", conversationId: null });
    if (ending === "cancel") service.cancelGpuWait("p1");
    if (ending === "switch") service.selectConversation("p1", "c7");
    if (ending === "cancel" || ending === "switch") {
      expect(contention.cancelWait).toHaveBeenCalledWith("gpu:8000");
      waited.resolve(outcome({ resolved: false, cancelled: true }));
    } else {
      waited.resolve(ending);
    }
    expect(await sent).toEqual({ status: "failed", error: "gpu busy" });
    expect(sends.inputs).toHaveLength(1);
    expect(service.getState("p1")).toMatchObject({ gpuWait: null, error: text, sending: false });
    expect(service.getState("p1").messages.some((entry) => entry.id.startsWith("temp-"))).toBe(false);
  });

  it("never asks about the local model or the cloud", async () => {
    const { service, contention } = harness();
    const sends = pendingSends();
    for (const options of [LOCAL, { ...LOCAL, chatProvider: "cloud", useCloud: true }]) {
      const sent = service.sendMessage("p1", "Hi", options);
      await settle();
      await sends.fail(sends.inputs.length - 1, refused());
      await sent;
    }
    expect(contention.askAboutRefusedSend).not.toHaveBeenCalled();
  });

  it("does not ask about a failure that carries no refusal", async () => {
    const { service, contention } = harness();
    const sends = pendingSends();
    const sent = service.sendMessage("p1", "Hi", VLLM);
    await settle();
    await sends.fail(0, "Network error: connection refused");
    expect(await sent).toEqual({ status: "failed", error: "Network error: connection refused" });
    expect(contention.askAboutRefusedSend).not.toHaveBeenCalled();
  });

  it("stops after five attempts", async () => {
    const { service, contention } = harness();
    fake.answer("send_chat_message", () => {
      throw refused();
    });
    contention.askAboutRefusedSend.mockResolvedValue("cancel_render");
    expect(await service.sendMessage("p1", "Hi", VLLM)).toEqual({ status: "failed", error: "gpu busy" });
    expect(fake.callsOf("send_chat_message")).toBe(5);
  });
});
