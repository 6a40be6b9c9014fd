// Plays audio files through the native player, one at a time.
import { playAudioNative, stopAudioNative } from "../../bindings/commands";
import { thrownFailure } from "../../ipc/command_failure";

export interface PlayOnceOptions {
  /** Keeps the preview folder after playback; without it the native side empties it. */
  skipCleanup: boolean;
}

export class AudioPlayer {
  /** Resolves when playback ends, also when `stop` ended it early; rejects with the native text (and its kind) on failure. */
  async playOnce(path: string, options: PlayOnceOptions): Promise<void> {
    const result = await playAudioNative(path, options.skipCleanup);
    if (result.status === "error") throw thrownFailure(result);
  }

  /** Ends whatever is playing; there is nothing to report when nothing was. */
  async stop(): Promise<void> {
    await stopAudioNative().catch(() => undefined);
  }
}

export const audioPlayer = new AudioPlayer();
