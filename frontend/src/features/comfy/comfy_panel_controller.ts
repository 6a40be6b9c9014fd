// The state of the ComfyUI settings panel while it is shown: the settings edited as a
// whole through one save path, the workflow library with its push states, the GPU
// readings, and the one operation that runs at a time.
import {
  comfyDeleteWorkflow,
  comfyFreeModels,
  comfyGetSettings,
  comfyGpuStatus,
  comfyImportWorkflow,
  comfyListWorkflows,
  comfyPushWorkflow,
  comfySaveSettings,
  comfyTestConnection,
  comfyWorkflowPushStatus,
  type Result,
} from "../../bindings/commands";
import type { ComfyRemoteWorkflowState, ComfySettings, ComfyWorkflowInfo, ComfyWorkflowOverride } from "../../bindings/types";
import { ConfirmService, type ConfirmOptions } from "../shell/confirm_service";
import { notifyComfySettingsChanged } from "./comfy_settings_events";
import { PanelStore } from "./panel_store";
import { settled } from "../../ipc/settled";
import { connectionLine, freeResultLine, headroomText, parseHeadroom, type GpuReading, type ToneLine } from "./comfy_readings";
import { createdMessage, importedMessage, importedName, stillWorkflows } from "./workflow_rows";

export type Busy = "none" | "saving" | "freeing" | "testing" | "importing";

export interface ComfyPanelSnapshot {
  settings: ComfySettings;
  workflows: ComfyWorkflowInfo[];
  /** Each workflow's state on the instance; null while unknown. */
  pushStates: Record<string, ComfyRemoteWorkflowState> | null;
  gpu: GpuReading | null;
  busy: Busy;
  error: string | null;
  info: string | null;
  testLine: { ok: boolean; text: string } | null;
  freeLine: ToneLine | null;
  /** The workflow being loaded onto the instance. */
  pushing: string | null;
  rowErrors: Record<string, string>;
  addressField: string;
  headroomField: string;
}

const INITIAL_SETTINGS: ComfySettings = {
  enabled: false,
  baseUrl: "",
  defaultWorkflowId: null,
  defaultVideoWorkflowId: null,
  minFreeBeforeRenderMb: null,
};

export type Confirm = (options: ConfirmOptions) => Promise<boolean>;

const LOG_TAG = "[ComfyUiSettingsPanel]";

function failed<T>(result: Result<T>): result is { status: "error"; error: string } {
  if (result.status === "ok") return false;
  console.error(LOG_TAG, result.error);
  return true;
}

/** The overrides without the workflow's entry, or with it replaced. */
export function withOverride(
  overrides: Record<string, ComfyWorkflowOverride> | undefined,
  workflowId: string,
  override: ComfyWorkflowOverride | null,
): Record<string, ComfyWorkflowOverride> {
  const next = { ...overrides };
  if (override === null) delete next[workflowId];
  else next[workflowId] = override;
  return next;
}

export class ComfyPanelController extends PanelStore<ComfyPanelSnapshot> {
  readonly #confirm: Confirm;

  constructor(confirm: Confirm = (options) => ConfirmService.confirm(options)) {
    super("ComfyPanelController", {
      settings: INITIAL_SETTINGS,
      workflows: [],
      pushStates: null,
      gpu: null,
      busy: "none",
      error: null,
      info: null,
      testLine: null,
      freeLine: null,
      pushing: null,
      rowErrors: {},
      addressField: "",
      headroomField: "",
    });
    this.#confirm = confirm;
  }

  async open(): Promise<void> {
    this.revive();
    const [settings, workflows] = await Promise.all([settled(comfyGetSettings()), settled(comfyListWorkflows())]);
    if (failed(workflows)) this.set({ error: workflows.error });
    else this.set({ workflows: stillWorkflows(workflows.data) });
    if (failed(settings)) return this.set({ error: settings.error });
    this.set({
      settings: settings.data,
      addressField: settings.data.baseUrl,
      headroomField: headroomText(settings.data.minFreeBeforeRenderMb),
    });
    if (settings.data.baseUrl !== "") await Promise.all([this.refreshGpu(), this.#refreshPushStates()]);
  }

  /** An edit clears the test's line: it spoke of the address that was there. */
  setAddressField(text: string): void {
    this.set({ addressField: text, testLine: null });
  }

  setHeadroomField(text: string): void {
    this.set({ headroomField: text });
  }

  /** Every change goes through here; true once the native side took it. */
  async save(change: Partial<ComfySettings>): Promise<boolean> {
    const before = this.state.settings;
    this.set({ busy: "saving", error: null, info: null });
    const answer = await settled(comfySaveSettings({ ...before, ...change }));
    if (failed(answer)) {
      this.set({ busy: "none", error: answer.error });
      return false;
    }
    const saved = answer.data;
    this.set({
      busy: "none",
      settings: saved,
      ...(saved.baseUrl !== before.baseUrl ? { addressField: saved.baseUrl } : {}),
      ...(saved.minFreeBeforeRenderMb !== before.minFreeBeforeRenderMb ? { headroomField: headroomText(saved.minFreeBeforeRenderMb) } : {}),
    });
    notifyComfySettingsChanged();
    return true;
  }

  async saveAddress(): Promise<void> {
    const before = this.state.settings.baseUrl;
    if (!(await this.save({ baseUrl: this.state.addressField.trim() }))) return;
    const saved = this.state.settings.baseUrl;
    if (saved === before) return;
    // The readings were of the instance the address replaced.
    if (saved === "") this.set({ gpu: null, pushStates: null });
    else await Promise.all([this.refreshGpu(), this.#refreshPushStates()]);
  }

  async testConnection(): Promise<void> {
    const address = this.state.addressField.trim();
    this.set({ busy: "testing", testLine: null });
    const answer = await settled(comfyTestConnection(address));
    if (this.state.addressField.trim() !== address) this.set({ busy: "none" });
    else if (failed(answer)) this.set({ busy: "none", testLine: { ok: false, text: answer.error } });
    else this.set({ busy: "none", testLine: { ok: answer.data.ok, text: connectionLine(address, answer.data) } });
    // The GPU line under the test read the instance earlier; read it again so both say how it is now.
    if (this.state.settings.baseUrl !== "") await this.refreshGpu();
  }

  async refreshGpu(): Promise<void> {
    const answer = await settled(comfyGpuStatus());
    this.set({ gpu: failed(answer) ? { ok: false, error: answer.error } : { ok: true, info: answer.data } });
  }

  async #refreshPushStates(): Promise<void> {
    const answer = await settled(comfyWorkflowPushStatus());
    // An unreadable instance hides the affordances instead of degrading the rows.
    if (answer.status === "error" || !answer.data.ok) return this.set({ pushStates: null });
    this.set({ pushStates: Object.fromEntries(answer.data.entries.map((entry) => [entry.workflowId, entry.state])) });
  }

  async #reloadWorkflows(): Promise<void> {
    const answer = await settled(comfyListWorkflows());
    if (failed(answer)) this.set({ error: answer.error });
    else this.set({ workflows: stillWorkflows(answer.data) });
  }

  async setCoordinateGpu(on: boolean): Promise<void> {
    if (await this.save({ coordinateGpu: on })) await this.refreshGpu();
  }

  /** Leaving the headroom field: a new value is saved, a bad one puts the saved one back. */
  async commitHeadroom(): Promise<void> {
    const saved = this.state.settings.minFreeBeforeRenderMb ?? null;
    const entry = parseHeadroom(this.state.headroomField);
    if (entry.kind === "restore") return this.set({ headroomField: headroomText(saved) });
    if (entry.mb === saved) return;
    if (await this.save({ minFreeBeforeRenderMb: entry.mb })) await this.refreshGpu();
  }

  async freeMemory(): Promise<void> {
    const confirmed = await this.#confirm({
      title: "Free GPU memory?",
      message:
        "ComfyUI will drop the models it has loaded. The next render reloads them from disk, which takes a while. This affects the whole instance — anyone else rendering on it is affected too.",
      confirmLabel: "Free memory",
    });
    if (!confirmed) return;
    this.set({ busy: "freeing", freeLine: null });
    const answer = await settled(comfyFreeModels(true));
    const line = failed(answer) ? freeResultLine({ ok: false, error: answer.error }) : freeResultLine({ ok: true, result: answer.data });
    this.set({ busy: "none", freeLine: line });
    await this.refreshGpu();
  }

  async pin(workflowId: string | null): Promise<void> {
    await this.save({ defaultWorkflowId: workflowId });
  }

  async setOverride(workflowId: string, override: ComfyWorkflowOverride | null): Promise<void> {
    await this.save({ workflowOverrides: withOverride(this.state.settings.workflowOverrides, workflowId, override) });
  }

  async importFile(fileName: string, text: string): Promise<void> {
    this.set({ busy: "importing", error: null, info: null });
    const answer = await settled(comfyImportWorkflow(importedName(fileName), text, null));
    if (failed(answer)) return this.set({ busy: "none", error: answer.error });
    await this.#reloadWorkflows();
    notifyComfySettingsChanged();
    await this.#refreshPushStates();
    this.set({ busy: "none", info: importedMessage(answer.data.name, answer.data.warnings.length) });
  }

  /** A file the chooser could not read. */
  importUnreadable(error: unknown): void {
    console.error(LOG_TAG, error);
    this.set({ error: error instanceof Error ? error.message : String(error) });
  }

  async created(workflow: ComfyWorkflowInfo, chosenFamily: string): Promise<void> {
    await this.#reloadWorkflows();
    notifyComfySettingsChanged();
    await this.#refreshPushStates();
    this.set({ info: createdMessage(workflow, chosenFamily) });
  }

  async push(workflowId: string): Promise<void> {
    if (this.state.pushing !== null) return;
    const rowErrors = { ...this.state.rowErrors };
    delete rowErrors[workflowId];
    this.set({ pushing: workflowId, rowErrors });
    const answer = await settled(comfyPushWorkflow(workflowId));
    if (failed(answer)) {
      return this.set({ pushing: null, rowErrors: { ...this.state.rowErrors, [workflowId]: answer.error } });
    }
    this.set({ pushing: null, pushStates: { ...this.state.pushStates, [workflowId]: "current" } });
    await this.#refreshPushStates();
  }

  async remove(workflow: ComfyWorkflowInfo): Promise<void> {
    const confirmed = await this.#confirm({
      title: "Delete workflow?",
      message: `Remove "${workflow.name}" from the library? Generations already rendered with it keep their images.`,
      confirmLabel: "Delete",
      confirmVariant: "danger",
    });
    if (!confirmed) return;
    this.set({ error: null, info: null });
    const answer = await settled(comfyDeleteWorkflow(workflow.id));
    if (failed(answer)) return this.set({ error: answer.error });
    await Promise.all([this.#reloadWorkflows(), this.#refreshPushStates()]);
    const { settings } = this.state;
    const overrides = settings.workflowOverrides;
    if (settings.defaultWorkflowId === workflow.id) {
      await this.save({ defaultWorkflowId: null, workflowOverrides: withOverride(overrides, workflow.id, null) });
    } else if (overrides !== undefined && workflow.id in overrides) {
      await this.save({ workflowOverrides: withOverride(overrides, workflow.id, null) });
    } else {
      notifyComfySettingsChanged();
    }
  }
}
