// The stage's two video elements: the front plays the current clip in step with the
// narration, the back holds the next clip loaded (muted, at its first frame) so the cut to
// it is immediate. When the current clip is the one the back holds, the two swap roles as
// soon as that element can play; an element no longer needed is emptied, the old front only
// after the cross-fade.
import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";
import { logFailure } from "../../../ipc/failure_log";
import { storyboardShots } from "../shots_service";
import { browserClipDeps, ClipSourceCache, playbackErrorText } from "../video/clip_source";
import { CLIP_RESYNC_SECS } from "./cue_plan";
import type { WatchClip } from "./watch_entries";

export const CLIP_VOLUME = 0.25;
export const RELEASE_AFTER_MS = 340;

type Slot = { clip: WatchClip | null; src: string | null };
const EMPTY: Slot = { clip: null, src: null };

export interface ClipDeckHandle {
  /** Lets media start later without a gesture: called from the gesture itself. */
  unlock: () => void;
}

export interface ClipDeckProps {
  projectId: string;
  current: WatchClip | null;
  next: WatchClip | null;
  playing: boolean;
  targetSecs: number;
  clipAudio: boolean;
  onEnded: () => void;
  onError: (message: string) => void;
}

function playOrMuted(video: HTMLVideoElement): void {
  void video.play().catch((error: unknown) => {
    const name = error instanceof DOMException ? error.name : "";
    if (name === "AbortError") return;
    if (name === "NotAllowedError" && !video.muted) {
      video.muted = true;
      void video.play().catch(() => undefined);
    }
  });
}

export const ClipDeck = forwardRef<ClipDeckHandle, ClipDeckProps>(function ClipDeck(props, handle) {
  const { current, next, playing } = props;
  const cache = useMemo(() => new ClipSourceCache(browserClipDeps(() => storyboardShots.projectFolder())), []);
  const elements = [useRef<HTMLVideoElement>(null), useRef<HTMLVideoElement>(null)] as const;
  const [slots, setSlots] = useState<[Slot, Slot]>([EMPTY, EMPTY]);
  const [front, setFront] = useState<0 | 1>(0);
  const [shown, setShown] = useState(false);
  const back = front === 0 ? 1 : 0;
  const put = (index: 0 | 1, slot: Slot) => setSlots((old) => (index === 0 ? [slot, old[1]] : [old[0], slot]));

  useEffect(() => () => cache.clear(), [cache]);

  // The current clip: taken over from the back element when it holds it, else loaded in front.
  useEffect(() => {
    setShown(false);
    if (current === null) {
      const timer = setTimeout(() => put(front, EMPTY), RELEASE_AFTER_MS);
      return () => clearTimeout(timer);
    }
    if (slots[back].clip?.id === current.id && slots[back].src !== null) {
      const element = elements[back].current;
      const swap = () => {
        const old = front;
        setFront(back);
        setShown(true);
        setTimeout(() => put(old, EMPTY), RELEASE_AFTER_MS);
      };
      if (element === null || element.readyState >= 2) swap();
      else {
        element.addEventListener("canplay", swap, { once: true });
        return () => element.removeEventListener("canplay", swap);
      }
      return;
    }
    let live = true;
    void cache.source(props.projectId, current, next === null ? [] : [next]).then((minted) => {
      if (!live) return;
      if (minted.ok) put(front, { clip: current, src: minted.src });
      else {
        logFailure("[GridPreview] the clip would not play; showing the still:", minted.error);
        props.onError(minted.error);
      }
    });
    return () => {
      live = false;
    };
  }, [current?.id, current?.renderedAt]);

  // The next clip waits in the back element, muted at its first frame.
  useEffect(() => {
    if (next === null || next.id === current?.id) {
      if (slots[back].clip !== null && slots[back].clip?.id !== current?.id) put(back, EMPTY);
      return;
    }
    let live = true;
    void cache.source(props.projectId, next, current === null ? [] : [current]).then((minted) => {
      if (live && minted.ok) put(back, { clip: next, src: minted.src });
    });
    return () => {
      live = false;
    };
  }, [next?.id, next?.renderedAt, front]);

  // The front follows the narration; a paused narration holds the clip.
  useEffect(() => {
    const video = elements[front].current;
    const clip = slots[front].clip;
    if (video === null || clip === null || clip.id !== current?.id) return;
    video.muted = !(props.clipAudio && clip.hasAudio);
    video.volume = CLIP_VOLUME;
    if (!playing) {
      video.pause();
      return;
    }
    if (Math.abs(video.currentTime - props.targetSecs) > CLIP_RESYNC_SECS) video.currentTime = props.targetSecs;
    if (video.paused) playOrMuted(video);
  });
  useEffect(() => {
    const video = elements[back].current;
    if (video === null) return;
    video.muted = true;
    video.pause();
    if (video.currentTime !== 0) video.currentTime = 0;
  }, [back, slots[back].src]);

  useImperativeHandle(handle, () => ({
    unlock: () => {
      elements.forEach((ref, index) => {
        const video = ref.current;
        if (video === null) return;
        if (video.getAttribute("src") === null) video.load();
        if (index === front) playOrMuted(video);
        else if (video.getAttribute("src") !== null)
          void video.play().then(
            () => {
              video.pause();
              video.currentTime = 0;
            },
            () => undefined,
          );
      });
    },
  }));

  return (
    <>
      {slots.map((slot, index) => {
        const isFront = index === front;
        const visible = isFront && shown && slot.clip !== null && slot.clip.id === current?.id;
        return (
          <video
            key={index}
            ref={elements[index]}
            className={`watch-stage-video${visible ? " watch-stage-video--shown" : ""}`}
            src={slot.src ?? undefined}
            playsInline
            muted
            preload="auto"
            onLoadedData={() => isFront && setShown(true)}
            onPlaying={() => isFront && setShown(true)}
            onEnded={() => isFront && props.onEnded()}
            onError={(event) => {
              if (!isFront || slot.src === null) return;
              const error = event.currentTarget.error;
              const text = playbackErrorText(error?.code, error?.message);
              logFailure("[GridPreview] the clip would not play; showing the still:", text);
              props.onError(text);
            }}
          />
        );
      })}
    </>
  );
});
