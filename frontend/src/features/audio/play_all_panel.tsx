// The play-all controls under the file tree in audio mode.
import type { PlayAllState } from "../../ipc/app_events";
import { Button } from "../../ui/button";
import { useServiceSnapshot } from "../../ipc/use_service_snapshot";
import { playAllPlayer } from "./play_all_player";
import "./audio.css";

export function playAllStatus({ active, paused, playingIndex, renderedCount }: PlayAllState): string {
  if (active && playingIndex >= 0) return `Track ${playingIndex + 1} of ${renderedCount}`;
  if (paused) return `Paused — Track ${playingIndex + 1} of ${renderedCount}`;
  if (renderedCount > 0) return `${renderedCount} ${renderedCount === 1 ? "track" : "tracks"} ready`;
  return "No audio rendered yet";
}

export function PlayAllPanel() {
  const state = useServiceSnapshot(playAllPlayer);
  const playing = state.active;
  const main = () => {
    if (playing) playAllPlayer.pause();
    else void playAllPlayer.play();
  };
  return (
    <section className="play-all" aria-label="Play all">
      <p className="play-all__status">{playAllStatus(state)}</p>
      <div className="play-all__buttons">
        <Button variant="ghost" size="sm" disabled={!playing && !state.paused} onClick={() => playAllPlayer.stop()}>
          Stop
        </Button>
        <Button variant="ghost" size="sm" disabled={!playing} onClick={() => playAllPlayer.prev()}>
          Previous
        </Button>
        <Button variant="ghost" size="sm" disabled={!playing} onClick={() => playAllPlayer.next()}>
          Next
        </Button>
      </div>
      <Button size="lg" className="play-all__main" disabled={!playing && !state.paused && state.renderedCount === 0} onClick={main}>
        {playing ? "Pause" : state.paused ? "Resume" : "Play All"}
      </Button>
    </section>
  );
}
