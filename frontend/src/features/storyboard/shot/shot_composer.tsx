// The shot workspace's footer: the beat prompt or the compiled preview, the chips that shape the
// next generation, and Send.
import { Button } from "../../../ui/button";
import { GpuWaitingNotice } from "../generation/gpu_waiting_notice";
import { BindingChips } from "./binding_chips";
import { CompiledPreview, CompiledReferenceChips } from "./compiled_panel";
import { FramingChip, NotesChip, StyleChip } from "./freeform_chips";
import { OutputChip } from "./output_chip";
import { referenceCountHint, sendTitle } from "./shot_send";
import type { ShotWorkspaceModel } from "./use_shot_workspace";

const PROMPT_PLACEHOLDER =
  "Elara grips the relic against her chest as a lantern shatters on the flagstones, inside a low vaulted crypt of carved granite arches, iron braziers, a toppled bier, rope coils, a hand cart and scattered rubble filling the middle distance.";

export function ShotComposer({ workspace, referenceCount }: { workspace: ShotWorkspaceModel; referenceCount: number }) {
  const { mode, editor, edits, compile, inFlight, canSend } = workspace;
  return (
    <footer className="shot-composer">
      <GpuWaitingNotice />
      {mode === "compiled" ? (
        <CompiledPreview compile={compile} />
      ) : (
        <>
          <label className="shot-field">
            <span>Prompt</span>
            <textarea rows={3} placeholder={PROMPT_PLACEHOLDER} value={edits.beatDescription} onChange={(event) => editor.edit({ beatDescription: event.target.value })} />
          </label>
          <p className="gen-hint">
            {referenceCountHint(referenceCount)}
            {workspace.dropped}
          </p>
        </>
      )}
      <div className="gen-chip-row">
        {mode === "compiled" && <CompiledReferenceChips compile={compile} />}
        {mode === "freeform" && (
          <>
            <BindingChips editor={editor} edits={edits} items={workspace.items} assets={workspace.assets} sections={workspace.categories} images={workspace.referenceImages} />
            <FramingChip workspace={workspace} />
            {workspace.engine.capabilities.style && <StyleChip workspace={workspace} />}
            <NotesChip workspace={workspace} />
          </>
        )}
        <OutputChip workspace={workspace} />
      </div>
      <Button className="shot-send" title={sendTitle(inFlight, canSend, mode)} disabled={!canSend} onClick={workspace.send}>
        {inFlight ? (workspace.progress ?? "Generating…") : "Send"}
      </Button>
    </footer>
  );
}
