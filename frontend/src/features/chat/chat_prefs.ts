// What the chat panel remembers per project in local storage. A storage that refuses
// (a private window, a full quota) only costs the memory, never the panel.
import { CHAT_SOURCES_KEY_PREFIX, chatSourcesEnabled } from "../engines/knowledge_base_service";

export type ChatViewMode = "list" | "chat";

export const ON_DEVICE = "on_device";
export const CLOUD = "cloud";

const viewModeKey = (projectId: string) => `chatViewMode_${projectId}`;
const providerKey = (projectId: string) => `chatProvider_${projectId}`;
const selectedKey = (projectId: string) => `chatSelectedConversation_${projectId}`;

function read(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string | null): void {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // Remembering is a convenience; the panel works without it.
  }
}

export function readViewMode(projectId: string): ChatViewMode {
  return read(viewModeKey(projectId)) === "chat" ? "chat" : "list";
}

export function writeViewMode(projectId: string, mode: ChatViewMode): void {
  write(viewModeKey(projectId), mode);
}

export function readProvider(projectId: string): string {
  return read(providerKey(projectId)) ?? ON_DEVICE;
}

export function writeProvider(projectId: string, provider: string): void {
  write(providerKey(projectId), provider);
}

export function readSelectedConversation(projectId: string): string | null {
  return read(selectedKey(projectId));
}

export function writeSelectedConversation(projectId: string, conversationId: string | null): void {
  write(selectedKey(projectId), conversationId);
}

export function readSourcesEnabled(projectId: string): boolean {
  return chatSourcesEnabled(read(CHAT_SOURCES_KEY_PREFIX + projectId));
}

export function writeSourcesEnabled(projectId: string, enabled: boolean): void {
  write(CHAT_SOURCES_KEY_PREFIX + projectId, enabled ? "true" : "false");
}
