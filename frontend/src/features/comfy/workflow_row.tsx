// One workflow of the library: pin it, see what it binds and renders with, set steps for
// a model the app does not recognise, load it onto the instance, delete it.
import { useEffect, useState } from "react";
import type { ComfyRemoteWorkflowState, ComfyWorkflowInfo, ComfyWorkflowOverride } from "../../bindings/types";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { Tooltip } from "../../ui/tooltip";
import { isRecognized, parseStepField, pushLabel, stepsLine, workflowSummary, workflowTags, type WorkflowTag } from "./workflow_rows";

const TAG_TOOLTIPS: Partial<Record<WorkflowTag, string>> = {
  Verified: "This model stack is the one Tolvane smoke-tests.",
  "In ComfyUI": "This workflow is saved on your instance — open it there via Workflow → Open → tolvane.",
};

const fieldText = (value: number | null | undefined) => (value === null || value === undefined ? "" : String(value));

export interface WorkflowRowProps {
  workflow: ComfyWorkflowInfo;
  pinnedId: string | null;
  pushState: ComfyRemoteWorkflowState | null;
  override: ComfyWorkflowOverride | undefined;
  busy: boolean;
  pushBusy: boolean;
  pushing: boolean;
  error: string | undefined;
  onPin: () => void;
  onOverride: (override: ComfyWorkflowOverride | null) => void;
  onPush: () => void;
  onDelete: () => void;
}

function StepEditor({ workflow, override, busy, onOverride }: Pick<WorkflowRowProps, "workflow" | "override" | "busy" | "onOverride">) {
  const [draft, setDraft] = useState(fieldText(override?.draftSteps));
  const [final, setFinal] = useState(fieldText(override?.finalSteps));
  useEffect(() => {
    setDraft(fieldText(override?.draftSteps));
    setFinal(fieldText(override?.finalSteps));
  }, [override]);
  const draftSteps = parseStepField(draft);
  const finalSteps = parseStepField(final);
  const invalid = !draftSteps.valid || !finalSteps.valid;
  const empty = draft.trim() === "" && final.trim() === "";
  const set = () => {
    if (draftSteps.valid && finalSteps.valid) onOverride({ draftSteps: draftSteps.value, finalSteps: finalSteps.value });
  };
  return (
    <div className="comfy-steps">
      <p className="comfy-muted">We don't recognize this model. Set steps for Draft / Final?</p>
      <div className="comfy-steps__fields">
        <TextInput type="number" min={1} max={50} placeholder="Draft" aria-label={`Draft steps for ${workflow.name}`} value={draft} onChange={(event) => setDraft(event.target.value)} />
        <TextInput type="number" min={1} max={50} placeholder="Final" aria-label={`Final steps for ${workflow.name}`} value={final} onChange={(event) => setFinal(event.target.value)} />
        <Button size="sm" variant="secondary" disabled={busy || invalid || empty} onClick={set}>
          Set
        </Button>
        {override !== undefined && (
          <Button
            size="sm"
            variant="ghost"
            disabled={busy}
            onClick={() => {
              setDraft("");
              setFinal("");
              onOverride(null);
            }}
          >
            Reset
          </Button>
        )}
      </div>
      {invalid && <p className="comfy-line comfy-line--error">Steps must be between 1 and 50.</p>}
    </div>
  );
}

export function WorkflowRow(props: WorkflowRowProps) {
  const { workflow, pinnedId, pushState, override, busy, pushBusy, pushing, error, onPin, onPush, onDelete } = props;
  const steps = stepsLine(workflow, override);
  const push = pushLabel(pushState);
  return (
    <li className="comfy-workflow" data-workflow={workflow.id}>
      <label className="comfy-workflow__pick">
        <input
          type="radio"
          name="comfy-workflow-choice"
          aria-label={`Always use ${workflow.name}`}
          checked={workflow.id === pinnedId}
          disabled={busy}
          onChange={onPin}
        />
        <span className="comfy-workflow__name">{workflow.name}</span>
        {workflowTags(workflow, pinnedId, pushState).map((tag) => {
          const chip = (
            <span key={tag} className="comfy-tag" tabIndex={TAG_TOOLTIPS[tag] === undefined ? undefined : 0}>
              {tag}
            </span>
          );
          const tooltip = TAG_TOOLTIPS[tag];
          return tooltip === undefined ? (
            chip
          ) : (
            <Tooltip key={tag} content={tooltip}>
              {chip}
            </Tooltip>
          );
        })}
      </label>
      <div className="comfy-workflow__summary font-mono">{workflowSummary(workflow)}</div>
      {steps !== null && (
        <Tooltip content={steps.tooltip}>
          <span className="comfy-workflow__steps" tabIndex={0}>
            {steps.text}
          </span>
        </Tooltip>
      )}
      {workflow.warnings.map((warning) => (
        <p key={warning} className="comfy-line comfy-line--warn">
          {warning}
        </p>
      ))}
      {error !== undefined && <p className="comfy-line comfy-line--error">{error}</p>}
      {!isRecognized(workflow) && <StepEditor workflow={workflow} override={override} busy={busy} onOverride={props.onOverride} />}
      {(push !== null || workflow.builtin !== true) && (
        <div className="comfy-actions">
          {push !== null && (
            <Button size="sm" variant="secondary" loading={pushing} disabled={pushBusy} onClick={onPush}>
              {push}
            </Button>
          )}
          {workflow.builtin !== true && (
            <Button size="sm" variant="ghost" disabled={busy} onClick={onDelete}>
              Delete
            </Button>
          )}
        </div>
      )}
    </li>
  );
}
