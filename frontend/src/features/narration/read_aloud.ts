// Reads chat messages aloud: with the first speech engine, which streams sentence by sentence
// and reports its phases, else with the system voice. A request counter lets a newer request
// win over the late answers of an older one.
import { isSpeaking, speakText, stopSpeaking, zarozavSpeakMessage, zarozavStatus, zarozavStopMessage } from "../../bindings/commands";
import type { MessageStatus } from "../../bindings/types";
import { logFailure } from "../../ipc/failure_log";
import { SnapshotStore } from "../../ipc/snapshot_store";
import { readChatTtsVoice } from "./chat_tts_voice";
import { failureMessage } from "../shell/error_sentences";
import type { Platform } from "../shell/platform";

export interface ReadAloudState {
  speakingMessageId: string | null;
  generatingMessageId: string | null;
  error: string | null;
}

export const ERROR_SHOWN_MS = 5000;
export const FIRST_POLL_MS = 1500;
export const POLL_MS = 500;
export const PLAYBACK_FAILED = "TTS playback failed";

const IDLE: ReadAloudState = { speakingMessageId: null, generatingMessageId: null, error: null };

function ignore(call: () => Promise<unknown>): void {
  call().catch(() => undefined);
}

export class ReadAloud extends SnapshotStore<ReadAloudState> {
  readonly #platform: () => Platform | null;
  #current: string | null = null;
  #requests = 0;
  #pollDelay: ReturnType<typeof setTimeout> | null = null;
  #poll: ReturnType<typeof setInterval> | null = null;
  #errorTimer: ReturnType<typeof setTimeout> | null = null;
  #utterance: SpeechSynthesisUtterance | null = null;

  constructor(platform: () => Platform | null) {
    super("ReadAloud", () => IDLE);
    this.#platform = platform;
  }

  /** Starts reading a message, or stops it when that message is being read or prepared. */
  speak = async (messageId: string, text: string): Promise<void> => {
    if (this.#platform() === "ios") return this.#speakInPage(messageId, text);
    this.#showError(null);
    if (messageId === this.state.speakingMessageId || messageId === this.state.generatingMessageId) {
      ignore(zarozavStopMessage);
      this.#systemStop();
      this.#current = null;
      this.#requests += 1;
      this.#set({ speakingMessageId: null, generatingMessageId: null });
      return;
    }
    ignore(zarozavStopMessage);
    this.#systemStop();
    this.#requests += 1;
    const token = this.#requests;
    this.#current = messageId;
    this.#set({ speakingMessageId: null, generatingMessageId: messageId });
    const latest = () => token === this.#requests;

    let ready = false;
    try {
      const status = await zarozavStatus();
      ready = status.status === "ok" && status.data.status === "ready";
    } catch {
      ready = false;
    }
    if (!ready) {
      if (!latest()) return;
      this.#current = null;
      this.#set({ generatingMessageId: null });
      return this.#speakWithSystem(messageId, text);
    }

    try {
      const result = await zarozavSpeakMessage(text, readChatTtsVoice(), 1);
      if (result.status === "error" && latest()) this.#fail(failureMessage(result));
    } catch (error) {
      if (!latest()) return;
      logFailure("[read-aloud] playback failed:", error);
      this.#fail(PLAYBACK_FAILED);
    }
  };

  /** The engine's progress; it counts only for the message being read now. */
  /** A "zarozav-message:status" notice, sent by the first speech engine while it speaks a message. */
  notice(notice: MessageStatus): void {
    const current = this.#current;
    if (current === null) return;
    if (notice.phase === "generating" && (notice.chunk === 0 || notice.chunk === 1)) this.#set({ generatingMessageId: current });
    else if (notice.phase === "playing") this.#set({ generatingMessageId: null, speakingMessageId: current });
    else if (notice.phase === "done" || notice.phase === "cancelled") {
      this.#current = null;
      this.#set({ generatingMessageId: null, speakingMessageId: null });
    }
  }

  dispose(): void {
    if (this.#platform() === "ios") {
      this.#utterance = null;
      speechSynthesis.cancel();
    } else if (this.#current !== null) {
      ignore(zarozavStopMessage);
      ignore(stopSpeaking);
    }
    this.#current = null;
    this.#cancelPolling();
    if (this.#errorTimer !== null) clearTimeout(this.#errorTimer);
  }

  #fail(sentence: string): void {
    this.#current = null;
    this.#set({ generatingMessageId: null, speakingMessageId: null });
    this.#showError(sentence);
  }

  #speakWithSystem(messageId: string, text: string): void {
    this.#set({ speakingMessageId: messageId, generatingMessageId: null });
    const stopped = () => {
      this.#cancelPolling();
      if (this.state.speakingMessageId === messageId) this.#set({ speakingMessageId: null });
    };
    speakText(text).then(
      (result) => {
        if (result.status === "error") {
          console.error("[read-aloud] system voice failed:", result.error);
          stopped();
        }
      },
      (error: unknown) => {
        console.error("[read-aloud] system voice failed:", error);
        stopped();
      },
    );
    this.#cancelPolling();
    this.#pollDelay = setTimeout(() => {
      this.#pollDelay = null;
      const poll = setInterval(() => {
        isSpeaking().then(
          (result) => {
            if (this.#poll === poll && (result.status === "error" || !result.data)) stopped();
          },
          () => {
            if (this.#poll === poll) stopped();
          },
        );
      }, POLL_MS);
      this.#poll = poll;
    }, FIRST_POLL_MS);
  }

  #systemStop(): void {
    ignore(stopSpeaking);
    this.#cancelPolling();
  }

  #cancelPolling(): void {
    if (this.#pollDelay !== null) clearTimeout(this.#pollDelay);
    if (this.#poll !== null) clearInterval(this.#poll);
    this.#pollDelay = null;
    this.#poll = null;
  }

  #speakInPage(messageId: string, text: string): void {
    speechSynthesis.cancel();
    this.#utterance = null;
    if (this.state.speakingMessageId === messageId) {
      this.#set({ speakingMessageId: null });
      return;
    }
    const utterance = new SpeechSynthesisUtterance(text);
    const ended = () => {
      if (this.#utterance !== utterance) return;
      this.#utterance = null;
      this.#set({ speakingMessageId: null });
    };
    utterance.onend = ended;
    utterance.onerror = (event) => {
      if (event.error !== "canceled") console.error("[read-aloud] speech synthesis failed:", event.error);
      ended();
    };
    this.#utterance = utterance;
    this.#set({ speakingMessageId: messageId });
    speechSynthesis.speak(utterance);
  }

  #showError(error: string | null): void {
    if (this.#errorTimer !== null) clearTimeout(this.#errorTimer);
    this.#errorTimer = error === null ? null : setTimeout(() => this.#set({ error: null }), ERROR_SHOWN_MS);
    this.#set({ error });
  }

  #set(change: Partial<ReadAloudState>): void {
    const next = { ...this.state, ...change };
    if (next.speakingMessageId === this.state.speakingMessageId && next.generatingMessageId === this.state.generatingMessageId && next.error === this.state.error) return;
    this.publish(next);
  }
}
