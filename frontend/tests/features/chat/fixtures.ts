import type { ChatMessage, Conversation, RagSource, SendChatMessageResult } from "../../../src/bindings/types";

export function conversation(id: string, title = `Talk ${id}`, writingStyle = "creative"): Conversation {
  return { id, project_id: "p1", title, writing_style: writingStyle, created_at: "2025-01-01T10:00:00Z", updated_at: "2025-01-02T10:00:00Z" };
}

export function message(id: string, role: "user" | "assistant", content: string, conversationId = "c1"): ChatMessage {
  return { id, conversation_id: conversationId, role, content, created_at: "2025-01-02T10:00:00Z", rag_sources: null };
}

export function source(index: number, overrides: Partial<RagSource> = {}): RagSource {
  return {
    index,
    sourceType: "file",
    sourceId: `chapters/part${index}.md`,
    headingContext: null,
    snippet: "a snippet",
    charOffset: 0,
    distance: 0.1,
    ...overrides,
  };
}

export function sendResult(conversationId: string, content: string, reply: string, created: Conversation | null = null): SendChatMessageResult {
  return {
    conversationId,
    conversation: created,
    userMessage: message("u-saved", "user", content, conversationId),
    assistantMessage: message("a-saved", "assistant", reply, conversationId),
    isLocalLlm: true,
    localModelVariant: "standard",
  };
}

/** A promise the test settles by hand, for a command whose answer must wait. */
export function deferred<T>(): { promise: Promise<T>; resolve: (value: T) => void; reject: (error: unknown) => void } {
  let resolve: (value: T) => void = () => {};
  let reject: (error: unknown) => void = () => {};
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
