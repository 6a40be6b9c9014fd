// The Output chip: freeform or compiled mode, the engine, and the size, quality and seed the
// engine takes.
import { EngineSwitch } from "../generation/engine_switch";
import { offeredSizePresets, QUALITY_TIERS } from "../generation/output_sizes";
import { PopupChip, PopupSection } from "../generation/popup_chip";
import { SeedControl } from "../generation/seed_control";
import { latestSeed } from "../generation/seeds";
import { ChipIcon } from "./chip_icons";
import type { ShotWorkspaceModel } from "./use_shot_workspace";

const UNLOCKED_HINT = "Unlocked. Every generation rolls a fresh seed — lock one to keep re-rendering the same composition.";

export function OutputChip({ workspace }: { workspace: ShotWorkspaceModel }) {
  const { mode, engine, switchMode, output } = workspace;
  return (
    <PopupChip icon={<ChipIcon name="output" />} label="Output" title="Mode, engine, size, quality, seed" dot={mode === "compiled"} align="right">
      <PopupSection heading="Mode">
        <div className="gen-chip-row">
          <button type="button" className={`gen-option${mode === "freeform" ? " gen-option--on" : ""}`} title="Write the prompt yourself." onClick={() => mode !== "freeform" && switchMode(false)}>
            Freeform
          </button>
          <button
            type="button"
            className={`gen-option${mode === "compiled" ? " gen-option--on" : ""}`}
            title={engine.backend === "comfyui" ? "Build the shot from your Library; the prompt and the reference chain are compiled for you." : "Compiled shots render on Your ComfyUI — switch backends to use them"}
            disabled={engine.backend !== "comfyui" && mode !== "compiled"}
            onClick={() => mode !== "compiled" && switchMode(true)}
          >
            Compiled
          </button>
        </div>
        {engine.backend !== "comfyui" && <p className="gen-hint">Compiled shots render on Your ComfyUI — switch backends to use them.</p>}
      </PopupSection>
      <EngineSwitch engine={engine} />
      {engine.capabilities.size && (
        <PopupSection heading="Size">
          <div className="gen-chip-row">
            {offeredSizePresets(engine.capabilities.cinemaPreset).map((preset) => (
              <button key={preset.id} type="button" className={`gen-option${preset.id === output.sizePreset ? " gen-option--on" : ""}`} onClick={() => output.pickSize(preset.id)}>
                {preset.label}
              </button>
            ))}
          </div>
        </PopupSection>
      )}
      {engine.capabilities.qualityTier && (
        <PopupSection heading="Quality">
          <div className="gen-chip-row">
            {QUALITY_TIERS.map((quality) => (
              <button key={quality.id} type="button" className={`gen-option${quality.id === output.tier ? " gen-option--on" : ""}`} onClick={() => output.pickTier(quality.id)}>
                {quality.label}
              </button>
            ))}
          </div>
          <p className="gen-hint">{engine.qualityHint}</p>
        </PopupSection>
      )}
      {engine.capabilities.seed && <SeedControl latestSeed={latestSeed(workspace.rows)} lockedSeed={output.lockedSeed} onLockChange={output.setLockedSeed} unlockedHint={UNLOCKED_HINT} />}
    </PopupChip>
  );
}
