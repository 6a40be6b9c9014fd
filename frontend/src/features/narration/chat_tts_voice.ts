// The voice that reads chat replies aloud, one setting for the whole page. The stored value
// is read on every use, so a reader that starts later always takes the latest choice.
import { useSyncExternalStore } from "react";
import { voiceLabel } from "../audio/voice_catalogue";

export const CHAT_TTS_VOICE_KEY = "chatTtsVoice";
export const DEFAULT_CHAT_TTS_VOICE = "am_michael";

const listeners = new Set<() => void>();

export function readChatTtsVoice(): string {
  try {
    return localStorage.getItem(CHAT_TTS_VOICE_KEY) ?? DEFAULT_CHAT_TTS_VOICE;
  } catch {
    return DEFAULT_CHAT_TTS_VOICE;
  }
}

export function writeChatTtsVoice(voice: string): void {
  try {
    localStorage.setItem(CHAT_TTS_VOICE_KEY, voice);
  } catch (error) {
    console.error("[chat-tts-voice] could not store the voice:", error);
  }
  for (const listener of [...listeners]) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export interface ChatTtsVoice {
  voice: string;
  voiceLabel: string;
  setVoice: (voice: string) => void;
}

export function useChatTtsVoice(): ChatTtsVoice {
  const voice = useSyncExternalStore(subscribe, readChatTtsVoice, readChatTtsVoice);
  return { voice, voiceLabel: voiceLabel(voice), setVoice: writeChatTtsVoice };
}
