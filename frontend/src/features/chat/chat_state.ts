// The chat state of one project as the panel reads it, and the events that stream a
// reply into it. Each event names its project and conversation, so two sends in two
// projects never mix their streams.
import type { ChatMessage, Conversation, LocalModelVariant, RagSource } from "../../bindings/types";

export interface GpuWaitState {
  host: string;
  providerId: string;
  conversationId: string | null;
}

export interface ChatState {
  conversations: Conversation[];
  selectedConversationId: string | null;
  messages: ChatMessage[];
  loading: boolean;
  sending: boolean;
  thinking: boolean;
  /** A user sentence. */
  error: string | null;
  isLocalLlm: boolean;
  localModelVariant: LocalModelVariant;
  /** The sources announced for the reply being written. */
  pendingSources: RagSource[] | null;
  /** The reply text received so far. */
  streamingContent: string | null;
  pendingWritingStyle: string;
  gpuWait: GpuWaitState | null;
}

export const INITIAL_CHAT_STATE: ChatState = {
  conversations: [],
  selectedConversationId: null,
  messages: [],
  loading: false,
  sending: false,
  thinking: false,
  error: null,
  isLocalLlm: false,
  localModelVariant: "cloud",
  pendingSources: null,
  streamingContent: null,
  pendingWritingStyle: "creative",
  gpuWait: null,
};

/** The user's message is shown under this id prefix until the saved one replaces it. */
export const OPTIMISTIC_ID_PREFIX = "temp-";

export function isOptimisticMessage(message: ChatMessage): boolean {
  return message.id.startsWith(OPTIMISTIC_ID_PREFIX);
}

interface StreamAddress {
  projectId: string;
  conversationId: string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

/** The project and conversation an event names; null for a payload that names neither. */
export function streamAddress(payload: unknown): StreamAddress | null {
  if (!isRecord(payload) || typeof payload.projectId !== "string") return null;
  return { projectId: payload.projectId, conversationId: typeof payload.conversationId === "string" ? payload.conversationId : "" };
}
