// The chat endpoints the user registers: list, add, edit, enable, test, delete, GPU
// coordination with ComfyUI for one of them, and unloading what a coordinated one holds.
import { useCallback, useEffect, useRef, useState } from "react";
import { deleteModelProvider, gpuProbeProvider, gpuUnloadChatModel, listModelProviders, saveModelProvider, testModelProvider } from "../../bindings/commands";
import type { BackendCapabilitiesPublic, ModelProviderPublic, ProviderKind, SaveModelProviderInput } from "../../bindings/types";
import { Alert } from "../../ui/alert";
import { Button } from "../../ui/button";
import { Select, TextInput } from "../../ui/field";
import { Menu } from "../../ui/menu";
import { Switch } from "../../ui/switch";
import { Tooltip } from "../../ui/tooltip";
import { useMemory } from "../gpu/memory_service";
import { capabilityTierLabel, findRemoteBackend, formatLoadedModels } from "../gpu/remote_pools";
import { ConfirmService } from "../shell/confirm_service";
import {
  canSave,
  connectedText,
  coordinationInput,
  EMPTY_FORM,
  enabledInput,
  formFor,
  isCoordinatable,
  isPlainRemote,
  KIND_LABELS,
  KINDS,
  saveInput,
  unloadMessage,
  type EndpointForm,
  type UnloadMessage,
} from "./model_endpoints";

const HINT_DELAY_MS = 3000;
const GPU_HINT =
  "Coordinate GPU with ComfyUI: lets Tolvane see what this endpoint has loaded, so it can tell when a render and a chat model are competing for the same card. Only one endpoint at a time.";
const ENABLED_HINT = "Offer this endpoint as a model choice in chat. Off keeps it saved but out of the model picker.";

const isCoordinated = (provider: ModelProviderPublic) => provider.coordinationEnabled === true && isCoordinatable(provider.kind);

function failureText(error: unknown): string {
  return typeof error === "string" ? error : String(error);
}

function EndpointRow({
  provider,
  probe,
  loaded,
  unloading,
  anyUnloading,
  message,
  onSave,
  onEdit,
  onUnload,
  onDelete,
}: {
  provider: ModelProviderPublic;
  probe: BackendCapabilitiesPublic | undefined;
  loaded: string;
  unloading: boolean;
  anyUnloading: boolean;
  message: UnloadMessage | undefined;
  onSave: (input: SaveModelProviderInput) => void;
  onEdit: () => void;
  onUnload: () => void;
  onDelete: () => void;
}) {
  const [menuOpen, setMenuOpen] = useState(false);
  const more = useRef<HTMLButtonElement>(null);
  const coordinated = isCoordinated(provider);
  const tier = probe === undefined ? capabilityTierLabel(null) : capabilityTierLabel(probe.tier);
  const version = probe?.version ? ` · ${probe.version}` : "";
  const host = probe?.hostKey ? ` · ${probe.hostKey}` : "";
  return (
    <li className="endpoint-row" data-endpoint={provider.id}>
      <div className="endpoint-row__main">
        <div className="endpoint-row__title">
          <strong>{provider.label}</strong> <span className="settings-text">{KIND_LABELS[provider.kind]}</span>
        </div>
        <div className="endpoint-row__detail">{`${provider.model} · ${provider.baseUrl}${provider.hasApiKey ? " · key set" : ""}`}</div>
        {coordinated && (
          <div className="endpoint-row__gpu">
            <div>{tier + version + host}</div>
            {loaded !== "" && <div>{loaded}</div>}
            {probe?.error && <div className="endpoint-row__error">{probe.error}</div>}
            {unloading ? <div>Unloading…</div> : message !== undefined && <div className={`endpoint-tone--${message.tone}`}>{message.text}</div>}
          </div>
        )}
      </div>
      <div className="endpoint-row__controls">
        {isCoordinatable(provider.kind) && (
          <Tooltip content={GPU_HINT} delay={HINT_DELAY_MS}>
            <Switch checked={coordinated} label="GPU" onChange={(on) => onSave(coordinationInput(provider, on))} />
          </Tooltip>
        )}
        <Tooltip content={ENABLED_HINT} delay={HINT_DELAY_MS}>
          <Switch checked={provider.enabled} label="Enabled" onChange={() => onSave(enabledInput(provider))} />
        </Tooltip>
        <button ref={more} type="button" className="endpoint-row__more" aria-label={`More actions for ${provider.label}`} onClick={() => setMenuOpen(!menuOpen)}>
          ⋯
        </button>
        <Menu
          anchor={more}
          open={menuOpen}
          onClose={() => setMenuOpen(false)}
          items={[
            { label: "Edit", onSelect: onEdit },
            ...(coordinated ? [{ label: unloading ? "Unloading…" : "Unload model", disabled: anyUnloading, onSelect: onUnload }] : []),
            { separator: true },
            { label: "Delete", onSelect: onDelete },
          ]}
        />
      </div>
    </li>
  );
}

function EndpointFormView({ form, onChange, onCancel, onSaved }: { form: EndpointForm; onChange: (form: EndpointForm) => void; onCancel: () => void; onSaved: () => void }) {
  const [testing, setTesting] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const set = <K extends keyof EndpointForm>(key: K, value: EndpointForm[K]) => onChange({ ...form, [key]: value });
  const editing = form.editingId !== null;

  const test = async () => {
    setTesting(true);
    setError(null);
    setSuccess(null);
    const key = form.apiKey.trim();
    const result = await testModelProvider(form.baseUrl.trim(), key === "" ? null : key).catch((failure: unknown) => ({ status: "error" as const, error: failureText(failure) }));
    setTesting(false);
    if (result.status === "ok") setSuccess(connectedText(result.data));
    else setError(result.error);
  };

  const save = async () => {
    setSaving(true);
    setError(null);
    setSuccess(null);
    const result = await saveModelProvider(saveInput(form)).catch((failure: unknown) => ({ status: "error" as const, error: failureText(failure) }));
    setSaving(false);
    if (result.status === "ok") onSaved();
    else setError(result.error);
  };

  return (
    <div className="endpoint-form">
      <Select label="Type" value={form.kind} onChange={(event) => set("kind", event.target.value as ProviderKind)}>
        {KINDS.map((kind) => (
          <option key={kind} value={kind}>
            {KIND_LABELS[kind]}
          </option>
        ))}
      </Select>
      <TextInput label="Name" placeholder="My vLLM server" value={form.label} onChange={(event) => set("label", event.target.value)} />
      <TextInput
        label="Endpoint URL"
        placeholder="http://localhost:8000/v1"
        autoCorrect="off"
        spellCheck={false}
        value={form.baseUrl}
        onChange={(event) => set("baseUrl", event.target.value)}
      />
      <TextInput label="Model" placeholder="model name served by your endpoint" value={form.model} onChange={(event) => set("model", event.target.value)} />
      <TextInput
        label="API key (optional)"
        type="password"
        autoComplete="off"
        placeholder={editing ? "leave blank to keep current key" : "only if your server requires one"}
        value={form.apiKey}
        onChange={(event) => set("apiKey", event.target.value)}
      />
      <Switch checked={form.enabled} label="Enabled" onChange={(on) => set("enabled", on)} />
      {isCoordinatable(form.kind) && (
        <div className="endpoint-form__gpu">
          <Switch checked={form.coordinationEnabled} label="Coordinate GPU with ComfyUI" onChange={(on) => set("coordinationEnabled", on)} />
          <p className="settings-text">
            Lets Tolvane see what this endpoint has loaded so it can tell when a render and a chat model are competing for the same card. Only one endpoint at a time — turning
            this on here turns it off elsewhere.
          </p>
          {form.coordinationEnabled && (
            <>
              <TextInput
                label="Management URL (optional)"
                placeholder="only for a reverse proxy — otherwise derived from the endpoint URL"
                value={form.managementBaseUrl}
                onChange={(event) => set("managementBaseUrl", event.target.value)}
              />
              <Switch checked={form.sharesGpuWithComfy} label="This runs on the same GPU as my ComfyUI instance" onChange={(on) => set("sharesGpuWithComfy", on)} />
              <p className="settings-text">Only needed when the two addresses look different (a hostname here, an IP there) but point at one machine.</p>
            </>
          )}
        </div>
      )}
      {isPlainRemote(form.baseUrl) && (
        <Alert variant="warning">
          This is a plaintext http:// address to a remote host — your chat content will be sent unencrypted. Use https or a localhost endpoint for sensitive work.
        </Alert>
      )}
      {isPlainRemote(form.baseUrl) && (form.apiKey.trim() !== "" || form.allowKeyOverPlainHttp) && (
        <Switch
          checked={form.allowKeyOverPlainHttp}
          label="Send the API key over this unencrypted connection"
          onChange={(on) => set("allowKeyOverPlainHttp", on)}
        />
      )}
      {error !== null && <Alert variant="error">{error}</Alert>}
      {success !== null && <Alert variant="success">{success}</Alert>}
      <div className="endpoint-form__actions">
        <Button variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button variant="secondary" loading={testing} disabled={form.baseUrl.trim() === ""} onClick={() => void test()}>
          Test connection
        </Button>
        <Button loading={saving} disabled={!canSave(form)} onClick={() => void save()}>
          {editing ? "Save" : "Add"}
        </Button>
      </div>
    </div>
  );
}

export function ModelEndpointsPanel() {
  const [providers, setProviders] = useState<ModelProviderPublic[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [form, setForm] = useState<EndpointForm | null>(null);
  const [probes, setProbes] = useState<Record<string, BackendCapabilitiesPublic>>({});
  const [messages, setMessages] = useState<Record<string, UnloadMessage>>({});
  const [unloading, setUnloading] = useState<string | null>(null);
  const { remotePools } = useMemory();
  const live = useRef(true);

  const reload = useCallback(async () => {
    const result = await listModelProviders().catch((failure: unknown) => ({ status: "error" as const, error: failureText(failure) }));
    if (!live.current) return;
    if (result.status === "error") {
      setError(result.error);
      return;
    }
    setError(null);
    setProviders(result.data);
    // One probe at a time: they reach the same few hosts.
    for (const provider of result.data.filter(isCoordinated)) {
      const probe = await gpuProbeProvider(provider.id).catch(() => null);
      if (!live.current) return;
      if (probe?.status === "ok") setProbes((current) => ({ ...current, [provider.id]: probe.data }));
    }
  }, []);

  useEffect(() => {
    live.current = true;
    void reload();
    return () => {
      live.current = false;
    };
  }, [reload]);

  const saveRow = async (input: SaveModelProviderInput) => {
    const result = await saveModelProvider(input).catch((failure: unknown) => ({ status: "error" as const, error: failureText(failure) }));
    if (result.status === "error") setError(result.error);
    await reload();
  };

  const unload = async (provider: ModelProviderPublic) => {
    const confirmed = await ConfirmService.confirm({
      title: "Unload the model?",
      message: `"${provider.label}" will drop what it has in VRAM. It reloads automatically on your next message there, which can take a while on a cold start.`,
      confirmLabel: "Unload",
    });
    if (!confirmed) return;
    setMessages(({ [provider.id]: _dropped, ...rest }) => rest);
    setUnloading(provider.id);
    const result = await gpuUnloadChatModel(provider.id).catch((failure: unknown) => ({ status: "error" as const, error: failureText(failure) }));
    const message: UnloadMessage = result.status === "ok" ? unloadMessage(result.data) : { tone: "error", text: result.error || "Couldn't unload the model." };
    setMessages((current) => ({ ...current, [provider.id]: message }));
    setUnloading(null);
  };

  const remove = async (provider: ModelProviderPublic) => {
    const key = provider.hasApiKey ? " Its saved API key will be deleted and cannot be recovered." : "";
    const confirmed = await ConfirmService.confirm({ title: "Delete endpoint?", message: `Remove "${provider.label}"?${key}`, confirmLabel: "Delete", confirmVariant: "danger" });
    if (!confirmed) return;
    const result = await deleteModelProvider(provider.id).catch((failure: unknown) => ({ status: "error" as const, error: failureText(failure) }));
    if (result.status === "error") {
      setError(result.error);
      return;
    }
    if (form?.editingId === provider.id) setForm(null);
    await reload();
  };

  return (
    <div className="endpoints">
      {error !== null && <Alert variant="error">{error}</Alert>}
      {providers.length > 0 && (
        <ul className="endpoints__list">
          {providers.map((provider) => (
            <EndpointRow
              key={provider.id}
              provider={provider}
              probe={probes[provider.id]}
              loaded={(() => {
                const found = findRemoteBackend(remotePools, provider.baseUrl);
                return found === null ? "" : formatLoadedModels(found.backend);
              })()}
              unloading={unloading === provider.id}
              anyUnloading={unloading !== null}
              message={messages[provider.id]}
              onSave={(input) => void saveRow(input)}
              onEdit={() => setForm(formFor(provider))}
              onUnload={() => void unload(provider)}
              onDelete={() => void remove(provider)}
            />
          ))}
        </ul>
      )}
      {form === null ? (
        <Button variant="secondary" onClick={() => setForm(EMPTY_FORM)}>
          Add an endpoint
        </Button>
      ) : (
        <EndpointFormView
          key={form.editingId ?? "new"}
          form={form}
          onChange={setForm}
          onCancel={() => setForm(null)}
          onSaved={() => {
            setForm(null);
            void reload();
          }}
        />
      )}
    </div>
  );
}
