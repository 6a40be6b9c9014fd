// What the narration views need of the page's play-all player. The player itself lives with
// the audio feature and registers here at start-up; until it does, single clips still play
// through the native audio player and the queue is only kept.
import { audioPlayer } from "../audio/audio_player";

export interface PlayAllTrack {
  id: string;
  audioFilePath: string;
  pauseAfterSecs: number | null;
}

export interface NarrationPlayer {
  /** The normal queue, in document order. */
  setTracks(tracks: PlayAllTrack[]): void;
  stop(): Promise<void>;
  /** The id of the track playing or paused, or null. */
  getPlayingId(): string | null;
  /** Plays one file outside the queue; resolves when it ends, also when stopped. */
  playOnce(path: string, options: { skipCleanup: boolean }): Promise<void>;
}

class SingleClipPlayer implements NarrationPlayer {
  tracks: PlayAllTrack[] = [];
  setTracks(tracks: PlayAllTrack[]): void {
    this.tracks = tracks;
  }
  stop(): Promise<void> {
    return audioPlayer.stop();
  }
  getPlayingId(): string | null {
    return null;
  }
  playOnce(path: string, options: { skipCleanup: boolean }): Promise<void> {
    return audioPlayer.playOnce(path, options);
  }
}

let current: NarrationPlayer = new SingleClipPlayer();

export function registerNarrationPlayer(player: NarrationPlayer): void {
  current = player;
}

export function narrationPlayer(): NarrationPlayer {
  return current;
}
