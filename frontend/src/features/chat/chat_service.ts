// The page-wide chat service: one state per project for the page's life, so a reply keeps
// streaming into its project while the panel is hidden or shows another project.
import {
  abortChatInference,
  deleteConversation as deleteConversationCommand,
  getLlmContext,
  getMessages,
  listConversations,
  sendChatMessage,
} from "../../bindings/commands";
import type { ChatMessage, ChatRefusalInfo, ChatThinking, ChatToken, ContextFilePayload, Conversation, RagSource, RagSources, SendChatMessageResult } from "../../bindings/types";
import { ask } from "../../ipc/facilities";
import { listen, type Unlisten } from "../../ipc/native_channel";
import { settled } from "../../ipc/settled";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { gpuContentionService, refusalOf, type CommandFailure, type GpuContentionService } from "../gpu/gpu_contention_service";
import { memoryService } from "../gpu/memory_service";
import type { SendProvider } from "../gpu/send_gate";
import { failureMessage } from "../shell/error_sentences";
import { CLOUD, ON_DEVICE, readSelectedConversation, writeSelectedConversation } from "./chat_prefs";
import {
  INITIAL_CHAT_STATE,
  OPTIMISTIC_ID_PREFIX,
  streamAddress,
  type ChatState,
} from "./chat_state";
import { conversationTitle } from "./chat_text";

export const MAX_SEND_ATTEMPTS = 5;
const MESSAGE_PAGE = 100;

export interface SendOptions {
  ragFiles: boolean;
  ragWeb: boolean;
  useCloud: boolean;
  chatProvider: string;
  chatProviderBaseUrl: string | null;
  contextFiles: ContextFilePayload[] | null;
}

/** A send either went out, was held back by the memory gate, or failed with the native text. */
export type SendOutcome = { status: "sent" } | { status: "held" } | { status: "failed"; error: string };

type AbandonReason = "conversation-changed" | "cancelled" | "timed-out";

const WAIT_ENDINGS: Record<AbandonReason, (host: string) => string> = {
  "conversation-changed": (host) => `Your message wasn't sent — you opened another conversation while it was waiting for the GPU on ${host}.`,
  cancelled: (host) => `Your message wasn't sent — you stopped waiting for the GPU on ${host}.`,
  "timed-out": (host) => `Your message wasn't sent — the GPU on ${host} was still busy when the wait ran out.`,
};

export type GpuContention = Pick<GpuContentionService, "askAboutRefusedSend" | "waitForRender" | "cancelWait" | "cancelRender">;

export interface ChatServiceDeps {
  /** Runs once on the next frame; the answer cancels it. */
  scheduleFrame: (run: () => void) => () => void;
  now: () => number;
  checkBeforeSend: (serviceId: "llm", provider: SendProvider | null) => boolean;
  contention: GpuContention;
  confirmDelete: (title: string) => Promise<boolean>;
}

function nextFrame(run: () => void): () => void {
  if (typeof requestAnimationFrame === "function") {
    const handle = requestAnimationFrame(run);
    return () => cancelAnimationFrame(handle);
  }
  const timer = setTimeout(run, 16);
  return () => clearTimeout(timer);
}

const DEFAULT_DEPS: ChatServiceDeps = {
  scheduleFrame: nextFrame,
  now: () => Date.now(),
  checkBeforeSend: (serviceId, provider) => memoryService.checkBeforeSend(serviceId, provider),
  contention: gpuContentionService,
  confirmDelete: (title) => ask(`Delete conversation "${title}"? This cannot be undone.`, { title: "Delete Conversation", kind: "warning" }),
};

interface Park {
  conversationId: string | null;
  abandoned: AbandonReason | null;
}

/** One project's state and the bookkeeping of its reply in flight. */
class ProjectChat {
  state: ChatState = INITIAL_CHAT_STATE;
  /** The conversation the streamed reply belongs to (null: the one being created). */
  owner: string | null = null;
  inFlight = false;
  /** The user opened another conversation; the reply finishes without being shown. */
  detached = false;
  buffer = "";
  cancelFlush: (() => void) | null = null;
  park: Park | null = null;

  constructor(readonly projectId: string) {}

  dropStream(): void {
    this.cancelFlush?.();
    this.cancelFlush = null;
    this.buffer = "";
  }
}

/** Its snapshot is a version, raised on every change of any project's state; views read `getState`. */
export class ChatService extends SnapshotStore<number> {
  readonly #projects = new Map<string, ProjectChat>();
  readonly #deps: ChatServiceDeps;
  #optimisticCount = 0;
  #subscribers = 0;
  #unlisteners: Unlisten[] = [];
  #generation = 0;

  constructor(deps: Partial<ChatServiceDeps> = {}) {
    super("ChatService", () => 0);
    this.#deps = { ...DEFAULT_DEPS, ...deps };
  }

  /** The first subscriber of the page starts following the stream, the last one stops it. */
  protected override addSubscriber(handler: () => void): () => void {
    const off = super.addSubscriber(handler);
    this.#subscribers += 1;
    if (this.#subscribers === 1) this.#register();
    let subscribed = true;
    return () => {
      if (!subscribed) return;
      subscribed = false;
      off();
      this.#subscribers -= 1;
      if (this.#subscribers === 0) this.#release();
    };
  }

  /** The same object until the project's state changes. */
  getState(projectId: string): ChatState {
    return this.#project(projectId).state;
  }

  async loadConversations(projectId: string): Promise<void> {
    const project = this.#project(projectId);
    this.#update(project, { loading: true });
    const result = await settled(listConversations(projectId));
    if (result.status === "error") {
      console.error("Failed to load conversations:", result.error);
      this.#update(project, { loading: false, error: failureMessage(result) });
      return;
    }
    this.#update(project, { loading: false, conversations: result.data });
    if (project.state.selectedConversationId !== null || project.park !== null) return;
    const stored = readSelectedConversation(projectId);
    const chosen = result.data.find((conversation) => conversation.id === stored) ?? result.data[0];
    if (chosen !== undefined) this.selectConversation(projectId, chosen.id);
  }

  /** Null starts a new conversation. A reply streaming elsewhere carries on unseen. */
  selectConversation(projectId: string, conversationId: string | null): void {
    const project = this.#project(projectId);
    const park = project.park;
    if (park !== null && park.conversationId !== conversationId && park.abandoned === null) {
      park.abandoned = "conversation-changed";
      const host = project.state.gpuWait?.host;
      if (host !== undefined) void this.#deps.contention.cancelWait(host);
    }
    const changes: Partial<ChatState> = { selectedConversationId: conversationId };
    if (project.inFlight && !project.detached && project.owner !== conversationId) {
      project.detached = true;
      project.dropStream();
      Object.assign(changes, { streamingContent: null, thinking: false, pendingSources: null });
    }
    if (conversationId !== project.state.selectedConversationId) changes.messages = [];
    this.#update(project, changes);
    if (conversationId !== null) void this.#loadMessages(project);
  }

  setPendingWritingStyle(projectId: string, style: string): void {
    this.#update(this.#project(projectId), { pendingWritingStyle: style });
  }

  async sendMessage(projectId: string, content: string, options: SendOptions): Promise<SendOutcome> {
    const project = this.#project(projectId);
    const provider = options.chatProviderBaseUrl === null ? null : { baseUrl: options.chatProviderBaseUrl };
    if (!this.#deps.checkBeforeSend("llm", provider)) return { status: "held" };
    let current = options;
    let outcome: SendOutcome = { status: "held" };
    for (let attempt = 0; attempt < MAX_SEND_ATTEMPTS; attempt += 1) {
      const next = await this.#attempt(project, content, current);
      if (!("retry" in next)) return next;
      current = next.retry;
      outcome = { status: "failed", error: next.error };
    }
    return outcome;
  }

  /** Stops the reply being written; the send's own answer still arrives. */
  async stop(projectId: string): Promise<void> {
    this.#update(this.#project(projectId), { sending: false, thinking: false });
    const result = await settled(abortChatInference());
    if (result.status === "error") console.error("abort_chat_inference failed:", result.error);
  }

  /** Gives up a send parked behind a render. */
  cancelGpuWait(projectId: string): void {
    const project = this.#project(projectId);
    if (project.park !== null && project.park.abandoned === null) project.park.abandoned = "cancelled";
    const host = project.state.gpuWait?.host;
    this.#update(project, { gpuWait: null });
    if (host !== undefined) void this.#deps.contention.cancelWait(host);
  }

  /** The native error text of a failed delete, for the panel's log; null otherwise. */
  async deleteConversation(projectId: string, conversation: Pick<Conversation, "id" | "title">): Promise<string | null> {
    if (!(await this.#deps.confirmDelete(conversation.title))) return null;
    const project = this.#project(projectId);
    const result = await settled(deleteConversationCommand(projectId, conversation.id));
    if (result.status === "error") {
      console.error("Failed to delete conversation:", result.error);
      this.#update(project, { error: failureMessage(result) });
      return result.error;
    }
    const changes: Partial<ChatState> = { conversations: project.state.conversations.filter((entry) => entry.id !== conversation.id) };
    if (project.state.selectedConversationId === conversation.id) Object.assign(changes, { selectedConversationId: null, messages: [] });
    this.#update(project, changes);
    return null;
  }

  async #attempt(project: ProjectChat, content: string, options: SendOptions): Promise<SendOutcome | { retry: SendOptions; error: string }> {
    const { projectId } = project;
    const now = this.#deps.now();
    this.#optimisticCount += 1;
    const tempId = `${OPTIMISTIC_ID_PREFIX}${now}-${this.#optimisticCount}`;
    const before = project.state;
    const owner = before.selectedConversationId;
    project.owner = owner;
    project.inFlight = true;
    project.detached = false;
    const isNew = owner === null;
    const history = before.messages.map((message) => ({ role: message.role, content: message.content }));
    const optimistic: ChatMessage = {
      id: tempId,
      conversation_id: owner ?? "",
      role: "user",
      content,
      created_at: new Date(now).toISOString(),
      rag_sources: null,
    };
    this.#update(project, { sending: true, error: null, messages: [...before.messages, optimistic] });
    // The send follows its own stream, so the reply keeps arriving with no panel on screen.
    const following = this.subscribe(() => {});
    try {
      const context = await settled(getLlmContext(projectId, "Chat"));
      const stored = before.conversations.find((conversation) => conversation.id === owner);
      const result = await settled(
        sendChatMessage({
          projectId,
          conversationId: owner,
          conversationTitle: isNew ? conversationTitle(content) : null,
          content,
          history,
          context: context.status === "ok" ? context.data : null,
          contextFiles: options.contextFiles,
          ragFiles: options.ragFiles,
          ragWeb: options.ragWeb,
          useCloud: options.useCloud,
          chatProvider: options.chatProvider,
          writingStyle: isNew ? before.pendingWritingStyle : stored?.writing_style || "creative",
        }),
      );
      if (result.status === "ok") {
        this.#delivered(project, tempId, result.data);
        return { status: "sent" };
      }
      console.error("Failed to send message:", result.error);
      this.#endStream(project, { error: failureMessage(result) });
      const retry = await this.#afterRefusal(project, tempId, options, result);
      if (retry === null) return { status: "failed", error: result.error };
      this.#removeMessage(project, tempId);
      return { retry, error: result.error };
    } finally {
      this.#update(project, { sending: false });
      following();
    }
  }

  #delivered(project: ProjectChat, tempId: string, result: SendChatMessageResult): void {
    const state = project.state;
    const created = result.conversation;
    const conversations = created === null ? state.conversations : [created, ...state.conversations.filter((entry) => entry.id !== created.id)];
    const detached = project.detached;
    const changes: Partial<ChatState> = { conversations, isLocalLlm: result.isLocalLlm, localModelVariant: result.localModelVariant };
    if (!detached) {
      if (created !== null) changes.selectedConversationId = created.id;
      changes.messages = [...state.messages.filter((message) => message.id !== tempId), result.userMessage, result.assistantMessage];
    }
    this.#endStream(project, changes);
    if (detached) void this.#loadMessages(project);
  }

  #endStream(project: ProjectChat, changes: Partial<ChatState>): void {
    project.inFlight = false;
    project.detached = false;
    project.dropStream();
    this.#update(project, { ...changes, streamingContent: null, thinking: false, pendingSources: null });
  }

  // A refusal by the GPU host of a registered provider, which the failed send carries, may
  // be cured by waiting, by the cloud or by stopping the render; the local model and the
  // cloud never wait here.
  async #afterRefusal(project: ProjectChat, tempId: string, options: SendOptions, failure: CommandFailure): Promise<SendOptions | null> {
    const providerId = options.chatProvider;
    if (providerId === ON_DEVICE || providerId === CLOUD) return null;
    const contention = this.#deps.contention;
    const refusal = refusalOf<ChatRefusalInfo>(failure);
    if (refusal === null) return null;
    switch (await contention.askAboutRefusedSend(refusal)) {
      case "wait":
        return (await this.#waitForGpu(project, tempId, providerId, refusal.poolHost)) ? options : null;
      case "cloud":
        this.#update(project, { error: null });
        return { ...options, chatProvider: CLOUD, useCloud: true };
      case "cancel_render":
        return (await contention.cancelRender()) ? options : null;
      default:
        return null;
    }
  }

  async #waitForGpu(project: ProjectChat, tempId: string, providerId: string, host: string): Promise<boolean> {
    const owner = project.owner;
    const park: Park = { conversationId: owner, abandoned: null };
    project.park = park;
    this.#update(project, { gpuWait: { host, providerId, conversationId: owner } });
    const outcome = await this.#deps.contention.waitForRender(providerId);
    if (project.park === park) project.park = null;
    if (project.state.gpuWait?.providerId === providerId) this.#update(project, { gpuWait: null });
    let reason = park.abandoned;
    if (reason === null && project.state.selectedConversationId !== owner) reason = "conversation-changed";
    if (reason === null && outcome?.resolved !== true) reason = outcome?.cancelled === true ? "cancelled" : "timed-out";
    if (reason === null) return true;
    this.#removeMessage(project, tempId);
    this.#update(project, { error: WAIT_ENDINGS[reason](host) });
    return false;
  }

  #removeMessage(project: ProjectChat, id: string): void {
    this.#update(project, { messages: project.state.messages.filter((message) => message.id !== id) });
  }

  async #loadMessages(project: ProjectChat): Promise<void> {
    const conversationId = project.state.selectedConversationId;
    if (conversationId === null) return;
    const result = await settled(getMessages(project.projectId, conversationId, MESSAGE_PAGE, 0));
    // An answer for a conversation the user has left changes nothing.
    if (project.state.selectedConversationId !== conversationId) return;
    if (result.status === "ok") {
      this.#update(project, { messages: result.data });
    } else {
      console.error("Failed to load messages:", result.error);
      this.#update(project, { error: failureMessage(result) });
    }
  }

  #project(projectId: string): ProjectChat {
    let project = this.#projects.get(projectId);
    if (project === undefined) {
      project = new ProjectChat(projectId);
      this.#projects.set(projectId, project);
    }
    return project;
  }

  #update(project: ProjectChat, changes: Partial<ChatState>): void {
    const previous = project.state;
    project.state = { ...previous, ...changes };
    if (project.state.selectedConversationId !== previous.selectedConversationId) {
      writeSelectedConversation(project.projectId, project.state.selectedConversationId);
    }
    this.publish(this.state + 1);
  }

  /** The project whose reply in flight this event belongs to; null when none is listening. */
  #streaming(payload: unknown): ProjectChat | null {
    const address = streamAddress(payload);
    if (address === null) return null;
    const project = this.#projects.get(address.projectId);
    if (project === undefined || !project.inFlight || project.detached) return null;
    // A reply to an existing conversation names it; a stale event of another one is not ours.
    if (project.owner !== null && address.conversationId !== project.owner) return null;
    return project;
  }

  #onThinking(payload: ChatThinking): void {
    const project = this.#streaming(payload);
    if (project === null) return;
    if (payload.thinking) {
      project.dropStream();
      this.#update(project, { thinking: true, streamingContent: null });
    } else {
      this.#update(project, { thinking: false });
    }
  }

  // Tokens can outrun the screen: they gather in the buffer and one flush per frame shows them.
  #onToken(payload: ChatToken): void {
    const project = this.#streaming(payload);
    if (project === null || typeof payload.token !== "string") return;
    project.buffer += payload.token;
    if (project.cancelFlush !== null) return;
    project.cancelFlush = this.#deps.scheduleFrame(() => {
      project.cancelFlush = null;
      if (!project.inFlight || project.detached) return;
      this.#update(project, { streamingContent: project.buffer, thinking: false });
    });
  }

  #onSources(payload: RagSources): void {
    const project = this.#streaming(payload);
    if (project === null) return;
    const sources: RagSource[] = Array.isArray(payload.sources) ? payload.sources : [];
    this.#update(project, { pendingSources: sources });
  }

  #register(): void {
    const generation = ++this.#generation;
    const keep = (registration: Promise<Unlisten>) =>
      registration.then(
        (unlisten) => {
          // Released before the registration completed: undone at once.
          if (generation === this.#generation) this.#unlisteners.push(unlisten);
          else unlisten();
        },
        (error: unknown) => console.error("[ChatService] event registration failed:", error),
      );
    void keep(listen("chat:thinking", (payload) => this.#onThinking(payload)));
    void keep(listen("chat:token", (payload) => this.#onToken(payload)));
    void keep(listen("rag:sources", (payload) => this.#onSources(payload)));
  }

  #release(): void {
    this.#generation += 1;
    for (const unlisten of this.#unlisteners) unlisten();
    this.#unlisteners = [];
  }
}

export const chatService = new ChatService();
