// The first speech engine's voices on the Models tab: which one reads chat replies aloud,
// and a demo of every catalogue voice.
import { useRef, useState } from "react";
import { zarozavDownloadDemo } from "../../bindings/commands";
import { thrownFailure } from "../../ipc/command_failure";
import { Alert } from "../../ui/alert";
import { Button } from "../../ui/button";
import { Select } from "../../ui/field";
import { audioPlayer } from "../audio/audio_player";
import { voicesByGroup, type CatalogueVoice } from "../audio/voice_catalogue";
import { useChatTtsVoice } from "../narration/chat_tts_voice";
import { userMessage } from "../shell/error_sentences";

/** The chat voice, offered among the installed catalogue voices; nothing while none is installed. */
export function ChatVoiceSelect({ installed }: { installed: readonly string[] }) {
  const { voice, setVoice } = useChatTtsVoice();
  const groups = voicesByGroup(installed);
  if (groups.length === 0) return null;
  return (
    <Select label="Chat Voice" value={voice} onChange={(event) => setVoice(event.target.value)}>
      {groups.map(({ group, voices }) => (
        <optgroup key={group} label={group}>
          {voices.map((entry) => (
            <option key={entry.id} value={entry.id}>
              {entry.label}
            </option>
          ))}
        </optgroup>
      ))}
    </Select>
  );
}

type DemoPhase = "idle" | "loading" | "playing";

const DEMO_GROUPS = voicesByGroup();

function DemoPlayButton({ phase, onPress }: { phase: DemoPhase; onPress: () => void }) {
  return (
    <Button variant="ghost" size="sm" title={phase === "playing" ? "Stop demo" : "Play demo"} loading={phase === "loading"} onClick={onPress}>
      {phase === "loading" ? null : phase === "playing" ? "■" : "▶"}
    </Button>
  );
}

export function ZarozavDemoSection() {
  const [chosen, setChosen] = useState("af_heart");
  const [phase, setPhase] = useState<DemoPhase>("idle");
  const [failure, setFailure] = useState<string | null>(null);
  // Each press starts a new run, so a playback that ends after a stop leaves the next run alone.
  const run = useRef(0);

  const play = async (voiceName: string) => {
    const mine = ++run.current;
    setPhase("loading");
    setFailure(null);
    let step = "download";
    try {
      const demo = await zarozavDownloadDemo(voiceName);
      if (demo.status === "error") throw thrownFailure(demo);
      if (run.current !== mine) return;
      step = "play";
      setPhase("playing");
      await audioPlayer.playOnce(demo.data, { skipCleanup: true });
    } catch (error) {
      console.error("[ZarozavDemoSection] play failed:", error);
      if (run.current === mine) setFailure(`Couldn't ${step} the demo. ${userMessage(error)}`);
    } finally {
      if (run.current === mine) setPhase("idle");
    }
  };

  const press = () => {
    if (phase === "playing") {
      run.current += 1;
      setPhase("idle");
      void audioPlayer.stop();
    } else if (phase === "idle") {
      void play(chosen);
    }
  };

  const voiceButton = (entry: CatalogueVoice) => (
    <span key={entry.id} className="voice-demos__voice">
      <button
        type="button"
        className={`voice-demos__chip${entry.id === chosen ? " voice-demos__chip--chosen" : ""}`}
        aria-pressed={entry.id === chosen}
        onClick={() => setChosen(entry.id)}
      >
        {entry.label}
      </button>
      {entry.id === chosen && <DemoPlayButton phase={phase} onPress={press} />}
    </span>
  );

  return (
    <div className="voice-demos">
      <h3 className="voice-demos__title">Voice Demos</h3>
      {DEMO_GROUPS.map(({ group, voices }) => (
        <div key={group} className="voice-demos__group" role="group" aria-label={group}>
          <span className="voice-demos__group-name">{group}</span>
          <div className="voice-demos__chips">{voices.map(voiceButton)}</div>
        </div>
      ))}
      {failure !== null && (
        <Alert variant="error" onClose={() => setFailure(null)}>
          {failure}
        </Alert>
      )}
    </div>
  );
}
