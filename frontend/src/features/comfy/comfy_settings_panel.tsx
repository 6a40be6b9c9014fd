// The user's ComfyUI instance for storyboard rendering: whether shots render there, its
// address and test, GPU coordination and the workflow library.
import { useRef, useState, type ChangeEvent, type KeyboardEvent } from "react";
import { Button } from "../../ui/button";
import { TextInput } from "../../ui/field";
import { PanelError, ToggleRow, useOpenedController } from "./comfy_panel_parts";
import { ComfyPanelController, type ComfyPanelSnapshot } from "./comfy_panel_controller";
import { coordinationSummary, gpuPoolLine, gpuStatusLine } from "./comfy_readings";
import { CreateWorkflowForm } from "./create_workflow_form";
import { librarySummary } from "./workflow_rows";
import { WorkflowRow } from "./workflow_row";
import "./comfy.css";

type Panel = { controller: ComfyPanelController; state: ComfyPanelSnapshot };

function AddressSection({ controller, state }: Panel) {
  const trimmed = state.addressField.trim();
  return (
    <div className="comfy-section">
      <TextInput
        label="Instance address"
        placeholder="http://192.168.1.20:8188"
        autoCorrect="off"
        autoCapitalize="off"
        spellCheck={false}
        value={state.addressField}
        onChange={(event) => controller.setAddressField(event.target.value)}
      />
      <div className="comfy-actions">
        <Button variant="secondary" size="sm" loading={state.busy === "testing"} disabled={trimmed === "" || state.busy !== "none"} onClick={() => void controller.testConnection()}>
          Test connection
        </Button>
        {trimmed !== state.settings.baseUrl && (
          <Button size="sm" disabled={state.busy !== "none"} onClick={() => void controller.saveAddress()}>
            Save address
          </Button>
        )}
      </div>
      {state.testLine !== null && (
        <p className={`comfy-line comfy-line--${state.testLine.ok ? "ok" : "error"}`} data-testid="comfy-test-line">
          {state.testLine.text}
        </p>
      )}
      {state.gpu !== null && <p className="comfy-line comfy-muted">{gpuStatusLine(state.gpu, state.settings.configured)}</p>}
    </div>
  );
}

function CoordinationSection({ controller, state }: Panel) {
  const { settings } = state;
  const on = settings.coordinateGpu === true;
  const pool = on ? gpuPoolLine(state.gpu) : null;
  const leave = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") event.currentTarget.blur();
  };
  return (
    <details className="comfy-details">
      <summary>
        GPU coordination <span className="comfy-muted">{coordinationSummary(settings)}</span>
      </summary>
      <ToggleRow
        title="Track this instance's GPU"
        text={
          on
            ? "Tolvane checks free VRAM on this box every 20 seconds so it can tell when a render and a chat model are competing for the card."
            : "Off — Tolvane renders here but never asks the box what else is using the GPU."
        }
        checked={on}
        disabled={state.busy === "saving"}
        onChange={(value) => void controller.setCoordinateGpu(value)}
      />
      {pool !== null && <p className="comfy-line comfy-muted">{pool}</p>}
      {on && (
        <div className="comfy-section">
          <TextInput
            label="Free VRAM before a render (GB)"
            placeholder="32"
            inputMode="decimal"
            disabled={state.busy === "saving"}
            value={state.headroomField}
            onChange={(event) => controller.setHeadroomField(event.target.value)}
            onBlur={() => void controller.commitHeadroom()}
            onKeyDown={leave}
          />
          <p className="comfy-muted">
            How much of the card has to be free before a render is sent. ComfyUI's own loaded models count as free — it reloads them
            itself. Leave empty for 32 GB.
          </p>
        </div>
      )}
      <div className="comfy-actions">
        <Button variant="secondary" size="sm" disabled={state.busy !== "none"} onClick={() => void controller.refreshGpu()}>
          Refresh GPU status
        </Button>
        <Button variant="secondary" size="sm" loading={state.busy === "freeing"} disabled={state.busy !== "none"} onClick={() => void controller.freeMemory()}>
          Free GPU memory
        </Button>
      </div>
      {state.freeLine !== null && <p className={`comfy-line comfy-line--${state.freeLine.tone}`}>{state.freeLine.text}</p>}
      <p className="comfy-muted">
        Drops the models ComfyUI has loaded so a chat model can use the card. Refused while a render is queued or running — this affects
        everyone using the instance.
      </p>
    </details>
  );
}

function WorkflowSection({ controller, state }: Panel) {
  const [creating, setCreating] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const { settings, workflows } = state;
  const busy = state.busy !== "none";

  const chosen = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    if (file === undefined) return;
    try {
      const text = await file.text();
      await controller.importFile(file.name, text);
    } catch (error) {
      controller.importUnreadable(error);
    } finally {
      // Cleared, so that choosing the same file again imports it again.
      input.value = "";
    }
  };

  return (
    <details className="comfy-details" open>
      <summary>
        Workflows <span className="comfy-muted">{librarySummary(workflows, settings.defaultWorkflowId)}</span>
      </summary>
      <div className="comfy-actions comfy-actions--start">
        <Button variant="secondary" size="sm" disabled={busy} onClick={() => setCreating(!creating)}>
          Create workflow
        </Button>
        <Button variant="secondary" size="sm" loading={state.busy === "importing"} disabled={busy} onClick={() => chooser.current?.click()}>
          Import workflow
        </Button>
        <input ref={chooser} type="file" accept=".json" hidden aria-label="Workflow file" onChange={(event) => void chosen(event)} />
      </div>
      <p className="comfy-muted">
        Create one from the models on your instance, or export with File → Export (API) in ComfyUI and import the JSON here. Tag the nodes
        the app should drive with <code>tol:positive</code>, <code>tol:params</code>, <code>tol:ref:subject</code> and <code>tol:output</code>.
      </p>
      {creating && (
        <CreateWorkflowForm
          onCancel={() => setCreating(false)}
          onCreated={(workflow, family) => {
            setCreating(false);
            void controller.created(workflow, family);
          }}
        />
      )}
      <ul className="comfy-workflows" role="radiogroup" aria-label="Workflow for shots">
        <li className="comfy-workflow">
          <label className="comfy-workflow__pick">
            <input type="radio" name="comfy-workflow-choice" checked={settings.defaultWorkflowId === null} disabled={busy} onChange={() => void controller.pin(null)} />
            <span className="comfy-workflow__auto">
              <span className="comfy-workflow__name">Auto — pick per shot (recommended)</span>
              <span className="comfy-muted">
                Uses the richest workflow the shot can actually fill: subject/location references when it has them, plain text-to-image when
                it doesn't.
              </span>
            </span>
          </label>
        </li>
        {workflows.map((workflow) => (
          <WorkflowRow
            key={workflow.id}
            workflow={workflow}
            pinnedId={settings.defaultWorkflowId}
            pushState={state.pushStates?.[workflow.id] ?? null}
            override={settings.workflowOverrides?.[workflow.id]}
            busy={busy}
            pushBusy={state.pushing !== null}
            pushing={state.pushing === workflow.id}
            error={state.rowErrors[workflow.id]}
            onPin={() => void controller.pin(workflow.id)}
            onOverride={(override) => void controller.setOverride(workflow.id, override)}
            onPush={() => void controller.push(workflow.id)}
            onDelete={() => void controller.remove(workflow)}
          />
        ))}
      </ul>
    </details>
  );
}

export function ComfyUiSettingsPanel() {
  const [controller, state] = useOpenedController(() => new ComfyPanelController());

  const { settings } = state;
  const reachable = settings.enabled && settings.baseUrl !== "";
  return (
    <div className="comfy-panel">
      <PanelError message={state.error} />
      {state.info !== null && <p className="comfy-line comfy-line--ok">{state.info}</p>}
      <ToggleRow
        title="Use ComfyUI for shot generation"
        text={
          reachable
            ? "Storyboard shots and reference sheets render on your instance."
            : "Needs the toggle on and a reachable address — otherwise shots keep using Tolvane Cloud."
        }
        checked={settings.enabled}
        disabled={state.busy === "saving"}
        onChange={(enabled) => void controller.save({ enabled })}
      />
      <AddressSection controller={controller} state={state} />
      {reachable && <CoordinationSection controller={controller} state={state} />}
      <WorkflowSection controller={controller} state={state} />
    </div>
  );
}
