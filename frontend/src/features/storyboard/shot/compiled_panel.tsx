// Compiled mode's left panel: the readiness of the shot's pieces, the typed form of the
// shot, and the compiled prompt the prompt kit answered.
import { useState } from "react";
import type { PkAssetRow, PkPreview } from "../../../bindings/types";
import type { RenderEngine } from "../generation/render_engine_service";
import { parseSeedText } from "../generation/seeds";
import { addCastMember, COMPILED_FRAMINGS, COMPILED_HEIGHTS, COMPILED_SCALES, CAST_PLACEMENTS, placeCastMember, predictedHeightLabel, withFraming, type CompiledShot } from "./compiled_shot";
import type { CompilePreviewState } from "./compile_preview";

type RowStatus = "ok" | "warn" | "blocking" | "pending";

export interface ReadinessRow {
  label: string;
  status: RowStatus;
  detail: string;
}

/** Whether the pinned workflow refuses compiled shots: it declares slots, or cannot be spliced. */
export function workflowBlocksCompiled(engine: Pick<RenderEngine, "pinnedQuality">): boolean {
  const pinned = engine.pinnedQuality;
  return pinned !== null && (pinned.refSlots.length > 0 || pinned.spliceable === false);
}

export function backendRow(engine: Pick<RenderEngine, "backend" | "pinnedQuality">): ReadinessRow {
  if (engine.backend !== "comfyui") return { label: "Backend", status: "blocking", detail: "Compiled shots render on Your ComfyUI." };
  if (workflowBlocksCompiled(engine)) return { label: "Backend", status: "blocking", detail: "Compiled shots build their own reference chain — pin a slot-less FLUX.2 workflow, or use Auto." };
  if (engine.pinnedQuality !== null && engine.pinnedQuality.spliceable === null) return { label: "Backend", status: "pending", detail: "Checking the pinned workflow…" };
  return { label: "Backend", status: "ok", detail: "Ready on Your ComfyUI." };
}

export function styleBibleRow(preview: PkPreview | null): ReadinessRow {
  if (preview === null) return { label: "Style bible", status: "pending", detail: "Checked on the first compile." };
  if (preview.problem?.type === "missingStyleBible") return { label: "Style bible", status: "blocking", detail: "Not set for this project — nothing compiles without one." };
  return { label: "Style bible", status: "ok", detail: "Set for this project." };
}

export function castRow(preview: PkPreview | null): ReadinessRow {
  const problem = preview?.problem;
  if (problem?.type === "missingSheet") return { label: "Cast sheets", status: "blocking", detail: `${problem.name} needs a reference sheet at this scale — a figure this small can't carry described detail.` };
  const cast = (preview?.refs ?? []).filter((ref) => ref.role === "character");
  if (cast.length === 0) return { label: "Cast sheets", status: "ok", detail: "No cast in this shot." };
  const starred = cast.filter((ref) => ref.hasStarredImage).length;
  return { label: "Cast sheets", status: starred === cast.length ? "ok" : "warn", detail: `${starred}/${cast.length} have a starred sheet.` };
}

export function locationRow(preview: PkPreview | null): ReadinessRow {
  const location = preview?.refs.find((ref) => ref.role === "location");
  if (location !== undefined) {
    return location.hasStarredImage
      ? { label: "Location plate", status: "ok", detail: `${location.assetName} — plate chained as a reference.` }
      : { label: "Location plate", status: "warn", detail: `${location.assetName} has no starred plate; the place will drift between shots.` };
  }
  return { label: "Location plate", status: preview?.problem?.type === "nothingSelected" ? "blocking" : "pending", detail: "No location picked yet." };
}

export function otherProblemRow(preview: PkPreview | null): ReadinessRow | null {
  const problem = preview?.problem;
  if (problem === null || problem === undefined) return null;
  switch (problem.type) {
    case "unstructuredAsset":
      return { label: "Structured details", status: "blocking", detail: `${problem.name} isn’t structured yet — open it in the Library and fill in its fields.` };
    case "staleBinding":
      return { label: "Missing binding", status: "blocking", detail: `This shot points at an asset that no longer exists. Pick another ${problem.kind}.` };
    case "lintBlocked": {
      const diagnostics = preview?.error?.type === "lint" ? preview.error.diagnostics : [];
      const first = diagnostics.find((diagnostic) => diagnostic.severity === "block") ?? diagnostics[0];
      return { label: "Wording", status: "blocking", detail: first === undefined ? "A blocking wording rule fired — check the highlighted field above." : `“${first.field}”: ${first.message}` };
    }
    default:
      return null;
  }
}

const STATUS_MARK: Record<RowStatus, string> = { ok: "✓", warn: "!", blocking: "✕", pending: "…" };

export interface CompiledPanelProps {
  shotPlan: CompiledShot;
  onCompiledChange: (shotPlan: CompiledShot) => void;
  assets: readonly PkAssetRow[];
  engine: RenderEngine;
  compile: CompilePreviewState;
}

function Chips<T extends string>({ values, current, onPick }: { values: readonly T[]; current: T; onPick: (value: T) => void }) {
  return (
    <div className="gen-chip-row">
      {values.map((value) => (
        <button key={value} type="button" className={`gen-option${value === current ? " gen-option--on" : ""}`} aria-pressed={value === current} onClick={() => onPick(value)}>
          {value.replaceAll("_", " ")}
        </button>
      ))}
    </div>
  );
}

/** The compiled form's seed as typed text; what the record cannot hold stays in the box with the reason under it. */
function CompiledSeedField({ seed, onSeed }: { seed: number | null; onSeed: (seed: number | null) => void }) {
  const [text, setText] = useState(seed === null ? "" : String(seed));
  const [error, setError] = useState<string | null>(null);
  return (
    <label className="shot-field">
      <span>Seed</span>
      <input
        inputMode="numeric"
        placeholder="Random"
        value={text}
        aria-invalid={error !== null}
        onChange={(event) => {
          setText(event.target.value);
          const parsed = parseSeedText(event.target.value);
          setError(parsed.ok ? null : parsed.error);
          if (parsed.ok) onSeed(parsed.seed);
        }}
      />
      {error !== null && <span className="gen-error-text">{error}</span>}
    </label>
  );
}

export function CompiledPanel({ shotPlan, onCompiledChange, assets, engine, compile }: CompiledPanelProps) {
  const preview = compile.preview;
  const rows = [styleBibleRow(preview), locationRow(preview), castRow(preview), backendRow(engine), otherProblemRow(preview)].filter((row): row is ReadinessRow => row !== null);
  const locations = assets.filter((asset) => asset.assetType === "location");
  const characters = assets.filter((asset) => asset.assetType === "character");
  const setMember = (index: number, change: Partial<CompiledShot["cast"][number]>) => onCompiledChange({ ...shotPlan, cast: shotPlan.cast.map((member, at) => (at === index ? { ...member, ...change } : member)) });
  return (
    <div className="shot-compiled">
      <h3 className="gen-section-heading">Compiled shot</h3>
      <ul className="shot-checklist">
        {rows.map((row) => (
          <li key={row.label} className={`shot-check shot-check--${row.status}`}>
            <span aria-hidden="true">{STATUS_MARK[row.status]}</span> <strong>{row.label}</strong> <span>{row.detail}</span>
          </li>
        ))}
      </ul>
      <label className="shot-field">
        <span>Location</span>
        <select value={shotPlan.location_id} onChange={(event) => onCompiledChange({ ...shotPlan, location_id: event.target.value })}>
          <option value="">Pick a location…</option>
          {locations.map((row) => (
            <option key={row.assetId} value={row.assetId} disabled={!row.structured}>
              {row.structured ? row.name : `${row.name} — not structured yet`}
            </option>
          ))}
        </select>
      </label>
      <div className="shot-field">
        <span>Cast</span>
        {shotPlan.cast.map((member, index) => (
          <div key={index} className="shot-cast-row">
            <select aria-label={`Cast member ${index + 1}`} value={member.character_id} onChange={(event) => setMember(index, { character_id: event.target.value })}>
              <option value="">Pick a character…</option>
              {characters.map((row) => (
                <option key={row.assetId} value={row.assetId} disabled={!row.structured}>
                  {row.structured ? row.name : `${row.name} — not structured yet`}
                </option>
              ))}
            </select>
            <button type="button" className="gen-link-button" aria-label={`Remove cast member ${index + 1}`} title="Remove from this shot" onClick={() => onCompiledChange({ ...shotPlan, cast: shotPlan.cast.filter((_, at) => at !== index) })}>
              ×
            </button>
            <Chips values={CAST_PLACEMENTS} current={member.placement} onPick={(placement) => onCompiledChange(placeCastMember(shotPlan, index, placement))} />
            <input aria-label="Pose" value={member.pose ?? ""} onChange={(event) => setMember(index, { pose: event.target.value === "" ? null : event.target.value })} />
          </div>
        ))}
        <button type="button" className="gen-link-button" onClick={() => onCompiledChange(addCastMember(shotPlan))}>
          Add character
        </button>
      </div>
      <label className="shot-field">
        <span>The beat</span>
        <textarea rows={3} value={shotPlan.beat} onChange={(event) => onCompiledChange({ ...shotPlan, beat: event.target.value })} />
      </label>
      <div className="shot-field">
        <span>Framing</span>
        <Chips values={COMPILED_FRAMINGS} current={shotPlan.framing} onPick={(framing) => onCompiledChange(withFraming(shotPlan, framing))} />
      </div>
      <div className="shot-field">
        <span>Subject scale</span>
        <Chips values={COMPILED_SCALES} current={shotPlan.subject_scale} onPick={(subject_scale) => onCompiledChange({ ...shotPlan, subject_scale })} />
        <span className="gen-hint">{predictedHeightLabel(shotPlan.framing, shotPlan.subject_scale)}</span>
      </div>
      <label className="shot-field">
        <span>Camera height</span>
        <select value={shotPlan.camera_height} onChange={(event) => onCompiledChange({ ...shotPlan, camera_height: event.target.value as CompiledShot["camera_height"] })}>
          {COMPILED_HEIGHTS.map((height) => (
            <option key={height} value={height}>
              {height}
            </option>
          ))}
        </select>
      </label>
      <CompiledSeedField seed={shotPlan.seed} onSeed={(seed) => onCompiledChange({ ...shotPlan, seed })} />
    </div>
  );
}

/** The compiled prompt under the form, or why there is none yet. */
export function CompiledPreview({ compile }: { compile: CompilePreviewState }) {
  const { preview, compiling, error } = compile;
  const compiled = preview?.compiled ?? null;
  const refs = compiled?.refs.length ?? 0;
  return (
    <div className="shot-compiled-preview">
      {compiling && <p className="gen-hint">Compiling…</p>}
      {error !== null && <p className="gen-error-text">{error}</p>}
      {compiled !== null ? (
        <>
          <h4 className="gen-section-heading">Compiled prompt</h4>
          <p className="shot-compiled-prompt">{compiled.prompt}</p>
          <p className="gen-hint">
            {compiled.width}×{compiled.height} · {refs} {refs === 1 ? "reference" : "references"}
          </p>
          {compiled.warnings.map((warning, index) => (
            <p key={index} className="gen-hint">
              {warning.message}
            </p>
          ))}
          <div className="gen-chip-row">
            {(preview?.refs ?? []).map((ref) => (
              <span key={`${ref.role}:${ref.assetId}`} className="gen-fact" title={ref.hasStarredImage ? `${ref.assetName} — chained as a ${ref.role} reference` : `${ref.assetName} has no starred image, so it can't be chained`}>
                {ref.hasStarredImage ? ref.assetName : `${ref.assetName} — no image`}
              </span>
            ))}
          </div>
        </>
      ) : (
        <p className="gen-hint">{previewHint(preview)}</p>
      )}
    </div>
  );
}

export function previewHint(preview: PkPreview | null): string {
  const other = otherProblemRow(preview);
  if (other !== null) return other.detail;
  const problem = preview?.problem;
  if (problem?.type === "missingStyleBible") return "This project has no style bible yet — the checklist above links to it.";
  if (problem?.type === "missingSheet") return `${problem.name} needs a starred reference sheet at this scale — the checklist above links to it.`;
  if (problem?.type === "nothingSelected") return `Nothing picked for “${problem.field}” yet.`;
  return "Fill in the rows above — the prompt appears here once the shot compiles.";
}
