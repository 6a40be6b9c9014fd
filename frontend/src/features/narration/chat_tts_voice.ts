// The voice that reads chat replies aloud, one setting for the whole page. `readChatTtsVoice`
// reads the stored value on every use, so a reader that starts later always takes the latest
// choice; the settings view follows the store, which takes the stored value after each write.
import { SnapshotStore } from "../../ipc/snapshot_store";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { voiceLabel } from "../audio/voice_catalogue";

export const CHAT_TTS_VOICE_KEY = "chatTtsVoice";
export const DEFAULT_CHAT_TTS_VOICE = "am_michael";

export function readChatTtsVoice(): string {
  try {
    return localStorage.getItem(CHAT_TTS_VOICE_KEY) ?? DEFAULT_CHAT_TTS_VOICE;
  } catch {
    return DEFAULT_CHAT_TTS_VOICE;
  }
}

class ChatTtsVoiceStore extends SnapshotStore<string> {
  constructor() {
    super("ChatTtsVoiceStore", readChatTtsVoice);
  }

  /** Stores the voice; a write that fails leaves the stored one, which the view then shows. */
  write(voice: string): void {
    try {
      localStorage.setItem(CHAT_TTS_VOICE_KEY, voice);
    } catch (error) {
      console.error("[chat-tts-voice] could not store the voice:", error);
    }
    this.publish(readChatTtsVoice());
  }
}

const chatTtsVoice = new ChatTtsVoiceStore();

export function writeChatTtsVoice(voice: string): void {
  chatTtsVoice.write(voice);
}

export interface ChatTtsVoice {
  voice: string;
  voiceLabel: string;
  setVoice: (voice: string) => void;
}

export function useChatTtsVoice(): ChatTtsVoice {
  const voice = useServiceSnapshot(chatTtsVoice);
  return { voice, voiceLabel: voiceLabel(voice), setVoice: writeChatTtsVoice };
}
