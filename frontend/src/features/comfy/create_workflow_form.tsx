// "Create a workflow": a workflow built from a smoke-tested template and the model files
// the configured instance has installed.
import { useCallback, useEffect, useRef, useState } from "react";
import { comfyCreateWorkflow, comfyListInstalledModels } from "../../bindings/commands";
import type { ComfyInstalledModels, ComfyWorkflowInfo } from "../../bindings/types";
import { Button } from "../../ui/button";
import { Select, TextInput } from "../../ui/field";
import { Spinner } from "../../ui/spinner";
import {
  blockingMessages,
  CREATE_FAMILIES,
  createInput,
  defaultChoices,
  failedRead,
  MAX_ITEM_SLOTS,
  suggestedName,
  type CreateChoices,
  type CreateFamily,
} from "./create_workflow_rules";
import { familyLabel } from "./workflow_rows";

const LOG_TAG = "[CreateWorkflowForm]";

function ModelSelect({ label, names, value, onChange, disabled, none }: {
  label: string;
  names: readonly string[];
  value: string;
  onChange: (name: string) => void;
  disabled: boolean;
  none?: string;
}) {
  return (
    <Select label={label} value={value} disabled={disabled || (none === undefined && names.length === 0)} onChange={(event) => onChange(event.target.value)}>
      {none !== undefined && <option value="">{none}</option>}
      {names.map((name) => (
        <option key={name} value={name}>
          {name}
        </option>
      ))}
    </Select>
  );
}

export function CreateWorkflowForm({ onCancel, onCreated }: {
  onCancel: () => void;
  onCreated: (workflow: ComfyWorkflowInfo, family: CreateFamily) => void;
}) {
  const [models, setModels] = useState<ComfyInstalledModels | null>(null);
  const [choices, setChoices] = useState<CreateChoices | null>(null);
  const [editedName, setEditedName] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // A read that answers after the form closed changes nothing.
  const mounted = useRef(true);
  const read = useCallback(() => {
    setModels(null);
    void comfyListInstalledModels()
      .catch((failure: unknown) => ({ status: "error" as const, error: String(failure) }))
      .then((answer) => {
        if (!mounted.current) return;
        const installed = answer.status === "ok" ? answer.data : failedRead(answer.error);
        if (!installed.ok) console.error(LOG_TAG, installed.error);
        setModels(installed);
        setChoices(defaultChoices(installed));
      });
  }, []);
  useEffect(() => {
    mounted.current = true;
    read();
    return () => {
      mounted.current = false;
    };
  }, [read]);

  if (models === null || choices === null) {
    return (
      <div className="comfy-create">
        <p className="comfy-muted">
          <Spinner size="sm" /> Reading the instance's models…
        </p>
      </div>
    );
  }
  if (!models.ok) {
    return (
      <div className="comfy-create">
        <p className="comfy-line comfy-line--error">{models.error || "Couldn't read the models on this instance."}</p>
        <div className="comfy-actions">
          <Button variant="secondary" size="sm" onClick={read}>
            Retry
          </Button>
          <Button variant="ghost" size="sm" onClick={onCancel}>
            Cancel
          </Button>
        </div>
      </div>
    );
  }

  const change = (patch: Partial<CreateChoices>) => setChoices({ ...choices, ...patch });
  const flux = choices.family === "flux2";
  const blocks = blockingMessages(choices.family, models);
  const name = editedName ?? suggestedName(choices);
  const canCreate = blocks.length === 0 && name.trim() !== "" && !creating;

  const create = async () => {
    setCreating(true);
    setError(null);
    const answer = await comfyCreateWorkflow(createInput(name, choices)).catch((failure: unknown) => ({
      status: "error" as const,
      error: String(failure),
    }));
    if (!mounted.current) return;
    setCreating(false);
    if (answer.status === "error") {
      console.error(LOG_TAG, answer.error);
      setError(answer.error);
      return;
    }
    onCreated(answer.data, choices.family);
  };

  return (
    <div className="comfy-create">
      <h4 className="comfy-create__title">Create a workflow</h4>
      <p className="comfy-muted">
        Tolvane builds one from a smoke-tested template using the models this instance actually has installed. You can refine it in
        ComfyUI later and re-import it.
      </p>
      <fieldset className="comfy-fieldset" disabled={creating}>
        <legend>Model family</legend>
        {CREATE_FAMILIES.map((family) => (
          <label key={family} className="comfy-radio">
            <input type="radio" name="comfy-create-family" checked={choices.family === family} onChange={() => change({ family })} />
            {familyLabel(family)}
          </label>
        ))}
      </fieldset>
      {flux ? (
        <>
          <ModelSelect label="Diffusion model (UNET)" names={models.diffusionModels} value={choices.unetName} disabled={creating} onChange={(unetName) => change({ unetName })} />
          <ModelSelect label="Text encoder" names={models.textEncoders} value={choices.clipName} disabled={creating} onChange={(clipName) => change({ clipName })} />
          <ModelSelect label="VAE" names={models.vaes} value={choices.vaeName} disabled={creating} onChange={(vaeName) => change({ vaeName })} />
          <ModelSelect label="Speed LoRA" names={models.loras} value={choices.loraName} none="None" disabled={creating} onChange={(loraName) => change({ loraName })} />
          <p className="comfy-muted">The turbo LoRA that makes drafts fast — Final quality switches it off. Don't put a style LoRA here.</p>
        </>
      ) : (
        <ModelSelect label="Checkpoint" names={models.checkpoints} value={choices.ckptName} disabled={creating} onChange={(ckptName) => change({ ckptName })} />
      )}
      <fieldset className="comfy-fieldset" disabled={creating}>
        <legend>Reference slots</legend>
        <label className="comfy-radio">
          <input type="checkbox" checked={choices.subject} onChange={(event) => change({ subject: event.target.checked })} />
          Subject
        </label>
        {flux && (
          <>
            <label className="comfy-radio">
              <input type="checkbox" checked={choices.location} onChange={(event) => change({ location: event.target.checked })} />
              Location
            </label>
            <Select label="Item references" value={String(choices.items)} onChange={(event) => change({ items: Number(event.target.value) })}>
              {Array.from({ length: MAX_ITEM_SLOTS + 1 }, (_, count) => (
                <option key={count} value={count}>
                  {count}
                </option>
              ))}
            </Select>
          </>
        )}
        <p className="comfy-muted">A workflow only runs on a shot that can fill every slot it declares, so declare the ones you actually use.</p>
      </fieldset>
      <TextInput label="Name" value={name} disabled={creating} onChange={(event) => setEditedName(event.target.value)} />
      {blocks.map((message) => (
        <p key={message} className="comfy-line comfy-line--warn">
          {message}
        </p>
      ))}
      {error !== null && <p className="comfy-line comfy-line--error">{error}</p>}
      <div className="comfy-actions">
        <Button size="sm" loading={creating} disabled={!canCreate} onClick={() => void create()}>
          Create
        </Button>
        <Button variant="ghost" size="sm" disabled={creating} onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </div>
  );
}
