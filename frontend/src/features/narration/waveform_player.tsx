// One rendered clip as a waveform filling the row, with a round play button at its right.
import { useEffect, useRef, useState } from "react";
import { readAudioFile, readAudioPeaks } from "../../bindings/commands";
import { detectPlatform, type Platform } from "../shell/platform";
import { NativeClipPlay } from "./native_clip_play";
import { PEAK_BUCKETS, Waveform, waveformColours } from "./waveform";
import "./waveform_player.css";

type Source = { kind: "peaks"; peaks: number[]; durationSecs: number } | { kind: "url"; url: string };

export interface WaveformPlayerProps {
  filePath: string | null;
  disabled?: boolean;
  /** The wave's height in pixels. */
  height?: number;
  /** The clip's stored duration, for the progress while the waveform knows none. */
  durationSecs?: number | null;
}

async function readSource(platform: Platform, filePath: string): Promise<Source> {
  if (platform === "linux") {
    const result = await readAudioPeaks(filePath, PEAK_BUCKETS);
    if (result.status === "error") throw new Error(result.error);
    return { kind: "peaks", peaks: result.data.peaks, durationSecs: result.data.durationSecs };
  }
  const result = await readAudioFile(filePath);
  if (result.status === "error") throw new Error(result.error);
  return { kind: "url", url: result.data };
}

export function WaveformPlayer({ filePath, disabled = false, height = 48, durationSecs = null }: WaveformPlayerProps) {
  const [platform, setPlatform] = useState<Platform | null>(null);
  const [source, setSource] = useState<Source | null>(null);
  const [ready, setReady] = useState(false);
  const [playing, setPlaying] = useState(false);
  const area = useRef<HTMLDivElement>(null);
  const waveform = useRef<Waveform | null>(null);
  const stored = useRef(durationSecs);
  stored.current = durationSecs;
  const [native] = useState(
    () =>
      new NativeClipPlay({
        setPlaying,
        seek: (fraction) => waveform.current?.seekTo(fraction),
        duration: () => waveform.current?.getDuration() || (stored.current ?? 0),
      }),
  );

  useEffect(() => {
    let live = true;
    void detectPlatform().then((detected) => {
      if (live) setPlatform(detected);
    });
    return () => {
      live = false;
      native.close();
    };
  }, [native]);

  useEffect(() => {
    setSource(null);
    if (filePath === null || platform === null) return undefined;
    let cancelled = false;
    readSource(platform, filePath).then(
      (read) => {
        if (!cancelled) setSource(read);
      },
      (error: unknown) => console.error("[waveform] could not read the clip:", error),
    );
    return () => {
      cancelled = true;
    };
  }, [filePath, platform]);

  useEffect(() => {
    setReady(false);
    setPlaying(false);
    const container = area.current;
    if (source === null || container === null) return undefined;
    const colours = waveformColours(document.documentElement);
    const built =
      source.kind === "peaks"
        ? Waveform.fromPeaks(container, height, colours, source.peaks, source.durationSecs)
        : Waveform.fromUrl(container, height, colours, source.url);
    waveform.current = built;
    built.on("ready", () => setReady(true));
    if (source.kind === "url") {
      built.on("play", () => setPlaying(true));
      built.on("pause", () => setPlaying(false));
      built.on("finish", () => setPlaying(false));
    }
    return () => {
      built.destroy();
      if (waveform.current === built) waveform.current = null;
    };
  }, [source, height]);

  if (filePath === null) return null;
  const onLinux = source?.kind === "peaks";
  const press = () => {
    if (playing) {
      if (onLinux) native.stop();
      else waveform.current?.stop();
    } else if (onLinux) void native.play(filePath);
    else waveform.current?.play();
  };
  return (
    <div className="narration-wave" data-playing={playing || undefined}>
      <div ref={area} className="narration-wave__area" style={{ height }} />
      <button
        type="button"
        className="narration-wave__play"
        aria-label={playing ? "Stop" : "Play"}
        disabled={!ready || disabled}
        onClick={press}
      >
        {playing ? "■" : "▶"}
      </button>
    </div>
  );
}
